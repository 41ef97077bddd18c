#pragma once

#include "TreeModelUnit.h"

class QCheckBox;

namespace nv {

class DBButtonEdit;
class DBCheckBox;
class DBEdit;

/// What distinguishes the category window from the department window.
struct CodeTreeKind {
    QString table;     ///< "pub_ItemType", "BM"
    QString codeField; ///< "ItemType", "ID"
    QString nameField; ///< "TypeName", "MC"
    QString duplicateMessage;
    QString referenceKind;       ///< CheckReferences kind: "ItemType", "DEPT"
    QString chooserKind;         ///< PrepareSearch kind: "ItemType", "Depart"
    bool parentFromTree = false; ///< a new record takes the selected node as parent
    QString codeLabel, nameLabel, parentLabel;
};

/// The part the category and department windows share: the detail page (code, name, parent with its
/// chooser, "非使用中"), the dataset events (old code, defaults of a new record, required fields, the
/// duplicate code, applying at once, the tree's hooks) and the reference check before a delete.
class TCodeTreeFrm : public TTreeModelFrm {
    Q_OBJECT

public:
    TCodeTreeFrm(TData& data, SessionInfo& session, CodeTreeKind kind, QWidget* parent = nullptr);
    ~TCodeTreeFrm() override;

    DBEdit* edNo = nullptr;
    DBEdit* edName = nullptr;
    DBButtonEdit* edParent = nullptr;
    DBCheckBox* cbZT = nullptr;

    /// The code of the record before the current edit; empty for a new record.
    QString OldKey;

    /// The button of the parent edit: the chooser; on OK the record takes the chosen parent.
    void edParentButtonClick();

protected:
    /// Binds `dataSet` to dsMast, installs the events and shows the window's columns.
    void bindMaster(ClientDataSet& dataSet);
    /// Gives the bound dataset its events back, closes it and detaches it from the window; the
    /// descendants call it in their destructors, before their dataset goes.
    void unbindMaster();
    bool CanDeleteCurrent() override;

private:
    void BeforeInsert(ClientDataSet& d);
    void BeforeEdit(ClientDataSet& d);
    void AfterInsert(ClientDataSet& d);
    void BeforePost(ClientDataSet& d);
    void AfterPost(ClientDataSet& d);
    void BeforeDelete(ClientDataSet& d);
    void AfterDelete(ClientDataSet& d);

    CodeTreeKind m_kind;
    ClientDataSet* m_bound = nullptr;
};

} // namespace nv
