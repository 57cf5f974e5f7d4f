// Key bindings: one screen key and how it repeats while held, and the two default tables.
#pragma once

#include <cstdint>

// One entry of a screen's key table. The frame step counts the key-down
// events of the bound key and fires on the first and then on the repeats
// that delay and interval select, so each screen gets its own repeat pace
// independent of the system's key repeat.
class CKeyBinding {
 public:
  CKeyBinding() = default;
  // A delay or interval of 0 takes the framework's keyboard default.
  CKeyBinding(int32_t key, uint8_t delay, uint8_t interval);
  // Same defaulting as the constructor; the counter starts again.
  void SetRepeat(uint8_t delay, uint8_t interval);

  // Counts one key-down event of this binding's key and answers whether the
  // key fires on it (the first event, or a repeat past the delay).
  bool CountKeyDown();

  uint32_t m_nRepeatCount = 0;  // key-down events since release or another key
  int32_t m_nKey = 0;           // SDL key code
  uint8_t m_nDelay = 0;         // first repeat, in key-down events
  uint8_t m_nInterval = 1;      // between repeats, in key-down events (never 0)
};
static_assert(sizeof(CKeyBinding) == 12, "a key binding is 12 bytes in a table");

constexpr int kScreenKeymapSize = 98;
constexpr int kBasicKeymapSize = 5;

// Clear `buffer` (bufferLength key codes) and fill `table` with the full list
// of kScreenKeymapSize bindings (screens that take typed input and hot keys).
void BuildScreenKeymap(CKeyBinding* table, int32_t* buffer, int32_t bufferLength);
// The same with the short list of kBasicKeymapSize bindings.
void BuildBasicKeymap(CKeyBinding* table, int32_t* buffer, int32_t bufferLength);
