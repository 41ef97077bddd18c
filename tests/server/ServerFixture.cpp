/*
 * Helpers for server-core tests. ServerFixture opens main-object instances on an account set
 * without sockets, and the free functions build the wire requests and change rows that the socket
 * tests send as well. The request builders only copy their arguments into the request fields.
 * insertRow and modifyRow place each value by looking its key up with columnIndex, so every map
 * key must name a column of the list they are given.
 */
#include "ServerFixture.h"

namespace nv::test {

std::unique_ptr<TDatas> ServerFixture::connect(const QString& code) {
    auto datas = std::make_unique<TDatas>(context());
    // Any ConnectAct result other than 0 is turned into an EngineError that names the code, so a
    // test stops at the connect and not at some later call.
    if (datas->ConnectAct(QString(), code, QString(), QString()) != 0)
        throw EngineError(QStringLiteral("ConnectAct refused %1").arg(code));
    return datas;
}

std::unique_ptr<TDatas> ServerFixture::loginAsSys(const QString& code) {
    auto datas = connect(code);
    // Login's result is not checked here: SYS with an empty password is expected to succeed on a
    // fresh account set.
    datas->Login(QStringLiteral("SYS"), QString());
    return datas;
}

QVariant call(ServerObject& object, const QString& name, const QVariantList& args) {
    return object.call({name, args});
}

wire::OpenRequest openRequest(const QString& provider, const std::optional<QString>& sql, int packetRows) {
    wire::OpenRequest request;
    request.provider = provider;
    request.sql = sql;
    request.packetRows = packetRows;
    return request;
}

wire::ExecuteRequest executeRequest(const QString& provider, const QString& sql) {
    wire::ExecuteRequest request;
    request.provider = provider;
    request.sql = sql;
    return request;
}

int columnIndex(const ColumnList& columns, const QString& name) {
    // A linear scan where the first match wins, comparing without regard to case; for example
    // "itemno" finds a column named "ItemNO".
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

wire::ChangeRow insertRow(const ColumnList& columns, const QVariantMap& values) {
    wire::ChangeRow row;
    row.kind = wire::ChangeKind::Insert;
    // current gets one slot per column, so every column not named in `values` stays a null
    // QVariant.
    row.current.resize(columns.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.current[columnIndex(columns, it.key())] = it.value();
    return row;
}

wire::ChangeRow modifyRow(const ColumnList& columns, const wire::Row& original, const QVariantMap& changes) {
    wire::ChangeRow row;
    row.kind = wire::ChangeKind::Modify;
    row.original = original;
    // current starts as a copy of original and every changed flag starts false, so only the named
    // columns differ. With columns (ItemNO, ItemName, BZ) and changes {"BZ": "x"}, changed ends as
    // false, false, true.
    row.current = original;
    row.changed.fill(false, columns.size());
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const int i = columnIndex(columns, it.key());
        row.current[i] = it.value();
        row.changed[i] = true;
    }
    return row;
}

wire::ChangeRow deleteRow(const wire::Row& original) {
    wire::ChangeRow row;
    // A delete carries only the original row; current and changed are left empty.
    row.kind = wire::ChangeKind::Delete;
    row.original = original;
    return row;
}

wire::ApplyRequest applyRequest(const QString& provider, const ColumnList& columns,
                                QVector<wire::ChangeRow> rows, int maxErrors) {
    wire::ApplyRequest request;
    request.changes.provider = provider;
    request.changes.columns = columns;
    request.changes.rows = std::move(rows);
    // The header gives maxErrors a default of -1.
    request.maxErrors = maxErrors;
    return request;
}

} // namespace nv::test
