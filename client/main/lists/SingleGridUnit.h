#pragma once

#include "SingleModelUnit.h"

class QGridLayout;
class QLabel;
class QTabWidget;

namespace nv {

/// The single-table window with a list page (the grid) and a detail page (the field controls of the
/// current record). A new record gets today's date in every date field; double-clicking the grid or
/// "修改" shows the detail page. Printing and export use the grid with the window's caption.
class TFrmSingleGrid : public TSingleModelFrm {
    Q_OBJECT

public:
    explicit TFrmSingleGrid(TData& data, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheetList;   ///< "列表"
    QWidget* TabSheetDetail; ///< "详细资料"
    DBGridEh* DBGridEh1;     ///< bound to dsMast

    DBGridEh* ListGrid() const override { return DBGridEh1; }

    /// Shows the detail page, sets up the grid's titles (centred, title buttons, sort marks), then the
    /// base FormShow.
    void FormShow() override;
    /// The base insert, the detail page, today's date in every date field of the new record.
    void acInsertExecute() override;
    /// Shows the detail page.
    void acModifyExecute() override;
    void DBGridEh1DblClick();

    void ShowDetailPage();
    void ShowListPage();

protected:
    /// The detail page's layout: two label/control pairs per row (columns 0-3).
    QGridLayout* DetailLayout() const { return m_detailLayout; }
    /// Adds a labelled control at (row, pair): pair 0 is the left half, 1 the right; `wholeRow` spans
    /// both halves. Returns the label.
    QLabel* addDetail(int row, int pair, const QString& label, QWidget* control, bool wholeRow = false);

private:
    QGridLayout* m_detailLayout;
};

} // namespace nv
