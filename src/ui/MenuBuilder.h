// What the menu grammar's rule actions build with: the records under construction, generated Lua functions and values.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "ui/MenuLexer.h"
#include "ui/UiRecords.h"

namespace vortan::ui {

// The extra argument of the parser: the scanner's line counter and the loaded
// text, which positions are counted in, and the load's own token records.
struct MenuParseContext {
  int32_t line = 0;
  const char* text = nullptr;
  size_t length = 0;
  bool debugMode = false;
  // Token records live until the load ends, so a parse that is abandoned
  // (an overflow, the end of input in a menu) frees nothing by hand.
  std::deque<MenuToken> tokens;
};

// A list of items or columns under construction: the first one is its value,
// the last one is where the next is appended.
struct ItemList {
  UiItem* first;
  UiItem* last;
};
struct ColumnList {
  UiColumn* first;
  UiColumn* last;
};

// The records under construction, shared by the whole run.
UiMenu& MenuUnderConstruction();
UiItem& ItemUnderConstruction();
UiColumn& ColumnUnderConstruction();
void ResetBuilders();

std::string CopyTokenText(const MenuToken* token);
std::string_view TokenView(const MenuToken* token);

// Compiles "function <prefix><tag> () <text> end" (statement) or
// "function <prefix><tag> () return <text> end" (expression), tagged by the
// run's next hexadecimal counter value; answers the registry reference (the
// nil reference when it did not compile; the error is kept for the load).
int32_t CompileLuaFunction(const char* prefix, std::string_view text, bool expression);
UiValue* MakeLuaExprValue(std::string_view expression, const char* prefix);
// `t`(key), called protected: an error keeps the key as the text.
UiValue* MakeTranslatedText(std::string_view key);
// The last compile error of this load (empty when none) and its reset.
const std::string& LastCompileError();
void ClearCompileError();
// The counter behind the tags of generated functions.
uint32_t NextFunctionTag();

UiItem* NewMenuItemFromBuilder();
UiColumn* NewColumnFromBuilder();

int32_t ParseNumberToken(MenuToken* token);
UiValue* ColourFromValue(UiValue* value);
UiValue* ColourFromNumbers(int32_t r, int32_t g, int32_t b, int32_t a);
void SetItemArea(MenuParseContext* ctx, const MenuToken* x, const MenuToken* y, const MenuToken* w,
                 const MenuToken* h);
void ApplyTextStyle(std::string_view name);
void ApplySlotInfo(std::string_view slot);
void BuildSpellSlotAttributes(std::string_view spell);
void ApplySpellInfo(std::string_view spell, bool memorized);

// The range of the virtual screen's 16-bit coordinates. An item's four area
// numbers are held to it when the item is read, so that no sum of positions
// and sizes overflows and no frame is tiled along billions of pixels.
inline constexpr int32_t kMenuCoordinateMin = -32768;
inline constexpr int32_t kMenuCoordinateMax = 32767;
// True when a number had to be moved into that range.
bool HoldItemArea(UiItem& item);

// Logs one line naming the menu and the item when their area was held.
UiItem* FinishItem(int32_t kind, UiColumn* columns);
UiColumn* FinishColumn(UiItem* items);
void FinishMenu(UiItem* items, int32_t sourceOffset);

}  // namespace vortan::ui
