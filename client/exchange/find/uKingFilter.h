#pragma once

#include "FilterCore.h"
#include "dataset/ClientDataSet.h"

#include <QDialog>
#include <QObject>

class QComboBox;
class QListWidget;
class QPushButton;

namespace nv {

class DBGridEh;

/// Options of the filter component.
enum class KingFilterOption { dfdOnlyBuildFilter = 1 };

/// The filter component: runs the "万能过滤" dialog over a grid's columns and filters its dataset by the
/// confirmed conditions. While it is bound to a dataset, the dataset's record filter is the condition
/// test below; the test reads the conditions stored for the dataset, so it keeps working after the
/// component is gone, until the dataset's own handlers are given back.
class TKingFilterDialog : public QObject {
    Q_OBJECT

public:
    explicit TKingFilterDialog(QObject* parent = nullptr);
    ~TKingFilterDialog() override;

    /// Binds a dataset: the previous one gets its record-filter handler and filtered flag back, the new
    /// one's are remembered and its record filter becomes the condition test.
    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const { return m_dataSet; }
    void setDBGridEH(DBGridEh* grid) { m_grid = grid; }
    DBGridEh* DBGridEH() const { return m_grid; }
    /// The owner part of the store key ("Data" for the data module's datasets).
    void setOwnerName(const QString& owner) { m_owner = owner; }
    const QString& ownerName() const { return m_owner; }
    QString FilterFields;
    QString Title = QStringLiteral("万能过滤");
    int Options = 0;

    /// The conditions in force (after the last confirmation).
    const QStringList& conditions() const { return m_conditions; }
    /// The key of the bound dataset in the condition store.
    QString storeKey() const;

    /// Shows the dialog modally (see TKingFilter). Throws DataSetError "未设置数据集!" without a dataset.
    /// True when it was confirmed.
    bool Execute(QWidget* parent = nullptr);
    /// Stores the lines for the dataset and, when there are any, makes them the conditions in force and
    /// filters the dataset anew (what confirming the dialog does).
    void confirm(const QStringList& lines);

    /// The record filter: whether the dataset's current record passes the stored conditions.
    virtual bool FilterRecord(ClientDataSet& dataSet) const;

private:
    void release();

    ClientDataSet* m_dataSet = nullptr;
    DBGridEh* m_grid = nullptr;
    QString m_owner = QStringLiteral("Data");
    QStringList m_conditions;
    std::function<bool(ClientDataSet&)> m_savedFilter;
    bool m_savedFiltered = false;
};

/// The dialog of TKingFilterDialog ("万能过滤").
class TKingFilter : public QDialog {
    Q_OBJECT

public:
    TKingFilter(TKingFilterDialog& owner, QWidget* parent = nullptr);

    QComboBox* cbLink = nullptr;
    QComboBox* cbField = nullptr;
    QComboBox* cbOperator = nullptr;
    QComboBox* cbValue = nullptr;
    QListWidget* lbConditions = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnOk = nullptr, *btnCancel = nullptr;
    QPushButton *btnClear = nullptr, *btnReplace = nullptr;

    /// The condition lines of the list, in order.
    QStringList lines() const;
    /// Fills the list (the lines stored for the dataset).
    void setLines(const QStringList& lines);
    /// The line built from the top row.
    QString currentDefinition() const;

    void cbFieldChange();
    void btnAddClick();
    void btnDeleteClick();
    void btnReplaceClick();
    void btnClearClick();
    void btnOkClick();
    /// Loads a line into the top row (what a double click on it does).
    void loadLine(int row);

private:
    void addLine(const QString& line);
    /// The text a line is drawn with: link word (not for the first line), field label, operator, value.
    QString lineCaption(const QString& line, bool first) const;
    void refreshCaptions();

    TKingFilterDialog& m_owner;
};

/// Opens the filter dialog over a list window's grid and its dataset; `owner` names the dataset's owner
/// in the condition store ("Data" for the data module's datasets, else the window's name).
void runFilter(QWidget* parent, ClientDataSet& dataSet, DBGridEh* grid,
               const QString& owner = QStringLiteral("Data"));

} // namespace nv
