// A dataset filled locally (no server): what each edit leaves pending, navigation, bookmarks,
// locate, sorting, the record filter, calculated fields, the events struct and the observers.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QSignalSpy>
#include <QTest>

using namespace nv;

namespace {

// Builds a field definition. Size matters only for the text fields here (20, 50, 1), and kind
// defaults to a plain data field.
FieldDef def(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data) {
    FieldDef field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.kind = kind;
    return field;
}

// A null city is a null pointer, a missing birth date a default QDate and a missing score an
// invalid QVariant; each is written to its field as it stands.
struct Person {
    int id;
    const char* name;
    const char* city; // null: no city
    QDate born;
    QVariant score;
};

// The rows are chosen for the sort and locate cases. Names come in mixed case ("li", "an"). City
// "beijing" appears on 1 and 4, the same birth date on 1 and 3, and score 92.0 on 2 and 5. There
// are nulls in City (3), Born (4) and Score (3).
const Person kPeople[] = {
    {1, "Wang", "beijing", QDate(1990, 1, 2), 80.5},     {2, "li", "Shanghai", QDate(1985, 5, 6), 92.0},
    {3, "Zhao", nullptr, QDate(1990, 1, 2), QVariant()}, {4, "an", "beijing", QDate(), 75.0},
    {5, "Zhang", "Tianjin", QDate(2000, 12, 31), 92.0},
};

void declarePeople(ClientDataSet& dataSet) {
    dataSet.addFieldDef(def("ID", FieldType::Integer));
    dataSet.addFieldDef(def("Name", FieldType::Text, 20));
    dataSet.addFieldDef(def("City", FieldType::Text, 20));
    dataSet.addFieldDef(def("Born", FieldType::Date));
    dataSet.addFieldDef(def("Score", FieldType::Float));
}

/// Fills an open dataset with the five people and makes them rows "as received".
void fillPeople(ClientDataSet& dataSet) {
    // Each person is appended and posted, which logs an insert; the merge below turns all five
    // into received rows.
    for (const Person& person : kPeople) {
        dataSet.append();
        dataSet.fieldByName("ID").setValue(person.id);
        dataSet.fieldByName("Name").setValue(QString::fromUtf8(person.name));
        dataSet.fieldByName("City").setValue(person.city ? QVariant(QString::fromUtf8(person.city))
                                                         : QVariant());
        dataSet.fieldByName("Born").setValue(person.born);
        dataSet.fieldByName("Score").setValue(person.score);
        dataSet.post();
    }
    // After the merge changeCount() is 0 and the original values are the filled ones, so every
    // test starts from five unchanged rows with the first one current.
    dataSet.mergeChangeLog();
    dataSet.first();
}

std::unique_ptr<ClientDataSet> people() {
    auto dataSet = std::make_unique<ClientDataSet>(QStringLiteral("cdsPeople"));
    declarePeople(*dataSet);
    dataSet->createDataSet();
    fillPeople(*dataSet);
    return dataSet;
}

/// IDs of the visible rows in their order, read without moving.
QList<int> visibleIds(const ClientDataSet& dataSet) {
    // valueAt reads by visible position without moving or leaving edit. The helper therefore
    // reports the sorted and filtered order while the current record and state stay as they were.
    QList<int> ids;
    const int id = dataSet.fieldByName("ID").index();
    for (int row = 0; row < dataSet.recordCount(); ++row)
        ids.append(dataSet.valueAt(row, id).toInt());
    return ids;
}

/// Runs a little script of dataset operations separated by ";": append, insert, edit, post, cancel,
/// delete, next, first, merge, cancelupdates, "recno N", "set Field=Value".
void run(ClientDataSet& dataSet, const QString& script) {
    // Empty parts are skipped, so an empty script, as in the "as received" row of oldValue, does
    // nothing.
    for (const QString& raw : script.split(u';', Qt::SkipEmptyParts)) {
        const QString step = raw.trimmed();
        if (step == QLatin1String("append"))
            dataSet.append();
        else if (step == QLatin1String("insert"))
            dataSet.insert();
        else if (step == QLatin1String("edit"))
            dataSet.edit();
        else if (step == QLatin1String("post"))
            dataSet.post();
        else if (step == QLatin1String("cancel"))
            dataSet.cancel();
        else if (step == QLatin1String("delete"))
            dataSet.deleteRecord();
        else if (step == QLatin1String("next"))
            dataSet.next();
        else if (step == QLatin1String("first"))
            dataSet.first();
        else if (step == QLatin1String("merge"))
            dataSet.mergeChangeLog();
        else if (step == QLatin1String("cancelupdates"))
            dataSet.cancelUpdates();
        else if (step.startsWith(QLatin1String("recno ")))
            dataSet.setRecNo(step.mid(6).toInt());
        else if (step.startsWith(QLatin1String("set "))) {
            // The value after the first "=" is written as text, so "set ID=6" hands the field the
            // string "6".
            const QString assignment = step.mid(4);
            const qsizetype eq = assignment.indexOf(u'=');
            dataSet.fieldByName(assignment.left(eq)).setValue(assignment.mid(eq + 1));
        } else
            QTest::qFail(qPrintable(QStringLiteral("unknown step ") + step), __FILE__, __LINE__);
    }
}

QString kindsOf(const wire::ChangeSet& changes) {
    QString kinds;
    for (const wire::ChangeRow& row : changes.rows)
        kinds += row.kind == wire::ChangeKind::Insert ? u'I'
                                                      : (row.kind == wire::ChangeKind::Modify ? u'M' : u'D');
    return kinds;
}

/// Counts what a dataset tells its observers.
class Recorder : public DataSetObserver {
public:
    // total() counts every notification, one per field change; reset() clears all of them.
    int changed = 0;
    int moved = 0;
    int states = 0;
    QList<const Field*> fields;

    void onDataSetChanged() override { ++changed; }
    void onRecordMoved() override { ++moved; }
    void onFieldChanged(const Field* field) override { fields.append(field); }
    void onStateChanged() override { ++states; }
    int total() const { return changed + moved + states + int(fields.size()); }
    void reset() {
        changed = moved = states = 0;
        fields.clear();
    }
};

/// Stands for a control holding typed text that has not reached its field yet: writes it when the
/// dataset asks before a post (a text the field refuses stays pending and throws).
class PendingText : public DataSetObserver {
public:
    // Registers itself on construction and unregisters on destruction, so it must be destroyed
    // before its dataset.
    explicit PendingText(ClientDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.addObserver(this); }
    ~PendingText() override { m_dataSet.removeObserver(this); }

    QString field; ///< empty: nothing pending
    QString text;
    int asked = 0;
    QStringList* log = nullptr;

    // Every request is counted and logged, but the text is written only once. The field is cleared
    // after setText, so a later request finds nothing pending. If setText throws, the clear is
    // skipped and the text stays pending.
    void onUpdateRecord() override {
        ++asked;
        if (log)
            log->append(QStringLiteral("updateRecord"));
        if (field.isEmpty())
            return;
        m_dataSet.fieldByName(field).setText(text);
        field.clear();
    }
    void onDataSetChanged() override {}
    void onRecordMoved() override {}
    void onFieldChanged(const Field*) override {}
    void onStateChanged() override {}

private:
    ClientDataSet& m_dataSet;
};

} // namespace

class TestClientDataSet : public QObject {
    Q_OBJECT

private slots:
    // Each row starts from the five received rows. "insert+post before current" places ID 9 ahead
    // of the third record, giving 1, 2, 9, 3, 4, 5. "order of changes" deletes 5, edits 1 and
    // appends 7, so the log reads DMI and there are 5 - 1 + 1 = 5 rows.
    void pendingChanges_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("ids"); // visible ids afterwards, 0 for a new row
        QTest::newRow("append+post") << "append; set ID=6; set Name=New; post"
                                     << "I" << 6 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("insert+post before current") << "recno 3; insert; set ID=9; post"
                                                    << "I" << 6 << QList<int>{1, 2, 9, 3, 4, 5};
        QTest::newRow("edit+post") << "recno 2; edit; set Name=Li; post"
                                   << "M" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("edit+cancel") << "edit; set Name=X; cancel"
                                     << "" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("edit+post unchanged") << "edit; post"
                                             << "" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("delete of received row") << "recno 4; delete"
                                                << "D" << 4 << QList<int>{1, 2, 3, 5};
        QTest::newRow("delete of inserted row") << "append; set ID=6; post; delete"
                                                << "" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("edit of inserted row") << "append; set ID=6; post; edit; set Name=Again; post"
                                              << "I" << 6 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("cancel of append") << "append; set ID=6; cancel"
                                          << "" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("untouched append left by navigation") << "append; first"
                                                             << "" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("edit left by navigation posts") << "edit; set Name=W; next"
                                                       << "M" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("edit then delete") << "edit; set Name=W; post; delete"
                                          << "D" << 4 << QList<int>{2, 3, 4, 5};
        QTest::newRow("two edits one change") << "edit; set Name=A; post; edit; set City=c; post"
                                              << "M" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("order of changes")
            << "recno 5; delete; first; edit; set Name=B; post; append; set ID=7; post"
            << "DMI" << 5 << QList<int>{1, 2, 3, 4, 7};
        QTest::newRow("post in browse does nothing") << "post; post"
                                                     << "" << 5 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("delete while inserting cancels") << "append; set ID=6; delete"
                                                        << "" << 5 << QList<int>{1, 2, 3, 4, 5};
    }

    // Every script must end in Browse, so an insert or edit it leaves open fails the row.
    void pendingChanges() {
        QFETCH(QString, script);
        QFETCH(QString, kinds);
        QFETCH(int, records);
        QFETCH(QList<int>, ids);
        auto dataSet = people();
        run(*dataSet, script);
        QCOMPARE(dataSet->state(), DataSetState::Browse);
        QCOMPARE(dataSet->changeCount(), kinds.size());
        QCOMPARE(kindsOf(dataSet->changeSet()), kinds);
        QCOMPARE(dataSet->recordCount(), records);
        QCOMPARE(visibleIds(*dataSet), ids);
    }

    // A modify carries the values as first read and flags only what changed; a row edited and then
    // deleted is sent as a delete of its original values.
    void changeSetRows() {
        // Row 2 gets a modify whose only flag is City, column 2. Row 3 is renamed Zhou and then
        // deleted, so its single change is a delete holding the name as received, Zhao, not Zhou.
        auto dataSet = people();
        run(*dataSet, "recno 2; edit; set City=Hangzhou; post; recno 3; edit; set Name=Zhou; post; delete");
        const wire::ChangeSet changes = dataSet->changeSet();
        QCOMPARE(changes.columns.size(), 5);
        QCOMPARE(changes.columns[2].name, QStringLiteral("City"));
        QCOMPARE(changes.rows.size(), 2);
        const wire::ChangeRow& modify = changes.rows[0];
        QCOMPARE(modify.original[2].toString(), QStringLiteral("Shanghai"));
        QCOMPARE(modify.current[2].toString(), QStringLiteral("Hangzhou"));
        QCOMPARE(modify.changed, (QVector<bool>{false, false, true, false, false}));
        const wire::ChangeRow& removal = changes.rows[1];
        QCOMPARE(removal.kind, wire::ChangeKind::Delete);
        QCOMPARE(removal.original[1].toString(), QStringLiteral("Zhao"));
        QVERIFY(removal.current.isEmpty());
    }

    // The script touches record 1 twice, deletes ID 2 and inserts IDs 8 and 9. Yet only 4 changes
    // remain, because the second edit of record 1 joins its first modify. cancelUpdates drops them
    // all and brings back the received values and order.
    void cancelUpdatesRestores() {
        auto dataSet = people();
        run(*dataSet, "edit; set Name=Changed; post; recno 2; delete; recno 4; insert; set ID=8; post; "
                      "append; set ID=9; post; recno 1; edit; set City=x; post");
        QCOMPARE(dataSet->changeCount(), 4);
        dataSet->cancelUpdates();
        QCOMPARE(dataSet->changeCount(), 0);
        QCOMPARE(visibleIds(*dataSet), (QList<int>{1, 2, 3, 4, 5}));
        dataSet->first();
        QCOMPARE(dataSet->fieldByName("Name").asString(), QStringLiteral("Wang"));
        QCOMPARE(dataSet->fieldByName("City").asString(), QStringLiteral("beijing"));
        dataSet->next();
        QCOMPARE(dataSet->fieldByName("Name").asString(), QStringLiteral("li"));
    }

    // The error leaves the dataset in Browse. Once onEditError returns true the same failure is
    // swallowed, but deleteRecord on the empty dataset still throws.
    void editWithoutRecord() {
        ClientDataSet dataSet;
        declarePeople(dataSet);
        dataSet.createDataSet();
        try {
            dataSet.edit();
            QFAIL("edit without a record");
        } catch (const DataSetError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot perform this operation on an empty dataset"));
        }
        QCOMPARE(dataSet.state(), DataSetState::Browse);
        QStringList errors;
        dataSet.events().onEditError = [&](ClientDataSet&, const QString& message) {
            errors.append(message);
            return true;
        };
        dataSet.edit(); // swallowed by the handler
        QCOMPARE(errors.size(), 1);
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet.deleteRecord());
    }

    // The new row sits at position 0, before ID 1, with an invalid ID, while recordCount() stays
    // 5. A value set by onNewRecord does not mark the record modified, so leaving the record
    // cancels it. The appended record, once given an ID, posts and keeps the handler's City in its
    // insert.
    void newRecordHandler() {
        auto dataSet = people();
        int calls = 0;
        dataSet->events().onNewRecord = [&](ClientDataSet& ds) {
            ++calls;
            ds.fieldByName("City").setValue(QStringLiteral("default"));
        };
        dataSet->insert();
        QCOMPARE(calls, 1);
        QCOMPARE(dataSet->recordCount(), 5); // not a row yet, but in place for valueAt()
        QCOMPARE(dataSet->recNo(), 1);
        QVERIFY(!dataSet->valueAt(0, 0).isValid());
        QCOMPARE(dataSet->valueAt(1, 0).toInt(), 1);
        QCOMPARE(dataSet->fieldByName("City").asString(), QStringLiteral("default"));
        QVERIFY(!dataSet->modified());
        dataSet->next(); // untouched apart from the handler: cancelled
        QCOMPARE(dataSet->changeCount(), 0);
        dataSet->append();
        QCOMPARE(calls, 2);
        dataSet->fieldByName("ID").setValue(10);
        QVERIFY(dataSet->modified());
        dataSet->post();
        QCOMPARE(dataSet->changeCount(), 1);
        QCOMPARE(dataSet->changeSet().rows[0].current[2].toString(), QStringLiteral("default"));
    }

    // eof turns true only from a next() on the last record, so five steps are counted and recNo
    // stays 5. prior() on the first record sets bof, and last() sets eof at once. An empty dataset
    // is at both ends, with recNo 0 and null fields.
    void navigation() {
        auto dataSet = people();
        QVERIFY(dataSet->bof());
        QVERIFY(!dataSet->eof());
        QCOMPARE(dataSet->recNo(), 1);
        int steps = 0;
        while (!dataSet->eof()) {
            ++steps;
            dataSet->next();
        }
        QCOMPARE(steps, 5);
        QCOMPARE(dataSet->recNo(), 5);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 5);
        dataSet->prior();
        QVERIFY(!dataSet->eof());
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 4);
        dataSet->first();
        dataSet->prior();
        QVERIFY(dataSet->bof());
        QCOMPARE(dataSet->recNo(), 1);
        dataSet->last();
        QVERIFY(dataSet->eof());
        QCOMPARE(dataSet->recNo(), 5);
        dataSet->setRecNo(3);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 3);
        QVERIFY(!dataSet->bof() && !dataSet->eof());

        ClientDataSet empty;
        declarePeople(empty);
        empty.createDataSet();
        QVERIFY(empty.bof() && empty.eof() && empty.isEmpty());
        QCOMPARE(empty.recNo(), 0);
        QVERIFY(empty.fieldByName("ID").isNull());
    }

    // A bookmark outlives a change of order. It turns invalid when its row is deleted, valid again
    // when the delete is cancelled, and stays invalid once the dataset is closed.
    void bookmarks() {
        auto dataSet = people();
        dataSet->setRecNo(3);
        const Bookmark mark = dataSet->bookmark();
        dataSet->setIndexFieldNames(QStringLiteral("Name"));
        dataSet->first();
        QVERIFY(dataSet->bookmarkValid(mark));
        dataSet->gotoBookmark(mark);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 3);
        dataSet->deleteRecord();
        QVERIFY(!dataSet->bookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->gotoBookmark(mark));
        dataSet->cancelUpdates();
        QVERIFY(dataSet->bookmarkValid(mark));
        dataSet->close();
        QVERIFY(!dataSet->bookmarkValid(mark));
        dataSet->createDataSet();
        fillPeople(*dataSet); // the same row positions again, but another opening
        QVERIFY(!dataSet->bookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->gotoBookmark(mark));
    }

    // The usual walk that deletes some rows and steps over the others ends at the end.
    void deleteWhileWalking() {
        // deleteRecord makes the following row current, so the loop calls next() only on rows it
        // keeps. IDs 2 and 5 (score 92) and 3 (no score) go, giving one visit per row for 5 in
        // all. The cap of 20 stops a walk that never reaches the end.
        auto dataSet = people();
        int visits = 0;
        while (!dataSet->eof() && visits < 20) {
            ++visits;
            const QVariant score = dataSet->fieldByName("Score").value();
            if (!score.isValid() || score.toDouble() > 90)
                dataSet->deleteRecord();
            else
                dataSet->next();
        }
        QCOMPARE(visits, 5);
        QCOMPARE(visibleIds(*dataSet), (QList<int>{1, 4}));
        QCOMPARE(kindsOf(dataSet->changeSet()), QStringLiteral("DDD"));
    }

    // options is an int because the locate flags are combined with |; id 0 means no match. City
    // "beijing" with the shared birth date matches ID 1 only, since ID 4 has no birth date. "75"
    // and the date text match values of other types, and a null value finds the row with no city.
    void locate_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("id"); // 0: not found
        QTest::newRow("exact") << "Name" << QVariantList{"Zhao"} << 0 << 3;
        QTest::newRow("case matters") << "Name" << QVariantList{"zhao"} << 0 << 0;
        QTest::newRow("case-insensitive")
            << "Name" << QVariantList{"zhao"} << int(LocateCaseInsensitive) << 3;
        QTest::newRow("partial") << "Name" << QVariantList{"Zh"} << int(LocatePartialKey) << 3;
        QTest::newRow("partial case-insensitive")
            << "name" << QVariantList{"zHAN"} << int(LocatePartialKey | LocateCaseInsensitive) << 5;
        QTest::newRow("partial needs the start")
            << "Name" << QVariantList{"hao"} << int(LocatePartialKey) << 0;
        QTest::newRow("two fields") << "City;Born" << QVariantList{"beijing", QDate(1990, 1, 2)} << 0 << 1;
        QTest::newRow("number") << "Score" << QVariantList{92} << 0 << 2;
        QTest::newRow("number as text") << "Score" << QVariantList{"75"} << 0 << 4;
        QTest::newRow("null") << "City" << QVariantList{QVariant()} << 0 << 3;
        QTest::newRow("date as text") << "Born" << QVariantList{"2000-12-31"} << 0 << 5;
        QTest::newRow("missing") << "ID" << QVariantList{99} << 0 << 0;
    }

    // The current record is set to ID 2 first, so a failed locate can be seen to leave it there.
    void locate() {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, id);
        auto dataSet = people();
        dataSet->setRecNo(2);
        const bool found = dataSet->locate(fields, values, quint8(options));
        QCOMPARE(found, id != 0);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), id != 0 ? id : 2); // unchanged when not found
    }

    // Names without case give an, li, Wang, Zhang, Zhao. City puts the null first and keeps 1
    // before 4 for the shared "beijing". Born;Name puts the null date first and orders the shared
    // date by name, Wang before Zhao. The descending Score index keeps 2 before 5 for the equal 92
    // and puts the null last. "mixed index" sorts City down and Name up: Tianjin, Shanghai, then
    // an and Wang in beijing, then the null.
    void sorting_data() {
        QTest::addColumn<QString>("fieldNames");
        QTest::addColumn<QString>("indexFields"); // named index instead, when set
        QTest::addColumn<QString>("descFields");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("text ignoring case") << "Name"
                                            << ""
                                            << "" << QList<int>{4, 2, 1, 5, 3};
        QTest::newRow("nulls first, stable") << "City"
                                             << ""
                                             << "" << QList<int>{3, 1, 4, 2, 5};
        QTest::newRow("two fields") << "Born;Name"
                                    << ""
                                    << "" << QList<int>{4, 2, 1, 3, 5};
        QTest::newRow("numbers") << "Score"
                                 << ""
                                 << "" << QList<int>{3, 4, 1, 2, 5};
        QTest::newRow("descending index") << ""
                                          << "Score"
                                          << "Score" << QList<int>{2, 5, 1, 4, 3};
        QTest::newRow("mixed index") << ""
                                     << "City;Name"
                                     << "City" << QList<int>{5, 2, 4, 1, 3};
        QTest::newRow("received order") << ""
                                        << ""
                                        << "" << QList<int>{1, 2, 3, 4, 5};
    }

    void sorting() {
        QFETCH(QString, fieldNames);
        QFETCH(QString, indexFields);
        QFETCH(QString, descFields);
        QFETCH(QList<int>, ids);
        auto dataSet = people();
        // recNo must follow Zhao to its new position, for example first under the Score order,
        // where its null score leads.
        dataSet->setRecNo(3); // Zhao stays the current record
        if (!indexFields.isEmpty()) {
            dataSet->addIndexDef(QStringLiteral("idx"), indexFields, descFields);
            dataSet->setIndexName(QStringLiteral("idx"));
        } else {
            dataSet->setIndexFieldNames(fieldNames);
        }
        QCOMPARE(visibleIds(*dataSet), ids);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 3);
        QCOMPARE(dataSet->recNo(), int(ids.indexOf(3)) + 1);
    }

    // The grid title click: field-name sort and a named descending index take turns.
    void sortToggle() {
        // Field-name ordering and a named index exclude each other: setting one clears the other.
        // "iName" orders Name downwards, Zhao first and an last. An unknown name throws and keeps
        // the ordering already set.
        auto dataSet = people();
        dataSet->setIndexFieldNames(QStringLiteral("Name"));
        QVERIFY(!dataSet->hasIndexDef(QStringLiteral("iName")));
        dataSet->addIndexDef(QStringLiteral("iName"), QStringLiteral("Name"), QStringLiteral("Name"));
        dataSet->setIndexFieldNames(QString());
        dataSet->setIndexName(QStringLiteral("iName"));
        QCOMPARE(dataSet->indexFieldNames(), QString());
        QCOMPARE(visibleIds(*dataSet), (QList<int>{3, 5, 1, 2, 4}));
        dataSet->setIndexFieldNames(QStringLiteral("Name"));
        QCOMPARE(dataSet->indexName(), QString());
        QCOMPARE(visibleIds(*dataSet), (QList<int>{4, 2, 1, 5, 3}));
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->setIndexName(QStringLiteral("nope")));
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->setIndexFieldNames(QStringLiteral("Nope")));
        QCOMPARE(dataSet->indexFieldNames(), QStringLiteral("Name"));
    }

    // After a post the record moves to its sorted place and stays current. "an" renamed "zz" goes
    // last, so recNo is 5. The appended "b" sorts before "li" without regard to case and becomes
    // record 1.
    void sortedPost() {
        auto dataSet = people();
        dataSet->setIndexFieldNames(QStringLiteral("Name"));
        dataSet->first(); // "an"
        dataSet->edit();
        dataSet->fieldByName("Name").setValue(QStringLiteral("zz"));
        dataSet->post();
        QCOMPARE(visibleIds(*dataSet), (QList<int>{2, 1, 5, 3, 4}));
        QCOMPARE(dataSet->recNo(), 5);
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 4);
        dataSet->append();
        dataSet->fieldByName("ID").setValue(6);
        dataSet->fieldByName("Name").setValue(QStringLiteral("b"));
        dataSet->post();
        QCOMPARE(visibleIds(*dataSet), (QList<int>{6, 2, 1, 5, 3, 4}));
        QCOMPARE(dataSet->recNo(), 1);
    }

    // Rows go through the handler once setFiltered(true) is on. Its test is case-sensitive, so
    // giving ID 4 the city "Beijing" hides it right after the post. The appended "xian" row is
    // stored but never shown, and record 2 of the filtered view is ID 4.
    void filter() {
        auto dataSet = people();
        int calls = 0;
        dataSet->events().onFilterRecord = [&](ClientDataSet& ds) {
            ++calls;
            return ds.fieldByName("City").asString() == QLatin1String("beijing");
        };
        QCOMPARE(dataSet->recordCount(), 5); // no filter until filtered() is on
        dataSet->setFiltered(true);
        QVERIFY(calls >= 5);
        QCOMPARE(visibleIds(*dataSet), (QList<int>{1, 4}));
        QCOMPARE(dataSet->fieldByName("ID").asInteger(), 1);
        dataSet->append();
        dataSet->fieldByName("ID").setValue(6);
        dataSet->fieldByName("City").setValue(QStringLiteral("xian"));
        dataSet->post(); // stored, but hidden by the filter
        QCOMPARE(dataSet->changeCount(), 1);
        QCOMPARE(visibleIds(*dataSet), (QList<int>{1, 4}));
        dataSet->setRecNo(2);
        dataSet->edit();
        dataSet->fieldByName("City").setValue(QStringLiteral("Beijing")); // no longer passes
        dataSet->post();
        QCOMPARE(visibleIds(*dataSet), (QList<int>{1}));
        dataSet->setFiltered(false);
        QCOMPARE(visibleIds(*dataSet), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // Both kinds are filled by onCalcFields, also for rows read through valueAt without moving;
    // row 4 is Zhang, so NameLen is 5. Only the InternalCalc value is kept with the row and can
    // order it. After "li" becomes "Ouyang", lengths 2, 4, 4, 5, 6 give IDs 4, 1, 3, 5, 2, with
    // the tie broken by ID. A handler that writes a data field makes reading a calculated field
    // throw.
    void calculatedFields() {
        ClientDataSet dataSet;
        declarePeople(dataSet);
        dataSet.addFieldDef(def("Label", FieldType::Text, 50, FieldKind::Calculated));
        dataSet.addFieldDef(def("NameLen", FieldType::Integer, 0, FieldKind::InternalCalc));
        int calls = 0;
        dataSet.events().onCalcFields = [&](ClientDataSet& ds) {
            ++calls;
            ds.fieldByName("Label").setValue(ds.fieldByName("Name").asString() + u'/' +
                                             ds.fieldByName("City").asString());
            ds.fieldByName("NameLen").setValue(ds.fieldByName("Name").asString().size());
        };
        dataSet.createDataSet();
        fillPeople(dataSet);
        const int label = dataSet.fieldByName("Label").index();
        const int length = dataSet.fieldByName("NameLen").index();
        QCOMPARE(dataSet.fieldByName("Label").asString(), QStringLiteral("Wang/beijing"));
        QCOMPARE(dataSet.valueAt(1, label).toString(), QStringLiteral("li/Shanghai"));
        QCOMPARE(dataSet.valueAt(4, length).toInt(), 5);
        QCOMPARE(dataSet.recNo(), 1); // reading other rows does not move
        dataSet.next();
        QCOMPARE(dataSet.fieldByName("Label").asString(), QStringLiteral("li/Shanghai"));

        // Recomputed while the record is edited; the internal value is stored when it is posted.
        dataSet.edit();
        dataSet.fieldByName("Name").setValue(QStringLiteral("Liu"));
        QCOMPARE(dataSet.fieldByName("Label").asString(), QStringLiteral("Liu/Shanghai"));
        QCOMPARE(dataSet.valueAt(1, label).toString(), QStringLiteral("Liu/Shanghai"));
        dataSet.cancel();
        QCOMPARE(dataSet.fieldByName("Label").asString(), QStringLiteral("li/Shanghai"));
        dataSet.edit();
        dataSet.fieldByName("Name").setValue(QStringLiteral("Ouyang"));
        dataSet.post();
        QCOMPARE(dataSet.fieldByName("NameLen").asInteger(), 6);

        // Internal values sort; calculated ones cannot.
        dataSet.setIndexFieldNames(QStringLiteral("NameLen;ID"));
        QCOMPARE(visibleIds(dataSet), (QList<int>{4, 1, 3, 5, 2}));
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet.setIndexFieldNames(QStringLiteral("Label")));
        // A calcFields handler may not write data fields.
        dataSet.events().onCalcFields = [](ClientDataSet& ds) { ds.fieldByName("Name").setValue("x"); };
        dataSet.next();
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet.fieldByName("Label").value());
        QVERIFY(calls > 0);
    }

    // Saving, clearing and restoring all handlers of a dataset is a copy of its events struct.
    void eventsAreACopy() {
        // events() hands out the struct by reference, so assigning an empty DataSetEvents clears
        // every handler and assigning the saved copy brings them back. With them restored, an
        // append runs onNewRecord then afterScroll, the post runs beforePost, and first() runs
        // afterScroll.
        auto dataSet = people();
        QStringList log;
        dataSet->events().beforePost = [&](ClientDataSet&) { log.append("beforePost"); };
        dataSet->events().afterScroll = [&](ClientDataSet&) { log.append("afterScroll"); };
        dataSet->events().onNewRecord = [&](ClientDataSet&) { log.append("onNewRecord"); };
        const DataSetEvents saved = dataSet->events();
        dataSet->events() = DataSetEvents{};
        run(*dataSet, "append; set ID=6; post; next");
        QVERIFY(log.isEmpty());
        dataSet->events() = saved;
        run(*dataSet, "append; set ID=7; post; first");
        QCOMPARE(log, (QStringList{"onNewRecord", "afterScroll", "beforePost", "afterScroll"}));
    }

    // Observers hear a move, each state change and each field write. disableControls nests, so
    // only the second enable turns controls back on. Everything done meanwhile is reported as a
    // single onDataSetChanged.
    void observersAndDisabledControls() {
        auto dataSet = people();
        Recorder recorder;
        dataSet->addObserver(&recorder);
        dataSet->next();
        QCOMPARE(recorder.moved, 1);
        dataSet->edit();
        QCOMPARE(recorder.states, 1);
        dataSet->fieldByName("Name").setValue(QStringLiteral("x"));
        QCOMPARE(recorder.fields, (QList<const Field*>{&dataSet->fieldByName("Name")}));
        dataSet->post();
        QCOMPARE(recorder.states, 2);

        recorder.reset();
        dataSet->disableControls();
        dataSet->disableControls();
        run(*dataSet, "next; edit; set Name=y; post; append; set ID=9; post; first");
        dataSet->enableControls();
        QCOMPARE(recorder.total(), 0);
        QVERIFY(dataSet->controlsDisabled());
        dataSet->enableControls();
        QVERIFY(!dataSet->controlsDisabled());
        QCOMPARE(recorder.changed, 1);
        QCOMPARE(recorder.total(), 1);
        dataSet->removeObserver(&recorder);
        dataSet->next();
        QCOMPARE(recorder.total(), 1);
    }

    // Controls write their pending text first whenever the record is posted, also by navigation; a
    // text the field refuses fails the post before anything happens and the record stays in edit.
    void pendingTextBeforePost_data() {
        // stored is the display text after the post; a date typed without leading zeros shows with
        // them. The refused texts are a day the year does not have and a number with a trailing
        // letter; for these, stored is empty.
        QTest::addColumn<QString>("step"); // what posts the record
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // display text of the first row afterwards; empty: refused

        QTest::newRow("post") << "post"
                              << "Name"
                              << "typed"
                              << "typed";
        QTest::newRow("navigation") << "next"
                                    << "Name"
                                    << "typed"
                                    << "typed";
        QTest::newRow("append") << "append"
                                << "Born"
                                << "2024-3-5"
                                << "2024-03-05";
        QTest::newRow("refused date, post") << "post"
                                            << "Born"
                                            << "2023-02-29"
                                            << "";
        QTest::newRow("refused date, navigation") << "next"
                                                  << "Born"
                                                  << "2023-02-29"
                                                  << "";
        QTest::newRow("refused number, append") << "append"
                                                << "Score"
                                                << "12x"
                                                << "";
    }

    // The control's request comes before beforePost. A refused text throws before beforePost is
    // called, so the record stays in edit on row 1 with its old display text, and cancelling
    // leaves no change.
    void pendingTextBeforePost() {
        QFETCH(QString, step);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        auto dataSet = people();
        PendingText control(*dataSet);
        QStringList log;
        control.log = &log;
        dataSet->events().beforePost = [&](ClientDataSet&) { log.append(QStringLiteral("beforePost")); };
        const int index = dataSet->fieldByName(field).index();
        const QString before = dataSet->displayTextAt(0, index);
        // Nothing written yet: without the control's text the record would be cancelled, not posted.
        dataSet->edit();
        control.field = field;
        control.text = text;

        if (stored.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DataSetError, run(*dataSet, step));
            QCOMPARE(dataSet->state(), DataSetState::Edit);
            QCOMPARE(dataSet->recNo(), 1);
            QCOMPARE(dataSet->recordCount(), 5);
            QCOMPARE(log, QStringList{QStringLiteral("updateRecord")});
            QCOMPARE(dataSet->fieldByName(field).displayText(), before);
            dataSet->cancel();
            QCOMPARE(dataSet->changeCount(), 0);
            QCOMPARE(dataSet->displayTextAt(0, index), before);
        } else {
            run(*dataSet, step);
            QCOMPARE(log.mid(0, 2),
                     (QStringList{QStringLiteral("updateRecord"), QStringLiteral("beforePost")}));
            QCOMPARE(dataSet->changeCount(), 1);
            QCOMPARE(kindsOf(dataSet->changeSet()), QStringLiteral("M"));
            QCOMPARE(dataSet->displayTextAt(0, index), stored);
        }
    }

    // Only a record being edited is asked for, and not while controls are disabled (they do not show
    // the record then); a data source passes the request on as updateData() and fails the post with
    // what a receiver reports.
    void updateRecordRequests() {
        // In Browse, neither post(), updateRecord() nor a move asks the control, and while
        // controls are disabled an edit posts without asking. A DataSource turns each request into
        // one updateData signal. failUpdate from a receiver makes post() throw that error and keep
        // the record in edit, with updateFailed() false afterwards. A disabled source asks
        // nothing, so the next post goes through.
        auto dataSet = people();
        PendingText control(*dataSet);
        dataSet->post();
        dataSet->updateRecord();
        dataSet->next();
        QCOMPARE(control.asked, 0);

        dataSet->disableControls();
        run(*dataSet, "edit; set Name=a; post");
        dataSet->enableControls();
        QCOMPARE(control.asked, 0);

        DataSource source;
        source.setDataSet(dataSet.get());
        QSignalSpy requests(&source, &DataSource::updateData);
        run(*dataSet, "edit; set Name=b; post");
        QCOMPARE(control.asked, 1);
        QCOMPARE(requests.size(), 1);

        connect(&source, &DataSource::updateData, &source, [&source] {
            source.failUpdate(std::make_exception_ptr(DataSetError(QStringLiteral("不是日期"))));
        });
        dataSet->edit();
        dataSet->fieldByName("Name").setValue(QStringLiteral("c"));
        try {
            dataSet->post();
            QFAIL("the post went through");
        } catch (const DataSetError& error) {
            QCOMPARE(error.message(), QStringLiteral("不是日期"));
        }
        QCOMPARE(dataSet->state(), DataSetState::Edit);
        QVERIFY(!source.updateFailed());
        source.setEnabled(false); // a switched-off source has no controls to ask
        dataSet->post();
        QCOMPARE(dataSet->state(), DataSetState::Browse);
        QCOMPARE(dataSet->fieldByName("Name").asString(), QStringLiteral("c"));
    }

    // The value as last received stays the original through edits and posts of the row, until the
    // change is merged (then the merged values are "as received") or cancelled.
    void oldValue_data() {
        // An invalid old value stands for null: a row being inserted or just inserted has no
        // received value.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("old"); // invalid: null
        QTest::addColumn<QVariant>("current");

        QTest::newRow("as received") << ""
                                     << "Name" << QVariant("Wang") << QVariant("Wang");
        QTest::newRow("while editing") << "edit; set Name=Wu"
                                       << "Name" << QVariant("Wang") << QVariant("Wu");
        QTest::newRow("posted edit") << "edit; set Name=Wu; post"
                                     << "Name" << QVariant("Wang") << QVariant("Wu");
        QTest::newRow("two posted edits") << "edit; set Name=A; post; edit; set Name=B; post"
                                          << "Name" << QVariant("Wang") << QVariant("B");
        QTest::newRow("null as received") << "recno 3; edit; set City=Xian; post"
                                          << "City" << QVariant() << QVariant("Xian");
        QTest::newRow("being inserted") << "append; set Name=N"
                                        << "Name" << QVariant() << QVariant("N");
        QTest::newRow("inserted") << "append; set ID=6; set Name=N; post"
                                  << "Name" << QVariant() << QVariant("N");
        QTest::newRow("merged") << "edit; set Name=Wu; post; merge"
                                << "Name" << QVariant("Wu") << QVariant("Wu");
        QTest::newRow("cancelled updates") << "edit; set Name=Wu; post; cancelupdates"
                                           << "Name" << QVariant("Wang") << QVariant("Wang");
    }

    // Null-ness and text are compared separately because a null QVariant and an empty string have
    // the same text.
    void oldValue() {
        QFETCH(QString, script);
        QFETCH(QString, field);
        QFETCH(QVariant, old);
        QFETCH(QVariant, current);
        auto dataSet = people();
        run(*dataSet, script);
        const Field& target = dataSet->fieldByName(field);
        QCOMPARE(target.value().isNull(), current.isNull());
        QCOMPARE(target.value().toString(), current.toString());
        QCOMPARE(target.oldValue().isNull(), old.isNull());
        QCOMPARE(target.oldValue().toString(), old.toString());
    }

    // Calculated fields that depend on more than the row are computed again on request, for every
    // row, and the observers hear of those fields alone.
    void refreshCalcFields() {
        // Region looks up the current City in a map the test changes later; Shanghai has no entry
        // at first, so row 1's Region is empty. After the map changes, the computed values remain
        // until refreshCalcFields(). That call recomputes every row and reports only Region to
        // observers.
        ClientDataSet dataSet;
        declarePeople(dataSet);
        dataSet.addFieldDef(def("Region", FieldType::Text, 20, FieldKind::Calculated));
        QHash<QString, QString> regions{{QStringLiteral("beijing"), QStringLiteral("华北")}};
        dataSet.events().onCalcFields = [&](ClientDataSet& ds) {
            ds.fieldByName("Region").setValue(regions.value(ds.fieldByName("City").asString()));
        };
        dataSet.refreshCalcFields(); // closed: nothing to do
        dataSet.createDataSet();
        fillPeople(dataSet);
        Field& region = dataSet.fieldByName("Region");
        QCOMPARE(region.asString(), QStringLiteral("华北"));
        QCOMPARE(dataSet.valueAt(1, region.index()).toString(), QString());

        regions.insert(QStringLiteral("beijing"), QStringLiteral("京"));
        regions.insert(QStringLiteral("Shanghai"), QStringLiteral("华东"));
        QCOMPARE(region.asString(), QStringLiteral("华北")); // kept until asked
        Recorder recorder;
        dataSet.addObserver(&recorder);
        dataSet.refreshCalcFields();
        QCOMPARE(region.asString(), QStringLiteral("京"));
        QCOMPARE(dataSet.valueAt(1, region.index()).toString(), QStringLiteral("华东"));
        QCOMPARE(recorder.fields, (QList<const Field*>{&region}));
        QCOMPARE(recorder.total(), 1);

        // While editing, the edited values are used and the edit goes on.
        dataSet.edit();
        dataSet.fieldByName("City").setValue(QStringLiteral("Shanghai"));
        QCOMPARE(region.asString(), QStringLiteral("华东"));
        regions.insert(QStringLiteral("Shanghai"), QStringLiteral("沪"));
        dataSet.refreshCalcFields();
        QCOMPARE(dataSet.state(), DataSetState::Edit);
        QCOMPARE(region.asString(), QStringLiteral("沪"));
        dataSet.removeObserver(&recorder);
    }

    // The source forwards observer calls as signals, so next() gives one recordMoved. While the
    // source is disabled it emits nothing for the post and the move. Deleting the dataset detaches
    // it, leaving dataSet() null.
    void dataSource() {
        auto dataSet = std::make_unique<ClientDataSet>();
        declarePeople(*dataSet);
        dataSet->createDataSet();
        fillPeople(*dataSet);
        DataSource source;
        source.setDataSet(dataSet.get());
        QSignalSpy moved(&source, &DataSource::recordMoved);
        QSignalSpy values(&source, &DataSource::dataChanged);
        QSignalSpy states(&source, &DataSource::stateChanged);
        dataSet->next();
        QCOMPARE(moved.size(), 1);
        dataSet->edit();
        dataSet->fieldByName("City").setValue(QStringLiteral("c"));
        QCOMPARE(values.size(), 1);
        QCOMPARE(values[0][0].value<const nv::Field*>(), &dataSet->fieldByName("City"));
        source.setEnabled(false);
        dataSet->post();
        dataSet->next();
        QCOMPARE(moved.size(), 1);
        source.setEnabled(true);
        dataSet.reset();
        QCOMPARE(source.dataSet(), nullptr);
        QVERIFY(states.size() >= 2);
    }

    // A grid reads the record being edited from its edit buffer.
    void valueAtWhileEditing() {
        // The current row is read from the edit buffer while other rows keep their stored values.
        // A position past the last row gives an invalid value, and cancel brings back "li".
        auto dataSet = people();
        dataSet->setRecNo(2);
        dataSet->edit();
        dataSet->fieldByName("Name").setValue(QStringLiteral("edited"));
        const int name = dataSet->fieldByName("Name").index();
        QCOMPARE(dataSet->valueAt(1, name).toString(), QStringLiteral("edited"));
        QCOMPARE(dataSet->valueAt(0, name).toString(), QStringLiteral("Wang"));
        QCOMPARE(dataSet->displayTextAt(1, name), QStringLiteral("edited"));
        QVERIFY(!dataSet->valueAt(9, name).isValid());
        dataSet->cancel();
        QCOMPARE(dataSet->valueAt(1, name).toString(), QStringLiteral("li"));
    }

    // Code is an internal integer that copies Name, but only while inserting. "x1" cannot become
    // an integer, so the post fails; onPostError returning true swallows the error and the record
    // stays in Insert. With "12" the copy succeeds and the post completes.
    void postErrorHandler() {
        ClientDataSet dataSet;
        declarePeople(dataSet);
        dataSet.addFieldDef(def("Code", FieldType::Integer, 0, FieldKind::InternalCalc));
        dataSet.createDataSet();
        dataSet.events().onCalcFields = [](ClientDataSet& ds) {
            if (ds.state() == DataSetState::Insert)
                ds.fieldByName("Code").setValue(ds.fieldByName("Name").value());
        };
        QStringList errors;
        dataSet.events().onPostError = [&](ClientDataSet&, const QString& message) {
            errors.append(message);
            return true;
        };
        dataSet.append();
        dataSet.fieldByName("Name").setValue(QStringLiteral("x1"));
        dataSet.post(); // the internal value cannot be computed: the post fails, the handler swallows it
        QCOMPARE(errors.size(), 1);
        QCOMPARE(dataSet.state(), DataSetState::Insert);
        dataSet.fieldByName("Name").setValue(QStringLiteral("12"));
        dataSet.post();
        QCOMPARE(dataSet.state(), DataSetState::Browse);
        QCOMPARE(dataSet.fieldByName("Code").asInteger(), 12);
    }

    void declaredFieldsOutliveClose() {
        // Closing empties the rows but keeps the declared Field objects, at the same addresses and
        // with their display labels. Definitions can still be added while closed; addFieldDef on
        // an open dataset throws and adds nothing.
        auto dataSet = people();
        Field* name = &dataSet->fieldByName("Name");
        name->setDisplayLabel(QStringLiteral("姓名"));
        dataSet->close();
        QVERIFY(!dataSet->active());
        QCOMPARE(dataSet->fieldCount(), 5);
        QCOMPARE(&dataSet->fieldByName("Name"), name);
        QVERIFY(name->isNull());
        QCOMPARE(dataSet->recordCount(), 0);
        QCOMPARE(name->displayLabel(), QStringLiteral("姓名"));
        dataSet->addFieldDef(def("Extra", FieldType::Text, 1)); // declared while closed
        dataSet->createDataSet();
        QCOMPARE(dataSet->fieldCount(), 6);
        QVERIFY_THROWS_EXCEPTION(DataSetError, dataSet->addFieldDef(def("Late", FieldType::Text, 1)));
        QCOMPARE(dataSet->fieldCount(), 6);
    }
};

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
