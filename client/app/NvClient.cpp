// NvClient: the desktop client. It leads the user through the start-up dialogs (server, account set,
// login) and then runs the main window.

#include "client/app/ClientStyle.h"
#include "client/app/StartApplication.h"
#include "client/data/Dm.h"
#include "client/main/frmMainUnit.h"
#include "client/session/ClientFolder.h"
#include "client/session/SessionInfo.h"
#include "client/ui/ConnectionLoss.h"
#include "widgets/DBGridEh.h"
#include "widgets/PasteCheck.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QProcess>
#include <QScreen>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NvClient"));
    // Qt's own dialogs (file chooser, print preview, page setup) speak Chinese too.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    // The windows are designed for "宋体"; here a Chinese serif face stands in for it.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    QApplication::setFont(QFont(QStringLiteral("宋体"), 10));
    // Tooltips show at once, also one after the other.
    QApplication::setStyle(new nv::ClientStyle);

    nv::SessionInfo& session = nv::sessionInfo();
    session.HomePage = nv::defaultHomePage();
    // Message boxes before the main window carry the product's title, not the program file's name.
    QApplication::setApplicationDisplayName(session.ProductTitle + session.ProductVersion);

    // No one-line edit with a maximum length cuts a paste silently.
    nv::PasteCheck::watchApplication();
    // Every grid keeps the column widths and order its user gave it, per window, in the settings folder.
    nv::DBGridEh::setLayoutFile(nv::clientHomePath(QStringLiteral("System/GridLayout.ini")));

    const std::unique_ptr<nv::TData> data = nv::StartApplication(session);
    if (!data)
        return 0; // a refusal or failure before the main window ends the program quietly
    // A lost connection is said once, by the first action that meets it; the user reconnects (the
    // program starts anew through the login, so nothing unfinished is sent again) or closes it.
    const nv::ConnectionLossNotice lossNotice([](nv::ConnectionLossChoice choice) {
        if (choice == nv::ConnectionLossChoice::Reconnect)
            QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                    QCoreApplication::arguments().mid(1));
        QCoreApplication::exit(0);
    });
    nv::TfrmMain mainWindow(*data, session);
    // Without a window manager a maximise request is not honoured: the window then fills the screen.
    if (const QScreen* screen = mainWindow.screen())
        mainWindow.setGeometry(screen->availableGeometry());
    mainWindow.showMaximized();
    return app.exec();
}
