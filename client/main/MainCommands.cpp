#include "MainCommands.h"

#include "client/data/SqlQuote.h"

namespace nv {

namespace {

const QString kFile = QStringLiteral("文件");
const QString kItems = QStringLiteral("档案管理");
const QString kStatistics = QStringLiteral("统计");
const QString kView = QStringLiteral("视图");
const QString kHelp = QStringLiteral("帮助");

MainMenuEntry entry(const QString& menu, const char* name, const char* caption, MainCommand command,
                    bool visible = true) {
    return {menu, QString::fromUtf8(name), QString::fromUtf8(caption), visible, command, QString()};
}

MainMenuEntry separator(const QString& menu) {
    return {menu, QString(), QString(), true, MainCommand::None, QString()};
}

} // namespace

const std::vector<MainMenuHeading>& mainMenuHeadings() {
    static const std::vector<MainMenuHeading> headings{
        {QStringLiteral("menuFile"), kFile, true},      {QStringLiteral("menuItem"), kItems, true},
        {QStringLiteral("menuTj"), kStatistics, false}, {QStringLiteral("menuWindow"), kView, true},
        {QStringLiteral("menuHelp"), kHelp, true},
    };
    return headings;
}

const std::vector<MainMenuEntry>& mainMenuEntries() {
    static const std::vector<MainMenuEntry> entries = [] {
        std::vector<MainMenuEntry> e{
            entry(kFile, "mnuDataIn", "Excel数据导入", MainCommand::None, false),
            entry(kFile, "menuFile_Export_Item", "导入资产信息", MainCommand::ImportItems),
            separator(kFile),
            entry(kFile, "mnuBase", "基础资料", MainCommand::ValueLists, false),
            entry(kFile, "mnuBm", "档案类别资料", MainCommand::Categories),
            entry(kFile, "mnuYg", "人员资料", MainCommand::Employees, false),
            entry(kFile, "mnuUser", "用户管理", MainCommand::Users),
            entry(kFile, "Password_mnu", "更换密码", MainCommand::ChangePassword),
            separator(kFile),
            entry(kFile, "mnuSystemSet", "系统设置", MainCommand::SystemSettings),
            entry(kFile, "mnuAcount", "帐套管理", MainCommand::AccountSets),
            entry(kFile, "mnuPopedom", "权限设置", MainCommand::Rights),
            separator(kFile),
            entry(kFile, "menuFile_Print", "打印", MainCommand::Print),
            separator(kFile),
            entry(kFile, "menuExit", "退出", MainCommand::Exit),
            entry(kItems, "mnuItem_New", "增加", MainCommand::NewItem),
            entry(kItems, "mnuItem_Edit", "修改", MainCommand::EditItem),
            entry(kItems, "mnuItem_Del", "删除", MainCommand::DeleteItem),
            separator(kItems),
            entry(kItems, "mnuItem_Jc", "借出", MainCommand::Lend),
            entry(kItems, "mnuItem_Gh", "归还", MainCommand::Return),
            separator(kItems),
            entry(kItems, "mnuItem_Excel", "数据导出", MainCommand::Export),
            entry(kStatistics, "mnuTjfx", "资产统计分析", MainCommand::Statistics),
            entry(kView, "menuWindow_ItemType", "显示全部档案类别树", MainCommand::ToggleTree),
            entry(kHelp, "menuHelp_www", "访问主页", MainCommand::HomePage),
            separator(kHelp),
            entry(kHelp, "menuHelp_About", "关于", MainCommand::About),
        };
        e[1].subMenuOf = QStringLiteral("mnuDataIn");
        return e;
    }();
    return entries;
}

bool isGovernedCommand(const QString& name) {
    return name.startsWith(QLatin1String("mnu"), Qt::CaseSensitive);
}

bool rightEnables(const QString& name, const QString& userCode, const QSet<QString>& granted) {
    if (userCode.toUpper() == QLatin1String("SYS"))
        return true;
    return granted.contains(name);
}

QString groupRightsSql(const QString& groupName) {
    return QStringLiteral("select * from Sys_GroupFuncRight where UserGroupNo = ") + QuotedStr(groupName);
}

bool commandAvailable(MainCommand command) {
    switch (command) {
    case MainCommand::ImportItems:
    case MainCommand::ValueLists:
    case MainCommand::Categories:
    case MainCommand::Employees:
    case MainCommand::Users:
    case MainCommand::SystemSettings:
    case MainCommand::Rights:
    case MainCommand::Lend:
    case MainCommand::Return:
    case MainCommand::Statistics:
        return false;
    default:
        return true;
    }
}

QString unavailableMessage(const QString& caption) {
    return QStringLiteral("“%1”在本版本中尚不可用。").arg(caption);
}

} // namespace nv
