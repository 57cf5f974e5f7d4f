// The save folders' slot list that the load and save screens share: listing, slot records, the folder numbers and the menus' table.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/core/CString.h"
#include "screens/frontend/saves/SaveFolderNumbers.h"

class CMerGame;
struct lua_State;
struct CSaveGameSlot;

namespace vortan::saves {

// The slot records of a listing, in list order, with the largest leading
// number among them. Folders named "default" and those whose record cannot
// be read are left out.
struct SlotList {
  std::vector<std::unique_ptr<CSaveGameSlot>> slots;
  int32_t highest = -1;
};

// Reads the slot record of every listed folder. `importing`: each entry is
// a full path, and its folder name is what follows its last "/"; otherwise
// the entries are folder names under the running game's save root. Each
// record read is pushed into the Lua table on top of the stack at the next
// index from 1 (when `L` is given).
SlotList ReadSlots(const CMerGame& game, const std::vector<CString>& folders, bool importing, lua_State* L);

// The running campaign's save folders of one kind: base games, or (with
// `expansion`) expansion games.
std::vector<CString> ListCampaignSaves(CMerGame& game, bool expansion);

// Sets the global `gameSaves` from the table on top of the stack (popped)
// and lets the interface data order it ("sortSaves()"; a failing or missing
// function leaves the table as it is).
void PublishGameSaves(lua_State* L);

// Whether a game is running that a save can write: a game world with an
// area on the screen. The start menus have none, and a save made there
// would write an empty game over the chosen slot.
bool HasGameToSave(const CMerGame& game);

// The first visible row kept within 0 .. count - 4.
int32_t ClampFirstRow(int32_t row, int32_t count);

}  // namespace vortan::saves
