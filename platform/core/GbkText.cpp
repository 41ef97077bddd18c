#include "GbkText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace nv {

namespace {

/// One converter from UTF-8 to GBK per thread, opened on first use and closed with the thread.
class GbkConverter {
public:
    GbkConverter() : m_cd(iconv_open("GBK", "UTF-8")) {}
    ~GbkConverter() {
        if (valid())
            iconv_close(m_cd);
    }
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    /// GBK bytes of `utf8`; a character GBK does not have is copied as its UTF-8 bytes.
    QByteArray convert(const QByteArray& utf8) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // GBK never needs more bytes than UTF-8 (ASCII 1:1, everything else 2 bytes for 2 to 4).
        QByteArray out(utf8.size() + 4, Qt::Uninitialized);
        char* in = const_cast<char*>(utf8.constData());
        size_t inLeft = size_t(utf8.size());
        char* to = out.data();
        size_t toLeft = size_t(out.size());
        auto reserve = [&](size_t more) {
            if (toLeft >= more)
                return;
            const qsizetype used = to - out.data();
            out.resize(out.size() + qsizetype(more) + 16);
            to = out.data() + used;
            toLeft = size_t(out.size() - used);
        };
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &to, &toLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                reserve(inLeft * 2);
                continue;
            }
            // EILSEQ or EINVAL: copy the offending UTF-8 sequence as it stands and go on after it.
            const auto lead = static_cast<unsigned char>(*in);
            size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            length = std::min(length, inLeft);
            reserve(length);
            std::memcpy(to, in, length);
            to += length;
            toLeft -= length;
            in += length;
            inLeft -= length;
        }
        out.truncate(to - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray gbkBytes(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII text is its own GBK encoding.
    if (ascii)
        return text.toLatin1();
    thread_local GbkConverter converter;
    const QByteArray utf8 = text.toUtf8();
    return converter.valid() ? converter.convert(utf8) : utf8;
}

int compareGbk(const QString& a, const QString& b) {
    const QByteArray x = gbkBytes(a);
    const QByteArray y = gbkBytes(b);
    const qsizetype common = std::min(x.size(), y.size());
    const int c = common > 0 ? std::memcmp(x.constData(), y.constData(), size_t(common)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

} // namespace nv
