#pragma once

// The requests and answers that travel between NvClient (or nvctl) and NvServer, as plain data.
// The frame format and the CBOR encoding of these structures live in the codec units beside this
// file and are documented in docs/protocol.md; server and client code work on these types only.

#include "core/ColumnInfo.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <optional>
#include <variant>

namespace nv::wire {

/// Protocol version sent in the handshake; the server refuses other versions.
inline constexpr int kProtocolVersion = 1;

/// Programmatic names and class GUIDs of the two remote objects.
inline constexpr const char* kMainObjectName = "Zorbat.datas";
inline constexpr const char* kMainObjectGuid = "{7EC66AE4-5977-11D4-927E-0000210072AB}";
inline constexpr const char* kReportObjectName = "Zorbat.DatasBb";
inline constexpr const char* kReportObjectGuid = "{129E7A02-80EC-11D4-927E-0000210072AB}";

/// A value of a row that the server did not send (blob and memo columns travel on request only).
/// Distinct from null: a null photo needs no fetch.
struct DeferredValue {
    friend bool operator==(DeferredValue, DeferredValue) { return true; }
};

/// Rows of one packet: values in the order of the column descriptions. Values are null (invalid
/// QVariant), bool, qint64, double, QString, QByteArray, QDateTime, QDate or DeferredValue;
/// decimals arrive as QString.
using Row = QVector<QVariant>;

// ---- Requests ------------------------------------------------------------------------------------

/// First request of a connection: names the object to create for it.
struct HelloRequest {
    QString objectName; ///< "Zorbat.datas" or "Zorbat.DatasBb"
    QString objectGuid;
    int version = kProtocolVersion;
    /// For the report object: the session token of the same client's main connection, so that it
    /// works on that connection's account database. Empty for the main object.
    QString mainSession;

    friend bool operator==(const HelloRequest&, const HelloRequest&) = default;
};

/// Late-bound call of an operation of the connection's object by name.
struct CallRequest {
    QString name;
    QVariantList args;

    friend bool operator==(const CallRequest&, const CallRequest&) = default;
};

struct OpenRequest {
    QString provider;
    std::optional<QString> sql; ///< replaces the provider's query text when present
    QVariantMap params;         ///< named parameters, without the colon
    int packetRows = -1;        ///< rows per packet; -1 for all

    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
};

struct FetchRequest {
    QString provider;
    int packets = 1; ///< how many packets to send back to back (the client may read ahead)

    friend bool operator==(const FetchRequest&, const FetchRequest&) = default;
};

/// A blob or memo value of one row of the provider's last result.
struct BlobRequest {
    QString provider;
    QString column;
    QVariantMap locate; ///< values of the row's locating columns as first read

    friend bool operator==(const BlobRequest&, const BlobRequest&) = default;
};

struct ExecuteRequest {
    QString provider;
    QString sql;
    QVariantMap params;

    friend bool operator==(const ExecuteRequest&, const ExecuteRequest&) = default;
};

enum class ChangeKind : quint8 { Insert = 0, Modify = 1, Delete = 2 };

/// One row of a change set. For Insert only `current` is set; for Delete only `original`;
/// for Modify both, with `current` holding DeferredValue-free new values and `changed` naming
/// the columns whose value changed.
struct ChangeRow {
    ChangeKind kind = ChangeKind::Insert;
    Row original;
    Row current;
    QVector<bool> changed;

    friend bool operator==(const ChangeRow&, const ChangeRow&) = default;
};

/// Inserted, modified and deleted rows of one dataset in the order they were made.
struct ChangeSet {
    QString provider;
    ColumnList columns; ///< as the client holds them (names select the table columns)
    QVector<ChangeRow> rows;

    friend bool operator==(const ChangeSet&, const ChangeSet&) = default;
};

struct ApplyRequest {
    ChangeSet changes;
    int maxErrors = -1;

    friend bool operator==(const ApplyRequest&, const ApplyRequest&) = default;
};

/// Several change sets in one transaction: all rows of all sets are committed, or none.
struct ApplyAllRequest {
    QVector<ChangeSet> sets;

    friend bool operator==(const ApplyAllRequest&, const ApplyAllRequest&) = default;
};

struct CloseRequest {
    QString provider;

    friend bool operator==(const CloseRequest&, const CloseRequest&) = default;
};

/// Last request of a connection: the server answers it and closes the connection.
struct ByeRequest {
    friend bool operator==(const ByeRequest&, const ByeRequest&) = default;
};

/// Any request, as the server's decoder returns it.
using Request = std::variant<HelloRequest, CallRequest, OpenRequest, FetchRequest, BlobRequest,
                             ExecuteRequest, ApplyRequest, ApplyAllRequest, CloseRequest, ByeRequest>;

// ---- Answers -------------------------------------------------------------------------------------

/// Answer to HelloRequest: the token that names this connection's session (a report-object
/// connection of the same client passes it as HelloRequest::mainSession) and the server's version.
struct HelloAnswer {
    QString session;
    int version = kProtocolVersion;

    friend bool operator==(const HelloAnswer&, const HelloAnswer&) = default;
};

struct OpenAnswer {
    ColumnList columns;
    QVector<Row> rows; ///< the first packet
    bool last = true;  ///< no further packet follows

    friend bool operator==(const OpenAnswer&, const OpenAnswer&) = default;
};

struct FetchAnswer {
    QVector<Row> rows;
    bool last = true;

    friend bool operator==(const FetchAnswer&, const FetchAnswer&) = default;
};

/// A row of a change set that failed, by its index in the change set, with the engine's message.
struct FailedRow {
    int index = 0;
    QString message;

    friend bool operator==(const FailedRow&, const FailedRow&) = default;
};

/// An auto-number value the database assigned to an inserted row.
struct AssignedValue {
    int index = 0; ///< row index in the change set
    QString column;
    qint64 value = 0;

    friend bool operator==(const AssignedValue&, const AssignedValue&) = default;
};

struct ApplyAnswer {
    QVector<FailedRow> failed;
    QVector<AssignedValue> assigned;

    friend bool operator==(const ApplyAnswer&, const ApplyAnswer&) = default;
};

struct ApplyAllAnswer {
    QVector<ApplyAnswer> sets; ///< one per change set, in order (empty failed lists on success)

    friend bool operator==(const ApplyAllAnswer&, const ApplyAllAnswer&) = default;
};

} // namespace nv::wire

Q_DECLARE_METATYPE(nv::wire::DeferredValue)
