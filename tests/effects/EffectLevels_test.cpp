// The level change and the level drain through a creature's rebuild: the level by mode, the experience kept, the hit points lost, deaths and the class skills.
#include <cstdint>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

void Rebuild(CGameSprite& c) {
  c.m_tempStats = c.m_derivedStats;
  c.m_bStatsLive = 0;
  c.RebuildDerivedStats();
  c.m_bStatsLive = 1;
}

// A creature of one class at a level, its statistics built once.
struct Drained {
  explicit Drained(uint8_t cls, uint8_t level, int16_t hp = 50) {
    c.m_resRef = CResRef("DRAINED");
    c.m_liveTypeAI.m_Class = c.m_fileSpec.m_Class = cls;
    c.m_baseStats.SetU8(0x234, level);
    c.m_baseStats.SetU16(F::kHitPoints, uint16_t(hp));
    c.m_baseStats.SetU16(F::kMaxHitPoints, 50);
    c.m_derivedStats.SetFromBaseStats(c.m_baseStats);
  }
  CActiveEffect* Add(uint16_t opcode, int32_t param1, uint32_t param2 = 0, uint32_t timing = 0) {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = uint32_t(param1);
    e->m_param2 = param2;
    e->m_timing = timing;
    e->m_duration = 1000;
    c.TimedEffectList().AddTail(e);
    return e;
  }
  RecordingQueue queue;
  TestCreature c;
};

// A fighter turned mage (class 7, former fighter): the fighter's level 5
// stays in statistic 34, the mage's level is statistic 68. Registered, so
// that its identity finds its former class.
struct DualClassed : Drained {
  explicit DualClassed(uint8_t mageLevel, int16_t hp = 50) : Drained(7, 5, hp) {
    CObjectRegistry::Add(c.m_id, &c);
    c.m_liveTypeAI.m_Instance = c.m_fileSpec.m_Instance = c.m_id;
    c.m_dwFlags = CGameSprite::kFormerFighter;
    c.m_baseStats.SetU8(0x235, mageLevel);
    c.m_baseStats.SetU32(0x18, 10000);
    c.m_derivedStats.SetFromBaseStats(c.m_baseStats);
  }
  ~DualClassed() { CObjectRegistry::Remove(c.m_id); }
};

class EffectLevels : public ::testing::Test {
 protected:
  EffectLevels() {
    Attach2DA("XPLevel", "7", "1 2 3 4 5 6 7 8 9", "FIGHTER 0 2000 4000 8000 16000 32000 64000 125000 250000\n"
                                                    "THIEF 0 1250 2500 5000 10000 20000 40000 70000 110000\n"
                                                    "MAGE 0 2500 5000 10000 20000 40000 60000 90000 135000\n");
    rules_ = std::make_unique<CGameRules>();
  }
  RulesResources resources_;
  std::unique_ptr<CGameRules> rules_;
};

// Drained to 0 dies with kind 0x40; so do hit points at -10, while -9 dies
// with kind 4; maximum hit points never fall below 1.
TEST_F(EffectLevels, DrainDeathsAndHitPoints) {
  const struct {
    const char* name;
    uint8_t level;
    int32_t levels;
    int16_t hp;
    uint32_t cost;
    int64_t kind;
  } cases[] = {
      {"every level", 2, 2, 50, 0, 0x40},  {"more than every level", 2, 5, 50, 0, 0x40},
      {"to -10 hit points", 5, 1, 5, 15, 0x40}, {"to -9 hit points", 5, 1, 5, 14, 4},
      {"to 1 hit point", 5, 1, 5, 4, -1},
  };
  for (const auto& k : cases) {
    Drained d(2, k.level, k.hp);
    d.Add(216, k.levels)->m_extraWord1 = k.cost;
    Rebuild(d.c);
    // The death runs in the same pass: kind 0x40 leaves state bits 0x900,
    // kind 4 bit 0x800; the drain is gone with it.
    const uint32_t state = d.c.m_baseStats.U32(F::kState) & 0xF00;
    EXPECT_EQ(state, k.kind == 0x40 ? 0x900u : k.kind == 4 ? 0x800u : 0u) << k.name;
    EXPECT_EQ(d.c.TimedEffectList().GetCount(), k.kind == -1 ? 1 : 0) << k.name;
  }
  Drained d(2, 5, 100);
  CActiveEffect* e = d.Add(216, 1);
  e->m_extraWord1 = 60;
  e->m_extraWord2 = 2000;
  Rebuild(d.c);
  EXPECT_EQ(d.c.m_derivedStats.GetStat(1), 1);
  EXPECT_EQ(d.c.m_derivedStats.GetStat(34), 4);
  EXPECT_EQ(d.c.m_derivedStats.GetStat(44), 2000);
  EXPECT_EQ(int16_t(d.c.m_baseStats.U16(F::kHitPoints)), 40);
  Rebuild(d.c);
  EXPECT_EQ(int16_t(d.c.m_baseStats.U16(F::kHitPoints)), 40);  // lowered once only
}

// On arrival the drain fixes the experience kept: the table's cell for the
// level left, its default for a level of 0 or below.
TEST_F(EffectLevels, DrainFixesTheKeptExperienceOnArrival) {
  const struct {
    uint8_t level;
    int32_t levels;
    uint32_t want;
  } cases[] = {{5, 2, 4000}, {2, 1, 0}, {2, 2, 7}, {2, 3, 7}};
  for (const auto& k : cases) {
    Drained d(2, k.level);
    std::unique_ptr<CActiveEffect> e(NewEffect(216));
    e->m_param1 = uint32_t(k.levels);
    e->OnAddSpecific(d.c);
    EXPECT_EQ(e->m_extraWord2, k.want) << int(k.level) << " " << k.levels;
  }
}

// A thief loses skill points from its bonus record, none when its skill
// bytes leave no room below 250; a monk's skills stay.
TEST_F(EffectLevels, DrainTakesThiefSkillsOnly) {
  const struct {
    const char* name;
    uint8_t cls;
    uint8_t skillByte;
    int32_t want26;
  } cases[] = {{"thief", 4, 0, -4}, {"thief at 250", 4, 250, 0}, {"monk", 20, 0, 0}};
  for (const auto& k : cases) {
    Drained d(k.cls, 5);
    for (uint16_t off : {0x64, 0x65, 0x67, 0x68, 0x69, 0x6A, 0x45}) d.c.m_baseStats.SetU8(off, k.skillByte);
    // The live skills the passes look at.
    for (int32_t s : {26, 27, 28, 29, 135, 136, 137}) d.c.m_derivedStats.SetStat(s, 30);
    d.Add(216, 1);
    Rebuild(d.c);
    EXPECT_EQ(d.c.m_bonusStats.GetStat(26), k.want26) << k.name;
  }
}

// A dual class loses levels of its active class only; the experience kept
// is the active class's at the level left plus what the former class's
// level needed (16000 for a fighter of 5), never the whole experience.
TEST_F(EffectLevels, DualClassLosesItsActiveClassOnly) {
  {
    DualClassed d(4);
    uint8_t active = 0, former = 0;
    d.c.GetAIType().GetClassPair(active, former);
    ASSERT_EQ(active, 1);
    ASSERT_EQ(former, 2);
  }
  const struct {
    const char* name;
    uint8_t mageLevel;
    int32_t levels;
    uint32_t want;
  } arrivals[] = {{"two of four", 4, 2, 2500 + 16000}, {"every level", 2, 2, 7 + 16000}};
  for (const auto& k : arrivals) {
    DualClassed d(k.mageLevel);
    std::unique_ptr<CActiveEffect> e(NewEffect(216));
    e->m_param1 = uint32_t(k.levels);
    e->OnAddSpecific(d.c);
    EXPECT_EQ(e->m_extraWord2, k.want) << k.name;
  }
  {
    DualClassed d(4);
    d.Add(216, 2)->m_extraWord2 = 18500;
    Rebuild(d.c);
    EXPECT_EQ(d.c.m_derivedStats.GetStat(68), 2);
    EXPECT_EQ(d.c.m_derivedStats.GetStat(34), 5);
    EXPECT_EQ(d.c.m_derivedStats.GetStat(44), 18500);
    EXPECT_EQ(d.c.m_baseStats.U32(F::kState) & 0x800, 0u);
  }
  // Drained of every mage level it dies with kind 0x40, its fighter
  // levels notwithstanding.
  DualClassed d(2);
  d.Add(216, 2);
  Rebuild(d.c);
  EXPECT_EQ(d.c.m_baseStats.U32(F::kState) & 0xF00, 0x900u);
  EXPECT_EQ(d.c.TimedEffectList().GetCount(), 0);
}

// The level change counts a dual class's active class down to level 1 at
// least, and changes no class level of the creature itself.
TEST_F(EffectLevels, LevelChangeKeepsADualClassAtLevelOne) {
  const struct {
    int32_t param1;
    uint32_t mode;
    uint32_t want;
  } cases[] = {{-2, 0, 2500 + 16000}, {-20, 0, 0 + 16000},
               // Mode 1 takes the base level (the fighter's byte) less P.
               {4, 1, 5000 + 16000}, {0, 1, 0 + 16000}};
  for (const auto& k : cases) {
    DualClassed d(4);
    d.Add(96, k.param1, k.mode);
    Rebuild(d.c);
    EXPECT_EQ(uint32_t(d.c.m_derivedStats.GetStat(44)), k.want) << k.param1 << " mode " << k.mode;
    EXPECT_EQ(d.c.m_derivedStats.GetStat(68), 4) << k.param1 << " mode " << k.mode;
  }
}

TEST_F(EffectLevels, LevelChangeByMode) {
  const struct {
    const char* name;
    int32_t param1;
    uint32_t mode;
    uint32_t timing;
    uint8_t base;
    int32_t wantLevel;
    uint32_t wantXp;
  } cases[] = {
      {"set 60 stops at 50", 60, 1, 0, 9, 50, 7},
      {"set 3", 3, 1, 0, 9, 3, 4000},
      {"half of 9 is 4", 50, 2, 0, 9, 4, 8000},
      {"mode 0 loss of every level comes to 1", -9, 0, 0, 9, 1, 7},
      {"mode 0 smaller loss keeps the level", -2, 0, 0, 9, 9, 64000},
      {"mode 0 permanent never below 1", -20, 0, 1, 9, 1, 7},
      {"permanent half", 50, 2, 1, 9, 4, 8000},
  };
  for (const auto& k : cases) {
    Drained d(2, k.base);
    d.Add(96, k.param1, k.mode, k.timing);
    if (k.timing == 1) {
      // The permanent change writes the base once and goes.
      d.c.m_tempStats = d.c.m_derivedStats;
      d.c.m_bStatsLive = 0;
      d.c.TimedEffectList().Process(d.c);
      d.c.m_bStatsLive = 1;
      EXPECT_EQ(d.c.m_baseStats.U8(0x234), k.wantLevel) << k.name;
      EXPECT_EQ(d.c.m_baseStats.U32(0x18), k.wantXp) << k.name;
    } else {
      Rebuild(d.c);
      EXPECT_EQ(d.c.m_derivedStats.GetStat(34), k.wantLevel) << k.name;
      EXPECT_EQ(uint32_t(d.c.m_derivedStats.GetStat(44)), k.wantXp) << k.name;
      EXPECT_EQ(d.c.TimedEffectList().GetCount(), 1) << k.name;
    }
  }
}

}  // namespace
}  // namespace vortan::testing
