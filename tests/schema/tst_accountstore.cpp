// Account sets of a data folder: the rows of the account-set table and the folders with their databases.

#include "DatabaseDump.h"
#include "engine/Engine.h"
#include "schema/AccountStore.h"
#include "schema/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace nv;

namespace {

// Hashes the whole content with SHA-256. A file that cannot be opened gives an empty array, so a
// missing file and an unreadable one compare the same.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Creates the missing parent folders first. A failed open marks the test failed and returns from
// this helper only.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Each case works on an AccountStore over a fresh data folder in a temporary directory. Effects
// are checked through list() and through a hash snapshot of the folder.
class TestAccountStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createListRenameRemove();
    void listKeepsCreationOrder();

    void refusedCodes_data();
    void refusedCodes();
    void refusedCodesNeverReachTheDisk_data();
    void refusedCodesNeverReachTheDisk();

    void createKeepsExistingDatabase();
    void failedInsertRemovesWhatCreateMade();
    void failedInsertKeepsExistingFolder();
    void missingTemplate();
    void removeWithoutFolderStillRemovesRow();
    void removeDeletesEverythingInside();
    void removeAndRenameNeedTheExactCode();
    void renameRefusesEmptyName();

private:
    // A new temporary directory per case, deleted in cleanup, so no case sees another's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    EngineSettings m_settings;

    QString dataDir() const { return m_dir->filePath(QStringLiteral("data")); }
    // A new AccountStore is built on every call, so everything it keeps must live on disk.
    AccountStore store() const { return AccountStore(dataDir(), m_settings); }
    /// Everything under the data folder but the system database: relative path and content hash.
    QMap<QString, QByteArray> files() const;
};

void TestAccountStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Prepares the data folder. Later cases expect the template NvData.mdb to exist afterwards.
    initDataFolder(dataDir(), m_settings);
}

void TestAccountStore::cleanup() {
    m_dir.reset();
}

// Hidden and system entries are included, and directories are marked "<dir>" rather than hashed.
// Entries whose relative path begins with NvSys.mdb are skipped, so changes to the account rows do
// not show here; list() checks those separately.
QMap<QString, QByteArray> TestAccountStore::files() const {
    QMap<QString, QByteArray> result;
    const QDir root(dataDir());
    QDirIterator it(dataDir(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("NvSys.mdb")))
            continue;
        result.insert(relative, it.fileInfo().isDir() ? QByteArray("<dir>") : fileHash(path));
    }
    return result;
}

void TestAccountStore::createListRenameRemove() {
    AccountStore accounts = store();
    QVERIFY(accounts.list().isEmpty());

    // The first field is passed as "ignored"; the stored row has AccountStore::companyCode() in
    // its place.
    accounts.create({QStringLiteral("ignored"), QStringLiteral("HQ01"), QStringLiteral("总部"),
                     QStringLiteral("华信科技有限公司")});
    const AccountSet expected{AccountStore::companyCode(), QStringLiteral("HQ01"), QStringLiteral("总部"),
                              QStringLiteral("华信科技有限公司")};
    QCOMPARE(accounts.list(), QVector<AccountSet>{expected});
    QCOMPARE(expected.companyCode, QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"));

    const QString database = accounts.databasePath(QStringLiteral("HQ01"));
    // The database of an account set sits at <data folder>/<code>/NvData.mdb.
    QCOMPARE(database, dataDir() + QStringLiteral("/HQ01/NvData.mdb"));
    // An online backup of the template: the same content (the file header's counters may differ).
    QCOMPARE(test::databaseDump(database, m_settings),
             test::databaseDump(dataDir() + QStringLiteral("/NvData.mdb"), m_settings));
    {
        // The block closes this connection before rename and remove run.
        auto connection = openDatabase(database, m_settings);
        QCOMPARE(
            connection->queryValue(QStringLiteral("select count(*) from AppUser where uCode='SYS'")).toInt(),
            1);
    }

    accounts.rename(QStringLiteral("HQ01"), QStringLiteral("集团总部"));
    QCOMPARE(accounts.list().value(0).accountName, QStringLiteral("集团总部"));
    QCOMPARE(accounts.list().value(0).accountNo, QStringLiteral("HQ01"));

    // Remove deletes the account's folder but leaves the template in the data folder.
    accounts.remove(QStringLiteral("HQ01"));
    QVERIFY(accounts.list().isEmpty());
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/HQ01")));
    QVERIFY(QFileInfo::exists(dataDir() + QStringLiteral("/NvData.mdb")));
}

// Z9, A1 and m5 sort differently in both case-sensitive and case-insensitive order, so matching
// the input shows the list keeps creation order.
void TestAccountStore::listKeepsCreationOrder() {
    AccountStore accounts = store();
    const QStringList codes{QStringLiteral("Z9"), QStringLiteral("A1"), QStringLiteral("m5")};
    for (const QString& code : codes)
        accounts.create({{}, code, QStringLiteral("帐套") + code, {}});
    QStringList listed;
    for (const AccountSet& account : accounts.list())
        listed.append(account.accountNo);
    QCOMPARE(listed, codes);
}

// `reason` is a fragment that must appear in the error message. Letters and digits of up to fifty
// characters are accepted elsewhere in these tests, while fifty-one are refused here. Existing
// codes are compared regardless of letter case.
void TestAccountStore::refusedCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QString() << "不能为空";
    QTest::newRow("slash") << "a/b"
                           << "无效";
    QTest::newRow("backslash") << "a\\b"
                               << "无效";
    QTest::newRow("dot dot") << ".."
                             << "无效";
    QTest::newRow("dot") << "."
                         << "无效";
    QTest::newRow("inner dot") << "a.b"
                               << "无效";
    QTest::newRow("blank") << "a b"
                           << "无效";
    QTest::newRow("leading blank") << " ABC"
                                   << "无效";
    QTest::newRow("line break") << "ABC\n"
                                << "无效";
    QTest::newRow("Chinese") << "中文"
                             << "无效";
    QTest::newRow("full-width digits") << "１２"
                                       << "无效";
    QTest::newRow("parent path") << "../x"
                                 << "无效";
    QTest::newRow("absolute path") << "/tmp"
                                   << "无效";
    QTest::newRow("quote") << "a'b"
                           << "无效";
    QTest::newRow("51 characters") << QString(51, u'a') << "无效";
    QTest::newRow("existing code") << "ABC"
                                   << "已存在";
    QTest::newRow("existing code in other letter case") << "abc"
                                                        << "已存在";
}

// ABC exists before each row, and a refused create must leave both the rows and every file exactly
// as they were.
void TestAccountStore::refusedCodes() {
    QFETCH(QString, code);
    QFETCH(QString, reason);
    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("ABC"), QStringLiteral("已有帐套"), {}});
    const QVector<AccountSet> rows = accounts.list();
    const auto before = files();

    try {
        accounts.create({{}, code, QStringLiteral("新帐套"), QStringLiteral("单位")});
        QFAIL("the code was accepted");
    } catch (const AccountError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    QCOMPARE(accounts.list(), rows);
    QCOMPARE(files(), before);
}

void TestAccountStore::refusedCodesNeverReachTheDisk_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("parent path") << "../data";
    QTest::newRow("slash") << "A/B";
}

// The file under A/B makes "A/B" name a real folder inside an existing account set. The first two
// rows name the data folder itself and its parent path; all must throw before touching the disk.
void TestAccountStore::refusedCodesNeverReachTheDisk() {
    QFETCH(QString, code);
    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("A"), QStringLiteral("甲"), {}});
    writeFile(dataDir() + QStringLiteral("/A/B/keep.txt"), "keep");
    const auto before = files();

    QVERIFY_THROWS_EXCEPTION(AccountError, accounts.remove(code));
    QVERIFY_THROWS_EXCEPTION(AccountError, accounts.rename(code, QStringLiteral("新名称")));
    QVERIFY_THROWS_EXCEPTION(AccountError, accounts.databasePath(code));
    QCOMPARE(files(), before);
    QCOMPARE(accounts.list().size(), 1);
}

// A database already at the target path is kept byte for byte, and the row is still added.
void TestAccountStore::createKeepsExistingDatabase() {
    const QString database = dataDir() + QStringLiteral("/KEEP/NvData.mdb");
    writeFile(database, "a database put here by hand");
    const QByteArray hash = fileHash(database);

    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("KEEP"), QStringLiteral("保留"), {}});
    QCOMPARE(fileHash(database), hash);
    QCOMPARE(accounts.list().size(), 1);
    QCOMPARE(accounts.list().value(0).accountNo, QStringLiteral("KEEP"));
}

void TestAccountStore::failedInsertRemovesWhatCreateMade() {
    AccountStore accounts = store();
    const auto before = files();
    // The name does not fit its column, so the row is refused after the folder and copy were made.
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             accounts.create({{}, QStringLiteral("LONG"), QString(51, u'名'), {}}));
    QVERIFY(accounts.list().isEmpty());
    // The snapshot shows the new folder and the copied template were both removed again.
    QCOMPARE(files(), before);
}

// The OLD folder existed before create. Its rollback removes only what create added and keeps the
// folder and notes.txt.
void TestAccountStore::failedInsertKeepsExistingFolder() {
    writeFile(dataDir() + QStringLiteral("/OLD/notes.txt"), "notes");
    AccountStore accounts = store();
    const auto before = files();
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             accounts.create({{}, QStringLiteral("OLD"), QString(51, u'名'), {}}));
    QVERIFY(accounts.list().isEmpty());
    QCOMPARE(files(), before); // the folder and its file stay, the copied database is gone again
}

// With the template removed, create refuses with a message naming both the template and its file.
// Neither a row nor a folder is left behind.
void TestAccountStore::missingTemplate() {
    QVERIFY(QFile::remove(dataDir() + QStringLiteral("/NvData.mdb")));
    AccountStore accounts = store();
    const auto before = files();
    try {
        accounts.create({{}, QStringLiteral("NEW"), QStringLiteral("新帐套"), {}});
        QFAIL("created without a template");
    } catch (const AccountError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("模板")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("NvData.mdb")), qPrintable(error.message()));
    }
    QVERIFY(accounts.list().isEmpty());
    QCOMPARE(files(), before);
}

void TestAccountStore::removeWithoutFolderStillRemovesRow() {
    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("GONE"), QStringLiteral("已删文件夹"), {}});
    accounts.create({{}, QStringLiteral("STAY"), QStringLiteral("保留"), {}});
    // The folder is removed by hand, so remove must still drop the row even though it has nothing
    // on disk to delete.
    QVERIFY(QDir(dataDir() + QStringLiteral("/GONE")).removeRecursively());

    accounts.remove(QStringLiteral("GONE"));
    QCOMPARE(accounts.list().size(), 1);
    QCOMPARE(accounts.list().value(0).accountNo, QStringLiteral("STAY"));
    QVERIFY(QFileInfo::exists(accounts.databasePath(QStringLiteral("STAY"))));
}

// Nested folders and hidden files inside the account folder go with it.
void TestAccountStore::removeDeletesEverythingInside() {
    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("FULL"), QStringLiteral("满"), {}});
    writeFile(dataDir() + QStringLiteral("/FULL/backup/2024/old.mdb"), "old");
    writeFile(dataDir() + QStringLiteral("/FULL/.hidden"), "hidden");
    accounts.remove(QStringLiteral("FULL"));
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/FULL")));
    QVERIFY(accounts.list().isEmpty());
}

// Create treats codes without regard to letter case, but remove and rename need the code exactly
// as stored; other spellings fail as not found.
void TestAccountStore::removeAndRenameNeedTheExactCode() {
    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("Case1"), QStringLiteral("大小写"), {}});
    const auto before = files();
    // Each refusal names the account set as not found, by its code.
    const std::function<void()> attempts[] = {
        [&] { accounts.remove(QStringLiteral("CASE1")); },
        [&] { accounts.rename(QStringLiteral("case1"), QStringLiteral("新")); },
        [&] { accounts.remove(QStringLiteral("Unknown")); },
    };
    for (const auto& attempt : attempts) {
        try {
            attempt();
            QFAIL("an account set that does not exist was changed");
        } catch (const AccountError& error) {
            QCOMPARE(error.code(), QString(errc::accountSetNotFound));
        }
    }
    QCOMPARE(files(), before);
    QCOMPARE(accounts.list().value(0).accountName, QStringLiteral("大小写"));
}

void TestAccountStore::renameRefusesEmptyName() {
    AccountStore accounts = store();
    accounts.create({{}, QStringLiteral("R1"), QStringLiteral("原名"), {}});
    try {
        accounts.rename(QStringLiteral("R1"), QStringLiteral("  "));
        QFAIL("an empty name was taken");
    } catch (const AccountError& error) {
        // A name of blanks only is refused, but the code stays empty, which tells it apart from
        // the not-found error above.
        QVERIFY(error.code().isEmpty()); // the account set exists: not a "not found"
    }
    QCOMPARE(accounts.list().value(0).accountName, QStringLiteral("原名"));
}

// The GUI-less main uses a QCoreApplication because nothing here needs widgets.
QTEST_GUILESS_MAIN(TestAccountStore)
#include "tst_accountstore.moc"
