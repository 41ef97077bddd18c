/*
 * Pure helpers for the system settings: the names and item statements of approval levels, the
 * conversion between a stored page setup text and its six margin texts, and the default bill date
 * range kept in an INI file below the program folder.
 */
#include "SystemSetRules.h"

#include "client/data/SqlQuote.h"
#include "client/data/TextUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace nv {

QString auditLevelName(int level) {
    // The numeral routine knows one to nine; the tenth level is named here.
    const QString numeral = level == 10 ? QStringLiteral("十") : ChineseDigit(QString::number(level));
    return numeral + QStringLiteral("审");
}

QStringList auditLevelStatements(int levels) {
    QStringList statements{QStringLiteral("delete from Sys_FuncItem where Indexno like '04%' ")};
    // Example: levels 3 gives the delete plus inserts with index 041 and 042 for Auditing2 and
    // Auditing3; levels 1 or less gives the delete alone.
    for (int k = 1; k < levels; ++k)
        statements.append(
            QStringLiteral("insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
                           "Values('Bill',%1,%2,%3)")
                .arg(QuotedStr(QStringLiteral("04") + QString::number(k)),
                     QuotedStr(QStringLiteral("Auditing") + QString::number(k + 1)),
                     QuotedStr(auditLevelName(k + 1))));
    return statements;
}

QStringList defaultMargins() {
    return {QStringLiteral("1.5"), QStringLiteral("1.5"), QStringLiteral("1"),
            QStringLiteral("1"),   QStringLiteral("0.5"), QStringLiteral("0.5")};
}

QStringList marginsOfPageSetup(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char(','));
    // Empty or short text splits into fewer than six parts and falls back to the defaults; extra
    // parts are dropped, and no part is trimmed or checked as a number.
    if (parts.size() < 6)
        return defaultMargins();
    return parts.mid(0, 6);
}

QString pageSetupOfMargins(const QStringList& margins) {
    return margins.join(QLatin1Char(','));
}

BillDateRange BillDateRange::read(const QString& iniPath, const QDate& today) {
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("CurrentWork"));
    BillDateRange range;
    range.itemIndex = ini.value(QStringLiteral("ItemIndex"), 0).toInt();
    range.day = ini.value(QStringLiteral("Day"), 1).toInt();
    auto date = [&](const char* key) {
        const QDate value = QDate::fromString(ini.value(QString::fromLatin1(key)).toString(), Qt::ISODate);
        // A missing key, or text that is not an ISO date, gives today.
        return value.isValid() ? value : today;
    };
    range.dateA = date("DateA");
    range.dateB = date("DateB");
    return range;
}

bool BillDateRange::write(const QString& iniPath) const {
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("CurrentWork"));
    ini.setValue(QStringLiteral("ItemIndex"), itemIndex);
    ini.setValue(QStringLiteral("Day"), day);
    ini.setValue(QStringLiteral("DateA"), dateA.toString(Qt::ISODate));
    ini.setValue(QStringLiteral("DateB"), dateB.toString(Qt::ISODate));
    ini.endGroup();
    // sync writes the file before the status is read, so a failed write shows in the result.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString systemSetIniPath(const QString& programDir) {
    return QDir(programDir).filePath(QStringLiteral("System/SystemSet.ini"));
}

} // namespace nv
