#pragma once

#include "dataset/ClientDataSet.h"

#include <QDate>
#include <functional>
#include <optional>
#include <vector>

namespace nv {

/// The record actions of the single-table list windows, in tool-bar order.
enum class ListAction : quint8 {
    Prior,
    Next,
    Insert,
    Modify,
    Delete,
    Save,
    Cancel,
    Search,
    All,
    Print,
    Export, ///< the button "数据导出" with its drop-down menu
    Return,
    SelectExit, ///< "选中": not on the tool bar, does nothing
};

/// One action: object name, caption, tool-bar caption, shortcut in portable text ("Ctrl+Up"; empty
/// for none), and whether it sits on the tool bar.
struct ListActionInfo {
    ListAction action;
    const char* name;
    const char* caption;
    const char* buttonCaption;
    const char* shortcut;
    bool onToolBar;
};

/// Every action in tool-bar order ("选中" last).
const std::vector<ListActionInfo>& listActions();
const ListActionInfo& listActionInfo(ListAction action);

/// Whether the dataset holds a record being edited or inserted.
bool isEditing(const ClientDataSet& dataSet);

/// The enabled state the button-state rule gives an action in edit state (`editing`) or in any other
/// state: "保存" and "取消" only while editing; "新增", "删除", "打印", "编辑", "查找", "过滤" and
/// "数据导出" only while not. Actions outside the rule (前条, 后条, 返回, 选中) give nullopt.
std::optional<bool> stateRuleEnabled(ListAction action, bool editing);

/// Applies the pending changes with no error limit; when the server refused any row, or the apply
/// itself failed (a timeout, a lost connection), every unapplied change of the dataset is discarded.
/// A failed apply is rethrown after the discard. True when everything pending reached the server.
bool ApplyOrDiscard(ClientDataSet& dataSet);

/// Save: posts a record being edited or inserted, then ApplyOrDiscard.
bool SaveDataSet(ClientDataSet& dataSet);

/// Cancel: cancels the edit or insert and discards every unapplied change.
void CancelDataSet(ClientDataSet& dataSet);

/// Delete: nothing on an empty dataset; otherwise asks `confirm` and on true deletes the current
/// record and saves. True when a record was deleted and stored.
bool DeleteCurrent(ClientDataSet& dataSet, const std::function<bool()>& confirm);

/// What a move to the previous or next record left enabled.
struct MoveResult {
    bool priorEnabled = true;
    bool nextEnabled = true;
};

/// Previous / next: a record being edited or inserted is first settled by `askSave` (true: save,
/// false: cancel the edit); then the dataset moves one record back or forward.
MoveResult MoveRecord(ClientDataSet& dataSet, bool forward, const std::function<bool()>& askSave);

/// Whether closing must ask first: the dataset is editing or has unapplied changes.
bool hasUnsavedChanges(const ClientDataSet& dataSet);

/// The close check: when there is something unsaved, `askLeave` decides (false keeps the window
/// and the record); leaving discards every unapplied change. True when the window may close.
bool CloseCheck(ClientDataSet& dataSet, const std::function<bool()>& askLeave);

/// Sets every date or date-time field of the record being inserted to `day`, written as text
/// "yyyy-mm-dd". Nothing happens unless the dataset is inserting.
void SetDateFieldsToday(ClientDataSet& dataSet, const QDate& day);

} // namespace nv
