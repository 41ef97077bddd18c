#pragma once

#include <QString>

namespace nv {

/// The parts of an OLE DB style connection string
/// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=…;Persist Security Info=False;Jet OLEDB:Database
/// Password=…".
struct ConnectionString {
    QString provider;
    QString dataSource;       ///< file path as written (separators not yet normalised)
    QString databasePassword; ///< empty when the string names none
    bool persistSecurityInfo = false;

    /// The provider name that selects our SQLite engine.
    static QString jetProvider() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }

    /// Parses "key=value;key=value"; keys compare without regard to case, blanks around them are
    /// ignored, a value may be enclosed in double quotes. Throws EngineError on a malformed string.
    static ConnectionString parse(const QString& text);

    /// The connection string the server builds for a database file.
    static QString forFile(const QString& path, const QString& password);

    /// The data source as a local path: backslashes become slashes and repeated separators collapse,
    /// so that "folder\/data/NvSys.mdb" and "data\ABC\NvData.mdb" both name real files.
    QString localPath() const;
};

} // namespace nv
