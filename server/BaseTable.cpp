/*
 * Finds the first table a query reads: the text is tokenized with the Jet tokenizer, and the scan
 * stops at the first FROM that is followed, past any opening parentheses, by something other than
 * SELECT. tokenName turns that token into a plain name, and dotted parts are followed so that the
 * last part wins. A tokenizer error gives the empty string.
 */
#include "BaseTable.h"

#include "engine/EngineError.h"
#include "engine/JetTokenizer.h"

namespace nv {

namespace {

// Brackets and quotes are cut off, and inside quotes a doubled quote stands for one, so "a""b"
// gives a"b. Any other token kind gives empty, which ends the dotted-name walk.
QString tokenName(const QString& sql, const JetToken& token) {
    const QString text = sql.mid(token.start, token.length);
    switch (token.kind) {
    case JetTokenKind::Word:
        return text;
    case JetTokenKind::BracketName:
        return text.mid(1, text.size() - 2);
    case JetTokenKind::QuotedString:
        return text.mid(1, text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    default:
        return QString();
    }
}

} // namespace

QString baseTableOf(const QString& sql) {
    std::vector<JetToken> tokens;
    try {
        tokens = tokenizeJetSql(sql);
    } catch (const EngineError&) {
        return QString();
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].is(JetKeyword::From))
            continue;
        size_t j = i + 1;
        while (j < tokens.size() && tokens[j].is(JetPunct::LeftParen))
            ++j;
        if (j >= tokens.size() || tokens[j].is(JetKeyword::Select)) {
            // A sub-select: its own FROM comes later and names the first table.
            continue;
        }
        // When the token after FROM is not a word, a bracketed name or a quoted name, this is
        // empty and the function returns empty.
        QString name = tokenName(sql, tokens[j]);
        // owner.table: the last part names the table.
        while (j + 2 < tokens.size() && tokens[j + 1].is(JetPunct::Dot)) {
            const QString part = tokenName(sql, tokens[j + 2]);
            if (part.isEmpty())
                break;
            name = part;
            j += 2;
        }
        return name;
    }
    return QString();
}

} // namespace nv
