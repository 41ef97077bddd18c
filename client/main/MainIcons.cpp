/*
 * Maps each main-window command to the picture its tool button and menu entry show. A theme icon
 * is asked for by its freedesktop name, and the style's standard pixmap is used when the theme
 * lacks it.
 */
#include "MainIcons.h"

#include <QApplication>
#include <QStyle>

namespace nv {

namespace {

// QApplication::style() needs the application object, so icons can only be made after it exists.
QIcon themed(const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

} // namespace

QIcon mainCommandIcon(MainCommand command) {
    switch (command) {
    case MainCommand::ValueLists:
        return themed("x-office-address-book", QStyle::SP_FileDialogListView);
    case MainCommand::NewItem:
        return themed("document-new", QStyle::SP_FileIcon);
    case MainCommand::EditItem:
        return themed("document-properties", QStyle::SP_FileDialogDetailedView);
    case MainCommand::DeleteItem:
        return themed("edit-delete", QStyle::SP_TrashIcon);
    case MainCommand::Lend:
        return themed("go-next", QStyle::SP_ArrowForward);
    case MainCommand::Return:
        return themed("go-previous", QStyle::SP_ArrowBack);
    case MainCommand::Export:
        return themed("document-save-as", QStyle::SP_DialogSaveButton);
    case MainCommand::Print:
        return themed("document-print", QStyle::SP_FileDialogContentsView);
    case MainCommand::Exit:
        return themed("application-exit", QStyle::SP_DialogCloseButton);
    case MainCommand::HomePage:
        return themed("help-browser", QStyle::SP_DialogHelpButton);
    case MainCommand::About:
        return themed("help-about", QStyle::SP_MessageBoxInformation);
    // Any command not listed above gets a null QIcon, which callers can test with isNull().
    default:
        return {};
    }
}

} // namespace nv
