// The staff register against a real server: a new employee's defaults, the mnemonic on leaving the name,
// the department name following the drop-down, delete together with the photo rows (and No keeping both),
// photos stored at once for an existing employee and after the save for a new one, a ".jpeg" photo shown
// again, a file that is no picture refused with nothing stored, and the department tree narrowing the list.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/admin/employees/YgEditUnit.h"
#include "client/admin/employees/YgUnit.h"
#include "client/data/Dm.h"
#include "client/session/SessionInfo.h"
#include "client/session/SystemFunctionRightUnit.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/stDBTree.h"

#include <QDate>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace nv;
using namespace nv::test;

namespace {

// Clears both employee tables and the department table, then builds a small tree. Department 1 is
// the root (ParentCode 0), 2 and 3 sit under 1, and 4 under 3. Employee 1 is in department 2,
// employee 2 in 3 and employee 3 in 4. The server setup uses it once and init reruns it before
// every test.
void seed(Connection& c) {
    c.execute(QStringLiteral("delete from yg"));
    c.execute(QStringLiteral("delete from yg_pict"));
    c.execute(QStringLiteral("delete from bm"));
    c.execute(QStringLiteral("insert into bm (ID, MC, ParentCode) values (1, '总部', 0), (2, '办公室', 1), "
                             "(3, '财务部', 1), (4, '出纳组', 3)"));
    c.execute(QStringLiteral(
        "insert into yg (ID, BH, XM, BMID, LZ, YWYBZ) values (1, '001', '张三', 2, False, False), "
        "(2, '002', '李四', 3, False, False), (3, '003', '王五', 4, False, False)"));
}

// While a Boxes lives, every message request is recorded and answered with answer, Yes unless
// changed. shown and answer are declared before hook, so they are built before the lambda that
// uses them can run, and hook is destroyed first.
struct Boxes {
    QList<MessageRequest> shown;
    MessageResult answer = MessageResult::Yes;
    ScopedMessageHook hook{[this](const MessageRequest& request) {
        shown.append(request);
        return answer;
    }};
};

} // namespace

class TestEmployees : public QObject {
    Q_OBJECT

private slots:
    // Starts the server once. It writes the same 400×300 picture as PNG, JPEG and BMP, plus
    // "notes.jpg", which has a picture's extension but holds plain text.
    void initTestCase() {
        m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        QVERIFY(m_dir.isValid());
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("p.png"))));
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("p.jpeg")), "JPEG"));
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("p.bmp")), "BMP"));
        QFile text(m_dir.filePath(QStringLiteral("notes.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    // Waits until the server has no open sessions before reseeding, then connects a fresh TData.
    // The rights object is built over that data, so each test starts from the seeded rows.
    void init() {
        QVERIFY(m_server->waitForNoSessions());
        seed(*m_server->openAccount());
        m_data = std::make_unique<TData>();
        connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
        m_right = std::make_unique<TSystemFunctionRight>(*m_data);
    }
    // The rights object was built from *m_data, so it is released before the data.
    void cleanup() {
        m_right.reset();
        m_data.reset();
    }

    void newEmployeeDefaults() {
        auto editor = openEditor(QStringLiteral("A"));
        ClientDataSet& yg = m_data->Yg;
        // Mode "A" must leave Yg in insert state with the defaults already filled in.
        QCOMPARE(yg.state(), DataSetState::Insert);
        QCOMPARE(yg.fieldByName(QStringLiteral("RZRQ")).asDateTime().date(), QDate::currentDate());
        QCOMPARE(yg.fieldByName(QStringLiteral("QDRQ")).asDateTime().date(), QDate::currentDate());
        QCOMPARE(yg.fieldByName(QStringLiteral("MZ")).asString(), QStringLiteral("汉族"));
        QCOMPARE(yg.fieldByName(QStringLiteral("XB")).asString(), QStringLiteral("男"));
        // The flags must be set to false, not left null.
        for (const char* flag : {"YWYBZ", "LZ", "HF", "CB"}) {
            QVERIFY2(!yg.fieldByName(QLatin1String(flag)).isNull(), flag);
            QVERIFY2(!yg.fieldByName(QLatin1String(flag)).asBoolean(), flag);
        }
        QCOMPARE(editor->windowTitle(), QStringLiteral("员工信息"));
        editor->reject();
    }

    void mnemonicOnNameExit_data() {
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty mnemonic") << QString() << QStringLiteral("ZXY");
        QTest::newRow("typed mnemonic kept") << QStringLiteral("ABC") << QStringLiteral("ABC");
    }
    void mnemonicOnNameExit() {
        QFETCH(QString, mnemonic);
        QFETCH(QString, expected);
        auto editor = openEditor(QStringLiteral("M"));
        ClientDataSet& yg = m_data->Yg;
        // Yg is put into edit state before the fields are written. NameExit is then called
        // directly, as leaving the name field would call it.
        yg.edit();
        yg.fieldByName(QStringLiteral("S1")).setValue(mnemonic);
        yg.fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("周小燕"));
        editor->NameExit();
        QCOMPARE(yg.fieldByName(QStringLiteral("S1")).asString(), expected);
        editor->reject();
    }

    void departmentNameFollows() {
        auto editor = openEditor(QStringLiteral("M"));
        ClientDataSet& yg = m_data->Yg;
        // The first seeded employee is in department 2, so its department name comes from that
        // row.
        QCOMPARE(yg.fieldByName(QStringLiteral("aBMMC")).asString(), QStringLiteral("办公室"));
        for (DBComboBox* box : editor->CodeBoxes) // filled code lists do not put their first entry on show
            QCOMPARE(box->currentText(), yg.fieldByName(box->objectName()).asString());
        yg.edit();
        // Changing BMID alone must update aBMMC, with no call on the editor.
        yg.fieldByName(QStringLiteral("BMID")).setValue(3);
        QCOMPARE(yg.fieldByName(QStringLiteral("aBMMC")).asString(), QStringLiteral("财务部"));
        editor->reject();
    }

    void deleteWithPhoto_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("employees");
        QTest::addColumn<int>("photos");
        // Yes removes employee 1 and its photo row, leaving 2 employees and 0 photos. No keeps all
        // 3 and the 1 photo.
        QTest::newRow("yes") << int(MessageResult::Yes) << 2 << 0;
        QTest::newRow("no") << int(MessageResult::No) << 3 << 1;
    }
    void deleteWithPhoto() {
        QFETCH(int, answer);
        QFETCH(int, employees);
        QFETCH(int, photos);
        m_server->openAccount()->execute(
            QStringLiteral("insert into yg_pict (ID, YGID, Ext, pict) values (1, 1, '.png', 'x')"));
        Boxes boxes;
        boxes.answer = MessageResult(answer);
        TfrmEemployee list(*m_data, m_session, *m_right);
        list.show();
        // The list must be on employee 1, the owner of the inserted photo row, before the delete.
        QCOMPARE(m_data->Yg.fieldByName(QStringLiteral("ID")).asInteger(), 1);
        list.aDelExecute();
        QCOMPARE(count(QStringLiteral("yg")), employees);
        QCOMPARE(count(QStringLiteral("yg_pict")), photos);
        list.close();
    }

    void photoStoredAtOnce_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ext");
        QTest::newRow("png") << "p.png"
                             << ".png";
        QTest::newRow("jpeg") << "p.jpeg"
                              << ".jpeg";
        QTest::newRow("bmp") << "p.bmp"
                             << ".bmp";
    }
    void photoStoredAtOnce() {
        QFETCH(QString, file);
        QFETCH(QString, ext);
        Boxes boxes;
        {
            auto editor = openEditor(QStringLiteral("M"));
            // A BMP is loaded first and the file under test second, so only one row may remain for
            // the employee, carrying the second file's extension.
            QVERIFY(editor->LoadPhoto(m_dir.filePath(QStringLiteral("p.bmp"))));
            QVERIFY(editor->LoadPhoto(m_dir.filePath(file))); // replaces the first one
            QCOMPARE(count(QStringLiteral("yg_pict where ygid = 1")), 1);
            // No where clause is needed, because the count check above leaves only one photo row
            // in the table.
            QCOMPARE(
                m_server->openAccount()->queryValue(QStringLiteral("select Ext from yg_pict")).toString(),
                ext);
            editor->reject(); // stored already, whatever happens to the record
        }
        QCOMPARE(count(QStringLiteral("yg_pict where ygid = 1")), 1);
        auto again = openEditor(QStringLiteral("M"));
        QVERIFY(!again->Image1->pixmap().isNull());
        // The shown pixmap may not be wider than the label; the stored picture is not resized.
        QVERIFY(again->Image1->pixmap().width() <= again->Image1->width()); // scaled for display only
        QVERIFY(boxes.shown.isEmpty());
        again->reject();
    }

    void photoOfNewEmployeeStoredAfterSave() {
        Boxes boxes;
        auto editor = openEditor(QStringLiteral("A"));
        ClientDataSet& yg = m_data->Yg;
        yg.fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("004"));
        yg.fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("赵六"));
        yg.fieldByName(QStringLiteral("BMID")).setValue(2);
        QVERIFY(editor->LoadPhoto(m_dir.filePath(QStringLiteral("p.png"))));
        // For a record not yet saved the photo is held back: nothing is in the table until
        // SaveRecord, and then one row carries the new employee's ID.
        QCOMPARE(count(QStringLiteral("yg_pict")), 0);
        QVERIFY(!editor->Image1->pixmap().isNull());
        QVERIFY(editor->SaveRecord(0));
        const qint64 id = m_server->openAccount()
                              ->queryValue(QStringLiteral("select ID from yg where BH = '004'"))
                              .toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(count(QStringLiteral("yg_pict where ygid = %1").arg(id)), 1);
        QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown.first().text));
    }

    void noPictureRefused() {
        Boxes boxes;
        auto editor = openEditor(QStringLiteral("M"));
        // LoadPhoto returns false, exactly one message is shown and no row is written.
        QVERIFY(!editor->LoadPhoto(m_dir.filePath(QStringLiteral("notes.jpg"))));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text, QStringLiteral("不支持图片格式！"));
        QCOMPARE(count(QStringLiteral("yg_pict")), 0);
        editor->reject();
    }

    void treeNarrowsTheList_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rows");
        // With all set, the key is ignored and all 3 seeded employees show. Key "3" also takes in
        // department 4 below it, giving employees 2 and 3. Key "2" gives only employee 1.
        QTest::newRow("root") << true << QString() << 3;
        QTest::newRow("财务部 and below") << false << "3" << 2;
        QTest::newRow("办公室") << false << "2" << 1;
    }
    void treeNarrowsTheList() {
        QFETCH(bool, all);
        QFETCH(QString, key);
        QFETCH(int, rows);
        TfrmEemployee list(*m_data, m_session, *m_right);
        list.show();
        QVERIFY(list.Tree->isVisible());
        QVERIFY(list.Tree->topLevelItemCount() > 0);
        list.FilterByTreeNode(all, key);
        QCOMPARE(m_data->Yg.recordCount(), rows);
        list.close();
    }

private:
    // Yg is opened with the list's SQL only if it is not already open, so a dataset opened earlier
    // keeps its current record. The editor works on that record. EditMode must be set before show.
    std::unique_ptr<TfrmEmployeeEdit> openEditor(const QString& mode) {
        ClientDataSet& yg = m_data->Yg;
        if (!yg.active()) {
            yg.setCommandText(TfrmEemployee::ListSql(m_right->DeptSource()));
            yg.open();
        }
        auto editor = std::make_unique<TfrmEmployeeEdit>(*m_data, m_session);
        editor->EditMode = mode;
        editor->show();
        return editor;
    }
    // The argument is appended right after "from", so it may carry a where clause.
    int count(const QString& tableAndCondition) {
        return m_server->openAccount()
            ->queryValue(QStringLiteral("select count(*) from ") + tableAndCondition)
            .toInt();
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<TSystemFunctionRight> m_right;
    SessionInfo m_session;
    // Lives across all tests; the picture files are written once in initTestCase.
    QTemporaryDir m_dir;
};

// QTEST_MAIN creates the application object that the forms and widgets need.
QTEST_MAIN(TestEmployees)
#include "tst_employees.moc"
