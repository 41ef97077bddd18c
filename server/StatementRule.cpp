/*
 * Applies the statement rule and writes the statement log for gated databases.
 */
#include "StatementRule.h"

#include "ServerMessages.h"
#include "StatementLog.h"
#include "engine/EngineError.h"

namespace nv {

bool statementAllowed(const QString& sql) {
    const QString upper = sql.toUpper();
    // E.g. "update t where x=1" is refused, while "update t where offset=1" passes because OFFSET
    // contains SET.
    return !(upper.startsWith(QLatin1String("UPDATE")) && !upper.contains(QLatin1String("SET")));
}

void CnWillExecute(const QString& sql, StatementLog& log) {
    if (!statementAllowed(sql)) {
        log.logRefused(sql);
        throw EngineError(msg::statementCancelled(), errc::statementRefused);
    }
    log.logStatement(sql);
}

void StatementGate::admit(const QString& sql) const {
    if (m_log)
        CnWillExecute(sql, *m_log);
}

} // namespace nv
