/*
 * Encodes and decodes change sets as CBOR maps. writeChangeSet writes provider, columns and rows,
 * each row through writeChangeRow with only the parts its kind uses. readChangeSet reads keys in
 * any order, skipping unknown ones, and reads each row through readChangeRow, which checks its
 * parts against its kind. Column-count checks run only after the whole map is read, since
 * "columns" may follow "rows".
 */
#include "ChangeSetCodec.h"

#include "CborInput.h"
#include "ValueCodec.h"

namespace nv::wire {

namespace {

void writeChangeRow(QCborStreamWriter& out, const ChangeRow& row) {
    const bool hasOriginal = row.kind != ChangeKind::Insert;
    const bool hasCurrent = row.kind != ChangeKind::Delete;
    const bool hasChanged = row.kind == ChangeKind::Modify;
    // The map count must match the keys written: kind plus one per part. Example: a Modify writes
    // 4 entries, an Insert 2 (kind and current), a Delete 2 (kind and original).
    out.startMap(1 + quint64(hasOriginal) + quint64(hasCurrent) + quint64(hasChanged));
    out.append(QLatin1StringView("kind"));
    // The kind travels as its enum number, which readChangeRow checks against the range 0 to
    // Delete.
    out.append(qint64(row.kind));
    if (hasOriginal) {
        out.append(QLatin1StringView("original"));
        writeRow(out, row.original);
    }
    if (hasCurrent) {
        out.append(QLatin1StringView("current"));
        writeRow(out, row.current);
    }
    if (hasChanged) {
        out.append(QLatin1StringView("changed"));
        out.startArray(quint64(row.changed.size()));
        for (bool changed : row.changed)
            out.append(changed);
        out.endArray();
    }
    out.endMap();
}

const char* kindName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Insert:
        return "insert";
    case ChangeKind::Modify:
        return "modify";
    case ChangeKind::Delete:
        return "delete";
    }
    return "?";
}

// index is the row's position in "rows" and is used only in messages.
ChangeRow readChangeRow(CborInput& in, qsizetype index) {
    ChangeRow row;
    std::optional<qint64> kind;
    bool hasOriginal = false;
    bool hasCurrent = false;
    bool hasChanged = false;
    in.enterMap(u"change-set row");
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        if (key == u"kind") {
            kind = in.integer(u"\"kind\"");
        } else if (key == u"original") {
            row.original = readRow(in, u"\"original\"");
            hasOriginal = true;
        } else if (key == u"current") {
            row.current = readRow(in, u"\"current\"");
            hasCurrent = true;
        } else if (key == u"changed") {
            // Reserves from the checked hint before entering, because lengthHint() reads the head
            // at the current position.
            row.changed.reserve(in.lengthHint());
            in.enterArray(u"\"changed\"");
            while (in.hasNext())
                row.changed.append(in.boolean(u"\"changed\" flag"));
            in.leave();
            hasChanged = true;
        } else {
            // Unknown keys are skipped, so fields this reader does not know are ignored.
            in.skip();
        }
    }
    in.leave();

    if (!kind)
        in.lacks(QStringLiteral("change-set row %1").arg(index), "kind");
    // Negative numbers and numbers above Delete's are rejected before the cast, so row.kind stays
    // within 0 to Delete.
    if (*kind < 0 || *kind > qint64(ChangeKind::Delete))
        in.fail(QStringLiteral("change-set row %1 has the unknown kind %2").arg(index).arg(*kind));
    row.kind = ChangeKind(*kind);
    const bool wantOriginal = row.kind != ChangeKind::Insert;
    const bool wantCurrent = row.kind != ChangeKind::Delete;
    const bool wantChanged = row.kind == ChangeKind::Modify;
    // A part must be present exactly when the kind uses it: a missing part and an extra one both
    // fail, for example an Insert carrying "original".
    auto check = [&](bool has, bool want, const char* part) {
        if (has != want)
            in.fail(QStringLiteral("change-set row %1 (%2) %3 \"%4\"")
                        .arg(index)
                        .arg(QLatin1StringView(kindName(row.kind)),
                             want ? QStringLiteral("lacks") : QStringLiteral("must not carry"),
                             QLatin1StringView(part)));
    };
    check(hasOriginal, wantOriginal, "original");
    check(hasCurrent, wantCurrent, "current");
    check(hasChanged, wantChanged, "changed");
    return row;
}

} // namespace

void writeChangeSet(QCborStreamWriter& out, const ChangeSet& set) {
    // Three entries, matching the three keys written below.
    out.startMap(3);
    out.append(QLatin1StringView("provider"));
    const QByteArray provider = set.provider.toUtf8();
    out.appendTextString(provider.constData(), provider.size());
    out.append(QLatin1StringView("columns"));
    writeColumns(out, set.columns);
    out.append(QLatin1StringView("rows"));
    out.startArray(quint64(set.rows.size()));
    for (const ChangeRow& row : set.rows)
        writeChangeRow(out, row);
    out.endArray();
    out.endMap();
}

ChangeSet readChangeSet(CborInput& in) {
    ChangeSet set;
    bool hasProvider = false;
    bool hasColumns = false;
    bool hasRows = false;
    in.enterMap(u"change set");
    while (in.hasNext()) {
        const QString key = in.text(u"key");
        if (key == u"provider") {
            set.provider = in.text(u"change-set \"provider\"");
            hasProvider = true;
        } else if (key == u"columns") {
            set.columns = readColumns(in);
            hasColumns = true;
        } else if (key == u"rows") {
            set.rows.reserve(in.lengthHint());
            in.enterArray(u"change-set \"rows\"");
            while (in.hasNext())
                set.rows.append(readChangeRow(in, set.rows.size()));
            in.leave();
            hasRows = true;
        } else {
            in.skip();
        }
    }
    in.leave();
    // Checked after the map is left, so the keys may come in any order.
    if (!hasProvider)
        in.lacks(u"a change set", "provider");
    if (!hasColumns)
        in.lacks(u"a change set", "columns");
    if (!hasRows)
        in.lacks(u"a change set", "rows");
    // Every part a row carries has one entry per column, so the resolver may index by column.
    const qsizetype columnCount = set.columns.size();
    // Runs after every key is read, because "columns" may come after "rows". Example: 3 columns
    // and a Modify row with 2 "changed" flags fails.
    for (qsizetype i = 0; i < set.rows.size(); ++i) {
        const ChangeRow& row = set.rows[i];
        auto check = [&](qsizetype size, const char* part) {
            if (size != columnCount)
                in.fail(QStringLiteral("change-set row %1 has %2 \"%3\" entries for %4 columns")
                            .arg(i)
                            .arg(size)
                            .arg(QLatin1StringView(part))
                            .arg(columnCount));
        };
        if (row.kind != ChangeKind::Insert)
            check(row.original.size(), "original");
        if (row.kind != ChangeKind::Delete)
            check(row.current.size(), "current");
        if (row.kind == ChangeKind::Modify)
            check(row.changed.size(), "changed");
    }
    return set;
}

} // namespace nv::wire
