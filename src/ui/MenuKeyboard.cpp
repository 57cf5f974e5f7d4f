// Keyboard input of the menus: focus, hotkeys, the text edit and the character-based UTF-8 text operations.
#include "ui/MenuKeyboard.h"

#include <SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <strings.h>

#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuMouse.h"
#include "ui/MenuScroll.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

// ---- UTF-8 text operations ----

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters:
// "é" is C3 A9, and only C3 counts.
bool IsLead(char c) { return (uint8_t(c) & 0xC0) != 0x80; }

// The byte offset of character `index` (the length for index past the end).
size_t ByteOfChar(std::string_view t, int32_t index) {
  // Negative indices clamp to the start. In "aéb" (61 C3 A9 62) index 2 gives byte 3, and index 3
  // or more gives the length, 4.
  if (index <= 0) return 0;
  int32_t n = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (IsLead(t[i])) {
      if (n == index) return i;
      ++n;
    }
  }
  return t.size();
}

}  // namespace

// Counts characters, not bytes: the edit's cursor and selection are kept in this unit, while
// string sizes and the insertion limit are in bytes.
int32_t Utf8Length(std::string_view t) {
  int32_t n = 0;
  for (char c : t) n += IsLead(c);
  return n;
}

std::string Utf8InsertAt(std::string_view t, int32_t index, std::string_view s) {
  // Over the byte limit the text comes back unchanged rather than cut; InsertEditText recognises
  // the refusal by the equal size.
  if (t.size() + s.size() > kEditInsertLimit) return std::string(t);
  const size_t at = ByteOfChar(t, index);
  std::string out;
  out.reserve(t.size() + s.size());
  out.append(t.substr(0, at)).append(s).append(t.substr(at));
  return out;
}

std::string Utf8DeleteRange(std::string_view t, int32_t start, int32_t count) {
  if (count <= 0) return std::string(t);
  // Both ends are turned into byte offsets, so a multi-byte character is removed whole. A start at
  // or past the end makes both offsets the length, and nothing is deleted.
  const size_t a = ByteOfChar(t, std::max(start, 0));
  const size_t b = ByteOfChar(t, std::max(start, 0) + count);
  std::string out(t.substr(0, a));
  out.append(t.substr(b));
  return out;
}

// A negative count takes everything from `start` to the end; a range running past the end is cut
// there.
std::string Utf8Substring(std::string_view t, int32_t start, int32_t count) {
  const size_t a = ByteOfChar(t, std::max(start, 0));
  const size_t b = count < 0 ? t.size() : ByteOfChar(t, std::max(start, 0) + count);
  return std::string(t.substr(a, b > a ? b - a : 0));
}

// ---- the edit's text ----

std::string EditText(const UiItem* item) {
  // The text lives in the Lua global named by `var`, not in the item, so a script can change it
  // between two calls. A missing state, item or variable name, or a value that is neither string
  // nor number, reads as empty text.
  lua_State* L = MenuLua();
  if (!L || !item || !item->var) return {};
  lua_getglobal(L, item->var);
  std::string text;
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    // Copied before the pop, because Lua guarantees the pointer only while the value is on the
    // stack. A number is converted in its stack slot; the global stays a number.
    text.assign(s, n);
  }
  lua_pop(L, 1);
  return text;
}

void SetEditText(const UiItem* item, const std::string& text) {
  lua_State* L = MenuLua();
  if (!L || !item || !item->var) return;
  lua_pushlstring(L, text.data(), text.size());
  lua_setglobal(L, item->var);
}

namespace {

// The handler is checked as well as the item, so an edit held in the capture under another handler
// does not receive inserted text.
UiItem* Focused() {
  UiCapture& c = InputState().capture;
  return c.handler == HandleEditInput && c.item && c.item->kind == kEdit ? c.item : nullptr;
}

void CallActionAlt(UiItem* e) {
  if (!e->actionAlt) return;
  SetInstanceIdGlobal(e->instanceId);
  CallLuaRef(e->actionAlt);
}

// The edit's text box on the screen, as the drawing lays it out.
CFontBox TextBox(const UiItem* e, const CPoint& o) {
  // Adding scrollOffset moves the text up when it is negative. A 200 wide edit with paddings of 5
  // and a scrollbar leaves 200 - 5 - 5 - 16 = 174 for text.
  CFontBox box;
  box.x = o.x + e->x + e->padLeft;
  box.y = o.y + e->y + e->padTop + e->scrollOffset;
  box.w = e->width - e->padLeft - e->padRight - (e->scrollbar ? 16 : 0);
  box.h = e->height - e->padTop - e->padBottom;
  return box;
}

// Runs `use` with the item's text font ("NORMAL"); false when it is missing.
template <class F>
bool WithNormalFont(F use) {
  // Callers ignore a false result and keep the value they started with: cursor index 0 in the hit
  // test, one line in the line count.
  CVidFont font;
  font.SetResRef(CResRef("NORMAL"));
  CFontObject* ttf = font.TrueTypeFont();
  if (!ttf) return false;
  use(ttf);
  return true;
}

// A colour code's key: '-' or a key of the Lua table fontcolors.
bool IsColorKey(char c) {
  if (c == '-') return true;
  lua_State* L = MenuLua();
  if (!L || c == 0) return false;
  lua_getglobal(L, "fontcolors");
  bool found = false;
  // Only a string or number entry counts as a colour. The inner pop removes the entry, the outer
  // one the table (or whatever the global held), so the stack ends as it began.
  if (lua_istable(L, -1)) {
    const char key[2] = {c, 0};
    lua_getfield(L, -1, key);
    found = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

bool InsideEdit(const UiItem* e, const CPoint& o, const CPoint& p) {
  // The right and bottom edges are outside: an edit at x 10 with width 100 covers 10 to 109.
  return p.x >= o.x + e->x && p.x < o.x + e->x + e->width && p.y >= o.y + e->y && p.y < o.y + e->y + e->height;
}
bool OnEditScrollbar(const UiItem* e, const CPoint& o, const CPoint& p) {
  // The strip is the same 16 pixels that TextBox keeps free of text, and it counts only while the
  // content is taller than the edit.
  return e->scrollbar && e->contentHeight > e->height && InsideEdit(e, o, p) && p.x >= o.x + e->x + e->width - 16;
}

void DeleteAndRewrite(UiItem* e, int32_t start, int32_t count) {
  SetEditText(e, Utf8DeleteRange(EditText(e), start, count));
}

// True means the key was taken. Up, Down and Escape are declined; unhandled keys are swallowed,
// since typed characters arrive separately as SDL_TEXTINPUT.
bool HandleEditKey(UiItem* e, const SDL_Event& ev) {
  const SDL_Keycode k = ev.key.keysym.sym;
  const std::string text = EditText(e);
  const int32_t length = Utf8Length(text);
  const bool ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
  switch (k) {
    case SDLK_HOME: e->cursor = 0; return true;
    case SDLK_END: e->cursor = length; return true;
    case SDLK_RIGHT: e->cursor = std::min(e->cursor + 1, length); return true;
    case SDLK_LEFT: e->cursor = std::max(e->cursor - 1, 0); return true;
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_ESCAPE:
      return false;
    case SDLK_BACKSPACE: {
      if (e->selectionEnd != e->selectionStart) {
        const int32_t a = std::min(e->selectionStart, e->selectionEnd);
        const int32_t b = std::max(e->selectionStart, e->selectionEnd);
        DeleteAndRewrite(e, a, b - a);
        e->cursor = std::max(e->cursor - (b - a), 0);
      } else if (e->cursor > 0) {
        DeleteAndRewrite(e, e->cursor - 1, 1);
        --e->cursor;
      } else {
        // With nothing to delete the text is still written back, which turns an unset variable
        // into an empty string before actionAlt runs.
        SetEditText(e, text);
      }
      e->selectionStart = e->selectionEnd = 0;
      CallActionAlt(e);
      return true;
    }
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Only a limit of exactly one line makes Enter finish the edit; 0 means no line limit, as in
      // InsertEditText.
      if (e->maxLines != 1) InsertEditText("\n");
      else EndTextEdit();
      return true;
    case SDLK_DELETE:
      DeleteAndRewrite(e, e->cursor, 1);
      CallActionAlt(e);
      return true;
    default:
      break;
  }
  if (ctrl && k == SDLK_c) {
    if (e->selectionEnd != e->selectionStart) {
      const int32_t a = std::min(e->selectionStart, e->selectionEnd);
      const int32_t b = std::max(e->selectionStart, e->selectionEnd);
      SDL_SetClipboardText(Utf8Substring(text, a, b - a).c_str());
    }
  } else if (ctrl && k == SDLK_v) {
    if (char* clip = SDL_GetClipboardText()) {
      if (*clip) InsertEditText(clip);
      // SDL allocates the clipboard copy, so it is released here even when it is empty and nothing
      // was inserted.
      SDL_free(clip);
    }
  }
  return true;
}

}  // namespace

void SetEditCursorFromPoint(UiItem* e, const CPoint& o, const CPoint& p) {
  const std::string text = EditText(e);
  int32_t index = 0;
  WithNormalFont([&](CFontObject* font) {
    const CFontBox box = TextBox(e, o);
    index = FontHitTest(text.c_str(), box, box, uint32_t(e->textAlignH), uint32_t(e->textAlignV), font,
                        ItemFontSize(e), p, true);
  });
  e->cursor = std::clamp(index, 0, Utf8Length(text));
}

// With an origin the edit is focused by a pointer press at `p`; without one the cursor goes to the
// end of the text. The capture's menu is not set here, so the caller has to supply it.
void FocusEdit(UiItem* e, const CPoint* origin, const CPoint& p) {
  if (!e) return;
  UiInputState& s = InputState();
  if (origin) {
    // A press that the scrollbar takes must not also move the cursor or start text input.
    if (PressScrollbar(e, *origin, p)) return;
    SetEditCursorFromPoint(e, *origin, p);
  } else {
    e->cursor = Utf8Length(EditText(e));
  }
  e->selectionStart = e->selectionEnd = e->cursor;
  s.capture.handler = HandleEditInput;
  s.capture.item = e;
  IMenuInputHost& host = MenuInputHost();
  host.StartTextInput();
  host.ClearScreenModifierStates();
}

void FocusMenuItemByName(const char* name) {
  UiItem* item = FindMenuItemByName(name);
  // An unknown name, or an item without a variable, ends the current edit instead of moving the
  // focus.
  if (item && item->var) {
    InputState().lastPressed = item;
    FocusEdit(item, nullptr, CPoint());
    InputState().capture.menu = item->menu;
  } else if (Focused()) {
    EndTextEdit();
  }
}

bool IsTextEditFocused() {
  const UiItem* item = InputState().capture.item;
  return item && item->kind == kEdit;
}

void InsertEditText(const char* text) {
  UiItem* e = Focused();
  if (!e || !text) return;
  const std::string current = EditText(e);
  const std::string next = Utf8InsertAt(current, e->cursor, text);
  int32_t lines = 1;
  if (e->maxLines > 0) {
    WithNormalFont([&](CFontObject* font) {
      const CFontBox box = TextBox(e, CPoint());
      // Measured at the edit's text width but with unbounded height, so lines below the visible
      // box count too; the origin does not matter for that.
      lines = FontLayoutQuery(next.c_str(), CFontBox{box.x, box.y, box.w, kFontUnboundedHeight},
                              CFontBox{box.x, box.y, box.w, kFontUnboundedHeight}, 0, 0, font, ItemFontSize(e), true);
    });
  }
  // maxChars is compared with bytes and must stay above them: with 10, nine ASCII letters fit, but
  // only four two-byte characters. Zero means no limit.
  const bool fits = (e->maxLines <= 0 || lines <= e->maxLines) &&
                    (e->maxChars == 0 || int64_t(next.size()) < int64_t(e->maxChars));
  // A refused insertion (the text too long) leaves the cursor where it is.
  if (fits && next.size() != current.size()) {
    SetEditText(e, next);
    e->cursor = std::min(e->cursor + 1, Utf8Length(next));
  }
  CallActionAlt(e);
  // Read again because actionAlt, which runs even after a refused insertion, may have rewritten
  // the variable.
  const std::string now = EditText(e);
  if (e->cursor >= Utf8Length(now) && lines >= 2) {
    const int32_t h = MeasureItemTextHeight(e, e->width - e->padLeft - e->padRight);
    // Aligns the last line with the bottom edge: a height of 60 and text 84 high give an offset of
    // -24.
    if (h > e->height) e->scrollOffset = e->height - h;
  }
}

void EndTextEdit() {
  UiInputState& s = InputState();
  UiItem* e = s.capture.item;
  if (!e || e->kind != kEdit) return;
  std::string text = EditText(e);
  char last = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // Stepping over the key keeps it from being read as the start of another code. The last code
    // decides: if R is a key of fontcolors, "^Rred" is left open and becomes "^Rred^-", while
    // "^Rred^-" stays as it is.
    if (text[i] == '^' && IsColorKey(text[i + 1])) last = text[++i];
  }
  if (last != 0 && last != '-') {
    text += "^-";
    SetEditText(e, text);
  }
  e->cursor = -1;
  // Clearing the capture is what callers test to see that the edit is over, as HandleEditInput
  // does after running the action.
  s.capture = UiCapture{};
  MenuInputHost().StopTextInput();
}

bool HandleEditInput(UiMenu*, const CPoint& o, const SDL_Event& ev) {
  UiItem* e = InputState().capture.item;
  if (!e || e->kind != kEdit) return false;
  lua_State* L = MenuLua();
  // The item's action sees each key or letter before the edit does. Its result decides: 0 declines
  // the event, -1 or -2 closes the screen keyboard and takes the event without editing, and other
  // values let normal editing go on.
  if (e->action && L && (ev.type == SDL_KEYDOWN || ev.type == SDL_TEXTINPUT)) {
    if (ev.type == SDL_KEYDOWN) {
      lua_pushnumber(L, ev.key.keysym.sym);
      lua_setglobal(L, "key_pressed");
    } else {
      lua_pushstring(L, ev.text.text);
      lua_setglobal(L, "letter_pressed");
    }
    SetInstanceIdGlobal(e->instanceId);
    const uint32_t r = uint32_t(CallLuaRefNumber(e->action));
    // Both globals are cleared so that a later script does not see an old key or letter.
    lua_pushnil(L);
    lua_setglobal(L, "key_pressed");
    lua_pushnil(L);
    lua_setglobal(L, "letter_pressed");
    // The action may have ended the edit.
    if (InputState().capture.item != e) return r != 0;
    // A cursor past the last character would insert outside the text.
    e->cursor = std::clamp(e->cursor, 0, Utf8Length(EditText(e)));
    if (r == 0) return false;
    if (r == 0xFFFFFFFFu || r == 0xFFFFFFFEu) {
      MenuInputHost().StopScreenKeyboard();
      return true;
    }
  }
  CPoint p;
  switch (ev.type) {
    case SDL_TEXTINPUT:
      InsertEditText(ev.text.text);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      GetEventPosition(ev, p);
      e->selectionStart = e->selectionEnd = 0;
      if (OnEditScrollbar(e, o, p)) {
        // The edit ends and the press is declined, leaving it free for whoever handles the
        // scrollbar.
        EndTextEdit();
        return false;
      }
      if (!InsideEdit(e, o, p)) {
        // On a desktop a press outside ends the edit at once; with the touch UI it ends only on a
        // release outside.
        if (!MenuInputHost().IsTouchUI()) EndTextEdit();
        return false;
      }
      SetEditCursorFromPoint(e, o, p);
      e->selectionStart = e->cursor;
      return true;
    case SDL_MOUSEBUTTONUP: {
      GetEventPosition(ev, p);
      if (!InsideEdit(e, o, p)) {
        if (MenuInputHost().IsTouchUI()) EndTextEdit();
        return false;
      }
      SetEditCursorFromPoint(e, o, p);
      // Keeps the selection's start at or before its end: dragging from 2 to 5 and from 5 to 2
      // both give 2..5, and a click without movement gives an empty selection.
      if (e->cursor > e->selectionStart) {
        e->selectionEnd = e->cursor;
      } else {
        e->selectionEnd = e->selectionStart;
        e->selectionStart = e->cursor;
      }
      return true;
    }
    case SDL_KEYDOWN:
      return HandleEditKey(e, ev);
    case SDL_TEXTEDITING:
      return true;
    default:
      return false;
  }
}

// The first matching item in menu order wins, ignoring ASCII case. Items that are not clickable or
// not enabled are passed over, so a later item with the same key can answer.
bool ActivateItemByHotkey(UiMenu* menu, const char* keyName) {
  if (!menu || !keyName || !*keyName) return false;
  for (UiItem* item = menu->firstItem; item; item = item->next) {
    if (!item->on) continue;
    if (item->clickable && GetItemIntAttr(item->clickable) == 0) continue;
    if (item->enabled) {
      // Set before the call so that `enabled` is evaluated for this item's instance. It runs
      // before the key is compared, so it is also called for items with other hotkeys.
      SetInstanceIdGlobal(item->instanceId);
      if (CallLuaRefNumber(item->enabled) == 0) continue;
    }
    if (strcasecmp(item->on, keyName) == 0) {
      ActivateItem(item, 1, 1);
      return true;
    }
  }
  return false;
}

}  // namespace vortan::ui
