// The load and save screens' shared listing: folder numbers, slot records and the menus' `gameSaves` table.
#include "screens/frontend/saves/SaveSlots.h"

#include <lua.hpp>

#include <algorithm>

#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "screens/ingame/world/WorldLua_local.h"

namespace vortan::saves {

SlotList ReadSlots(const CMerGame& game, const std::vector<CString>& folders, bool importing, lua_State* L) {
  SlotList list;
  const CString root = game.GetSaveFolder(0);
  for (const CString& entry : folders) {
    const std::string text = entry.GetString();
    // An import entry "a/b/000000003-Camp" is named "000000003-Camp"; one without a slash serves
    // whole as its own name.
    const size_t slash = importing ? text.find_last_of('/') : std::string::npos;
    const CString name = slash == std::string::npos ? entry : CString(text.substr(slash + 1).c_str());
    if (name.CompareNoCase(CString("default")) == 0) continue;
    const CString path = importing ? entry : root + "/" + name;
    std::unique_ptr<CSaveGameSlot> slot = game.BuildSaveSlotInfo(name, path, importing);
    if (slot == nullptr) continue;
    if (L != nullptr) {
      // The size is read before the record is appended: the first record is pushed as number 0 and
      // stored at Lua index 1. Skipped folders use up no index, so a record's Lua index is its
      // place in `slots` plus one.
      game.PushSaveSlotInfo(L, *slot, int32_t(list.slots.size()));
      lua_rawseti(L, -2, int(list.slots.size() + 1));
    }
    list.highest = std::max(list.highest, LeadingSaveNumber(name.GetString()));
    list.slots.push_back(std::move(slot));
  }
  return list;
}

std::vector<CString> ListCampaignSaves(CMerGame& game, bool expansion) {
  return game.ListSaveGames(false, false, false, !expansion, expansion, false);
}

// The global must be set before the script function runs, since that function gets no argument.
// The looked-up value is popped whether or not it is a function, so the stack ends one table
// shorter.
void PublishGameSaves(lua_State* L) {
  lua_setglobal(L, "gameSaves");
  lua_getglobal(L, "sortSaves");
  const bool defined = lua_isfunction(L, -1);
  lua_pop(L, 1);
  if (defined) (void)world::RunStatement("sortSaves()");
}

bool HasGameToSave(const CMerGame& game) { return game.m_bGameLoaded != 0 && game.GetVisibleArea() != nullptr; }

// With 10 rows, 8 becomes 6; with 3 rows the upper bound is -1 and the outer max gives 0.
int32_t ClampFirstRow(int32_t row, int32_t count) { return std::max(0, std::min(row, count - 4)); }

}  // namespace vortan::saves
