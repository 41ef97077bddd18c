/*
 * Decodes one CBOR item by walking a raw pointer over the payload. head() parses an element's
 * initial byte and argument without moving, and type() peeks through it. Each reader method checks
 * the type, calls consumed() to update the innermost container's count and map-key bookkeeping,
 * then advances m_pos. enterArray/enterMap push a Level that type() consults to report End, and
 * leave() pops it, so containers must be read to their end in order. Every problem throws
 * ProtocolError through fail(), whose message carries the byte offset of m_pos.
 */
#include "CborInput.h"

#include "CborFormat.h"
#include "WireError.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace nv::wire {

using namespace cbor;

QString cborTypeName(CborType type) {
    switch (type) {
    case CborType::Integer:
        return QStringLiteral("integer");
    case CborType::Bytes:
        return QStringLiteral("bytes");
    case CborType::Text:
        return QStringLiteral("text");
    case CborType::Array:
        return QStringLiteral("array");
    case CborType::Map:
        return QStringLiteral("map");
    case CborType::Tag:
        return QStringLiteral("tag");
    case CborType::Simple:
        return QStringLiteral("simple value");
    case CborType::Float:
        return QStringLiteral("floating-point number");
    case CborType::End:
        break;
    }
    // End, and any value outside the enum, is named as the end of data.
    return QStringLiteral("end of data");
}

CborInput::CborInput(QByteArrayView data)
    : m_begin(data.data()), m_pos(data.data()), m_end(data.data() + data.size()) {
    // An empty payload fails at construction with offset 0, so no read ever starts from nothing.
    if (data.isEmpty())
        fail(QStringLiteral("empty frame"));
}

void CborInput::fail(const QString& problem) const {
    throw ProtocolError(QStringLiteral("protocol error at byte %1: %2").arg(offset()).arg(problem));
}

void CborInput::lacks(QStringView what, const char* key) const {
    fail(QStringLiteral("%1 lacks \"%2\"").arg(what, QLatin1StringView(key)));
}

void CborInput::truncated(QStringView what, quint64 wanted) const {
    fail(QStringLiteral("truncated input: %1 announces %2 bytes but only %3 follow")
             .arg(what)
             .arg(wanted)
             .arg(remaining()));
}

// Peeks at the element at m_pos without moving. Example: bytes 0x19 0x01 0x00 give major 0, info
// 25, two extra bytes, value 256 and size 3; an info under 24 is the value itself, with size 1.
CborInput::Head CborInput::head() const {
    if (m_pos >= m_end)
        fail(QStringLiteral("truncated input: an element is missing"));
    Head h;
    const quint8 initial = quint8(*m_pos);
    h.major = initial >> 5;
    h.info = initial & 0x1f;
    h.size = 1;
    if (h.info < 24) {
        h.value = h.info;
        return h;
    }
    if (h.info == 31) {
        // Indefinite length for strings, arrays and maps; the break code for simple values.
        if (h.major == kMajorUnsigned || h.major == kMajorNegative || h.major == kMajorTag)
            fail(QStringLiteral("invalid CBOR (indefinite length on major type %1)").arg(h.major));
        if (h.major == kMajorSimple)
            fail(QStringLiteral("invalid CBOR (unexpected break)"));
        h.indefinite = true;
        return h;
    }
    // Infos 28 to 30 are reserved in RFC 8949 and rejected here.
    if (h.info > 27)
        fail(QStringLiteral("invalid CBOR (reserved initial byte 0x%1)")
                 .arg(initial, 2, 16, QLatin1Char('0')));
    const int extra = 1 << (h.info - 24); // 1, 2, 4 or 8 bytes
    // The whole head must be present before the big-endian argument is read, so reading never
    // passes m_end.
    if (remaining() < 1 + extra)
        fail(QStringLiteral("truncated input: the head of an element is cut off"));
    const uchar* p = reinterpret_cast<const uchar*>(m_pos + 1);
    switch (extra) {
    case 1:
        h.value = p[0];
        break;
    case 2:
        h.value = qFromBigEndian<quint16>(p);
        break;
    case 4:
        h.value = qFromBigEndian<quint32>(p);
        break;
    default:
        h.value = qFromBigEndian<quint64>(p);
        break;
    }
    h.size = 1 + extra;
    return h;
}

// Peeks without consuming. Inside a container, End comes from the break byte or from a count of
// zero rather than from the end of data; at top level only the end of input is End.
CborType CborInput::type() {
    if (!m_stack.isEmpty()) {
        const Level& level = m_stack.last();
        if (level.indefinite) {
            if (m_pos >= m_end)
                fail(QStringLiteral("truncated input: a container is not closed"));
            if (*m_pos == kBreak)
                return CborType::End;
        } else if (level.left == 0) {
            return CborType::End;
        }
    } else if (m_pos >= m_end) {
        return CborType::End;
    }
    const Head h = head();
    switch (h.major) {
    case kMajorUnsigned:
    case kMajorNegative:
        return CborType::Integer;
    case kMajorBytes:
        return CborType::Bytes;
    case kMajorText:
        return CborType::Text;
    case kMajorArray:
        return CborType::Array;
    case kMajorMap:
        return CborType::Map;
    case kMajorTag:
        return CborType::Tag;
    default:
        break;
    }
    // Major type 7 with info 25, 26 or 27 is a half, single or double; every other info is a
    // simple value such as false, true or null.
    return h.info >= 25 && h.info <= 27 ? CborType::Float : CborType::Simple;
}

// Called by each reader as an element begins, before m_pos moves past its head, so offset() is the
// element's start. In a map, an even read count marks where a key starts; an odd one means a value
// begins, so the key spans keyStart to here and is checked for duplicates. Definite containers
// count down left; indefinite ones end at the break byte instead.
void CborInput::consumed() {
    if (m_stack.isEmpty())
        return;
    Level& level = m_stack.last();
    if (level.map) {
        if (level.read % 2 == 0)
            level.keyStart = offset();
        else
            checkKey(level);
        ++level.read;
    }
    if (!level.indefinite)
        --level.left;
}

void CborInput::checkKey(Level& level) {
    // The key is compared by its value, not its encoding: texts in chunks or with longer heads than
    // needed are the same key.
    CborInput key(QByteArrayView(m_begin + level.keyStart, offset() - level.keyStart));
    QByteArray decoded;
    switch (key.type()) {
    case CborType::Text:
        decoded = 't' + key.text(u"map key").toUtf8();
        break;
    case CborType::Integer:
        decoded = 'i' + QByteArray::number(key.integer(u"map key"));
        break;
    default:
        decoded = 'r' + QByteArray(m_begin + level.keyStart, offset() - level.keyStart);
        break;
    }
    if (level.keys.contains(decoded))
        fail(QStringLiteral("invalid CBOR (duplicate map key %1)")
                 .arg(QString::fromUtf8(decoded.mid(1).left(64))));
    level.keys.insert(decoded);
}

void CborInput::wrongType(QStringView expected, QStringView what) {
    fail(QStringLiteral("expected %1 for %2, found %3").arg(expected, what, cborTypeName(type())));
}

void CborInput::enter(CborType expected, QStringView kind, QStringView what) {
    if (type() != expected)
        wrongType(kind, what);
    // Depth counts the open containers, so with kMaxNesting of them open, entering one more fails.
    if (depth() >= kMaxNesting)
        fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting));
    const Head h = head();
    Level level;
    level.indefinite = h.indefinite;
    level.map = expected == CborType::Map;
    if (!h.indefinite) {
        // Every element takes at least one byte: a count beyond the bytes left is a lie.
        const quint64 perEntry = expected == CborType::Map ? 2 : 1;
        // Subtracting h.size cannot go negative because head() has checked that the head is
        // present. Example: a map announcing 6 pairs needs at least 12 bytes after its head; with
        // 10 left it fails.
        if (h.value > quint64(remaining() - h.size) / perEntry)
            fail(QStringLiteral("truncated input: %1 announces %2 elements but only %3 bytes follow")
                     .arg(what)
                     .arg(h.value)
                     .arg(remaining() - h.size));
        // A map's left counts keys and values separately, so 3 pairs give 6 elements.
        level.left = h.value * perEntry;
    }
    // consumed() runs on the enclosing level before the new one is pushed, so the container counts
    // as one element of its parent and, as a map key, starts at its head.
    consumed();
    m_pos += h.size;
    m_stack.append(level);
}

void CborInput::enterArray(QStringView what) {
    enter(CborType::Array, u"array", what);
}

void CborInput::enterMap(QStringView what) {
    enter(CborType::Map, u"map", what);
}

void CborInput::leave() {
    // A container can be left only when type() reports End; leaving early throws rather than
    // dropping the unread elements.
    if (m_stack.isEmpty() || type() != CborType::End)
        fail(QStringLiteral("container left before its end"));
    if (m_stack.last().indefinite)
        ++m_pos; // the break code
    m_stack.removeLast();
}

qsizetype CborInput::lengthHint() {
    const CborType t = type();
    if (t != CborType::Array && t != CborType::Map)
        return 0;
    const Head h = head();
    if (h.indefinite)
        return 0;
    // Capped by the bytes left, so a caller can reserve this many entries without trusting the
    // announced count; for a map it is the number of pairs.
    return qsizetype(qMin<quint64>(h.value, quint64(remaining())));
}

// Both paths check each length against remaining() before making a view, and every piece is a view
// into the input.
template <typename Piece> void CborInput::readString(quint8 major, QStringView what, Piece&& piece) {
    const Head h = head();
    consumed();
    if (!h.indefinite) {
        if (h.value > quint64(remaining() - h.size))
            truncated(what, h.value);
        piece(QByteArrayView(m_pos + h.size, qsizetype(h.value)));
        m_pos += h.size + qsizetype(h.value);
        return;
    }
    // Chunks of the same major type with definite lengths, up to the break code.
    m_pos += h.size;
    for (;;) {
        if (m_pos >= m_end)
            fail(QStringLiteral("truncated input: %1 is not closed").arg(what));
        if (*m_pos == kBreak) {
            ++m_pos;
            return;
        }
        const Head chunk = head();
        // Chunks must share the string's major type and have definite lengths, as RFC 8949
        // requires; a nested indefinite chunk or a byte chunk inside a text fails.
        if (chunk.major != major || chunk.indefinite)
            fail(QStringLiteral("invalid CBOR (bad chunk in %1)").arg(what));
        if (chunk.value > quint64(remaining() - chunk.size))
            truncated(what, chunk.value);
        piece(QByteArrayView(m_pos + chunk.size, qsizetype(chunk.value)));
        m_pos += chunk.size + qsizetype(chunk.value);
    }
}

QString CborInput::text(QStringView what) {
    if (type() != CborType::Text)
        wrongType(u"text", what);
    QString out;
    const char* start = m_pos;
    // On invalid UTF-8, m_pos goes back to the string's start, so the reported offset points at
    // the string rather than past a chunk.
    readString(kMajorText, what, [&](QByteArrayView utf8) {
        if (!utf8.isValidUtf8()) {
            m_pos = start;
            fail(QStringLiteral("invalid CBOR (invalid UTF-8 in %1)").arg(what));
        }
        if (out.isEmpty())
            out = QString::fromUtf8(utf8);
        else
            out += QString::fromUtf8(utf8);
    });
    // An empty text is a text, not a null string.
    if (out.isNull())
        out = QStringLiteral("");
    return out;
}

// A text in one piece comes back as a view into the input with no copy; only when a second chunk
// arrives are the first piece and every later one copied into storage, and the result then views
// storage.
QByteArrayView CborInput::utf8(QStringView what, QByteArray& storage) {
    if (type() != CborType::Text)
        wrongType(u"text", what);
    QByteArrayView view;
    int pieces = 0;
    const char* start = m_pos;
    readString(kMajorText, what, [&](QByteArrayView piece) {
        if (!piece.isValidUtf8()) {
            m_pos = start;
            fail(QStringLiteral("invalid CBOR (invalid UTF-8 in %1)").arg(what));
        }
        if (++pieces == 1) {
            view = piece;
            return;
        }
        if (pieces == 2)
            storage = view.toByteArray();
        storage.append(piece);
    });
    return pieces > 1 ? QByteArrayView(storage) : view;
}

QByteArray CborInput::bytes(QStringView what) {
    if (type() != CborType::Bytes)
        wrongType(u"bytes", what);
    // Starts from "" rather than a default QByteArray, so an empty byte string gives an empty,
    // non-null array.
    QByteArray out("");
    readString(kMajorBytes, what, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}

// Example: 0x18 0x64 reads 100 and 0x38 0x63 reads -1 - 99 = -100.
qint64 CborInput::integer(QStringView what) {
    if (type() != CborType::Integer)
        wrongType(u"integer", what);
    const Head h = head();
    // Arguments above the largest qint64 fail for both signs, so a negative integer reaches at
    // most -1 - (2^63 - 1), the smallest qint64.
    if (h.value > quint64(std::numeric_limits<qint64>::max()))
        fail(QStringLiteral("integer for %1 is out of the 64-bit range").arg(what));
    consumed();
    m_pos += h.size;
    // A negative integer's argument n stands for -1 - n.
    return h.major == kMajorUnsigned ? qint64(h.value) : -1 - qint64(h.value);
}

int CborInput::integer32(QStringView what) {
    const qint64 value = integer(what);
    // The range check runs after the integer is consumed, so the reported offset is the byte after
    // it.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(QStringLiteral("%1 for %2 is out of range").arg(value).arg(what));
    return int(value);
}

int CborInput::simple() {
    if (type() != CborType::Simple)
        wrongType(u"simple value", QStringView(u"value"));
    const Head h = head();
    // A two-byte simple value below 32 is invalid in RFC 8949: 0xf8 0x14 for false fails, and only
    // 0xf4 is accepted.
    if (h.info == 24 && h.value < 32)
        fail(QStringLiteral("invalid CBOR (simple value %1 in two bytes)").arg(h.value));
    consumed();
    m_pos += h.size;
    return int(h.value);
}

bool CborInput::boolean(QStringView what) {
    // Only the one-byte forms 0xf4 (20, false) and 0xf5 (21, true) pass, since an info under 24 is
    // the value itself.
    if (type() != CborType::Simple || (head().value != 20 && head().value != 21) || head().info >= 24)
        wrongType(u"true or false", what);
    return simple() == 21;
}

bool CborInput::takeNull() {
    // Only the single byte 0xf6 counts as null; anything else stays in place and false is
    // returned.
    if (type() != CborType::Simple || head().info != 22)
        return false;
    simple();
    return true;
}

double CborInput::real(QStringView what) {
    const CborType t = type();
    // An integer is converted to double, so magnitudes above 2^53 can lose precision.
    if (t == CborType::Integer)
        return double(integer(what));
    if (t != CborType::Float)
        wrongType(u"number", what);
    const Head h = head();
    consumed();
    m_pos += h.size;
    switch (h.info) {
    case 25: {
        // Half precision, decoded as RFC 8949 shows.
        const int bits = int(h.value);
        // Example: bits 0x3c00 give exponent 15 and mantissa 0, so ldexp(1024, -10) = 1.0;
        // exponent 0 gives subnormals, and 31 gives infinity or NaN.
        const int exponent = (bits >> 10) & 0x1f;
        const int mantissa = bits & 0x3ff;
        double value = 0;
        if (exponent == 0)
            value = std::ldexp(mantissa, -24);
        else if (exponent != 31)
            value = std::ldexp(mantissa + 1024, exponent - 25);
        else
            value = mantissa == 0 ? std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::quiet_NaN();
        return (bits & 0x8000) != 0 ? -value : value;
    }
    case 26: {
        // The argument holds the IEEE 754 bits, and memcpy reinterprets them as a float.
        const quint32 bits = quint32(h.value);
        float single;
        std::memcpy(&single, &bits, sizeof bits);
        return double(single);
    }
    default: {
        double value;
        std::memcpy(&value, &h.value, sizeof value);
        return value;
    }
    }
}

quint64 CborInput::tag() {
    if (type() != CborType::Tag)
        wrongType(u"tag", QStringView(u"value"));
    const Head h = head();
    // The tagged element that follows is the one its container counts.
    m_pos += h.size;
    return h.value;
}

// level grows for tags as well as containers, so a long chain of tags also hits the nesting limit.
void CborInput::skipValue(int level) {
    if (level > kMaxNesting)
        fail(QStringLiteral("nesting deeper than %1 levels").arg(kMaxNesting));
    switch (type()) {
    case CborType::Integer:
        integer(u"skipped value");
        return;
    case CborType::Bytes:
        // Bytes are skipped without copying; a text goes through text() and so is still checked
        // for valid UTF-8.
        readString(kMajorBytes, u"skipped value", [](QByteArrayView) {});
        return;
    case CborType::Text:
        text(u"skipped value");
        return;
    case CborType::Float:
        real(u"skipped value");
        return;
    case CborType::Simple:
        simple();
        return;
    case CborType::Tag:
        tag();
        skipValue(level + 1);
        return;
    case CborType::Array:
    case CborType::Map: {
        const bool isMap = type() == CborType::Map;
        enter(isMap ? CborType::Map : CborType::Array, isMap ? u"map" : u"array", u"skipped value");
        while (hasNext())
            skipValue(level + 1);
        leave();
        return;
    }
    case CborType::End:
        break;
    }
    // Reached only at End, where there is no element to skip.
    fail(QStringLiteral("invalid CBOR (an element is missing)"));
}

void CborInput::skip() {
    // Starts from the current depth, so skipping shares the same kMaxNesting limit as enter().
    skipValue(depth());
}

// Called after the top-level item: fails if a container is still open or if any bytes follow the
// item.
void CborInput::expectEnd() {
    if (!m_stack.isEmpty())
        fail(QStringLiteral("unfinished container"));
    if (remaining() != 0)
        fail(QStringLiteral("%1 bytes follow the end of the item").arg(remaining()));
}

} // namespace nv::wire
