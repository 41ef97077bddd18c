#include "XlsRecords.h"

#include <vector>

namespace nv::xls {

void putU8(QByteArray& out, quint8 value) {
    out.append(char(value));
}

void putU16(QByteArray& out, quint16 value) {
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    out.append(bytes, 2);
}

void putU32(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    out.append(bytes, 4);
}

void patchU32(QByteArray& out, qsizetype position, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out[position + i] = char((value >> (8 * i)) & 0xFF);
}

void putRecord(QByteArray& out, quint16 id, const QByteArray& body) {
    putU16(out, id);
    putU16(out, quint16(body.size()));
    out.append(body);
}

namespace {

bool isLatin1(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Appends characters [from, from + count) of `text`, one byte each (Latin-1) or two (UTF-16LE).
void putChars(QByteArray& out, const QString& text, qsizetype from, qsizetype count, bool wide) {
    const QChar* chars = text.constData() + from;
    if (!wide) {
        for (qsizetype i = 0; i < count; ++i)
            out.append(char(chars[i].unicode()));
        return;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t u = chars[i].unicode();
        const char bytes[2] = {char(u & 0xFF), char(u >> 8)};
        out.append(bytes, 2);
    }
}

// Writes a record whose body may exceed the record limit: the body goes on in CONTINUE records.
class ContinuedRecord {
public:
    ContinuedRecord(QByteArray& out, quint16 id) : m_out(out) { begin(id); }
    ~ContinuedRecord() { end(); }
    ContinuedRecord(const ContinuedRecord&) = delete;
    ContinuedRecord& operator=(const ContinuedRecord&) = delete;

    int room() const { return MaxRecordData - int(m_out.size() - m_bodyStart); }
    /// Offset of the next byte from the start of the current record, header included.
    int offsetInRecord() const { return int(m_out.size() - m_bodyStart) + 4; }
    QByteArray& out() { return m_out; }
    void next() {
        end();
        begin(CONTINUE);
    }

private:
    void begin(quint16 id) {
        putU16(m_out, id);
        putU16(m_out, 0);
        m_bodyStart = m_out.size();
    }
    void end() {
        const qsizetype length = m_out.size() - m_bodyStart;
        m_out[m_bodyStart - 2] = char(length & 0xFF);
        m_out[m_bodyStart - 1] = char(length >> 8);
    }

    QByteArray& m_out;
    qsizetype m_bodyStart = 0;
};

} // namespace

QByteArray shortString(const QString& text) {
    const QString cut = text.left(255);
    const bool wide = !isLatin1(cut);
    QByteArray out;
    putU8(out, quint8(cut.size()));
    putU8(out, wide ? 1 : 0);
    putChars(out, cut, 0, cut.size(), wide);
    return out;
}

quint32 SharedStrings::add(const QString& text) {
    ++m_uses;
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return *found;
    const quint32 index = quint32(m_strings.size());
    m_index.insert(text, index);
    m_strings.append(text);
    return index;
}

void SharedStrings::write(QByteArray& out, qsizetype streamOffset) const {
    // The index lists where every bucket-th string starts, in at most 128 buckets (one record).
    const int bucket = qMax(8, int((m_strings.size() + 127) / 128));
    struct Position {
        quint32 stream;
        quint16 inRecord;
    };
    std::vector<Position> positions;
    {
        ContinuedRecord record(out, SST);
        putU32(out, m_uses);
        putU32(out, quint32(m_strings.size()));
        for (qsizetype i = 0; i < m_strings.size(); ++i) {
            const QString& text = m_strings.at(i);
            const bool wide = !isLatin1(text);
            const int charSize = wide ? 2 : 1;
            // The 3-byte header and the first character are never split from each other. A string that
            // would cross more than one record boundary starts in a record of its own: some readers
            // (freexl) take the rest of a split string from the next record only.
            const qsizetype bytes = text.size() * charSize;
            const qsizetype firstPiece = record.room() - 3;
            if (firstPiece < (text.isEmpty() ? 0 : charSize) ||
                (bytes > firstPiece && bytes - firstPiece > MaxRecordData - 1))
                record.next();
            if (i % bucket == 0)
                positions.push_back({quint32(streamOffset + out.size()), quint16(record.offsetInRecord())});
            putU16(out, quint16(text.size()));
            putU8(out, wide ? 1 : 0);
            qsizetype done = 0;
            while (done < text.size()) {
                qsizetype fit = record.room() / charSize;
                if (fit == 0) {
                    // A string going on in a CONTINUE record repeats its option byte there.
                    record.next();
                    putU8(out, wide ? 1 : 0);
                    fit = record.room() / charSize;
                }
                const qsizetype count = qMin(fit, text.size() - done);
                putChars(out, text, done, count, wide);
                done += count;
            }
        }
    }
    QByteArray index;
    putU16(index, quint16(bucket));
    for (const Position& position : positions) {
        putU32(index, position.stream);
        putU16(index, position.inRecord);
        putU16(index, 0);
    }
    putRecord(out, EXTSST, index);
}

} // namespace nv::xls
