#pragma once

#include <QSet>
#include <QString>
#include <vector>

namespace nv {

/// What a main-window command does; the window binds each to its handler.
enum class MainCommand : quint8 {
    None, ///< a separator or a sub-menu heading
    ImportItems,
    ValueLists,
    Categories,
    Employees,
    Users,
    ChangePassword,
    SystemSettings,
    AccountSets,
    Rights,
    Print,
    Exit,
    NewItem,
    EditItem,
    DeleteItem,
    Lend,
    Return,
    Export,
    Statistics,
    ToggleTree,
    HomePage,
    About,
};

/// One entry of the main window's menu bar, as designed. Entries follow their menu in order;
/// `subMenuOf` names the entry whose sub-menu holds this one.
struct MainMenuEntry {
    QString menu;    ///< caption of the top-level menu that holds the entry
    QString name;    ///< object name; empty for a separator
    QString caption;
    bool visible = true;
    MainCommand command = MainCommand::None;
    QString subMenuOf;
    bool isSeparator() const { return name.isEmpty(); }
};

/// The top-level menus in order, with their visibility ("统计" is hidden).
struct MainMenuHeading {
    QString name;
    QString caption;
    bool visible = true;
};
const std::vector<MainMenuHeading>& mainMenuHeadings();

/// Every entry of the menu bar in menu order.
const std::vector<MainMenuEntry>& mainMenuEntries();

/// Whether an entry is governed by function rights: its name begins with "mnu" (case-sensitive).
bool isGovernedCommand(const QString& name);

/// The enabled state function rights give a governed entry: the user "SYS" (in any letter case)
/// keeps every entry enabled; any other user has exactly those entries whose name is among the
/// object names granted to the group (compared exactly, case-sensitively).
bool rightEnables(const QString& name, const QString& userCode, const QSet<QString>& granted);

/// The statement that reads the rights of a user group; the group name is quoted with inner quotes
/// doubled, so a group name never changes what the statement does.
QString groupRightsSql(const QString& groupName);

/// Commands whose windows this version does not have yet; choosing one says so.
bool commandAvailable(MainCommand command);

/// What a command that is not available in this version shows.
QString unavailableMessage(const QString& caption);

} // namespace nv
