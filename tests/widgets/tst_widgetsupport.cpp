// Message boxes show the Chinese buttons with the right default, map every way of closing them to an
// answer, and can be answered by a hook so that no test blocks; the wait cursor restores what it
// replaced, also when guards nest.

#include "widgets/MessageBox.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace nv;

// Registered so these enums can be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(nv::MessageButtons)
Q_DECLARE_METATYPE(nv::MessageResult)

namespace {

// Null when no modal widget is active or when the active one is not a QMessageBox.
QMessageBox* activeBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Runs `action` on the message box once it is shown.
void whenBoxShown(std::function<void(QMessageBox*)> action) {
    // Same polling as in the dialog tests: a parentless timer checks every 10 ms from inside the
    // box's modal loop and deletes itself once it finds the box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QMessageBox* box = activeBox()) {
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

} // namespace

class TestWidgetSupport : public QObject {
    Q_OBJECT

private slots:
    void buttonsAndDefault_data() {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<MessageResult>("defaultButton");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<MessageResult>("onEscape");

        // Escape answers Ok when Ok is the only button, Cancel when a Cancel button exists, and No
        // for Yes/No. A Yes default does not change that No.
        QTest::newRow("ok") << MessageButtons::Ok << MessageResult::Ok << QStringList{"确定"} << "确定"
                            << MessageResult::Ok;
        QTest::newRow("ok cancel") << MessageButtons::OkCancel << MessageResult::Ok
                                   << QStringList{"确定", "取消"} << "确定" << MessageResult::Cancel;
        QTest::newRow("yes no, no default")
            << MessageButtons::YesNo << MessageResult::No << QStringList{"是(&Y)", "否(&N)"} << "否(&N)"
            << MessageResult::No;
        QTest::newRow("yes no, yes default")
            << MessageButtons::YesNo << MessageResult::Yes << QStringList{"是(&Y)", "否(&N)"} << "是(&Y)"
            << MessageResult::No;
        QTest::newRow("yes no cancel")
            << MessageButtons::YesNoCancel << MessageResult::Yes
            << QStringList{"是(&Y)", "否(&N)", "取消(&C)"} << "是(&Y)" << MessageResult::Cancel;
    }

    void buttonsAndDefault() {
        QFETCH(MessageButtons, buttons);
        QFETCH(MessageResult, defaultButton);
        QFETCH(QStringList, texts);
        QFETCH(QString, defaultText);
        QFETCH(MessageResult, onEscape);

        QStringList seen;
        QString seenDefault;
        QString seenTitle;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // Everything is recorded before Escape is pressed, because the box closes afterwards.
        whenBoxShown([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                seen.append(button->text());
            // With no default button, seenDefault stays empty, and the comparison with defaultText
            // fails.
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The request holds parent, text, title, icon, buttons and default button, in that order.
        // The call blocks until the hook closes the box.
        const MessageResult answer =
            showMessage({nullptr, QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除"),
                         MessageIcon::Question, buttons, defaultButton});
        // Both lists are sorted because QMessageBox orders buttons by platform style, so the order
        // on screen is not fixed.
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
        QCOMPARE(seenDefault, defaultText);
        QCOMPARE(seenTitle, QStringLiteral("资料删除"));
        QCOMPARE(seenIcon, QMessageBox::Question);
        QCOMPARE(answer, onEscape);
    }

    void pressedButtonIsTheAnswer() {
        whenBoxShown([](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("是(&Y)"))
                    button->click();
            }
        });
        QVERIFY(askYesNo(nullptr, QStringLiteral("确实要退出系统吗？"), QStringLiteral("退出系统")));
    }

    void hookAnswersAndNests() {
        QList<MessageRequest> outer;
        // While a ScopedMessageHook exists, requests go to its function and no box is shown, so
        // nothing blocks. Here it records each request and answers Yes.
        ScopedMessageHook hook([&](const MessageRequest& request) {
            outer.append(request);
            return MessageResult::Yes;
        });
        showInformation(nullptr, QStringLiteral("注销人不能为空！"));
        QCOMPARE(outer.size(), 1);
        // showInformation sets its own fixed title, the Information icon and the Ok button.
        QCOMPARE(outer[0].title, QStringLiteral("提示"));
        QCOMPARE(outer[0].icon, MessageIcon::Information);
        QCOMPARE(outer[0].buttons, MessageButtons::Ok);
        {
            // The inner hook takes over while it is in scope. outer grows from 1 to 2, not 3, so
            // the inner call never reached it. Once the inner hook is gone, the outer one answers
            // again.
            ScopedMessageHook inner([](const MessageRequest&) { return MessageResult::No; });
            QVERIFY(!askYesNo(nullptr, QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存")));
        }
        QVERIFY(askYesNo(nullptr, QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存")));
        QCOMPARE(outer.size(), 2);
        // askYesNo asks for No as the default button.
        QCOMPARE(outer[1].defaultButton, MessageResult::No);
        showPlain(nullptr, QStringLiteral("没有数据,不能导出！"));
        // showPlain uses the application display name set in main as its title, and shows no icon.
        QCOMPARE(outer.last().title, QStringLiteral("Norvik"));
        QCOMPARE(outer.last().icon, MessageIcon::None);
    }

    void waitCursorNests() {
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        {
            WaitCursor outer;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // Between the guards the override stack is wait, then I-beam, then the inner wait. The
            // inner guard must remove only its own entry, which leaves the I-beam on top.
            QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor)); // someone else's cursor
            {
                WaitCursor inner;
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
            // This pops the I-beam pushed above, which leaves outer's wait cursor on top. Then
            // restore removes it early.
            QGuiApplication::restoreOverrideCursor();
            outer.restore();
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        }
        // After restore, the destructor of outer at scope end leaves the stack empty.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

// A custom main sets the display name before any test runs, because hookAnswersAndNests expects it
// as showPlain's title.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Norvik"));
    TestWidgetSupport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgetsupport.moc"
