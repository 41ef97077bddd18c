#include "LoginPolicy.h"

namespace nv {

namespace {

struct PreLoginRule {
    RequestKind kind;
    const char* name; ///< null: any name
};

/// Everything a connection may do before login; every other request waits for a successful Login.
/// Changes to the account-set list are further restricted to renames by the object itself.
constexpr PreLoginRule kPreLogin[] = {
    {RequestKind::Hello, nullptr},        {RequestKind::Bye, nullptr},
    {RequestKind::Call, "ConnectAct"},    {RequestKind::Call, "GetAccounts"},
    {RequestKind::Call, "GetServerDate"}, {RequestKind::Call, "GetServerDateTime"},
    {RequestKind::Call, "GetUsers"},      {RequestKind::Call, "Login"},
    {RequestKind::Call, "CreateAccount"}, {RequestKind::Call, "DeleteAccount"},
    {RequestKind::Open, "dspAccounts"},   {RequestKind::Fetch, "dspAccounts"},
    {RequestKind::Close, "dspAccounts"},  {RequestKind::Apply, "dspAccounts"},
};

} // namespace

bool allowedBeforeLogin(RequestKind kind, const QString& name) {
    for (const PreLoginRule& rule : kPreLogin) {
        if (rule.kind != kind)
            continue;
        if (!rule.name || name.compare(QLatin1String(rule.name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace nv
