/*
 * Maps the object name of a drop-down box to a value-list number, turns that number into a query,
 * and fills the box from the first column of the query's result, using the data module's Tmp.
 * FillValueList chains these steps in the order name, number, query, fill, and skips boxes that
 * already have items or whose names select no list.
 */
#include "GetProjectValueUnit.h"

#include "client/data/ClientError.h"
#include "client/data/DataSetScope.h"
#include "client/data/Dm.h"
#include "client/session/GlobalUnit.h"
#include "client/session/SystemFunctionRightUnit.h"

#include <QComboBox>

namespace nv {

namespace {

// These two numbers read departments and staff; every other number in kNamedLists shares the
// zc_Project query.
constexpr int kDepartmentList = 9994;
constexpr int kStaffList = 9997;

struct NamedList {
    const char* name;
    int number;
};

constexpr NamedList kNamedLists[] = {
    {"COMITEMTYPE", 9991}, {"COMITEMNAME", 9992}, {"COMINCTYPE", 9993}, {"COMDEPART", kDepartmentList},
    {"COMUSE", 9995},      {"COMAREA", 9996},     {"COMUNIT", 9998},    {"COMCLEAR", 9999},
};

} // namespace

int valueListNumber(const QString& boxName) {
    // Upper-casing makes "comDepart" and "COMDEPART" select the same list.
    const QString name = boxName.toUpper();
    // Several staff boxes of one window carry suffixes ("ComBgEmployee_jy", "ComBgEmployee_jc").
    if (name.contains(QLatin1String("COMBGEMPLOYEE")))
        return kStaffList;
    // The match is exact and the first matching entry wins.
    for (const NamedList& list : kNamedLists)
        if (name == QLatin1String(list.name))
            return list.number;
    return 0;
}

// right.DeptSource() is inserted as the source of the department query, and right.GetDeptNames()
// is inserted into the staff query's IN list, so both lists follow the caller's data scope.
QString valueListQuery(int number, TSystemFunctionRight& right) {
    if (number == kDepartmentList)
        return QStringLiteral(" select MC from ") + right.DeptSource() + QStringLiteral(" order by MC ");
    if (number == kStaffList)
        return QStringLiteral(" select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in (") +
               right.GetDeptNames() + QStringLiteral(")") + QStringLiteral(" order by Y.XM ");
    // Number 9995 gives " select Name from zc_Project where Pid = 9995 order by Name ".
    return QStringLiteral(" select Name from zc_Project where Pid = ") + QString::number(number) +
           QStringLiteral(" order by Name ");
}

void FillFromQuery(QStringList& choices, TData& data, const QString& sql) {
    choices.clear();
    ClientDataSet& tmp = data.Tmp;
    // The guard is declared before Tmp is reopened, so Tmp is closed when the function returns.
    ClosingGuard closing(tmp);
    reopenWith(tmp, sql);
    for (tmp.first(); !tmp.eof(); tmp.next())
        choices.append(tmp.field(0).asString());
}

void FillFromQuery(QComboBox& box, TData& data, const QString& sql) {
    QStringList choices;
    // The list is filled before the box is cleared, so a query that throws leaves the box's old
    // items in place.
    FillFromQuery(choices, data, sql);
    box.clear();
    box.addItems(choices);
}

void FillValueList(QComboBox& box, TData& data, TSystemFunctionRight& right) {
    // A box that already has items is left alone, so calling this on every showing queries once
    // per box.
    if (box.count() > 0)
        return;
    const int number = valueListNumber(box.objectName());
    if (number == 0)
        return;
    FillFromQuery(box, data, valueListQuery(number, right));
}

void FillValueList(QComboBox& box) {
    TData* data = TData::instance();
    TGlobal* global = TGlobal::instance();
    if (!data || !global)
        throw ClientError(QStringLiteral("尚未登录，无法读取下拉列表的选项。"));
    FillValueList(box, *data, global->Right());
}

} // namespace nv
