#pragma once

#include "client/main/ComEdit.h"

class QLabel;

namespace nv {

class DBComboBox;
class DBEdit;
class DBLookupComboBox;
struct SessionInfo;

/// "员工信息": the employee editor over the data module's employee dataset (sYg), one page of fields,
/// a photo box and the automatic mnemonic code. A photo chosen for an existing employee is stored at
/// once; one chosen for a new employee is stored when the new record has been saved.
class TfrmEmployeeEdit : public TfrmComEdit {
    Q_OBJECT

public:
    /// The largest photo file stored (bytes); larger files are refused with a message.
    static constexpr qint64 kMaxPhotoBytes = 2 * 1024 * 1024;

    TfrmEmployeeEdit(TData& data, SessionInfo& session, QWidget* parent = nullptr);

    DBEdit* edtXM;
    DBEdit* edtS1;
    DBLookupComboBox* cbBMID;
    QLabel* Image1; ///< the photo box
    /// The code-list drop-downs (MZ, XL, ZW, JSZC, PYXS, LAIYUAN, ZUANYE, XLLB, ZZMM).
    QList<DBComboBox*> CodeBoxes;

    /// The photo file chosen while a new employee is entered, stored after the save; empty otherwise.
    QString PendingPhoto() const { return m_pendingPhoto; }

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    void sDataChange(const Field* field) override;
    void MyAfterApplyUpdates() override;
    void btnInsert_NewClick() override;

    /// "载入图片" with a chosen file: shows it and, unless the record is new, stores it. False (with a
    /// message) when the file is no picture or too large; nothing is stored then.
    bool LoadPhoto(const QString& fileName);
    /// "清空图片" after its question.
    void ClearPhoto();
    /// Shows the stored photo of employee `id` (clears the box when there is none).
    void ShowPhoto(const QVariant& id);
    /// Stores the file as the photo of employee `id`, replacing an earlier one. False when refused.
    bool StorePhoto(const QString& fileName, const QVariant& id);
    /// Leaving the name field: fills an empty mnemonic from the name.
    void NameExit();
    /// "新增部门": the department window, then the department list read again.
    void NewDepartment();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariant currentId() const;
    void showImage(const QImage& image);

    SessionInfo& m_session;
    QString m_pendingPhoto;
    bool m_codeListsFilled = false;
};

} // namespace nv
