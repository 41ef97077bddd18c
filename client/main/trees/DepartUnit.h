#pragma once

#include "CodeTreeFrm.h"

namespace nv {

/// "部门资料": the departments (BM) as a tree, a list and a detail page.
class TDepartFrm : public TCodeTreeFrm {
    Q_OBJECT

public:
    TDepartFrm(TData& data, SessionInfo& session, QWidget* parent = nullptr);
    ~TDepartFrm() override;

    /// The window's own department dataset (provider "pBm", the query text of the shared list Bm).
    ClientDataSet Depart{QStringLiteral("Depart")};

    /// The name of the department the window stood on when it closed.
    QString GetSearchModalValue() override;

protected:
    void FormShow() override;
};

/// Opens the department window modally (the employee editor's "新增部门" does, then reloads Bm).
void openDepartments(TData& data, SessionInfo& session, QWidget* parent = nullptr);

} // namespace nv
