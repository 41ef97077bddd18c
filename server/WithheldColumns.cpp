/*
 * Decides which table columns never leave the server by checking a fixed list case-insensitively,
 * and builds client-SQL engine settings that install that check as the protected-column test.
 */
#include "WithheldColumns.h"

namespace nv {

namespace {

struct Withheld {
    const char* table;
    const char* column;
};

constexpr Withheld kWithheld[] = {
    {"AppUser", "uPwdHash"},
};

} // namespace

bool isWithheldColumn(const QString& table, const QString& column) {
    for (const Withheld& withheld : kWithheld) {
        if (table.compare(QLatin1String(withheld.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(withheld.column), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

EngineSettings clientSqlSettings(EngineSettings settings) {
    // Every other field of the passed-in settings is kept; only the protection and the confinement
    // flag are set.
    settings.protectedColumn = isWithheldColumn;
    settings.confineClientSql = true;
    return settings;
}

} // namespace nv
