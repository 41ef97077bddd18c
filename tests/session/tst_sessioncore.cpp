// The session's parts that need no server and no window: settings files, comma text, the subtree walk
// of the data scope, the account-code rule and the settings folder.

#include "client/session/AccountCode.h"
#include "client/session/ClientFolder.h"
#include "client/session/CommaText.h"
#include "client/session/IniFile.h"
#include "client/session/SysConfig.h"
#include "client/session/SystemFunctionRightUnit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;

namespace {

// Writes the text as UTF-8 to the fixed name test.ini in the given temporary folder and returns
// its path, so two calls in one folder overwrite the same file. A failed open stops the whole run
// through qFatal, so later comparisons never run against a file that is not there.
QString writeFile(const QTemporaryDir& dir, const QString& text) {
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
    return path;
}

// Returns the whole file decoded as UTF-8, or the marker text <missing> when it cannot be opened,
// so a comparison with expected contents fails visibly instead of matching an empty string.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

} // namespace

using Rows = std::vector<TSystemFunctionRight::DeptLink>;
// Registers the vector of DeptLink rows as a metatype so QTest can carry it in a data column;
// isInSubtree_data passes the same row set to every row through the Rows column.
Q_DECLARE_METATYPE(Rows)

class TestSessionCore : public QObject {
    Q_OBJECT

private slots:
    void serverHost_data();
    void serverHost();
    void serverPort_data();
    void serverPort();
    void writeServerHostKeepsOtherLines();
    void serverAddress_data();
    void serverAddress();
    void iniWrite_data();
    void iniWrite();
    void iniRead_data();
    void iniRead();
    void commaText_data();
    void commaText();
    void isInSubtree_data();
    void isInSubtree();
    void accountCode_data();
    void accountCode();
    void clientHomeFollowsVariable();
};

// Each row is the whole text of a settings file and the host readServerHost must return. Together
// the rows expect the hostname key to match in any letter case, in any section or before all
// sections, the first matching line to win, blanks around key and value to be trimmed, only the
// first equals sign to split, CR LF endings to be accepted, and an empty string when there is no
// line or the value is empty.
void TestSessionCore::serverHost_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("host");
    QTest::newRow("as written") << "[hostname]\nhostname=192.168.1.5\n"
                                << "192.168.1.5";
    QTest::newRow("capitals in another section") << "[Server]\nPort=211\nHOSTNAME=srv01\n"
                                                 << "srv01";
    QTest::newRow("before any section") << "HostName=early\n[hostname]\nhostname=late\n"
                                        << "early";
    QTest::newRow("blanks trimmed") << "[x]\n   HostName   =   spaced.example   \n"
                                    << "spaced.example";
    QTest::newRow("first line wins") << "hostname=one\nhostname=two\n"
                                     << "one";
    // Neither HostNames nor MyHostName may match, so the key must equal hostname as a whole, not
    // merely contain it or start with it.
    QTest::newRow("similar key does not count") << "HostNames=wrong\nMyHostName=wrong\n"
                                                << "";
    QTest::newRow("value keeps its equals signs") << "hostname=a=b\n"
                                                  << "a=b";
    QTest::newRow("windows line ends") << "[hostname]\r\nhostname=crlf\r\n"
                                       << "crlf";
    QTest::newRow("no host line") << "[hostname]\n"
                                  << "";
    QTest::newRow("empty host") << "[hostname]\nhostname=\n"
                                << "";
}

// Each row gets a fresh temporary folder, so the file written for one row never carries over into
// the next.
void TestSessionCore::serverHost() {
    QFETCH(QString, file);
    QFETCH(QString, host);
    QTemporaryDir dir;
    QCOMPARE(readServerHost(writeFile(dir, file)), host);
}

// The rows expect 211 whenever the Port line is missing, not a number, zero or above 65535, and
// the parsed number otherwise; the key's case and the blanks around it do not matter.
void TestSessionCore::serverPort_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("port");
    QTest::newRow("no port line") << "[hostname]\nhostname=x\n" << 211;
    QTest::newRow("port given") << "[hostname]\nhostname=x\nPort=2110\n" << 2110;
    QTest::newRow("any case, blanks") << "  PORT =  3000 \n" << 3000;
    QTest::newRow("not a number") << "Port=abc\n" << 211;
    QTest::newRow("out of range") << "Port=70000\n" << 211;
    QTest::newRow("zero") << "Port=0\n" << 211;
}

void TestSessionCore::serverPort() {
    QFETCH(QString, file);
    QFETCH(int, port);
    QTemporaryDir dir;
    // The int cast turns the returned port into the column's type, since QCOMPARE needs both sides
    // to have one type.
    QCOMPARE(int(readServerPort(writeFile(dir, file))), port);
}

// writeServerHost is expected to change only the value of the existing hostname line, leaving the
// comment line, the section header and the Port line exactly as they were, and to store the new
// host trimmed. The second half expects a file that does not exist yet to be created with only the
// [hostname] section and the host line, without a Port line.
void TestSessionCore::writeServerHostKeepsOtherLines() {
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("; server of the office\n[hostname]\nhostname=old\nPort=2110\n"));
    writeServerHost(path, QStringLiteral("  new.host  "));
    QCOMPARE(readFile(path),
             QStringLiteral("; server of the office\n[hostname]\nhostname=new.host\nPort=2110\n"));
    QCOMPARE(readServerHost(path), QStringLiteral("new.host"));
    QCOMPARE(int(readServerPort(path)), 2110);

    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    writeServerHost(fresh, QStringLiteral("127.0.0.1"));
    QCOMPARE(readFile(fresh), QStringLiteral("[hostname]\nhostname=127.0.0.1\n"));
}

// Each row gives typed text, the host and port parseServerAddress must return, whether the text is
// valid, and for valid rows the text formatServerAddress gives back; port 0 means no port was
// typed. Invalid rows still expect the host found before the failure, as srv:21a gives host srv,
// and an unclosed bracket leaves the whole text as the host.
void TestSessionCore::serverAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown"); // formatted back (valid rows, default port 211 when none)
    QTest::newRow("host alone") << " files.example "
                                << "files.example" << 0 << true << "files.example";
    QTest::newRow("host and port") << "127.0.0.1:2191"
                                   << "127.0.0.1" << 2191 << true << "127.0.0.1:2191";
    QTest::newRow("blanks around both") << " srv : 2191 "
                                        << "srv" << 2191 << true << "srv:2191";
    // Typing the default port parses to 211, and formatting drops it again, so srv:211 is shown as
    // srv.
    QTest::newRow("default port") << "srv:211"
                                  << "srv" << 211 << true << "srv";
    QTest::newRow("v6 with port") << "[::1]:2191"
                                  << "::1" << 2191 << true << "[::1]:2191";
    QTest::newRow("v6 in brackets") << "[fe80::1]"
                                    << "fe80::1" << 0 << true << "fe80::1";
    // A bare address with several colons is taken as a v6 host without a port rather than split at
    // its last colon; a port after a v6 host needs brackets, and the expected formatted text has
    // brackets only when a port is shown.
    QTest::newRow("bare v6") << "fe80::1"
                             << "fe80::1" << 0 << true << "fe80::1";
    // Empty text counts as valid, with an empty host and port 0, so the parser alone does not
    // reject a blank edit.
    QTest::newRow("empty") << ""
                           << "" << 0 << true << "";
    QTest::newRow("port not a number") << "srv:21a"
                                       << "srv" << 0 << false << "";
    QTest::newRow("port missing") << "srv:"
                                  << "srv" << 0 << false << "";
    QTest::newRow("port zero") << "srv:0"
                               << "srv" << 0 << false << "";
    QTest::newRow("port too large") << "srv:65536"
                                    << "srv" << 0 << false << "";
    QTest::newRow("sign in port") << "srv:+80"
                                  << "srv" << 0 << false << "";
    QTest::newRow("bracket not closed") << "[::1:2191"
                                        << "[::1:2191" << 0 << false << "";
    QTest::newRow("text after bracket") << "[::1]2191"
                                        << "::1" << 0 << false << "";
}

// For valid rows port 0 is replaced by 211 before formatting, as for a missing port, and the shown
// column expects 211 to be left out again: host alone gives files.example, not files.example:211.
void TestSessionCore::serverAddress() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    const ServerAddress address = parseServerAddress(text);
    QCOMPARE(address.valid, valid);
    QCOMPARE(address.host, host);
    QCOMPARE(int(address.port), port);
    if (valid)
        QCOMPARE(formatServerAddress(address.host, address.port == 0 ? 211 : address.port), shown);
}

// Each row starts from a file's text, where empty means no file, writes V under the section and
// key, and gives the exact text expected afterwards. Together they expect names to match in any
// case, the existing header keeping its spelling while the replaced key takes the given one, a
// missing section to be appended at the end, a missing key to go after the section's last entry
// but before a blank line closing it, and the key in other sections or in lines starting with a
// semicolon to stay untouched.
void TestSessionCore::iniWrite_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("new file") << ""
                              << "PC1"
                              << "uCode"
                              << "[PC1]\nuCode=V\n";
    QTest::newRow("new section at the end") << "[A]\nx=1\n"
                                            << "PC1"
                                            << "uCode"
                                            << "[A]\nx=1\n[PC1]\nuCode=V\n";
    QTest::newRow("key replaced, names in any case") << "[pc1]\nUCODE=old\nother=2\n"
                                                     << "PC1"
                                                     << "uCode"
                                                     << "[pc1]\nuCode=V\nother=2\n";
    QTest::newRow("key added before the blank line ending the section")
        << "[PC1]\nother=2\n\n[B]\ny=3\n"
        << "PC1"
        << "uCode"
        << "[PC1]\nother=2\nuCode=V\n\n[B]\ny=3\n";
    QTest::newRow("same key in another section untouched") << "[B]\nuCode=b\n[PC1]\n"
                                                           << "PC1"
                                                           << "uCode"
                                                           << "[B]\nuCode=b\n[PC1]\nuCode=V\n";
    QTest::newRow("comment that looks like the key untouched") << "[PC1]\n;uCode=note\n"
                                                               << "PC1"
                                                               << "uCode"
                                                               << "[PC1]\n;uCode=note\nuCode=V\n";
}

void TestSessionCore::iniWrite() {
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, after);
    QTemporaryDir dir;
    // An empty before column stands for a file that does not exist, so only the path is built and
    // writeIniValue has to create the file.
    const QString path = before.isEmpty() ? dir.filePath(QStringLiteral("new.ini")) : writeFile(dir, before);
    writeIniValue(path, section, key, QStringLiteral("V"));
    QCOMPARE(readFile(path), after);
    // Reading the value back checks that readIniValue finds the section and key the way
    // writeIniValue wrote them.
    QCOMPARE(readIniValue(path, section, key), QStringLiteral("V"));
}

// Every row reads key uCode of section PC1; a uCode line placed before any section header does not
// belong to PC1, and a missing file gives an empty string rather than an error.
void TestSessionCore::iniRead_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("value");
    QTest::newRow("found") << "[PC1]\nuCode=ZHANG\n"
                           << "ZHANG";
    QTest::newRow("names in any case, blanks") << "[ pc1 ]\n  UCODE = li \n"
                                               << "li";
    QTest::newRow("other section only") << "[PC2]\nuCode=ZHANG\n"
                                        << "";
    QTest::newRow("before any section") << "uCode=ZHANG\n[PC1]\n"
                                        << "";
    QTest::newRow("missing file") << ""
                                  << "";
}

void TestSessionCore::iniRead() {
    QFETCH(QString, file);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = file.isEmpty() ? dir.filePath(QStringLiteral("none.ini")) : writeFile(dir, file);
    QCOMPARE(readIniValue(path, QStringLiteral("PC1"), QStringLiteral("uCode")), value);
}

// Each row is a list and the text commaText must join it into. Items are expected to be put in
// double quotes when the single item is empty, or when they contain a blank, comma, double quote
// or control character, with inner double quotes doubled; single quotes need no quoting. An empty
// item among others is written as nothing, so a and an empty item give a,.
void TestSessionCore::commaText_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty list") << QStringList{} << "";
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
    QTest::newRow("plain items") << QStringList{"10", "11", "12"} << "10,11,12";
    QTest::newRow("quoted names") << QStringList{"'销售部'", "'华东区'"} << "'销售部','华东区'";
    QTest::newRow("blank") << QStringList{"'华南 区'", "x"} << "\"'华南 区'\",x";
    QTest::newRow("comma") << QStringList{"a,b"} << "\"a,b\"";
    QTest::newRow("double quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    QTest::newRow("control character") << QStringList{QStringLiteral("a\tb")} << "\"a\tb\"";
    QTest::newRow("empty item among others") << QStringList{"a", ""} << "a,";
}

void TestSessionCore::commaText() {
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(nv::commaText(items), text);
}

// The rows pair each id with its parent id as the comment above draws. The rows expect the walk to
// start at parent, succeed when it reaches root, and otherwise follow parents upward, giving false
// at top level 0, at an id missing from the rows such as 99, for an empty parent or root, and in a
// cycle that does not hold the root.
void TestSessionCore::isInSubtree_data() {
    // 10 ─ 11 ─ 12; 20 ─ 21; 30 ⇄ 31 (a cycle); 40 under the missing 99; ab under AB.
    const Rows rows{{"10", "0"},  {"11", "10"}, {"12", "11"}, {"20", "0"}, {"21", "20"},
                    {"30", "31"}, {"31", "30"}, {"40", "99"}, {"AB", "0"}, {"ab2", "ab"}};
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("inside");
    QTest::newRow("child") << rows << "10"
                           << "10" << true;
    QTest::newRow("grandchild") << rows << "10"
                                << "11" << true;
    QTest::newRow("other tree") << rows << "10"
                                << "20" << false;
    QTest::newRow("top level") << rows << "10"
                               << "0" << false;
    QTest::newRow("empty parent") << rows << "10"
                                  << "" << false;
    QTest::newRow("unknown parent") << rows << "10"
                                    << "99" << false;
    // Going up from 30 leads to 31 and back to 30 without end, so this row expects the walk to
    // stop and answer false.
    QTest::newRow("cycle without the root") << rows << "10"
                                            << "30" << false;
    QTest::newRow("root inside the cycle") << rows << "31"
                                           << "30" << true;
    // The root ab must equal the parent AB, so ids are compared without regard to letter case.
    QTest::newRow("ids without regard to case") << rows << "ab"
                                                << "AB" << true;
    QTest::newRow("empty root") << rows << ""
                                << "11" << false;
}

void TestSessionCore::isInSubtree() {
    QFETCH(Rows, rows);
    QFETCH(QString, root);
    QFETCH(QString, parent);
    QFETCH(bool, inside);
    QCOMPARE(TSystemFunctionRight::IsInSubtree(rows, root, parent), inside);
}

// The rows expect a code such as Zt01 to be accepted and reject an empty code, a blank, the text
// ../x, a backslash, Chinese characters and a full-width digit, so digits and letters outside
// plain ASCII do not count.
void TestSessionCore::accountCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters and digits") << "Zt01" << true;
    // 50 and 51 characters lie on either side of the length limit: the first must pass and the
    // second fail.
    QTest::newRow("fifty characters") << QString(50, QLatin1Char('a')) << true;
    QTest::newRow("fifty-one characters") << QString(51, QLatin1Char('a')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("path") << "../x" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("chinese") << "帐套" << false;
    QTest::newRow("full-width digit") << "１" << false;
}

void TestSessionCore::accountCode() {
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QCOMPARE(isValidAccountCode(code), valid);
}

// Points NV_CLIENT_HOME at a folder that does not exist yet and has a blank in its name;
// clientHomeFolder is expected to return that path unchanged and to have created the folder, and
// sysConfigPath to place SysConfig.ini directly inside it. The variable is removed before the last
// check, which expects the application's own folder when the variable is absent, and so later
// tests in this process are not pointed at the temporary folder.
void TestSessionCore::clientHomeFollowsVariable() {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("client home"));
    qputenv("NV_CLIENT_HOME", home.toLocal8Bit());
    QCOMPARE(clientHomeFolder(), home);
    QVERIFY(QFileInfo(home).isDir());
    QCOMPARE(sysConfigPath(), home + QStringLiteral("/SysConfig.ini"));
    qunsetenv("NV_CLIENT_HOME");
    // Without the variable: the program's folder (a build folder, writable).
    QCOMPARE(clientHomeFolder(), QCoreApplication::applicationDirPath());
}

// QTEST_GUILESS_MAIN sets up only a QCoreApplication, enough here because no test in this file
// opens a window.
QTEST_GUILESS_MAIN(TestSessionCore)
#include "tst_sessioncore.moc"
