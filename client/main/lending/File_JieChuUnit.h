#pragma once

#include "client/main/lists/SingleGridUnit.h"

class QLabel;

namespace nv {

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;

/// "借出登记": the lending window over the data module's ZC_JieChu (every open loan). With OpenMode
/// "Insert" it starts a new loan for the register's current item.
class TFrmFile_JieChu : public TFrmSingleGrid {
    Q_OBJECT

public:
    explicit TFrmFile_JieChu(TData& data, QWidget* parent = nullptr);

    /// Set by the opener; only "Insert" has an effect.
    QString OpenMode;

    QLabel* Label7; ///< "资产编号："
    QLabel* Label8; ///< "资产名称："
    DBEdit* DBEdit_bh;
    DBComboBox* ComItemName;      ///< mc, value list 9992
    DBComboBox* ComBgEmployee_jc; ///< jcr, the staff in scope
    DBComboBox* ComBgEmployee_jy; ///< jyr, the staff in scope
    DBDateEdit* DBDateEdit_jcrq;
    DBDateEdit* DBDateEdit_nhrq;
    DBEdit* DBEdit_jysl;
    DBComboBox* ComBgEmployee_pz; ///< pzr, the staff in scope
    DBMemo* DBMemo_bz;

    /// "借阅单": prints the loan slip of the current (saved) loan through the print preview.
    QAction* acPrintSlip;

    void FormShow() override;
    void acPrintSlipExecute();

private:
    void fillOnDropDown(DBComboBox* box);
    /// Starts the new loan of OpenMode "Insert": asks first when the item is out already.
    void startLoanOfCurrentItem();
};

} // namespace nv
