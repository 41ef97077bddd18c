#include "DataFolder.h"

#include "AccountStore.h"
#include "ArchiveSchema.h"
#include "QuickSearch.h"
#include "TemplateData.h"
#include "UserSecrets.h"
#include "core/DateText.h"
#include "core/ScopeGuard.h"
#include "engine/Engine.h"
#include "engine/SqlIdentifier.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <functional>

namespace nv {

namespace {

void createTables(Connection& connection, const QVector<TableDef>& tables) {
    for (const TableDef& table : tables) {
        connection.executeScript(createTableSql(table));
        if (!table.indexes.isEmpty())
            connection.executeScript(createIndexSql(table));
        if (const QString triggers = createDateTriggerSql(table); !triggers.isEmpty())
            connection.executeScript(triggers);
    }
}

void insertRows(Connection& connection, const SeedRows& seed) {
    QStringList columns;
    QStringList placeholders;
    for (const QString& column : seed.columns) {
        columns.append(quoteIdentifier(column));
        placeholders.append(QStringLiteral("?"));
    }
    auto insert =
        connection.prepareNative(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(quoteIdentifier(seed.table), columns.join(QStringLiteral(", ")),
                                          placeholders.join(QStringLiteral(", "))));
    for (const QVariantList& row : seed.rows) {
        if (row.size() != seed.columns.size())
            throw EngineError(QStringLiteral("Initial row of %1 has %2 values for %3 columns.")
                                  .arg(seed.table)
                                  .arg(row.size())
                                  .arg(seed.columns.size()));
        for (int i = 0; i < row.size(); ++i)
            insert->bind(i + 1, row.at(i));
        insert->step();
        insert->reset();
    }
}

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

/// Builds a database in a scratch file beside `path` and moves it into place only when it is complete,
/// so that neither a failed build nor a reader that comes early ever sees a half-built file.
void buildDatabase(const QString& path, const EngineSettings& settings,
                   const std::function<void(Connection&)>& fill) {
    if (QFileInfo::exists(path))
        throw EngineError(QStringLiteral("Database '%1' already exists.").arg(path));
    const QString scratch =
        path + QStringLiteral(".building-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    ScopeGuard removeScratch([&scratch] { removeDatabaseFiles(scratch); });
    {
        auto connection = createDatabase(scratch, settings);
        Transaction transaction(*connection);
        fill(*connection);
        transaction.commit();
    } // closing the last connection folds the write-ahead log back into the file
    if (!QFile::rename(scratch, path))
        throw EngineError(QFileInfo::exists(path) ? QStringLiteral("Database '%1' already exists.").arg(path)
                                                  : QStringLiteral("Could not create file '%1'.").arg(path));
    removeScratch.dismiss();
}

} // namespace

void buildSystemDatabase(const QString& path, const EngineSettings& settings) {
    buildDatabase(path, settings, [](Connection& connection) { createTables(connection, systemTables()); });
}

void buildTemplateDatabase(const QString& path, const EngineSettings& settings) {
    buildDatabase(path, settings, [](Connection& connection) {
        createTables(connection, archiveTables());
        connection.executeScript(quickSearchSchemaSql());
        const QString today = dateText(QDate::currentDate()); // the stored date form
        for (const SeedRows& seed : templateRows(today))
            insertRows(connection, seed);
    });
}

void initDataFolder(const QString& dataDir, const EngineSettings& settings) {
    const QDir dir(dataDir);
    if (!dir.mkpath(QStringLiteral(".")))
        throw EngineError(QStringLiteral("Could not create the data folder '%1'.").arg(dataDir));
    // A file that appears while it is being built here was built by a process that started at the
    // same time (a server and nvctl, say): theirs is kept and this build is discarded.
    auto ensure = [&](const QString& path, void (*build)(const QString&, const EngineSettings&)) {
        if (QFileInfo::exists(path))
            return;
        try {
            build(path, settings);
        } catch (const EngineError&) {
            if (!QFileInfo::exists(path))
                throw;
        }
    };
    ensure(dir.filePath(systemDatabaseFileName()), buildSystemDatabase);
    ensure(dir.filePath(archiveDatabaseFileName()), buildTemplateDatabase);
    migrateUserSecrets(dataDir, settings);
}

void migrateUserSecrets(const QString& dataDir, const EngineSettings& settings) {
    // Opening each file for writing also replaces an earlier version's password record.
    const AccountStore store(dataDir, settings);
    QStringList files{store.templatePath()};
    for (const AccountSet& account : store.list())
        if (AccountStore::isValidCode(account.accountNo) &&
            QFileInfo(store.databasePath(account.accountNo)).isFile())
            files.append(store.databasePath(account.accountNo));
    for (const QString& file : files) {
        auto connection = openDatabase(file, settings);
        ensureUserSecrets(*connection);
    }
}

} // namespace nv
