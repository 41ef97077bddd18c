/*
 * Holds the record-action rules that the single-table list windows share. These are the action
 * table with names, captions and shortcuts, which actions the edit state enables, and the save,
 * cancel, delete, move and close steps on a ClientDataSet. Saving posts a pending edit and then
 * applies it. When the server refuses any row or the apply itself fails, the remaining local
 * changes are dropped rather than left pending. Delete, move and close take callbacks for the
 * questions they ask the user.
 */
#include "SingleModelRules.h"

#include <QString>

namespace nv {

const std::vector<ListActionInfo>& listActions() {
    static const std::vector<ListActionInfo> actions{
        {ListAction::Prior, "acPrior", "前条", "前条", "Ctrl+Up", true},
        {ListAction::Next, "acNext", "后条", "后条", "Ctrl+Down", true},
        {ListAction::Insert, "acInsert", "新增", "新增", "Ctrl+N", true},
        {ListAction::Modify, "acModify", "编辑", "修改", "", true},
        {ListAction::Delete, "acDelete", "删除", "删除", "Ctrl+D", true},
        {ListAction::Save, "acSave", "保存", "保存", "Ctrl+S", true},
        {ListAction::Cancel, "asCancelDS", "取消", "取消", "", true},
        {ListAction::Search, "acSearch", "查找", "查找", "", true},
        {ListAction::All, "acAll", "过滤", "过滤", "", true},
        {ListAction::Print, "acPrint", "打印", "打印", "Ctrl+P", true},
        {ListAction::Export, "btnExcel", "数据导出", "数据导出", "", true},
        {ListAction::Return, "acReturn", "返回", "返回", "Esc", true},
        {ListAction::SelectExit, "aSelectExit", "选中", "选中", "", false},
    };
    return actions;
}

const ListActionInfo& listActionInfo(ListAction action) {
    for (const ListActionInfo& info : listActions())
        if (info.action == action)
            return info;
    // An action missing from the table falls back to the first entry, 前条.
    return listActions().front();
}

bool isEditing(const ClientDataSet& dataSet) {
    return dataSet.state() == DataSetState::Edit || dataSet.state() == DataSetState::Insert;
}

std::optional<bool> stateRuleEnabled(ListAction action, bool editing) {
    switch (action) {
    case ListAction::Save:
    case ListAction::Cancel:
        return editing;
    case ListAction::Insert:
    case ListAction::Delete:
    case ListAction::Print:
    case ListAction::Modify:
    case ListAction::Search:
    case ListAction::All:
    case ListAction::Export:
        return !editing;
    default:
        return std::nullopt;
    }
}

bool ApplyOrDiscard(ClientDataSet& dataSet) {
    if (!dataSet.active() || dataSet.changeCount() == 0)
        return true;
    int failed = 0;
    try {
        // A limit of -1 sets no cap on errors, so every pending row is tried; the result counts
        // the rows that were refused.
        failed = dataSet.applyUpdates(-1);
    } catch (...) {
        // Nothing of a failed request is known to be stored: the local changes go as for a refusal.
        dataSet.cancelUpdates();
        throw;
    }
    if (failed > 0) {
        // A single refusal drops every change still unapplied, so an apply of three edits with one
        // refused leaves nothing pending.
        dataSet.cancelUpdates();
        return false;
    }
    return true;
}

bool SaveDataSet(ClientDataSet& dataSet) {
    if (isEditing(dataSet))
        dataSet.post();
    return ApplyOrDiscard(dataSet);
}

void CancelDataSet(ClientDataSet& dataSet) {
    if (!dataSet.active())
        return;
    if (isEditing(dataSet))
        dataSet.cancel();
    if (dataSet.changeCount() > 0)
        dataSet.cancelUpdates();
}

bool DeleteCurrent(ClientDataSet& dataSet, const std::function<bool()>& confirm) {
    if (!dataSet.active() || dataSet.isEmpty())
        return false;
    if (!confirm())
        return false;
    // The delete is stored at once. After deleteRecord the dataset is not editing, so SaveDataSet
    // only applies the change.
    dataSet.deleteRecord();
    return SaveDataSet(dataSet);
}

MoveResult MoveRecord(ClientDataSet& dataSet, bool forward, const std::function<bool()>& askSave) {
    if (isEditing(dataSet)) {
        if (askSave())
            SaveDataSet(dataSet);
        else
            CancelDataSet(dataSet);
    }
    MoveResult result;
    // Only the direction moved is checked, and the other flag stays true. A move forward from the
    // last record reaches eof, so nextEnabled becomes false.
    if (forward) {
        dataSet.next();
        result.nextEnabled = !dataSet.eof();
    } else {
        dataSet.prior();
        result.priorEnabled = !dataSet.bof();
    }
    return result;
}

bool hasUnsavedChanges(const ClientDataSet& dataSet) {
    return dataSet.active() && (isEditing(dataSet) || dataSet.changeCount() > 0);
}

bool CloseCheck(ClientDataSet& dataSet, const std::function<bool()>& askLeave) {
    if (!hasUnsavedChanges(dataSet))
        return true;
    if (!askLeave())
        return false;
    CancelDataSet(dataSet);
    return true;
}

void SetDateFieldsToday(ClientDataSet& dataSet, const QDate& day) {
    if (dataSet.state() != DataSetState::Insert)
        return;
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field& field = dataSet.field(i);
        // Only Data-kind, writable date and date-time fields are set; fields of any other kind,
        // and read-only ones, are left as they are.
        if ((field.dataType() == FieldType::Date || field.dataType() == FieldType::DateTime) &&
            field.kind() == FieldKind::Data && !field.isReadOnly())
            field.setText(text);
    }
}

} // namespace nv
