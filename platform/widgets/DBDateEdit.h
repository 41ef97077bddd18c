#pragma once

#include "DBButtonEdit.h"

#include <QDate>

class QCalendarWidget;

namespace nv {

/// A date field's edit: the date is typed as yyyy-MM-dd (yyyy-M-d is taken too) or picked from a
/// calendar that the button drops down. An empty text writes null; a text that is no date is
/// refused with a message and nothing is stored. Date-time fields show and take the date part.
class DBDateEdit : public DBButtonEdit {
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    /// The date shown; invalid when the text is empty or no date.
    QDate date() const;

public slots:
    /// What choosing a day in the calendar does: shows the date and writes it to the field.
    void pickDate(const QDate& date);
    /// Drops the calendar down under the edit.
    void showCalendar();

protected:
    QString fieldText(const Field& field, bool forEditing) const override;
    QString checkedText(const QString& text) const override;

private:
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace nv
