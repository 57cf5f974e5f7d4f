// A new game from the game data's game file, the campaign and its world, the start tables and the party placed at the start.
#include <cstring>
#include <memory>
#include <vector>

#include "ai/ScriptRunner.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/navigation/SearchMap.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "creature/CreatureOrders.h"
#include "creature/PartyMemberHooks.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/SaveArchive.h"
#include "framework/resources/TableResources.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/LoadProgress.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

namespace {

// Builds a fresh game state from the game data, switches it to a campaign and puts the party on
// the map. NewGame leaves m_nReputation at -10 as a mark for PlacePartyAtStart, which replaces it
// with the first character's starting value. SetUpCampaignWorld loads the campaign's tables first,
// then queues the party's move and sets scripts and dialogs. Placement reads m_bNewGame to choose
// between the start tables and the start point in the session settings, which
// UpdateSessionStartArea records.
constexpr uint32_t kNewGameStep = 156250;
constexpr int32_t kGameFileType = 1013;

void KeepMusicPlaying() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->UpdateMusic();
}

// Where the party's messages go: the game's own queue when a test set one,
// else the application's.
CNetMessageQueue* MessageQueue(const CMerGame& game) {
  if (game.m_pPartyMessageQueue != nullptr) return game.m_pPartyMessageQueue;
  return vortan::CurrentGameServices().queue;
}

CString ScriptNameOf(const CGameSprite& c) {
  const auto* name = reinterpret_cast<const char*>(c.m_scriptName);
  // The length stops at 32 because a name that fills the field has no terminator to find.
  return CString(name, int(strnlen(name, 32)));
}

// The address test catches a reference to the table's own default; the text test also catches
// copies, such as the strings SetUpCampaignWorld passes, and cells that spell the default out.
bool IsTableDefault(const C2DATable& table, const CString& cell) { return &cell == &table.m_default || cell == table.m_default; }

}  // namespace

void CMerGame::NewGame(uint8_t ownProgress, uint8_t progressRunning) {
  if (m_bGameLoaded) DestroyGameWorld();
  // Three steps of 156250 are reported here, 468750 in all; ReadGameFile is handed the same flag.
  const bool progress = ownProgress != 0 || progressRunning != 0;
  // While this is set, an object registered in a session is filed in the remote map under player 0
  // and not announced as new, unless an area load is also under way.
  m_bLoadingGame = 1;
  InitializeGameState();
  if (vortan::EngineMode() == 2) {
    // Story mode is tested first, so it gives 1 even with nightmare mode set. With neither, an
    // m_nDifficultyLevel of 2 gives 3.
    const int32_t level = m_options.m_bStoryMode ? 1 : m_options.m_bNightmareMode ? 7 : m_options.m_nDifficultyLevel + 1;
    m_options.GetDifficultyLabel(level, true);
  } else {
    m_options.GetDifficultyLabel(-1, true);
  }
  KeepMusicPlaying();
  if (progress) vortan::AddGameLoadProgress(kNewGameStep);
  for (const char* name : {"CHAPTER", "DREAM"}) {
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = -1;
    m_variables.SetVariable(v);
  }
  // Stays set after this function: PlacePartyAtStart depends on it to use the start tables and to
  // leave the characters' gold alone.
  m_bNewGame = 1;
  if (CTalkTable* tlk = vortan::ApplicationTalkTable()) vortan::ReadOverrideStrings(*tlk);
  KeepMusicPlaying();
  if (progress) vortan::AddGameLoadProgress(kNewGameStep);
  m_worldMap.Read(CResRef("WORLDMAP"));

  // The game data's own file, read afresh: the save folder's resources go
  // back to their own sources first, and the reader works on a copy (it
  // writes into the bytes it reads).
  if (dimmGetSaveSlot() >= 0) dimmResetSaveSlot();
  CResource* file = dimmFindResource(CResRef("VORTAN"), kGameFileType, false);
  const uint8_t* data = file != nullptr ? file->GetData() : nullptr;
  // One test covers a file not found and a file without data. No failure here returns early,
  // because m_bLoadingGame must still be cleared and the last progress step reported.
  if (data == nullptr) {
    vortan::LogError("New game: the game data has no game file VORTAN; the world stays empty");
  } else {
    std::vector<uint8_t> copy(data, data + file->m_size);
    if (!ReadGameFile(copy.data(), uint32_t(copy.size()), progress))
      vortan::LogError("New game: the game file VORTAN cannot be read; the world stays empty");
  }

  m_bSessionStepRequest = 0;
  m_saveName = "default";
  m_bLoadingGame = 0;
  m_nLastSaveTime = m_worldTimer.m_gameTime;
  KeepMusicPlaying();
  if (progress) vortan::AddGameLoadProgress(kNewGameStep);
  // Not yet set: the first placement takes the protagonist's.
  m_nReputation = -10;
}

bool CMerGame::SetCampaign(const CString& campaign) {
  if (m_rules.LoadCampaignTables(campaign)) {
    m_bCampaignSet = 1;
    m_activeCampaignName = campaign.GetString();
    return true;
  }
  // A failed load does not go back to the campaign set before: its name and flag are cleared too.
  m_rules.ResetCampaignTables();
  m_activeCampaignName.clear();
  m_bCampaignSet = 0;
  return false;
}

CString CMerGame::GetCampaignCell(const char* column) const {
  const C2DATable& table = m_rules.Table(RuleTable::CAMPAIGN);
  // The row is the active campaign's name, so SetCampaign must have succeeded first. A default
  // cell comes back empty, which lets callers test with IsEmpty alone.
  const CString& cell = table.GetAt(CString(column), CString(m_activeCampaignName.c_str()));
  return IsTableDefault(table, cell) ? CString() : cell;
}

void CMerGame::ReplaceGameScript(const CString& name) {
  auto* runner = dynamic_cast<CScriptRunner*>(vortan::ResolveObject(m_nGameScriptRunner));
  // The cast gives null both for an ID that no longer resolves and for an object of another kind;
  // the old script then stays.
  if (runner != nullptr) runner->SetSlotScript(CScriptRunner::kGameScriptSlot, CResRef(name));
}

void CMerGame::SetUpCampaignWorld(const CString& campaign) {
  // The steps below rely on the tables just loaded, so a failed campaign leaves the party, the
  // world map and the game script untouched.
  if (!SetCampaign(campaign)) return;
  const CString worldMap = GetCampaignCell("WORLDMAP");
  CResRef area;
  CPoint at;
  m_rules.GetStartArea(area, at);
  SendPartyToStartArea(worldMap, area.ToString(), at.x, at.y);
  if (const CString script = GetCampaignCell("WORLDSCRIPT"); !script.IsEmpty()) ReplaceGameScript(script);

  const C2DATable& pdialog = m_rules.Table(RuleTable::PDIALOG);
  for (int32_t i = 0; i < kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr) continue;
    const CString row = ScriptNameOf(*c);
    // A default cell means the table has nothing for this character, and the dialog already set is
    // kept.
    if (const CString post = m_rules.GetPostDialogFile(row); !IsTableDefault(pdialog, post))
      vortan::CreaturePartyHooks().SetDialog(*c, post);
    CString interaction;
    m_rules.GetInteractionDialogFile(interaction, row);
    if (!IsTableDefault(pdialog, interaction)) vortan::CreaturePartyHooks().SetInteractionDialog(*c, interaction);
    // The creature looks its dream script up in the campaign's table.
    if (const CString dream = m_rules.GetDreamScriptFile(row); !IsTableDefault(pdialog, dream)) c->LoadDreamScript();
  }
}

void CMerGame::SendPartyToStartArea(const CString& worldMap, const CString& area, int32_t x, int32_t y) {
  m_worldMap.Read(CResRef(worldMap));
  SelectAll(false);
  const vortan::GameServices services = vortan::CurrentGameServices();
  CNetMessageQueue* queue = MessageQueue(*this);
  for (int32_t i = 0; i < kPartySlots; ++i) {
    // Stands before the null check, so the move is requested once even when the first portrait is
    // empty or there is no queue.
    if (i == 0 && services.handler != nullptr) services.handler->RequestPartyMove(x, y, 8, area.GetString(), "");
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr || queue == nullptr) continue;
    const int32_t id = c->m_id;
    auto append = [&](CScriptAction action) {
      // Flag 1 marks the action and drops unmarked ones already queued, so old orders go while the
      // actions of this run stay.
      queue->Add(std::make_unique<CNetMessageAppendAction>(id, action, 1));
    };
    queue->Add(std::make_unique<CNetMessageAddAction>(id, CScriptAction()));
    if (i == 0) append(CScriptAction(121, CPoint(-1, -1), 0, 0));
    // Scales a 15-bit random number to 0..15: 16384 * 16 >> 15 is 8, and 32767 gives 15. Only the
    // first member has this action bracketed by 121 and 122.
    CScriptAction leave(110, CPoint(x, y), ((vortan::Rand15() & 0x7FFF) * 16) >> 15, 0);
    leave.m_string1 = area;
    append(leave);
    if (i == 0) append(CScriptAction(122, CPoint(-1, -1), 0, 0));
  }
}

void CMerGame::LoadStartAreaTable(const CString& name) {
  // The qualifier is needed: inside the class the bare name would find this method, not the free
  // function.
  vortan::LoadStartAreaTable(m_rules.Table(RuleTable::STARTARE), CResRef(name));
}

void CMerGame::LoadCampaignPartyTable(const CString& name) { vortan::Load2DA(m_rules.Table(RuleTable::TPXPARTY), CResRef(name)); }

void CMerGame::GetModeStartArea(CResRef& area, CPoint& at) const {
  if (m_bExpansion) m_rules.GetStartAreaMultiplayer(area, at);
  else if (m_bTutorial) m_rules.GetStartAreaTutorial(area, at);
  else m_rules.GetStartArea(area, at);
}

void CMerGame::GetModeStartPos(CPoint& at, int32_t slot) const {
  // Must test the modes in the same order as GetModeStartArea, or positions of one mode would be
  // used in the area of another.
  if (m_bExpansion) m_rules.GetStartPosMultiplayer(at, slot);
  else if (m_bTutorial) m_rules.GetStartPosTutorial(at, slot);
  else m_rules.GetStartPos(at, slot);
}

void CMerGame::PlacePartyAtStart(uint8_t progressRunning) {
  CResRef areaName;
  CPoint start;
  GetModeStartArea(areaName, start);
  CGameArea* area = nullptr;
  if (m_bNewGame) {
    area = LoadArea(areaName.ToString(), 1, progressRunning);
    // The world screen centres the view on it in its next update.
    if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) {
      world->m_bViewCentreRequest = 1;
      world->m_viewCentreRequest = start;
    }
  } else {
    area = LoadArea(CString(m_sessionSettings.m_startArea.c_str()), 0, progressRunning);
    // Replaces the table's name so that the error below reports the area actually tried.
    areaName = CResRef(CString(m_sessionSettings.m_startArea.c_str()));
    start = m_sessionSettings.m_startPoint;
  }
  if (area == nullptr) {
    vortan::LogError("Party placement: the start area %s cannot be loaded", areaName.ToString().GetString());
    return;
  }
  const vortan::GameServices services = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(services), host = vortan::SessionHost(services);
  for (int32_t slot = 0; slot < kPartySlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(m_characterSlots[slot]);
    if (c == nullptr) continue;
    // Only the host filters by slot status; other machines go on with each slot that resolves.
    if (host && m_sessionSettings.GetCharacterSlotStatus(slot) != 1) continue;
    if (slot == 0 && m_nReputation <= -10) {
      // The table value counts in tenths of the stored one and is clamped to 10..200: 11 gives
      // 110, 25 gives 200, 0 gives 10. A reputation already above -10 is kept, and an empty first
      // slot leaves it unset.
      const int32_t r = int32_t(m_rules.GetStartingReputation(c->GetAIType().m_Alignment)) * 10;
      m_nReputation = int16_t(r < 10 ? 10 : r > 200 ? 200 : r);
    }
    // Comes before the position test, so characters already placed lose their gold as well.
    if (!m_bNewGame) c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
    // Only -1 in both coordinates means unplaced; anyone else keeps their position.
    if (c->m_pos.x != -1 || c->m_pos.y != -1) continue;
    CPoint at(-1, -1);
    if (m_bNewGame) {
      GetModeStartPos(at, slot);
    } else if (session) {
      // The search works in cells of 16 by 12 and the result is turned back into a cell's centre.
      // Start (100, 50) is cell (6, 4); if that one is open, the character stands at (104, 54).
      const CPoint cell = area->m_searchMap.FindNearestOpenPoint(start.x / 16, start.y / 12, c->GetTerrainTable(),
                                                                 c->GetPersonalSpace(), 0);
      at = CPoint(cell.x * 16 + 8, cell.y * 12 + 6);
    }
    m_bLoadingGame = 1;
    if (c->m_pArea != nullptr) c->RemoveFromArea();
    // A party member is the game file's to keep; one that joined from
    // character generation is not marked yet, and unmarked it would enter
    // the area as none of the party's eyes, seeing nothing and seen by none.
    c->m_bGlobal = 1;
    // The pointer test must precede the CanLieDown call. A character with the state bit whose
    // animation cannot lie down is added as standing.
    const bool lying = (c->GetLiveStats().m_nState & 0x800) != 0 && c->m_pAnimation != nullptr &&
                       c->m_pAnimation->CanLieDown();
    c->AddToArea(area, at, 0, lying ? 1 : 0);
    if (!lying) c->m_bRemovalGuard = 1;
    // Set inside the loop, so both world map fields keep their values when nobody needed placing.
    m_worldMapArea = CResRef(area->m_resRef);
    m_nWorldMapLink = -1;
    m_bLoadingGame = 0;
  }
  // Runs for the first slot even if the loop skipped it, for instance because it already had a
  // position.
  if (CGameSprite* first = vortan::ResolveCreature(m_characterSlots[0])) {
    BuildQuestsTable(first->m_id);
    m_nProtagonist = first->m_id;
  }
}

void CMerGame::UpdateSessionStartArea() {
  for (int32_t slot = 0; slot < kPartySlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(m_characterSlots[slot]);
    if (c == nullptr || c->m_pArea == nullptr) continue;
    // The first slot standing in an area decides; if none does, the earlier start area remains.
    m_sessionSettings.SetStartArea(c->m_pArea->m_resRef.ToString().GetString(), c->m_pos);
    return;
  }
}
