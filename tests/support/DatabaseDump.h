#pragma once

#include "engine/Engine.h"

#include <QByteArray>
#include <QString>

namespace nv::test {

/// The content of a database file as text: every schema entry and every row of every table, in a
/// fixed order, so that two dumps are equal exactly when the files hold the same data (whatever the
/// page layout or the header's counters).
QByteArray databaseDump(const QString& path, const EngineSettings& settings = {});

} // namespace nv::test
