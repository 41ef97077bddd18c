#pragma once

#include "JetTokenizer.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <vector>

namespace nv {

/// The read position in the tokens of a Jet SQL text and the SQLite text written so far.
///
/// Tokens are copied with the blanks and comments in front of them, so that whatever needs no change
/// keeps its spelling and its line breaks. Copying translates the tokens whose spelling differs in
/// SQLite: [names] become "names", Jet's "texts" become 'texts', #dates# become 'YYYY-MM-DD[ HH:MM:SS]'
/// and True/False become 1/0.
class JetTokenWriter {
public:
    /// Splits the text into tokens (throws EngineError as tokenizeJetSql does).
    explicit JetTokenWriter(QStringView sql);

    /// The token `ahead` places after the current one; the End token once the text is used up.
    const JetToken& peek(size_t ahead = 0) const {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    QStringView textOf(const JetToken& token) const { return m_sql.mid(token.start, token.length); }
    /// Length of the blanks and comments in front of the token.
    static int triviaLength(const JetToken& token) { return token.start - token.triviaStart; }
    /// Number of tokens read so far.
    size_t position() const { return m_pos; }

    /// Writes the current token, translated where SQLite spells it differently, and moves on.
    void copyToken();
    /// Writes the current token exactly as it stands and moves on.
    void copyVerbatim();
    /// Writes the blanks and comments in front of a token.
    void copyTrivia(const JetToken& token) { m_out += m_sql.mid(token.triviaStart, triviaLength(token)); }
    /// Moves on without writing the current token or what stands in front of it.
    void skip() {
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }

    /// The text written so far. Callers rewrite parts of it once they know a construct's operands.
    QString& out() { return m_out; }

private:
    QStringView m_sql;
    std::vector<JetToken> m_tokens;
    size_t m_pos = 0;
    QString m_out;
};

} // namespace nv
