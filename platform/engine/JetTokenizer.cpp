/*
 * Splits a Jet SQL text into tokens in a single forward scan, keeping only positions into the text
 * so that the writer can later copy or translate each token. Tokenizer::run repeats two steps
 * until the text ends. First skipTrivia moves past blanks and comments, whose span becomes the
 * trivia of the next token. Then readToken classifies and consumes one token. Words get their
 * keyword from keywordOf, a binary search in the sorted keyword table. Characters are checked as
 * comments, words, quoted items and unknown punctuation are read, and any error throws
 * EngineError, so a partial token list is never returned.
 */
#include "JetTokenizer.h"

#include "EngineError.h"
#include "JetDateLiteral.h"

#include <algorithm>
#include <cstring>

namespace nv {

namespace {

struct KeywordEntry {
    // Upper-case ASCII spelling. keywordOf compares it with strcmp, so the table must stay in
    // strcmp order, where a prefix sorts first (AS before ASC, DISTINCT before DISTINCTROW).
    const char* upper;
    JetKeyword keyword;
};

// Sorted by name for a binary search.
constexpr KeywordEntry keywordTable[] = {
    {"ALL", JetKeyword::All},
    {"AND", JetKeyword::And},
    {"AS", JetKeyword::As},
    {"ASC", JetKeyword::Asc},
    {"BETWEEN", JetKeyword::Between},
    {"BY", JetKeyword::By},
    {"CASE", JetKeyword::Case},
    {"COLLATE", JetKeyword::Collate},
    {"DELETE", JetKeyword::Delete},
    {"DESC", JetKeyword::Desc},
    {"DISTINCT", JetKeyword::Distinct},
    {"DISTINCTROW", JetKeyword::DistinctRow},
    {"ELSE", JetKeyword::Else},
    {"END", JetKeyword::End},
    {"EQV", JetKeyword::Eqv},
    {"ESCAPE", JetKeyword::Escape},
    {"EXCEPT", JetKeyword::Except},
    {"EXISTS", JetKeyword::Exists},
    {"FALSE", JetKeyword::False},
    {"FROM", JetKeyword::From},
    {"GLOB", JetKeyword::Glob},
    {"GROUP", JetKeyword::Group},
    {"HAVING", JetKeyword::Having},
    {"IMP", JetKeyword::Imp},
    {"IN", JetKeyword::In},
    {"INSERT", JetKeyword::Insert},
    {"INTERSECT", JetKeyword::Intersect},
    {"INTO", JetKeyword::Into},
    {"IS", JetKeyword::Is},
    {"JOIN", JetKeyword::Join},
    {"LIKE", JetKeyword::Like},
    {"LIMIT", JetKeyword::Limit},
    {"MATCH", JetKeyword::Match},
    {"MOD", JetKeyword::Mod},
    {"NOT", JetKeyword::Not},
    {"NULL", JetKeyword::Null},
    {"OFFSET", JetKeyword::Offset},
    {"ON", JetKeyword::On},
    {"OR", JetKeyword::Or},
    {"ORDER", JetKeyword::Order},
    {"PERCENT", JetKeyword::Percent},
    {"REGEXP", JetKeyword::Regexp},
    {"SELECT", JetKeyword::Select},
    {"SET", JetKeyword::Set},
    {"THEN", JetKeyword::Then},
    {"TOP", JetKeyword::Top},
    {"TRUE", JetKeyword::True},
    {"UNION", JetKeyword::Union},
    {"UPDATE", JetKeyword::Update},
    {"USING", JetKeyword::Using},
    {"VALUES", JetKeyword::Values},
    {"WHEN", JetKeyword::When},
    {"WHERE", JetKeyword::Where},
    {"XOR", JetKeyword::Xor},
};
// Length of DISTINCTROW, the longest entry. It sizes the buffer in keywordOf, so a longer keyword
// added to the table must raise it.
constexpr int LongestKeyword = 11;

JetKeyword keywordOf(QStringView word) {
    // Longer words cannot be keywords and would not fit the buffer; no keyword has fewer than two
    // letters.
    if (word.size() < 2 || word.size() > LongestKeyword)
        return JetKeyword::None;
    char upper[LongestKeyword + 1];
    // Only ASCII letters are folded. A digit, '_', '$' or non-ASCII character makes the word a
    // plain name, e.g. "Field1" returns None as soon as the '1' is reached.
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= u'a' && c <= u'z')
            upper[i] = char(c - u'a' + 'A');
        else if (c >= u'A' && c <= u'Z')
            upper[i] = char(c);
        else
            return JetKeyword::None;
    }
    upper[word.size()] = '\0';
    const auto* end = std::end(keywordTable);
    // Finds the first entry not less than the word. "select" becomes "SELECT" and lands on that
    // entry; "SEL" also lands on SELECT but fails the equality test below.
    const auto* it =
        std::lower_bound(std::begin(keywordTable), end, upper,
                         [](const KeywordEntry& e, const char* w) { return std::strcmp(e.upper, w) < 0; });
    return (it != end && std::strcmp(it->upper, upper) == 0) ? it->keyword : JetKeyword::None;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

/// Characters of unquoted names, as SQLite reads them: every character outside ASCII counts, so
/// Chinese names need no quotes.
bool isWordStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

bool isWordPart(char16_t c) {
    return isWordStart(c) || isDigit(c) || c == u'$';
}

// Positions are reported counting from 1, so an error at index 0 reads "at character 1".
[[noreturn]] void fail(const QString& what, qsizetype position) {
    throw EngineError(
        QStringLiteral("Syntax error in SQL statement: %1 at character %2.").arg(what).arg(position + 1));
}

class Tokenizer {
public:
    explicit Tokenizer(QStringView sql) : m_sql(sql), m_size(sql.size()) {}

    std::vector<JetToken> run() {
        std::vector<JetToken> tokens;
        // A guess of one token per four characters, plus room for the End token.
        tokens.reserve(size_t(m_size / 4 + 2));
        for (;;) {
            JetToken token;
            // Each token's trivia starts where the previous token ended, so trivia and tokens
            // together cover the whole text without gaps.
            token.triviaStart = int(m_pos);
            skipTrivia();
            token.start = int(m_pos);
            // The last token is End, with length 0, start at the text size and trivia holding
            // whatever follows the last real token.
            if (m_pos >= m_size) {
                tokens.push_back(token);
                return tokens;
            }
            readToken(token);
            token.length = int(m_pos) - token.start;
            tokens.push_back(token);
        }
    }

private:
    QStringView m_sql;
    qsizetype m_size;
    qsizetype m_pos = 0;

    /// The character at i; NUL beyond the end (a NUL inside the text is refused where it is read).
    char16_t at(qsizetype i) const { return i < m_size ? m_sql[i].unicode() : u'\0'; }

    /// Skips blanks and comments.
    void skipTrivia() {
        for (;;) {
            while (m_pos < m_size && isBlank(at(m_pos)))
                ++m_pos;
            if (at(m_pos) == u'-' && at(m_pos + 1) == u'-') {
                // A line comment stops before '\n'. The newline is then taken by the blank loop on
                // the next pass, and a comment on the last line simply ends with the text.
                while (m_pos < m_size && at(m_pos) != u'\n') {
                    checkCharacter(m_pos);
                    ++m_pos;
                }
            } else if (at(m_pos) == u'/' && at(m_pos + 1) == u'*') {
                const qsizetype start = m_pos;
                m_pos += 2;
                while (m_pos < m_size && !(at(m_pos) == u'*' && at(m_pos + 1) == u'/')) {
                    checkCharacter(m_pos);
                    ++m_pos;
                }
                if (m_pos >= m_size)
                    fail(QStringLiteral("the comment is not closed (\"*/\" missing)"), start);
                m_pos += 2;
            } else {
                return;
            }
        }
    }

    /// Refuses characters that no statement holds: NUL (it would end the text for SQLite) and broken
    /// surrogate pairs anywhere, and control characters outside text literals.
    void checkCharacter(qsizetype i, bool inLiteral = false) const {
        const char16_t c = at(i);
        // A surrogate passes only as part of a pair: a high one needs a low one after it, and a
        // low one needs a high one before it. Because every character is checked on its own, both
        // halves of a pair are examined.
        if (c >= 0xd800 && c <= 0xdfff) {
            const bool paired = c <= 0xdbff ? (i + 1 < m_size && at(i + 1) >= 0xdc00 && at(i + 1) <= 0xdfff)
                                            : (i > 0 && at(i - 1) >= 0xd800 && at(i - 1) <= 0xdbff);
            if (paired)
                return;
        } else if (c != 0 && (inLiteral || isBlank(c) || (c >= 0x20 && c < 0x7f) || c >= 0xa0)) {
            return;
        }
        // Formats the code as at least four upper-case hex digits, e.g. 0x7 gives "U+0007".
        fail(QStringLiteral("unexpected character U+%1")
                 .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0')),
             i);
    }

    /// Reads up to the closing character; a doubled closing character stands for one (when allowed).
    void readQuoted(char16_t close, bool doubledEscapes, bool singleLine, const QString& what) {
        const qsizetype start = m_pos;
        ++m_pos;
        for (;;) {
            // Running out of text, or meeting a line break in a single-line item such as a
            // bracketed name or date, fails at the opening character.
            if (m_pos >= m_size || (singleLine && (at(m_pos) == u'\n' || at(m_pos) == u'\r')))
                fail(what, start);
            const char16_t c = at(m_pos);
            if (c == close) {
                // With doubling, 'it''s' skips both quotes and goes on. Brackets and dates do not
                // double, so their first closing character ends them.
                if (doubledEscapes && at(m_pos + 1) == close) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return;
            }
            checkCharacter(m_pos, true);
            ++m_pos;
        }
    }

    void readNumber() {
        while (isDigit(at(m_pos)))
            ++m_pos;
        // A trailing dot with no digits after it is taken, so "1." is one number.
        if (at(m_pos) == u'.') {
            ++m_pos;
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
        // The exponent is taken only when digits follow, optionally after a sign. In "1e5" and
        // "1e+5" it is part of the number; in "1ex" the 'e' is left to start a word.
        if ((at(m_pos) == u'e' || at(m_pos) == u'E') &&
            (isDigit(at(m_pos + 1)) ||
             ((at(m_pos + 1) == u'+' || at(m_pos + 1) == u'-') && isDigit(at(m_pos + 2))))) {
            // Skips 'e' and either the sign or the first digit; the loop takes the rest.
            m_pos += 2;
            while (isDigit(at(m_pos)))
                ++m_pos;
        }
    }

    void punct(JetToken& token, JetPunct p, int length) {
        token.kind = JetTokenKind::Punct;
        token.punct = p;
        m_pos += length;
    }

    void readToken(JetToken& token) {
        const char16_t c = at(m_pos);
        const char16_t next = at(m_pos + 1);
        // Checked before words and dots: ".5" is a number, while a '.' followed by anything else
        // becomes Dot.
        if (isDigit(c) || (c == u'.' && isDigit(next))) {
            token.kind = JetTokenKind::Number;
            readNumber();
            return;
        }
        if (isWordStart(c)) {
            const qsizetype start = m_pos;
            // After the first character, word characters also include digits and '$'. Each one is
            // checked, so U+0080–U+009F and broken surrogates fail even though isWordStart accepts
            // them.
            while (m_pos < m_size && isWordPart(at(m_pos))) {
                checkCharacter(m_pos);
                ++m_pos;
            }
            token.kind = JetTokenKind::Word;
            token.keyword = keywordOf(m_sql.mid(start, m_pos - start));
            return;
        }
        switch (c) {
        case u'\'':
            token.kind = JetTokenKind::String;
            readQuoted(u'\'', true, false, QStringLiteral("the text literal has no closing quote"));
            return;
        case u'"':
            token.kind = JetTokenKind::QuotedString;
            readQuoted(u'"', true, false, QStringLiteral("the text literal has no closing quote"));
            return;
        case u'[':
            token.kind = JetTokenKind::BracketName;
            readQuoted(u']', false, true, QStringLiteral("the name in brackets has no closing bracket"));
            return;
        case u'#': {
            token.kind = JetTokenKind::Date;
            const qsizetype start = m_pos;
            readQuoted(u'#', false, true, QStringLiteral("the date literal has no closing '#'"));
            const QStringView literal = m_sql.mid(start, m_pos - start);
            // The date is validated with the same conversion the writer uses later, so a malformed
            // date fails during tokenizing and the writer never meets a null result.
            if (jetDateLiteralText(literal.mid(1, literal.size() - 2)).isNull())
                throw EngineError(
                    QStringLiteral("Syntax error in date in query expression '%1'.").arg(literal.toString()));
            return;
        }
        case u':':
        case u'@':
        case u'$':
            // ':', '@' or '$' starts a parameter only when a name character or digit follows.
            // Alone, it falls through and becomes Other.
            if (isWordStart(next) || isDigit(next)) {
                token.kind = JetTokenKind::Parameter;
                ++m_pos;
                while (m_pos < m_size && isWordPart(at(m_pos))) {
                    checkCharacter(m_pos);
                    ++m_pos;
                }
                return;
            }
            break;
        // '?' alone or followed by digits, e.g. "?12".
        case u'?':
            token.kind = JetTokenKind::Parameter;
            ++m_pos;
            while (isDigit(at(m_pos)))
                ++m_pos;
            return;
        case u'(':
            return punct(token, JetPunct::LeftParen, 1);
        case u')':
            return punct(token, JetPunct::RightParen, 1);
        case u',':
            return punct(token, JetPunct::Comma, 1);
        case u'.':
            return punct(token, JetPunct::Dot, 1);
        case u';':
            return punct(token, JetPunct::Semicolon, 1);
        case u'*':
            return punct(token, JetPunct::Star, 1);
        case u'+':
            return punct(token, JetPunct::Plus, 1);
        case u'-':
            return punct(token, JetPunct::Minus, 1);
        case u'/':
            return punct(token, JetPunct::Slash, 1);
        case u'\\':
            return punct(token, JetPunct::Backslash, 1);
        case u'%':
            return punct(token, JetPunct::Percent, 1);
        case u'^':
            return punct(token, JetPunct::Caret, 1);
        case u'&':
            return punct(token, JetPunct::Ampersand, 1);
        // A single '|' is not an operator here and falls through to Other.
        case u'|':
            if (next == u'|')
                return punct(token, JetPunct::Concat, 2);
            break;
        case u'=':
            // "==" is read as the same Equal as "=".
            return punct(token, JetPunct::Equal, next == u'=' ? 2 : 1);
        case u'!':
            if (next == u'=')
                return punct(token, JetPunct::NotEqual, 2);
            break;
        case u'<':
            if (next == u'>')
                return punct(token, JetPunct::NotEqual, 2);
            if (next == u'=')
                return punct(token, JetPunct::LessEqual, 2);
            // Shift operators have no Jet meaning and pass through as a two-character Other.
            if (next == u'<')
                return punct(token, JetPunct::Other, 2);
            return punct(token, JetPunct::Less, 1);
        case u'>':
            if (next == u'=')
                return punct(token, JetPunct::GreaterEqual, 2);
            if (next == u'>')
                return punct(token, JetPunct::Other, 2);
            return punct(token, JetPunct::Greater, 1);
        default:
            break;
        }
        // Any character not handled above becomes a one-character Other token after the same
        // check, so NUL and control characters stop the scan with an error.
        checkCharacter(m_pos);
        punct(token, JetPunct::Other, 1);
    }
};

} // namespace

// Each call builds a fresh Tokenizer, so no state carries over between texts.
std::vector<JetToken> tokenizeJetSql(QStringView sql) {
    return Tokenizer(sql).run();
}

} // namespace nv
