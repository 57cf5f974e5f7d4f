// The stack of open menus, bottom first, and its save to and restore from the Lua table uiMenuStack.
#pragma once

#include <cstdint>

#include "ui/UiRecords.h"

namespace vortan::ui {

inline constexpr int32_t kMaxStackedMenus = 256;

void PushMenuOnStack(UiMenu* menu);
void PopMenuFromStack();
void RemoveMenuFromStack(UiMenu* menu);
int32_t MenuStackCount();
int32_t MenuStackTopIndex();
UiMenu* MenuStackAt(int32_t index);
// Exact, case-sensitive name; menus without a name never match.
bool IsMenuOnStack(const char* name);
bool IsMenuBelowModal(const UiMenu* menu);
bool PushMenuByName(const char* name);
bool PopMenuByName(const char* name);
void SaveMenuStackToLua();
void RestoreMenuStackFromLua();
// Empties the stack (no onclose calls); part of ClearMenus.
void ClearMenuStack();
// The application's side of pushing a modal menu: the plain pointer (forced,
// animated), the system cursor shown and the video object's cursor drawing on.
void ShowPlainPointerForModal();
// Whether the item is one of the menu's own items.
bool IsItemOfMenu(const UiItem* item, const UiMenu* menu);
// Forgets the capture, drag, hover and tooltip that belong to a menu leaving
// the stack.
void ClearLeavingMenuInput(const UiMenu* menu);

}  // namespace vortan::ui
