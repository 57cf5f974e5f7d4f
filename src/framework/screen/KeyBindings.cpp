// Key bindings: defaults from the framework's keyboard options and the two default tables.
#include "framework/screen/KeyBindings.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>

#include "framework/screen/ScreenHost.h"

namespace {

// The framework's repeat pace, or the pace of the default options when no
// framework exists (4 events, then every event).
uint8_t DefaultDelay() {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  int32_t v = host ? host->KeyRepeatDelay() : 4;
  // The clamp keeps the cast from wrapping, as 256 would become 0, and keeps 0 out of the binding,
  // where it stands for "use the default".
  return static_cast<uint8_t>(std::clamp(v, 1, 255));
}

uint8_t DefaultInterval() {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  int32_t v = host ? host->KeyRepeatInterval() : 1;
  return static_cast<uint8_t>(std::clamp(v, 1, 255));
}

// A row of a default table. A delay or interval of 0 is replaced by the host's pace when the
// CKeyBinding is built, so these rows hold requests rather than final values.
struct KeyDef {
  int32_t key;
  uint8_t delay;
  uint8_t interval;
};

// A delay of 255 makes a key fire once and then stay quiet until the 255th key-down event, in
// effect no repeat in ordinary use. A delay of 4 repeats from the fourth event, and 1, 1 fires on
// every event.
constexpr KeyDef kScreenKeys[] = {
    {SDLK_ESCAPE, 255, 0},
    {SDLK_1, 0, 0}, {SDLK_2, 0, 0}, {SDLK_3, 0, 0}, {SDLK_4, 0, 0}, {SDLK_5, 0, 0},
    {SDLK_6, 0, 0}, {SDLK_7, 0, 0}, {SDLK_8, 0, 0}, {SDLK_9, 0, 0},
    {SDLK_SPACE, 255, 0},
    {SDLK_a, 0, 0}, {SDLK_b, 0, 0}, {SDLK_c, 0, 0}, {SDLK_d, 0, 0}, {SDLK_e, 0, 0}, {SDLK_f, 0, 0},
    {SDLK_g, 0, 0}, {SDLK_h, 0, 0}, {SDLK_i, 0, 0}, {SDLK_j, 0, 0}, {SDLK_k, 0, 0}, {SDLK_l, 0, 0},
    {SDLK_m, 0, 0}, {SDLK_n, 0, 0}, {SDLK_o, 0, 0}, {SDLK_p, 0, 0}, {SDLK_q, 0, 0}, {SDLK_r, 0, 0},
    {SDLK_s, 0, 0}, {SDLK_t, 0, 0}, {SDLK_u, 0, 0}, {SDLK_v, 0, 0}, {SDLK_w, 0, 0}, {SDLK_x, 0, 0},
    {SDLK_y, 0, 0}, {SDLK_z, 0, 0},
    {SDLK_0, 0, 0},
    {SDLK_BACKSPACE, 0, 0}, {SDLK_END, 255, 0}, {SDLK_HOME, 255, 0},
    {SDLK_LEFT, 4, 0}, {SDLK_UP, 4, 0}, {SDLK_RIGHT, 4, 0}, {SDLK_DOWN, 4, 0},
    {SDLK_PRINTSCREEN, 255, 0}, {SDLK_INSERT, 255, 0}, {SDLK_DELETE, 0, 0},
    {SDLK_KP_0, 255, 0}, {SDLK_KP_1, 255, 0}, {SDLK_KP_2, 255, 0}, {SDLK_KP_3, 255, 0}, {SDLK_KP_4, 255, 0},
    {SDLK_KP_5, 255, 0}, {SDLK_KP_6, 255, 0}, {SDLK_KP_7, 255, 0}, {SDLK_KP_8, 255, 0}, {SDLK_KP_9, 255, 0},
    {SDLK_ASTERISK, 255, 0}, {SDLK_PLUS, 4, 0}, {SDLK_SEPARATOR, 255, 0}, {SDLK_MINUS, 4, 0},
    {SDLK_PERIOD, 255, 0}, {SDLK_SLASH, 255, 0},
    {SDLK_F1, 255, 0}, {SDLK_F2, 255, 0}, {SDLK_F3, 255, 0}, {SDLK_F4, 255, 0}, {SDLK_F5, 255, 0},
    {SDLK_F6, 255, 0}, {SDLK_F7, 255, 0}, {SDLK_F8, 255, 0}, {SDLK_F9, 255, 0}, {SDLK_F10, 255, 0},
    {SDLK_F11, 255, 0}, {SDLK_F12, 255, 0},
    {SDLK_NUMLOCKCLEAR, 255, 0}, {SDLK_RETURN, 255, 0},
    {SDLK_BACKQUOTE, 0, 0}, {SDLK_LEFTBRACKET, 0, 0}, {SDLK_RIGHTBRACKET, 0, 0}, {SDLK_BACKSLASH, 0, 0},
    {SDLK_SEMICOLON, 0, 0}, {SDLK_QUOTEDBL, 0, 0}, {SDLK_COMMA, 0, 0}, {SDLK_QUOTE, 0, 0},
    {SDLK_QUESTION, 0, 0}, {SDLK_UNDERSCORE, 0, 0}, {SDLK_GREATER, 0, 0}, {SDLK_LESS, 0, 0},
    {SDLK_LEFTPAREN, 0, 0}, {SDLK_RIGHTPAREN, 0, 0}, {SDLK_EQUALS, 0, 0},
    {SDLK_TAB, 1, 1},
    {229, 255, 0}, {SDLK_KP_ENTER, 255, 0},
    {SDLK_PAGEDOWN, 0, 0}, {SDLK_PAGEUP, 0, 0},
};
// Callers size their arrays by the header's constant while Fill writes one entry per row, so a row
// added without changing the constant would overrun them.
static_assert(sizeof(kScreenKeys) / sizeof(kScreenKeys[0]) == kScreenKeymapSize);

constexpr KeyDef kBasicKeys[] = {
    {SDLK_ESCAPE, 255, 0}, {SDLK_RETURN, 255, 0}, {SDLK_PRINTSCREEN, 255, 0}, {SDLK_8, 0, 0}, {SDLK_TAB, 1, 1},
};
static_assert(sizeof(kBasicKeys) / sizeof(kBasicKeys[0]) == kBasicKeymapSize);

// N comes from the table passed in, and `table` must have room for that many entries. Either
// pointer may be null and its part is skipped; a negative bufferLength clears nothing. Defaults
// are resolved here, so a later change of the host's pace reaches a table only when it is built
// again.
template <size_t N>
void Fill(const KeyDef (&defs)[N], CKeyBinding* table, int32_t* buffer, int32_t bufferLength) {
  if (buffer) std::fill(buffer, buffer + std::max(bufferLength, 0), 0);
  if (!table) return;
  for (size_t i = 0; i < N; ++i) table[i] = CKeyBinding(defs[i].key, defs[i].delay, defs[i].interval);
}

}  // namespace

CKeyBinding::CKeyBinding(int32_t key, uint8_t delay, uint8_t interval) : m_nKey(key) { SetRepeat(delay, interval); }

void CKeyBinding::SetRepeat(uint8_t delay, uint8_t interval) {
  m_nDelay = delay ? delay : DefaultDelay();
  m_nInterval = interval ? interval : DefaultInterval();
  m_nRepeatCount = 0;
}

// With delay 4 and interval 2 the key fires on events 1, 4, 6 and 8. The count goes up even when
// the key does not fire, and nothing here resets it.
bool CKeyBinding::CountKeyDown() {
  uint32_t before = m_nRepeatCount;
  uint32_t count = before + 1;
  m_nRepeatCount = count;
  if (before == 0) return true;
  // A table filled by hand might hold interval 0; treat it as every event
  // rather than dividing by zero.
  uint32_t interval = m_nInterval ? m_nInterval : 1;
  // The first comparison must come first: below the delay, the unsigned subtraction would wrap.
  return count >= m_nDelay && (count - m_nDelay) % interval == 0;
}

// `table`, when given, needs room for kScreenKeymapSize entries; its length is not passed and
// cannot be checked.
void BuildScreenKeymap(CKeyBinding* table, int32_t* buffer, int32_t bufferLength) {
  Fill(kScreenKeys, table, buffer, bufferLength);
}

void BuildBasicKeymap(CKeyBinding* table, int32_t* buffer, int32_t bufferLength) {
  Fill(kBasicKeys, table, buffer, bufferLength);
}
