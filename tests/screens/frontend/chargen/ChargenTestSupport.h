// Character generation over the front door's game and screens, with small rule tables and a base creature of its own.
#pragma once

#include <string>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/start/StartTestSupport.h"

namespace vortan::testing {

// The rule tables these steps read, small enough to reason about: humans
// and halflings (elves' row is a hole in RACETEXT), six classes and a
// fallen paladin, a fighter kit table of two rows and a mage one of one.
inline void LoadChargenTables(CGameRules& rules) {
  auto load = [&](RuleTable t, const char* text) { rules.Table(t).LoadText(text); };
  load(RuleTable::RACETEXT,
       "2DA V1.0\n-1\n NAME DESCSTR ID\n"
       "HUMAN 100 200 1\nELF 101 -1 2\nHALFLING 102 202 5\n");
  load(RuleTable::CLASTEXT,
       "2DA V1.0\n0\n MIXED DESCSTR CLASSID KITID FALLEN\n"
       "MAGE 301 401 1 16384 0\nFIGHTER 302 402 2 16384 0\nCLERIC 303 403 3 16384 0\n"
       "THIEF 304 404 4 16384 0\nRANGER 312 412 12 16384 0\nPALADIN 306 406 6 16384 0\n"
       "FALLEN_PALADIN 307 407 6 16384 1\nBERSERKER 308 408 2 0x4001 0\nSORCERER 319 419 19 16384 0\n");
  load(RuleTable::CLSRCREQ,
       "2DA V1.0\n0\n HUMAN HALFLING\n"
       "MAGE 1 0\nFIGHTER 1 1\nCLERIC 1 1\nTHIEF 1 1\nRANGER 1 0\nPALADIN 1 0\nSORCERER 1 0\n"
       "FIGHTER_MAGE 1 0\nBERSERKER 1 0\n");
  load(RuleTable::AbRaceRq,
       "2DA V1.0\n0\n MIN_STR MAX_STR MIN_DEX MAX_DEX MIN_CON MAX_CON MIN_INT MAX_INT MIN_WIS MAX_WIS MIN_CHR MAX_CHR\n"
       "HUMAN 3 18 3 18 3 18 3 18 3 18 3 18\nHALFLING 7 17 7 18 10 18 6 18 3 17 3 18\n");
  load(RuleTable::AbRaceAd,
       "2DA V1.0\n0\n MOD_STR MOD_DEX MOD_CON MOD_INT MOD_WIS MOD_CHR\nHUMAN 0 0 0 0 0 0\nHALFLING -1 1 0 0 0 0\n");
  load(RuleTable::AbClasRq,
       "2DA V1.0\n3\n MIN_STR MIN_DEX MIN_CON MIN_INT MIN_WIS MIN_CHR\n"
       "FIGHTER 9 3 3 3 3 3\nMAGE 3 3 3 9 3 3\nPALADIN 12 3 9 3 13 17\n");
  load(RuleTable::AbClsMod, "2DA V1.0\n0\n MOD_STR MOD_DEX MOD_CON MOD_INT MOD_WIS MOD_CHR\n");
  load(RuleTable::KitTable, "2DA V1.0\n*\n HUMAN HALFLING\nFIGHTER KITFTR KITFTR\nMAGE KITMAGE *\n");
  load(RuleTable::KitList,
       "2DA V1.0\n0\n ROWNAME LOWER MIXED HELP ABILITIES PROFICIENCY UNUSABLE CLASS KITIDS\n"
       "0 RESERVE 0 0 0 * * 0 0 0x0000\n"
       "1 BERSERKER 501 502 503 * * 0 2 0x4001\n"
       "2 BROKEN 511 512 513 * * 0 2 nothex\n");
  load(RuleTable::Alignmnt,
       "2DA V1.0\n0\n L_G L_N L_E N_G N_N N_E C_G C_N C_E\n"
       "FIGHTER 1 1 1 1 1 1 1 1 1\nMAGE 1 1 1 1 1 1 1 1 1\nPALADIN 1 0 0 0 0 0 0 0 0\n"
       "CLERIC 1 1 1 1 1 1 1 1 1\nTHIEF 0 1 1 0 1 1 0 1 1\nRANGER 1 1 0 1 1 0 1 1 0\n"
       "BERSERKER 0 0 0 0 0 0 1 1 0\n");
  load(RuleTable::DualClas,
       "2DA V1.0\n0\n FIGHTER CLERIC MAGE THIEF DRUID RANGER\n"
       "MAGE 1 1 0 1 0 0\nFIGHTER 0 1 1 1 1 0\n");
  load(RuleTable::AbDCDsRq,
       "2DA V1.0\n0\n MIN_STR MIN_DEX MIN_CON MIN_INT MIN_WIS MIN_CHR\n"
       "FIGHTER 15 0 0 0 0 0\nCLERIC 0 0 0 0 15 0\nMAGE 0 0 0 15 0 0\nTHIEF 0 15 0 0 0 0\n");
  load(RuleTable::HateRace, "2DA V1.0\n0\n NAME ID DESC\nORC 601 140 701\nOGRE 602 141 702\nGOBLIN 603 140 703\n");
}

// The base creature the generation starts from (removed again at the end,
// so a test without it sees none).
struct ChargenBase {
  ChargenBase() {
    AttachBytes("CHARBASE", 1009, GenerateRecord("cre", R"({"hp": 10, "max_hp": 10})"));
    AttachTable("KITFTR", "2DA V1.0\n0\n KIT\nTRUE 0\nBERSERK 1\n");
    AttachTable("KITMAGE", "2DA V1.0\n0\n KIT\nTRUE 0\n");
  }
  ~ChargenBase() {
    dimmUnloadResource(dimmFindResource(CResRef("CHARBASE"), 1009, false));
    for (const char* table : {"KITFTR", "KITMAGE"}) dimmUnloadResource(dimmFindResource(CResRef(table), 1012, false));
  }
};

// The record screen, counting its attribute-table refreshes.
struct CountingRecord : CScreenCharacter {
  void UpdateAttrTable() override {
    ++attrUpdates;
    CScreenCharacter::UpdateAttrTable();
  }
  void RemoveUnusableEquipment() override {
    ++equipmentChecks;
    CScreenCharacter::RemoveUnusableEquipment();
  }
  int attrUpdates = 0;
  int equipmentChecks = 0;
};

// The record screen the level-up steps go back to and the appearance change writes to.
struct RecordLink {
  RecordLink() : saved(GetScreenBaseLinks()) {
    ScreenBaseLinks links = saved;
    links.character = &record;
    SetScreenBaseLinks(links);
  }
  ~RecordLink() { SetScreenBaseLinks(saved); }
  ScreenBaseLinks saved;
  CountingRecord record;
};

// A talk table of no files for the tokens the steps write.
struct ChargenTalk {
  ChargenTalk() : previous(ApplicationTalkTable()) { SetApplicationTalkTable(&talk); }
  ~ChargenTalk() { SetApplicationTalkTable(previous); }
  CTalkTable* previous;
  CTalkTable talk;
};

struct Chargen : FrontDoor {
  Chargen() {
    LoadChargenTables(game->m_rules);
    Lua("chargen = { ability = {{}, {}, {}, {}, {}, {}} }");
    SeedRand15(7);
    EXPECT_TRUE(screen.ResetToCharBase(0, 1));
    screen.m_calls.clear();
  }
  ~Chargen() {
    ReleaseCreature();
    Lua("chargen = nil currentChargenKit = nil currentChargenHatedRace = nil createCharGenderHelp = nil "
        "currentChargenAlignment = nil charNameEdit = nil portraits = nil");
  }
  void ReleaseCreature() {
    if (CGameSprite* c = screen.Creature())
      if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
  }
  void Lua(const std::string& statement) {
    lua_State* L = LuaState();
    ASSERT_EQ(luaL_dostring(L, statement.c_str()), 0) << lua_tostring(L, -1);
  }
  std::string Eval(const std::string& expression) {
    lua_State* L = LuaState();
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) {
      std::string error = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + error;
    }
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
  }
  // The ids of a choice list, "key:id" joined by spaces, in key order.
  std::string Ids(const std::string& field) {
    return Eval("(function() local t = {} for k = 1, 20 do local e = chargen." + field +
                "[k] if e then t[#t + 1] = k .. ':' .. e.id end end return table.concat(t, ' ') end)()");
  }
  CGameSprite& C() { return *screen.Creature(); }
  CScriptObjectSpec& Spec() { return C().m_liveTypeAI; }
  void SetAbilities(std::initializer_list<uint8_t> values) {
    int i = 0;
    for (uint8_t v : values) C().m_baseStats.SetU8(CScreenCreateChar::kAbilityField[i++], v);
  }

  ChargenTalk talk;
  ChargenBase base;  // before the screen's reset in the constructor
  CScreenCreateChar& screen = createChar;
};

}  // namespace vortan::testing
