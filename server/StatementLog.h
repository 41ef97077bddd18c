#pragma once

#include <QMutex>
#include <QString>
#include <functional>

namespace nv {

/// The server's statement log, shared by every connection: newest entry first, each entry followed by
/// CR LF CR LF and then the older text, the whole cut to its first kMaxLength characters.
/// Thread-safe; the lock is held only while an entry is put in front and the text is cut.
class StatementLog {
public:
    static constexpr int kMaxLength = 10240;

    /// Called with every new entry (after it is in the log), on the thread that added it. The host
    /// window or the headless server's standard output shows the log through it.
    using Listener = std::function<void(const QString& entry)>;

    /// Puts `entry` in front of the log.
    void append(const QString& entry);
    /// The entry of a statement that ran: its text as it reached the engine.
    void logStatement(const QString& sql) { append(sql); }
    /// The entry of a statement that the statement rule refused.
    void logRefused(const QString& sql) { append(QStringLiteral("Not Execute: ") + sql); }

    QString text() const;
    /// Empties the log (the log window's delete button).
    void clear();

    void setListener(Listener listener);

private:
    mutable QMutex m_mutex;
    QString m_text;
    Listener m_listener;
};

} // namespace nv
