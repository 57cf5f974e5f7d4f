// The tooltips' key prefix over the game's key table and options.
#include "screens/MerToolTip.h"

#include <SDL.h>

#include <string>

#include "framework/core/CTalkTable.h"
#include "game/GameOptions.h"
#include "game/MerGame.h"

namespace {

constexpr uint32_t kCtrlPrefixStrref = 0xF003A3;

// The key bound to a slot and whether it needs Ctrl (the table's second
// block holds the modifier); 0 for no slot.
int32_t BoundKey(const CKeyBindingTable& table, int16_t slot, bool& ctrl) {
  ctrl = false;
  if (slot < 0 || slot >= CKeyBindingTable::kSlots) return 0;
  ctrl = table.second[slot] != 0;
  return table.keys[slot];
}

bool IsKey(int32_t key) { return key != 0 && key != 32; }

}  // namespace

CString CMerToolTip::FormatTooltipPrefix(const CString& text, int16_t key1, int16_t key2) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || game->m_options.m_bHotkeysOnToolTips == 0) return CString("");
  std::string result = text.GetString() != nullptr ? text.GetString() : "";
  bool ctrl = false;
  int32_t key = BoundKey(game->m_keyBindings, key1, ctrl);
  if (!IsKey(key)) key = BoundKey(game->m_keyBindings, key2, ctrl);
  if (IsKey(key)) {
    result = SDL_GetKeyName(SDL_Keycode(key));
    if (ctrl) {
      const CString prefix = GetStrrefText(kCtrlPrefixStrref);
      const char* p = prefix.GetString();
      result = std::string(p != nullptr && *p != '\0' ? p : "CTRL-") + result;
    }
  }
  if (!result.empty()) result += " : ";
  return CString(result.c_str());
}
