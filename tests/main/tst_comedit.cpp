// The record editors against a real server: the generic editor over a small table of its own (CeTest)
// and YGLB, the archive editor over the register zc_Item.

#include "ClientLogin.h"
#include "DialogDriver.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/main/ComEdit.h"
#include "client/main/FileEdit.h"
#include "widgets/DBButtonEdit.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBEdit.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace nv;
using namespace nv::test;

namespace {

// Title that every required-field message must carry.
const QString kRequiredTitle = QStringLiteral("录入错误");
// Question asked when moving away from a record whose changes are not yet saved.
const QString kSaveQuestion = QStringLiteral("是否保存对当前资料的修改?");

/// CeTest: every kind of field the editor treats differently; BH is unique so that the server can
/// refuse a row.
void seed(Connection& db) {
    // Created once per server; init refills the rows before every test. SL FLOAT serves the
    // rounding cases, RQ DATETIME the date edit, and ZT BIT the check box, which never counts as
    // missing.
    db.executeScript(QStringLiteral(
        "CREATE TABLE CeTest (ID INTEGER, BH VARCHAR(10) UNIQUE, XM VARCHAR(20), BMID INTEGER, SL FLOAT, "
        "RQ DATETIME, ZT BIT)"));
}

/// The generic editor as a descendant uses it: ID in RzDBEdit_ID, the other fields on the first page.
class TestEditor : public TfrmComEdit {
public:
    // RzDBEdit_ID comes from TfrmComEdit; the other six controls are created here on TabSheet_JBXX
    // in the order BH, XM, BMID, SL, RQ, ZT. The editor walks that creation order: requiredFields
    // expects BH to be reported before XM even when XM is listed first, and keys expects Enter
    // from chkZT to reach the OK button.
    TestEditor(TData& data, DataSource& source, const QString& name = QStringLiteral("frmTestEdit"))
        : TfrmComEdit(data) {
        setObjectName(name);
        RzDBEdit_ID->setDataSource(&source);
        RzDBEdit_ID->setDataField(QStringLiteral("ID"));
        edtBH = control<DBEdit>("edtBH", "BH", source);
        edtXM = control<DBEdit>("edtXM", "XM", source);
        edtBMID = control<DBEdit>("edtBMID", "BMID", source);
        edtSL = control<DBEdit>("edtSL", "SL", source);
        edtRQ = control<DBDateEdit>("edtRQ", "RQ", source);
        chkZT = control<DBCheckBox>("chkZT", "ZT", source);
    }

    DBEdit* edtBH;
    DBEdit* edtXM;
    DBEdit* edtBMID;
    DBEdit* edtSL;
    DBDateEdit* edtRQ;
    DBCheckBox* chkZT;

    // Counters raised by the overrides below, so tests can tell how often the base editor called
    // each hook.
    int dataChanges = 0;
    int afterApplies = 0;
    int duplicateCalls = 0;
    // Run from SetDuplicateValue, which the editor calls before its duplicate test, so a test can
    // build DuplicateCheck from what was entered.
    std::function<void(TestEditor&)> onSetDuplicateValue;

    // Counts field changes that reach the editor through its data source. eventsGivenBack uses it
    // to show that the link is cut once the editor has closed.
    void sDataChange(const Field*) override { ++dataChanges; }
    void MyAfterApplyUpdates() override { ++afterApplies; }
    void SetDuplicateValue() override {
        ++duplicateCalls;
        if (onSetDuplicateValue)
            onSetDuplicateValue(*this);
    }

private:
    // Each control is parented to TabSheet_JBXX, bound to the field on source and passed to
    // addField under the field's name. requiredFields relies on the editor focusing that control
    // when its field is missing.
    template <typename Control> Control* control(const char* name, const char* field, DataSource& source) {
        auto* widget = new Control(TabSheet_JBXX);
        widget->setObjectName(QLatin1String(name));
        widget->setDataSource(&source);
        widget->setDataField(QLatin1String(field));
        addField(QLatin1String(field), widget);
        return widget;
    }
};

/// Records the keys that reach a control.
class KeySpy : public QObject {
public:
    QList<int> keys;

protected:
    // Returns false, so every event still reaches the control. Only key presses that get as far as
    // the control's filters are recorded, so a key the form takes earlier shows up as absent.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

/// Shows an editor and makes it the active window, as exec() would.
void open(QDialog& editor) {
    // Focus and key checks need the dialog to be the active window. A failed QVERIFY here returns
    // only from this helper, not from the calling test.
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
}

QVariant dbValue(const TestServer& server, const QString& sql) {
    return server.openAccount()->queryValue(sql);
}

// table may carry a where clause; for example, "CeTest where XM = '新名'" counts only the matching
// rows.
qint64 dbCount(const TestServer& server, const QString& table) {
    return dbValue(server, QStringLiteral("select count(*) from ") + table).toLongLong();
}

} // namespace

class TestComEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void looks();
    void modes_data();
    void modes();
    void requiredFields_data();
    void requiredFields();
    void numbersRounded_data();
    void numbersRounded();
    void numberingOnNewRecord_data();
    void numberingOnNewRecord();
    void autoIdOnPost_data();
    void autoIdOnPost();
    void duplicateTest_data();
    void duplicateTest();
    void saveAndNew_data();
    void saveAndNew();
    void applyErrorKeepsWindowOpen();
    void serverErrorShown();
    void cancelDiscards_data();
    void cancelDiscards();
    void savePendingAnswers_data();
    void savePendingAnswers();
    void priorNextEnabledStates();
    void keys();
    void eventsGivenBack_data();
    void eventsGivenBack();
    void oldValues();

    void fileEditNewItem();
    void fileEditModify();
    void fileEditDuplicateNumber_data();
    void fileEditDuplicateNumber();
    void fileEditRefusedSaveSpeaks();
    void fileEditItemTypeList();
    void fileEditConfigButton();

private:
    void openCeTest();

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<ClientDataSet> m_ds;
    std::unique_ptr<DataSource> m_source;
};

void TestComEdit::initTestCase() {
    m_server = std::make_unique<TestServer>(TestServerSetup{.seed = seed});
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    m_data = std::make_unique<TData>();
    connectAsSys(m_data->cn, m_server->port(), QStringLiteral("T1"));
}

void TestComEdit::cleanupTestCase() {
    m_data.reset();
    m_server.reset();
}

// Every test starts with three CeTest rows: IDs 1–3, BH A01–A03, XM 张三, 李四 and 王五. It also gets
// three register items, F001–F003, of type 文书档案. Item type 9, which fileEditItemTypeList adds, is
// removed here, and CeTest is reopened so the client sees these rows.
void TestComEdit::init() {
    auto db = m_server->openAccount();
    db->execute(QStringLiteral("delete from CeTest"));
    db->execute(QStringLiteral("insert into CeTest (ID, BH, XM, BMID, SL, RQ, ZT) values "
                               "(1, 'A01', '张三', 10, 1.5, '2009-03-07', True)"));
    db->execute(QStringLiteral("insert into CeTest (ID, BH, XM, BMID, SL, RQ, ZT) values "
                               "(2, 'A02', '李四', 10, 2.5, '2009-03-08', False)"));
    db->execute(QStringLiteral("insert into CeTest (ID, BH, XM, BMID, SL, RQ, ZT) values "
                               "(3, 'A03', '王五', 11, 0, '2009-03-09', True)"));
    db->execute(QStringLiteral("delete from Pub_ItemType where ItemType = 9"));
    db->execute(QStringLiteral("delete from zc_Item"));
    for (int i = 1; i <= 3; ++i)
        db->execute(
            QStringLiteral("insert into zc_Item (ItemNO, ItemName, ItemType) values ('F00%1', '档案%1', "
                           "'文书档案')")
                .arg(i));
    openCeTest();
}

// The source goes before the dataset it points at. ZC_Item is detached from sEditTable and closed,
// so the next archive-editor test opens it afresh.
void TestComEdit::cleanup() {
    m_source.reset();
    m_ds.reset();
    m_data->sEditTable.setDataSet(nullptr);
    m_data->ZC_Item.close();
}

/// CeTest on a generic provider, with captions and the display format the cases rely on.
void TestComEdit::openCeTest() {
    // The display labels set here are the names the required-field message quotes; for example, a
    // missing XM reads '姓名'未录入, 请继续录入!.
    m_ds = std::make_unique<ClientDataSet>(QStringLiteral("CeTest"));
    m_ds->setRemoteServer(&m_data->cn.remote());
    m_ds->setProviderName(QStringLiteral("pTmpl"));
    m_ds->setPacketRecords(-1);
    m_ds->setCommandText(QStringLiteral("select * from CeTest order by ID"));
    m_ds->open();
    const std::pair<const char*, const char*> labels[] = {{"ID", "编号"},   {"BH", "编码"}, {"XM", "姓名"},
                                                          {"BMID", "部门"}, {"SL", "数量"}, {"RQ", "日期"},
                                                          {"ZT", "在职"}};
    for (const auto& [name, label] : labels)
        m_ds->fieldByName(QLatin1String(name)).setDisplayLabel(QString::fromUtf8(label));
    m_source = std::make_unique<DataSource>();
    m_source->setDataSet(m_ds.get());
}

// The captions carry & mnemonics (Alt+B, Alt+N, Alt+A, Alt+O, Alt+C). OK is the default button,
// there are no minimize or maximize buttons, the size is pinned to the minimum, and the ID edit
// takes focus on opening.
void TestComEdit::looks() {
    TestEditor editor(*m_data, *m_source);
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {editor.btnPrior_New, "前一(&B)"},  {editor.btnNext_New, "后一(&N)"},
        {editor.btnInsert_New, "新增(&A)"}, {editor.btnOk_New, "确定(&O)"},
        {editor.btnCancel_New, "取消(&C)"},
    };
    for (const auto& [button, text] : buttons)
        QCOMPARE(button->text(), QString::fromUtf8(text));
    QVERIFY(editor.btnOk_New->isDefault());
    QCOMPARE(editor.RzPageClient->tabText(0), QStringLiteral("基本信息"));
    QCOMPARE(editor.RzPageClient->widget(0), editor.TabSheet_JBXX);
    QVERIFY(!(editor.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(editor.windowFlags() & Qt::WindowMaximizeButtonHint));
    open(editor);
    QCOMPARE(editor.size(), editor.minimumSize()); // a fixed border
    QCOMPARE(editor.focusWidget(), editor.RzDBEdit_ID);
    editor.reject();
}

void TestComEdit::modes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("designCaption");
    QTest::addColumn<QString>("formCaption");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("recNo");

    const QString name = QStringLiteral("frmTestEdit");
    const int insert = int(DataSetState::Insert);
    const int browse = int(DataSetState::Browse);
    // The editor opens on the second of three records.
    QTest::newRow("A appends") << "A" << QString() << QString() << "基础资料增加" << insert << 4;
    QTest::newRow("I inserts here") << "I" << QString() << QString() << "基础资料增加" << insert << 2;
    QTest::newRow("empty modifies") << "" << QString() << QString() << "基础资料修改" << browse << 2;
    QTest::newRow("M modifies") << "M" << QString() << QString() << "基础资料修改" << browse << 2;
    QTest::newRow("lower-case a modifies") << "a" << QString() << QString() << "基础资料修改" << browse << 2;
    QTest::newRow("design caption equal to the name")
        << "A" << name << QString() << "基础资料增加" << insert << 4;
    QTest::newRow("design caption kept, A")
        << "A"
        << "用户组别" << QString() << "用户组别基础资料增加" << insert << 4;
    QTest::newRow("design caption kept, M")
        << "M"
        << "用户组别" << QString() << "用户组别基础资料修改" << browse << 2;
    QTest::newRow("form caption") << "A" << QString() << "员工资料"
                                  << "员工资料" << insert << 4;
}

void TestComEdit::modes() {
    QFETCH(QString, mode);
    QFETCH(QString, designCaption);
    QFETCH(QString, formCaption);
    QFETCH(QString, caption);
    QFETCH(int, state);
    QFETCH(int, recNo);

    m_ds->setRecNo(2);
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = mode;
    editor.DesignCaption = designCaption;
    editor.FormCaption = formCaption;
    open(editor);
    QCOMPARE(editor.windowTitle(), caption);
    QCOMPARE(int(m_ds->state()), state);
    QCOMPARE(m_ds->recNo(), recNo);
    QCOMPARE(editor.btnInsert_New->isVisible(), state == int(DataSetState::Insert));
    QCOMPARE(editor.RzPageClient->currentIndex(), 0);
    editor.btnCancel_New->click();
    QCOMPARE(m_ds->recordCount(), 3);
}

void TestComEdit::requiredFields_data() {
    QTest::addColumn<QString>("required");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("missing"); // display label of the failing field; empty: the post goes through
    QTest::addColumn<QString>("focus");

    const QVariantMap filled{{"BH", "B01"}, {"XM", "赵六"}, {"BMID", 12}, {"SL", 4}, {"RQ", "2010-01-02"}};
    auto without = [&](const char* name) {
        QVariantMap values = filled;
        values.remove(QLatin1String(name));
        return values;
    };
    auto with = [&](const char* name, const QVariant& value) {
        QVariantMap values = filled;
        values.insert(QLatin1String(name), value);
        return values;
    };
    QTest::newRow("all entered") << "BH;XM;SL;RQ" << filled << QString() << QString();
    QTest::newRow("empty text") << "BH;XM" << without("XM") << "姓名"
                                << "edtXM";
    QTest::newRow("creation order, not list order") << "XM;BH" << QVariantMap{{"SL", 1}} << "编码"
                                                    << "edtBH";
    QTest::newRow("number 0") << "SL" << with("SL", 0) << "数量"
                              << "edtSL";
    QTest::newRow("number null") << "SL" << without("SL") << "数量"
                                 << "edtSL";
    QTest::newRow("date null") << "RQ" << without("RQ") << "日期"
                               << "edtRQ";
    QTest::newRow("check box never fails") << "ZT" << with("ZT", false) << QString() << QString();
    QTest::newRow("names in lower case") << "bh;xm" << without("BH") << "编码"
                                         << "edtBH";
    QTest::newRow("BMID also names ID") << "BH;XM;BMID" << filled << "编号"
                                        << "RzDBEdit_ID";
    QTest::newRow("BMID with ID entered") << "BH;XM;BMID" << with("ID", 9) << QString() << QString();
    QTest::newRow("unlisted field") << "BH" << without("XM") << QString() << QString();
}

// The fields are filled from values, focus is put on BMID as if the user were there, and OK is
// clicked. A missing field gives one warning naming its label, keeps the editor inserting, focuses
// that field's control and sends nothing, so 3 rows remain. Names match regardless of case. A
// number 0 counts as missing, like null; a check box never does. Unlisted fields are never
// checked. A listed BMID also requires ID, which passes once ID is set, e.g. to 9.
void TestComEdit::requiredFields() {
    QFETCH(QString, required);
    QFETCH(QVariantMap, values);
    QFETCH(QString, missing);
    QFETCH(QString, focus);

    MessageRecorder messages;
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = QStringLiteral("A");
    editor.RequiredFields = required;
    open(editor);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_ds->fieldByName(it.key()).setValue(it.value());
    editor.edtBMID->setFocus(); // wherever the user was
    click(editor, "btnOk_New");

    if (missing.isEmpty()) {
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(!editor.isVisible());
        QCOMPARE(m_ds->state(), DataSetState::Browse);
        QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest")), 4);
        return;
    }
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QLatin1Char('\'') + missing + QStringLiteral("'未录入, 请继续录入!"));
    QCOMPARE(messages.shown[0].title, kRequiredTitle);
    QCOMPARE(messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(messages.shown[0].buttons, MessageButtons::Ok);
    QVERIFY(editor.isVisible());
    QCOMPARE(m_ds->state(), DataSetState::Insert);
    QCOMPARE(editor.focusWidget()->objectName(), focus);
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest")), 3);
    editor.btnCancel_New->click();
}

void TestComEdit::numbersRounded_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("stored");

    QTest::newRow("two decimals with separators") << "#,0.00" << 2.346 << 2.35;
    QTest::newRow("thousands") << "#,0.00" << 12345.678 << 12345.68;
    QTest::newRow("one decimal") << "0.0" << 2.346 << 2.3;
    QTest::newRow("negative") << "#,0.00" << -2.346 << -2.35;
    QTest::newRow("currency sign") << "￥,0.00" << 3.456 << 3.46;
    QTest::newRow("no display format") << "" << 2.346 << 2.346;
}

// Entered numbers are rounded to the decimals of SL's display format before storing. 2.346 becomes
// 2.35 under #,0.00 and 2.3 under 0.0, and -2.346 becomes -2.35. A leading currency sign changes
// nothing. With no format, 2.346 is stored as entered. Both the client field and the server hold
// the rounded value.
void TestComEdit::numbersRounded() {
    QFETCH(QString, format);
    QFETCH(double, entered);
    QFETCH(double, stored);

    m_ds->fieldByName(QStringLiteral("SL")).setDisplayFormat(format);
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = QStringLiteral("A");
    open(editor);
    m_ds->fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("R01"));
    m_ds->fieldByName(QStringLiteral("SL")).setValue(entered);
    click(editor, "btnOk_New");
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(m_ds->fieldByName(QStringLiteral("SL")).asFloat(), stored);
    QCOMPARE(dbValue(*m_server, QStringLiteral("select SL from CeTest where BH = 'R01'")).toDouble(), stored);
    // Numbers left empty are stored as 0; the other types stay null.
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest where BH = 'R01' and BMID = 0 and RQ is null")), 1);
}

void TestComEdit::numberingOnNewRecord_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("rows"); // SQL run before, or empty
    QTest::addColumn<QVariant>("first");

    QTest::newRow("empty table") << "CeTest"
                                 << "delete from CeTest" << QVariant(1);
    QTest::newRow("largest plus one") << "CeTest"
                                      << "update CeTest set ID = 7 where ID = 2" << QVariant(8);
    QTest::newRow("no table set") << ""
                                  << "" << QVariant();
}

// When rows is given, it changes the server and the dataset is reopened to see the change. With
// IDTableName set, a new record's ID is the largest ID plus one: once ID 2 becomes 7, the IDs are
// 1, 7 and 3, so the new ID is 8. An empty table gives 1, and without a table the ID stays null.
// Save-and-new stores N01 with that ID and numbers the next record one higher.
void TestComEdit::numberingOnNewRecord() {
    QFETCH(QString, table);
    QFETCH(QString, rows);
    QFETCH(QVariant, first);

    if (!rows.isEmpty()) {
        m_server->openAccount()->execute(rows);
        m_ds->close();
        m_ds->open();
    }
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = QStringLiteral("A");
    editor.IDTableName = table;
    open(editor);
    const Field& id = m_ds->fieldByName(QStringLiteral("ID"));
    if (first.isNull()) {
        QVERIFY(id.isNull());
        editor.btnCancel_New->click();
        return;
    }
    QCOMPARE(id.asInteger(), first.toLongLong());
    // Save-and-new numbers the next record through the editor's own new-record handler.
    m_ds->fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("N01"));
    click(editor, "btnInsert_New");
    QCOMPARE(m_ds->state(), DataSetState::Insert);
    QCOMPARE(id.asInteger(), first.toLongLong() + 1);
    QCOMPARE(dbValue(*m_server, QStringLiteral("select ID from CeTest where BH = 'N01'")).toLongLong(),
             first.toLongLong());
    editor.btnCancel_New->click();
}

void TestComEdit::autoIdOnPost_data() {
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty table") << QList<int>{} << 1;
    QTest::newRow("only IDs below 1 count as none") << QList<int>{-5, 0} << 1;
    QTest::newRow("largest positive plus one") << QList<int>{3, 7, -2} << 8;
}

// The block releases the seeding account before the editor opens. With AutoIDOnPost the ID stays
// null until OK and then becomes the largest positive ID plus one: {3, 7, -2} gives 8, while {-5,
// 0} and an empty table give 1.
void TestComEdit::autoIdOnPost() {
    QFETCH(QList<int>, ids);
    QFETCH(int, expected);

    {
        auto db = m_server->openAccount();
        db->execute(QStringLiteral("delete from YGLB"));
        for (int id : ids)
            db->execute(QStringLiteral("insert into YGLB (ID, MC) values (%1, '类%1')").arg(id));
    }
    // The provider's name minus its "p" names the table numbered from.
    ClientDataSet classes(QStringLiteral("Yglb"));
    classes.setRemoteServer(&m_data->cn.remote());
    classes.setProviderName(QStringLiteral("pYglb"));
    classes.setPacketRecords(-1);
    classes.open();
    DataSource source;
    source.setDataSet(&classes);
    TestEditor editor(*m_data, source);
    editor.EditMode = QStringLiteral("A");
    editor.AutoIDOnPost = true;
    open(editor);
    QVERIFY(classes.fieldByName(QStringLiteral("ID")).isNull()); // not numbered before the post
    classes.fieldByName(QStringLiteral("MC")).setValue(QStringLiteral("新类"));
    click(editor, "btnOk_New");
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(classes.fieldByName(QStringLiteral("ID")).asInteger(), expected);
    QCOMPARE(dbValue(*m_server, QStringLiteral("select ID from YGLB where MC = '新类'")).toInt(), expected);
}

void TestComEdit::duplicateTest_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("duplicate");

    QTest::newRow("insert, code taken") << "A"
                                        << "A02" << true;
    QTest::newRow("insert, code free") << "A"
                                       << "Z99" << false;
    QTest::newRow("modify is not tested") << ""
                                          << "A02" << false;
}

// DuplicateCheck reads "label|query". If the query finds a row, the post is refused with
// "<label>不能重复，请重新输入！" and the editor keeps inserting. In modify mode SetDuplicateValue is never
// called, and the change saves.
void TestComEdit::duplicateTest() {
    QFETCH(QString, mode);
    QFETCH(QString, code);
    QFETCH(bool, duplicate);

    MessageRecorder messages;
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = mode;
    // Filled just before the test, from what the user entered.
    editor.onSetDuplicateValue = [this](TestEditor& e) {
        e.DuplicateCheck = QStringLiteral("编码|select * from CeTest where BH = '%1'")
                               .arg(m_ds->fieldByName(QStringLiteral("BH")).asString());
    };
    open(editor);
    if (mode.isEmpty())
        m_ds->edit();
    m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("新名"));
    if (!mode.isEmpty())
        m_ds->fieldByName(QStringLiteral("BH")).setValue(code);
    click(editor, "btnOk_New");
    if (duplicate) {
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("编码不能重复，请重新输入！")});
        QCOMPARE(editor.duplicateCalls, 1);
        QVERIFY(editor.isVisible());
        QCOMPARE(m_ds->state(), DataSetState::Insert);
        QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest where XM = '新名'")), 0);
        editor.btnCancel_New->click();
        return;
    }
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(editor.duplicateCalls, mode.isEmpty() ? 0 : 1);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest where XM = '新名'")), 1);
}

void TestComEdit::saveAndNew_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("newRecNo");

    // The editor opens on the second of three records.
    QTest::newRow("modify inserts at the current position") << "" << 2;
    QTest::newRow("A appends") << "A" << 5;
    QTest::newRow("I inserts") << "I" << 2;
}

void TestComEdit::saveAndNew() {
    QFETCH(QString, mode);
    QFETCH(int, newRecNo);

    m_ds->setRecNo(2);
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = mode;
    open(editor);
    if (mode.isEmpty())
        m_ds->edit();
    else
        m_ds->fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("S01"));
    m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("存后新增"));
    editor.btnInsert_NewClick();
    QCOMPARE(editor.afterApplies, 1);
    QCOMPARE(m_ds->changeCount(), 0);
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest where XM = '存后新增'")), 1);
    QCOMPARE(m_ds->state(), DataSetState::Insert);
    QCOMPARE(m_ds->recNo(), newRecNo);
    QVERIFY(m_ds->fieldByName(QStringLiteral("XM")).isNull());
    QVERIFY(editor.isVisible());
    editor.btnCancel_New->click();
}

// A01 already exists, so the server refuses the row. The refusal goes only to the dataset's own
// reconcile handler, which answers Skip. The editor shows no box of its own, stays open and does
// not run MyAfterApplyUpdates. The row stays pending until Cancel discards it.
void TestComEdit::applyErrorKeepsWindowOpen() {
    // The server refuses the row (BH is unique); the dataset's own reconcile handler tells the user.
    QStringList reconciled;
    m_ds->events().onReconcileError = [&](ClientDataSet&, const QString& message, UpdateKind) {
        reconciled.append(message);
        return ReconcileAction::Skip;
    };
    MessageRecorder messages;
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = QStringLiteral("A");
    open(editor);
    m_ds->fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("A01"));
    click(editor, "btnOk_New");
    QCOMPARE(reconciled.size(), 1);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.afterApplies, 0);
    QCOMPARE(m_ds->changeCount(), 1); // still pending
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest")), 3);
    editor.btnCancel_New->click();
    QCOMPARE(m_ds->changeCount(), 0);
    QCOMPARE(m_ds->recordCount(), 3);
}

// A duplicate query that names a missing table makes the server fail. The editor shows that error
// with the Error icon and the table's name, and keeps inserting.
void TestComEdit::serverErrorShown() {
    MessageRecorder messages;
    TestEditor editor(*m_data, *m_source);
    editor.EditMode = QStringLiteral("A");
    editor.DuplicateCheck = QStringLiteral("编码|select * from NoSuchTable");
    open(editor);
    m_ds->fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("E01"));
    click(editor, "btnOk_New");
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].icon, MessageIcon::Error);
    QVERIFY(messages.shown[0].text.contains(QLatin1String("NoSuchTable"), Qt::CaseInsensitive));
    QVERIFY(editor.isVisible());
    QCOMPARE(m_ds->state(), DataSetState::Insert);
    editor.btnCancel_New->click();
}

void TestComEdit::cancelDiscards_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("posted"); // the change was posted (pending) before Cancel

    QTest::newRow("modify, editing") << "" << false;
    QTest::newRow("modify, posted") << "" << true;
    QTest::newRow("new record") << "A" << false;
}

// Cancel discards the change whether it is still being edited or already posted and pending, and
// whether the record is new or existing. The dialog is rejected, the dataset returns to browsing
// on record 1 with BH A01, and C01 never reaches the server.
void TestComEdit::cancelDiscards() {
    QFETCH(QString, mode);
    QFETCH(bool, posted);

    TestEditor editor(*m_data, *m_source);
    editor.EditMode = mode;
    open(editor);
    if (mode.isEmpty())
        m_ds->edit();
    m_ds->fieldByName(QStringLiteral("BH")).setValue(QStringLiteral("C01"));
    if (posted)
        m_ds->post();
    click(editor, "btnCancel_New");
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_ds->state(), DataSetState::Browse);
    QCOMPARE(m_ds->changeCount(), 0);
    QCOMPARE(m_ds->recordCount(), 3);
    QCOMPARE(m_ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("A01"));
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest where BH = 'C01'")), 0);
}

void TestComEdit::savePendingAnswers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("recNo");      // where the dataset stands afterwards
    QTest::addColumn<QString>("stored"); // XM of record 1 in the database
    QTest::addColumn<int>("pending");

    QTest::newRow("Yes saves") << int(MessageResult::Yes) << 2 << "改过" << 0;
    QTest::newRow("No discards") << int(MessageResult::No) << 2 << "张三" << 0;
    QTest::newRow("Cancel stays") << int(MessageResult::Cancel) << 1 << "张三" << 1;
}

// Record 1's XM is changed, then Next is clicked. Yes applies the change and moves to record 2; No
// discards it and moves; Cancel stays on record 1 with the change posted but pending. Only Yes
// runs MyAfterApplyUpdates. Once nothing is pending, Prior moves without asking.
void TestComEdit::savePendingAnswers() {
    QFETCH(int, answer);
    QFETCH(int, recNo);
    QFETCH(QString, stored);
    QFETCH(int, pending);

    MessageRecorder messages;
    messages.answer = [answer](const MessageRequest&) { return MessageResult(answer); };
    TestEditor editor(*m_data, *m_source);
    open(editor);
    m_ds->edit();
    m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("改过"));
    click(editor, "btnNext_New");
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, kSaveQuestion);
    QCOMPARE(messages.shown[0].title, QStringLiteral("资料保存"));
    QCOMPARE(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    QCOMPARE(messages.shown[0].icon, MessageIcon::Question);
    QCOMPARE(m_ds->recNo(), recNo);
    QCOMPARE(m_ds->changeCount(), pending);
    QCOMPARE(dbValue(*m_server, QStringLiteral("select XM from CeTest where ID = 1")).toString(), stored);
    QCOMPARE(editor.afterApplies, answer == int(MessageResult::Yes) ? 1 : 0);

    // Nothing pending: no question.
    messages.shown.clear();
    m_ds->cancelUpdates();
    click(editor, "btnPrior_New");
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(m_ds->recNo(), 1);
    editor.reject();
}

// Each step clicks a button, then checks the resulting record and whether Prior and Next are
// enabled. The third Next leaves the dataset on record 3 and disables Next; the first Prior after
// that enables it again.
void TestComEdit::priorNextEnabledStates() {
    TestEditor editor(*m_data, *m_source);
    open(editor);
    struct Step {
        const char* button;
        int recNo;
        bool prior;
        bool next;
    };
    // Three records; an end counts as reached only once a move past it was tried.
    const Step steps[] = {
        {"btnNext_New", 2, true, true},  {"btnNext_New", 3, true, true},  {"btnNext_New", 3, true, false},
        {"btnPrior_New", 2, true, true}, {"btnPrior_New", 1, true, true}, {"btnPrior_New", 1, false, true},
    };
    for (const Step& step : steps) {
        click(editor, step.button);
        QCOMPARE(m_ds->recNo(), step.recNo);
        QCOMPARE(editor.btnPrior_New->isEnabled(), step.prior);
        QCOMPARE(editor.btnNext_New->isEnabled(), step.next);
    }
    // Ctrl+PageDown is Next.
    editor.edtBH->setFocus();
    // The steps above end on record 1, so Ctrl+PageDown goes to record 2 and Ctrl+PageUp comes
    // back to 1.
    QTest::keyClick(editor.edtBH, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(m_ds->recNo(), 2);
    QTest::keyClick(editor.edtBH, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(m_ds->recNo(), 1);
    editor.reject();
}

// edtBMID's doubleClicked signal stands in for its lookup, so F4 and Alt+Down on it count 2, and
// F4 on edtXM, which has no such connection, must add nothing.
void TestComEdit::keys() {
    TestEditor editor(*m_data, *m_source);
    int lookups = 0;
    connect(editor.edtBMID, &DBEdit::doubleClicked, &editor, [&] { ++lookups; });
    open(editor);

    // Enter and Shift+Enter walk the controls.
    editor.edtBH->setFocus();
    QTest::keyClick(editor.edtBH, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), editor.edtXM);
    QTest::keyClick(editor.edtXM, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), editor.edtBH);
    QVERIFY(editor.isVisible()); // Enter did not press the default button
    // After the last field control come the buttons, OK first.
    editor.chkZT->setFocus();
    QTest::keyClick(editor.chkZT, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), editor.btnOk_New);
    QVERIFY(editor.isVisible());

    // F4 and Alt+Down open the lookup of an edit that has one; elsewhere they do nothing of ours.
    editor.edtBMID->setFocus();
    QTest::keyClick(editor.edtBMID, Qt::Key_F4);
    QTest::keyClick(editor.edtBMID, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(lookups, 2);
    editor.edtXM->setFocus();
    QTest::keyClick(editor.edtXM, Qt::Key_F4);
    QCOMPARE(lookups, 2);

    // Ctrl alone: the form takes the key before the control sees it; copying still works.
    KeySpy spy;
    // The spy must not see Ctrl+K or Ctrl+B at all, while Ctrl+C and End arrive in that order.
    // None of these keys starts an edit.
    editor.edtXM->installEventFilter(&spy);
    editor.edtXM->setFocus();
    QTest::keyClick(editor.edtXM, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(editor.edtXM, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(spy.keys, QList<int>{});
    QTest::keyClick(editor.edtXM, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(editor.edtXM, Qt::Key_End);
    QCOMPARE(spy.keys, (QList<int>{Qt::Key_C, Qt::Key_End}));
    editor.edtXM->removeEventFilter(&spy);
    QCOMPARE(m_ds->state(), DataSetState::Browse);

    // Esc is the Cancel button: the edit is discarded.
    m_ds->edit();
    m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("不要"));
    // Esc rejects the dialog and undoes the edit, so XM reads 张三 again.
    QTest::keyClick(editor.edtXM, Qt::Key_Escape);
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QCOMPARE(m_ds->fieldByName(QStringLiteral("XM")).asString(), QStringLiteral("张三"));
}

void TestComEdit::eventsGivenBack_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"OK", "Cancel", "Esc", "close box", "reject", "destroyed"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

// Each row ends the editor one way: OK, Cancel, Esc on the focused widget, the close box,
// reject(), or destroying it while shown. While the editor is open it has replaced seven of the
// eight handlers, so calling them all fires only afterOpen. After any of these endings, all eight
// fire again in table order, the dataset stays open, and edits no longer raise dataChanges.
void TestComEdit::eventsGivenBack() {
    QFETCH(QString, how);

    // Marker handlers on every event the editor takes over (and one it leaves alone).
    QStringList fired;
    DataSetEvents& events = m_ds->events();
    auto marker = [&fired](const char* name) {
        return [&fired, name](ClientDataSet&) { fired.append(QLatin1String(name)); };
    };
    // Pointers to members let one table install every marker and later call every handler in the
    // same order, which is the order all lists for the final comparison.
    const std::pair<DataSetEvents::Handler DataSetEvents::*, const char*> hooks[] = {
        {&DataSetEvents::onNewRecord, "onNewRecord"}, {&DataSetEvents::afterInsert, "afterInsert"},
        {&DataSetEvents::beforeEdit, "beforeEdit"},   {&DataSetEvents::beforePost, "beforePost"},
        {&DataSetEvents::afterPost, "afterPost"},     {&DataSetEvents::beforeScroll, "beforeScroll"},
        {&DataSetEvents::afterScroll, "afterScroll"}, {&DataSetEvents::afterOpen, "afterOpen"},
    };
    for (const auto& [hook, name] : hooks)
        events.*hook = marker(name);
    const QStringList all{"onNewRecord", "afterInsert",  "beforeEdit",  "beforePost",
                          "afterPost",   "beforeScroll", "afterScroll", "afterOpen"};

    auto editor = std::make_unique<TestEditor>(*m_data, *m_source);
    open(*editor);
    QVERIFY(editor->eventsTaken());
    // The handlers are called directly, not through dataset operations, so each fires at most once
    // and fired shows exactly whose handler is installed.
    for (const auto& [hook, name] : hooks)
        (m_ds->events().*hook)(*m_ds);
    QCOMPARE(fired, QStringList{"afterOpen"}); // only the one left alone is still the dataset's
    fired.clear();
    m_ds->edit();
    m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("变"));
    QVERIFY(editor->dataChanges > 0);

    if (how == QLatin1String("OK"))
        click(*editor, "btnOk_New");
    else if (how == QLatin1String("Cancel"))
        click(*editor, "btnCancel_New");
    else if (how == QLatin1String("Esc"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (how == QLatin1String("close box"))
        editor->close();
    else if (how == QLatin1String("reject"))
        editor->reject();
    else
        editor.reset();
    if (editor) {
        QVERIFY(!editor->isVisible());
        QVERIFY(!editor->eventsTaken());
    }
    fired.clear();
    for (const auto& [hook, name] : hooks)
        (m_ds->events().*hook)(*m_ds);
    QCOMPARE(fired, all);
    QVERIFY(m_ds->active()); // the dataset stays open

    // The data source no longer reaches the editor.
    if (editor) {
        const int before = editor->dataChanges;
        // Ends the edit left over from before the close, so a fresh edit can start.
        m_ds->cancel();
        m_ds->edit();
        m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("再变"));
        QCOMPARE(editor->dataChanges, before);
    }
    m_ds->cancel();
    // Only OK saved; the close box keeps the change pending without discarding it.
    QCOMPARE(dbCount(*m_server, QStringLiteral("CeTest where XM = '变'")),
             how == QLatin1String("OK") ? 1 : 0);
}

// OldValues holds one entry per field of the dataset. OldValue finds names regardless of case (id
// finds ID) and gives a null value for a name that is not a field.
void TestComEdit::oldValues() {
    TestEditor editor(*m_data, *m_source);
    open(editor);
    QCOMPARE(editor.OldValues().size(), m_ds->fieldCount());
    m_ds->edit(); // before edit: the record as it was
    m_ds->fieldByName(QStringLiteral("XM")).setValue(QStringLiteral("新"));
    QCOMPARE(editor.OldValue(QStringLiteral("XM")).toString(), QStringLiteral("张三"));
    QCOMPARE(editor.OldValue(QStringLiteral("id")).toInt(), 1);
    QVERIFY(editor.OldValue(QStringLiteral("NoSuchField")).isNull());
    editor.btnCancel_New->click();
}

// ---- The archive editor ------------------------------------------------------------------------------

void TestComEdit::fileEditNewItem() {
    // The server's date is fetched first; the new item's registration date must show it and be
    // stored with it.
    const QString serverDate = m_data->cn.call(QStringLiteral("GetServerDate")).toString();
    TfrmFileEdit editor(*m_data);
    editor.EditMode = QStringLiteral("I");
    open(editor);
    QCOMPARE(editor.windowTitle(), QStringLiteral("基础资料增加"));
    QCOMPARE(m_data->sEditTable.dataSet(), &m_data->ZC_Item);
    QVERIFY(m_data->ZC_Item.active());
    QCOMPARE(m_data->ZC_Item.state(), DataSetState::Insert);
    QVERIFY(!editor.RzDBEdit_ID->isVisible());
    QVERIFY(editor.RzDBEdit_ID->controlReadOnly());
    QCOMPARE(editor.RzDBDateEdit_DjDate->text(), serverDate);
    QCOMPARE(QApplication::focusWidget(), editor.RzDBEdit_ItemNO);

    // After the four texts are entered, OK stores the row; each column and DjDate are then checked
    // on the server through a second account.
    commitText(editor.RzDBEdit_ItemNO, QStringLiteral("N001"));
    commitText(editor.RzDBEdit_ItemName, QStringLiteral("新档案"));
    commitText(editor.RzDBEdit_GG, QStringLiteral("秘密"));
    commitText(editor.RzDBEdit_BZ, QStringLiteral("备注"));
    click(editor, "btnOk_New");
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(m_data->ZC_Item.state(), DataSetState::Browse);
    QCOMPARE(m_data->ZC_Item.fieldByName(QStringLiteral("ItemNO")).asString(), QStringLiteral("N001"));
    auto db = m_server->openAccount();
    QCOMPARE(db->queryValue(QStringLiteral("select ItemName from zc_Item where ItemNO = 'N001'")).toString(),
             QStringLiteral("新档案"));
    QCOMPARE(db->queryValue(QStringLiteral("select GG from zc_Item where ItemNO = 'N001'")).toString(),
             QStringLiteral("秘密"));
    QCOMPARE(db->queryValue(QStringLiteral("select BZ from zc_Item where ItemNO = 'N001'")).toString(),
             QStringLiteral("备注"));
    const QVariant date = db->queryValue(QStringLiteral("select DjDate from zc_Item where ItemNO = 'N001'"));
    QCOMPARE(date.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd")), serverDate);
}

// Modify mode opens on the dataset's current record, 2, with 新增 hidden. After OK the record stays
// current and nothing is pending; only the name has changed, so there are still three items.
void TestComEdit::fileEditModify() {
    m_data->ZC_Item.open();
    m_data->ZC_Item.setRecNo(2);
    const QString itemNo = m_data->ZC_Item.fieldByName(QStringLiteral("ItemNO")).asString();
    TfrmFileEdit editor(*m_data);
    open(editor);
    QCOMPARE(editor.windowTitle(), QStringLiteral("基础资料修改"));
    QVERIFY(!editor.btnInsert_New->isVisible());
    QCOMPARE(editor.RzDBEdit_ItemNO->text(), itemNo);
    editor.RzDBEdit_ItemName->setFocus();
    editor.RzDBEdit_ItemName->clear();
    commitText(editor.RzDBEdit_ItemName, QStringLiteral("改名"));
    click(editor, "btnOk_New");
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(m_data->ZC_Item.recNo(), 2);
    QCOMPARE(m_data->ZC_Item.changeCount(), 0);
    QCOMPARE(
        dbValue(*m_server, QStringLiteral("select ItemName from zc_Item where ItemNO = '%1'").arg(itemNo))
            .toString(),
        QStringLiteral("改名"));
    QCOMPARE(dbCount(*m_server, QStringLiteral("zc_Item where ItemName = '改名'")), 1);
    QCOMPARE(dbCount(*m_server, QStringLiteral("zc_Item")), 3);
}

void TestComEdit::fileEditDuplicateNumber_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new item with a number in use") << "I"
                                                   << "F001" << true;
    QTest::newRow("new item, same number in other letter case") << "I"
                                                                << "f001" << true;
    QTest::newRow("new item with a free number") << "I"
                                                 << "F009" << false;
    QTest::newRow("changed to another item's number") << ""
                                                      << "F001" << true;
    QTest::newRow("changed item keeps its own number") << ""
                                                       << "F002" << false;
}

// Two items sharing one 档案编号 could no longer be edited or deleted from the register (it finds its
// rows by that number): the editor refuses the second one before anything is sent.
void TestComEdit::fileEditDuplicateNumber() {
    // Record 2 is F002. The number is checked before anything is sent. A number held by another
    // item is refused in either mode and regardless of letter case (f001). A free number, or the
    // record's own unchanged number, passes. A refusal shows one warning mentioning 档案编号 and 不能重复,
    // keeps the editor open with focus on the number, and leaves the server with its three items.
    QFETCH(QString, mode);
    QFETCH(QString, number);
    QFETCH(bool, refused);
    m_data->ZC_Item.open();
    m_data->ZC_Item.setRecNo(2); // F002
    MessageRecorder messages;
    TfrmFileEdit editor(*m_data);
    editor.EditMode = mode;
    open(editor);
    editor.RzDBEdit_ItemNO->setFocus();
    editor.RzDBEdit_ItemNO->clear();
    commitText(editor.RzDBEdit_ItemNO, number);
    if (mode == QLatin1String("I"))
        commitText(editor.RzDBEdit_ItemName, QStringLiteral("新档案"));
    click(editor, "btnOk_New");
    if (!refused) {
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join(u'|')));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(dbCount(*m_server, QStringLiteral("zc_Item where ItemNO = '%1'").arg(number)), 1);
        return;
    }
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.contains(QStringLiteral("档案编号")), qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("不能重复")));
    QCOMPARE(messages.shown[0].icon, MessageIcon::Warning);
    QVERIFY(editor.isVisible());
    QCOMPARE(QApplication::focusWidget(), editor.RzDBEdit_ItemNO);
    QCOMPARE(dbCount(*m_server, QStringLiteral("zc_Item")), 3);
    QCOMPARE(dbCount(*m_server, QStringLiteral("zc_Item where ItemNO = 'F002'")), 1);
    editor.btnCancel_New->click();
}

// Another user deleted the item: the server refuses the change and says why; the editor stays open
// with the change kept, so the user can close it with 取消 knowing what happened.
void TestComEdit::fileEditRefusedSaveSpeaks() {
    // The refused-change box is set for this test only and cleared right after the click. The item
    // is deleted on the server after the client has read it, so the edit of record 2 is refused:
    // one Error box appears, the editor stays open, and the change stays pending until Cancel.
    m_data->setRefusedChangeBox([](const QString& text) { showStandardError(nullptr, text); });
    m_data->ZC_Item.open();
    m_data->ZC_Item.setRecNo(2);
    const QString itemNo = m_data->ZC_Item.fieldByName(QStringLiteral("ItemNO")).asString();
    m_server->openAccount()->execute(QStringLiteral("delete from zc_Item where ItemNO = '%1'").arg(itemNo));
    MessageRecorder messages;
    TfrmFileEdit editor(*m_data);
    open(editor);
    editor.RzDBEdit_ItemName->setFocus();
    editor.RzDBEdit_ItemName->clear();
    commitText(editor.RzDBEdit_ItemName, QStringLiteral("改名"));
    click(editor, "btnOk_New");
    m_data->setRefusedChangeBox({});
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.contains(QStringLiteral("changed by another user")),
             qPrintable(messages.shown[0].text));
    QCOMPARE(messages.shown[0].icon, MessageIcon::Error);
    QVERIFY(editor.isVisible());
    QCOMPARE(m_data->ZC_Item.changeCount(), 1);
    editor.btnCancel_New->click();
    QCOMPARE(m_data->ZC_Item.changeCount(), 0);
}

// The list is empty until the popup first opens; then it holds the categories ordered by name.
// Filling it neither changes the shown value nor starts an edit. It is filled only once, so the
// category added below, which init removes again, is not offered on the second popup. Choosing an
// item writes its text into ItemType.
void TestComEdit::fileEditItemTypeList() {
    TfrmFileEdit editor(*m_data);
    open(editor);
    DBComboBox& box = *editor.RzDBComboBox_ItemType;
    QCOMPARE(box.count(), 0);
    box.showPopup();
    box.hidePopup();
    const QStringList expected{QStringLiteral("会计档案"), QStringLiteral("文书档案")}; // ordered by name
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    QCOMPARE(items, expected);
    QCOMPARE(box.currentText(), QStringLiteral("文书档案")); // the field's value, unchanged by the fill
    QCOMPARE(m_data->ZC_Item.state(), DataSetState::Browse);

    // Filled once: a category added later is not offered until the window opens again.
    m_server->openAccount()->execute(QStringLiteral(
        "insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (9, '人事档案', 0, "
        "False)"));
    box.showPopup();
    box.hidePopup();
    QCOMPARE(box.count(), 2);

    box.chooseItem(0);
    QCOMPARE(m_data->ZC_Item.fieldByName(QStringLiteral("ItemType")).asString(), QStringLiteral("会计档案"));
    editor.btnCancel_New->click();
}

// The file is created so the path the dialog returns names a real file. DialogDriver handles the
// dialog named ConfigFileDialog when it opens: it records the preset name, goes to the folder and
// accepts 卷宗.pdf. Accepting puts ZC_Item into edit and writes the full path into Config, which the
// button edit then shows.
void TestComEdit::fileEditConfigButton() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString chosen = folder.filePath(QStringLiteral("卷宗.pdf"));
    {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TfrmFileEdit editor(*m_data);
    open(editor);
    QString preset;
    DialogDriver driver;
    driver.expect(QStringLiteral("ConfigFileDialog"), [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return dialog.reject();
        preset = name->text();
        // The user goes to the folder and types the file's name.
        files.setDirectory(folder.path());
        name->setText(QStringLiteral("卷宗.pdf"));
        dialog.accept(); // QFileDialog::accept checks the name as the OK button would
    });
    QTest::mouseClick(editor.RzDBButtonEdit_Config->button(), Qt::LeftButton);
    QVERIFY(driver.done());
    QCOMPARE(preset, QStringLiteral("存放文件"));
    QCOMPARE(m_data->ZC_Item.state(), DataSetState::Edit);
    QCOMPARE(m_data->ZC_Item.fieldByName(QStringLiteral("Config")).asString(), chosen);
    QCOMPARE(editor.RzDBButtonEdit_Config->text(), chosen);

    // Cancelled: nothing changes.
    m_data->ZC_Item.cancel();
    // Rejecting the dialog leaves ZC_Item browsing, with Config still null after the cancel above.
    driver.expect(QStringLiteral("ConfigFileDialog"), [](QDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(editor.RzDBButtonEdit_Config->button(), Qt::LeftButton);
    QVERIFY(driver.done());
    QCOMPARE(m_data->ZC_Item.state(), DataSetState::Browse);
    QVERIFY(m_data->ZC_Item.fieldByName(QStringLiteral("Config")).isNull());
    editor.btnCancel_New->click();
}

QTEST_MAIN(TestComEdit)
#include "tst_comedit.moc"
