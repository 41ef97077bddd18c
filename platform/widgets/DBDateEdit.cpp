/*
 * Provides a button edit for dates. Date and DateTime field values show as yyyy-MM-dd, typed text
 * is accepted in year-month-day order, and blank text stands for null. The button opens a calendar
 * popup, and the date clicked there is written into the edit and handed to the link like typed
 * text.
 */
#include "DBDateEdit.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetMessages.h"

#include <QCalendarWidget>
#include <QToolButton>

namespace nv {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDate parseDate(const QString& text) {
    // The "yyyy-M-d" pattern accepts a month and day with or without leading zeros; checkedText
    // then rewrites the date in the two-digit kDateFormat.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
}

} // namespace

DBDateEdit::DBDateEdit(QWidget* parent) : DBButtonEdit(parent) {
    button()->setText(QStringLiteral("▾"));
    connect(this, &DBButtonEdit::buttonClicked, this, &DBDateEdit::showCalendar);
}

QDate DBDateEdit::date() const {
    return parseDate(text());
}

QString DBDateEdit::fieldText(const Field& field, bool forEditing) const {
    if (field.dataType() == FieldType::Date || field.dataType() == FieldType::DateTime)
        return field.isNull() ? QString() : field.asDateTime().date().toString(kDateFormat);
    return DBButtonEdit::fieldText(field, forEditing);
}

QString DBDateEdit::checkedText(const QString& text) const {
    // Blank text becomes a null string. Text that is not a date throws, naming the field's label,
    // or the field name when no field is bound.
    if (text.trimmed().isEmpty())
        return QString();
    const QDate date = parseDate(text);
    const Field* field = dataLink().field();
    if (!date.isValid())
        throw DataSetError(dsmsg::invalidDate(text, field ? field->displayLabel() : dataField()));
    return date.toString(kDateFormat);
}

void DBDateEdit::pickDate(const QDate& date) {
    if (isReadOnly() || !date.isValid())
        return;
    setText(date.toString(kDateFormat));
    if (!dataLink().userChanged())
        readField();
}

void DBDateEdit::showCalendar() {
    if (isReadOnly())
        return;
    // The calendar is built on first use as a popup child of the edit and is reused afterwards.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& date) {
            m_calendar->hide();
            pickDate(date);
        });
    }
    const QDate shown = date();
    // When the current text is not a valid date, the calendar opens on today.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace nv
