#pragma once

#include "CodeTreeFrm.h"

namespace nv {

/// "档案类别资料": the archive categories (Pub_ItemType) as a tree, a list and a detail page.
class TItemTypeFrm : public TCodeTreeFrm {
    Q_OBJECT

public:
    TItemTypeFrm(TData& data, SessionInfo& session, QWidget* parent = nullptr);
    ~TItemTypeFrm() override;

    /// The window's own category dataset (provider "pItemType"; ParentName comes from a self join).
    ClientDataSet ItemType{QStringLiteral("ItemType")};

protected:
    void FormShow() override;
};

} // namespace nv
