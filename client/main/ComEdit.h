#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <exception>
#include <functional>
#include <memory>

class QGridLayout;
class QKeyEvent;
class QPushButton;
class QTabWidget;

namespace nv {

class DBEdit;
class TData;

/// Thrown by the editor's before-post check when the post must not happen (a required field is
/// empty). The user has been told already, so whoever catches it shows nothing more.
class PostAborted : public std::exception {
public:
    const char* what() const noexcept override { return "post aborted"; }
};

/// The modal editor every single-record dialog derives from. It edits the current record of a
/// dataset that belongs to its caller, in one of three modes ("A" append, "I" insert, anything else
/// modify), and takes over that dataset's events while it is open: it numbers new records, checks
/// required fields, rounds numbers to their display format, tests for duplicates, saves through the
/// dataset's apply step, and gives the dataset's own events back however the window is closed.
///
/// A descendant puts its field controls on TabSheet_JBXX (addField), binds RzDBEdit_ID to the data
/// source of the dataset it edits, sets RequiredFields and the like in its FormShow before calling
/// the base one, and overrides dsOnNewRecord (calling the base first) for its defaults.
class TfrmComEdit : public QDialog {
    Q_OBJECT

public:
    explicit TfrmComEdit(TData& data, QWidget* parent = nullptr);
    ~TfrmComEdit() override;

    // ---- Controls, in the order they are declared ----------------------------------------------------
    QWidget* RzPanelClient;     ///< holds the page control
    QWidget* RzPanelLeft;       ///< the button panel at the right edge
    QPushButton* btnPrior_New;  ///< "前一(&B)"
    QPushButton* btnNext_New;   ///< "后一(&N)"
    QPushButton* btnInsert_New; ///< "新增(&A)": shown in modes A and I
    QTabWidget* RzPageClient;   ///< its first page is shown on open
    QWidget* TabSheet_JBXX;     ///< "基本信息": the descendant's field controls
    DBEdit* RzDBEdit_ID;        ///< its data source names the edited dataset
    QPushButton* btnOk_New;     ///< "确定(&O)", the default button
    QPushButton* btnCancel_New; ///< "取消(&C)", the cancel button (Esc)

    // ---- Settings, set by the caller or a descendant before the window is shown ---------------------------
    /// "A": append a new record; "I": insert one at the current position; anything else: modify.
    QString EditMode;
    /// Caption to use instead of the mode word.
    QString FormCaption;
    /// Table from which a new record's ID is numbered when the record is created.
    QString IDTableName;
    /// Field names separated by ";" that must be filled before a post.
    QString RequiredFields;
    /// Number ID just before an insert is posted, from the table the dataset's provider names.
    bool AutoIDOnPost = false;
    /// A label, a "|" and an SQL text: before an insert is saved, any row of the SQL is a duplicate.
    QString DuplicateCheck;
    /// The caption the window was designed with. Empty, or equal to the object name: the mode word
    /// replaces it; otherwise the mode word is appended to it.
    QString DesignCaption;

    // ---- State while open ------------------------------------------------------------------------------
    /// The data source of the edited dataset (RzDBEdit_ID's unless a descendant set one).
    DataSource* EditDataSource() const { return m_editSource; }
    /// Uses this data source instead of RzDBEdit_ID's (before the window is shown).
    void SetEditDataSource(DataSource* source) { m_editSource = source; }
    /// The edited dataset: null until FormShow has run.
    ClientDataSet* EditDataSet() const { return m_dataSet; }
    /// The snapshot taken after an insert or before an edit, one value per field of the dataset.
    const QVector<QVariant>& OldValues() const { return m_oldValues; }
    /// Whether the editor's handlers are installed on the dataset now (between FormShow and FormClose).
    bool eventsTaken() const { return m_takeover != nullptr; }

    // ---- Virtual operations, in slot order --------------------------------------------------------------
    /// Opening: takes over the dataset, sets the caption, creates the new record in modes A and I.
    virtual void FormShow();
    /// Saves, then starts another new record.
    virtual void btnInsert_NewClick();
    /// Saves, then closes with OK.
    virtual void btnOk_NewClick();
    /// Discards the edit and every unapplied change, then closes.
    virtual void btnCancel_NewClick();
    /// Keys of the window, seen before its controls; true when the key was used up.
    virtual bool FormKeyDown(QKeyEvent& event);
    /// Gives the dataset its own events back.
    virtual void FormClose();
    virtual void dsOnNewRecord(ClientDataSet& dataSet);
    virtual void dsAfterInsert(ClientDataSet& dataSet);
    virtual void dsBeforeEdit(ClientDataSet& dataSet);
    /// Rounds numbers, checks the required fields (throws PostAborted), numbers ID at post.
    virtual void dsBeforePost(ClientDataSet& dataSet);
    virtual void dsAfterPost(ClientDataSet& dataSet);
    virtual void dsBeforeScroll(ClientDataSet& dataSet);
    virtual void dsAfterScroll(ClientDataSet& dataSet);
    /// Called after every apply the editor makes, whether rows failed or not.
    virtual void dsAfterApplyUpdates(ClientDataSet& dataSet);
    /// The edit data source's data-change event while the window is open.
    virtual void sDataChange(const Field* field);
    /// Called after every successful save.
    virtual void MyAfterApplyUpdates();
    /// The snapshot value of a field (null for an unknown field).
    virtual QVariant OldValue(const QString& fieldName) const;
    /// Called before the duplicate test so that DuplicateCheck can be filled.
    virtual void SetDuplicateValue();

    /// Saves what is pending, then moves to the previous record.
    void btnPrior_NewClick();
    /// Saves what is pending, then moves to the next record.
    void btnNext_NewClick();
    /// Saves the record: 0 closes with OK afterwards, 1 starts a new record. False when the save
    /// stopped (a duplicate, rows the server refused); a refused post throws PostAborted, server errors
    /// arrive as wire::RemoteError.
    bool SaveRecord(int action);
    /// Before moving to another record: posts and asks whether to save the unapplied changes. False
    /// when the move must not happen.
    bool SavePending();

public slots:
    /// Every way of closing passes here: the dataset's events are given back first.
    void done(int result) override;

protected:
    /// Adds a labelled field control to the first page, below the rows already there.
    void addField(const QString& label, QWidget* control);
    /// The layout of the first page (label column 0, control column 1).
    QGridLayout* TabSheetLayout() const { return m_sheetLayout; }
    /// Runs a handler as the window's event handlers run: errors are shown in the standard error box,
    /// a refused post (already explained) shows nothing.
    void runHandler(const std::function<void()>& handler);

    TData& m_data;

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Enter and Tab walk the field controls in the order they were created, then the buttons.
    bool focusNextPrevChild(bool next) override;

private:
    class Takeover;

    ClientDataSet& editedDataSet() const;
    bool isNewMode() const;
    void startNewRecord();
    void snapshot(ClientDataSet& dataSet);
    bool applyPending(ClientDataSet& dataSet);
    bool isDuplicate();
    void roundNumbers(ClientDataSet& dataSet);
    void checkRequiredFields(ClientDataSet& dataSet);
    void focusControl(QWidget* control);
    void focusIdEdit();
    QList<QWidget*> walkOrder();
    void moveFocus(bool forward);

    QPointer<DataSource> m_editSource;
    ClientDataSet* m_dataSet = nullptr;
    QVector<QVariant> m_oldValues;
    std::unique_ptr<Takeover> m_takeover;
    QGridLayout* m_sheetLayout;
    int m_sheetRows = 0;
};

} // namespace nv
