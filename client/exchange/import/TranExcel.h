#pragma once

#include "ImportStatements.h"
#include "WorkbookReader.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace nv {

class TData;

/// The Excel import: maps workbook headings to the columns of one table and loads the sheet's rows into
/// it, all statements in one server transaction.
class TFrmTranExcel : public QDialog {
    Q_OBJECT

public:
    TFrmTranExcel(TData& data, const QString& subsystem, const QString& table, bool withId,
                  QWidget* parent = nullptr);
    ~TFrmTranExcel() override;

    /// The launch: the question, the checks of subsystem and table name, then the window, modally.
    static void Execute(TData& data, const QString& subsystem, const QString& table, bool withId,
                        QWidget* parent = nullptr);

    /// "1.选择源Excel文件" with a file already chosen: opens it and reads the heading list; false (after
    /// the message naming the file) when it cannot be read.
    bool openWorkbook(const QString& path);
    /// "2.导入数据到数据库". True when the rows were stored.
    bool importData();

    void setMode(ImportMode mode);
    /// Writes `heading` into the third column of mapping row `row` (0-based).
    void setMapping(int row, const QString& heading);
    QStringList headingList() const;
    const TAryTransInfo& mapping() const { return m_mapping; }
    QTableWidget* grid() const { return m_grid; }
    /// Where the statement log was written by the last import.
    QString logPath() const { return m_logPath; }
    /// Cancels a running import (the "取消" button); nothing is sent.
    void cancelImport() { m_cancelled = true; }

private:
    void loadMapping();
    void chooseFile();
    QString saveLog(const QStringList& statements);

    TData& m_data;
    QString m_subsystem;
    QString m_table;
    bool m_withId;
    TAryTransInfo m_mapping;
    std::unique_ptr<Workbook> m_book;
    QList<WorkbookHeading> m_headings;
    QStringList m_headingTexts; ///< the drop-down's choices
    QString m_logPath;
    bool m_cancelled = false;
    bool m_running = false;

    QTableWidget* m_grid;
    QRadioButton* m_replace;
    QRadioButton* m_addUpdate;
    QPushButton* m_chooseButton;
    QPushButton* m_importButton;
    QPushButton* m_cancelButton;
    QProgressBar* m_progress;
};

} // namespace nv
