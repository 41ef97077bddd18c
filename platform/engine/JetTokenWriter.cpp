#include "JetTokenWriter.h"

#include "JetDateLiteral.h"

namespace nv {

JetTokenWriter::JetTokenWriter(QStringView sql) : m_sql(sql), m_tokens(tokenizeJetSql(sql)) {
    m_out.reserve(sql.size() + 64);
}

void JetTokenWriter::copyVerbatim() {
    const JetToken& t = peek();
    copyTrivia(t);
    m_out += textOf(t);
    skip();
}

void JetTokenWriter::copyToken() {
    const JetToken& t = peek();
    const QStringView text = textOf(t);
    switch (t.kind) {
    case JetTokenKind::BracketName:
        // [name] → "name": SQLite's quoted name; a '"' inside is doubled.
        copyTrivia(t);
        m_out += u'"';
        for (QChar c : text.mid(1, text.size() - 2)) {
            if (c == u'"')
                m_out += u'"';
            m_out += c;
        }
        m_out += u'"';
        break;
    case JetTokenKind::QuotedString: {
        // "text" is a text literal in Jet: '…' with "" → " and ' → ''.
        copyTrivia(t);
        m_out += u'\'';
        const QStringView inner = text.mid(1, text.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const QChar c = inner[i];
            if (c == u'"')
                ++i; // a quote inside is always doubled (the tokenizer made sure)
            else if (c == u'\'')
                m_out += u'\'';
            m_out += c;
        }
        m_out += u'\'';
        break;
    }
    case JetTokenKind::Date:
        copyTrivia(t);
        m_out += u'\'';
        m_out += jetDateLiteralText(text.mid(1, text.size() - 2));
        m_out += u'\'';
        break;
    case JetTokenKind::Word:
        // Yes/no values are stored as 1 and 0.
        if (t.keyword != JetKeyword::True && t.keyword != JetKeyword::False) {
            copyVerbatim();
            return;
        }
        copyTrivia(t);
        m_out += t.keyword == JetKeyword::True ? u'1' : u'0';
        break;
    default:
        copyVerbatim();
        return;
    }
    skip();
}

} // namespace nv
