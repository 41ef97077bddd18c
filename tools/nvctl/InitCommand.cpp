// nvctl init: the data folder with the system database and the template archive database.

#include "Commands.h"
#include "schema/ArchiveSchema.h"
#include "schema/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace nv::nvctl {

namespace {

int runInit(const ParsedCommand& command) {
    const QString dataDir = command.value(QStringLiteral("data"));
    const QDir folder(dataDir);
    const QStringList files{systemDatabaseFileName(), archiveDatabaseFileName()};
    // Existence is recorded before initDataFolder, because afterwards every file would exist and
    // the report could not tell created files from kept ones.
    QVector<bool> existed;
    for (const QString& file : files)
        existed.append(QFileInfo::exists(folder.filePath(file)));

    // Files that exist are kept, as the command summary states; the report below relies on the
    // flags taken before this call.
    initDataFolder(dataDir, engineSettingsFromEnvironment());

    for (int i = 0; i < files.size(); ++i) {
        const QString path = QDir::toNativeSeparators(folder.filePath(files.at(i)));
        writeOut(existed.at(i) ? QStringLiteral("%1 exists already; left as it is\n").arg(path)
                               : QStringLiteral("Created %1\n").arg(path));
    }
    return ExitOk;
}

} // namespace

// Required by every command; its description names the files a data folder holds.
OptionSpec dataOption() {
    return {QStringLiteral("data"), QStringLiteral("DIR"),
            QStringLiteral("The data folder (it holds NvSys.mdb, the template NvData.mdb and one folder per "
                           "account set)."),
            true};
}

// No positional argument and no synopsis, so the usage line is generated from the single --data
// option.
CommandSpec initCommand() {
    return {
        QStringLiteral("init"),
        QStringLiteral("Create the data folder with the system database and the template archive database; "
                       "existing files are kept."),
        {dataOption()},
        {},
        {},
        runInit,
        {}};
}

} // namespace nv::nvctl
