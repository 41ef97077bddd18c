#include "StartApplication.h"

#include "client/data/Dm.h"
#include "client/session/SessionInfo.h"
#include "client/session/windows/Login.h"
#include "client/session/windows/SeverAdressUnit.h"
#include "client/session/windows/Start.h"
#include "client/session/windows/ZTLogin.h"
#include "widgets/MessageBox.h"
#include "widgets/UpdateErrorDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <exception>

namespace nv {

namespace {

/// Shows the splash window and lets it stand for `ms`: it is painted, but clicks and keys wait.
void showSplash(TfrmStart& splash, int ms) {
    splash.show();
    splash.repaint();
    const QDeadlineTimer deadline(ms);
    do {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                    int(qMax<qint64>(1, deadline.remainingTime())));
    } while (!deadline.hasExpired());
}

/// Runs a dialog modally: true when it closed with OK.
bool confirmed(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

std::unique_ptr<TData> StartApplication(SessionInfo& session, int splashMs) {
    TfrmStart splash;
    showSplash(splash, splashMs);

    std::unique_ptr<TData> data;
    try {
        data = std::make_unique<TData>(showUpdateErrorDialog);
        data->setRefusedChangeBox(
            [](const QString& message) { showStandardError(QApplication::activeWindow(), message); });
        {
            TFrmSeverAdress address(session);
            if (!confirmed(address))
                return nullptr;
        }
        {
            TfrmZTLogin chooser(*data, session);
            if (!chooser.connected() || !confirmed(chooser))
                return nullptr;
        }
        {
            TfrmLogin login(*data, session);
            if (!login.opened() || !confirmed(login))
                return nullptr;
        }
        splash.repaint();
    } catch (const std::exception&) {
        // Errors before the main window end the program quietly: the windows have shown their own.
        return nullptr;
    }
    return data;
}

} // namespace nv
