// The world screen's game events: quick save, rest, map travel, help, the death reactions and the console's services.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/Random.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMove.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

namespace {

constexpr uint32_t kStrQuickSaved = 0xF00479;
constexpr uint32_t kQuickSavedColour = 0x0CFF3F;
constexpr uint16_t kTravelAction = 110;
constexpr uint16_t kMoveAction = 83;
constexpr uint8_t kDeathReaction = 29;
constexpr uint8_t kDeathRemark = 28;
constexpr int32_t kReactionPause = 36;
constexpr uint8_t kCheatAllegiance = 0x12;
// Large enough that LearnAll can't fill a level: all 891 wizard names at ten copies each need 8910
// slots.
constexpr int32_t kCheatSlots = 10000;
constexpr int32_t kCheatCopies = 10;

// The message is dropped silently when there is no queue.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

// Changes only the ASCII letters a to z, independent of locale; other bytes pass through.
std::string Upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return s;
}

// The name field has a fixed size and may be full without a terminator, so the read is bounded by
// its size. Upper case makes it comparable with the dead creature's name.
std::string ScriptNameOf(const CGameSprite& c) {
  const char* s = reinterpret_cast<const char*>(c.m_scriptName);
  return Upper(std::string(s, strnlen(s, sizeof c.m_scriptName)));
}

// Learns every existing spell "PREFIX%d" of 101..199 up to 901..999 (levels
// limited by `levels`) and memorises ten copies of each.
void LearnAll(CGameSprite& c, const char* prefix, int32_t levels, bool wizard) {
  for (int32_t level = 1; level <= levels; ++level) {
    for (int32_t n = level * 100 + 1; n <= level * 100 + 99; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%d", prefix, int(n));
      const CResRef ref(name);
      // Most numbers in a block need not exist; those without a spell are skipped before anything
      // is learned.
      if (!CSpellRef(ref).IsValid()) continue;
      c.AddKnownSpell(ref, false);
      // The zero-based level comes from the spell itself, not from its number, so a spell of level
      // 3 is looked up and memorised at index 2.
      const int32_t at = CSpellRef(ref).GetLevel() - 1;
      const int32_t known = wizard ? c.FindKnownWizardSpellIndex(ref, at) : c.FindKnownPriestSpellIndex(ref, at);
      // Memorising needs the index in the known list, so a spell that can't be found there after
      // learning is passed over.
      if (known < 0) continue;
      for (int32_t copy = 0; copy < kCheatCopies; ++copy) {
        int32_t out = -1;
        // A zero result ends the copies of this spell only; the next number is still tried.
        if ((wizard ? c.MemorizeWizardSpell(at, known, out) : c.MemorizePriestSpell(at, known, out)) == 0) break;
      }
    }
  }
}

}  // namespace

// ---- saving ----

void CScreenWorld::OnQuickSaveButtonClick(bool slotValue) {
  Record("OnQuickSaveButtonClick", slotValue);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // This value means "no message". CanSaveGame can replace it with the reason for a refusal.
  uint32_t strref = 0xFFFFFFFFu;
  const bool allowed = game->CanSaveGame(strref, false, false, true);
  const CGameArea* area = game->GetVisibleArea();
  // Saving is also refused while the area holds its scroll. That check supplies no reason, so the
  // click may end without any text.
  if (!allowed || (area != nullptr && area->m_nScrollHold > 0)) {
    if (strref != 0xFFFFFFFFu) DisplayTextColored(CString(), GetStrrefText(strref), kRed, kRed);
    return;
  }
  // Table entry 4 in the expansion, otherwise 1. The name has to be in place before SaveGame runs,
  // and it stays set if the save fails.
  game->m_saveName = game->GetSaveSlotName(game->m_bExpansion != 0 ? 4 : 1, 0);
  if (game->m_saveName.IsEmpty()) {
    vortan::LogWarn("Quick save: the save-slot table names no quick save");
    return;
  }
  // Only a result of 1 counts as saved; anything else is logged and the player gets no
  // confirmation.
  if (game->SaveGame(1, 0, 1, slotValue ? 1 : 0) != 1) {
    vortan::LogWarn("Quick save: \"%s\" was not saved", game->m_saveName.GetString());
    return;
  }
  DisplayTextColored(CString(), GetStrrefText(kStrQuickSaved), kQuickSavedColour, kQuickSavedColour);
}

// ---- rest ----

void CScreenWorld::OnRestButtonClick() {
  Record("OnRestButtonClick");
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Same convention as in the quick save: unchanged, it means there is no reason to show.
  uint32_t strref = 0xFFFFFFFFu;
  if (game->CanRest(strref, false)) {
    game->RestParty(255, 1, false, true, 0);
    return;
  }
  if (strref != 0xFFFFFFFFu) DisplayTextColored(CString(), GetStrrefText(strref), kRed, kRed);
}

// ---- world-map travel ----

void CScreenWorld::StartMapTravel(uint32_t value, uint16_t entry) {
  // The choice is stored before the message goes out and before the map starts, so both fields
  // already hold this trip when either runs.
  m_nPendingMapTravelValue = value;
  m_nPendingMapTravelEntry = entry;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.handler != nullptr) s.handler->SendMapTravel(1, value, entry);
  // The value is compared with the local player's id, and the map is told whether the two match.
  const bool own = int32_t(value) == vortan::LocalPlayerId(s);
  // The map starts, becomes the active screen and starts once more with its
  // own stored travel fields (the application's side does all three).
  vortan::ScreenHooks(s).StartWorldMap(1, entry, own ? 1 : 0);
}

// ---- help ----

void CScreenWorld::StoreSelection() {
  CMerGame* game = vortan::GetGame();
  // Cleared first, so without a game the list ends up empty instead of keeping an older selection.
  m_storedSelection.clear();
  if (game != nullptr) m_storedSelection = game->m_selectionGroup.GetIdArray();
}

void CScreenWorld::OnHelpButtonClick() {
  Record("OnHelpButtonClick");
  CMerGame* game = vortan::GetGame();
  if (!IsMenuOnStack("HELP")) {
    // Has to come before the selection is changed below, since closing the panel restores from
    // this copy.
    StoreSelection();
    // In engine mode 2 the selection is left alone; otherwise the character in the first slot is
    // selected while help is open.
    if (game != nullptr && vortan::world::GetGlobalNumber("engine_mode") != 2) {
      game->RefreshSelection();
      const int32_t first = game->GetCharacterSlotId(0);
      if (first != -1) game->SelectCharacter(first, false);
      game->UpdateActionBarForSelection();
    }
    PushMenuByName("HELP");
    return;
  }
  if (game != nullptr) {
    game->RefreshSelection();
    // Adds back each remembered creature that isn't selected already, which avoids selecting one
    // twice. The action bar is updated once, after the whole list.
    for (int32_t id : m_storedSelection)
      if (!game->m_selectionGroup.IsMember(id)) game->SelectCharacter(id, false);
    game->UpdateActionBarForSelection();
  }
  PopMenuByName("HELP");
}

// ---- the party's reactions to a death ----

void CScreenWorld::StartDeathReactions(const CString& deadName) {
  // Queues voice lines rather than playing them: each entry holds a length, the speaker's id and a
  // sound-set entry.
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const std::string dead = Upper(deadName.GetString());
  // An empty queue gets a leading pause of 36 with no speaker (-1). If lines are still waiting, as
  // after two deaths close together, the new ones follow without another pause.
  if (m_voiceLines.empty()) m_voiceLines.push_back({kReactionPause, -1, 0, 0});
  const C2DATable& table = game->m_rules.Table(RuleTable::Death);
  bool reacted = false;
  for (int16_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const int32_t id = game->GetCharacterSlotId(i);
    CGameSprite* c = vortan::ResolveCreature(id);
    // Each machine queues lines only for the members it controls.
    if (c == nullptr || !c->IsControlledHere()) continue;
    const std::string name = ScriptNameOf(*c);
    if (name == dead) continue;
    // The table is asked with the dead creature's name and this member's name; only an entry of
    // exactly "1" makes the member react.
    if (std::string(table.GetAt(CString(dead.c_str()), CString(name.c_str())).GetString()) != "1") continue;
    const uint8_t entry = c->ChooseSoundSetEntry(kDeathReaction);
    m_voiceLines.push_back({c->GetSoundSetEntryLength(entry), id, entry, 0});
    reacted = true;
  }
  // The random remark below is a fallback, used when no member had a reaction of its own.
  if (reacted || game->m_nPartySize <= 0) return;
  // Scales a 15-bit roll to the party size: with six members, 16384 gives index 3 and the highest
  // roll, 32767, gives 5, so the index stays below the size.
  const int32_t index = ((vortan::Rand15() & 0x7FFF) * game->m_nPartySize) >> 15;
  CGameSprite* c = vortan::ResolveCreature(game->GetCharacterSlotId(index));
  // If the draw falls on the dead member there is no remark at all; no second draw is made.
  if (c == nullptr || ScriptNameOf(*c) == dead) return;
  const uint8_t entry = c->ChooseSoundSetEntry(kDeathRemark);
  m_voiceLines.push_back({c->GetSoundSetEntryLength(entry), c->m_id, entry, 0});
}

// ---- the party gathering ----

int32_t CScreenWorld::JoinPartyInArea(int32_t x, int32_t y, uint16_t facing, const std::string& area,
                                      const std::string& entrance) {
  CMerGame* game = vortan::GetGame();
  // The qualifier reaches the free function; the bare name would find this method instead.
  return game != nullptr ? vortan::JoinPartyInArea(*game, x, y, facing, area, entrance) : 0;
}

// ---- console services ----

void CScreenWorld::MovePartyToArea(const char* area) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || area == nullptr || *area == '\0') return;
  const CString name(area);
  for (int32_t id : game->m_selectionGroup.GetIdArray()) {
    // Each selected creature gets two messages in this order, so the travel action with the area's
    // name is queued ahead of the move.
    Post(std::make_unique<CNetMessageAddAction>(
        id, CScriptAction::CScriptActionWithString(kTravelAction, &name, -1, -1, 0)));
    Post(std::make_unique<CNetMessageAddAction>(id, CScriptAction(kMoveAction, CPoint(-1, -1), 10, 0)));
  }
}

void CScreenWorld::SetSelectedExperience(int32_t value) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  for (int32_t id : game->m_selectionGroup.GetIdArray())
    if (CGameSprite* c = vortan::ResolveCreature(id)) {
      // Replaces the total instead of adding to it, directly in the base stats; the refresh flag
      // is set afterwards for the changed creature.
      c->m_baseStats.SetU32(CCreatureFileHeader::kXP, uint32_t(value));
      c->m_bRefreshPending = 1;
    }
}

void CScreenWorld::CreateEngine(int32_t which) {
  // 0 opens the multiplayer screen and 1 the chapter screen. Other values, or a screen that isn't
  // linked, do nothing.
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (which == 0 && links.multiPlayer != nullptr) {
    // The notices are posted before the screen is selected, and also when there is no host to
    // select it.
    links.multiPlayer->PostSessionNotices(2);
    if (host != nullptr) host->SelectEngine(links.multiPlayer);
  } else if (which == 1 && links.chapter != nullptr) {
    links.chapter->StartTextScreen("CHPTXT1");
    if (host != nullptr) host->SelectEngine(links.chapter);
  }
}

void CScreenWorld::CheatLearnAllSpells() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const CGameArea* area = game->GetVisibleArea();
  // Works on the creature under the pointer, not on the selection; without a visible area the id
  // is -1.
  CGameSprite* c = vortan::ResolveCreature(area != nullptr ? area->m_nHoveredObject : -1);
  if (c == nullptr) return;
  // The allegiance is kept in three places, and all of them are set so that they agree.
  c->m_liveTypeAI.m_EnemyAlly = kCheatAllegiance;
  c->m_liveSpec.m_EnemyAlly = kCheatAllegiance;
  c->m_fileSpec.m_EnemyAlly = kCheatAllegiance;
  CCreatureStats& live = c->GetLiveStats();
  // The nine wizard and seven priest levels match the limits given to LearnAll. The slots must be
  // raised before it runs, because memorising stops at the first refusal.
  for (int32_t level = 0; level < 9; ++level) {
    c->SetWizardSpellSlots(level, kCheatSlots);
    // The live stats are written as well as the creature's own slots, so the new numbers are
    // already there when LearnAll memorises below.
    live.m_wizardMemorization[level].m_count = live.m_wizardMemorization[level].m_countEffective = kCheatSlots;
  }
  for (int32_t level = 0; level < 7; ++level) {
    c->SetPriestSpellSlots(level, kCheatSlots);
    live.m_priestMemorization[level].m_count = live.m_priestMemorization[level].m_countEffective = kCheatSlots;
  }
  LearnAll(*c, "SPWI", 9, true);
  LearnAll(*c, "SPPR", 7, false);
}
