#pragma once

// Passwords for nvctl: from an environment variable (scripts, tests) or typed on the terminal without
// echo. A password is never printed.

#include <QString>

namespace nv::nvctl {

/// Whether standard input is a terminal on which a password can be asked for.
bool canAskOnTerminal();

/// Writes `prompt` to standard error and reads one line from the terminal on standard input with echo
/// switched off (restored afterwards, also when the program is interrupted meanwhile). Throws
/// CommandFailure when standard input is no terminal or ends before a line was typed.
QString askPassword(const QString& prompt);

/// The value of the environment variable `variable` when it is set (also when empty); otherwise
/// askPassword(prompt). Throws CommandFailure "no password: set VARIABLE or run from a terminal" when
/// neither is possible; `what` replaces "password" in that message ("new password").
QString passwordFromEnvironmentOrTerminal(const char* variable, const QString& prompt,
                                          const QString& what = QStringLiteral("password"));

} // namespace nv::nvctl
