#pragma once

// Reading one CBOR item (RFC 8949) from a frame's payload, with the limits the protocol needs: a
// nesting limit, no allocation beyond what the input can hold, a readable error for every
// malformed element. A small reader of our own: rows decode several times faster than through
// QCborStreamReader, and every length is checked against the bytes actually present.

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QVarLengthArray>
#include <optional>

namespace nv::wire {

/// Deepest nesting of arrays and maps accepted in one item.
inline constexpr int kMaxNesting = 64;

/// Kind of the element at the reader's position.
enum class CborType : quint8 {
    Integer, ///< unsigned or negative integer
    Bytes,
    Text,
    Array,
    Map,
    Tag,
    Simple, ///< false, true, null, undefined and the other simple values
    Float,  ///< half, single or double precision
    End,    ///< no element: the end of the current container
};

/// Name of an element type for messages ("text", "integer", "map", ...).
QString cborTypeName(CborType type);

/// A reader over one CBOR item. Every method either does what it says or throws ProtocolError
/// naming the element it expected and the byte offset. Definite and indefinite lengths and
/// non-minimal heads are all accepted, as CBOR allows.
class CborInput {
public:
    explicit CborInput(QByteArrayView data);

    /// Throws ProtocolError: "protocol error at byte N: <problem>".
    [[noreturn]] void fail(const QString& problem) const;
    /// Fails with "<what> lacks "<key>"": a map came without a key it must carry.
    [[noreturn]] void lacks(QStringView what, const char* key) const;
    /// The value read for a key the map must carry; fails through lacks() when the key was absent.
    template <typename T> T required(std::optional<T>& value, QStringView what, const char* key) const {
        if (!value)
            lacks(what, key);
        return std::move(*value);
    }

    /// Type of the element at the current position (End at the end of a container).
    CborType type();

    /// Enters the array or map at the current position; `what` names it in messages.
    void enterArray(QStringView what);
    void enterMap(QStringView what);
    /// Whether the current container has another element (a map: another key).
    bool hasNext() { return type() != CborType::End; }
    /// Leaves the current container, which must have been read to its end.
    void leave();
    /// The announced element count of the array or map at the current position (checked against
    /// the bytes left, so it is safe to reserve); 0 for an indefinite length.
    qsizetype lengthHint();

    QString text(QStringView what);
    /// The UTF-8 bytes of a text, without building a QString: a view into the input, or into
    /// `storage` when the text came in chunks. Valid while the input and `storage` live.
    QByteArrayView utf8(QStringView what, QByteArray& storage);
    QByteArray bytes(QStringView what);
    qint64 integer(QStringView what);
    /// An integer that must fit an int.
    int integer32(QStringView what);
    bool boolean(QStringView what);
    /// A floating-point number (an integer is accepted too).
    double real(QStringView what);
    /// Reads a tag number; the tagged element follows.
    quint64 tag();
    /// Reads a simple value (20 false, 21 true, 22 null, 23 undefined, ...).
    int simple();
    /// Consumes a null if one is at the current position.
    [[nodiscard]] bool takeNull();
    /// Skips the current element with everything inside it.
    void skip();
    /// Checks that the whole input was one item with nothing after it.
    void expectEnd();

    int depth() const { return int(m_stack.size()); }

private:
    struct Head {
        quint8 major = 0;
        quint8 info = 0;   // the low five bits of the initial byte
        quint64 value = 0; // the argument (count, length, number, tag, simple value)
        int size = 0;      // bytes of the head
        bool indefinite = false;
    };
    struct Level {
        quint64 left = 0; // elements still to read (keys and values of a map both count)
        bool indefinite = false;
        bool map = false;
        quint64 read = 0;       // elements begun so far (a map: keys at even positions)
        qsizetype keyStart = 0; // a map: where the key being read began
        QSet<QByteArray> keys;  // a map: its keys so far, decoded (RFC 8949: keys are unique)
    };

    qsizetype offset() const { return m_pos - m_begin; }
    qsizetype remaining() const { return m_end - m_pos; }
    Head head() const;
    void consumed();
    /// A map's value begins: fails when the key before it (from keyStart to here) came before.
    void checkKey(Level& level);
    void enter(CborType expected, QStringView kind, QStringView what);
    [[noreturn]] void wrongType(QStringView expected, QStringView what);
    [[noreturn]] void truncated(QStringView what, quint64 wanted) const;
    /// The string at the current position as pieces of the input (one, or the chunks of an
    /// indefinite-length string); advances past it.
    template <typename Piece> void readString(quint8 major, QStringView what, Piece&& piece);
    void skipValue(int depth);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    QVarLengthArray<Level, 16> m_stack;
};

} // namespace nv::wire
