// The load screen's listing, its loads by mode, the cancel by mode and the menu "LOAD".
#include "screens/frontend/saves/ScreenLoad.h"

#include <lua.hpp>

#include <algorithm>
#include <string>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/saves/SaveSlots.h"
#include "screens/ingame/InGameSteps.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

constexpr int32_t kPrintScreenKey = 0x40000046;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

using vortan::world::ShowPopupInfo;

}  // namespace

CScreenLoad::CScreenLoad() { BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize); }

CScreenLoad::~CScreenLoad() = default;

// Drops the records only: `m_nGameSlots` and `m_nHighestSave` keep their values until the next
// RefreshGameSlots.
void CScreenLoad::FreeSlots() {
  m_slots.clear();
  vortan::ui::ClearMenuFocus();
}

// The mode is stored before the refresh because IsImporting reads it to choose the folders. The
// view then starts at the end of the list: 10 saves give first row 6, showing rows 6 to 9.
void CScreenLoad::StartLoad(int32_t mode) {
  Record("StartLoad", mode);
  m_nMode = mode;
  RefreshGameSlots();
  m_nFirstShownSlot = std::max(0, m_nGameSlots - 4);
}

void CScreenLoad::RefreshGameSlots() {
  ++m_nRefreshes;
  CMerGame* game = Links().game;
  lua_State* L = vortan::LuaState();
  m_slots.clear();
  m_nHighestSave = -1;
  // Returns before any Lua table is created, so nothing is left on the stack.
  if (game == nullptr) {
    m_nGameSlots = 0;
    return;
  }
  m_bExpansion = game->m_bExpansion != 0 ? 1 : 0;
  m_bNotExpansion = m_bExpansion == 0 ? 1 : 0;
  const std::vector<CString> folders =
      IsImporting() ? game->ListImportSaves() : vortan::saves::ListCampaignSaves(*game, m_bExpansion != 0);
  // Keeps the scroll position valid when the list shrinks: at first row 6 of 10 saves, deleting
  // one moves it to 5.
  m_nFirstShownSlot = vortan::saves::ClampFirstRow(m_nFirstShownSlot, int32_t(folders.size()));
  if (L != nullptr) {
    // ReadSlots fills the table on top of the stack, so `files` is created last, above the outer
    // table. Setting the field "files" pops it, and PublishGameSaves pops the outer one, leaving
    // the stack as it was found.
    lua_newtable(L);  // gameSaves
    lua_newtable(L);  // files
  }
  vortan::saves::SlotList list = vortan::saves::ReadSlots(*game, folders, IsImporting(), L);
  m_slots = std::move(list.slots);
  m_nHighestSave = list.highest;
  m_nGameSlots = int32_t(m_slots.size());
  if (L != nullptr) {
    lua_setfield(L, -2, "files");
    lua_pushinteger(L, IsImporting() ? 1 : 0);
    lua_setfield(L, -2, "isImporting");
    vortan::saves::PublishGameSaves(L);
  }
}

bool CScreenLoad::LoadGame(const char* name) {
  Record("LoadGame", name);
  return LoadSelectedGame(CString(name != nullptr ? name : ""));
}

// False means the load was refused and the slot list is untouched. True covers an import, a
// finished load and also a load that failed midway, where the slots are already freed and no
// screen switch is made here.
bool CScreenLoad::LoadSelectedGame(const CString& name) {
  Record("LoadSelectedGame", name);
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->StopMusic(1);
  const vortan::ScreenBaseLinks& links = Links();
  // An import leaves the running game's save names alone and returns before the folder check
  // below.
  if (IsImporting()) {
    if (links.createChar != nullptr) {
      SwitchToEngine(links.createChar);
      links.createChar->ImportFromSave(name.GetString());
    }
    return true;
  }
  CMerGame* game = links.game;
  // A name from the menus names one folder of the save root, nothing else.
  if (game == nullptr || !vortan::IsValidSaveName(name.GetString()) || !game->SaveFolderHasGame(name, 0)) {
    vortan::LogWarn("Load screen: \"%s\" holds no saved game", name.GetString());
    return false;
  }
  // LoadSavedGame is not given the name, so both names are set on the game first; these copies let
  // a refused load put them back.
  const CString previousName = game->m_saveName;
  const std::string previousSessionName = game->m_sessionSettings.m_saveName;
  game->m_saveName = name;
  const std::string text = name.GetString();
  // Cuts at the first dash: "000000012-Camp-2" gives the session name "Camp-2", and a folder
  // without a dash gives an empty one.
  const size_t dash = text.find('-');
  game->m_sessionSettings.m_saveName = dash == std::string::npos ? std::string() : text.substr(dash + 1);
  const CMerGame::LoadResult result = game->LoadSavedGame(1, 0);
  if (result == CMerGame::LoadResult::kNoSave || result == CMerGame::LoadResult::kDamaged) {
    // Refused before anything changed: the game keeps its save names, the
    // list stays as it is, and a damaged save is named to the player.
    game->m_saveName = previousName;
    game->m_sessionSettings.m_saveName = previousSessionName;
    vortan::GetAppHost().CheckInterfaceSong();
    if (result == CMerGame::LoadResult::kDamaged) ShowPopupInfo(CMerGame::kLoadFailedText);
    return false;
  }
  // `name` is a reference and is not read after this point, so a caller may pass one held by a
  // slot record.
  FreeSlots();
  if (result == CMerGame::LoadResult::kFailed) {
    // The load tore the half-built world down itself. The menus can name
    // missing content from the token; the add-on catalogue's missing entry
    // names it where the catalogue knows one.
    if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->m_tokens.SetAt("MISSING_CONTENT", "unknown");
    ShowPopupInfo(CMerGame::kLoadFailedText);
    return true;
  }
  // Modes 4 and 5 returned above, so the default case serves modes 1 and 3.
  switch (m_nMode) {
    case 0:
    case 2:
      if (links.world != nullptr) SwitchToEngine(links.world);
      break;
    default:
      // A session's loaded party goes to the lobby, which forms it.
      if (links.multiPlayer != nullptr) SwitchToEngine(links.multiPlayer);
      break;
  }
  return true;
}

// The slot counts from 0 and is tested for a negative value before the cast to size_t, which would
// turn -1 into a huge index.
void CScreenLoad::DeleteGame(int32_t slot) {
  Record("DeleteGame", slot);
  CMerGame* game = Links().game;
  if (slot < 0 || size_t(slot) >= m_slots.size() || game == nullptr) {
    vortan::LogWarn("Load screen: DeleteGame: position %d is outside the %zu listed saves; nothing deleted", slot,
                    m_slots.size());
    return;
  }
  game->DeleteSave(m_slots[size_t(slot)]->fileName);
  // Rebuilding renumbers the list: saves after the deleted one move down a place, so positions
  // taken earlier no longer match.
  RefreshGameSlots();
}

void CScreenLoad::OnMainCancelButtonClick() {
  Record("OnMainCancelButtonClick");
  FreeSlots();
  const vortan::ScreenBaseLinks& links = Links();
  // Mode 5 drops the game world and then leaves like modes 0 and 2; mode 4 returns to character
  // generation with the world kept.
  switch (m_nMode) {
    case 5:
      if (links.game != nullptr) links.game->DestroyGameWorld();
      [[fallthrough]];
    case 0:
    case 2:
      // The cast gives null for a missing link as well as for another screen type; in both cases
      // no switch happens.
      if (auto* start = dynamic_cast<CScreenStart*>(links.start)) {
        start->m_nEngineState = 1;
        SwitchToEngine(start);
      }
      break;
    case 4:
      if (links.createChar != nullptr) {
        // The import state is reset before the switch, so character generation does not become
        // active with the old one.
        links.createChar->m_nImportState = 0;
        SwitchToEngine(links.createChar);
      }
      break;
    default:
      // Modes 1 and 3: the session is left and the connection screen
      // tells why.
      if (links.connection != nullptr) {
        SwitchToEngine(links.connection);
        links.connection->ShowNetworkErrorPopup(1);
      }
      break;
  }
}

// Does not build the list: StartLoad must have run first. The menu pushed here is popped in
// OnDeactivate, so the two calls have to stay paired.
void CScreenLoad::OnActivate() {
  SetCursorKind(0);
  vortan::GetAppHost().CheckInterfaceSong();
  PushMenuByName("LOAD");
}

void CScreenLoad::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  PopMenuByName("LOAD");
}

void CScreenLoad::UpdateLogic() { SetCursorKind(0); }

void CScreenLoad::Draw() { vortan::ingame::RunSharedDrawStep(); }

void CScreenLoad::OnKeyDown(int32_t count) {
  // Bounded by the buffer size too, so a larger count cannot read past `m_pressedKeys`.
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i)
    if (m_pressedKeys[i] == kPrintScreenKey) vortan::RequestScreenshot();
}
