// NvClient: the desktop client. It leads the user through the start-up dialogs (server, account set,
// login) and then runs the main window.

#include "client/data/Dm.h"
#include "client/session/ClientStyle.h"
#include "client/session/SessionInfo.h"
#include "client/session/StartApplication.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NvClient"));
    // The windows are designed for "宋体"; here a Chinese serif face stands in for it.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
    QApplication::setFont(QFont(QStringLiteral("宋体"), 10));
    // Tooltips show at once, also one after the other.
    QApplication::setStyle(new nv::ClientStyle);

    nv::SessionInfo& session = nv::sessionInfo();
    session.HomePage = nv::defaultHomePage();

    const std::unique_ptr<nv::TData> data = nv::StartApplication(session);
    // The main window takes over from here once it exists; until then a successful login ends the
    // start-up, as a refusal does.
    return 0;
}
