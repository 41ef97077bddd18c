#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace nv {

/// The lowest and highest number of approval levels.
inline constexpr int kMinAuditLevels = 1;
inline constexpr int kMaxAuditLevels = 10;

/// The name of approval level `level` (2 … 10): its Chinese numeral followed by "审" ("二审" … "十审").
QString auditLevelName(int level);

/// The statements that make the approval-level items of the rights tables follow `levels`: delete
/// every item whose index number begins with "04", then one "Bill" item per level from 2 to `levels`
/// (index "04" + k, item "Auditing" + (k + 1), the level's name) for k = 1 … levels − 1.
QStringList auditLevelStatements(int levels);

/// The margin texts shown for a stored page setup: top, bottom, left, right, header and footer as
/// stored when it has at least six comma-separated parts, the defaults otherwise.
QStringList marginsOfPageSetup(const QString& stored);
/// The page setup text of six margin texts, joined by "," as typed.
QString pageSetupOfMargins(const QStringList& margins);
/// The default margins: 1.5, 1.5, 1, 1, 0.5, 0.5.
QStringList defaultMargins();

/// The default date range of bill lists on this computer (section "CurrentWork" of SystemSet.ini).
struct BillDateRange {
    int itemIndex = 0; ///< 0 当日, 1 当月, 2 当日前, 3 时间由, 4 所有
    int day = 1;       ///< days for 当日前
    QDate dateA;       ///< the date right of "至"
    QDate dateB;       ///< the date left of "至"

    /// Reads the file; missing keys give their defaults (today for the dates).
    static BillDateRange read(const QString& iniPath, const QDate& today);
    /// Writes every key; returns false when the file could not be written.
    bool write(const QString& iniPath) const;
};

/// The path of SystemSet.ini below a program folder.
QString systemSetIniPath(const QString& programDir);

} // namespace nv
