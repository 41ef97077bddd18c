/*
 * Employee editor. The constructor builds a grid of controls bound to the data module's sYg from
 * the kSlots table, with a photo panel beside it. FormShow opens the lookup tables and fills the
 * code lists once. sDataChange keeps the department and category display names in step with their
 * IDs, and reloads the photo when another record is shown. Photos live in Yg_Pict keyed by ygid. A
 * photo chosen for an employee who has no ID yet is held in m_pendingPhoto until
 * MyAfterApplyUpdates stores it. When the name field loses focus, an empty mnemonic S1 is filled
 * from the name's initials.
 */
#include "YgEditUnit.h"

#include "PYUnit.h"
#include "client/data/CodeLists.h"
#include "client/data/DataSetPool.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/main/trees/DepartUnit.h"
#include "dataset/Field.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"

#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

// The kind selects the control class each slot gets and how it is placed.
enum class Kind { Edit, Combo, CodeList, Date, Check, Lookup, Memo };

// row and column are logical cells; each logical column takes two layout columns, the label at
// column*2 and the control at column*2+1.
struct FieldSlot {
    int row;
    int column;
    const char* label;
    const char* field;
    Kind kind;
    // Only Combo and CodeList slots read their choices.
    const char* choices = ""; ///< fixed choices separated by "|"
};

// Check slots that share a cell, such as (1,2) and (11,0), sit side by side in one row layout.
// Slots in row 12 and below span the full width of the grid.
const FieldSlot kSlots[] = {
    {0, 0, "编    号：", "BH", Kind::Edit},
    {0, 1, "姓    名：", "XM", Kind::Edit},
    {0, 2, "性    别：", "XB", Kind::Combo, "男|女"},
    {0, 3, "员工档案号：", "DAH", Kind::Edit},
    {1, 0, "部    门：", "BMID", Kind::Lookup},
    {1, 1, "助 记 码：", "S1", Kind::Edit},
    {1, 2, "已   婚", "CB", Kind::Check},
    {1, 2, "已 参 保", "HF", Kind::Check},
    {1, 3, "转正日期：", "ZZRQ", Kind::Date},
    {2, 0, "民    族：", "MZ", Kind::CodeList},
    {2, 1, "职    务：", "ZW", Kind::CodeList},
    {2, 2, "专    业：", "ZUANYE", Kind::CodeList},
    {2, 3, "工    龄：", "GL", Kind::Edit},
    {3, 0, "学    历：", "XL", Kind::CodeList},
    {3, 1, "技术职称：", "JSZC", Kind::CodeList},
    {3, 2, "学历类别：", "XLLB", Kind::CodeList},
    {3, 3, "离职原因：", "LZYY", Kind::Edit},
    {4, 0, "出生日期：", "CSRQ", Kind::Date},
    {4, 1, "毕业时间：", "BYRQ", Kind::Date},
    {4, 2, "政治面貌：", "ZZMM", Kind::CodeList},
    {5, 0, "毕业院校：", "XUEXIAO", Kind::Edit},
    {5, 1, "聘用形式：", "PYXS", Kind::CodeList},
    {5, 2, "联系电话：", "LXDH", Kind::Edit},
    {6, 0, "籍    贯：", "JG", Kind::Edit},
    {6, 1, "录用来源：", "LAIYUAN", Kind::CodeList},
    {6, 2, "手    机：", "MOVEPHONE", Kind::Edit},
    {7, 0, "现居住地：", "ZZ", Kind::Edit},
    {7, 1, "身份证号：", "SFZCODE", Kind::Edit},
    {7, 2, "电子邮件：", "S2", Kind::Edit},
    {8, 0, "医 保 号：", "YBH", Kind::Edit},
    {8, 1, "社 保 号：", "SBH", Kind::Edit},
    {8, 2, "公 积 金：", "GJJ", Kind::Edit},
    {9, 0, "工资卡号：", "GZKH", Kind::Edit},
    {9, 1, "基本工资：", "JBGZ", Kind::Edit},
    {9, 2, "入职日期：", "RZRQ", Kind::Date},
    {10, 0, "合同签订：", "QDRQ", Kind::Date},
    {10, 1, "合同到期：", "HTDQSJ", Kind::Date},
    {10, 2, "本单位工龄：", "DWGL", Kind::Edit},
    {11, 0, "业 务 员", "YWYBZ", Kind::Check},
    {11, 0, "已 离 职", "LZ", Kind::Check},
    {11, 1, "离职日期：", "LZRQ", Kind::Date},
    {11, 2, "离职类型：", "LZLX", Kind::Combo, "辞职|辞退|退休"},
    {12, 0, "个人简历：", "GRJL", Kind::Memo},
    {13, 0, "备    注：", "BZ", Kind::Edit},
};

// The dialog filter only offers these types; LoadPhoto checks the extension again with
// isShownExtension.
const QString kPhotoFilter = QStringLiteral("all(*.jpg;*.jpeg;*.bmp;*.png);;*.jpg;*.jpeg;;*.bmp;;*.png");

// Extensions are compared with a leading dot and in lower case, the form in which LoadPhoto and
// the stored Ext field build them.
bool isShownExtension(const QString& ext) {
    return ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
           ext == QLatin1String(".png");
}

} // namespace

TfrmEmployeeEdit::TfrmEmployeeEdit(TData& data, SessionInfo& session, QWidget* parent)
    : TfrmComEdit(data, parent), m_session(session) {
    setObjectName(QStringLiteral("frmEmployeeEdit"));
    DesignCaption = QStringLiteral("员工信息");
    // The hidden ID editor is bound to the employee number BH.
    RzDBEdit_ID->setVisible(false);
    RzDBEdit_ID->setDataSource(&m_data.sYg);
    RzDBEdit_ID->setDataField(QStringLiteral("BH"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(4);
    QHash<int, QHBoxLayout*> checkRows;
    for (const FieldSlot& slot : kSlots) {
        const QString field = QLatin1String(slot.field);
        const QString label = QString::fromUtf8(slot.label);
        QWidget* control = nullptr;
        switch (slot.kind) {
        case Kind::Edit: {
            auto* edit = new DBEdit(this);
            edit->setDataSource(&m_data.sYg);
            edit->setDataField(field);
            // edtXM is kept for the focus-out filter and for placing the focus on a new record.
            if (field == QLatin1String("XM"))
                edtXM = edit;
            if (field == QLatin1String("S1"))
                edtS1 = edit;
            control = edit;
            break;
        }
        case Kind::Combo:
        case Kind::CodeList: {
            auto* box = new DBComboBox(this);
            box->setObjectName(field);
            // Code lists are editable, so values that are not in the list can be typed; plain
            // combos offer only their fixed choices, for example XB offers only 男 and 女.
            box->setEditable(slot.kind == Kind::CodeList);
            for (const QString& choice :
                 QString::fromUtf8(slot.choices).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                box->addItem(choice);
            box->setDataSource(&m_data.sYg);
            box->setDataField(field);
            if (slot.kind == Kind::CodeList)
                CodeBoxes << box;
            control = box;
            break;
        }
        case Kind::Date: {
            auto* date = new DBDateEdit(this);
            date->setDataSource(&m_data.sYg);
            date->setDataField(field);
            control = date;
            break;
        }
        case Kind::Check: {
            auto* check = new DBCheckBox(label, this);
            check->setDataSource(&m_data.sYg);
            check->setDataField(field);
            // The key is row*10+column, so (1,2) gives 12 and (11,0) gives 110; because columns
            // stay below 10, the keys never collide.
            QHBoxLayout*& row = checkRows[slot.row * 10 + slot.column];
            if (!row) {
                row = new QHBoxLayout;
                // The check row spans both the label and control columns of its cell, since each
                // checkbox carries its own text.
                fields->addLayout(row, slot.row, slot.column * 2, 1, 2);
            }
            row->addWidget(check);
            // continue skips the label and control placement below, because the checkbox is
            // already in its row layout.
            continue;
        }
        case Kind::Lookup: {
            auto* holder = new QWidget(this);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(2);
            cbBMID = new DBLookupComboBox(holder);
            cbBMID->setDataSource(&m_data.sYg);
            cbBMID->setDataField(field);
            cbBMID->setListSource(&m_data.sBm);
            cbBMID->setKeyField(QStringLiteral("ID"));
            cbBMID->setListField(QStringLiteral("MC"));
            auto* add = new QToolButton(holder);
            add->setObjectName(QStringLiteral("btnNewDept"));
            add->setText(QStringLiteral("新增部门"));
            connect(add, &QToolButton::clicked, this, [this] { runHandler([this] { NewDepartment(); }); });
            row->addWidget(cbBMID, 1);
            row->addWidget(add);
            control = holder;
            break;
        }
        case Kind::Memo: {
            auto* memo = new DBMemo(this);
            memo->setDataSource(&m_data.sYg);
            memo->setDataField(field);
            memo->setFixedHeight(60);
            control = memo;
            break;
        }
        }
        fields->addWidget(new QLabel(label, this), slot.row, slot.column * 2);
        // Rows 12 (个人简历) and 13 (备注) span seven layout columns, from column 1 to the right edge,
        // across all four logical columns.
        const bool across = slot.row >= 12;
        fields->addWidget(control, slot.row, slot.column * 2 + 1, 1, across ? 7 : 1);
    }

    auto* photo = new QVBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(140, 170);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    auto* load = new QPushButton(QStringLiteral("载入图片"), this);
    auto* clear = new QPushButton(QStringLiteral("清空图片"), this);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), kPhotoFilter);
        if (!file.isEmpty())
            runHandler([this, file] { LoadPhoto(file); });
    });
    connect(clear, &QPushButton::clicked, this, [this] { runHandler([this] { ClearPhoto(); }); });
    photo->addWidget(Image1);
    photo->addWidget(load);
    photo->addWidget(clear);
    photo->addStretch(1);

    auto* page = new QHBoxLayout;
    page->addLayout(fields, 1);
    page->addLayout(photo);
    TabSheetLayout()->addLayout(page, TabSheetLayout()->rowCount(), 0, 1, 2);
    // The filter runs NameExit whenever the name field loses focus.
    edtXM->installEventFilter(this);
    resize(1000, 560);
}

QVariant TfrmEmployeeEdit::currentId() const {
    // While Yg is closed, or while a new record has no ID yet, the result is an invalid QVariant,
    // which the photo methods treat as no record.
    const Field* id = m_data.Yg.active() ? m_data.Yg.findField(QStringLiteral("ID")) : nullptr;
    return id && !id->isNull() ? id->value() : QVariant();
}

void TfrmEmployeeEdit::FormShow() {
    AutoIDOnPost = true;
    RequiredFields = QStringLiteral("BH;XM;BMID");
    // Bm is the list source of the department lookup, reached through sBm.
    if (!m_data.Bm.active())
        m_data.Bm.open();
    if (!m_data.Yglb.active())
        m_data.Yglb.open();
    // Code lists are filled only on the first showing; later showings reuse the entries.
    if (!m_codeListsFilled) {
        m_codeListsFilled = true;
        PooledDataSet pooled(m_data);
        for (DBComboBox* box : CodeBoxes) {
            // Adding entries makes the box show the first one: bind it again so that it shows the field.
            box->setDataSource(nullptr);
            FillCodeList(*box, *pooled);
            // Index -1 clears the selection before the box is bound again, so the box takes its
            // value from the field.
            box->setCurrentIndex(-1);
            box->setDataSource(&m_data.sYg);
        }
    }
    TfrmComEdit::FormShow();
    setWindowTitle(QStringLiteral("员工信息"));
    // A pending photo from an earlier editing run is dropped before the current record's photo is
    // shown.
    m_pendingPhoto.clear();
    ShowPhoto(currentId());
}

void TfrmEmployeeEdit::dsOnNewRecord(ClientDataSet& dataSet) {
    TfrmComEdit::dsOnNewRecord(dataSet);
    // RZRQ and QDRQ start as today's date, set as text in yyyy-MM-dd form.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    dataSet.fieldByName(QStringLiteral("RZRQ")).setText(today);
    dataSet.fieldByName(QStringLiteral("QDRQ")).setText(today);
    dataSet.fieldByName(QStringLiteral("MZ")).setValue(QStringLiteral("汉族"));
    dataSet.fieldByName(QStringLiteral("XB")).setValue(QStringLiteral("男"));
    // The four flags start as false rather than null.
    for (const char* flag : {"YWYBZ", "LZ", "HF", "CB"})
        dataSet.fieldByName(QLatin1String(flag)).setValue(false);
}

void TfrmEmployeeEdit::sDataChange(const Field* field) {
    ClientDataSet& yg = m_data.Yg;
    // Only while Yg is being edited or inserted is a field change treated as an edit of the
    // current record.
    const bool editing = yg.state() == DataSetState::Edit || yg.state() == DataSetState::Insert;
    if (field && editing) {
        const QString name = field->fieldName().toUpper();
        const bool dept = name == QLatin1String("BMID");
        // A change of BMID or YGLBID refreshes aBMMC or aYGLBMC from the MC column of BM or YGLB;
        // BMID 3 queries "select MC from BM where ID = 3", and a null or zero ID gives empty text.
        if (dept || name == QLatin1String("YGLBID")) {
            Field* target = yg.findField(dept ? QStringLiteral("aBMMC") : QStringLiteral("aYGLBMC"));
            if (target) {
                QString text;
                if (!field->isNull() && field->asInteger() != 0) {
                    PooledDataSet pooled(m_data);
                    pooled->setCommandText((dept ? QStringLiteral("select MC from BM where ID = ")
                                                 : QStringLiteral("select MC from YGLB where ID = ")) +
                                           QString::number(field->asInteger()));
                    pooled->open();
                    if (!pooled->isEmpty())
                        text = pooled->field(0).asString();
                }
                target->setValue(text);
            }
        }
        return; // a field of the record being edited: the photo stays as it is
    }
    // Another record (or the whole record) is shown now.
    m_pendingPhoto.clear();
    ShowPhoto(currentId());
}

void TfrmEmployeeEdit::NameExit() {
    ClientDataSet& yg = m_data.Yg;
    if (!yg.active())
        return;
    yg.updateRecord();
    const QString name = yg.fieldByName(QStringLiteral("XM")).asString();
    QString mnemonic = yg.fieldByName(QStringLiteral("S1")).asString();
    // fillMnemonic returns false when the name is empty or S1 already has text, so a mnemonic that
    // was typed in is never replaced; the name 张三 gives ZS.
    if (!fillMnemonic(name, mnemonic))
        return;
    // An edit is started only when none is under way, so leaving the name field of a browsed
    // record whose S1 is empty puts it into Edit state.
    if (yg.state() != DataSetState::Edit && yg.state() != DataSetState::Insert)
        yg.edit();
    yg.fieldByName(QStringLiteral("S1")).setValue(mnemonic);
}

bool TfrmEmployeeEdit::eventFilter(QObject* watched, QEvent* event) {
    // The base filter's result is returned, so the focus-out event still reaches the edit.
    if (watched == edtXM && event->type() == QEvent::FocusOut)
        runHandler([this] { NameExit(); });
    return TfrmComEdit::eventFilter(watched, event);
}

void TfrmEmployeeEdit::NewDepartment() {
    // Bm is reopened after the departments window closes, so a department added there appears in
    // the lookup.
    openDepartments(m_data, m_session, this);
    m_data.Bm.close();
    m_data.Bm.open();
}

void TfrmEmployeeEdit::MyAfterApplyUpdates() {
    // A photo chosen while the new employee was entered is stored now that the record has its ID.
    if (!m_pendingPhoto.isEmpty()) {
        const QString file = m_pendingPhoto;
        // The pending file is cleared before storing, so a failed store is not tried again on the
        // next apply.
        m_pendingPhoto.clear();
        StorePhoto(file, currentId());
    }
}

void TfrmEmployeeEdit::btnInsert_NewClick() {
    TfrmComEdit::btnInsert_NewClick();
    // A new record starts with no pending photo, a blank image, the first page shown and the focus
    // on the name.
    m_pendingPhoto.clear();
    Image1->clear();
    RzPageClient->setCurrentIndex(0);
    edtXM->setFocus();
}

void TfrmEmployeeEdit::showImage(const QImage& image) {
    // The image is scaled to the label's size, keeping its aspect ratio.
    Image1->setPixmap(
        QPixmap::fromImage(image.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmEmployeeEdit::ShowPhoto(const QVariant& id) {
    Image1->clear();
    // Without an ID the image stays empty and no query runs.
    if (!id.isValid() || id.isNull())
        return;
    ClientDataSet& tmp = m_data.Tmp;
    tmp.close();
    // For ID 42 the statement is "select * from Yg_Pict where ygid =42".
    tmp.setCommandText(QStringLiteral("select * from Yg_Pict where ygid =") +
                       QString::number(id.toLongLong()));
    tmp.open();
    if (!tmp.isEmpty()) {
        const QString ext = tmp.fieldByName(QStringLiteral("Ext")).asString().toLower();
        const QByteArray bytes = tmp.fieldByName(QStringLiteral("pict")).value().toByteArray();
        QImage image;
        // An unknown extension or bytes that cannot be decoded leave the image empty without a
        // message.
        if (isShownExtension(ext) && image.loadFromData(bytes))
            showImage(image);
    }
    // Tmp is closed after reading, whether or not a row was found.
    tmp.close();
}

bool TfrmEmployeeEdit::LoadPhoto(const QString& fileName) {
    QFile file(fileName);
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    // The size check comes before any reading; integer division shows the limit in whole
    // megabytes.
    if (file.size() > kMaxPhotoBytes) {
        showWarning(this,
                    QStringLiteral("图片文件超过 %1 MB，不能保存！").arg(kMaxPhotoBytes / (1024 * 1024)));
        return false;
    }
    QImage image;
    // The checks run in order: extension, open, decode. Any failure shows the same format warning
    // and stores nothing.
    if (!isShownExtension(ext) || !file.open(QIODevice::ReadOnly) || !image.loadFromData(file.readAll())) {
        showWarning(this, QStringLiteral("不支持图片格式！"));
        return false;
    }
    showImage(image);
    // During insert, or without an ID, the file is kept pending for MyAfterApplyUpdates; otherwise
    // it is stored at once under the current ID.
    if (m_data.Yg.state() == DataSetState::Insert || !currentId().isValid()) {
        m_pendingPhoto = fileName;
        return true;
    }
    return StorePhoto(fileName, currentId());
}

bool TfrmEmployeeEdit::StorePhoto(const QString& fileName, const QVariant& id) {
    if (!id.isValid() || id.isNull())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showWarning(this, QStringLiteral("保存图片失败！"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    WaitCursor wait;
    const QString ygid = QString::number(id.toLongLong());
    // Any earlier photo rows of the employee are deleted first, so after this method one row is
    // written for that ygid.
    ExecSql(m_data, QStringLiteral("delete from YG_Pict where  ygid=") + ygid);
    // The next picture ID is max+1, or 1 while the table is empty.
    const QVariant next =
        QueryValue(m_data, QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) as picid from YG_Pict"));
    ClientDataSet& pict = m_data.Yg_Pict;
    pict.close();
    // The id = -1 query opens Yg_Pict's columns so that one row can be appended.
    pict.setCommandText(QStringLiteral("select * from yg_pict where id = -1"));
    pict.open();
    pict.append();
    pict.fieldByName(QStringLiteral("ID")).setValue(next.toLongLong());
    pict.fieldByName(QStringLiteral("pict")).setValue(bytes);
    pict.fieldByName(QStringLiteral("Ext"))
        .setValue(QLatin1Char('.') + QFileInfo(fileName).suffix().toLower());
    pict.fieldByName(QStringLiteral("ygid")).setValue(id.toLongLong());
    pict.post();
    // A non-zero result counts as a failure: the pending changes are cancelled and the warning is
    // shown.
    if (pict.applyUpdates(0) != 0) {
        pict.cancelUpdates();
        showWarning(this, QStringLiteral("保存图片失败！"));
        return false;
    }
    return true;
}

void TfrmEmployeeEdit::ClearPhoto() {
    const QVariant id = currentId();
    // Without an ID nothing is asked and nothing is deleted.
    if (!id.isValid())
        return;
    if (showMessage({this, QStringLiteral("确实要删除图片吗？"), QStringLiteral("询问"),
                     MessageIcon::Information, MessageButtons::YesNo, MessageResult::Yes}) !=
        MessageResult::Yes)
        return;
    // The rows are deleted by direct SQL, with no apply step, and the shown image is cleared
    // afterwards.
    ExecSql(m_data, QStringLiteral("delete from YG_Pict where  ygid=") + QString::number(id.toLongLong()));
    Image1->clear();
}

} // namespace nv
