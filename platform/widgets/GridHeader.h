#pragma once

#include <QHeaderView>

namespace nv {

/// The column titles of a DBGridEh: every column can show its own sort mark (several at once, as
/// for a sort over several fields), taken from the model's DataSetModel::SortMarkRole.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit GridHeader(QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

} // namespace nv
