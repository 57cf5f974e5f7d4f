// The save screen's listing with its new slot, the folder numbering, the save itself and the menu "SAVE".
#include "screens/frontend/saves/ScreenSave.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "game/TimerWorld.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/saves/SaveSlots.h"
#include "screens/ingame/InGameSteps.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr uint32_t kStrBadSaveName = 0xF0033D;
constexpr uint32_t kStrCannotSaveNow = 0xF0037A;
constexpr uint32_t kStrGameSaved = 0xF0049A;
constexpr uint32_t kStrDate = 0xF0007C;
constexpr uint32_t kSavedTextColour = 0xCFF3F;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

using vortan::world::ShowPopupInfo;

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }
bool SinglePlayerOrHost() {
  const vortan::GameServices services = vortan::CurrentGameServices();
  return !vortan::SessionActive(services) || vortan::SessionHost(services);
}

}  // namespace

CScreenSave::CScreenSave() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

CScreenSave::~CScreenSave() = default;

void CScreenSave::FreeSlots() {
  m_slots.clear();
  vortan::ui::ClearMenuFocus();
}

void CScreenSave::StartSave(int32_t mode) {
  Record("StartSave", mode);
  m_nMode = mode;
  RefreshGameSlots();
  m_nFirstShownSlot = std::max(0, m_nGameSlots - 4);
}

void CScreenSave::RefreshGameSlots() {
  Record("RefreshGameSlots");
  CMerGame* game = Links().game;
  lua_State* L = vortan::LuaState();
  m_slots.clear();
  m_nHighestSave = 0;
  if (game == nullptr) {
    m_slots.push_back(std::make_unique<CSaveGameSlot>());
    m_nGameSlots = 1;
    return;
  }
  const bool expansion = game->m_bExpansion != 0;
  const std::vector<CString> own = vortan::saves::ListCampaignSaves(*game, expansion);
  // The other kind's saves take numbers too, so the two lists never share
  // a folder number.
  std::vector<std::string> other;
  for (const CString& name : vortan::saves::ListCampaignSaves(*game, !expansion)) other.emplace_back(name.GetString());
  m_nHighestSave = vortan::saves::HighestSaveNumber(other, 0);
  m_nFirstShownSlot = vortan::saves::ClampFirstRow(m_nFirstShownSlot, int32_t(own.size()) + 1);
  if (L != nullptr) {
    lua_newtable(L);  // gameSaves
    lua_newtable(L);  // files
  }
  vortan::saves::SlotList list = vortan::saves::ReadSlots(*game, own, false, L);
  m_slots = std::move(list.slots);
  m_nHighestSave = std::max(m_nHighestSave, list.highest);
  if (L != nullptr) {
    lua_setfield(L, -2, "files");
    CGameVariable* chapter = game->m_variables.FindVariable("CHAPTER");
    CString when;
    CTimerWorld::FormatDateTime(game->m_worldTimer.m_gameTime, kStrDate, when);
    lua_newtable(L);
    lua_pushstring(L, game->GetChapterTitle(chapter != nullptr ? chapter->m_intValue : 0).GetString());
    lua_setfield(L, -2, "chapter");
    lua_pushstring(L, when.GetString());
    lua_setfield(L, -2, "time");
    lua_setfield(L, -2, "currentGameInfo");
    vortan::saves::PublishGameSaves(L);
  }
  m_nHighestSave = std::max<int32_t>(m_nHighestSave, game->m_rules.Table(RuleTable::SAVENAME).m_nSizeY);
  m_slots.push_back(std::make_unique<CSaveGameSlot>());
  m_nGameSlots = int32_t(m_slots.size());
}

CString CScreenSave::FolderName(int32_t number, const char* name) {
  return CString(vortan::saves::SaveFolderName(number, name != nullptr ? name : "").c_str());
}

bool CScreenSave::SaveToSlot(int32_t slot, const char* name) {
  const char* typed = name != nullptr ? name : "";
  CMerGame* game = Links().game;
  if (std::strpbrk(typed, ".?:<>|*/\\\"") != nullptr) {
    ShowPopupInfo(kStrBadSaveName);
    return false;
  }
  // The escape menu opens this screen only over a running game; a menu
  // that calls it without one (the start menus) must not write an empty
  // game over a save.
  if (game != nullptr && !vortan::saves::HasGameToSave(*game)) {
    vortan::LogWarn("Save screen: no game is running; nothing saved");
    ShowPopupInfo(kStrCannotSaveNow);
    return false;
  }
  if (game == nullptr || slot < 0 || size_t(slot) >= m_slots.size()) {
    vortan::LogWarn("Save screen: slot %d is not listed; nothing saved", slot);
    return false;
  }
  const CString old = m_slots[size_t(slot)]->fileName;
  const bool overwrite = !old.IsEmpty();
  // A save over a listed one keeps that save's name unless the player
  // typed another: an empty field must not leave a nameless folder in its
  // place.
  const std::string chosen =
      vortan::saves::NameForSlot(typed, overwrite ? vortan::SaveSlotName(old).GetString() : "");
  // A folder numbered at the top of the range (a crafted name) leaves no
  // number above it: the new save shares that number, never wraps to 0.
  int32_t number = vortan::saves::NextSaveNumber(m_nHighestSave);
  if (overwrite && vortan::saves::HasNumberedName(old.GetString()))
    number = vortan::saves::LeadingSaveNumber(old.GetString());
  const CString folder = FolderName(number, chosen.c_str());
  // Control characters and over-long names pass the character check above
  // but make no folder.
  if (!vortan::IsValidSaveName(folder.GetString())) {
    ShowPopupInfo(kStrBadSaveName);
    return false;
  }
  const CString previousName = game->m_saveName;
  game->m_saveName = folder;
  // The new save is written before the old one goes, so a save that fails
  // keeps the game that was there (a save under the same name replaces its
  // folder only once it is complete). The game object shows the failure.
  const bool saved = game->SaveGame(1, 0, 1, 0) == 1;
  if (!saved) {
    // The player stays on this screen with the list as it was, and the
    // game goes on under the save it came from; no mode's way out is
    // taken, or a failed save would end the game as a good one does.
    game->m_saveName = previousName;
    vortan::LogWarn("Save screen: \"%s\" was not saved; the saves are as they were", folder.GetString());
    return false;
  }
  if (overwrite && old.CompareNoCase(folder) != 0) game->DeleteSave(old);

  const vortan::ScreenBaseLinks& links = Links();
  switch (m_nMode) {
    case 0:
      if (links.world != nullptr) {
        SwitchToEngine(links.world);
        links.world->DisplayTextColored(CString(), GetStrrefText(kStrGameSaved), 0, kSavedTextColour);
      }
      break;
    case 1:
      m_bSaveAndQuitPending = 1;
      break;
    case 3:
      if (links.load != nullptr) {
        links.load->StartLoad(SessionRunning() ? 3 : 2);
        SwitchToEngine(links.load);
      }
      game->DestroyGameWorld();
      break;
    default:
      break;
  }
  FreeSlots();
  return true;
}

void CScreenSave::DeleteGame(int32_t slot) {
  Record("DeleteGame", slot);
  CMerGame* game = Links().game;
  // The last record is the new save: it has no folder.
  if (game == nullptr || slot < 0 || size_t(slot) + 1 >= m_slots.size()) {
    vortan::LogWarn("Save screen: DeleteGame: position %d is not a listed save; nothing deleted", slot);
    return;
  }
  game->DeleteSave(m_slots[size_t(slot)]->fileName);
  RefreshGameSlots();
}

void CScreenSave::OnMainCancelButtonClick() {
  Record("OnMainCancelButtonClick");
  if ((m_nMode == 0 || m_nMode == 1 || m_nMode == 3) && Links().options != nullptr) SwitchToEngine(Links().options);
  FreeSlots();
}

void CScreenSave::OnActivate() {
  SetCursorKind(0);
  m_bSaveAndQuitPending = 0;
  CScreenWorld* world = Links().world;
  if (world != nullptr && SinglePlayerOrHost()) {
    m_bWorldWasPaused = world->CheckIfPaused() ? 1 : 0;
    if (m_bWorldWasPaused == 0)
      world->TogglePauseGame(0, 1, vortan::LocalPlayerId(vortan::CurrentGameServices()), 1,
                             SessionRunning() ? 1 : 0);
  }
  PushMenuByName("SAVE");
}

void CScreenSave::OnDeactivate() {
  CScreenWorld* world = Links().world;
  CMerGame* game = Links().game;
  if (world != nullptr && game != nullptr && game->GetVisibleArea() != nullptr && SinglePlayerOrHost() &&
      m_bWorldWasPaused == 0 && world->CheckIfPaused())
    world->TogglePauseGame(0, 1, vortan::LocalPlayerId(vortan::CurrentGameServices()), 1, 0);
  vortan::ui::ClearMenuFocus();
  PopMenuByName("SAVE");
}

void CScreenSave::UpdateLogic() { vortan::ingame::RunWorldLogicStep(*this); }

void CScreenSave::Draw() {
  CMerGame* game = Links().game;
  vortan::ingame::RunPendingSave();
  // A save-and-quit leaves once the save has finished its pictures.
  if (m_bSaveAndQuitPending != 0 && (game == nullptr || game->m_bPendingSave == 0)) {
    m_bSaveAndQuitPending = 0;
    if (CVortanEngine* start = Links().start) SwitchToEngine(start);
    if (game != nullptr) game->DestroyGameWorld();
    return;
  }
  vortan::ingame::DrawAreaBehindMenus();
}

void CScreenSave::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i)
    if (m_pressedKeys[i] == kPrintScreenKey) vortan::RequestScreenshot();
}
