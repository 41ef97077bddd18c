#include "ShortDate.h"

#include <QLocale>
#include <QReadWriteLock>

namespace nv {

namespace {

// Set once at start-up and read from the user-interface thread; the lock only keeps a stray reader on
// another thread safe.
QReadWriteLock g_lock;
QString g_format;
bool g_set = false;

} // namespace

void SetShortDateFormat() {
    QWriteLocker locker(&g_lock);
    g_format = QStringLiteral("yyyy-MM-dd");
    g_set = true;
}

QString shortDateFormat() {
    QReadLocker locker(&g_lock);
    return g_set ? g_format : QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString formatShortDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    return date.toString(shortDateFormat());
}

QDate parseShortDate(const QString& text) {
    return QDate::fromString(text.trimmed(), shortDateFormat());
}

} // namespace nv
