#pragma once

// Where the programs find the files they ship with and where the server keeps its data. A build tree
// or a copied folder keeps everything beside the program (manual/, data/); an installed program
// finds them under the install prefix (share/norvik/, var/lib/norvik/).

#include "InstallDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nv {

/// Whether the running program is the one installed in the prefix's bin folder.
inline bool runsFromInstallPrefix() {
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    return !programDir.isEmpty() && programDir == QDir(QStringLiteral(NV_INSTALL_BINDIR)).canonicalPath();
}

/// The path of a file the program ships with (`relative`, such as "manual/index.html"): beside the
/// program when it is there, else in the installed data folder, else in share/norvik next to the
/// program's bin folder (an installed tree that was moved). Beside the program when none exists.
inline QString shippedFilePath(const QString& relative) {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString candidates[] = {
        programDir.filePath(relative),
        QDir(QStringLiteral(NV_INSTALL_DATADIR)).filePath(relative),
        QDir::cleanPath(programDir.filePath(QStringLiteral("../share/norvik/") + relative)),
    };
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return candidates[0];
}

/// The server's data folder when none is named: the installed state folder (var/lib/norvik) for an
/// installed program, else data/ beside the program.
inline QString defaultDataDir() {
    if (runsFromInstallPrefix())
        return QStringLiteral(NV_INSTALL_STATEDIR);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

} // namespace nv
