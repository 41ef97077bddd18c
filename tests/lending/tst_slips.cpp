// The loan and return slips printed to PDF and read back with poppler's pdftotext: the item, the
// borrower and the company name arrive on the page, Chinese intact.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/main/lending/LoanSlip.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Leaves exactly one row in each of zc_jc and zc_gh, so slipsOnPaper can insist on a record count
// of 1. The values here are the ones slipsOnPaper_data expects on the page: the loan row's jyr 赵六
// and nhrq 2026-01-20, and the return row's jyr 钱七 and ghrq 2026-01-18.
void seed(Connection& c) {
    c.execute(QStringLiteral("update CompanyInfo set fCompanyName = '北辰档案服务中心'"));
    c.execute(QStringLiteral("delete from zc_jc"));
    c.execute(QStringLiteral("insert into zc_jc (BillDate, bh, mc, jcr, jyr, jybm, jcrq, nhrq, pzr) values "
                             "('2026-01-02', 'WS-2026-0007', '年度工作总结', '王五', '赵六', '财务部', "
                             "'2026-01-02', '2026-01-20', '李四')"));
    c.execute(QStringLiteral("delete from zc_gh"));
    c.execute(QStringLiteral("insert into zc_gh (BillDate, bh, mc, jcr, jyr, jcrq, ghrq, zxr, zxpzr) values "
                             "('2026-01-18', 'WS-2026-0003', '会议纪要', '王五', '钱七', '2026-01-05', "
                             "'2026-01-18', '孙八', '李四')"));
}

// Runs pdftotext with UTF-8 output and "-" as the output file, so the text arrives on standard
// output rather than in a file. A run that fails or takes longer than 30 seconds gives an empty
// string, which the caller reports as "pdftotext read nothing".
QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QString();
    // Qt's PDF writer maps a glyph back to the lowest character the font draws with it, so characters
    // that share their glyph with a Kangxi radical (辰, 心) read back as that radical, whose
    // compatibility form is the character itself.
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Only characters in U+2F00–U+2FDF are touched. Each is replaced by the first character of its
    // NFKC form, so digits, Latin letters and ordinary Chinese characters pass through unchanged.
    for (QChar& c : text)
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
    return text;
}

} // namespace

class TestSlips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Maps the family 宋体 to Noto Serif CJK SC before anything is rendered, so text asked for
        // in 宋体 is drawn with a font that has the glyphs the checks search for.
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
        // One server, seeded once, serves both data rows. Neither row writes to the seeded tables,
        // so no reseeding between rows is needed.
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
    }
    void cleanupTestCase() {
        m_data.reset();
        m_server.reset();
    }

    void slipsOnPaper_data() {
        QTest::addColumn<bool>("loan");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("借阅单") << true << QStringList{"档案借阅单",   "北辰档案服务中心",
                                                       "WS-2026-0007", "年度工作总结",
                                                       "赵六",         "2026-01-20",
                                                       "借用人签字"};
        QTest::newRow("归还单") << false
                                << QStringList{"档案归还单", "北辰档案服务中心", "WS-2026-0003", "会议纪要",
                                               "钱七",       "2026-01-18",       "注销人签字"};
    }
    void slipsOnPaper() {
        QFETCH(bool, loan);
        QFETCH(QStringList, expected);
        // The loan slip reads ZC_JieChu as it is configured, while ZC_gh gets its command text
        // replaced first. The dataset is closed before that, so the reopen runs the query afresh.
        ClientDataSet& records = loan ? m_data->ZC_JieChu : m_data->ZC_gh;
        records.close();
        if (!loan)
            records.setCommandText(QStringLiteral("select * from zc_gh"));
        records.open();
        QCOMPARE(records.recordCount(), 1);
        const QString company = CompanyName(*m_data);
        // Checking the company name before rendering tells a failed lookup apart from a failed
        // render.
        QCOMPARE(company, QStringLiteral("北辰档案服务中心"));
        const SlipContent slip = loan ? loanSlip(records, company) : returnSlip(records, company);
        QTemporaryDir dir;
        // Setting NV_KEEP_SLIP to any non-empty value keeps the folder and logs the PDF's path, so
        // the slip can be opened by hand.
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("NV_KEEP_SLIP"));
        const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
        if (!dir.autoRemove())
            qInfo("slip written to %s", qPrintable(pdf));
        QVERIFY(renderSlipToPdf(slip, pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        // pdftotext may set wide letter spacing apart: compare without blanks.
        QString compact = text;
        // Every whitespace character is removed, so "档 案 借 阅 单" still matches 档案借阅单. The failure
        // message shows the uncompacted text.
        compact.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& word : expected)
            QVERIFY2(compact.contains(word), qPrintable(word + QStringLiteral(" not in: ") + text));
    }

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
};

QTEST_MAIN(TestSlips)
#include "tst_slips.moc"
