#pragma once

#include <QString>
#include <optional>

namespace nv {

class TData;

/// The statement that counts the references to one record, and the message shown when it finds some.
struct ReferenceQuery {
    QString sql;
    QString message;
};

/// The reference statement for a kind of record ("HP", "HPLB", "CUST", "CK", "PUR", "ITEMTYPE", "DEPT",
/// "YHZ"; compared in upper case) and its key; none for any other kind. A key that stands in the
/// statement as a text literal is quoted with inner quotes doubled. A key that stands as a number is
/// inserted as it is when it is an integer, and quoted otherwise, so that no key changes what the
/// statement does.
///
/// The HP, CUST, CK and PUR statements count rows of inventory tables (CGSH, XSKD, KCPD, XSKDZB, ...)
/// that the archive database does not contain: the server refuses them with its "no such table" error.
std::optional<ReferenceQuery> referenceQuery(const QString& kind, const QString& key);

/// Runs the reference statement of `kind` on a pooled dataset and returns its message when any row of
/// the result counts more than 0 references; none when the record is free to delete or the kind is
/// unknown. Server refusals reach the caller. CheckReferences (which shows the message) builds on it.
std::optional<QString> FindReferences(TData& data, const QString& kind, const QString& key);

} // namespace nv
