#pragma once

#include <QString>

namespace nv {

class ClientDataSet;

/// A number format with `decimals` places: "0" for none, otherwise "0." followed by that many zeros.
QString DecimalFormat(int decimals);

/// Gives money fields of an open dataset two decimals: every float or decimal field whose upper-cased
/// name contains "DJ", "PRICE" or "JE" gets the edit format "0.00" and the display format "￥,0.00"
/// (yuan sign, thousands separators).
void SetMoneyFormats(ClientDataSet& dataSet);

/// For every declared numeric field of a dataset that has a display format and no edit format, sets
/// the edit format to the display format without its thousands separators ("#,0.00" → "#0.00").
void DeriveEditFormats(ClientDataSet& dataSet);

} // namespace nv
