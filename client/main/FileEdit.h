#pragma once

#include "ComEdit.h"

namespace nv {

class DBButtonEdit;
class DBComboBox;
class DBDateEdit;

/// The editor of one archive item of the register (zc_Item through the data module's ZC_Item): the
/// main window opens it with EditMode "I" to add an item and empty to change the current one. Its
/// caption is the mode word alone ("基础资料增加" / "基础资料修改").
class TfrmFileEdit : public TfrmComEdit {
    Q_OBJECT

public:
    explicit TfrmFileEdit(TData& data, QWidget* parent = nullptr);

    DBEdit* RzDBEdit_ItemNO;             ///< "档案编号：" ItemNO
    DBEdit* RzDBEdit_ItemName;           ///< "档案名称：" ItemName
    DBComboBox* RzDBComboBox_ItemType;   ///< "档案类别：" ItemType, free text, the categories by name
    DBDateEdit* RzDBDateEdit_DjDate;     ///< "档案日期：" DjDate
    DBEdit* RzDBEdit_GG;                 ///< "保密等级：" GG
    DBButtonEdit* RzDBButtonEdit_Config; ///< "存放位置：" Config, with a button that chooses a file
    DBEdit* RzDBEdit_BZ;                 ///< "档案备注：" BZ

    /// Binds the editing data source to the register's dataset, then opens as every editor does.
    void FormShow() override;
    /// The base numbering, then the server's date as the archive date.
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    /// The base checks, then refuses a 档案编号 that another item has already: the register finds
    /// its rows by that number, so two items sharing one could no longer be edited or deleted.
    void dsBeforePost(ClientDataSet& dataSet) override;

    /// Fills the category list from Pub_ItemType when it drops down empty.
    void RzDBComboBox_ItemTypeDropDown();
    /// Lets the user choose a file; its full path becomes the storage place.
    void RzDBButtonEdit_ConfigButtonClick();
};

} // namespace nv
