// The server's fast packet path: rows written value by value from database storage decode on the
// client to the same rows the generic codec gives, stored date texts become dates, and a writer
// used wrongly fails loudly instead of sending a packet the client cannot read.

#include "wire/AnswerCodec.h"
#include "wire/PacketWriter.h"
#include "wire/WireError.h"

#include <QTest>

using namespace nv;
using namespace nv::wire;

namespace {

// The value decoding gives for writer.deferred(). It is used as the expected value for the BZ
// column.
QVariant deferred() {
    return QVariant::fromValue(DeferredValue{});
}

} // namespace

class TestPacketWriter : public QObject {
    Q_OBJECT

private slots:
    void openAnswerDecodes() {
        // Each entry holds name, type, size and flags. Values are written in their storage form:
        // the Decimal column goes in as the text "12.30" and decodes as a QString.
        const ColumnList columns{{"ID", FieldType::AutoNumber, 0, ColumnAutoNumber | ColumnReadOnly},
                                 {"MC", FieldType::Text, 50, 0},
                                 {"Price", FieldType::Float, 0, 0},
                                 {"Amount", FieldType::Decimal, 0, 0},
                                 {"DjDate", FieldType::DateTime, 0, 0},
                                 {"Born", FieldType::Date, 0, 0},
                                 {"Done", FieldType::Boolean, 0, 0},
                                 {"Pict", FieldType::Blob, 0, 0},
                                 {"BZ", FieldType::Memo, 0, 0}};
        // Built from a ColumnList, the writer produces an open answer carrying the columns. Built
        // from a column count, as below, it produces a fetch answer of rows only.
        PacketWriter writer(columns);
        // A row is beginRow, then one value call per column in column order, then endRow. The
        // misuse tests show that a wrong count throws ProtocolError at endRow.
        writer.beginRow();
        writer.integer(1);
        writer.text(QByteArrayView("档案 A"));
        writer.real(2.5);
        writer.text(QByteArrayView("12.30"));
        writer.dateTime("2024-03-05 13:45:09");
        writer.date("2024-03-05");
        writer.boolean(true);
        // The explicit length keeps the leading zero byte. A length taken from the literal would
        // stop at it and give no bytes.
        writer.bytes(QByteArrayView("\0\1\2", 3));
        writer.deferred();
        writer.endRow();
        writer.beginRow();
        // A row of nulls decodes to Row(columns.size()), which is a row of default QVariants.
        for (int i = 0; i < columns.size(); ++i)
            writer.null();
        writer.endRow();
        QCOMPARE(writer.rowCount(), 2);
        // The flag passed to finish comes back as last in the decoded answer.
        const QByteArray payload = writer.finish(false);

        const QVector<Row> rows{{qint64(1), QStringLiteral("档案 A"), 2.5, QStringLiteral("12.30"),
                                 QDateTime({2024, 3, 5}, {13, 45, 9}), QDate(2024, 3, 5), true,
                                 QByteArray("\0\1\2", 3), deferred()},
                                Row(columns.size())};
        const OpenAnswer decoded = decodeOpenAnswer(payload);
        QCOMPARE(decoded.columns, columns);
        QVERIFY(!decoded.last);
        QVERIFY(decoded.rows == rows);
        // QVariant equality treats numbers of different types as equal. The per-column typeId
        // check pins qint64 for integer(), QDateTime and QDate for the date calls, and QString for
        // text.
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(decoded.rows[0][c].typeId(), rows[0][c].typeId());
        // The generic encoder's answer reads back the same.
        QVERIFY(decodeOpenAnswer(encodeOpenAnswer(OpenAnswer{columns, rows, false})) == decoded);
    }

    void fetchAnswerDecodes() {
        PacketWriter writer(2);
        for (int i = 0; i < 3; ++i) {
            writer.beginRow();
            writer.integer(i);
            // The string goes in as written; no arg() is applied, so the decoded text keeps "%1"
            // literally.
            writer.text(QStringView(u"第%1行"));
            writer.endRow();
        }
        const FetchAnswer decoded = decodeFetchAnswer(writer.finish(true));
        QVERIFY(decoded.last);
        QCOMPARE(decoded.rows.size(), 3);
        QCOMPARE(decoded.rows[2], (Row{qint64(2), QStringLiteral("第%1行")}));
    }

    void emptyPacket() {
        // With no rows, the open answer still carries its single column and has last set.
        PacketWriter writer(ColumnList{{"a", FieldType::Integer, 0, 0}});
        const OpenAnswer decoded = decodeOpenAnswer(writer.finish(true));
        QCOMPARE(decoded.columns.size(), 1);
        QVERIFY(decoded.rows.isEmpty());
        QVERIFY(decoded.last);
    }

    // Date texts as the database stores them, sent as a date-time or a date column.
    void storedDates_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("asDate");
        QTest::addColumn<QVariant>("expected");

        // Accepted date-times use a space or T, with optional seconds and fraction. For example,
        // ".25" becomes 250 ms, ".000" equals no fraction, and a bare date means midnight. An
        // impossible day, hour 24, free text or an empty text stays a QString holding the stored
        // text. For date columns, a trailing midnight time is dropped.
        QTest::newRow("date-time at midnight, stored short")
            << QByteArray("2024-03-05") << false << QVariant(QDateTime({2024, 3, 5}, {0, 0}));
        QTest::newRow("date-time") << QByteArray("2024-03-05 13:45:09") << false
                                   << QVariant(QDateTime({2024, 3, 5}, {13, 45, 9}));
        QTest::newRow("date-time without seconds")
            << QByteArray("2024-03-05 13:45") << false << QVariant(QDateTime({2024, 3, 5}, {13, 45}));
        QTest::newRow("date-time with T and fraction") << QByteArray("2024-03-05T13:45:09.25") << false
                                                       << QVariant(QDateTime({2024, 3, 5}, {13, 45, 9, 250}));
        QTest::newRow("date-time with zero fraction") << QByteArray("2024-03-05 13:45:09.000") << false
                                                      << QVariant(QDateTime({2024, 3, 5}, {13, 45, 9}));
        QTest::newRow("leap day") << QByteArray("2024-02-29 23:59:59") << false
                                  << QVariant(QDateTime({2024, 2, 29}, {23, 59, 59}));
        QTest::newRow("impossible day stays text")
            << QByteArray("2023-02-29") << false << QVariant(QStringLiteral("2023-02-29"));
        QTest::newRow("hour 24 stays text")
            << QByteArray("2024-03-05 24:00:00") << false << QVariant(QStringLiteral("2024-03-05 24:00:00"));
        QTest::newRow("free text stays text")
            << QByteArray("明天") << false << QVariant(QStringLiteral("明天"));
        QTest::newRow("empty text stays text") << QByteArray("") << false << QVariant(QString(""));
        QTest::newRow("date") << QByteArray("1999-12-31") << true << QVariant(QDate(1999, 12, 31));
        QTest::newRow("date stored with a time")
            << QByteArray("1999-12-31 00:00:00") << true << QVariant(QDate(1999, 12, 31));
        QTest::newRow("date of another shape stays text")
            << QByteArray("31/12/1999") << true << QVariant(QStringLiteral("31/12/1999"));
    }

    void storedDates() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, asDate);
        QFETCH(QVariant, expected);

        PacketWriter writer(1);
        writer.beginRow();
        if (asDate)
            writer.date(stored);
        else
            writer.dateTime(stored);
        writer.endRow();
        const QVariant value = decodeFetchAnswer(writer.finish(true)).rows.at(0).at(0);
        // Types are compared first so that a text fallback cannot pass where a date is expected,
        // or the reverse.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    void invalidUtf8IsRepaired() {
        PacketWriter writer(1);
        writer.beginRow();
        // Byte 0xC3 starts a two-byte UTF-8 sequence, and "(" cannot continue it. The bad byte
        // becomes U+FFFD and "(" is kept.
        writer.text(QByteArrayView("ab\xc3(", 4));
        writer.endRow();
        const QString text = decodeFetchAnswer(writer.finish(true)).rows.at(0).at(0).toString();
        QCOMPARE(text, QStringLiteral("ab\uFFFD("));
    }

    void misuse_data() {
        QTest::addColumn<int>("valuesInRow");
        QTest::addColumn<QString>("message");

        // The message reports the number of values and the number of columns. Only a substring is
        // checked, and the full message is printed on failure.
        QTest::newRow("too few values") << 1 << "has 1 values for 2 columns";
        QTest::newRow("too many values") << 3 << "has 3 values for 2 columns";
    }

    void misuse() {
        QFETCH(int, valuesInRow);
        QFETCH(QString, message);
        PacketWriter writer(2);
        writer.beginRow();
        for (int i = 0; i < valuesInRow; ++i)
            writer.integer(i);
        try {
            // endRow must throw; QFAIL runs only if it returns.
            writer.endRow();
            QFAIL("a row of the wrong width was accepted");
        } catch (const ProtocolError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void misuseOutsideRows() {
        PacketWriter writer(1);
        // A value written before any beginRow throws. Once a row is open, a second beginRow or a
        // finish throws too.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, writer.integer(1));
        PacketWriter open(1);
        open.beginRow();
        QVERIFY_THROWS_EXCEPTION(ProtocolError, open.beginRow());
        QVERIFY_THROWS_EXCEPTION(ProtocolError, open.finish(true));
    }

    void sizeGrowsWithRows() {
        PacketWriter writer(1);
        // size counts the bytes written so far. A 1000-byte blob must add at least 1000, with room
        // left for per-value overhead.
        const qsizetype start = writer.size();
        writer.beginRow();
        writer.bytes(QByteArray(1000, 'x'));
        writer.endRow();
        QVERIFY(writer.size() >= start + 1000);
    }
};

// The writer needs no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestPacketWriter)
#include "tst_packetwriter.moc"
