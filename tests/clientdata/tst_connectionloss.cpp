// A lost connection is said once: the server is stopped under a logged-in client, and of the errors
// that every following action raises only the first reaches the user, as the question whether to
// reconnect or to close the program.

#include "ClientLogin.h"
#include "TestServer.h"
#include "client/data/Dm.h"
#include "client/data/SqlHelpers.h"
#include "client/ui/ConnectionLoss.h"
#include "widgets/MessageBox.h"

#include <QTest>
#include <optional>

using namespace nv;

Q_DECLARE_METATYPE(nv::MessageResult)
Q_DECLARE_METATYPE(nv::ConnectionLossChoice)

namespace {

// An action as the windows run it: an error is shown in the standard error box.
void act(TData& data, const QString& sql) {
    try {
        QueryValue(data, sql);
    } catch (const std::exception& error) {
        showStandardError(nullptr, QString::fromUtf8(error.what()));
    }
}

} // namespace

class TestConnectionLoss : public QObject {
    Q_OBJECT

private slots:
    void saidOnce_data() {
        // clang-format off
        QTest::addColumn<MessageResult>("answer");
        QTest::addColumn<ConnectionLossChoice>("choice");
        QTest::newRow("reconnect") << MessageResult::Yes << ConnectionLossChoice::Reconnect;
        QTest::newRow("close the program") << MessageResult::No << ConnectionLossChoice::Quit;
        // clang-format on
    }
    void saidOnce() {
        QFETCH(MessageResult, answer);
        QFETCH(ConnectionLossChoice, choice);
        auto server = std::make_unique<test::TestServer>();
        QVERIFY2(server->isValid(), qPrintable(server->error()));
        TData data([](ClientDataSet&, const QString&, UpdateKind) { return ReconcileAction::Cancel; });
        test::connectAsSys(data.cn, server->port(), QStringLiteral("T1"));

        QStringList shown;
        ScopedMessageHook hook([&shown, answer](const MessageRequest& request) {
            shown.append(request.text);
            return answer;
        });
        QList<ConnectionLossChoice> chosen;
        ConnectionLossNotice notice([&chosen](ConnectionLossChoice made) { chosen.append(made); });

        // While the server runs, errors are shown as they are.
        act(data, QStringLiteral("select nothing from nowhere"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0] != ConnectionLossNotice::questionText());
        shown.clear();

        server.reset(); // the server goes away
        act(data, QStringLiteral("select count(*) from zc_Item"));
        act(data, QStringLiteral("select count(*) from zc_Item"));
        act(data, QStringLiteral("select count(*) from BM"));
        QCOMPARE(shown, QStringList{ConnectionLossNotice::questionText()});
        QCOMPARE(chosen, QList<ConnectionLossChoice>{choice});
        QVERIFY(notice.announced());

        // Messages that have nothing to do with the connection still show.
        showInformation(nullptr, QStringLiteral("保存成功"));
        QCOMPARE(shown.last(), QStringLiteral("保存成功"));
    }
};

QTEST_MAIN(TestConnectionLoss)
#include "tst_connectionloss.moc"
