/*
 * Builds the base dialog for maintaining one table. The constructor turns each row of
 * listActions() into a QAction on the tool bar and binds it to its virtual Execute method through
 * runHandler. runHandler turns remote, dataset and client errors into the standard error box. The
 * first programmatic show centres the window and runs FormShow, which takes over the dataset's
 * after-post and after-cancel events, reopens the dataset and applies the button-state rule; later
 * changes on dsMast re-run that rule. Every close passes through done, which asks closeQuery
 * first, then gives the events back, closes the dataset and detaches it from dsMast.
 */
#include "SingleModelUnit.h"

#include "client/data/ClientError.h"
#include "client/data/DataSetEventsSaver.h"
#include "client/data/Dm.h"
#include "client/data/NumberFormats.h"
#include "client/exchange/ExportGrid.h"
#include "client/exchange/PrintGrid.h"
#include "client/exchange/find/FindPublic.h"
#include "client/exchange/find/uKingFilter.h"
#include "client/ui/WindowPlacement.h"
#include "widgets/DBEdit.h"
#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"
#include "wire/WireError.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv {

namespace {

/// The flat single-line frame of the window's data-aware edits.
const QString kFlatFrame = QStringLiteral("QLineEdit { border: 1px solid #7f9db9; }");

// Pairs an action with a theme icon name and a Qt standard pixmap, used when the current icon
// theme has no icon of that name.
struct ActionIcon {
    ListAction action;
    const char* theme;
    QStyle::StandardPixmap fallback;
};

// iconOf searches this table in order; an action with no row here, such as SelectExit, gets an
// empty icon.
constexpr ActionIcon kIcons[] = {
    {ListAction::Prior, "go-up", QStyle::SP_ArrowUp},
    {ListAction::Next, "go-down", QStyle::SP_ArrowDown},
    {ListAction::Insert, "document-new", QStyle::SP_FileIcon},
    {ListAction::Modify, "document-properties", QStyle::SP_FileDialogDetailedView},
    {ListAction::Delete, "edit-delete", QStyle::SP_TrashIcon},
    {ListAction::Save, "document-save", QStyle::SP_DialogSaveButton},
    {ListAction::Cancel, "edit-undo", QStyle::SP_DialogCancelButton},
    {ListAction::Search, "edit-find", QStyle::SP_FileDialogContentsView},
    {ListAction::All, "view-filter", QStyle::SP_FileDialogListView},
    {ListAction::Print, "document-print", QStyle::SP_FileDialogContentsView},
    {ListAction::Export, "document-save-as", QStyle::SP_DriveHDIcon},
    {ListAction::Return, "application-exit", QStyle::SP_DialogCloseButton},
};

// Returns the theme icon of the first matching row, falling back to the style's standard icon;
// returns an empty QIcon when no row matches.
QIcon iconOf(ListAction action) {
    for (const ActionIcon& icon : kIcons)
        if (icon.action == action)
            return QIcon::fromTheme(QString::fromLatin1(icon.theme),
                                    QApplication::style()->standardIcon(icon.fallback));
    return {};
}

} // namespace

// Beyond a plain dialog's flags, these add a system menu, a close button and a maximize button.
TSingleModelFrm::TSingleModelFrm(TData& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_data(data) {
    setObjectName(QStringLiteral("SingleModelFrm"));
    resize(860, 560);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setMovable(false);

    // PopOut is the drop-down of the export tool button. Both entries are built, but only the
    // Excel entry is visible.
    PopOut = new QMenu(this);
    PopOut->setObjectName(QStringLiteral("PopOut"));
    mnuExportExcel = PopOut->addAction(QStringLiteral("导出为Excel"));
    mnuExportExcel->setObjectName(QStringLiteral("mnuExportExcel"));
    mnuExportText = PopOut->addAction(QStringLiteral("导出为文本"));
    mnuExportText->setObjectName(QStringLiteral("mnuExportText"));
    mnuExportText->setVisible(false);

    // Creates one QAction per listActions() row, in table order, which is also the tool bar order.
    // Each action is also added to the dialog itself, so its window-context shortcut works even
    // when it is not on the tool bar. Export gets its own tool button that drops PopOut down. A
    // separator follows Print, Cancel and Next.
    for (const ListActionInfo& info : listActions()) {
        auto* act = new QAction(iconOf(info.action), QString::fromUtf8(info.caption), this);
        act->setObjectName(QLatin1String(info.name));
        act->setIconText(QString::fromUtf8(info.buttonCaption));
        // An empty shortcut string means no key. PortableText parses the table's text the same way
        // on every platform.
        if (*info.shortcut)
            act->setShortcut(
                QKeySequence::fromString(QLatin1String(info.shortcut), QKeySequence::PortableText));
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
        m_actions.insert(info.action, act);
        if (info.action == ListAction::Export) {
            btnExcel = new QToolButton(ToolBar1);
            btnExcel->setObjectName(QStringLiteral("btnExcel"));
            btnExcel->setDefaultAction(act);
            btnExcel->setMenu(PopOut);
            btnExcel->setPopupMode(QToolButton::InstantPopup);
            btnExcel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            ToolBar1->addWidget(btnExcel);
        } else if (info.onToolBar) {
            ToolBar1->addAction(act);
        }
        if (info.action == ListAction::Print || info.action == ListAction::Cancel ||
            info.action == ListAction::Next)
            ToolBar1->addSeparator();
    }
    // These pointers come from the hash, where m_actions.value returns nullptr for any kind that
    // has no row in listActions().
    acPrior = m_actions.value(ListAction::Prior);
    acNext = m_actions.value(ListAction::Next);
    acInsert = m_actions.value(ListAction::Insert);
    acModify = m_actions.value(ListAction::Modify);
    acDelete = m_actions.value(ListAction::Delete);
    acSave = m_actions.value(ListAction::Save);
    asCancelDS = m_actions.value(ListAction::Cancel);
    acSearch = m_actions.value(ListAction::Search);
    acAll = m_actions.value(ListAction::All);
    acPrint = m_actions.value(ListAction::Print);
    acReturn = m_actions.value(ListAction::Return);
    aSelectExit = m_actions.value(ListAction::SelectExit);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("PanelClient"));
    m_clientLayout = new QVBoxLayout(m_clientArea);
    m_clientLayout->setContentsMargins(4, 4, 4, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(m_clientArea, 1);

    // Every bound handler runs inside runHandler, so an exception from a descendant's override
    // shows an error box and does not escape the slot.
    const auto bind = [this](QAction* act, void (TSingleModelFrm::*handler)()) {
        connect(act, &QAction::triggered, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    bind(acPrior, &TSingleModelFrm::acPriorExecute);
    bind(acNext, &TSingleModelFrm::acNextExecute);
    bind(acInsert, &TSingleModelFrm::acInsertExecute);
    bind(acModify, &TSingleModelFrm::acModifyExecute);
    bind(acDelete, &TSingleModelFrm::acDeleteExecute);
    bind(acSave, &TSingleModelFrm::acSaveExecute);
    bind(asCancelDS, &TSingleModelFrm::asCancelDSExecute);
    bind(acPrint, &TSingleModelFrm::acPrintExecute);
    bind(mnuExportExcel, &TSingleModelFrm::mnuExportExcelExecute);
    bind(acReturn, &TSingleModelFrm::acReturnExecute);
    // "查找" and "过滤" run the find and filter dialogs on the listed dataset, unless a descendant
    // set handlers of its own.
    connect(acSearch, &QAction::triggered, this, [this] {
        // SearchHandler is read each time the action fires, so a handler a descendant sets after
        // construction still takes effect.
        runHandler(SearchHandler ? SearchHandler : [this] {
            if (ClientDataSet* dataSet = MastDataSet(); dataSet && dataSet->active())
                runFind(this, *dataSet, ListGrid());
        });
    });
    connect(acAll, &QAction::triggered, this, [this] {
        runHandler(FilterHandler ? FilterHandler : [this] {
            if (ClientDataSet* dataSet = MastDataSet(); dataSet && dataSet->active()) {
                // Once this is true it stays true. It records that the dataset was already
                // filtered before this window's first filter, so giveBackEvents leaves that filter
                // on. For example, if an unfiltered dataset is filtered twice here, the flag stays
                // false and closing turns the filter off.
                m_filterWasOn = m_filterWasOn || dataSet->filtered();
                runFilter(this, *dataSet, ListGrid());
                m_filtering = true;
            }
        });
    });

    // Re-running the rule on state changes, data changes and row changes keeps the buttons current
    // after edits, posts and moves alike.
    connect(&dsMast, &DataSource::stateChanged, this, &TSingleModelFrm::SetButtonStates);
    connect(&dsMast, &DataSource::dataChanged, this, &TSingleModelFrm::SetButtonStates);
    connect(&dsMast, &DataSource::rowsChanged, this, &TSingleModelFrm::SetButtonStates);
}

// Restores the dataset's own events if the window is destroyed without passing through done;
// giveBackEvents does nothing if done already ran it.
TSingleModelFrm::~TSingleModelFrm() {
    giveBackEvents();
}

QAction* TSingleModelFrm::action(ListAction kind) const {
    return m_actions.value(kind);
}

// Only these three error types are caught; any other exception propagates out of the handler.
void TSingleModelFrm::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const wire::RemoteError& error) {
        showStandardError(this, error.message());
    } catch (const DataSetError& error) {
        showStandardError(this, error.message());
    } catch (const ClientError& error) {
        showStandardError(this, error.message());
    }
}

// ---- Button states ------------------------------------------------------------------------------------

void TSingleModelFrm::SetEditButtons(bool editing) {
    // When stateRuleEnabled returns no value, the rule does not govern that action, and it keeps
    // its current enabled state.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (const std::optional<bool> enabled = stateRuleEnabled(it.key(), editing))
            it.value()->setEnabled(*enabled);
}

void TSingleModelFrm::SetButtonStates() {
    const ClientDataSet* dataSet = MastDataSet();
    // Having no dataset counts as browse state.
    SetEditButtons(dataSet && isEditing(*dataSet));
}

// ---- Opening ------------------------------------------------------------------------------------------

void TSingleModelFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimized. m_shown
    // limits centring and FormShow to the first programmatic show.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    centreOnScreen(this);
    runHandler([this] { FormShow(); });
}

// Calls giveBackEvents first, so taking over a second dataset restores the first dataset's
// handlers before saving the new one's.
void TSingleModelFrm::takeOverEvents(ClientDataSet& dataSet) {
    giveBackEvents();
    m_saved = std::make_unique<DataSetEvents>();
    SaveEvents(dataSet, *m_saved);
    m_taken = &dataSet;
    // afterPost runs through runHandler, so a failure while applying the record ends in an error
    // box instead of escaping the dataset's post.
    dataSet.events().afterPost = [this](ClientDataSet& d) { runHandler([this, &d] { ZbAfterPost(d); }); };
    dataSet.events().afterCancel = [this](ClientDataSet& d) { ZbAfterCancel(d); };
}

// Returns at once unless a takeover is in place, so the destructor and done can both call it.
void TSingleModelFrm::giveBackEvents() {
    if (!m_saved || !m_taken)
        return;
    RestoreEvents(*m_taken, *m_saved);
    // A filter this window set ends with it: the dataset is shared with other windows.
    if (m_filtering && !m_filterWasOn && m_taken->filtered())
        m_taken->setFiltered(false);
    m_filtering = false;
    m_saved.reset();
    m_taken = nullptr;
}

void TSingleModelFrm::FormShow() {
    // Restyles every data-aware edit in the window, including those a descendant added to the
    // client area.
    for (DBEdit* edit : findChildren<DBEdit*>())
        edit->setStyleSheet(kFlatFrame);
    ClientDataSet* dataSet = MastDataSet();
    // With no dataset there is no takeover and the buttons stay as they were built.
    if (!dataSet) {
        showInformation(this, QStringLiteral("没有设置数据源！"));
        return;
    }
    // Events are taken over before the reopen, so the window's handlers are in place from the
    // start. Money formats are then set on the opened dataset, and the buttons reflect its state.
    takeOverEvents(*dataSet);
    OpenDataSet();
    SetMoneyFormats(*dataSet);
    SetButtonStates();
}

void TSingleModelFrm::OpenDataSet() {
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet)
        return;
    // The wait cursor lasts until this scope ends. Closing before opening makes an already open
    // dataset load again.
    WaitCursor wait;
    dataSet->close();
    dataSet->open();
}

// ---- Dataset hooks ------------------------------------------------------------------------------------

void TSingleModelFrm::ZbAfterPost(ClientDataSet& dataSet) {
    // Whatever ApplyOrDiscard does with the posted record, the buttons return to browse state
    // afterwards.
    ApplyOrDiscard(dataSet);
    SetEditButtons(false);
}

void TSingleModelFrm::ZbAfterCancel(ClientDataSet&) {
    SetEditButtons(false);
}

// ---- Actions ------------------------------------------------------------------------------------------

void TSingleModelFrm::acSaveExecute() {
    if (ClientDataSet* dataSet = MastDataSet())
        SaveDataSet(*dataSet);
    SetEditButtons(false);
}

void TSingleModelFrm::asCancelDSExecute() {
    if (ClientDataSet* dataSet = MastDataSet())
        CancelDataSet(*dataSet);
    SetEditButtons(false);
}

void TSingleModelFrm::acDeleteExecute() {
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet || !dataSet->active() || dataSet->isEmpty())
        return;
    // DeleteCurrent gets the confirmation as a callback. The buttons below are then set the same
    // way whether or not the user confirmed.
    DeleteCurrent(*dataSet, [this] {
        return askYesNo(this, QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除"));
    });
    acInsert->setEnabled(true);
    acDelete->setEnabled(true);
    acSave->setEnabled(false);
    asCancelDS->setEnabled(false);
}

void TSingleModelFrm::acInsertExecute() {
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet)
        return;
    dataSet->append();
    SetEditButtons(true);
}

// This only switches the buttons to the edit-state pattern; the dataset itself is not put into
// edit here.
void TSingleModelFrm::acModifyExecute() {
    acModify->setEnabled(false);
    acInsert->setEnabled(false);
    acDelete->setEnabled(false);
    acSave->setEnabled(true);
    asCancelDS->setEnabled(true);
}

void TSingleModelFrm::acPriorExecute() {
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet || !dataSet->active())
        return;
    // false means backwards. The callback asks whether to save pending changes before moving. The
    // result tells which move buttons stay usable at the new position.
    const MoveResult moved = MoveRecord(*dataSet, false, [this] {
        return askYesNo(this, QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存"));
    });
    acPrior->setEnabled(moved.priorEnabled);
    acNext->setEnabled(moved.nextEnabled);
}

void TSingleModelFrm::acNextExecute() {
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet || !dataSet->active())
        return;
    const MoveResult moved = MoveRecord(*dataSet, true, [this] {
        return askYesNo(this, QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存"));
    });
    acPrior->setEnabled(moved.priorEnabled);
    acNext->setEnabled(moved.nextEnabled);
}

void TSingleModelFrm::acPrintExecute() {
    // Does nothing in the base class, whose ListGrid returns null.
    if (DBGridEh* grid = ListGrid())
        PrintGrid(windowTitle(), *grid);
}

void TSingleModelFrm::mnuExportExcelExecute() {
    if (DBGridEh* grid = ListGrid())
        ExportGrid(this, *grid, ExportMessageStyle::SingleGrid);
}

// ---- Closing ------------------------------------------------------------------------------------------

void TSingleModelFrm::acReturnExecute() {
    // reject ends in done, so "返回" gets the same unsaved-changes check as the close button and
    // Esc.
    reject();
}

// Returns true when there is no dataset. Otherwise CloseCheck decides, using a Yes/No box whose
// default button is Yes when it asks.
bool TSingleModelFrm::closeQuery() {
    ClientDataSet* dataSet = MastDataSet();
    if (!dataSet)
        return true;
    return CloseCheck(*dataSet, [this] {
        return showMessage({this, QStringLiteral("数据没有保存，确实退出吗？"), QStringLiteral("退出"),
                            MessageIcon::Information, MessageButtons::YesNo, MessageResult::Yes}) ==
               MessageResult::Yes;
    });
}

// m_closing is true while a close is under way, so a nested done during the teardown skips the
// question.
void TSingleModelFrm::done(int result) {
    if (!m_closing) {
        bool mayClose = true;
        runHandler([this, &mayClose] {
            // mayClose is set to false before the call, so if closeQuery throws and runHandler
            // catches it, the window stays open.
            mayClose = false;
            mayClose = closeQuery();
        });
        if (!mayClose)
            return;
        m_closing = true;
    }
    // The events are given back before the dataset closes. Detaching dsMast afterwards stops its
    // signals from reaching SetButtonStates.
    giveBackEvents();
    if (ClientDataSet* dataSet = MastDataSet()) {
        dataSet->close();
        dsMast.setDataSet(nullptr);
    }
    QDialog::done(result);
    // Reset so the window can be shown and closed again with the check.
    m_closing = false;
}

} // namespace nv
