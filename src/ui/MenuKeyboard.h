// Keyboard input of the menus: focus, hotkeys, the text edit and the character-based UTF-8 text operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

union SDL_Event;

namespace vortan::ui {

// Insertions that would make a text of more than this many bytes are refused.
inline constexpr size_t kEditInsertLimit = 8191;

void FocusMenuItemByName(const char* name);
// With an origin the cursor goes under the point (or the press goes to the
// scroll bar); without one to the end of the text.
void FocusEdit(UiItem* item, const CPoint* origin, const CPoint& point);
bool HandleEditInput(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
void InsertEditText(const char* text);
void EndTextEdit();
void SetEditCursorFromPoint(UiItem* item, const CPoint& origin, const CPoint& point);
bool IsTextEditFocused();
bool ActivateItemByHotkey(UiMenu* menu, const char* keyName);

// The text of an edit's var; a var that holds no text reads as empty.
std::string EditText(const UiItem* item);
void SetEditText(const UiItem* item, const std::string& text);

// Characters start at every byte whose top two bits are not 10.
int32_t Utf8Length(std::string_view t);
// s inserted before character `index` (at the end when index is the length
// or more); t unchanged when the result would pass 8191 bytes.
std::string Utf8InsertAt(std::string_view t, int32_t index, std::string_view s);
// These two keep texts whole whatever their size.
std::string Utf8DeleteRange(std::string_view t, int32_t start, int32_t count);
// count < 0 takes the rest.
std::string Utf8Substring(std::string_view t, int32_t start, int32_t count);

}  // namespace vortan::ui
