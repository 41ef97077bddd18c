// The packed row format (values in and out, finding a value in a row), the sort order of packed
// values, number display formats, date formats and the parsing of typed text.

#include "dataset/DisplayFormat.h"
#include "dataset/FieldValue.h"
#include "dataset/PackedValue.h"
#include "dataset/ValueCompare.h"
#include "wire/Protocol.h"

#include <QTest>

using namespace nv;

namespace {

// Wraps a default-built wire::DeferredValue in a QVariant so the sample row holds a value that
// only packed::isDeferred recognises; roundTrip checks it that way and never by equality.
QVariant deferred() {
    return QVariant::fromValue(wire::DeferredValue{});
}

/// Every value of the round-trip table, in one row.
QVector<QVariant> sampleValues() {
    // Order matters because roundTrip_data names its rows by position. The integers sit on both
    // sides of the signed 8-bit and 16-bit limits and at both qint64 limits. The 300-character
    // string, 200 CJK characters and 70000-byte array give lengths above 255, and the array also
    // above 65535. Both a null QVariant and a null QString are present. The byte array is given
    // its size of 7 explicitly, so the leading zero bytes are kept instead of ending the data.
    return {QVariant(),
            QVariant(true),
            QVariant(false),
            QVariant(qlonglong(0)),
            QVariant(qlonglong(1)),
            QVariant(qlonglong(-1)),
            QVariant(qlonglong(127)),
            QVariant(qlonglong(128)),
            QVariant(qlonglong(-128)),
            QVariant(qlonglong(-129)),
            QVariant(qlonglong(32767)),
            QVariant(qlonglong(-32769)),
            QVariant(qlonglong(std::numeric_limits<qint64>::max())),
            QVariant(qlonglong(std::numeric_limits<qint64>::min())),
            QVariant(3.25),
            QVariant(-1e300),
            QVariant(QString()),
            QVariant(QStringLiteral("abc")),
            QVariant(QStringLiteral("Zürich")),
            QVariant(QStringLiteral("档案资料")),
            QVariant(QStringLiteral("A档")),
            QVariant(QString(300, u'x')),
            QVariant(QString(200, u'档')),
            QVariant(QStringLiteral("😀 emoji")),
            QVariant(QByteArray("\0\1\2zero", 7)),
            QVariant(QByteArray(70000, 'b')),
            QVariant(QDateTime(QDate(2024, 5, 6), QTime(0, 0))),
            QVariant(QDateTime(QDate(2024, 5, 6), QTime(13, 45, 10))),
            QVariant(QDateTime(QDate(2024, 5, 6), QTime(13, 45, 10, 250))),
            QVariant(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59))),
            QVariant(QDate(2024, 2, 29)),
            QVariant(QDate(1, 1, 1)),
            deferred()};
}

} // namespace

// QTEST_APPLESS_MAIN at the end runs these slots without creating a QApplication, so none of them
// may depend on a GUI object.
class TestPackedRows : public QObject {
    Q_OBJECT

private slots:
    // One test row per sample, named by index and type. A null QVariant has a null typeName, so
    // "null" is passed to %s instead of a null pointer.
    void roundTrip_data() {
        QTest::addColumn<int>("index");
        const QVector<QVariant> values = sampleValues();
        for (int i = 0; i < values.size(); ++i)
            QTest::addRow("%d %s", i, values[i].typeName() ? values[i].typeName() : "null") << i;
    }

    // Each value comes back with its type and value, also when it is found by position among all
    // the others of a row (lengths and varints are skipped correctly).
    void roundTrip() {
        QFETCH(int, index);
        const QVector<QVariant> values = sampleValues();
        // Every sample goes into the same row, not only the one under test, so seek has to step
        // over each earlier value of every kind to reach the index.
        QByteArray row;
        for (const QVariant& value : values)
            packed::append(row, value);
        const auto* data = reinterpret_cast<const uchar*>(row.constData());
        // Given the value count, rowSize must walk exactly to the last appended byte; a length
        // misread anywhere in the row would show here.
        QCOMPARE(packed::rowSize(data, int(values.size())), row.size());

        packed::ValueRef ref;
        packed::read(packed::seek(data, index), ref);
        const QVariant back = packed::toVariant(ref);
        const QVariant& expected = values[index];
        // An invalid QVariant has no value to compare, so only its invalidity must survive.
        if (!expected.isValid()) {
            QVERIFY(!back.isValid());
            return;
        }
        if (packed::isDeferred(expected)) {
            QVERIFY(packed::isDeferred(back));
            return;
        }
        // For text only the type and the string contents must match; QString equality treats a
        // null and an empty string as equal, which covers the QString() sample.
        if (expected.typeId() == QMetaType::QString) {
            QCOMPARE(back.typeId(), int(QMetaType::QString));
            QCOMPARE(back.toString(), expected.toString());
            return;
        }
        // All other kinds must keep their exact type, so a qlonglong stays a qlonglong and a QDate
        // is not widened to a QDateTime. They must also keep their value, down to the 250
        // milliseconds.
        QCOMPARE(back.typeId(), expected.typeId());
        QCOMPARE(back, expected);
    }

    // Expected is only the sign of the result. compare() also runs each pair reversed and demands
    // the opposite sign, so every row checks antisymmetry as well.
    void compare_data() {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("numericText");
        QTest::newRow("null first") << QVariant() << QVariant(qlonglong(-5)) << -1 << false;
        QTest::newRow("nulls equal") << QVariant() << QVariant() << 0 << false;
        QTest::newRow("integers by value")
            << QVariant(qlonglong(2)) << QVariant(qlonglong(10)) << -1 << false;
        QTest::newRow("negative integers")
            << QVariant(qlonglong(-300)) << QVariant(qlonglong(-2)) << -1 << false;
        // Integers and floats are ordered on one numeric scale: 3 is above 2.5, and 2 equals 2.0.
        QTest::newRow("integer and float") << QVariant(qlonglong(3)) << QVariant(2.5) << 1 << false;
        QTest::newRow("equal integer and float") << QVariant(qlonglong(2)) << QVariant(2.0) << 0 << false;
        QTest::newRow("text case folded")
            << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("A")) << 0 << false;
        QTest::newRow("text B after a")
            << QVariant(QStringLiteral("B")) << QVariant(QStringLiteral("a")) << 1 << false;
        QTest::newRow("prefix first")
            << QVariant(QStringLiteral("Ab")) << QVariant(QStringLiteral("abc")) << -1 << false;
        // Case folding goes to small letters: 'z' (0x7A) is above '_' (0x5F), whereas capital 'Z'
        // (0x5A) would sort below it.
        QTest::newRow("letters fold to small")
            << QVariant(QStringLiteral("Z")) << QVariant(QStringLiteral("_")) << 1 << false;
        QTest::newRow("chinese by code point")
            << QVariant(QStringLiteral("档")) << QVariant(QStringLiteral("案")) << 1 << false;
        // 'z' is below any character outside one byte, so a string of one-byte characters must
        // still sort before a CJK one.
        QTest::newRow("latin1 against utf16")
            << QVariant(QStringLiteral("zz")) << QVariant(QStringLiteral("档")) << -1 << false;
        // The emoji is U+1F600, stored in UTF-16 as the surrogate pair D83D DE00. Comparing raw
        // UTF-16 units would put it below U+FF01; the expected 1 requires whole code points.
        QTest::newRow("surrogates above basic plane")
            << QVariant(QStringLiteral("😀")) << QVariant(QString(QChar(0xff01))) << 1 << false;
        // A date and a date-time are ordered on one time line: 2 January sorts after 23:00 on 1
        // January.
        QTest::newRow("date against date-time")
            << QVariant(QDate(2024, 1, 2)) << QVariant(QDateTime(QDate(2024, 1, 1), QTime(23, 0))) << 1
            << false;
        QTest::newRow("date-time milliseconds")
            << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 1)))
            << QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0))) << 1 << false;
        QTest::newRow("dates before 1970")
            << QVariant(QDate(1960, 1, 1)) << QVariant(QDate(1970, 1, 1)) << -1 << false;
        // Kind ranks before value: the number 99 sorts before the text "1".
        QTest::newRow("number before text")
            << QVariant(qlonglong(99)) << QVariant(QStringLiteral("1")) << -1 << false;
        // Only this row sets numericText. Character by character, "9.50" would sort after "10.00"
        // because '9' is above '1'; read as numbers, 9.5 is below 10.
        QTest::newRow("decimal texts as numbers")
            << QVariant(QStringLiteral("9.50")) << QVariant(QStringLiteral("10.00")) << -1 << true;
        QTest::newRow("false before true") << QVariant(false) << QVariant(true) << -1 << false;
    }

    // Each value is packed into its own buffer and read back before comparing, so the order is
    // decided on packed values only. The result is reduced to -1/0/1 because compare may return
    // any negative or positive magnitude.
    void compare() {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, expected);
        QFETCH(bool, numericText);
        QByteArray first;
        QByteArray second;
        packed::append(first, a);
        packed::append(second, b);
        packed::ValueRef x;
        packed::ValueRef y;
        packed::read(reinterpret_cast<const uchar*>(first.constData()), x);
        packed::read(reinterpret_cast<const uchar*>(second.constData()), y);
        const int order = packed::compare(x, y, numericText);
        QCOMPARE(order < 0 ? -1 : (order > 0 ? 1 : 0), expected);
        const int reverse = packed::compare(y, x, numericText);
        QCOMPARE(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -expected);
    }

    void formatNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands two decimals") << 1234.5 << "#,0.00"
                                                << "1,234.50";
        QTest::newRow("yuan sign") << 1234567.891 << "￥,0.00"
                                   << "￥1,234,567.89";
        QTest::newRow("rounds up") << 2.346 << "0.00"
                                   << "2.35";
        // 2.345 ends exactly on a half in decimal, and this row requires it to round up to 2.35,
        // away from zero.
        QTest::newRow("half away from zero") << 2.345 << "0.00"
                                             << "2.35";
        QTest::newRow("negative") << -1234.5 << "#,0.00"
                                  << "-1,234.50";
        // The minus sign goes before the currency sign, not between the sign and the digits.
        QTest::newRow("negative yuan") << -5.0 << "￥,0.00"
                                       << "-￥5.00";
        QTest::newRow("zero") << 0.0 << "#,0.00"
                              << "0.00";
        // -0.001 rounds to zero at two places, and the result must not keep a minus sign
        // ("-0.00").
        QTest::newRow("tiny negative shows no sign") << -0.001 << "0.00"
                                                     << "0.00";
        // A leading '#' is an optional digit, so a zero integer part is dropped and 0.5 shows as
        // ".5".
        QTest::newRow("optional digits") << 0.5 << "#.##"
                                         << ".5";
        // Optional decimals that come out zero are dropped together with the decimal point.
        QTest::newRow("optional digits trimmed") << 2.0 << "0.##"
                                                 << "2";
        QTest::newRow("no decimals") << 12.6 << "0"
                                     << "13";
        QTest::newRow("grouping pattern") << 1234567.0 << "#,##0"
                                          << "1,234,567";
        QTest::newRow("small number no grouping") << 999.0 << "#,##0"
                                                  << "999";
        QTest::newRow("leading zeros") << 7.0 << "000"
                                       << "007";
        // The section after ';' applies to negatives and replaces the minus sign, so -5 becomes
        // "(5.00)" with no extra '-'.
        QTest::newRow("negative section") << -5.0 << "0.00;(0.00)"
                                          << "(5.00)";
        QTest::newRow("positive with sections") << 5.0 << "0.00;(0.00)"
                                                << "5.00";
        // A third section is used for exactly zero, even though the first would have given "0.00".
        QTest::newRow("zero section") << 0.0 << "0.00;-0.00;零"
                                      << "零";
        // Quoted text is copied as it stands, so the '.' in "No." is not taken as the decimal
        // point.
        QTest::newRow("quoted literal") << 123.0 << "'No.'0"
                                        << "No.123";
        // The '%' is kept as a plain suffix here, and 12.5 is not multiplied into 1250.
        QTest::newRow("suffix") << 12.5 << "0.0%"
                                << "12.5%";
        // 0.1 + 0.2 is 0.30000000000000004 as a double. An empty format must still show "0.3", not
        // every stored digit.
        QTest::newRow("no format") << 0.1 + 0.2 << ""
                                   << "0.3";
    }

    void formatNumber() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(nv::formatNumber(value, format), expected);
    }

    void qtDateFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // In the classic notation 'mm' is a month and 'nn' are minutes; Qt wants 'MM' and 'mm',
        // and 24-hour 'hh' becomes 'HH'.
        QTest::newRow("classic month") << "yyyy-mm-dd"
                                       << "yyyy-MM-dd";
        QTest::newRow("qt notation kept") << "yyyy-MM-dd HH:mm"
                                          << "yyyy-MM-dd HH:mm";
        QTest::newRow("classic minutes") << "hh:nn:ss"
                                         << "HH:mm:ss";
        // An 'mm' that follows hours is taken as minutes, so the same letters convert differently
        // by position.
        QTest::newRow("mm after hours is minutes") << "yyyy-mm-dd hh:mm"
                                                   << "yyyy-MM-dd HH:mm";
        QTest::newRow("chinese literals") << "yyyy年mm月dd日"
                                          << "yyyy年MM月dd日";
        // A single 'h' with am/pm stays a 12-hour 'h', and the marker becomes Qt's 'AP'.
        QTest::newRow("twelve hours") << "h:nn am/pm"
                                      << "h:mm AP";
    }

    void qtDateFormat() {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(nv::qtDateFormat(format), expected);
    }

    void parseDateTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        QTest::newRow("date") << "2024-02-29" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        // An impossible day is refused rather than rolled over into March.
        QTest::newRow("not a leap year") << "2023-02-29" << QDateTime();
        QTest::newRow("slashes short") << "2024/3/7" << QDateTime(QDate(2024, 3, 7), QTime(0, 0));
        QTest::newRow("dots") << "2024.03.07" << QDateTime(QDate(2024, 3, 7), QTime(0, 0));
        // Date parts must use one separator throughout.
        QTest::newRow("mixed separators") << "2024-03/07" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01" << QDateTime();
        QTest::newRow("minutes") << "2024-05-06 13:45" << QDateTime(QDate(2024, 5, 6), QTime(13, 45));
        QTest::newRow("seconds with T")
            << "2024-05-06T13:45:10" << QDateTime(QDate(2024, 5, 6), QTime(13, 45, 10));
        // The fraction is a part of a second, so ".5" is 500 milliseconds.
        QTest::newRow("fraction") << "2024-05-06 13:45:10.5"
                                  << QDateTime(QDate(2024, 5, 6), QTime(13, 45, 10, 500));
        QTest::newRow("hour 25") << "2024-05-06 25:00" << QDateTime();
        QTest::newRow("trailing text") << "2024-05-06 x" << QDateTime();
        // The year must have four digits.
        QTest::newRow("two-digit year") << "24-05-06" << QDateTime();
    }

    // The parsed value is checked only on success, so refused rows say nothing about what
    // parseDateTimeText left in parsed.
    void parseDateTime() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QDateTime parsed;
        const bool ok = parseDateTimeText(text, parsed);
        QCOMPARE(ok, expected.isValid());
        if (ok)
            QCOMPARE(parsed, expected);
    }

    void parseNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("thousands and yuan") << "￥1,234.50" << true << 1234.5;
        QTest::newRow("minus before yuan") << "-￥12" << true << -12.0;
        QTest::newRow("minus after yuan") << "￥-12" << true << -12.0;
        // Blanks are removed everywhere, so the one between digits joins " 1 234 " into 1234.
        QTest::newRow("blanks") << " 1 234 " << true << 1234.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("two signs") << "--1" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
    }

    // number starts at 0 and is compared only when parsing succeeds.
    void parseNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        double number = 0;
        QCOMPARE(parseNumberText(text, number), ok);
        if (ok)
            QCOMPARE(number, expected);
    }
};

QTEST_APPLESS_MAIN(TestPackedRows)
#include "tst_packedrows.moc"
