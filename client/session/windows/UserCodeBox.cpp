/*
 * A combo box whose drop-down is a two-column table over a QStandardItemModel. The edit field
 * shows column 0. setUsers replaces the rows while keeping whatever was typed, and showPopup
 * widens the table to fit the codes before it drops. The row accessors read the same model, so
 * their row numbers follow the order in which setUsers appended the pairs.
 */
#include "UserCodeBox.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace nv {

UserCodeBox::UserCodeBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The code is taken as typed: no completion may change it behind the user's back.
    setCompleter(nullptr);

    // The model starts with two columns and no rows; setUsers fills it. setModelColumn(0) makes a
    // chosen row put its code, not its name, into the edit field.
    auto* model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    setModel(model);
    setModelColumn(0);

    auto* view = new QTableView(this);
    view->setObjectName(QStringLiteral("cbCodeList"));
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setView(view);
}

void UserCodeBox::setUsers(const QVariantList& users) {
    // The typed text is kept across the refill: removing and appending rows can change the edit
    // text, and setEditText puts the saved text back at the end.
    const QString text = currentText();
    auto* model = static_cast<QStandardItemModel*>(this->model());
    model->removeRows(0, model->rowCount());
    for (const QVariant& user : users) {
        // A short pair still gives a row: value() of a missing index yields an invalid QVariant
        // and so an empty string, e.g. ["001"] gives code 001 and an empty name.
        const QVariantList pair = user.toList();
        model->appendRow(
            {new QStandardItem(pair.value(0).toString()), new QStandardItem(pair.value(1).toString())});
    }
    setEditText(text);
}

int UserCodeBox::userCount() const {
    return model()->rowCount();
}

QString UserCodeBox::userCode(int row) const {
    return model()->index(row, 0).data().toString();
}

QString UserCodeBox::userName(int row) const {
    return model()->index(row, 1).data().toString();
}

void UserCodeBox::showPopup() {
    auto* table = static_cast<QTableView*>(view());
    table->resizeColumnToContents(0);
    // The table is at least as wide as the box, or as wide as all its columns plus 4 pixels. For
    // example, a box of 120 with columns of 60 and 150 gives 214.
    table->setMinimumWidth(qMax(width(), table->horizontalHeader()->length() + 4));
    QComboBox::showPopup();
}

} // namespace nv
