#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace nv {

class TData;
class TSystemFunctionRight;

/// The value list a drop-down box offers, chosen by the box's object name compared in upper case:
/// COMITEMTYPE 9991, COMITEMNAME 9992, COMINCTYPE 9993, COMDEPART 9994 (departments in scope), COMUSE
/// 9995, COMAREA 9996, any name containing COMBGEMPLOYEE 9997 (staff in scope), COMUNIT 9998, COMCLEAR
/// 9999. Every name but the staff one must match exactly. 0 for any other name.
int valueListNumber(const QString& boxName);

/// The query of list `number`: the departments or the staff in the data scope of `right` for 9994
/// and 9997, the values of zc_Project with that Pid, sorted by Name, for the others.
QString valueListQuery(int number, TSystemFunctionRight& right);

/// Replaces `choices` by the first column of every row of `sql`, in result order. Runs on the data
/// module's Tmp and closes it. Server refusals reach the caller as wire::RemoteError.
void FillFromQuery(QStringList& choices, TData& data, const QString& sql);
/// The same for the items of a drop-down box.
void FillFromQuery(QComboBox& box, TData& data, const QString& sql);

/// Fills the box with the value list its name selects, once: a box that already has choices, or
/// whose name selects no list, is left as it is.
void FillValueList(QComboBox& box, TData& data, TSystemFunctionRight& right);
/// The same with the process's data module and data scope (those of the running main window).
/// Throws ClientError when there is no logged-in session.
void FillValueList(QComboBox& box);

} // namespace nv
