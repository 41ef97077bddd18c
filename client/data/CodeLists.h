#pragma once

#include <QString>
#include <QStringList>

namespace nv {

class ClientDataSet;

/// The title of the code list that a drop-down box of the employee editor shows, by the box's
/// object name (exact case): "DW" → "计量单位", "MZ" → "民族", ... ; an empty text for other names.
QString codeListTitle(const QString& boxName);

/// The values of the code list `title`: the TypeName of every child of the Pub_Project node with that
/// TypeName, in the order the server returns them. Closes `dataSet`, opens it with the query and
/// leaves it open on the result. Server refusals reach the caller.
QStringList projectChildren(const QString& title, ClientDataSet& dataSet);

/// Adds the values of the code list `title` to the box's entries (see projectChildren). `Box` is a
/// drop-down box with addItem(QString) (a QComboBox or a data-aware combo box).
template <typename Box> void FillProjectChildren(Box& box, const QString& title, ClientDataSet& dataSet) {
    for (const QString& value : projectChildren(title, dataSet))
        box.addItem(value);
}

/// Fills a drop-down box with the code list that its object name selects, unless it already holds
/// more than one entry (it is filled once, on its first opening). `Box` has objectName(), count() and
/// addItem(QString).
template <typename Box> void FillCodeList(Box& box, ClientDataSet& dataSet) {
    const QString title = codeListTitle(box.objectName());
    if (box.count() <= 1)
        FillProjectChildren(box, title, dataSet);
}

} // namespace nv
