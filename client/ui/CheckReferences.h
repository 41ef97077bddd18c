#pragma once

#include <QString>

class QWidget;

namespace nv {

class TData;

/// Before a delete: whether the record of `kind` (compared in upper case: "DEPT", "YHZ", "ITEMTYPE", …)
/// with key `key` is still referenced. When it is, the kind's message is shown in a warning box titled
/// "资料删除失败" and the result is true; false when the record may be deleted. Server refusals reach
/// the caller (the HP, CUST, CK and PUR kinds count inventory tables that the archive database does
/// not contain, so the server refuses them).
bool CheckReferences(TData& data, const QString& kind, const QString& key, QWidget* parent = nullptr);

} // namespace nv
