// The rows of a list's Lua table as the script API walks them: heights, counts and the row globals.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

struct lua_State;

namespace vortan::api {

// Clamps a 64-bit sum to the signed 32-bit range: positions built from
// script numbers never overflow.
int32_t Clamp32(int64_t value);

// The height of one row of the list: its rowheight, or with dynamic row
// height the tallest text of the row's cells (at least -1).
int32_t ListRowHeight(ui::UiItem* list);

// A column's width in pixels for a list `listWidth` wide: the column's width
// value as a percentage of the list width less one.
int32_t ColumnWidth(const ui::UiColumn* column, int32_t listWidth);

// Called for each row in the order of Lua's next: `count` is the row's
// number (counting on from rows walked before), `top` the sum of the
// heights of the list's rows before it. Answers false to stop the walk.
using RowVisitor = bool (*)(void* context, ui::UiItem* list, int32_t count, int32_t top, int32_t height);

// Calls the list's table function (protected, one result) and walks the
// table it answers: for each row `rowNumber` is set to the key,
// `rowSelected` and the list's row in progress to the count. `counter`
// holds the rows counted so far and is advanced. A failed call, a result
// that is not a table, or an error raised while walking (logged) ends the
// list's rows. The Lua stack is left as it was. Answers false when the
// visitor stopped the walk.
bool WalkListRows(lua_State* L, ui::UiItem* list, int32_t& counter, RowVisitor visit, void* context);

// The item's rectangle on the virtual screen as the drawing places it: its
// menu's anchored position plus the menu's offset plus the item's x and y.
CRect ItemScreenRect(const ui::UiItem* item);

// The item an argument names through nameToItem, or null (no text, no
// entry, or an entry that is not a live item).
ui::UiItem* NamedItem(lua_State* L, int index);
// The item a light userdata argument holds, or null when it is not a live
// item record (a forged or freed address is never read through).
ui::UiItem* ItemArgument(lua_State* L, int index);

}  // namespace vortan::api
