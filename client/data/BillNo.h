#pragma once

#include <QString>

namespace nv {

class ClientDataSet;

/// Hands out the next document number of a month: prefix + "yyyymm" of `date` ("yyyy-mm-dd") + the
/// counter padded to 4 digits (5 when the prefix is exactly "X"). The counter is the row of MaxBillNo
/// named base + "yyyymm"; it holds the next number to hand out and is created with 2 on first use.
/// Reads and updates the counter through `dataSet` (a remote dataset on a provider that takes any
/// SQL) in two separate requests, so two clients numbering at the same moment may get the same
/// number. Server refusals reach the caller.
QString NextBillNo(const QString& prefix, const QString& date, const QString& base, ClientDataSet& dataSet);

} // namespace nv
