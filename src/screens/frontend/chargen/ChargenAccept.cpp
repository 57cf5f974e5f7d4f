// Character generation's acceptance: a new character's defaults, its finishing, and what accepting it starts by engine state.
#include <lua.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/session/MultiplayerSession.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesSeam.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

// Turns the finished character of the generation screens into one the game can use, then hands it
// to whatever opened them. AcceptCharacter finishes the creature, gives it its party place unless
// it is only being exported, and branches on m_nEngineState: into the world, back to the
// multiplayer lobby, to the export menu or to the party creation screen. Several branches release
// the screen's hold on the character before the game is set up, so they keep its id and look the
// creature up again instead of trusting the old pointer. Lua globals carry the export list and
// some settings to the menus.
constexpr uint32_t kExportableFlag = 0x800;
// The entry with index 74 in the table of 32-bit string references that begins at kSoundSet, 296
// bytes in.
constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;
constexpr int kFistSlot = 10;
constexpr size_t kReputationField = 0x44;
// 15 * 60 * 5 = 4500 ticks of game time.
constexpr uint32_t kTicksPerHour = 15 * 60 * 5;
constexpr int16_t kAcceptedSequence = 6;
constexpr int16_t kDefaultScriptLevel = 7;

// The powers of a new game's main character that a plain campaign start
// takes back (a named campaign may keep them).
constexpr const char* kMainCharacterPowers[] = {"SPIN101", "SPIN102", "SPIN103", "SPIN104",
                                                "SPIN105", "SPIN106", "SPIN649", "SPIN822"};

// Does nothing while there is no Lua state.
void SetLuaNumberGlobal(const char* name, double value) {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushnumber(L, value);
    lua_setglobal(L, name);
  }
}

CString SpellName(const CCreatureFileKnownSpell& s) { return CResRef(s.m_spell).ToString(); }

// Known spells of a level that the HIDESPL column marks, with every
// memorised copy, walked from the last entry so removal keeps the walk.
template <typename Remove>
void RemoveMarkedSpells(const CGameRules& rules, std::vector<CCreatureFileKnownSpell>& list, bool removedColumn,
                        Remove remove) {
  // Without the table every name would read as marked: nothing is removed.
  if (rules.Table(RuleTable::HIDESPL).m_nSizeY <= 0) return;
  // The index is lowered right after the test, so the body sees size - 1 down to 0 and an empty
  // list is skipped.
  for (size_t i = list.size(); i-- > 0;) {
    // The callback may take out more than one entry. If a list of 5 shrinks to 3 at index 4, index
    // 3 no longer exists and is passed over.
    if (i >= list.size()) continue;
    // The name is copied out first, because the list entry may be gone once the callback runs.
    const CString name = SpellName(list[i]);
    if (removedColumn ? rules.IsSpellRemoved(name) : rules.IsSpellHidden(name)) remove(CResRef(name));
  }
}

}  // namespace

// Writes the starting values into the base stats and refreshes the live state last, once they are
// all in place. Reputation and perhaps gold are set later by FinishCharacter.
void CScreenCreateChar::SetNewCharacterDefaults(CGameSprite& c) {
  CMerGame* game = Game();
  // Replaces the whole flag word, in the stored stats and in the live copy, so that both agree.
  c.m_baseStats.SetU32(CCreatureFileHeader::kFlags, kExportableFlag);
  c.m_dwFlags = kExportableFlag;
  const vortan::StartExperience& start = vortan::GetStartExperience();
  const bool expansion = game != nullptr && game->m_bExpansion != 0;
  // The mpXp amount needs both the expansion and an engine mode other than 2; otherwise xp is
  // used.
  c.m_baseStats.SetU32(CCreatureFileHeader::kXP,
                       uint32_t(expansion && vortan::EngineMode() != 2 ? start.mpXp : start.xp));
  c.m_baseStats.SetU8(CCreatureFileHeader::kAttacks, 1);
  c.m_baseStats.SetU16(CCreatureFileHeader::kArmorClass, 10);
  c.m_baseStats.SetU8(CCreatureFileHeader::kMorale, 10);
  c.m_baseStats.SetU8(CCreatureFileHeader::kMorale + 1, 0);
  c.m_baseStats.SetU8(0x83, 0);
  c.m_baseStats.SetU16(CCreatureFileHeader::kMorale + 3, 1);
  c.SetDialogResRef(CString("MULTIG"));
  // Reputation is stored times ten, so this is 10; FinishCharacter replaces it with the value for
  // the alignment.
  c.m_baseStats.SetU8(kReputationField, 100);
  // The reference has to be read before it is cleared below, or the override text it names could
  // no longer be found and removed. 0xFFFFFFFF means no text.
  const uint32_t biography = c.m_baseStats.U32(kBiographyField);
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) {
    CString text;
    if (biography != 0xFFFFFFFFu && talk->GetOverrideString(biography, text)) talk->RemoveOverrideString(biography);
  }
  c.m_baseStats.SetU32(kBiographyField, 0xFFFFFFFFu);
  c.RefreshState();
}

// Settles what depends on the final class, alignment and spells: hit points, script, reputation,
// spell lists and gold. Without rules it stops after the script.
void CScreenCreateChar::FinishCharacter(CGameSprite& c) {
  const CGameRules* rules = Rules();
  // The strength extra has a meaning only beside a strength of exactly 18.
  if (c.m_baseStats.U8(kAbilityField[0]) != 18) c.m_baseStats.SetU8(kStrengthExtraField, 0);
  // Imported characters keep the hit points they came with.
  if (rules != nullptr && m_nImportState == 0 && m_nImportedHitPoints == 0) {
    CCreatureStats zero = c.GetLiveStats();
    zero.m_nLevel1 = zero.m_nLevel2 = zero.m_nLevel3 = 0;
    const int32_t hp =
        rules->RollLevelHitPoints(c.m_liveTypeAI, zero, c.GetLiveStats(), c.m_baseStats.U8(kAbilityField[2]));
    c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp));
    c.m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, uint16_t(hp));
  }
  c.SetScript(kDefaultScriptLevel, new CScript(CResRef("DPLAYER3"), false));
  if (rules == nullptr) return;
  // Ten times the table's value: a starting reputation of 11 is stored as 110.
  c.m_baseStats.SetU8(kReputationField,
                      uint8_t(10 * rules->GetStartingReputation(c.m_liveTypeAI.m_Alignment)));

  // Memorised copies go before the known spell, so none is left of a spell the character no longer
  // knows. Levels count from 0 here.
  for (int32_t level = 0; level < 7; ++level)
    RemoveMarkedSpells(*rules, c.m_knownSpellsPriest[level], true, [&](const CResRef& spell) {
      c.RemoveMemorizedPriestSpellCopies(level, spell);
      c.RemoveKnownPriestSpell(spell, level);
    });
  for (int32_t level = 0; level < 9; ++level)
    RemoveMarkedSpells(*rules, c.m_knownSpellsWizard[level], true, [&](const CResRef& spell) {
      c.RemoveMemorizedWizardSpellCopies(level, spell);
      c.RemoveKnownWizardSpell(spell, level);
    });
  // Innate spells are tested against the hidden mark rather than the removed one, and they all sit
  // at level 0.
  RemoveMarkedSpells(*rules, c.m_knownSpellsInnate, false, [&](const CResRef& spell) {
    c.RemoveMemorizedInnateSpellCopies(0, spell);
    c.RemoveKnownInnateSpell(spell, 0);
  });

  // For priest and for wizard spells alike, the two lists together hold each class from 1 to 21
  // once, so a class is either pruned or refreshed. Class 1 has its priest side pruned and its
  // wizard side refreshed; class 14 has both refreshed, class 2 both pruned. A class added to one
  // list must not be in its partner.
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  if (ClassIn(cls, {1, 2, 4, 5, 7, 9, 10, 13, 19, 20}))
    c.PrunePriestMemorization();
  else if (ClassIn(cls, {3, 6, 8, 11, 12, 14, 15, 16, 17, 18, 21}))
    c.RefreshMemorizedPriestSpells();
  if (ClassIn(cls, {1, 5, 7, 10, 13, 14, 17, 19}))
    c.RefreshMemorizedWizardSpells();
  else if (ClassIn(cls, {2, 3, 4, 6, 8, 9, 11, 12, 15, 16, 18, 20, 21}))
    c.PruneWizardMemorization();
  c.RefreshMemorizedInnateSpells();

  // Gold is rolled only for a character without any, so an amount brought along is kept.
  if (c.m_baseStats.U32(CCreatureFileHeader::kGold) == 0)
    c.m_baseStats.SetU32(CCreatureFileHeader::kGold, uint32_t(rules->RollStartingGold(c)));
  // Takes away the memorised copies of these powers; the known list is not touched here.
  if (vortan::EngineMode() == 0 && !CampaignKeepsPowers())
    for (const char* power : kMainCharacterPowers) c.RemoveMemorizedInnateSpellCopies(0, CResRef(power));
  // The import state belongs to this character only and is cleared so that the next one starts
  // without it.
  m_nImportedHitPoints = 0;
  m_nPreviousLevel = 0;
  m_nNewClass = 0;
  m_nImportedKit = kNoKit;
}

// A difficulty of -1 means that none has been chosen yet. The creature is finished and placed in
// the party before the switch on the engine state decides where to go.
void CScreenCreateChar::AcceptCharacter(int32_t difficulty) {
  Record("AcceptCharacter", difficulty);
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  CMerGame* game = Game();
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  if (difficulty != -1 && game != nullptr) {
    // The returned label is not used; story mode is read only after this call.
    game->m_options.GetDifficultyLabel(difficulty, true);
    if (game->m_options.m_bStoryMode != 0) {
      SetLuaNumberGlobal("highlightButtonToggle", 1);
      SetLuaNumberGlobal("groundItemsButtonToggle", 1);
    }
  }
  FinishCharacter(*c);
  c->RefreshState();
  const int32_t slot = m_nCharacterSlot;
  const vortan::GameServices services = vortan::CurrentGameServices();
  // State 4 only exports the character, so it takes no party place, slot owner or arena gold rule.
  if (m_nEngineState != 4 && game != nullptr) {
    if (slot >= 0 && slot < CMerGame::kPartySlots) {
      // The new character takes its place: a creature that held it (a game
      // file's party) leaves the party for it.
      const int32_t holder = game->GetPortraitId(slot);
      // If the place already holds this creature there is nothing to clear or set.
      if (holder != c->m_id) {
        if (holder >= 0) {
          vortan::LogInfo("Character generation: the new character replaces party position %d", int(slot));
          game->ClearPortraitSlot(slot);
        }
        if (!game->SetPortraitId(slot, c->m_id))
          vortan::LogWarn("Character generation: party position %d cannot be set", int(slot));
      }
      // The first party position is the protagonist's.
      if (slot == 0) game->SetProtagonist(c->m_id);
    }
    // Comes after FinishCharacter, which would otherwise roll new gold in place of the 0.
    if (game->m_bArenaCampaign != 0) c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
    // In a running session the slot is recorded as belonging to the local player.
    if (vortan::SessionActive(services) && services.session != nullptr && slot >= 0)
      game->m_sessionSettings.SetCharacterSlotOwner(
          slot, services.session->FindPlayerSlot(services.session->m_nLocalPlayerId, false), true, false);
    c->m_bRemovalGuard = 1;
  }

  switch (m_nEngineState) {
    case 1:
    case 7: {
      // Opens the difficulty menu and ends here. The steps above the switch have run by now and
      // run again on the next call.
      if (difficulty == -1) {
        PushMenuByName("CHARGEN_DIFFICULTY");
        return;
      }
      if (game == nullptr) break;
      // The rest of the party is cut away only for a single new character, not while a party is
      // being imported or in import states 1, 3 and 4.
      if (!IsMenuOnStack("IMPORTPARTY") && m_nImportState != 1 && m_nImportState != 3 && m_nImportState != 4) {
        // The amount travels in the message as a plain number, so setting the character's gold to
        // 0 further down does not change it.
        if (game->m_bArenaCampaign == 0 && vortan::EngineMode() != 2)
          c->PostMessage(std::make_unique<CNetMessagePartyGold>(
              int32_t(c->m_baseStats.U32(CCreatureFileHeader::kGold)), uint8_t(1), uint8_t(1)));
        // The cut can remove this very creature and leave the pointer dangling, so only the id is
        // carried across it.
        const int32_t kept = c->m_id;
        game->RemovePartyFrom(1);
        // A creature that stood behind the first place went with the cut.
        c = vortan::ResolveCreature(kept);
        if (c == nullptr) {
          vortan::LogError("Character generation: the accepted character left with the party's cut");
          // The id no longer resolves to a creature, so it is cleared before the release.
          m_nSpriteId = -1;
          ReleaseCharacter();
          return;
        }
      }
      c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
      // Taken before the release, because the creature is looked up by it at the end of this case.
      const int32_t id = c->m_id;
      ReleaseCharacter();
      game->RebuildPartyList();
      game->PlacePartyAtStart(0);
      if (CScreenWorld* world = links.world) {
        SwitchToEngine(world);
        world->m_bGameStarting = 1;
      }
      const int32_t leader = game->GetPortraitId(0);
      if (leader != -1) {
        game->SelectCharacter(leader, false);
        game->UpdateActionBarForSelection();
      }
      // A campaign counts only with both its flag and a name; otherwise the expansion's transition
      // may run.
      const bool campaign = game->m_bCampaignSet != 0 && !game->m_activeCampaignName.empty();
      if (!campaign) {
        if (game->m_bExpansion != 0) {
          // The first argument is 1 when the import code is 0, so the code must be read here
          // before it is reset.
          game->TransitionToExpansion(m_nImportCode == 0 ? 1 : 0, m_bExpansionTransition,
                                      m_nExpansionTransitionXP);
          m_nImportCode = 0;
        }
      } else {
        m_nImportCode = 0;
        // Setting the world up may clear a campaign its table does not
        // know; the name is the one the player started.
        const std::string name = game->m_activeCampaignName;
        game->SetUpCampaignWorld(CString(name.c_str()));
        // Gear is dealt with only when the game has no "<campaign>_fromimport" variable. The name
        // copied above is used, since the setup may have cleared the game's own.
        if (game->m_variables.FindVariable(name + "_fromimport") == nullptr) {
          CGameSprite* accepted = vortan::ResolveCreature(id);
          if (accepted != nullptr) GiveGearOrTurnOffScript(*accepted);
        }
      }
      // Looked up again after the world setup; if the creature is gone, no stamp is made. The
      // return keeps the common stamp after the switch from using the old pointer.
      if (CGameSprite* accepted = vortan::ResolveCreature(id)) StampAccepted(*accepted);
      return;
    }
    case 2:
    case 3:
      // The stamp needs the creature, so it comes before the release.
      StampAccepted(*c);
      ReleaseCharacter();
      if (CScreenMultiPlayer* lobby = links.multiPlayer) {
        // Its deactivation left the lobby in no state: it comes back as the
        // pre-game lobby it was, where the new character can be readied.
        lobby->m_nMode = 1;
        // The slots and notices are brought up to date after the mode is set and before the lobby
        // is shown.
        lobby->UpdateLuaSlots();
        lobby->PostSessionNotices(0);
        SwitchToEngine(lobby);
      }
      if (game != nullptr) game->m_sessionSettings.SetFromInGame(1);
      return;
    case 4:
      m_nCurrentStep = 20;
      // The list has to be published before the menu that shows it is pushed.
      BuildExportList();
      PushMenuByName("CHARGEN_EXPORT");
      break;
    case 5: {
      StampAccepted(*c);
      const int32_t id = c->m_id;
      ReleaseCharacter();
      if (game != nullptr) {
        CGameSprite* leader = vortan::ResolveCreature(game->GetPortraitId(0));
        if (leader == nullptr || (c->m_baseStats.U32(CCreatureFileHeader::kFlags) & kExportableFlag) == 0)
          game->MovePortraitToFront(id);
      }
      if (CScreenCreateParty* party = links.createParty) {
        // The screen is switched first, then its party is filled.
        SwitchToEngine(party);
        party->FillArenaParty(0);
      }
      return;
    }
    default:
      break;
  }
  // Reached from the export state, from unlisted states, and from states 1 and 7 when there is no
  // game.
  StampAccepted(*c);
}

// A campaign character that already carries items keeps them, and the
// campaign's own gear script in its area is turned off; any other one gets
// the class's starting equipment.
void CScreenCreateChar::GiveGearOrTurnOffScript(CGameSprite& c) {
  bool carries = false;
  // The fist slot does not count as carrying an item.
  for (int slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot)
    if (slot != kFistSlot && c.m_equipment[slot]) carries = true;
  if (carries && c.m_pArea != nullptr) {
    CGameVariableTable& variables = c.m_pArea->m_variables;
    // An existing variable is changed in place; otherwise a new record is added to the area's
    // table.
    if (CGameVariable* v = variables.FindVariable("WQ_TURNOFF_GEARSCRIPT")) {
      v->m_intValue = 1;
    } else {
      CGameVariable record;
      record.SetName("WQ_TURNOFF_GEARSCRIPT");
      record.m_intValue = 1;
      variables.SetVariable(record);
    }
  } else if (const CGameRules* rules = Rules()) {
    rules->GiveStartingEquipment(c, false);
  }
}

// The accepted character stands ready, and its party record's time stamp is
// the game time cut to the whole hour.
void CScreenCreateChar::StampAccepted(CGameSprite& c) {
  c.SetSequence(kAcceptedSequence);
  const CMerGame* game = Game();
  const uint32_t ticks = game != nullptr ? game->m_worldTimer.m_gameTime : 0;
  // Integer division drops the started hour: 10000 ticks / 4500 = 2, so 9000 is stored. Without a
  // game the stamp is 0.
  c.m_characterStats.m_nJoinTime = uint32_t(uint16_t(ticks / kTicksPerHour)) * kTicksPerHour;
}

void CScreenCreateChar::BuildExportList() {
  CMerGame* game = Game();
  // The screen's smart pointer takes over the returned list and frees the one it held.
  m_pImportList.reset(game != nullptr ? game->GetExportedCharacters() : nullptr);
  // With no list from the game an empty one is made, so the menu gets an empty table.
  if (!m_pImportList) m_pImportList = std::make_unique<CStringList>(10);
  // No entry is selected in a freshly built list.
  m_nImportIndex = -1;
  PublishNameList("list_GUICG_21_2");
  if (lua_State* L = vortan::LuaState()) {
    lua_pushstring(L, "");
    lua_setglobal(L, "chargenExportCharacterEdit");
  }
}

// Publishes the names as a Lua array under the given global name. Without a list the global
// becomes an empty table rather than nil, so a script can still walk it.
void CScreenCreateChar::PublishNameList(const char* name) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_newtable(L);
  if (m_pImportList) {
    int key = 1;
    // GetNext returns the current name and moves pos on, and pos becomes null after the last one.
    for (POSITION pos = m_pImportList->GetHeadPosition(); pos != nullptr;) {
      lua_pushstring(L, m_pImportList->GetNext(pos).GetString());
      // The pushed name is on top of the stack, so the table is at -2. Keys start at 1, as Lua
      // arrays do.
      lua_rawseti(L, -2, key++);
    }
  }
  // Takes the table off the stack, leaving it as it was on entry.
  lua_setglobal(L, name);
}
