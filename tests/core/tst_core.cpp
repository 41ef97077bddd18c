// The pieces every layer shares: the error base with its code, the scope guard, the descriptor owner,
// the list of numeric field types and the stored date text.

#include "core/ColumnInfo.h"
#include "core/DateText.h"
#include "core/Error.h"
#include "core/ScopeGuard.h"
#include "core/UniqueFd.h"

#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace nv;

// Registers FieldType so that QTest data columns can carry it.
Q_DECLARE_METATYPE(nv::FieldType)

namespace {

/// Whether `fd` names an open descriptor of this process.
bool isOpen(int fd) {
    // F_GETFD only reads the descriptor flags and fails with -1 on a descriptor that is not open,
    // so the check changes nothing.
    return fcntl(fd, F_GETFD) != -1;
}

/// Both ends of a fresh pipe.
std::pair<int, int> makePipe() {
    // The ends start at -1, so a failed pipe() returns a pair the callers reject, for example with
    // the readEnd >= 0 check.
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return {-1, -1};
    return {ends[0], ends[1]};
}

} // namespace

class TestCore : public QObject {
    Q_OBJECT

private slots:
    // The code is stored and read back as text: errc::wrongPassword comes out as "wrong-password",
    // and hasCode matches only that one code.
    void errorCarriesMessageAndCode() {
        const Error coded(QStringLiteral("无效的密码, 请重新输入!"), errc::wrongPassword);
        QCOMPARE(coded.message(), QStringLiteral("无效的密码, 请重新输入!"));
        QCOMPARE(coded.code(), QStringLiteral("wrong-password"));
        QVERIFY(coded.hasCode(errc::wrongPassword));
        QVERIFY(!coded.hasCode(errc::unknownUser));
        // what() carries the same text for code that only knows std::exception.
        QCOMPARE(QString::fromStdString(coded.what()), coded.message());

        // An error built without a code has an empty code and matches no code.
        const Error plain(QStringLiteral("disk full"));
        QVERIFY(plain.code().isEmpty());
        QVERIFY(!plain.hasCode(errc::wrongPassword));
    }

    // dismiss() only disarms the guard if it is reached; an exception thrown before it leaves the
    // guard armed, so the guard runs during unwinding.
    void scopeGuardRunsUnlessDismissed_data() {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<bool>("ran");
        QTest::newRow("success, dismissed") << false << true << false;
        QTest::newRow("success, kept") << false << false << true;
        QTest::newRow("exception before dismiss") << true << true << true;
    }

    void scopeGuardRunsUnlessDismissed() {
        QFETCH(bool, fail);
        QFETCH(bool, dismiss);
        QFETCH(bool, ran);
        int runs = 0;
        try {
            // The guard lives inside the try, so its destructor has run by the time runs is
            // compared after the catch.
            ScopeGuard guard([&runs] { ++runs; });
            if (fail)
                throw Error(QStringLiteral("step failed"));
            if (dismiss)
                guard.dismiss();
        } catch (const Error&) {
        }
        QCOMPARE(runs, ran ? 1 : 0);
    }

    void uniqueFdClosesWhatItOwns() {
        const auto [readEnd, writeEnd] = makePipe();
        QVERIFY(readEnd >= 0);
        {
            UniqueFd owner(readEnd);
            QVERIFY(owner.valid());
            QCOMPARE(owner.get(), readEnd);
        }
        // Leaving the scope closed the descriptor the owner held.
        QVERIFY(!isOpen(readEnd));

        UniqueFd first(writeEnd);
        // Moving leaves the source invalid and the descriptor open under the new owner.
        UniqueFd second(std::move(first));
        QVERIFY(!first.valid());
        QVERIFY(isOpen(writeEnd)); // moving hands over, it does not close
        // reset() closes the descriptor that is held at that moment.
        second.reset();
        QVERIFY(!isOpen(writeEnd));
    }

    void uniqueFdAssignmentClosesThePrevious() {
        const auto [a, b] = makePipe();
        UniqueFd target(a);
        // Move assignment closes the target's previous descriptor, a, before it takes over b.
        target = UniqueFd(b);
        QVERIFY(!isOpen(a));
        QCOMPARE(target.get(), b);
        QVERIFY(isOpen(b));
    }

    // release() returns the descriptor and gives up ownership, while handedOver() gives it up
    // without returning it; in neither case does the destructor close it, so the test closes both
    // ends itself.
    void uniqueFdReleaseAndHandOverKeepItOpen() {
        const auto [a, b] = makePipe();
        int released = -1;
        {
            UniqueFd owner(a);
            released = owner.release();
        }
        QCOMPARE(released, a);
        QVERIFY(isOpen(a));
        {
            UniqueFd owner(b);
            owner.handedOver();
            QVERIFY(!owner.valid());
        }
        QVERIFY(isOpen(b));
        ::close(a);
        ::close(b);
    }

    // The numeric types are integer, smallint, float, decimal and autonumber; text, date and time
    // types, boolean, memo and blob are not.
    void numericTypes_data() {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("text") << FieldType::Text << false;
        QTest::newRow("integer") << FieldType::Integer << true;
        QTest::newRow("smallint") << FieldType::SmallInt << true;
        QTest::newRow("float") << FieldType::Float << true;
        QTest::newRow("decimal") << FieldType::Decimal << true;
        QTest::newRow("datetime") << FieldType::DateTime << false;
        QTest::newRow("date") << FieldType::Date << false;
        QTest::newRow("boolean") << FieldType::Boolean << false;
        QTest::newRow("memo") << FieldType::Memo << false;
        QTest::newRow("blob") << FieldType::Blob << false;
        QTest::newRow("autonumber") << FieldType::AutoNumber << true;
    }

    void numericTypes() {
        QFETCH(FieldType, type);
        QFETCH(bool, numeric);
        QCOMPARE(isNumeric(type), numeric);
    }

    // Accepted forms are a bare date, a date with minutes, and a date with seconds after a space
    // or a T, with any fraction dropped; an impossible day, slash separators and year 0 all give
    // an invalid value.
    void storedDateText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expected"); ///< invalid for text that is no stored date
        QTest::newRow("date") << QByteArray("2026-01-31") << QDateTime({2026, 1, 31}, {0, 0});
        QTest::newRow("minutes") << QByteArray("2026-01-31 08:05") << QDateTime({2026, 1, 31}, {8, 5});
        QTest::newRow("seconds, T") << QByteArray("2026-01-31T08:05:09")
                                    << QDateTime({2026, 1, 31}, {8, 5, 9});
        QTest::newRow("fraction ignored")
            << QByteArray("2026-01-31 08:05:09.5") << QDateTime({2026, 1, 31}, {8, 5, 9});
        QTest::newRow("no such day") << QByteArray("2026-02-30") << QDateTime();
        QTest::newRow("slashes") << QByteArray("2026/1/31") << QDateTime();
        QTest::newRow("year 0") << QByteArray("0000-01-01") << QDateTime();
    }

    void storedDateText() {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(parseDateTimeText(text), expected);
        // Only midnight values are written back, because dateTimeText prints them as the date
        // alone and so reproduces rows such as "2026-01-31".
        if (expected.isValid() && expected.time() == QTime(0, 0))
            QCOMPARE(dateTimeText(expected), QString::fromLatin1(text)); // midnight stays short
    }
};

// The APPLESS variant creates no application object, since none of these checks needs an event
// loop or widgets.
QTEST_APPLESS_MAIN(TestCore)
#include "tst_core.moc"
