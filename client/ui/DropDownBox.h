#pragma once

#include <QComboBox>

namespace nv {

/// A free-text combo box that says when its list is about to drop down, so that a window can fill the
/// list on first use (FillValueList) instead of when it opens.
class DropDownBox : public QComboBox {
    Q_OBJECT

public:
    explicit DropDownBox(QWidget* parent = nullptr) : QComboBox(parent) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
    }

    void showPopup() override {
        emit aboutToDropDown();
        QComboBox::showPopup();
    }

signals:
    void aboutToDropDown();
};

} // namespace nv
