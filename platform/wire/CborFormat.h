#pragma once

// The pieces of CBOR (RFC 8949) the hand-written reader and writer share, and the Qt value types
// that travel as CBOR integers. One list, so that the encoder, the decoder and the client's packed
// rows agree on what an integer is.

#include <QMetaType>
#include <QtGlobal>

namespace nv::wire::cbor {

// Major types: the top three bits of an item's initial byte.
constexpr quint8 kMajorUnsigned = 0;
constexpr quint8 kMajorNegative = 1;
constexpr quint8 kMajorBytes = 2;
constexpr quint8 kMajorText = 3;
constexpr quint8 kMajorArray = 4;
constexpr quint8 kMajorMap = 5;
constexpr quint8 kMajorTag = 6;
constexpr quint8 kMajorSimple = 7;

// Whole initial bytes of the simple values and markers a packet uses.
constexpr char kFalse = char(0xf4);
constexpr char kTrue = char(0xf5);
constexpr char kNull = char(0xf6);
constexpr char kUndefined = char(0xf7);
constexpr char kDouble = char(0xfb);
constexpr char kIndefiniteArray = char(0x9f);
constexpr char kBreak = char(0xff);

/// Signed integer value types (a QVariant holding one travels as a CBOR integer as it is).
constexpr bool isSignedIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

/// Unsigned integer value types (they travel as CBOR integers when they fit in 64 signed bits).
constexpr bool isUnsignedIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

/// Any integer value type, signed or unsigned.
constexpr bool isIntegerType(int typeId) {
    return isSignedIntegerType(typeId) || isUnsignedIntegerType(typeId);
}

} // namespace nv::wire::cbor
