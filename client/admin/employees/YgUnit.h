#pragma once

#include "client/admin/basedata/ComJbzl.h"

namespace nv {

class TSystemFunctionRight;

/// "员工资料": the staff register with the department tree on the left. The list shows the employees of
/// the departments in the user's data scope; a tree node narrows it to a department and those below it.
class TfrmEemployee : public TfrmComJbzl {
    Q_OBJECT

public:
    TfrmEemployee(TData& data, SessionInfo& session, TSystemFunctionRight& right, QWidget* parent = nullptr);

    /// The list query over the departments of `deptSource` (or, with `idList`, of those departments).
    static QString ListSql(const QString& deptSource);
    static QString FilterSql(const QString& idList);

    void SetTreeParam() override;
    void LoadEditForm(const QString& mode) override;
    void OpenDataSet() override;
    void FormShow() override;
    void FilterByTreeNode(bool all, const QString& key) override;
    /// Delete with the employee's photo rows.
    void aDelExecute() override;

private:
    TSystemFunctionRight& m_right;
};

/// Opens the staff register modally (the main window's "人员资料").
void openEmployees(TData& data, SessionInfo& session, TSystemFunctionRight& right, QWidget* parent = nullptr);

} // namespace nv
