#pragma once

#include "PackedValue.h"

namespace nv::packed {

/// Order of two packed values for local sorting: nulls first; numbers (integers, floats, yes/no) by
/// value; dates and date-times by value; texts with ASCII letters compared without regard to case,
/// then by code point; bytes by content. Values of different classes order by class (null, number,
/// date, text, bytes). With `numericText`, texts are decimal numbers and compare by value.
/// Returns <0, 0 or >0.
int compare(const ValueRef& a, const ValueRef& b, bool numericText = false);

/// The text order of compare(): ASCII letters folded to one case, everything else by code point.
int compareText(const ValueRef& a, const ValueRef& b);

} // namespace nv::packed
