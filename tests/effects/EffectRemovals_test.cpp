// The cures and the removals through a creature's rebuild: what each takes from which list, what it spares, its message and its end.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "net/AreaObjectMessages.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// Rows fill these fields by position, so inserting or reordering a field silently changes the
// meaning of every table below. {131, 0, 8, false, 2, 6} gives opcode 131, second parameter 8,
// timed list, school 2, power 6; the fields left out keep their zero or empty defaults.
struct Fx {
  uint16_t opcode;
  int32_t param1 = 0;
  uint32_t param2 = 0;
  bool equipped = false;
  uint32_t school = 0;
  uint32_t power = 0;
  const char* source = "";
  uint32_t timing = 0;
  uint32_t special = 0;
  uint32_t type = 0;
  const char* resource = "";
};

CActiveEffect* Make(const Fx& f) {
  CActiveEffect* e = NewEffect(f.opcode);
  e->m_param1 = uint32_t(f.param1);
  e->m_param2 = f.param2;
  // An equipped row overrides its own timing, so a timing value counts only for rows that go to
  // the timed list.
  e->m_timing = f.equipped ? CActiveEffect::kTimingWhileEquipped : f.timing;
  e->m_school = f.school;
  e->m_power = f.power;
  e->m_sourceRes = CResRef(f.source);
  e->m_special = f.special;
  e->m_secondaryType = f.type;
  e->m_resource = CResRef(f.resource);
  e->m_duration = 1000;
  return e;
}

// Runs one rebuild by hand. The temporary stats are first seeded from the derived ones, and the
// live flag is down only while the rebuild runs; it ends at 1 whatever it was before.
void Rebuild(CGameSprite& c) {
  c.m_tempStats = c.m_derivedStats;
  c.m_bStatsLive = 0;
  c.RebuildDerivedStats();
  c.m_bStatsLive = 1;
}

// The opcodes and second parameters left in a list, in order.
std::vector<std::pair<uint32_t, uint32_t>> Left(const CEffectList& list) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    // GetNext returns the current element and moves p on, which is why the loop header has no
    // step.
    const auto* e = static_cast<const CActiveEffect*>(list.GetNext(p));
    out.emplace_back(e->m_opcode, e->m_param2);
  }
  return out;
}

using List = std::vector<std::pair<uint32_t, uint32_t>>;

// The second parameter doubles as a tag in most rows: effects sharing an opcode get different
// values, so the expected lists show which one survived.
struct Case {
  const char* name;
  std::vector<Fx> effects;  // the removal runs last, in the timed list
  // The removal itself appears here when it is expected to stay, as in the row for 279 with 16;
  // otherwise its absence checks that it ended.
  List timedLeft, equippedLeft;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    RecordingQueue queue;
    TestCreature c;
    // Each effect goes to the tail of its list, so row order is list order, and a removal placed
    // last finds the others already there.
    for (const Fx& f : k.effects) (f.equipped ? c.EquippedEffects() : c.TimedEffectList()).AddTail(Make(f));
    Rebuild(c);
    EXPECT_EQ(Left(c.TimedEffectList()), k.timedLeft) << k.name;
    EXPECT_EQ(Left(c.EquippedEffects()), k.equippedLeft) << k.name;
  }
}

TEST(EffectRemovals, CuresTakeTheirConditionFromBothLists) {
  RunCases({
      {"136 spares 20 with parameter 2",
       {{20, 0, 0, true}, {20, 0, 2}, {20, 0, 0}, {136}},
       {{20, 2}},
       {}},
      {"161 takes 24 and 142 with 36 only", {{24, 0, 5}, {142, 0, 36}, {142, 0, 13, true}, {161}}, {}, {{142, 13}}},
      {"162 takes 109, 175 and 142 with 13", {{109}, {175, 0, 0, true}, {142, 0, 13}, {142, 0, 36}, {162}},
       {{142, 36}}, {}},
      {"160 takes every 153", {{153, 0, 1}, {153, 0, 2, true}, {160}}, {}, {}},
      {"164 takes every 94", {{94, 0, 1}, {93}, {164}}, {{93, 0}}, {}},
      {"a cure that finds nothing still ends", {{131, 1}, {160}}, {{131, 0}}, {}},
  });
}

TEST(EffectRemovals, CuresClearTheirFlags) {
  TestCreature c;
  c.m_baseStats.SetU32(F::kState, 0x14);
  c.m_baseStats.SetU8(0x6C, 9);
  // All three cures run in one rebuild, so the checks below see their combined result and not
  // which cure cleared what.
  for (uint16_t op : {136, 161, 164}) c.TimedEffectList().AddTail(Make({op}));
  Rebuild(c);
  EXPECT_EQ(c.m_baseStats.U32(F::kState) & 0x14, 0u);
  EXPECT_EQ(c.m_derivedStats.m_nState & 0x14, 0u);
  EXPECT_EQ(c.m_baseStats.U8(0x6C), 0);
  EXPECT_EQ(c.m_derivedStats.GetStat(31), 0);
  EXPECT_EQ(c.TimedEffectList().GetCount(), 0);
}

// The slowing cure acts only on a creature slower than its normal speed.
TEST(EffectRemovals, SpeedCureOnlyForTheSlowed) {
  // 8 is the boundary, 10 lies above it and 4 below; only 4 counts as slowed, is raised to 8 and
  // loses the 126 whose second parameter is 1.
  for (uint8_t current : {uint8_t(8), uint8_t(10), uint8_t(4)}) {
    TestCreature c;
    c.anim->SetCurrentMoveScale(current);
    // Pace effects that keep the pace the creature has.
    c.TimedEffectList().AddTail(Make({126, current, 1}));
    c.TimedEffectList().AddTail(Make({126, 0, 0}));
    c.TimedEffectList().AddTail(Make({163}));
    Rebuild(c);
    const bool slowed = current < 8;
    EXPECT_EQ(c.anim->GetCurrentMoveScale(), slowed ? 8 : current);
    const List want = slowed ? List{{126, 0}} : List{{126, 1}, {126, 0}};
    // The cast prints the scale as a number, since a uint8_t would be streamed as a character.
    EXPECT_EQ(Left(c.TimedEffectList()), want) << int(current);
  }
}

// In the first row, 220 carries power 5 and school 2: tags 7 (power 5) and 10 (equipped, power 3)
// go, while 8 has power 6, 9 has timing 9 and 11 is of school 3. In the 337 row, 0x10084 masked to
// 16 bits is 0x84, or 132, and first parameter 4 picks the second parameter to remove, so only the
// equipped 5 remains.
TEST(EffectRemovals, RemovalsBySchoolTypeOpcodeAndSource) {
  RunCases({
      {"220 up to its power, timing 9 spared",
       {{131, 0, 7, false, 2, 5}, {131, 0, 8, false, 2, 6}, {131, 0, 9, false, 2, 1, "", 9}, {131, 0, 10, true, 2, 3},
        {131, 0, 11, false, 3, 1}, {220, 5, 2}},
       {{131, 8}, {131, 9}, {131, 11}},
       {}},
      {"221 by secondary type",
       {[] {
          Fx f{131, 0, 7};
          f.power = 2;
          return f;
        }(),
        [] {
          // Same power as the effect before it, so the secondary type, 1 against the requested 0,
          // is the only difference that can spare it.
          Fx f{131, 0, 8};
          f.power = 2;
          f.type = 1;
          return f;
        }(),
        {221, 5, 0}},
       {{131, 8}},
       {}},
      {"229 takes the strongest spell whole",
       {{131, 0, 1, false, 2, 3, "SPWEAK"}, {131, 0, 2, false, 2, 5, "SPSTRONG"}, {131, 0, 3, false, 2, 0, "SPSTRONG"},
        {229, 9, 2}},
       {{131, 1}},
       {}},
      {"229 takes the first of two equally strong",
       {{131, 0, 1, false, 2, 5, "SPONE"}, {131, 0, 2, false, 2, 5, "SPTWO"}, {229, 9, 2}},
       {{131, 2}},
       {}},
      {"229 finds nothing above its power", {{131, 0, 1, false, 2, 5, "SPONE"}, {229, 4, 2}}, {{131, 1}}, {}},
      {"337 reads the opcode in the low 16 bits",
       {{132, 0, 4}, {132, 0, 5, true}, {132, 0, 4, true}, {337, 4, 0x10084}},
       {},
       {{132, 5}}},
      {"321 with 2 spares the equipped items",
       {{131, 0, 1, true, 0, 0, "SPELL"}, {131, 0, 2, false, 0, 0, "SPELL"}, {131, 0, 3, false, 0, 0, "OTHER"},
        [] {
          // The resource is the last field, so it is set by name rather than by spelling out all
          // the defaults before it.
          Fx f{321, 0, 2};
          f.resource = "SPELL";
          return f;
        }()},
       {{131, 3}},
       {{131, 1}}},
      {"224 takes the drains", {{216, 1}, {216, 2, 0, true}, {224}}, {}, {}},
      {"279 past the buttons stays", {{144, 0, 3}, {279, 0, 16}}, {{144, 3}, {279, 16}}, {}},
      {"279 takes its button type", {{144, 0, 3}, {144, 0, 4}, {279, 0, 3}}, {{144, 4}}, {}},
      {"363 without a modal state ends and removes nothing",
       {{131, 0, 1, false, 0, 0, "SPELL"}, {363, 0, 0, false, 0, 0, ""}},
       {{131, 1}},
       {}},
  });
}

// Ending a modal action asks the creature's walk to stop; without a path
// the effect waits for one. A creature with no modal action is left alone.
TEST(EffectRemovals, EndingAModalActionAsksTheWalkToStop) {
  for (const uint8_t modal : {uint8_t(1), uint8_t(0)}) {
    TestCreature c;
    c.m_nModalState = modal;
    c.TimedEffectList().AddTail(Make({363}));
    Rebuild(c);
    // The loop value serves as both the flag and the count expected, which works only while the
    // states tried are 0 and 1.
    EXPECT_EQ(c.m_bRefreshOnPath, modal) << int(modal);
    EXPECT_EQ(c.TimedEffectList().GetCount(), modal) << int(modal);
  }
}

// The school removal tells the message window once, however many lists
// lost effects; one that removes nothing says nothing.
TEST(EffectRemovals, SchoolRemovalShowsOneMessage) {
  for (bool found : {true, false}) {
    RecordingQueue queue;
    TestCreature c;
    // Power 5 is just within the limit of the 220 below and 7 is above it, so the same setup
    // covers both outcomes.
    c.TimedEffectList().AddTail(Make({131, 0, 1, false, 2, found ? 5u : 7u}));
    c.EquippedEffects().AddTail(Make({131, 0, 2, true, 2, found ? 5u : 7u}));
    c.TimedEffectList().AddTail(Make({220, 5, 2}));
    Rebuild(c);
    EXPECT_EQ(queue.Count(char(CNetMessageDisplayTextRef::kKind), CNetMessageDisplayTextRef::kSubtype), found ? 1 : 0);
  }
}

}  // namespace
}  // namespace vortan::testing
