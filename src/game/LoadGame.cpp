// A game's start and end: tearing the world down, starting the per-game state, and loading a save.
#include <lua.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "game/ButtonArray.h"
#include "ai/ScriptCompiler.h"
#include "ai/ScriptRunner.h"
#include "area/GameArea.h"
#include "area/weather/AreaWeather.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "framework/core/Log.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/SaveArchive.h"
#include "net/NetMessages.h"
#include "framework/resources/TalkTableResources.h"
#include "render/draw/Draw.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "game/GameFileReader.h"
#include "game/GameServices.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "rules/tables/CStoreData.h"
#include "game/WorldScreenSeam.h"

namespace {

constexpr uint32_t kLoadStep = 312500;

void KeepMusicPlaying() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->UpdateMusic();
}

int32_t IdOf(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(dimmResolvedPath(path.c_str()), std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A party record that names a creature resource instead of carrying its
// image needs that resource: in the archive being loaded or among the game
// data's (not a resource that only the running game's save slot holds,
// which goes with it).
bool NamedPartyCreaturesFound(std::span<const uint8_t> file, const CGameFileHeader& h,
                              const std::vector<vortan::StagedSaveEntry>& archive, std::string& why) {
  constexpr int32_t kCreatureType = 1009;
  for (uint32_t i = 0; i < h.m_partyCount; ++i) {
    CSavedCharacterRecord r;
    r.Read(file.subspan(h.m_partyOffset + size_t(i) * CSavedCharacterRecord::kSize));
    if (!vortan::NamesCreatureResource(r)) continue;
    const CResRef name(r.m_resRef);
    bool found = false;
    for (const vortan::StagedSaveEntry& e : archive) found = found || (e.type == kCreatureType && CResRef(e.name.c_str()) == name);
    if (!found) {
      const CResource* res = dimmFindResource(name, kCreatureType, false);
      found = res != nullptr && (dimmGetSaveSlot() < 0 || res->m_folderIndex != dimmGetSaveSlot());
    }
    if (!found) {
      why = "party record " + std::to_string(i) + " names the creature " + std::string(name.ToString().GetString()) +
            ", which is nowhere";
      return false;
    }
  }
  return true;
}

CString WorldMapNameOf(const CGameFileHeader& h) {
  const size_t n = strnlen(reinterpret_cast<const char*>(h.m_worldMap), 8);
  if (n != 0) return CString(reinterpret_cast<const char*>(h.m_worldMap), int(n));
  return CString(h.m_expansionState == 5 ? "WORLDM25" : "WORLDMAP");
}

}  // namespace

void CMerGame::DestroyGameWorld() {
  m_bDestroyingWorld = 1;
  auto step = [] { KeepMusicPlaying(); };
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (services.world != nullptr && !services.world->m_bPaused) services.world->TogglePauseGame(1, 1, 0, 1, 0);
  // The party first: each member leaves its area and goes.
  RemovePartyFrom(0);
  // The weather of the world that goes ends at once, without its fade.
  if (services.world != nullptr && services.world->m_pWeather != nullptr)
    services.world->m_pWeather->EndWeather(nullptr, nullptr, m_worldTimer.m_gameTime);
  step();
  for (CGameArea*& area : m_gameAreas) {
    delete area;
    area = nullptr;
  }
  m_pMasterArea = nullptr;
  m_nVisibleArea = 0;
  ClearAreaEntrants();
  while (!m_keptCreatures.IsEmpty()) {
    const int32_t id = IdOf(m_keptCreatures.RemoveHead());
    CAreaObject* o = vortan::ResolveObject(id);
    if (o != nullptr && CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete o;
  }
  step();
  for (CPtrList& list : m_familiars)
    while (!list.IsEmpty()) delete[] static_cast<uint8_t*>(list.RemoveHead());
  for (CPtrList* list : {&m_savedLocations1, &m_savedLocations2})
    while (!list->IsEmpty()) delete static_cast<SavedLocation*>(list->RemoveHead());
  m_pickedTargetIds.RemoveAll();
  while (!m_pickedTargetRecords.IsEmpty()) delete[] static_cast<uint8_t*>(m_pickedTargetRecords.RemoveHead());
  m_targetPoints.clear();
  step();
  m_nCursorOverride = 4;
  m_nInputMode = 0;
  m_nTargetsRemaining = -1;
  m_nTargetingCursor = 255;
  m_nDebugArmourLevel = 49;
  m_nDebugAnimationIndex = -1;
  m_bGameLoaded = 0;
  for (CAreaObject*& object : m_objectTable) {
    delete object;
    object = nullptr;
  }
  m_selectionGroup.RemoveAll();
  m_controlledCreatures.RemoveAll();
  m_followingCreatures.RemoveAll();
  step();
  vortan::ScreenHooks(vortan::CurrentGameServices()).EndGameAllScreens();
  CObjectRegistry::Reset();
  // The requests of the world's creatures go with them.
  m_pathQueues.Clear();
  m_bPendingSave = 0;
  ReleaseGameTextures();
  delete m_pScriptCompiler;
  m_pScriptCompiler = nullptr;
  step();
  for (int i = 0; i < kStores; ++i) {
    delete m_stores[i];
    m_stores[i] = nullptr;
    m_storeRefCounts[i] = 0;
  }
  // Messages still queued name objects that are gone.
  if (m_pPartyMessageQueue != nullptr) m_pPartyMessageQueue->DeleteAll();
  if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue) queue->DeleteAll();
  for (CPtrList& list : m_pendingMoves)
    while (!list.IsEmpty()) delete static_cast<CPendingMove*>(list.RemoveHead());
  m_nGameScriptRunner = -1;  // it went with the registry
  m_bDestroyingWorld = 0;
  // The next game reads the game data's files, not the last save's.
  if (dimmGetSaveSlot() >= 0) dimmResetSaveSlot();
}

// The game's texture list: one entry per texture slot of the video object;
// an entry that holds a texture gives it back to the draw interface.
void CMerGame::ReleaseGameTextures() {
  for (int32_t i = 0; i < m_nTextureCount && m_pTextures != nullptr; ++i)
    if (m_pTextures[i].id != -1) DrawDeleteTexture(m_pTextures[i].id);
  delete[] m_pTextures;
  m_pTextures = nullptr;
  m_nTextureCount = 0;
}

void CMerGame::InitializeGameState() {
  for (int32_t& v : m_perPlayerValues) v = -1;
  ReleaseGameTextures();
  if (const CVideo* video = vortan::ProcessVideo(); video != nullptr && video->m_nTextureCount > 0) {
    m_pTextures = new (std::nothrow) GameTextureEntry[size_t(video->m_nTextureCount)];
    m_nTextureCount = m_pTextures != nullptr ? video->m_nTextureCount : 0;
  }
  if (!vortan::SessionClient(vortan::CurrentGameServices()))
    for (bool& granted : m_permissions.m_granted) granted = true;
  KeepMusicPlaying();
  LoadKeyBindings();
  ReadOptions();
  KeepMusicPlaying();
  ResetScreensForGame();
  KeepMusicPlaying();
  m_buttonArray->SetState(0);
  m_worldTimer.m_gameTime = 1;
  m_worldTimer.UpdateDayPhase();
  for (int32_t i = 0; i < kPartySlots; ++i) NotifyAllScreens(i, 0);
  for (CAreaObject*& object : m_objectTable) object = nullptr;  // emptied, not deleted
  SetInteractionMode(-1);
  m_bCutscene = 0;
  m_nCutsceneCountdown = 0;
  for (CString& name : m_paperDollNames) name = CString();
  m_bPartyAI = 1;
  if (lua_State* L = vortan::LuaState()) {
    lua_pushnumber(L, 1.0);
    lua_setglobal(L, "aiButtonToggle");
  }
  m_bShowNotes = 1;
  m_bGameLoaded = 1;
  m_controlledCreatures.RemoveAll();
  m_followingCreatures.RemoveAll();
  for (CResRef& f : m_defaultFamiliars) f = CResRef();
  m_nEffectValue = 0;
  m_nFamiliarSummoner = 0;
  m_journal.Clear();
  m_variables.Clear();
  m_removedCreatures.Clear();
  KeepMusicPlaying();
  m_nRestState = 0;
  m_bRestFlag = 0;
  for (CPtrList& list : m_pendingMoves)
    while (!list.IsEmpty()) delete static_cast<CPendingMove*>(list.RemoveHead());
  // The game's own script runs on no area: a runner of its own, kept by ID
  // (the registry deletes it with the world).
  m_nGameScriptRunner = -1;
  if (CScriptRunner* runner = CScriptRunner::CScriptRunnerGame()) {
    runner->SetSlotScript(CScriptRunner::kGameScriptSlot, CResRef("VORTAN"));
    m_nGameScriptRunner = runner->m_id;
  }
  for (uint32_t& v : m_worldUpdateValues) v = 0;
  m_worldUpdateValues[1] = 0xFFFFFFFFu;
  delete m_pScriptCompiler;
  m_pScriptCompiler = new (std::nothrow) CScriptCompiler();
  for (int i = 0; i < kStores; ++i) m_storeRefCounts[i] = 0;
  m_bCutsceneStarted = 0;
  m_bCreatingFromGameFile = 0;
  m_bExpansionTables = 0;
  m_bExpansionAreas = 0;
  m_nScriptValue = 0;
  vortan::ScreenHooks(vortan::CurrentGameServices()).LoadResolutionOptions();
  if (lua_State* L = vortan::LuaState()) {
    lua_getglobal(L, "initQuests");
    if (lua_isfunction(L, -1)) {
      if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        vortan::LogWarn("initQuests: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
      }
    } else {
      lua_pop(L, 1);
    }
    lua_newtable(L);
    lua_setglobal(L, "combatLog");
  }
}

CString CMerGame::GetSaveWorldMapName() {
  std::vector<uint8_t> file;
  CGameFileHeader h;
  if (!vortan::IsValidSaveName(m_saveName.GetString()) ||
      !ReadFileBytes(std::string(GetCurrentSavePath().GetString()) + "/VORTAN.gam", file) || !h.Read(file))
    return CString("WORLDMAP");
  return WorldMapNameOf(h);
}

bool CMerGame::LoadGame(uint8_t ownProgress, uint8_t progressRunning) {
  return LoadSavedGame(ownProgress, progressRunning) == LoadResult::kLoaded;
}

CMerGame::LoadResult CMerGame::LoadSavedGame(uint8_t ownProgress, uint8_t progressRunning) {
  // The save is read and checked whole before anything of the running game
  // goes: a missing, broken or cut game file or archive leaves the game (and
  // the save slot) as it was, and the screens say so.
  if (!vortan::IsValidSaveName(m_saveName.GetString())) {
    vortan::LogError("Load game: \"%s\" is no save name", m_saveName.GetString());
    return LoadResult::kNoSave;
  }
  const std::string folder = std::string(GetCurrentSavePath().GetString());
  std::vector<uint8_t> file;
  std::string why;
  if (!ReadFileBytes(folder + "/VORTAN.gam", file)) {
    vortan::LogError("Load game: %s/VORTAN.gam cannot be read; the game is left as it was", folder.c_str());
    return LoadResult::kNoSave;
  }
  if (!vortan::CheckGameFile(file, &why)) {
    vortan::LogError("Load game: %s/VORTAN.gam: %s; the game is left as it was", folder.c_str(), why.c_str());
    return LoadResult::kDamaged;
  }
  CGameFileHeader h;
  h.Read(file);
  std::vector<vortan::StagedSaveEntry> archive;
  const std::string archivePath = folder + "/VORTAN.SAV";
  switch (vortan::StageSaveArchive(archivePath.c_str(), archive, &why)) {
    case vortan::SaveArchiveStage::kRead:
      break;
    case vortan::SaveArchiveStage::kMissing:
      // A session's client receives the game file alone, and a first start
      // has written no archive yet: the game data's areas stand.
      vortan::LogInfo("Load game: %s has no save archive yet; the game data's areas stand", folder.c_str());
      break;
    case vortan::SaveArchiveStage::kDamaged:
      vortan::LogError("Load game: %s: %s; the game is left as it was", archivePath.c_str(), why.c_str());
      return LoadResult::kDamaged;
  }
  if (!NamedPartyCreaturesFound(file, h, archive, why)) {
    vortan::LogError("Load game: %s/VORTAN.gam: %s; the game is left as it was", folder.c_str(), why.c_str());
    return LoadResult::kDamaged;
  }

  if (m_bGameLoaded) DestroyGameWorld();
  const bool progress = ownProgress != 0 || progressRunning != 0;
  m_bLoadingGame = 1;
  InitializeGameState();
  KeepMusicPlaying();
  if (progress) vortan::AddGameLoadProgress(kLoadStep);
  m_bNewGame = 0;
  // A failure from here on leaves no half-built world behind.
  auto fail = [&](const char* what) {
    vortan::LogError("Load game: %s: %s; the game is torn down", folder.c_str(), what);
    m_bLoadingGame = 0;
    DestroyGameWorld();
    return LoadResult::kFailed;
  };
  if (!vortan::AttachStagedSaveArchive(archive)) return fail("the save archive did not fit the resource table");
  KeepMusicPlaying();
  if (progress) vortan::AddGameLoadProgress(kLoadStep);
  // The strings the players wrote came with the archive; they are read
  // before anything asks for a text, and the next one written takes a
  // number after theirs.
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) vortan::ReadOverrideStrings(*talk);

  const CString campaign(reinterpret_cast<const char*>(h.m_campaign),
                         int(strnlen(reinterpret_cast<const char*>(h.m_campaign), 8)));
  if (!SetCampaign(campaign)) {
    if (h.m_expansionState == 5) ReplaceGameScript(CString("VORTAN25"));
  } else if (const CString script = GetCampaignCell("WORLDSCRIPT"); !script.IsEmpty()) {
    ReplaceGameScript(script);
  }
  // The world map the save's archive kept (a resource of the save slot,
  // found before the game data's), else the game data's of that name.
  m_worldMap.Read(CResRef(WorldMapNameOf(h)));

  if (!ReadGameFile(file.data(), uint32_t(file.size()), progress)) return fail("the game file did not build the game");
  m_bSessionStepRequest = 0;
  KeepMusicPlaying();
  if (vortan::SessionHost(vortan::CurrentGameServices())) m_remoteObjectMap.RebindAfterGameLoad();
  m_bLoadingGame = 0;
  m_nLastSaveTime = m_worldTimer.m_gameTime;
  if (m_bExpansion) {
    // A session's import from a save keeps the tables and areas it had:
    // the expansion's step must not switch them under the import.
    const vortan::GameServices services = vortan::CurrentGameServices();
    const bool importing = vortan::SessionActive(services) && vortan::ScreenHooks(services).LoadScreenImporting();
    const uint32_t tables = m_bExpansionTables, areas = m_bExpansionAreas;
    if (importing) {
      m_bExpansionTables = 0;
      if (vortan::EngineMode() == 2) m_bExpansionAreas = 0;
    }
    TransitionToExpansion(0, 0, -1);
    if (importing && tables != 0) m_bExpansionTables = tables;
    if (importing && vortan::EngineMode() == 2 && areas != 0) m_bExpansionAreas = areas;
  }
  return LoadResult::kLoaded;
}
