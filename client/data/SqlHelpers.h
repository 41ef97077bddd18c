#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace nv {

class ClientDataSet;
class TData;

/// The first column of the first row of `sql`, run on a pooled dataset. Without a row: an empty text
/// when that column is a text (or memo) column, 0 when it is numeric or yes/no, null otherwise.
/// Server refusals reach the caller as wire::RemoteError.
QVariant QueryValue(TData& data, const QString& sql);

/// Runs a statement that returns no rows on a pooled dataset. True when it ran; false on any error,
/// which is swallowed here and nowhere else (the callers' statements are allowed to fail quietly).
bool ExecSql(TData& data, const QString& sql);

/// Runs several statements that return no rows in one transaction on the server, on the provider of
/// the pooled datasets: all take effect or none does. Unlike ExecSql nothing is swallowed: the first
/// failing statement's error reaches the caller as wire::RemoteError, and then no statement of the
/// batch has changed anything. An empty list does nothing.
void ExecSqlBatch(TData& data, const QStringList& statements);

/// Copies the first row of `sql` into fields of the target's current record: the k-th name of
/// `fieldNames` (separated by ";") gets the k-th column. The target is put into edit mode unless it is
/// being edited or inserted. Without a row and with `clearWhenEmpty`, the named numeric fields get 0
/// and the text fields an empty text. Returns 1 when a row was copied, 0 otherwise. Server refusals
/// reach the caller.
int FetchRowIntoFields(TData& data, const QString& sql, ClientDataSet& target, const QString& fieldNames,
                       bool clearWhenEmpty);

} // namespace nv
