// Small helpers shared by the rule accessors (internal).
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

namespace vortan::rules {

// A number as the decimal text that names a row or column.
CString Decimal(int64_t n);
// A row index from an unsigned count; beyond the 32-bit signed range it
// names no row (-1 reads the table's default value).
int32_t Row(uint32_t index);

}  // namespace vortan::rules
