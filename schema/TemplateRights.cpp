// Initial users, menus and function rights of the template archive database.

#include "TemplateData.h"

namespace nv {

namespace {

/// One entry of the main window's menus as the rights see it: a grouping menu (no command name in
/// `objectName`, only `menuName`) or a governed command.
struct MenuEntry {
    const char* nodeNo;   ///< number in the function tree
    const char* menuName; ///< name in the older menu catalogue
    const char* caption;
    bool governed;          ///< a "mnu" command whose enabling follows the group's rights
    const char* objectType; ///< kind of object whose function items the node offers; "" for none
};

// Grouping nodes first at their level, commands below them, numbered so that ascending node numbers
// give the menu order.
constexpr MenuEntry kMenu[] = {
    {"01", "menuFile", "文件", false, ""},          {"0101", "mnuDataIn", "Excel数据导入", true, ""},
    {"0102", "mnuBase", "基础资料", true, "Base"},  {"0103", "mnuBm", "档案类别资料", true, "Base"},
    {"0104", "mnuYg", "人员资料", true, "Base"},    {"0105", "mnuUser", "用户管理", true, "Base"},
    {"0106", "mnuSystemSet", "系统设置", true, ""}, {"0107", "mnuAcount", "帐套管理", true, ""},
    {"0108", "mnuPopedom", "权限设置", true, ""},   {"02", "menuArchive", "档案管理", false, ""},
    {"0201", "mnuItem_New", "增加", true, ""},      {"0202", "mnuItem_Edit", "修改", true, ""},
    {"0203", "mnuItem_Del", "删除", true, ""},      {"0204", "mnuItem_Jc", "借出", true, "Bill"},
    {"0205", "mnuItem_Gh", "归还", true, "Bill"},   {"0206", "mnuItem_Excel", "数据导出", true, ""},
    {"0207", "mnuItem_Find", "查找", true, ""},     {"0208", "mnuItem_Filter", "过滤", true, ""},
    {"03", "menuStat", "统计", false, ""},          {"0301", "mnuTjfx", "资产统计分析", true, ""},
};

struct FuncItem {
    const char* objectType;
    const char* indexNo;
    const char* itemNo;
    const char* name;
    const char* description;
};

// Index numbers beginning with "04" are reserved for the approval levels 2 … n of "Bill", which the
// settings window deletes and rewrites (for every object type) when the number of levels changes.
constexpr FuncItem kItems[] = {
    {"Bill", "01", "New", "新增", "新增单据"},    {"Bill", "02", "Edit", "修改", "修改单据"},
    {"Bill", "03", "Delete", "删除", "删除单据"}, {"Bill", "031", "Auditing", "审核", "审核单据"},
    {"Bill", "05", "Print", "打印", "打印单据"},  {"Bill", "06", "Export", "导出", "导出单据"},
    {"Base", "01", "New", "新增", "新增资料"},    {"Base", "02", "Edit", "修改", "修改资料"},
    {"Base", "03", "Delete", "删除", "删除资料"}, {"Base", "05", "Print", "打印", "打印资料"},
    {"Base", "06", "Export", "导出", "导出资料"},
};

// Actions of the list windows' commands in the older menu-and-action model.
constexpr const char* kActionMenus[] = {"mnuBm", "mnuYg", "mnuUser", "mnuPopedom"};
constexpr const char* kActions[] = {"aNew", "aModify", "aDel"};

QString parentNode(const QString& nodeNo) {
    return nodeNo.size() > 2 ? nodeNo.left(nodeNo.size() - 2) : QString();
}

QString itemsOf(const QString& objectType) {
    QStringList items;
    for (const FuncItem& item : kItems)
        if (objectType == QLatin1String(item.objectType))
            items.append(QString::fromLatin1(item.itemNo));
    return items.join(QLatin1Char(','));
}

} // namespace

QVector<SeedRows> rightsSeedRows(const QString& grantDate) {
    const QString group = TemplateAdmin::groupName();

    SeedRows users{"AppUser", {"ID", "uCode", "uName", "gName", "uPwdHash"}, {}};
    users.rows.append({1, TemplateAdmin::userCode(), TemplateAdmin::userName(), group, QString()});

    SeedRows groups{"AppUserGroup", {"gName", "gMemo", "bmid"}, {}};
    groups.rows.append({group, QStringLiteral("拥有全部权限的管理员组"), TemplateAdmin::departmentId()});

    SeedRows tree{
        "Sys_FuncTree_erp", {"FuncNodeNo", "FuncNodeName", "PrevNodeNo", "ObjectType", "ObjectName"}, {}};
    SeedRows rights{"Sys_GroupFuncRight",
                    {"CompanyCode", "UserGroupNo", "FuncNodeNo", "ObjectName", "FuncItems", "RightDate"},
                    {}};
    SeedRows menus{"AppMenu", {"mName", "mCaption", "mLevel", "mIndex", "mIsParent"}, {}};
    SeedRows groupMenus{"AppGroupMenu", {"gName", "mName"}, {}};
    int menuIndex = 0;
    for (const MenuEntry& entry : kMenu) {
        const QString nodeNo = QString::fromLatin1(entry.nodeNo);
        const QString name = QString::fromLatin1(entry.menuName);
        const QString caption = QString::fromUtf8(entry.caption);
        const QString objectType = QString::fromLatin1(entry.objectType);
        const QString objectName = entry.governed ? name : QString();
        tree.rows.append({nodeNo, caption, parentNode(nodeNo), objectType, objectName});
        if (entry.governed)
            rights.rows.append(
                {QStringLiteral("NV"), group, nodeNo, objectName, itemsOf(objectType), grantDate});
        menus.rows.append({name, caption, entry.governed ? 1 : 0, ++menuIndex, !entry.governed});
        groupMenus.rows.append({group, name});
    }

    SeedRows items{"Sys_FuncItem",
                   {"ObjectType", "IndexNo", "FuncItemNo", "FuncItemName", "PrevItemNo", "FuncItemDesc"},
                   {}};
    for (const FuncItem& item : kItems)
        items.rows.append({QString::fromLatin1(item.objectType), QString::fromLatin1(item.indexNo),
                           QString::fromLatin1(item.itemNo), QString::fromUtf8(item.name), QString(),
                           QString::fromUtf8(item.description)});

    SeedRows actions{"AppAction", {"mName", "aName"}, {}};
    for (const char* menu : kActionMenus)
        for (const char* action : kActions)
            actions.rows.append({QString::fromLatin1(menu), QString::fromLatin1(action)});

    return {users, groups, tree, items, rights, menus, actions, groupMenus};
}

} // namespace nv
