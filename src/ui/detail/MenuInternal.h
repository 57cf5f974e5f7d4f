// What the menu engine's own files share and nothing outside ui/ includes.
#pragma once

#include "ui/UiRecords.h"

namespace vortan::ui::detail {

// The table moved the records in [from, end) one place up: stacked pointers
// to them follow.
void MenusMovedUp(UiMenu* from, UiMenu* end);

}  // namespace vortan::ui::detail
