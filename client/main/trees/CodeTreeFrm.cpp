/*
 * Implements the detail page and dataset events shared by the code-tree windows, with table, field
 * names, labels and messages taken from a CodeTreeKind. The constructor builds a form of code,
 * name, a read-only parent edit and a status check box, all bound to dsMast. bindMaster installs
 * member handlers as the dataset's events. Those handlers remember the code before an edit, fill
 * defaults in a new record, reject empty or duplicate codes before a post, apply each post and
 * delete to the server at once, and tell the tree about each step. unbindMaster detaches the
 * views, clears the events and closes the dataset.
 */
#include "CodeTreeFrm.h"

#include "SearchModalUnit.h"
#include "client/data/DataSetScope.h"
#include "client/data/Dm.h"
#include "client/main/ComEdit.h"
#include "client/ui/CheckReferences.h"
#include "widgets/DBButtonEdit.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGridEh.h"
#include "widgets/MessageBox.h"
#include "widgets/UpdateErrorDialog.h"
#include "widgets/stDBTree.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nv {

namespace {

// Edit and Insert are the states in which fields can be written without calling edit() first.
bool editing(const ClientDataSet& d) {
    return d.state() == DataSetState::Edit || d.state() == DataSetState::Insert;
}

// Skips null, disabled, unfocusable or already focused widgets, so calling it never moves focus
// needlessly.
void focusIfPossible(QWidget* edit) {
    if (edit && edit->isEnabled() && edit->focusPolicy() != Qt::NoFocus && !edit->hasFocus())
        edit->setFocus();
}

} // namespace

TCodeTreeFrm::TCodeTreeFrm(TData& data, SessionInfo& session, CodeTreeKind kind, QWidget* parent)
    : TTreeModelFrm(data, session, parent), m_kind(std::move(kind)) {
    auto* form = new QFormLayout;
    form->setContentsMargins(24, 24, 24, 24);
    form->setVerticalSpacing(12);
    edNo = new DBEdit(TabSheetDetail);
    edNo->setObjectName(QStringLiteral("edNo"));
    edNo->setDataSource(&dsMast);
    edNo->setDataField(m_kind.codeField);
    edName = new DBEdit(TabSheetDetail);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setDataSource(&dsMast);
    edName->setDataField(m_kind.nameField);
    edParent = new DBButtonEdit(TabSheetDetail);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setDataSource(&dsMast);
    edParent->setDataField(QStringLiteral("ParentName"));
    edParent->setReadOnly(true);
    cbZT = new DBCheckBox(QStringLiteral("非使用中"), TabSheetDetail);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->setDataSource(&dsMast);
    cbZT->setDataField(QStringLiteral("ZT"));
    for (QLineEdit* edit :
         {static_cast<QLineEdit*>(edNo), static_cast<QLineEdit*>(edName), static_cast<QLineEdit*>(edParent)})
        edit->setMinimumWidth(220);
    form->addRow(m_kind.codeLabel, edNo);
    form->addRow(m_kind.nameLabel, edName);
    form->addRow(m_kind.parentLabel, edParent);
    form->addRow(QString(), cbZT);
    auto* page = new QVBoxLayout(TabSheetDetail);
    page->addLayout(form);
    page->addStretch();
    connect(edParent, &DBButtonEdit::buttonClicked, this,
            [this] { runGuarded([this] { edParentButtonClick(); }); });
}

TCodeTreeFrm::~TCodeTreeFrm() {
    unbindMaster();
}

// Views and dsMast are detached first. The events are then replaced with empty ones, so closing
// the dataset runs none of this window's handlers.
void TCodeTreeFrm::unbindMaster() {
    if (!m_bound)
        return;
    stDBTree1->setDataSource(nullptr);
    DBGrid1->setDataSource(nullptr);
    dsMast.setDataSet(nullptr);
    m_bound->events() = DataSetEvents();
    m_bound->close();
    m_bound = nullptr;
}

void TCodeTreeFrm::bindMaster(ClientDataSet& dataSet) {
    m_bound = &dataSet;
    DataSetEvents& e = dataSet.events();
    e.beforeInsert = [this](ClientDataSet& d) { BeforeInsert(d); };
    e.beforeEdit = [this](ClientDataSet& d) { BeforeEdit(d); };
    e.afterInsert = [this](ClientDataSet& d) { AfterInsert(d); };
    e.beforePost = [this](ClientDataSet& d) { BeforePost(d); };
    e.afterPost = [this](ClientDataSet& d) { AfterPost(d); };
    e.beforeDelete = [this](ClientDataSet& d) { BeforeDelete(d); };
    e.afterDelete = [this](ClientDataSet& d) { AfterDelete(d); };
    e.onReconcileError = showUpdateErrorDialog;
    dsMast.setDataSet(&dataSet);
}

void TCodeTreeFrm::BeforeInsert(ClientDataSet&) {
    // An empty OldKey marks a new record for both the duplicate check and the restore after a
    // failed apply.
    OldKey.clear();
}

void TCodeTreeFrm::BeforeEdit(ClientDataSet& d) {
    OldKey = d.fieldByName(m_kind.codeField).asString();
}

void TCodeTreeFrm::AfterInsert(ClientDataSet& d) {
    d.fieldByName(QStringLiteral("ZT")).setValue(false);
    // With parentFromTree, a new record goes under the selected tree node. An empty node key, the
    // "全部" root, leaves ParentCode and ParentName null.
    if (m_kind.parentFromTree) {
        if (QTreeWidgetItem* node = stDBTree1->currentItem()) {
            const QString key = stDBTree1->GetNodeKey(node);
            Field& parentCode = d.fieldByName(QStringLiteral("ParentCode"));
            if (key.isEmpty())
                parentCode.clear();
            else
                parentCode.setText(key);
            // Under "全部" the record has no parent, hence no parent name.
            d.fieldByName(QStringLiteral("ParentName"))
                .setValue(key.isEmpty() ? QVariant() : QVariant(node->text(0)));
        }
    }
    edNo->setEnabled(true);
    focusIfPossible(edNo);
}

void TCodeTreeFrm::BeforePost(ClientDataSet& d) {
    // Throwing PostAborted from the before-post event stops the post.
    if (!CheckFieldEmpty(d, m_kind.codeField, edNo) || !CheckFieldEmpty(d, m_kind.nameField, edName))
        throw PostAborted();
    // The shared Tmpl dataset runs the duplicate-code query; ClosingGuard closes it again when
    // this scope ends.
    ClientDataSet& codes = m_data.Tmpl;
    const ClosingGuard closing(codes);
    reopenWith(codes,
               duplicateCodeSql(m_kind.table, m_kind.codeField, d.fieldByName(m_kind.codeField).asInteger()));
    QStringList returned;
    for (codes.first(); !codes.eof(); codes.next())
        returned.append(codes.field(0).asString());
    // The codes the query returned are checked together with OldKey, the record's code before this
    // edit.
    if (codeTakenByOther(returned, OldKey)) {
        showInformation(this, m_kind.duplicateMessage);
        focusIfPossible(edNo);
        throw PostAborted();
    }
    stDBTree1->DataBeforePost();
}

void TCodeTreeFrm::AfterPost(ClientDataSet& d) {
    // A result above zero from applyUpdates counts as a failed apply.
    if (d.changeCount() > 0 && d.applyUpdates(-1) > 0) {
        // The change stays pending; the record goes back to edit with its old code.
        d.edit();
        Field& code = d.fieldByName(m_kind.codeField);
        if (OldKey.isEmpty())
            code.clear();
        else
            code.setText(OldKey);
        focusIfPossible(edNo);
        throw PostAborted();
    }
    stDBTree1->DataAfterPost();
}

void TCodeTreeFrm::BeforeDelete(ClientDataSet& d) {
    OldKey = d.fieldByName(m_kind.codeField).asString();
    stDBTree1->DataBeforeDelete();
}

void TCodeTreeFrm::AfterDelete(ClientDataSet& d) {
    // If the apply fails, the deletion is undone locally and the tree is not told.
    if (d.changeCount() > 0 && d.applyUpdates(-1) > 0) {
        d.cancelUpdates();
        return;
    }
    stDBTree1->DataAfterDelete();
}

bool TCodeTreeFrm::CanDeleteCurrent() {
    ClientDataSet* d = master();
    if (!d)
        return false;
    // The delete is allowed only when CheckReferences returns false for the current code.
    return !CheckReferences(m_data, m_kind.referenceKind, d->fieldByName(m_kind.codeField).asString(), this);
}

void TCodeTreeFrm::edParentButtonClick() {
    ClientDataSet* d = master();
    if (!d)
        return;
    const std::optional<ChosenNode> chosen = chooseParent(m_data, m_kind.chooserKind, this);
    if (!chosen)
        return;
    // Choosing a parent while browsing puts the record into edit first.
    if (!editing(*d))
        d->edit();
    Field& parentCode = d->fieldByName(QStringLiteral("ParentCode"));
    // An empty chosen key clears ParentCode, as AfterInsert does for the root.
    if (chosen->key.isEmpty())
        parentCode.clear();
    else
        parentCode.setText(chosen->key);
    d->fieldByName(QStringLiteral("ParentName"))
        .setValue(chosen->text.isEmpty() ? QVariant() : QVariant(chosen->text));
}

} // namespace nv
