/*
 * Builds the archive-item editor on top of TfrmComEdit. The constructor creates seven field
 * controls bound to the data module's sEditTable, stacks them on the first page and routes the
 * category drop-down and the storage button through runHandler. FormShow points sEditTable at
 * DSItem's dataset before the base opening takes that dataset over, so the base code and the
 * controls work on the same records. New records get the server's date, and a post is refused when
 * another row of zc_Item already holds the entered number.
 */
#include "FileEdit.h"

#include "client/admin/basedata/GetProjectValueUnit.h"
#include "client/data/DataSetPool.h"
#include "client/data/Dm.h"
#include "client/data/SqlQuote.h"
#include "widgets/DBButtonEdit.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBDateEdit.h"
#include "widgets/DBEdit.h"
#include "widgets/MessageBox.h"

#include <QFileDialog>

namespace nv {

namespace {

/// Width of the field controls: room for an archive name of some thirty Chinese characters.
constexpr int kControlWidth = 300;

// Every field control is made here, so all of them share sEditTable as data source and the same
// minimum width; the caller still has to place the control with addField.
template <typename Control>
Control* fieldControl(const char* name, const char* field, TData& data, QWidget* page) {
    auto* control = new Control(page);
    control->setObjectName(QLatin1String(name));
    control->setDataSource(&data.sEditTable);
    control->setDataField(QLatin1String(field));
    control->setMinimumWidth(kControlWidth);
    return control;
}

/// Storing the chosen path may fail (the record cannot be edited now); the choice is then dropped
/// without a message, as the folder button always did.
template <typename Work> void ignoringFailures(Work&& work) {
    // Only std::exception is swallowed; any other thrown type still reaches runHandler.
    try {
        work();
    } catch (const std::exception&) {
    }
}

} // namespace

TfrmFileEdit::TfrmFileEdit(TData& data, QWidget* parent) : TfrmComEdit(data, parent) {
    setObjectName(QStringLiteral("frmFileEdit"));

    // Binding RzDBEdit_ID to sEditTable makes the base class's edit data source the same one the
    // field controls use; it stays hidden and read-only because nobody types the ID.
    RzDBEdit_ID->setDataSource(&data.sEditTable);
    RzDBEdit_ID->setControlReadOnly(true);
    RzDBEdit_ID->setVisible(false);

    RzDBEdit_ItemNO = fieldControl<DBEdit>("RzDBEdit_ItemNO", "ItemNO", data, TabSheet_JBXX);
    RzDBEdit_ItemName = fieldControl<DBEdit>("RzDBEdit_ItemName", "ItemName", data, TabSheet_JBXX);
    RzDBComboBox_ItemType =
        fieldControl<DBComboBox>("RzDBComboBox_ItemType", "ItemType", data, TabSheet_JBXX);
    // The DropDown style keeps the box editable, so ItemType can hold text that is not one of the
    // listed categories.
    RzDBComboBox_ItemType->setComboStyle(DBComboBox::Style::DropDown);
    RzDBDateEdit_DjDate = fieldControl<DBDateEdit>("RzDBDateEdit_DjDate", "DjDate", data, TabSheet_JBXX);
    RzDBEdit_GG = fieldControl<DBEdit>("RzDBEdit_GG", "GG", data, TabSheet_JBXX);
    RzDBButtonEdit_Config =
        fieldControl<DBButtonEdit>("RzDBButtonEdit_Config", "Config", data, TabSheet_JBXX);
    RzDBEdit_BZ = fieldControl<DBEdit>("RzDBEdit_BZ", "BZ", data, TabSheet_JBXX);

    // The rows appear in this order, and the Enter/Tab walk follows the order in which the
    // controls were created above.
    addField(QStringLiteral("档案编号："), RzDBEdit_ItemNO);
    addField(QStringLiteral("档案名称："), RzDBEdit_ItemName);
    addField(QStringLiteral("档案类别："), RzDBComboBox_ItemType);
    addField(QStringLiteral("档案日期："), RzDBDateEdit_DjDate);
    addField(QStringLiteral("保密等级："), RzDBEdit_GG);
    addField(QStringLiteral("存放位置："), RzDBButtonEdit_Config);
    addField(QStringLiteral("档案备注："), RzDBEdit_BZ);

    // Both handlers run inside runHandler, so an error is shown in the standard error box instead
    // of escaping the signal, and a PostAborted shows nothing.
    connect(RzDBComboBox_ItemType, &DBComboBox::aboutToDropDown, this,
            [this] { runHandler([this] { RzDBComboBox_ItemTypeDropDown(); }); });
    connect(RzDBButtonEdit_Config, &DBButtonEdit::buttonClicked, this,
            [this] { runHandler([this] { RzDBButtonEdit_ConfigButtonClick(); }); });
}

void TfrmFileEdit::FormShow() {
    // This must come before the base FormShow: the base takes over whatever dataset the edit data
    // source names at that moment.
    m_data.sEditTable.setDataSet(m_data.DSItem.dataSet());
    TfrmComEdit::FormShow();
}

void TfrmFileEdit::dsOnNewRecord(ClientDataSet& dataSet) {
    // The base runs first so that its ID numbering is finished before the date is set.
    TfrmComEdit::dsOnNewRecord(dataSet);
    // The server's clock dates new items, not the client's.
    const QString today = m_data.cn.call(QStringLiteral("GetServerDate")).toString();
    dataSet.fieldByName(QStringLiteral("DjDate")).setText(today);
}

void TfrmFileEdit::dsBeforePost(ClientDataSet& dataSet) {
    // The base checks come first: a missing required field throws PostAborted before the duplicate
    // query is ever sent.
    TfrmComEdit::dsBeforePost(dataSet);
    const QString number = dataSet.fieldByName(QStringLiteral("ItemNO")).asString();
    // A changed record keeping its own number is no duplicate of itself.
    if (dataSet.state() == DataSetState::Edit && number == OldValue(QStringLiteral("ItemNO")).toString())
        return;
    // Example: editing item "A01" and keeping "A01" returns above; changing it to "A02" while
    // zc_Item has "A02" warns and throws. In insert state the query always runs.
    bool taken = false;
    {
        // The braces end the pooled query before the message box opens.
        PooledDataSet query(m_data);
        taken = !query.open(QStringLiteral("select ItemNO from zc_Item where ItemNO = ") + QuotedStr(number))
                     .isEmpty();
    }
    if (!taken)
        return;
    showWarning(this,
                QStringLiteral("档案编号“") + number + QStringLiteral("”已经存在，不能重复，请重新输入！"));
    RzDBEdit_ItemNO->setFocus();
    // Throwing stops the post; focus already sits on the number so the user can correct it.
    throw PostAborted();
}

// The list is filled at the first drop-down only; once it has items, it is kept for the life of
// this editor.
void TfrmFileEdit::RzDBComboBox_ItemTypeDropDown() {
    DBComboBox& box = *RzDBComboBox_ItemType;
    if (box.count() > 0)
        return;
    // Filling the list must not change the text the box shows: that is the field's value.
    const QString text = box.currentText();
    FillFromQuery(box, m_data,
                  QStringLiteral("select TypeName from Pub_ItemType order by TypeName collate GBK"));
    // findText gives -1 for text that is not a category, which clears the selection; setEditText
    // then restores the field's text either way.
    box.setCurrentIndex(box.findText(text, Qt::MatchExactly));
    box.setEditText(text);
}

// The non-native dialog in AnyFile mode also accepts a name that does not exist yet; cancelling
// leaves Config unchanged.
void TfrmFileEdit::RzDBButtonEdit_ConfigButtonClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ConfigFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(QStringLiteral("存放文件"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    ClientDataSet* dataSet = EditDataSet();
    // EditDataSet is null before FormShow has run; the chosen path is then dropped.
    if (!dataSet)
        return;
    ignoringFailures([&] {
        // edit() comes first so the record is in an editable state when Config is written.
        dataSet->edit();
        dataSet->fieldByName(QStringLiteral("Config")).setValue(path);
    });
}

} // namespace nv
