/*
 * Builds the next document number of a month from the counter row in MaxBillNo. It reads the
 * counter with one query and advances it with a second statement on the same dataset, so the
 * dataset is closed when it returns.
 */
#include "BillNo.h"

#include "SqlQuote.h"
#include "TextUtils.h"
#include "dataset/ClientDataSet.h"

namespace nv {

QString NextBillNo(const QString& prefix, const QString& date, const QString& base, ClientDataSet& dataSet) {
    // Characters 0–3 of the date are the year and 5–6 the month, skipping the dash at 4, so
    // "yyyy-mm-dd" gives "yyyymm".
    const QString month = date.left(4) + date.mid(5, 2);
    const QString head = prefix + month;
    const QString counter = QuotedStr(base + month);
    // "X" numbers have five digits from the first one on, so that one series keeps one width.
    const int width = prefix == QLatin1String("X") ? 5 : 4;

    dataSet.close();
    dataSet.setCommandText(QStringLiteral("Select MaxNo from MaxBillNo where TableName=") + counter);
    dataSet.open();
    // isNew is captured before the close below because it also chooses between INSERT and UPDATE
    // afterwards.
    const bool isNew = dataSet.isEmpty();
    qint64 next = 1;
    QString number;
    if (isNew) {
        number = head + PadDigits(QStringLiteral("1"), width);
    } else {
        next = dataSet.fieldByName(QStringLiteral("MaxNo")).asInteger();
        // A stored 0 counts as 1, so the counter part is never 0 and the row is then set to 2.
        if (next == 0)
            next = 1;
        // For example, prefix "A" with counter 7 gives "A" + yyyymm + "0007", and the row is
        // updated to 8.
        number = head + PadDigits(QString::number(next), width);
    }
    dataSet.close();

    if (isNew)
        dataSet.setCommandText(QStringLiteral("INSERT into MaxBillNo(TableName,MaxNo) VALUES (") + counter +
                               QStringLiteral(",") + QStringLiteral("2") + QStringLiteral(")"));
    else
        dataSet.setCommandText(QStringLiteral("update MaxBillNo set MaxNo = ") + QString::number(next + 1) +
                               QStringLiteral(" where TableName = ") + counter);
    // Runs the statement without a result set; the number is returned only after the counter has
    // moved on.
    dataSet.execute();
    return number;
}

} // namespace nv
