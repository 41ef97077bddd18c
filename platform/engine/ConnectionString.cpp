/*
 * Parses, builds and normalises Jet-style connection strings. parse walks the text one part at a
 * time, finding the next '=' and ';' from the current position, and keeps the four keys it knows.
 * It throws EngineError for a non-blank part without '=', for an unclosed quote, or when no
 * Provider key is present.
 */
#include "ConnectionString.h"

#include "EngineError.h"

namespace nv {

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString result;
    bool sawProvider = false;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), pos);
        // A ';' that comes before the next '=', or no '=' left at all, means this part has no key:
        // in "a;b=c" from position 0, semi is 1 and eq is 3.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=" is only allowed when it is blank (for example a trailing ";").
            const qsizetype end = semi < 0 ? n : semi;
            if (!text.mid(pos, end - pos).trimmed().isEmpty())
                throw EngineError(QStringLiteral("Format of the initialization string does not conform to "
                                                 "specification starting at index %1.")
                                      .arg(pos));
            pos = end + 1;
            continue;
        }
        // Keys are lower-cased, so "PROVIDER" matches too; if a key appears twice, the later value
        // wins.
        const QString key = text.mid(pos, eq - pos).trimmed().toLower();
        qsizetype valueStart = eq + 1;
        while (valueStart < n && text[valueStart] == QLatin1Char(' '))
            ++valueStart;
        QString value;
        qsizetype next;
        // A quoted value is taken as written, without trimming, and may contain ';'. Anything
        // between the closing quote and the next ';' is dropped.
        if (valueStart < n && text[valueStart] == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), valueStart + 1);
            if (close < 0)
                throw EngineError(QStringLiteral("Format of the initialization string does not conform to "
                                                 "specification starting at index %1.")
                                      .arg(valueStart));
            value = text.mid(valueStart + 1, close - valueStart - 1);
            next = text.indexOf(QLatin1Char(';'), close);
        } else {
            next = text.indexOf(QLatin1Char(';'), valueStart);
            value = text.mid(valueStart, (next < 0 ? n : next) - valueStart).trimmed();
        }
        if (key == QLatin1String("provider")) {
            result.provider = value;
            sawProvider = true;
        } else if (key == QLatin1String("data source")) {
            result.dataSource = value;
        } else if (key == QLatin1String("jet oledb:database password")) {
            result.databasePassword = value;
        } else if (key == QLatin1String("persist security info")) {
            // Only "true", in any case, gives true; every other value, including "yes" or "1",
            // gives false.
            result.persistSecurityInfo = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        // Other keys (Mode, User ID, ...) carry nothing our engine uses.
        pos = next < 0 ? n : next + 1;
    }
    // Provider is required, but its value is not checked here.
    if (!sawProvider)
        throw EngineError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
    return result;
}

QString ConnectionString::forFile(const QString& path, const QString& password) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path +
           QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") + password;
}

// Backslashes are turned into slashes before collapsing, so "data\\ABC//NvData.mdb" gives
// "data/ABC/NvData.mdb"; a leading "\\\\server" also shrinks to "/server".
QString ConnectionString::localPath() const {
    QString path = dataSource;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString collapsed;
    collapsed.reserve(path.size());
    for (const QChar c : path) {
        if (c == QLatin1Char('/') && collapsed.endsWith(QLatin1Char('/')))
            continue;
        collapsed.append(c);
    }
    return collapsed;
}

} // namespace nv
