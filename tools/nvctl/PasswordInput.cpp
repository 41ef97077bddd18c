#include "PasswordInput.h"

#include "CommandLine.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace nv::nvctl {

namespace {

// The terminal settings to restore when a signal ends the program while echo is off. Written before
// the handlers are installed and only read by them.
termios g_savedTerminal;

constexpr int kRestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreTerminalAndDie(int signal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal); // async-signal-safe
    std::signal(signal, SIG_DFL);
    raise(signal);
}

/// Echo of the terminal on standard input switched off for its lifetime; a signal that ends the
/// program meanwhile switches it on first.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = restoreTerminalAndDie;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kRestoredSignals); ++i)
            sigaction(kRestoredSignals[i], &action, &m_previous[i]);
        termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL; // the Enter key still ends the line visibly
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
        for (size_t i = 0; i < std::size(kRestoredSignals); ++i)
            sigaction(kRestoredSignals[i], &m_previous[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    struct sigaction m_previous[std::size(kRestoredSignals)] = {};
    bool m_active = false;
};

/// One line from standard input without its line end; false when input ended before any line end
/// and nothing was read.
bool readLine(QByteArray& line) {
    char c = 0;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return !line.isEmpty();
        if (c == '\n')
            break;
        line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

} // namespace

bool canAskOnTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

QString askPassword(const QString& prompt) {
    if (!canAskOnTerminal())
        throw CommandFailure(QStringLiteral("standard input is no terminal to type a password on"));
    writeErr(prompt);
    QByteArray line;
    bool complete = false;
    {
        const EchoOff echoOff;
        complete = readLine(line);
    }
    const QString password = QString::fromUtf8(line);
    line.fill('\0'); // no copy of the password stays in memory longer than needed
    if (!complete)
        throw CommandFailure(QStringLiteral("no password was typed"));
    return password;
}

QString passwordFromEnvironmentOrTerminal(const char* variable, const QString& prompt, const QString& what) {
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    if (!canAskOnTerminal())
        throw CommandFailure(
            QStringLiteral("no %1: set %2 or run from a terminal").arg(what, QString::fromLatin1(variable)));
    return askPassword(prompt);
}

} // namespace nv::nvctl
