// Layout of the users, groups, menu and function-rights tables of an archive database.

#include "ArchiveSchema.h"
#include "ColumnsBuilder.h"

namespace nv {

namespace {

using B = ColumnsBuilder;

/// Columns of a function tree: node number, caption, parent node, object kind, governed command.
QVector<ColumnDef> funcTreeColumns() {
    return B()
        .text({"FuncNodeNo"}, 20)
        .text({"FuncNodeName"}, 50)
        .text({"PrevNodeNo"}, 20)
        .text({"ObjectType", "ObjectName"}, 50)
        .columns();
}

/// Columns of a granted-rights row, in the order in which rows are written by position.
B rightColumns(const QString& ownerColumn) {
    return std::move(B().text({"CompanyCode"}, 20)
                         .text({ownerColumn}, 20)
                         .text({"FuncNodeNo"}, 20)
                         .text({"ObjectName"}, 50)
                         .text({"FuncItems"}, 255)
                         .text({"RightDate"}, 10));
}

} // namespace

QVector<TableDef> rightsTables() {
    return {
        // uPwdHash holds the salted password hash that the server checks; an empty hash is the empty
        // password. uPassword stays in the layout but is never written.
        {"AppUser",
         B().integer({"ID"})
             .text({"uCode"}, 8)
             .text({"uName"}, 20)
             .text({"uPassword"}, 8)
             .text({"gName"}, 20)
             .text({"uPwdHash"}, 255)
             .columns(),
         {{{}, {"uCode"}}, {{}, {"ID"}}, {{}, {"gName"}}}},
        {"AppUserGroup",
         B().text({"gName"}, 20)
             .text({"gMemo"}, 200)
             .integer({"bmid", "F1", "F2", "F3"})
             .text({"S1", "S2", "S3"}, 50)
             .columns(),
         {{{}, {"gName"}}}},
        {"AppMenu",
         B().text({"mName"}, 30)
             .text({"mCaption"}, 50)
             .integer({"mLevel", "mIndex"})
             .yesNo({"mIsParent"})
             .columns(),
         {{{}, {"mName"}}}},
        {"AppAction", B().text({"mName", "aName"}, 30).columns(), {{{}, {"mName"}}}},
        {"AppGroupMenu", B().text({"gName"}, 20).text({"mName"}, 30).columns(), {{{}, {"gName"}}}},
        {"AppGroupAction",
         B().text({"gName"}, 20).text({"mName", "aName", "fName"}, 30).columns(),
         {{{}, {"gName"}}}},
        {"AppGroupDesktopClass",
         B().text({"gName"}, 20).text({"cName"}, 30).columns(),
         {{{}, {"gName", "cName"}}}},
        {"AppLog",
         B().text({"uName", "cName"}, 20).text({"CZ"}, 30).date({"RQ"}).text({"SJ"}, 5).columns(),
         {{{}, {"RQ"}}}},
        {"AppSelect",
         B().text({"DATASET", "FIELDNAME"}, 20)
             .yesNo({"AUTOUPDATE"})
             .memo({"DATASELECT"})
             .integer({"DefaultRow"})
             .columns(),
         {{{}, {"DATASET", "FIELDNAME"}}}},
        {"Sys_FuncTree_erp", funcTreeColumns(), {{{}, {"FuncNodeNo"}}}},
        // A function tree of the same shape that the layout carries for other products; never read here.
        {"Sys_FuncTree", funcTreeColumns(), {}},
        {"Sys_FuncItem",
         B().text({"ObjectType"}, 50)
             .text({"IndexNo"}, 20)
             .text({"FuncItemNo", "FuncItemName", "PrevItemNo"}, 50)
             .text({"FuncItemDesc"}, 100)
             .columns(),
         {{{}, {"ObjectType"}}}},
        {"Sys_GroupFuncRight",
         rightColumns(QStringLiteral("UserGroupNo")).columns(),
         {{{}, {"UserGroupNo"}}}},
        {"Sys_UserUnFuncRight", rightColumns(QStringLiteral("UserNo")).columns(), {{{}, {"UserNo"}}}},
    };
}

} // namespace nv
