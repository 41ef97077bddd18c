/*
 * Accepts a code of 1 to kMaxAccountCodeLength characters, each an ASCII letter or digit.
 */
#include "AccountCode.h"

#include <algorithm>

namespace nv {

bool isValidAccountCode(const QString& code) {
    if (code.isEmpty() || code.size() > kMaxAccountCodeLength)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Raw UTF-16 ranges, so accented or full-width letters and digits fail.
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    });
}

} // namespace nv
