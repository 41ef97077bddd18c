#pragma once

// The rules of the tree maintenance windows and their parent chooser that need no widget: which record
// actions are enabled, how a chooser is prepared for a kind, the duplicate-code check and the order
// of the category lists.

#include "dataset/ClientDataSet.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace nv {

/// The enabled state of the tree window's record actions.
struct TreeButtonStates {
    bool save = false, cancel = false;
    bool insert = true, del = true, print = true, modify = true, search = true, filter = true,
         exportData = true;
    friend bool operator==(const TreeButtonStates&, const TreeButtonStates&) = default;
};

/// Editing or inserting: "保存" and "取消" only; otherwise everything but those two.
TreeButtonStates treeButtonStates(DataSetState state);

/// How the parent chooser is set up for a kind of hierarchy.
struct SearchKindSettings {
    QString providerName;
    QString displayFields, keyField, sortField, upKeyField;
    QString caption;
    /// The chooser shows the data module's department list Bm instead of its own dataset.
    bool sharedDepartments = false;
};

/// The settings for "itemtype", "depart" and "pub_project" (compared without regard to case); none for
/// any other kind, which keeps the chooser's design settings.
std::optional<SearchKindSettings> searchKindSettings(const QString& kind);

/// The statement that reads the codes equal to `code` in `table`'s `keyField`. The code is an integer
/// and stands in the statement as a number.
QString duplicateCodeSql(const QString& table, const QString& keyField, qint64 code);

/// Whether the codes the duplicate statement returned show the code in use by another record: any of
/// them differs from the record's code before the edit (`oldKey`, empty for a new record).
bool codeTakenByOther(const QStringList& returnedCodes, const QString& oldKey);

/// The category list in GBK order of its names, as the tree, the chooser and the editor's drop-down show
/// it (the engine's collation "GBK").
QString categoryNamesSql();

} // namespace nv
