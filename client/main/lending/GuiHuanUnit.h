#pragma once

#include "client/main/lists/BaseUnit.h"

class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace nv {

class DBGridEh;
class DropDownBox;
class TData;

/// "资产归还": lists the open loans (ZC_JieChu through DSJieChu) and returns the selected one. The
/// return record and the end of the loan are stored in one server transaction.
class TFrmGuiHuan : public TFrmBase {
    Q_OBJECT

public:
    explicit TFrmGuiHuan(TData& data, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    DropDownBox* ComBgEmployee_zx; ///< "注销人："
    QDateEdit* DateTimePicker1;    ///< "归还日期：", preset to today; its day is what ghrq stores
    DropDownBox* ComBgEmployee_pz; ///< "批准人："
    QPlainTextEdit* Memo1;         ///< "备        注："
    DBGridEh* DBGridEh1;
    QPushButton* btnOk;        ///< "归还(&O)"
    QPushButton* btnClose;     ///< "关闭(&C)"
    QPushButton* btnPrintSlip; ///< "归还单": the slip of the last return made in this window

    /// Opens ZC_JieChu.
    void FormShow();
    /// Returns the selected loan; "归还成功！" once both records are stored.
    void btnOkClick();
    /// Prints the return slip of the last return through the print preview.
    void btnPrintSlipClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runHandler(const std::function<void()>& handler);

    TData& m_data;
    bool m_shown = false;
};

} // namespace nv
