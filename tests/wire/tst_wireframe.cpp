// Frames: the length prefix, splitting a byte stream arriving in any pieces, and the size limit
// that refuses an announced length before anything is allocated for it.

#include "wire/Frame.h"
#include "wire/WireError.h"

#include <QTest>

using namespace nv::wire;

using Chunks = QList<int>;

class TestWireFrame : public QObject {
    Q_OBJECT

private slots:
    void prefixIsBigEndianLength() {
        const QByteArray frame = makeFrame(QByteArray(258, 'x'));
        QCOMPARE(frame.size(), 4 + 258);
        QCOMPARE(frame.left(4), QByteArray::fromHex("00000102"));
        QCOMPARE(makeFrame(QByteArray()), QByteArray::fromHex("00000000"));
    }

    // The same three frames fed in pieces of various sizes come out whole and in order.
    void splitting_data() {
        QTest::addColumn<Chunks>("chunks"); // piece sizes, the last repeated until the end

        QTest::newRow("all at once") << Chunks{100000};
        QTest::newRow("byte by byte") << Chunks{1};
        QTest::newRow("prefix split") << Chunks{2, 3, 1};
        QTest::newRow("across frame ends") << Chunks{7, 5};
    }

    void splitting() {
        QFETCH(Chunks, chunks);
        const QList<QByteArray> payloads{QByteArray("\xa1\x63req\x63"
                                                    "bye",
                                                    10),
                                         QByteArray(), QByteArray(300, '\0')};
        QByteArray stream;
        for (const QByteArray& payload : payloads)
            stream += makeFrame(payload);

        FrameReader reader;
        QList<QByteArray> out;
        qsizetype pos = 0;
        for (int i = 0; pos < stream.size(); ++i) {
            const int size = chunks.at(qMin<qsizetype>(i, chunks.size() - 1));
            reader.append(QByteArrayView(stream).sliced(pos, qMin<qsizetype>(size, stream.size() - pos)));
            pos += size;
            while (reader.hasFrame())
                out.append(reader.takeFrame());
        }
        QCOMPARE(out, payloads);
        QVERIFY(!reader.inFrame());
        QCOMPARE(reader.bytesWanted(), 4);
    }

    void bytesWantedStopsAtFrameEnd() {
        FrameReader reader;
        reader.append(QByteArray::fromHex("000000"));
        QCOMPARE(reader.bytesWanted(), 1);
        reader.append(QByteArray::fromHex("0a"));
        QCOMPARE(reader.bytesWanted(), 10);
        reader.append("abcd");
        QCOMPARE(reader.bytesWanted(), 6);
        QVERIFY(reader.inFrame());
    }

    void limit_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("refused");

        QTest::newRow("default limit, 4 GiB - 1 announced")
            << kDefaultMaxFrameSize << QByteArray::fromHex("ffffffff") << true;
        QTest::newRow("default limit, 64 MiB + 1")
            << kDefaultMaxFrameSize << QByteArray::fromHex("04000001") << true;
        QTest::newRow("default limit, exactly 64 MiB")
            << kDefaultMaxFrameSize << QByteArray::fromHex("04000000") << false;
        QTest::newRow("limit 10, 10 announced") << qint64(10) << QByteArray::fromHex("0000000a") << false;
        QTest::newRow("limit 10, 11 announced") << qint64(10) << QByteArray::fromHex("0000000b") << true;
    }

    // Only the four prefix bytes are given: a refusal cannot have waited for (or allocated) the
    // payload it announces.
    void limit() {
        QFETCH(qint64, limit);
        QFETCH(QByteArray, prefix);
        QFETCH(bool, refused);

        FrameReader reader(limit);
        try {
            reader.append(prefix);
            QVERIFY2(!refused, "an oversized length prefix was accepted");
            QVERIFY(reader.inFrame());
        } catch (const ProtocolError& e) {
            QVERIFY2(refused, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QString::number(limit)), qPrintable(e.message()));
        }
    }

    void failedReaderStaysFailed() {
        FrameReader reader(8);
        QVERIFY_THROWS_EXCEPTION(ProtocolError, reader.append(QByteArray::fromHex("00000009")));
        // A well-formed frame afterwards is not taken: the stream position is lost.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, reader.append(makeFrame("ok")));
        QVERIFY(!reader.hasFrame());
    }
};

QTEST_GUILESS_MAIN(TestWireFrame)
#include "tst_wireframe.moc"
