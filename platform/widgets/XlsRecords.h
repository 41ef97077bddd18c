#pragma once

// Building blocks of a BIFF8 workbook stream (the "Workbook" stream inside an .xls file): records
// with their 4-byte headers, strings in BIFF8 form, and the shared string table with its CONTINUE
// records and index.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace nv::xls {

/// Record numbers used by the writer.
enum Record : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CODEPAGE = 0x0042,
    WINDOW1 = 0x003D,
    DATEMODE = 0x0022,
    FONT = 0x0031,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    EXTSST = 0x00FF,
    CONTINUE = 0x003C,
    DEFCOLWIDTH = 0x0055,
    COLINFO = 0x007D,
    DIMENSIONS = 0x0200,
    ROW = 0x0208,
    LABELSST = 0x00FD,
    WINDOW2 = 0x023E,
};

/// The largest record body; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;
/// The longest shared string that crosses at most one record boundary (a record's room after the
/// string header plus one CONTINUE record, in UTF-16 characters), which every reader can take.
constexpr int MaxSharedStringLength = 8192;

void putU8(QByteArray& out, quint8 value);
void putU16(QByteArray& out, quint16 value);
void putU32(QByteArray& out, quint32 value);
/// Overwrites 4 bytes at `position`.
void patchU32(QByteArray& out, qsizetype position, quint32 value);

/// Appends a record (header and body).
void putRecord(QByteArray& out, quint16 id, const QByteArray& body);

/// A string with an 8-bit length (sheet and font names): characters as Latin-1 when they all are,
/// else as UTF-16.
QByteArray shortString(const QString& text);

/// The workbook's shared string table: each distinct text once, cells refer to it by index.
class SharedStrings {
public:
    /// The index of `text`, added when new. Counts one use.
    quint32 add(const QString& text);
    quint32 uses() const { return m_uses; }
    qsizetype size() const { return m_strings.size(); }

    /// Appends the SST record (continued as needed) and its EXTSST index. `streamOffset` is where
    /// `out` begins in the workbook stream.
    void write(QByteArray& out, qsizetype streamOffset) const;

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_uses = 0;
};

} // namespace nv::xls
