// Automation-only calls of the front-end screens: the random seed of a repeatable run, the generated character and the started party.
#include "screens/FrontDoorTestHooks.h"

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/start/ScreenStart.h"

namespace {

int SeedRandom(lua_State* L) {
  const uint32_t seed = uint32_t(luaL_checkinteger(L, 1));
  vortan::SeedRand15(seed);
  if (auto* start = dynamic_cast<CScreenStart*>(vortan::GetScreenBaseLinks().start)) start->SetFixedSeed(seed);
  return 0;
}

// One line of character generation: the step, why the screen was entered,
// and the creature being generated (its identity, kit and abilities).
int ChargenState(lua_State* L) {
  CScreenCreateChar* screen = vortan::GetScreenBaseLinks().createChar;
  if (screen == nullptr) {
    lua_pushstring(L, "no character generation screen");
    return 1;
  }
  const CGameSprite* c = screen->Creature();
  if (c == nullptr) {
    lua_pushfstring(L, "step %d state %d no creature", int(screen->m_nCurrentStep), int(screen->m_nEngineState));
    return 1;
  }
  const CScriptObjectSpec& spec = c->m_liveTypeAI;
  int ab[6];
  for (int i = 0; i < 6; ++i) ab[i] = c->m_baseStats.U8(CScreenCreateChar::kAbilityField[i]);
  char line[256];
  std::snprintf(line, sizeof line,
                "step %d state %d creature %d gender %d race %d class %d kit 0x%x alignment 0x%x abilities %d/%d %d %d "
                "%d %d %d extra %d",
                screen->m_nCurrentStep, screen->m_nEngineState, c->m_id, spec.m_Gender, spec.m_Race, spec.m_Class,
                unsigned(c->GetKitWord()), unsigned(spec.m_Alignment), ab[0],
                c->m_baseStats.U8(CScreenCreateChar::kStrengthExtraField), ab[1], ab[2], ab[3], ab[4], ab[5],
                screen->m_nExtraAbilityPoints);
  lua_pushstring(L, line);
  return 1;
}

// What the generated character has become: its name, hit points, and the
// spells it knows and has memorised (wizard, then priest), each as
// "LEVEL:NAME" in list order.
int ChargenCharacter(lua_State* L) {
  CScreenCreateChar* screen = vortan::GetScreenBaseLinks().createChar;
  CGameSprite* c = screen != nullptr ? screen->Creature() : nullptr;
  if (c == nullptr) {
    lua_pushstring(L, "no creature");
    return 1;
  }
  std::string known[2], memorised[2];
  for (int priest = 0; priest < 2; ++priest)
    for (int32_t level = 0; level < (priest ? 7 : 9); ++level) {
      for (int32_t n = 0;; ++n) {
        const CCreatureFileKnownSpell* k = priest ? c->GetKnownPriestSpell(level, n) : c->GetKnownWizardSpell(level, n);
        if (k == nullptr) break;
        known[priest] += " " + std::to_string(level + 1) + ":" + CResRef(k->m_spell).ToString().GetString();
      }
      for (int32_t n = 0;; ++n) {
        const CCreatureFileMemorizedSpell* m =
            priest ? c->GetMemorizedPriestSpell(level, n) : c->GetMemorizedWizardSpell(level, n);
        if (m == nullptr) break;
        memorised[priest] += " " + std::to_string(level + 1) + ":" + CResRef(m->m_spell).ToString().GetString();
      }
    }
  const std::string line = std::string("name '") + c->m_sName.GetString() + "' hp " +
                           std::to_string(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints))) + "/" +
                           std::to_string(c->m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints)) + " xp " +
                           std::to_string(c->m_baseStats.U32(CCreatureFileHeader::kXP)) + " known" + known[0] +
                           " |" + known[1] + " | memorised" + memorised[0] + " |" + memorised[1];
  lua_pushstring(L, line.c_str());
  return 1;
}

// The party as a started game has it: its size, and its leader's name,
// hit points, area and place ("no party" before a game has members).
int PartyLeader(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr && game->m_nPartySize > 0 ? vortan::ResolveCreature(game->m_portraitOrder[0])
                                                             : nullptr;
  if (c == nullptr) {
    lua_pushstring(L, "no party");
    return 1;
  }
  const std::string line = "party " + std::to_string(game->m_nPartySize) + " leader '" + c->m_sName.GetString() +
                           "' hp " + std::to_string(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints))) +
                           "/" + std::to_string(c->m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints)) + " at " +
                           (c->m_pArea != nullptr ? c->m_pArea->m_resRef.ToString().GetString() : "-") + " (" +
                           std::to_string(c->m_pos.x) + "," + std::to_string(c->m_pos.y) + ")";
  lua_pushstring(L, line.c_str());
  return 1;
}

// A party member's levels as the record screen's level up changes them:
// "level L1/L2/L3 xp X hp H/MAX thac0 T" from its creature record, or
// "no member N".
int LevelState(lua_State* L) {
  const auto index = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr && index >= 0 && index < game->m_nPartySize
                       ? vortan::ResolveCreature(game->GetCharacterSlotId(int16_t(index)))
                       : nullptr;
  if (c == nullptr) {
    lua_pushfstring(L, "no member %d", int(index));
    return 1;
  }
  char line[160];
  std::snprintf(line, sizeof line, "level %d/%d/%d xp %u hp %d/%d thac0 %d",
                c->m_baseStats.U8(CCreatureFileHeader::kLevels), c->m_baseStats.U8(CCreatureFileHeader::kLevels + 1),
                c->m_baseStats.U8(CCreatureFileHeader::kLevels + 2), unsigned(c->m_baseStats.U32(CCreatureFileHeader::kXP)),
                int(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints))),
                int(c->m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints)), int(c->m_baseStats.U8(CCreatureFileHeader::kTHAC0)));
  lua_pushstring(L, line);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterFrontDoorTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_SeedRandom", SeedRandom);
  lua_register(L, "TestHook_ChargenState", ChargenState);
  lua_register(L, "TestHook_ChargenCharacter", ChargenCharacter);
  lua_register(L, "TestHook_PartyLeader", PartyLeader);
  lua_register(L, "TestHook_LevelState", LevelState);
}

}  // namespace vortan
