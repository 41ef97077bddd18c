// Packet encoding and decoding speed, and fetching over loopback with and without read-ahead.
// Prints figures; never passes or fails on time.

#include "wire/AnswerCodec.h"
#include "wire/PacketWriter.h"
#include "wire/RemoteConnection.h"
#include "wire/RequestCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

using namespace nv;
using namespace nv::wire;

namespace {

constexpr int kRows = 100000;

// One stored row as the engine hands it over: numbers, UTF-8 texts, date texts.
struct StoredRow {
    qint64 id;
    // Dates are held as already formatted text, in the form the writer's dateTime and date calls
    // take.
    QByteArray itemNo, name, type, dj, born, amount;
    double price;
    bool done;
};

// writeRow writes one value per entry here, in the same order: ten columns, with Amount sent as
// text and BZ as a deferred value. Adding or moving a column means changing both places.
const ColumnList kColumns{{"ID", FieldType::AutoNumber, 0, ColumnAutoNumber | ColumnReadOnly},
                          {"ItemNO", FieldType::Text, 20, ColumnKey},
                          {"ItemName", FieldType::Text, 100, 0},
                          {"ItemType", FieldType::Text, 50, 0},
                          {"DjDate", FieldType::DateTime, 0, 0},
                          {"Born", FieldType::Date, 0, 0},
                          {"Price", FieldType::Float, 0, 0},
                          {"Amount", FieldType::Decimal, 0, 0},
                          {"Done", FieldType::Boolean, 0, 0},
                          {"BZ", FieldType::Memo, 0, 0}};

// With `distinctTimes` every row has its own date-time; otherwise date-times are days at midnight
// within one year, as a register's dates mostly are.
QVector<StoredRow> makeRows(int count, bool distinctTimes) {
    // With distinctTimes, rows are 617 seconds apart: row 2 gets 2020-01-01 00:20:34. Otherwise
    // row 2 gets 2020-01-03, and the dates repeat every 365 rows.
    QVector<StoredRow> rows;
    rows.reserve(count);
    const QDateTime base({2020, 1, 1}, {0, 0});
    for (int i = 0; i < count; ++i) {
        const QDateTime dj = distinctTimes ? base.addSecs(qint64(i) * 617) : base.addDays(i % 365);
        // Example for i = 7: item number "ZC100007", amount text "7.50", price 1.75, and done
        // false, since only even rows are marked done.
        rows.append(StoredRow{i + 1, "ZC" + QByteArray::number(100000 + i),
                              QStringLiteral("档案资料第%1号卷宗").arg(i).toUtf8(), QByteArray("文书档案"),
                              dj.toString(distinctTimes ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd").toLatin1(),
                              QDate(1990, 1, 1).addDays(i % 5000).toString(Qt::ISODate).toLatin1(),
                              QByteArray::number(i) + ".50", i * 0.25, i % 2 == 0});
    }
    return rows;
}

void writeRow(PacketWriter& writer, const StoredRow& r) {
    writer.beginRow();
    writer.integer(r.id);
    writer.text(r.itemNo);
    writer.text(r.name);
    writer.text(r.type);
    writer.dateTime(r.dj);
    writer.date(r.born);
    writer.real(r.price);
    writer.text(r.amount);
    writer.boolean(r.done);
    // The memo column carries no value in the packet, only a deferred marker.
    writer.deferred();
    writer.endRow();
}

QByteArray encodePacket(const QVector<StoredRow>& rows, qsizetype from, qsizetype count, bool withColumns) {
    // Only the first packet of an answer carries the column descriptions; later packets give just
    // the column count.
    PacketWriter writer = withColumns ? PacketWriter(kColumns) : PacketWriter(int(kColumns.size()));
    for (qsizetype i = from; i < from + count; ++i)
        writeRow(writer, rows[i]);
    // A packet counts as last when its slice reaches the end of rows. For example, with 20,000
    // rows the slice from 19,950 gives 20,000 >= 20,000, so it is last.
    return writer.finish(from + count >= rows.size());
}

// Best of `runs` timings of `work`, in milliseconds.
double bestMs(int runs, const std::function<void()>& work) {
    // Starts far above any real timing, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Serves one connection: hello, then fetches answered from pre-encoded packets, until bye.
void serve(std::promise<quint16>& portOut, const QVector<QByteArray>& packets) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is handed to the client through the promise
    // before the server waits for the connection.
    server.listen(QHostAddress::LocalHost, 0);
    portOut.set_value(server.serverPort());
    server.waitForNewConnection(10000);
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FrameReader reader;
    // next is the index of the next pre-encoded packet. Open resets it and sends packet 0, the one
    // with columns; each fetch then sends up to fetch->packets further packets, stopping at the
    // end of the list.
    qsizetype next = 0;
    for (;;) {
        QByteArray payload;
        // Anything other than a whole frame, such as a timeout or a closed socket, ends the
        // serving.
        if (readFrame(*socket, reader, QDeadlineTimer(10000), payload) != ReadStatus::Frame)
            return;
        const Request request = decodeRequest(payload);
        // A write that fails means the client has gone: the server's work is over.
        bool sent = true;
        if (std::holds_alternative<HelloRequest>(request)) {
            sent = writeFrame(*socket, encodeHelloAnswer({"bench", kProtocolVersion}), QDeadlineTimer(10000));
        } else if (const auto* fetch = std::get_if<FetchRequest>(&request)) {
            for (int i = 0; sent && i < fetch->packets && next < packets.size(); ++i)
                sent = writeFrame(*socket, packets[next++], QDeadlineTimer(10000));
        } else if (std::holds_alternative<OpenRequest>(request)) {
            next = 0;
            sent = writeFrame(*socket, packets[next++], QDeadlineTimer(10000));
        } else {
            // Any other request gets a done answer; a bye is answered before the thread returns.
            sent = writeFrame(*socket, encodeDoneAnswer(), QDeadlineTimer(10000));
            if (std::holds_alternative<ByeRequest>(request))
                return;
        }
        if (!sent)
            return;
    }
}

// Opens and fetches every packet; returns milliseconds.
double fetchAll(const QVector<QByteArray>& packets, int readAhead, qsizetype& rowsOut) {
    std::promise<quint16> port;
    auto ready = port.get_future();
    // The server runs on its own thread, and ready.get() blocks until it is listening, so
    // connectTo always has a port.
    std::thread server([&] { serve(port, packets); });
    RemoteConnection connection;
    connection.connectTo("127.0.0.1", ready.get(), kMainObjectName, kMainObjectGuid);
    QElapsedTimer timer;
    // The timing covers open and every fetch, not connecting or disconnecting.
    timer.start();
    OpenAnswer open = connection.open(OpenRequest{"pTmp", QStringLiteral("select * from zc_item"), {}, 50});
    rowsOut = open.rows.size();
    bool last = open.last;
    // The loop ends only on an answer marked last, which comes from finish(true) on the final
    // packet.
    while (!last) {
        // readAhead is handed unchanged to every fetch call.
        const FetchAnswer answer = connection.fetch("pTmp", readAhead);
        rowsOut += answer.rows.size();
        last = answer.last;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    connection.disconnect();
    // The server thread ends only after a failed read or write or a bye, so disconnect must come
    // before join.
    server.join();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QVector<StoredRow> stored = makeRows(kRows, true);

    QByteArray packet;
    // Each lambda stores its result outside, so the timed work has a use.
    const double encodeMs = bestMs(5, [&] { packet = encodePacket(stored, 0, kRows, true); });
    OpenAnswer decoded;
    const double decodeMs = bestMs(5, [&] { decoded = decodeOpenAnswer(packet); });
    // Encodes the decoded QVariant rows again, as a comparison with PacketWriter.
    const double genericMs = bestMs(3, [&] { encodeOpenAnswer(decoded); });
    // Register-style dates repeat, which lets the decoder's speed on repeated dates be compared
    // with the speed on all-new ones.
    const QByteArray registerPacket = encodePacket(makeRows(kRows, false), 0, kRows, true);
    const double registerDecodeMs = bestMs(5, [&] { decodeOpenAnswer(registerPacket); });
    std::printf("packet of %d rows x %d columns: %.2f MB\n", kRows, int(kColumns.size()),
                packet.size() / 1e6);
    std::printf("  PacketWriter encode                      %8.1f ms\n", encodeMs);
    std::printf("  decodeOpenAnswer, every date-time new    %8.1f ms\n", decodeMs);
    std::printf("  decodeOpenAnswer, register dates         %8.1f ms\n", registerDecodeMs);
    std::printf("  encodeOpenAnswer from QVariant rows      %8.1f ms\n", genericMs);

    QByteArray small;
    // Milliseconds times 1000 gives microseconds. This packet has no column descriptions, like a
    // fetch answer.
    const double smallEncodeUs = bestMs(20, [&] { small = encodePacket(stored, 0, 50, false); }) * 1000;
    const double smallDecodeUs = bestMs(20, [&] { decodeFetchAnswer(small); }) * 1000;
    std::printf("packet of 50 rows: %lld bytes, encode %.1f us, decode %.1f us\n", qint64(small.size()),
                smallEncodeUs, smallDecodeUs);

    // 20,000 rows in packets of 50 over loopback.
    const int loopRows = 20000;
    QVector<QByteArray> packets;
    for (int from = 0; from < loopRows; from += 50) {
        // 400 packets of 50 rows; only the one starting at 0 has columns, because it answers the
        // open.
        QByteArray p = encodePacket(stored.first(loopRows), from, 50, from == 0);
        packets.append(p);
    }
    for (int readAhead : {1, 4, 16}) {
        qsizetype rows = 0;
        const double ms = fetchAll(packets, readAhead, rows);
        std::printf("loopback fetch of %lld rows in packets of 50, read-ahead %2d: %8.1f ms (%.0f rows/s)\n",
                    qint64(rows), readAhead, ms, rows / (ms / 1000));
    }
    return 0;
}
