// Character generation's level up: the preparation's lines and hit-point roll, cancel and commit, the texts of the proficiency step and the equipment check.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"
#include "framework/core/Random.h"
#include "rules/records/CItemInstance.h"

namespace vortan::testing {
namespace {

// Levels 1 and 2 of a fighter, cleric, shaman, mage and sorcerer: the
// fighter's death save and to-hit improve, a d10 hit die, and spell tables
// that grow by one spell at levels 1 and 2.
struct LevelUp : Chargen {
  LevelUp() {
    auto load = [&](RuleTable t, const char* text) { game->m_rules.Table(t).LoadText(text); };
    load(RuleTable::XPLevel,
         "2DA V1.0\n0\n 1 2 3\nFIGHTER 0 2000 4000\nCLERIC 0 1500 3000\nMAGE 0 2500 5000\n"
         "SORCERER 0 2500 5000\nSHAMAN 0 2000 4000\n");
    load(RuleTable::HPCLASS, "2DA V1.0\n*\n TABLE\nFIGHTER HPLUFTR\n");
    AttachTable("HPLUFTR", "2DA V1.0\n0\n SIDES ROLLS MODIFIER\n1 10 1 0\n2 10 1 0\n3 10 1 0\n");
    load(RuleTable::SaveWar, "2DA V1.0\n0\n 1 2\nDEATH 14 13\nWANDS 16 16\nPOLY 15 15\nBREATH 17 17\nSPELL 17 17\n");
    load(RuleTable::THAC0, "2DA V1.0\n0\n 1 2\nFIGHTER 20 19\nCLERIC 20 20\nMAGE 20 20\n");
    const char* slots = "2DA V1.0\n0\n 1 2\n1 1 0\n2 2 1\n";
    for (RuleTable t : {RuleTable::MxSplPrs, RuleTable::MxSplSHM, RuleTable::MxSplWiz, RuleTable::MxSplSRC})
      load(t, slots);
    load(RuleTable::WeapProf, "2DA V1.0\n0\n ID NAME DESC FIGHTER\nSWORD 89 1089 2089 5\n");
    talk.talk.SetLuaState(LuaState());
    talk.talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);
    for (uint32_t strref : {0xF00449u, 0xF0032Cu, 0xF003ACu, 0xF004BEu, 0xF0032Bu, 0xF0032Du, 0xF0032Eu, 0xF00448u, 0xF0049Cu, 0xF004BBu})
      talk.talk.SetOverrideString(strref, CString(Hex(strref).c_str()));
    screen.m_nEngineState = 6;
    screen.m_nCurrentStep = 28;
  }
  ~LevelUp() {
    dimmUnloadResource(dimmFindResource(CResRef("HPLUFTR"), 1012, false));
    screen.m_pLevelUpBackup.reset();
    screen.m_pLevelUpText.reset();
    talk.talk.SetLuaState(nullptr);
    Lua("OverrideStrings = nil");
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
  // A level-1 character of the class with the experience; its saves and
  // to-hit are the level-1 ones.
  void Make(uint8_t cls, uint32_t xp) {
    Spec().m_Class = C().m_fileSpec.m_Class = C().m_liveSpec.m_Class = cls;
    CCreatureFileHeader& b = C().m_baseStats;
    b.SetU8(CCreatureFileHeader::kLevels, 1);
    b.SetU16(CCreatureFileHeader::kKit, 0);
    b.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(CScreenCreateChar::kNoKit));
    b.SetU32(CCreatureFileHeader::kXP, xp);
    const uint8_t saves[5] = {14, 16, 15, 17, 17};
    for (int i = 0; i < 5; ++i) b.SetU8(CCreatureFileHeader::kSaves + size_t(i), saves[i]);
    b.SetU8(CCreatureFileHeader::kTHAC0, 20);
    Refresh();
  }
  void Refresh() {
    C().m_bStateChanged = 1;
    C().RefreshState();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    if (!screen.m_pLevelUpText) return out;
    for (POSITION p = screen.m_pLevelUpText->GetHeadPosition(); p != nullptr;)
      out.emplace_back(screen.m_pLevelUpText->GetNext(p).GetString());
    return out;
  }
  int MaxHP() { return int16_t(C().m_baseStats.U16(CCreatureFileHeader::kMaxHitPoints)); }
};

TEST(ChargenLevelUp, AFighterGetsItsLinesLevelsAndTheSameHitPointsOnReEntry) {
  LevelUp f;
  f.Make(2, 2500);
  const CCreatureFileHeader original = f.C().m_baseStats;
  const int hp = f.MaxHP();
  f.screen.PrepareLevelUp(f.C());
  EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kLevels), 2);
  EXPECT_EQ(f.C().GetLiveStats().m_nLevel1, 2);
  const int gained = f.MaxHP() - hp;
  EXPECT_GE(gained, 1);
  EXPECT_LE(gained, 10);
  // Heading, the death save (the only one that changed), to-hit, and the
  // hit points always.
  const std::vector<std::string> want = {"F00449", "", "F003AC: 1", "", "F004BE: 1", "", "F0032C: " + std::to_string(gained)};
  EXPECT_EQ(f.Lines(), want);
  EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kSaves), 13);
  EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kTHAC0), 19);
  f.screen.UpdateSkillTables(f.C());
  EXPECT_EQ(f.Eval("chargen.levelInfo"), "F00449\n\nF003AC: 1\n\nF004BE: 1\n\nF0032C: " + std::to_string(gained) + "\n");
  EXPECT_EQ(f.Eval("chargen.levelingUp"), "true");
  const std::string facts = f.Eval("chargen.charInfo");
  EXPECT_NE(facts.find("F004BB: 19\n"), std::string::npos) << facts;
  EXPECT_NE(facts.find("F0049C: 13\n"), std::string::npos) << facts;

  // Cancelled and entered again under other dice: the cached roll holds.
  f.screen.OnCancelButtonClick();
  EXPECT_EQ(std::memcmp(f.C().m_baseStats.m_bytes, original.m_bytes, sizeof original.m_bytes), 0);
  EXPECT_FALSE(f.screen.m_pLevelUpBackup);
  SeedRand15(991);
  f.screen.PrepareLevelUp(f.C());
  EXPECT_EQ(f.MaxHP() - hp, gained);
  // The same entry with the cache forgotten rolls anew: the seeds differ.
  f.screen.CancelLevelUp(f.C());
  bool differs = false;
  for (uint32_t seed = 991; seed < 1000 && !differs; ++seed) {
    SeedRand15(seed);
    f.C().m_anHitPointRollLevels[0] = 0xFFFF;
    f.screen.PrepareLevelUp(f.C());
    differs = f.MaxHP() - hp != gained;
    f.screen.CancelLevelUp(f.C());
  }
  EXPECT_TRUE(differs);
}

TEST(ChargenLevelUp, CancelRestoresStatisticsSlotsProficienciesAndSkills) {
  LevelUp f;
  f.Make(3, 2000);
  f.C().SetProficiency(89, 2, true);
  f.C().SetThiefSkill(0, 30);
  f.C().SetPriestSpellSlots(0, 1);
  f.C().SetPriestSpellSlots(1, 0);
  f.Refresh();
  f.screen.PrepareLevelUp(f.C());
  ASSERT_EQ(f.C().m_memorizationPriest[1] ? f.C().m_memorizationPriest[1]->m_count : 0, 1);
  f.C().SetProficiency(89, 4, true);
  f.C().SetThiefSkill(0, 55);
  f.screen.OnCancelButtonClick();
  EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kLevels), 1);
  EXPECT_EQ(f.C().GetLiveStats().m_nLevel1, 1);
  EXPECT_EQ(f.C().GetProficiency(89), 2);
  EXPECT_EQ(f.C().GetThiefSkill(0, 0, true), 30);
  EXPECT_EQ(f.C().m_memorizationPriest[0]->m_count, 1);
  EXPECT_EQ(f.C().m_memorizationPriest[1] ? f.C().m_memorizationPriest[1]->m_count : 0, 0);
  EXPECT_EQ(std::count(f.screen.m_calls.begin(), f.screen.m_calls.end(), "CancelLevelUp()"), 1);
}

// The thief-skill allowance of a level up is bounded by the skills the
// class may raise: a fighter, whose class modifiers open none, gets no
// points (its step's done would stay shut), a mage's leftover points go as
// far as the room left in the skills its modifiers open; without a modifier table nothing
// bounds them.
TEST(ChargenLevelUp, TheThiefSkillAllowanceNeedsASkillTheClassMayRaise) {
  struct Case {
    const char* what;
    uint8_t cls;
    uint32_t xp;
    const char* modifiers;  // nullptr: no table
    int32_t points;  // -1: none, the skill standing at its ceiling of 250
  } cases[] = {
      {"fighter, no skill of its own", 2, 2000, "2DA V1.0\n0\n THIEF MAGE\nPICK_POCKETS 100 0\n", 0},
      {"mage with one skill", 1, 2500, "2DA V1.0\n0\n THIEF MAGE\nPICK_POCKETS 100 100\n", 40},
      {"mage, its one skill at the ceiling", 1, 2500, "2DA V1.0\n0\n THIEF MAGE\nPICK_POCKETS 100 100\n", -1},
      {"fighter, no modifier table", 2, 2000, nullptr, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LevelUp f;
    f.game->m_rules.Table(RuleTable::thiefskl)
        .LoadText("2DA V1.0\n0\n START_POINTS LEVEL_POINTS\nTHIEF 40 25\n");
    if (k.modifiers != nullptr) f.game->m_rules.Table(RuleTable::thiefscl).LoadText(k.modifiers);
    f.Make(k.cls, k.xp);
    f.C().SetThiefSkill(0, k.points == -1 ? 250 : 0);
    f.Refresh();
    f.screen.PrepareLevelUp(f.C());
    EXPECT_EQ(f.screen.m_nThiefSkillPoints, std::max(0, k.points));
    f.screen.CancelLevelUp(f.C());
  }
}

TEST(ChargenLevelUp, SpellHeadingsAndOneLevelLinePerSpellLevelGained) {
  struct Case {
    uint8_t cls;
    const char* heading;
  } cases[] = {{3, "F0032E"}, {21, "F0032B"}, {1, "F0032D"}, {19, "F0032B"}};
  for (const Case& k : cases) {
    LevelUp f;
    f.Make(k.cls, 2600);
    f.C().SetPriestSpellSlots(0, 1);
    f.C().SetWizardSpellSlots(0, 1);
    f.screen.PrepareLevelUp(f.C());
    const std::vector<std::string> lines = f.Lines();
    auto at = std::find(lines.begin(), lines.end(), k.heading);
    ASSERT_NE(at, lines.end()) << int(k.cls);
    EXPECT_EQ(*(at - 1), "");
    // Levels 1 and 2 each gained one; the token names the last.
    ASSERT_LT(at + 2, lines.end());
    EXPECT_EQ(*(at + 1), "F00448: 1") << int(k.cls);
    EXPECT_EQ(*(at + 2), "F00448: 1") << int(k.cls);
    CString level;
    ASSERT_TRUE(f.talk.talk.m_tokens.Lookup("LEVEL", level));
    EXPECT_EQ(std::string(level.GetString()), "2");
    // Their to-hit stays at 20: no line for it.
    if (k.cls == 1 || k.cls == 3) {
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("F004BE", 0) == 0; }),
                0);
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("F0032E")) +
                  std::count(lines.begin(), lines.end(), std::string("F0032B")) +
                  std::count(lines.begin(), lines.end(), std::string("F0032D")),
              1)
        << int(k.cls);
  }
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The check's answer for one item in one slot of a fighter with two weapon
// slots: a usable item passes anywhere; an unusable one is a 1, or a 3 in a
// quick-weapon slot past the two, and a 2 when it cannot be taken off.
TEST(ChargenLevelUp, TheEquipmentCheckRatesTheWorstSlot) {
  LevelUp f;
  f.Make(2, 0);
  f.game->m_rules.Table(RuleTable::NUMWSLOT).LoadText("2DA V1.0\n4\n SLOTS\nFIGHTER 2\n");
  AttachBytes("LUOK", 1005, GenerateRecord("itm", R"({"type": 20, "flags": 4})"));
  AttachBytes("LUHIGH", 1005, GenerateRecord("itm", R"({"type": 20, "flags": 4, "min_level": 9})"));
  AttachBytes("LUSTUCK", 1005, GenerateRecord("itm", R"({"type": 20, "flags": 0, "min_level": 9})"));
  AttachBytes("LUCURSE", 1005, GenerateRecord("itm", R"({"type": 20, "flags": 20, "min_level": 9})"));
  struct Case {
    const char* item;
    int slot;
    int want;
  } cases[] = {
      {nullptr, 0, 0},    {"LUOK", 1, 0},     {"LUOK", 38, 0},    {"LUHIGH", 1, 1},  {"LUHIGH", 36, 1},
      {"LUHIGH", 37, 3},  {"LUHIGH", 38, 3},  {"LUSTUCK", 1, 2},  {"LUSTUCK", 38, 2}, {"LUCURSE", 0, 2},
  };
  for (const Case& k : cases) {
    if (k.item != nullptr) f.C().m_equipment[k.slot].reset(new CItemInstance(CResRef(k.item), 0, 0, 0, 0, 0));
    EXPECT_EQ(f.screen.CheckEquipmentForClass(2, 2, 2, false, 0, CScreenCreateChar::kNoKit), k.want)
        << (k.item ? k.item : "none") << " in " << k.slot;
    f.C().m_equipment[k.slot].reset();
  }
  // An undroppable instance counts as stuck too.
  f.C().m_equipment[2].reset(new CItemInstance(CResRef("LUHIGH"), 0, 0, 0, 0, 0x8));
  EXPECT_EQ(f.screen.CheckEquipmentForClass(2, 2, 2, false, 0, CScreenCreateChar::kNoKit), 2);
  // The worst slot decides.
  f.C().m_equipment[38].reset(new CItemInstance(CResRef("LUHIGH"), 0, 0, 0, 0, 0));
  EXPECT_EQ(f.screen.CheckEquipmentForClass(2, 2, 2, false, 0, CScreenCreateChar::kNoKit), 3);
  f.C().m_equipment[2].reset();
  EXPECT_EQ(f.screen.CheckEquipmentForClass(2, 2, 2, false, 0, CScreenCreateChar::kNoKit), 3);
  f.C().m_equipment[38].reset();
  for (const char* r : {"LUOK", "LUHIGH", "LUSTUCK", "LUCURSE"}) dimmUnloadResource(dimmFindResource(CResRef(r), 1005, false));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The abilities a level up brings open the ability button only when a row
// of the class's table is open at the new level.
TEST(ChargenLevelUp, GainedAbilitiesAndWhetherAnyRowIsOpenAtTheNewLevel) {
  struct Case {
    const char* minLevel;
    int32_t want;
  } cases[] = {{"2", 0}, {"3", 1}};
  for (const Case& k : cases) {
    LevelUp f;
    f.game->m_rules.Table(RuleTable::LUAbbr).LoadText("2DA V1.0\n*\n ABBREV\nFIGHTER FI\n");
    f.game->m_rules.Table(RuleTable::LUNumAb).LoadText(
        "2DA V1.0\n0\n FIRST_LEVEL RATE CHANGE_LEVEL NEW_RATE\nFIGHTER 1 1 -1 0\n");
    AttachTable("LUFI", std::string("2DA V1.0\n*\n ABILITY ICON MIN_LEV MAX_LEV NUM_ALLOWED X PREREQ EXCLUDED ALIGN\n"
                                    "1 GA_SPHA01 SPHA01 ") + k.minLevel + " 99 9 0 * * *\n");
    f.Make(2, 2500);
    f.screen.PrepareLevelUp(f.C());
    EXPECT_EQ(f.screen.m_nHLACount, 1) << k.minLevel;
    EXPECT_EQ(f.screen.m_bNoHLAAvailable, k.want) << k.minLevel;
    EXPECT_EQ(f.screen.m_nHLALevel, 2);
    dimmUnloadResource(dimmFindResource(CResRef("LUFI"), 1012, false));
    f.screen.m_nHLACount = 0;
  }
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The record screen's level up: the step prepares the level up and shows its
// texts; cancel puts the character back and returns to the record screen,
// done keeps the new level.
TEST(ChargenLevelUp, TheRecordScreensLevelUpPreparesAndCancelsOrCommits) {
  for (const bool cancel : {true, false}) {
    LevelUp f;
    RecordLink link;
    f.Make(2, 2500);
    f.screen.StartChargenStep(f.C().m_id, 28);
    EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kLevels), 2);
    const std::string menu = f.menus.stack.back();
    EXPECT_TRUE(menu == "LEVELUP_PROFICIENCIES" || menu == "CHARGEN_PROFICIENCIES") << menu;
    EXPECT_EQ(f.Eval("chargen.levelInfo").rfind("F00449\n", 0), 0u);
    if (cancel) {
      f.screen.OnCancelButtonClick();
      EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kLevels), 1);
      EXPECT_EQ(link.record.attrUpdates, 1);
      ASSERT_FALSE(f.host.selected.empty());
      EXPECT_EQ(f.host.selected.back(), &link.record);
    } else {
      f.screen.OnDoneButtonClick();
      EXPECT_EQ(f.C().m_baseStats.U8(CCreatureFileHeader::kLevels), 2);
      EXPECT_EQ(std::count(f.screen.m_calls.begin(), f.screen.m_calls.end(), "CommitLevelUp()"), 1);
      EXPECT_EQ(link.record.equipmentChecks, 1);
    }
    EXPECT_FALSE(f.screen.m_pLevelUpBackup);
    EXPECT_EQ(std::count(f.menus.stack.begin(), f.menus.stack.end(), menu), 0) << menu;
  }
}

}  // namespace
}  // namespace vortan::testing
