#pragma once

#include <QString>

namespace nv {

class StatementLog;

/// The statement rule: a text whose first six characters, in upper case, are "UPDATE" and that
/// contains "SET" nowhere (also not inside another word) is malformed and must not run. Leading blanks
/// count, so " UPDATE x" passes.
bool statementAllowed(const QString& sql);

/// Runs before every statement on an account database: refuses a statement that the rule rejects
/// (logged as "Not Execute: " + text, then EngineError with msg::statementCancelled()), and logs
/// every other statement's text before it runs.
void CnWillExecute(const QString& sql, StatementLog& log);

/// Where statements of one database pass: through the rule and the log (account databases) or
/// straight through (the system database).
class StatementGate {
public:
    /// `log` null: statements pass unchecked and unlogged.
    explicit StatementGate(StatementLog* log) : m_log(log) {}

    /// Lets a statement through or throws EngineError; call it right before the statement runs.
    void admit(const QString& sql) const;

private:
    StatementLog* m_log;
};

} // namespace nv
