/*
 * Evaluates the filter dialog's condition lines against a dataset's current record. Each line's
 * text form is parsed into link, field, operator and value. Operators 0 to 5 go through a
 * type-aware comparison that reads the operand as an integer, date, date-time or yes/no. Operators
 * 6 to 11 test the field's value as text. A program-wide store keeps the confirmed lines per
 * dataset key, and value suggestions walk the unfiltered dataset under a time budget.
 */
#include "FilterCore.h"

#include "dataset/ClientDataSet.h"
#include "dataset/FieldValue.h"

#include <QElapsedTimer>
#include <QSet>

namespace nv {

namespace {

int sign(qint64 difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

qint64 operandAsInteger(const QString& operand) {
    bool ok = false;
    // Surrounding spaces are ignored (" 12 " reads as 12). An empty or non-numeric operand throws,
    // which aborts the whole comparison.
    const qint64 number = operand.trimmed().toLongLong(&ok);
    if (!ok)
        throw FilterValueError(QStringLiteral("'%1' is not a valid integer value").arg(operand));
    return number;
}

QDate fieldDate(const QVariant& value) {
    // An empty date counts as the zero date, as a date field without value reads.
    if (!value.isValid() || value.isNull())
        return QDate(1899, 12, 30);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // Any other value is read from the first ten characters of its text, so a time part after the
    // date is dropped.
    QDate date;
    parseDateText(value.toString().left(10), date);
    return date;
}

QDateTime fieldDateTime(const QVariant& value) {
    // Null reads as midnight of the same zero date that fieldDate uses.
    if (!value.isValid() || value.isNull())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    QDateTime dateTime;
    parseDateTimeText(value.toString(), dateTime);
    return dateTime;
}

QDate operandAsDate(const QString& operand) {
    QDate date;
    if (!parseDateText(operand.trimmed(), date))
        throw FilterValueError(QStringLiteral("'%1' is not a valid date").arg(operand));
    return date;
}

QDateTime operandAsDateTime(const QString& operand) {
    QDateTime dateTime;
    // A date-time text is tried first. Otherwise the operand must be a plain date, taken at
    // midnight, and a failure there throws from operandAsDate.
    if (parseDateTimeText(operand.trimmed(), dateTime))
        return dateTime;
    return QDateTime(operandAsDate(operand), QTime(0, 0));
}

bool operandAsBoolean(const QString& operand) {
    // Only "False" reads as false; any other text counts as true.
    return operand.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

QString valueText(FieldType type, const QVariant& value, const QString& displayText) {
    // Null gives an empty text, so 始于, 止于 and 包含 fail for any non-empty operand. Yes/no gives the
    // same words that operandAsBoolean reads.
    if (!value.isValid() || value.isNull())
        return QString();
    if (type == FieldType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (type == FieldType::Text || type == FieldType::Memo)
        return value.toString();
    return displayText;
}

} // namespace

const std::vector<FilterOperator>& filterOperators() {
    // Built once, on the first call.
    static const std::vector<FilterOperator> operators{
        {0, QStringLiteral("等于")},  {1, QStringLiteral("不等于")},
        {2, QStringLiteral("大于")},  {3, QStringLiteral("大于或等于")},
        {4, QStringLiteral("小于")},  {5, QStringLiteral("小于或等于")},
        {6, QStringLiteral("始于")},  {7, QStringLiteral("并非起始于")},
        {8, QStringLiteral("止于")},  {9, QStringLiteral("并非结束于")},
        {10, QStringLiteral("包含")}, {11, QStringLiteral("不包含")},
    };
    return operators;
}

QString filterOperatorCaption(int code) {
    for (const FilterOperator& op : filterOperators()) {
        if (op.code == code)
            return op.caption;
    }
    return QString();
}

QList<int> operatorsOffered(FieldType type) {
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber:
    case FieldType::Float:
    case FieldType::Decimal:
    case FieldType::Date:
    case FieldType::DateTime:
        return {0, 1, 2, 3, 4, 5};
    case FieldType::Boolean:
        return {0, 1};
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }
    // Reached for a type value not listed above: no operator is offered.
    return {};
}

QString ConditionLine::toText() const {
    // The value is written as typed, without escaping. parse reads it back up to the last ";", so
    // a value holding ";" survives the round trip.
    return QStringLiteral("%1;%2;%3;%4;").arg(int(link)).arg(fieldName).arg(op).arg(value);
}

std::optional<ConditionLine> ConditionLine::parse(const QString& text) {
    const int first = text.indexOf(QLatin1Char(';'));
    const int second = first < 0 ? -1 : text.indexOf(QLatin1Char(';'), first + 1);
    const int third = second < 0 ? -1 : text.indexOf(QLatin1Char(';'), second + 1);
    // The closing ";" must come after the third one: "0;BH;10;" is rejected, while "0;BH;10;;"
    // gives an empty value.
    if (third < 0 || !text.endsWith(QLatin1Char(';')) || text.size() - 1 < third + 1)
        return std::nullopt;
    bool linkOk = false;
    bool opOk = false;
    ConditionLine line;
    const int link = text.left(first).toInt(&linkOk);
    line.fieldName = text.mid(first + 1, second - first - 1);
    line.op = text.mid(second + 1, third - second - 1).toInt(&opOk);
    line.value = text.mid(third + 1, text.size() - third - 2);
    if (!linkOk || !opOk || line.fieldName.isEmpty())
        return std::nullopt;
    // Any link number other than 0, such as 2, reads as Or.
    line.link = link == 0 ? FilterLink::And : FilterLink::Or;
    return line;
}

int compareFilterValue(FieldType type, const QVariant& value, const QString& displayText,
                       const QString& operand) {
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber: {
        // A null integer counts as 0. The operand is read on every call, so a bad operand throws
        // even for a null field.
        const qint64 number = (!value.isValid() || value.isNull()) ? 0 : value.toLongLong();
        return sign(number - operandAsInteger(operand));
    }
    case FieldType::Boolean: {
        const bool flag = value.isValid() && !value.isNull() && value.toBool();
        // Only equality is expressed: an unequal pair gives 1, never -1, so 小于 never holds for a
        // yes/no field.
        return flag == operandAsBoolean(operand) ? 0 : 1;
    }
    case FieldType::Date:
        // The difference is field minus operand: operand 2020-01-01 against field 2020-01-03 gives
        // 2, then 1, so 大于 holds.
        return sign(operandAsDate(operand).daysTo(fieldDate(value)));
    case FieldType::DateTime:
        return sign(operandAsDateTime(operand).msecsTo(fieldDateTime(value)));
    default:
        // Only the display text is trimmed; a trailing space typed in the operand changes the
        // result.
        return QString::localeAwareCompare(displayText.trimmed(), operand);
    }
}

bool filterOperatorHolds(int op, FieldType type, const QVariant& value, const QString& displayText,
                         const QString& operand) {
    if (op >= 0 && op <= 5) {
        // A FilterValueError from the comparison passes on to the caller.
        const int order = compareFilterValue(type, value, displayText, operand);
        switch (op) {
        case 0:
            return order == 0;
        case 1:
            return order != 0;
        case 2:
            return order > 0;
        case 3:
            return order >= 0;
        case 4:
            return order < 0;
        default:
            return order <= 0;
        }
    }
    // Codes 6 to 11 never throw, and the operand is used untrimmed.
    const QString text = valueText(type, value, displayText);
    switch (op) {
    case 6:
        return text.startsWith(operand, Qt::CaseSensitive);
    case 7:
        return !text.startsWith(operand, Qt::CaseSensitive);
    case 8:
        return text.endsWith(operand, Qt::CaseSensitive);
    case 9:
        return !text.endsWith(operand, Qt::CaseSensitive);
    case 10:
        return text.contains(operand, Qt::CaseSensitive);
    case 11:
        return !text.contains(operand, Qt::CaseSensitive);
    default:
        // Negative codes and codes above 11 land here.
        return false;
    }
}

bool recordPassesConditions(const ClientDataSet& dataSet, const QStringList& lines) {
    const auto holds = [&dataSet](const QString& text) {
        const std::optional<ConditionLine> line = ConditionLine::parse(text);
        if (!line)
            return false;
        const Field* field = dataSet.findField(line->fieldName);
        if (!field)
            return false;
        return filterOperatorHolds(line->op, field->dataType(), field->value(), field->displayText(),
                                   line->value);
    };
    if (lines.isEmpty())
        return true;
    // Lines are not grouped by precedence. For A false, "Or B" true, "And C" false: after A the Or
    // does not stop, accepted becomes true from B, then the And does not stop and C's false is the
    // result.
    bool accepted = holds(lines.first());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const std::optional<ConditionLine> line = ConditionLine::parse(lines.at(i));
        // An unreadable line counts as an And link here, and holds() then rejects it.
        const FilterLink link = line ? line->link : FilterLink::And;
        if (link == FilterLink::Or && accepted)
            return true;
        if (link == FilterLink::And && !accepted)
            return false;
        accepted = holds(lines.at(i));
    }
    return accepted;
}

ConditionStore& ConditionStore::instance() {
    // A function-local static, created on the first call and kept until the program ends.
    static ConditionStore store;
    return store;
}

QStringList ConditionStore::lines(const QString& key) const {
    // A missing key gives an empty list.
    return m_lines.value(key);
}

void ConditionStore::store(const QString& key, const QStringList& lines) {
    if (lines.isEmpty())
        m_lines.remove(key);
    else
        m_lines.insert(key, lines);
}

QString conditionStoreKey(const QString& owner, const ClientDataSet& dataSet) {
    return owner + QLatin1Char('.') + dataSet.name();
}

QStringList collectValueSuggestions(ClientDataSet& dataSet, const QString& fieldName, int budgetMs) {
    QStringList values;
    const Field* field = dataSet.findField(fieldName);
    if (!field || !dataSet.active())
        return values;
    if (field->dataType() == FieldType::Boolean)
        values << QStringLiteral("True") << QStringLiteral("False");
    // The record the dataset stands on is remembered before the filter goes: it stays visible unfiltered.
    const Bookmark here = dataSet.bookmark();
    // Filtering is switched off here and left off on return.
    dataSet.setFiltered(false);
    dataSet.disableControls();
    // Seeded with the preset words, so a yes/no field whose display text is exactly "True" or
    // "False" is not listed twice.
    QSet<QString> seen(values.cbegin(), values.cend());
    QElapsedTimer clock;
    clock.start();
    try {
        // The clock is checked before each record: a budget of 0 or less reads no record, and a
        // record already started is finished.
        for (dataSet.first(); !dataSet.eof() && clock.elapsed() < budgetMs; dataSet.next()) {
            const QString text = field->displayText();
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                values.append(text);
            }
        }
    } catch (const std::exception&) {
        // A list cut short by an error is still a list of suggestions.
    }
    // Returns to the remembered record only when its bookmark still resolves; otherwise the
    // dataset stays where the loop stopped.
    if (here.isValid() && dataSet.bookmarkValid(here))
        dataSet.gotoBookmark(here);
    dataSet.enableControls();
    return values;
}

} // namespace nv
