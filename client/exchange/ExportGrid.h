#pragma once

#include <QString>

class QWidget;

namespace nv {

class DBGridEh;

/// The form of the export's message boxes, which differs between the windows that offer it.
enum class ExportMessageStyle : quint8 {
    MainWindow, ///< title "错误", OK, no icon; the write error ends in "!！"
    ListWindow, ///< plain box with the application's title (list, tree and statistics windows)
    SingleGrid, ///< title "提示", information icon (single-grid and value-list windows)
};

/// The file name written for the name chosen in the save dialog: the extension (with a dot) is
/// appended unless the name already ends in it. Only as many trailing characters as the extension
/// has are compared, ignoring case, so "dataxls" stays as it is for "xls".
QString exportFileName(const QString& chosen, const QString& extension);

/// Writes every record of the grid's dataset (as far as its filter lets them through) with the
/// grid's visible columns and footer rows into a file whose name and type the user picks in a save
/// dialog, preset with the window's caption. An empty dataset and a failed write are reported in
/// message boxes of the given style; a cancelled dialog or progress shows nothing.
void ExportGrid(QWidget* window, DBGridEh& grid, ExportMessageStyle style = ExportMessageStyle::MainWindow);

/// How long a write runs before its progress window (with its cancel button) shows, in milliseconds:
/// 800 unless set (tests show it at once).
void setExportProgressDelay(int milliseconds);

} // namespace nv
