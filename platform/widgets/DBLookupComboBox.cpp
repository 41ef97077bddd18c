/*
 * Fills the combo box's own item model from the rows of a list dataset and ties the chosen item to
 * a key value. readList rebuilds the items whenever the list source signals a change, storing each
 * row's key on that row's first cell. selectKey then points the box at the row whose key matches
 * m_keyValue. The key comes in from the bound field through readField, or from setKeyValue. It
 * goes out through chooseItem, which stores it, lets the data link accept or refuse it, and emits
 * keyValueChanged.
 */
#include "DBLookupComboBox.h"

#include "MessageBox.h"
#include "dataset/DataSource.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <exception>

namespace nv {

namespace {

// Item data role on a row's first cell that holds that row's key, above Qt::UserRole so it does
// not clash with Qt's own roles.
constexpr int KeyRole = Qt::UserRole + 1;

// Only these types count as numbers for sameKey, so a numeric string such as "5" is compared as
// text.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

// Two null keys are not the same key, so callers that treat null as a value check for it
// themselves. Example: Int 5 and Double 5.0 compare as 5.0 == 5.0 and match. Int 5 and the string
// "5" fall to text and also match. Int 5 and "5.0" give "5" against "5.0" and do not match.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), m_link(this), m_items(new QStandardItemModel(this)) {
    setModel(m_items);
    setModelColumn(0);
    // updateData writes the stored key, not the shown text, into the bound field, and does nothing
    // while no field is found.
    m_link.updateData = [this] {
        if (Field* field = m_link.field())
            field->setValue(m_keyValue);
    };
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBLookupComboBox::readField);
    // activated comes only from the user choosing an item, so the key goes through chooseItem and
    // not through the index changes that selectKey also makes.
    connect(this, &QComboBox::activated, this, [this](int index) { chooseItem(index); });
}

void DBLookupComboBox::setListSource(DataSource* listSource) {
    if (m_listSource == listSource)
        return;
    // Only the old source's connections to this box are cut. A null new source leaves the list
    // empty after readList.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = listSource;
    if (m_listSource) {
        // Any row, state or data change of the list rebuilds the whole list.
        connect(m_listSource, &DataSource::rowsChanged, this, &DBLookupComboBox::readList);
        connect(m_listSource, &DataSource::stateChanged, this, &DBLookupComboBox::readList);
        connect(m_listSource, &DataSource::dataChanged, this, &DBLookupComboBox::readList);
    }
    readList();
}

void DBLookupComboBox::setKeyField(const QString& name) {
    m_keyField = name;
    readList();
}

void DBLookupComboBox::setListField(const QString& names) {
    m_listField = names;
    readList();
}

void DBLookupComboBox::setControlReadOnly(bool readOnly) {
    m_controlReadOnly = readOnly;
}

bool DBLookupComboBox::isReadOnly() const {
    if (m_controlReadOnly)
        return true;
    // A chooser without a bound field is never read-only because of the field.
    return !m_link.fieldName().isEmpty() && !m_link.canModify();
}

void DBLookupComboBox::readList() {
    // The items are rebuilt from scratch. The box stays empty, and selectKey clears the choice,
    // when the list is missing or inactive, the key field is not found, or no list names are
    // given.
    m_items->clear();
    ClientDataSet* list = m_listSource ? m_listSource->dataSet() : nullptr;
    // Example: "uCode;;uName" gives two names. A name that finds no field is dropped below.
    const QStringList names = m_listField.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const Field* key = list && list->active() ? list->findField(m_keyField) : nullptr;
    if (key && !names.isEmpty()) {
        QList<const Field*> shown;
        QStringList titles;
        for (const QString& name : names) {
            if (const Field* field = list->findField(name.trimmed())) {
                shown.append(field);
                titles.append(field->displayLabel());
            }
        }
        try {
            // The list needs every row; a lookup list is small (departments, groups, users).
            if (!list->allFetched())
                list->fetchAll();
        } catch (const std::exception& error) {
            // A failed fetch is shown to the user, and the list is built from the rows already
            // fetched.
            showStandardError(this, QString::fromStdString(error.what()));
        }
        // At least one column, so that every row has a first cell to carry its key even when no
        // named field was found.
        m_items->setColumnCount(qMax(1, int(shown.size())));
        m_items->setHorizontalHeaderLabels(titles);
        for (int row = 0; row < list->recordCount(); ++row) {
            QList<QStandardItem*> items;
            for (const Field* field : shown)
                items.append(new QStandardItem(list->displayTextAt(row, field->index())));
            // With no field found, each row is a blank item that still carries its key.
            if (items.isEmpty())
                items.append(new QStandardItem);
            items.first()->setData(list->valueAt(row, key->index()), KeyRole);
            m_items->appendRow(items);
        }
        // Several list fields drop down as a small table with titles and lines.
        if (shown.size() > 1 && !qobject_cast<QTableView*>(view())) {
            auto* table = new QTableView;
            table->verticalHeader()->hide();
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setShowGrid(true);
            table->horizontalHeader()->setStretchLastSection(true);
            setView(table);
        }
    }
    // Re-selects the current key among the new rows, since clearing the model lost the current
    // index.
    selectKey();
}

void DBLookupComboBox::readField() {
    // Without a bound field the box works as a plain chooser and keeps the key set through
    // setKeyValue or chooseItem.
    if (m_link.fieldName().isEmpty())
        return;
    const Field* field = m_link.field();
    const QVariant key = field ? field->value() : QVariant();
    // The key counts as changed unless both keys are null or sameKey matches them. Example: a
    // field value of 7 against a stored 7.0 is no change and emits nothing. Null against 7 is a
    // change.
    const bool changed = !(key.isNull() && m_keyValue.isNull()) && !sameKey(key, m_keyValue);
    m_keyValue = key;
    selectKey();
    if (changed)
        emit keyValueChanged(m_keyValue);
}

void DBLookupComboBox::selectKey() {
    // A linear search on the first-column key in which the first matching row wins. No match
    // leaves no current item (index -1).
    for (int row = 0; row < m_items->rowCount(); ++row) {
        if (sameKey(m_items->item(row, 0)->data(KeyRole), m_keyValue)) {
            setCurrentIndex(row);
            return;
        }
    }
    setCurrentIndex(-1);
}

// Emits no keyValueChanged and does not write the field.
void DBLookupComboBox::setKeyValue(const QVariant& key) {
    m_keyValue = key;
    selectKey();
}

void DBLookupComboBox::chooseItem(int index) {
    // An out-of-range index or a read-only box puts the display back on the stored key.
    if (index < 0 || index >= m_items->rowCount() || isReadOnly()) {
        selectKey();
        return;
    }
    const QVariant key = m_items->item(index, 0)->data(KeyRole);
    const QVariant previous = m_keyValue;
    // The new key is stored before the link is asked, so updateData, which writes m_keyValue, has
    // the new key to write.
    m_keyValue = key;
    setCurrentIndex(index);
    // When the link refuses, the previous key is restored and the field read again so the box
    // shows what the field holds. readField emits nothing if the field still equals the restored
    // key.
    if (!m_link.fieldName().isEmpty() && !m_link.userChanged()) {
        m_keyValue = previous;
        readField();
        return;
    }
    emit keyValueChanged(m_keyValue);
}

void DBLookupComboBox::showPopup() {
    // A read-only box never opens its list.
    if (isReadOnly())
        return;
    // Emitted before the table is measured, so the sizing below uses the rows as they are after
    // the handlers ran.
    emit aboutToDropDown();
    if (auto* table = qobject_cast<QTableView*>(view())) {
        table->resizeColumnsToContents();
        // The popup is as wide as both frames plus every column, and never narrower than the box.
        // Example: a frame of 1 with columns of 60 and 120 gives 182, so a 150-wide box gets a
        // 182-wide table.
        int width = table->frameWidth() * 2;
        for (int column = 0; column < m_items->columnCount(); ++column)
            width += table->columnWidth(column);
        table->setMinimumWidth(qMax(width, this->width()));
    }
    QComboBox::showPopup();
}

void DBLookupComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The base handling runs first, then the link is told the control was left.
    m_link.controlLeft(event);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        // An ignored key event goes on to the parent widget instead of changing the item.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event) {
    if (isReadOnly()) {
        // As with keys, the ignored wheel event goes to the parent, for example to scroll a form.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace nv
