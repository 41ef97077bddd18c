#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>
#include <vector>

namespace nv {

class TfrmMain;

/// What choosing a menu entry does: opens the entry's window (or runs its command) on the main
/// window. Entries whose window this version does not have carry none; choosing one says so.
using MainAction = void (*)(TfrmMain&);

/// The picture of an entry: a name of the desktop's icon theme and the style's standard picture
/// that stands in when the theme has none.
struct MainIcon {
    const char* theme = nullptr;
    QStyle::StandardPixmap fallback = QStyle::SP_CustomBase;
    bool isNull() const { return theme == nullptr; }
};

/// The top-level menus in order, with their visibility ("统计" is hidden).
struct MainMenuHeading {
    QString name;
    QString caption;
    bool visible = true;
};

/// One entry of the main window's menu bar. Its object name is also the name function rights grant
/// it by (see isGovernedCommand). Entries follow their menu in order; `subMenuOf` names the heading
/// entry whose sub-menu holds this one.
struct MainMenuEntry {
    QString menu; ///< caption of the top-level menu that holds the entry
    QString name; ///< object name and rights name; empty for a separator
    QString caption;
    bool visible = true;
    MainAction open = nullptr;
    MainIcon icon;
    QString subMenuOf;
    bool subMenu = false; ///< a heading whose sub-menu holds other entries

    bool isSeparator() const { return name.isEmpty(); }
    bool available() const { return open != nullptr; }
};

/// A button of the tool bar: it runs the menu entry it stands for (its twin) and mirrors that entry's
/// function right.
struct MainToolButton {
    const char* name;
    const char* caption;
    const char* twin;
    bool separatorBefore = false;
    bool visible = true;
};

const std::vector<MainMenuHeading>& mainMenuHeadings();
/// Every entry of the menu bar in menu order.
const std::vector<MainMenuEntry>& mainMenuEntries();
/// The tool bar's buttons from left to right.
const std::vector<MainToolButton>& mainToolButtons();
/// The entry of that object name, or null.
const MainMenuEntry* findMainMenuEntry(const QString& name);

/// The icon of an entry; null for entries without a picture.
QIcon mainMenuIcon(const MainMenuEntry& entry);

/// What an entry that is not available in this version shows.
QString unavailableMessage(const QString& caption);

} // namespace nv
