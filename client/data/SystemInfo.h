#pragma once

#include <QString>

namespace nv {

/// The computer's network name. Throws ClientError with the system's message when it cannot be read.
QString GetComputerName();

} // namespace nv
