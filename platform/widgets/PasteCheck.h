#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace nv {

/// What a refused paste says: the edit's limit and the length the paste would have given.
QString pasteTooLongText(int maxLength, qsizetype after);

/// Refuses a paste or drop that would not fit an edit's maximum length, as a whole (the text stays as
/// it was), with a short message beside the edit; typing still stops at the limit as usual. Watches
/// one edit (watch()) or, installed on the application, every one-line edit with a maximum length.
class PasteCheck : public QObject {
    Q_OBJECT

public:
    explicit PasteCheck(QObject* parent = nullptr);

    /// Checks the pastes of `edit` (the check lives as long as the edit).
    static void watch(QLineEdit* edit);
    /// Checks the pastes of every one-line edit of the application whose maximum length is set (once,
    /// however often it is called); returns the check.
    static PasteCheck* watchApplication();

    /// Whether `inserted` fits `edit` (in place of its selection when it replaces it); says so beside
    /// the edit when it does not.
    static bool fitsOrSays(QLineEdit& edit, const QString& inserted, bool replacesSelection = true);

signals:
    /// A paste or drop was refused; `message` is what the user was told.
    void refused(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The message for `inserted` when it does not fit, else empty.
    static QString refusal(const QLineEdit& edit, const QString& inserted, bool replacesSelection);
    /// fitsOrSays() that also signals refused().
    bool check(QLineEdit& edit, const QString& inserted, bool replacesSelection = true);
};

} // namespace nv
