// The blink, the jump to an enemy, the animation overrides, the hit-point exchange, the trap, the wish, the creature's projectile and the party's effect.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/SpawnAnimationMessages.h"
#include "creature/AppearanceMessages.h"

#include "creature/CreatureFile.h"
#include "area/objects/AreaAnimation.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "framework/core/Random.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "net/NetMessageAddEffect.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/tables/CGameRules.h"
#include "support/QuietWorldScreen.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;
constexpr uint16_t kMarker = 290;

// A creature that keeps the feedback kinds it is asked to show.
class FeedbackCreature : public TestCreature {
 public:
  void BuildFeedbackText(int32_t kind, int32_t, int32_t, int32_t, int32_t, int32_t, const CString&) override {
    feedback.push_back(kind);
  }
  std::vector<int32_t> feedback;
};

struct MoveWorld : VisualWorld {
  MoveWorld() {
    for (const char* name : {"TRAPA", "TRAPAF", "TRAPLONG", "TRAPLONF"})
      if (!dimmHasResource(name, 1006))
        RegisterResource(name, 1006, GeneratedFixture("effect-triggers", (std::string(name) + ".SPL").c_str()));
    for (int n = 1; n <= 25; ++n) {
      const std::string name = "SPWISH" + std::string(n < 10 ? "0" : "") + std::to_string(n);
      if (!dimmHasResource(name.c_str(), 1006))
        RegisterResource(name.c_str(), 1006, GeneratedFixture("effect-triggers", (name + ".SPL").c_str()));
    }
    w.game.m_worldTimer.m_gameTime = 1000;
    setter = std::make_unique<FeedbackCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, setter.get());
    setter->m_id = id;
    setter->m_liveTypeAI.m_EnemyAlly = setter->m_fileSpec.m_EnemyAlly = 2;
    setter->AddToArea(w.b.area.get(), {300, 300}, 0, 0);
    for (CGameSprite* c : {static_cast<CGameSprite*>(source), static_cast<CGameSprite*>(target),
                           static_cast<CGameSprite*>(setter.get())})
      c->m_baseStats.SetU16(F::kHitPoints, 30);
    Settle();
  }
  // New objects join the area's lists as its update would.
  void Settle() { w.b.area->SortObjectsByY(); }
  ~MoveWorld() {
    setter->RemoveFromArea();
    CObjectRegistry::Remove(setter->m_id);
  }
  std::unique_ptr<CActiveEffect> Effect(uint16_t opcode, uint32_t p1, uint32_t p2, const char* resource = "") {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param1 = p1, e->m_param2 = p2, e->m_resource = CResRef(resource);
    e->m_sourceId = source->m_id;
    return e;
  }
  // The markers of the spells cast so far, wherever they went.
  std::vector<uint32_t> Markers() const {
    std::vector<uint32_t> found;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == kMarker)
        found.push_back(a->m_pEffect->m_param1);
    for (const CGameSprite* c : {static_cast<const CGameSprite*>(source), static_cast<const CGameSprite*>(target),
                                 static_cast<const CGameSprite*>(setter.get())})
      for (POSITION pos = c->m_timedEffects.GetHeadPosition(); pos != nullptr;) {
        const auto* e = static_cast<const CActiveEffect*>(c->m_timedEffects.GetNext(pos));
        if (e->m_opcode == kMarker) found.push_back(e->m_param1);
      }
    return found;
  }
  TestAppHost host;
  std::unique_ptr<FeedbackCreature> setter;
};

// A blink of reach 0 lands on the target point itself, party member or not.
TEST(EffectMovement, ABlinkOfReachZeroTakesTheTargetPoint) {
  for (bool member : {false, true}) {
    MoveWorld w;
    if (member) w.w.game.m_portraitOrder[0] = w.target->m_id, w.w.game.m_nPartySize = 1;
    auto e = w.Effect(222, 0, 0);
    e->m_targetPoint = CPoint(320, 240);
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.target->m_pos, CPoint(320, 240)) << member;
  }
}

// A party member blinks only where a straight path leads: walled in, it
// stays after five tries; others take the first point drawn.
int TopDraw() { return 32767; }

TEST(EffectMovement, APartyMemberBlinksOnlyAlongAClearPath) {
  const struct {
    bool member, walled, moves;
  } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
  for (const auto& k : cases) {
    MoveWorld w;
    if (k.member) w.w.game.m_portraitOrder[0] = w.target->m_id, w.w.game.m_nPartySize = 1;
    if (k.walled)
      for (int32_t x = 150; x <= 260; x += 4)
        for (int32_t y = 60; y <= 150; y += 4)
          if (std::abs(x - 200) > 40 || std::abs(y - 100) > 30) w.w.b.SetTerrainAt(x, y, 0);
    SetRand15Source(&TopDraw);
    auto e = w.Effect(222, 100, 0);
    e->m_targetPoint = w.target->m_pos;
    e->ApplyEffect(*w.target);
    SetRand15Source(nullptr);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.target->m_pos != CPoint(200, 100), k.moves) << k.member << " " << k.walled;
  }
}

// A reach from the file can be any 32-bit value: twice it does not fit 32
// bits, nor does the point it leads to. The blink still lands inside the
// area, at the corner the draw sends it to (a negative reach turns the draw
// round); a party member finds no straight path out there and stays.
int BottomDraw() { return 0; }

TEST(EffectMovement, AHugeBlinkLandsAtTheAreasEdge) {
  const struct {
    uint32_t p;
    int (*draw)();
    bool high;
  } cases[] = {
      {1482184792u, &BottomDraw, false}, {1482184792u, &TopDraw, true}, {0x7FFFFFFFu, &BottomDraw, false},
      {0x7FFFFFFFu, &TopDraw, true},     {0x80000000u, &BottomDraw, true}, {0x80000000u, &TopDraw, false},
  };
  for (const auto& k : cases)
    for (bool member : {false, true}) {
      MoveWorld w;
      if (member) w.w.game.m_portraitOrder[0] = w.target->m_id, w.w.game.m_nPartySize = 1;
      const CGameArea& area = *w.w.b.area;
      const CPoint before = w.target->m_pos;
      SetRand15Source(k.draw);
      auto e = w.Effect(222, k.p, 0);
      // From the area's corner the low draw of the largest reach leads to
      // the bottom of the 32-bit range.
      e->m_targetPoint = k.high ? before : CPoint(0, 0);
      e->ApplyEffect(*w.target);
      SetRand15Source(nullptr);
      const CPoint at = w.target->m_pos;
      const std::string label = std::to_string(k.p) + (k.high ? " high" : " low") + (member ? " member" : "");
      EXPECT_TRUE(e->m_bSpent) << label;
      if (member) {
        EXPECT_EQ(at, before) << label;
        continue;
      }
      EXPECT_TRUE(at.x >= 0 && at.x < area.m_nAreaWidth && at.y >= 0 && at.y < area.m_nAreaHeight) << label;
      if (k.high)
        EXPECT_TRUE(at.x >= area.m_nAreaWidth - 16 && at.y >= area.m_nAreaHeight - 12) << label;
      else
        EXPECT_TRUE(at.x < 16 && at.y < 12) << label;
    }
}

// With two enemies in sight the jump always takes the second in list
// order (with its flash); with none it ends where it is.
TEST(EffectMovement, TheJumpTakesTheSecondOfTwoEnemies) {
  for (uint32_t seed : {1u, 7u, 12345u}) {
    MoveWorld w;
    SeedRand15(seed);
    w.target->m_liveTypeAI.m_EnemyAlly = 2;
    w.w.Make(260, 100, 255);
    w.w.Make(200, 300, 255);
    w.Settle();
    CScriptObjectSpec enemies;
    w.target->m_liveTypeAI.GetEnemySpec(enemies);
    CObjectIdList found(10);
    w.w.b.area->GetObjectsInRangeAll(w.target->m_pos, enemies, w.target->GetSightRadius(),
                                     w.target->GetVisibleTerrainTable(), found, 1, 0);
    ASSERT_EQ(found.GetCount(), 2);
    const CPoint second = ResolveObject(found.GetAt(found.FindIndex(1)))->m_pos;
    auto e = w.Effect(274, 0, 0);
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_LE(CGameArea::MaxAxisDistance(w.target->m_pos, second), 48) << seed;
    EXPECT_FALSE(w.target->m_timedVisualEffects.empty());  // the flash's pulse
  }
  MoveWorld w;
  w.target->m_liveTypeAI.m_EnemyAlly = 2;
  auto e = w.Effect(274, 0, 0);
  e->ApplyEffect(*w.target);
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_EQ(w.target->m_pos, CPoint(200, 100));
  EXPECT_TRUE(w.target->m_timedVisualEffects.empty());
}

// The overrides: the first byte and the blood colour stay after the effect;
// the personal space moves the footprint in and gives it back on leaving.
TEST(EffectMovement, AnimationOverridesAndThePersonalSpace) {
  MoveWorld w;
  auto first = w.Effect(342, 1, 1);
  first->ApplyEffect(*w.target);
  auto blood = w.Effect(342, 0x27, 2);
  blood->ApplyEffect(*w.target);
  EXPECT_TRUE(w.target->IsDetectedByInfravision());
  EXPECT_EQ(w.target->GetBloodColor(), 0x27);
  first->OnRemove(*w.target);
  blood->OnRemove(*w.target);
  EXPECT_EQ(w.target->GetBloodColor(), 0x27);
  EXPECT_FALSE(first->m_bSpent);

  const auto occupied = [&] {
    int n = 0;
    const CPoint cell(w.target->m_pos.x / 16, w.target->m_pos.y / 12);
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx) n += w.w.Occupancy(cell.x + dx, cell.y + dy) != 0;
    return n;
  };
  w.target->AddToSearchMap();
  const int before = occupied();
  auto space = w.Effect(342, 7, 4);
  space->ApplyEffect(*w.target);
  EXPECT_EQ(w.target->GetPersonalSpace(), 7);
  EXPECT_EQ(space->m_firstApplication, 0u);
  const int wide = occupied();
  EXPECT_GT(wide, before);
  space->ApplyEffect(*w.target);  // later passes leave the map alone
  EXPECT_EQ(occupied(), wide);
  space->OnRemove(*w.target);
  EXPECT_EQ(w.target->GetPersonalSpace(), 3);
  EXPECT_EQ(occupied(), before);
  EXPECT_EQ(w.target->m_nAnimationOverrideMask & 0x7, 0u);
}

// The exchange: forced with M = 1, else only toward the source's larger
// value; never with the creature itself, a missing source or a dead one.
TEST(EffectMovement, HitPointsChangePlacesWithTheSource) {
  const struct {
    uint32_t m;
    int16_t mine, theirs;
    bool self;
    int16_t mineAfter, theirsAfter;
  } cases[] = {{0, 10, 25, false, 25, 10}, {0, 25, 10, false, 25, 10}, {1, 25, 10, false, 10, 25},
               {1, 25, 25, false, 25, 25}, {1, 10, 0, false, 10, 0},    {1, 0, 10, false, 0, 10},
               {1, 10, 25, true, 10, 25}};
  for (const auto& k : cases) {
    MoveWorld w;
    w.target->m_baseStats.SetU16(F::kHitPoints, uint16_t(k.mine));
    w.source->m_baseStats.SetU16(F::kHitPoints, uint16_t(k.theirs));
    auto e = w.Effect(343, 0, k.m);
    if (k.self) e->m_sourceId = w.target->m_id;
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(int16_t(w.target->m_baseStats.U16(F::kHitPoints)), k.mineAfter) << k.m << " " << k.mine << " " << k.theirs;
    EXPECT_EQ(int16_t(w.source->m_baseStats.U16(F::kHitPoints)), k.theirsAfter) << k.m << " " << k.mine;
  }
}

// Setting a trap: over the limit, an enemy near, the roll against the
// skill (always made for the class's own traps), and a failure that
// springs the failure form on the setter.
TEST(EffectMovement, SettingATrap) {
  const struct {
    int32_t traps;
    bool enemy;
    const char* parent;
    int32_t skill;
    int32_t luck;
    int32_t feedback;
    bool set;
  } cases[] = {
      {1, false, "SPCL910", 100, 0, 77, false},  // the limit (no table: 0) is passed
      {0, true, "SPCL910", 100, 0, 60, false},   {0, false, "SPCL910", 1, 0, 62, true},
      {0, false, "SPCL9", 1, 0, 62, true},       {0, false, "SPWI101", 100, 0, 62, true},
      {0, false, "SPWI101", 0, 100, 61, false},  // luck keeps the trap from springing    {0, false, "spcl912", 1, 0, 62, true},
  };
  for (const auto& k : cases) {
    MoveWorld w;
    w.w.b.area->m_nTrapCount = k.traps;
    if (k.enemy) w.w.Make(330, 300, 255);
    w.Settle();
    w.setter->m_tempStats.SetStat(61, k.skill);
    w.setter->m_tempStats.SetStat(32, k.luck);
    auto e = w.Effect(252, 0, 0, "TRAPA");
    e->m_sourceRes = CResRef(k.parent);
    e->m_targetPoint = CPoint(340, 340);
    const size_t launches = ProjectileLaunches().size();
    e->ApplyEffect(*w.setter);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.setter->feedback, std::vector<int32_t>{k.feedback}) << k.parent << " " << k.skill;
    const std::vector<uint32_t> markers = w.Markers();
    const bool set = std::find(markers.begin(), markers.end(), 61u) != markers.end() ||
                     ProjectileLaunches().size() > launches;
    EXPECT_EQ(set, k.set) << k.parent << " " << k.skill << " " << k.enemy << " " << k.traps;
  }
  // Outside an area nothing happens and the effect waits.
  MoveWorld w;
  w.setter->RemoveFromArea();
  auto e = w.Effect(252, 0, 0, "TRAPA");
  e->ApplyEffect(*w.setter);
  EXPECT_FALSE(e->m_bSpent);
  EXPECT_TRUE(w.setter->feedback.empty());
  w.setter->AddToArea(w.w.b.area.get(), {300, 300}, 0, 0);
}

// A failed setting springs on its setter a quarter of the time: the
// resource with "F" added, or its eighth character made "F".
TEST(EffectMovement, AFailedTrapSpringsItsFailureForm) {
  for (const char* trap : {"TRAPA", "TRAPLONG"}) {
    const uint32_t wanted = std::string(trap) == "TRAPA" ? 62 : 82;
    int sprung = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      MoveWorld w;
      SeedRand15(seed);
      w.setter->m_tempStats.SetStat(61, 0);
      auto e = w.Effect(252, 0, 0, trap);
      e->ApplyEffect(*w.setter);
      const std::vector<uint32_t> m = w.Markers();
      sprung += std::find(m.begin(), m.end(), wanted) != m.end();
    }
    EXPECT_GT(sprung, 2) << trap;
    EXPECT_LT(sprung, 25) << trap;
  }
}

// The wish drawn lies within the wisdom's range; wisdom past the table is
// held to 0..25, so the draw always ends.
TEST(EffectMovement, TheWishFitsTheWisdom) {
  const struct {
    int32_t wisdom;
    std::vector<uint32_t> allowed;
  } cases[] = {
      {5, {1005, 1007, 1009, 1010, 1011, 1012, 1013, 1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025}},
      {-40, {1005, 1007, 1009, 1010, 1011, 1012, 1013, 1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025}},
      {20, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1025}},
      {99, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1025}},
  };
  for (const auto& k : cases) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      MoveWorld w;
      SeedRand15(seed);
      w.target->m_derivedStats.SetStat(41, k.wisdom);
      auto e = w.Effect(311, 0, 0);
      e->ApplyEffect(*w.target);
      EXPECT_TRUE(e->m_bSpent);
      const std::vector<uint32_t> m = w.Markers();
      ASSERT_EQ(m.size(), 1u) << k.wisdom << " " << seed;
      EXPECT_NE(std::find(k.allowed.begin(), k.allowed.end(), m[0]), k.allowed.end()) << k.wisdom << " " << m[0];
    }
  }
}

// A drawn wish the wisdom does not allow is drawn again: wisdom 20 passes
// by row 18 (0..17) to the next draw.
int g_draws[2] = {22283, 0};  // rows 17 and 0
int g_drawIndex = 0;
int NextDraw() { return g_draws[std::min(g_drawIndex++, 1)]; }

TEST(EffectMovement, AWishOutsideTheWisdomIsDrawnAgain) {
  MoveWorld w;
  g_drawIndex = 0;
  SetRand15Source(&NextDraw);
  w.target->m_derivedStats.SetStat(41, 20);
  auto e = w.Effect(311, 0, 0);
  e->ApplyEffect(*w.target);
  SetRand15Source(nullptr);
  EXPECT_EQ(w.Markers(), std::vector<uint32_t>{1001});
  EXPECT_EQ(g_drawIndex, 2);
}

// The creature's projectile: type (M & 0xFFF) + 0x1000 posted, one more
// made and fired; at itself with P = 0, else at the point; the target y
// one lower, but for a point from the file already on the last row.
TEST(EffectMovement, TheCreaturesProjectileTypeAndTarget) {
  const struct {
    uint32_t p;
    CPoint point;
  } cases[] = {{0u, {400, 300}}, {1u, {400, 300}}, {1u, {400, INT32_MAX}}};
  for (const auto& [p, point] : cases) {
    MoveWorld w;
    auto e = w.Effect(327, p, 0x7005);
    e->m_targetPoint = point;
    const size_t launches = ProjectileLaunches().size();
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    const CNetMessageCreateProjectile* posted = nullptr;
    for (const auto& m : w.w.queue.pending)
      if (auto* c = dynamic_cast<CNetMessageCreateProjectile*>(m.get())) posted = c;
    ASSERT_NE(posted, nullptr) << p;
    EXPECT_EQ(posted->m_nType, 0x1006);  // the wire form of type 0x1005
    EXPECT_EQ(posted->m_projectileTarget, p == 0 ? w.target->m_id : -1);
    const CPoint aimed = p == 0 ? w.target->m_pos : point;
    EXPECT_EQ(int32_t(posted->m_x), aimed.x);
    EXPECT_EQ(int32_t(posted->m_y), aimed.y == INT32_MAX ? INT32_MAX : aimed.y + 1);
    ASSERT_GT(ProjectileLaunches().size(), launches);
    EXPECT_EQ(ProjectileLaunches().back().type, 0x1006);
    EXPECT_EQ(ProjectileLaunches().back().sourceId, w.target->m_id);
  }
}

// The party's effect: one opcode-32 effect to each member in join order;
// none for an empty party.
TEST(EffectMovement, EveryPartyMemberGetsTheEffect) {
  MoveWorld w;
  w.w.game.m_characterSlots[0] = w.setter->m_id;
  w.w.game.m_characterSlots[1] = w.source->m_id;
  w.w.game.m_nPartySize = 2;
  auto e = w.Effect(304, 0, 0);
  e->ApplyEffect(*w.target);
  EXPECT_TRUE(e->m_bSpent);
  std::vector<int32_t> to;
  for (const auto& m : w.w.queue.pending)
    if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == 32)
      to.push_back(a->m_targetId);
  EXPECT_EQ(to, (std::vector<int32_t>{w.setter->m_id, w.source->m_id}));
  MoveWorld empty;
  auto none = empty.Effect(304, 0, 0);
  none->ApplyEffect(*empty.target);
  EXPECT_TRUE(none->m_bSpent);
  EXPECT_EQ(empty.w.queue.pending.size(), 0u);
}

// Tracking: creatures within reach whose statistic 195 is 0 get the
// effect's remaining time; the area's text goes by name ("O_" areas by
// reference).
TEST(EffectMovement, TrackingMarksNearbyCreaturesAndShowsTheAreaText) {
  for (const char* areaName : {"O_AR0200", "AR0100"}) {
    MoveWorld w;
    const Bytes table = GeneratedFixture("effect-triggers", "TRACKING.2DA");
    w.w.game.m_rules.Table(RuleTable::TRACKING).LoadText(std::string(table.begin(), table.end()));
    w.w.b.area->m_resRef = CResRef(areaName);
    TestCreature* hidden = w.w.Make(220, 110);
    hidden->m_derivedStats.SetStat(195, 2);
    TestCreature* far = w.w.Make(600, 400);
    w.Settle();
    auto e = w.Effect(307, 100, 0);
    e->m_duration = 1600;
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.source->m_nTrackingTimer, 600) << areaName;
    EXPECT_EQ(hidden->m_nTrackingTimer, 0);
    EXPECT_EQ(far->m_nTrackingTimer, 0);
    int byRef = 0, byText = 0;
    for (const auto& m : w.w.queue.pending) {
      if (auto* t = dynamic_cast<CNetMessageDisplayTextRef*>(m.get()); t && t->m_text == 501u) ++byRef;
      if (dynamic_cast<CNetMessageDisplayText*>(m.get()) != nullptr) ++byText;
    }
    const bool outdoor = std::string(areaName) == "O_AR0200";
    EXPECT_EQ(byRef, outdoor ? 1 : 0) << areaName;
    EXPECT_EQ(byText, outdoor ? 0 : 1) << areaName;
  }
}

// The named animations near the point fire at the creature and change
// their flags by the operation in the low half of P with the high half as
// the value; others are left alone.
TEST(EffectMovement, NamedAnimationsFireAndChangeTheirFlags) {
  const auto make = [](CGameArea* area, const char* name, int32_t x, int32_t y, uint16_t flags) {
    Bytes record(76, 0);
    std::memcpy(record.data(), name, std::strlen(name));
    std::memcpy(record.data() + 0x28, "PIC8", 4);
    const auto put16 = [&](size_t at, uint32_t v) {
      record[at] = uint8_t(v);
      record[at + 1] = uint8_t(v >> 8);
    };
    put16(0x20, uint32_t(x));
    put16(0x22, uint32_t(y));
    put16(0x24, 0xFFFF);
    record[0x26] = 0xFF;
    put16(0x34, flags);
    record[0x3E] = 100;
    return CAreaAnimation::Create(area, record);
  };
  // The new word reaches the other machines whole; a rule that changes
  // nothing (an unknown mode, or a word already so) tells nobody.
  const struct {
    uint32_t p;
    uint16_t after;
  } cases[] = {{0x00FF0004, 0x0000}, {0x00300000, 0x0030}, {0x00110001, 0x0011}, {0x00020002, 0x00F3},
               {0x00F00003, 0x0001}, {0x00FF0009, 0x00F1}, {0x00080002, 0x00F9}, {0x00F10000, 0x00F1},
               {0x0F000002, 0x0FF1}};
  for (const auto& k : cases) {
    MoveWorld w;
    CAreaAnimation* jet = make(w.w.b.area.get(), "FireJet1", 300, 120, 0x00F1);
    CAreaAnimation* other = make(w.w.b.area.get(), "STATUE", 310, 120, 0x00F1);
    CAreaAnimation* away = make(w.w.b.area.get(), "FIREJET2", 600, 400, 0x00F1);
    ASSERT_TRUE(jet && other && away);
    // The jet as both machines name it: its owner's pair, known to the
    // receiver's map of remote objects.
    jet->m_remotePlayerId = 2;
    jet->m_remoteObjectId = 0x00110022;
    w.w.game.m_remoteObjectMap.Insert(2, 0x00110022, jet->m_id);
    w.Settle();
    auto e = w.Effect(339, k.p, 4, "FIREJET");
    e->m_targetPoint = CPoint(300, 130);
    e->m_special = 60;
    ProjectileLaunches().clear();
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(uint16_t(jet->GetRecord().flags), k.after) << std::hex << k.p;
    std::vector<uint8_t> packet;
    int told = 0;
    for (const auto& m : w.w.queue.pending) {
      EXPECT_EQ(dynamic_cast<const CNetMessageSetObjectShown*>(m.get()), nullptr);
      EXPECT_EQ(dynamic_cast<const CNetMessageSetAnimationActive*>(m.get()), nullptr);
      const auto* f = dynamic_cast<const CNetMessageAnimationFlags*>(m.get());
      if (f == nullptr) continue;
      ++told;
      EXPECT_EQ(f->m_targetId, jet->m_id);
      EXPECT_EQ(f->m_callerId, w.target->m_id);
      EXPECT_EQ(f->m_flags, k.after) << std::hex << k.p;
      packet = {0xFF, 'C', f->GetSubtype()};
      std::vector<uint8_t> payload;
      f->Marshal(payload);
      packet.insert(packet.end(), payload.begin(), payload.end());
    }
    EXPECT_EQ(told, k.after != 0x00F1 ? 1 : 0) << std::hex << k.p;
    if (told == 1) {
      // The receiving machine still holds the old word (and a bit above
      // the file's 16, which the message leaves alone); its dispatcher
      // rebuilds the packet and sets the word.
      jet->SetFlagBit(0xFFFFFFFFu, false);
      jet->SetFlagBit(0x100F1u, true);
      CNetMessageQueue receiver;
      receiver.DispatchPacket(packet, 0);
      EXPECT_EQ(jet->GetRecord().flags, 0x10000u | k.after) << std::hex << k.p;
    }
    EXPECT_EQ(uint16_t(other->GetRecord().flags), 0x00F1);
    EXPECT_EQ(uint16_t(away->GetRecord().flags), 0x00F1);
    ASSERT_EQ(ProjectileLaunches().size(), 1u);
    EXPECT_EQ(ProjectileLaunches()[0].sourceId, jet->m_id);
    EXPECT_EQ(ProjectileLaunches()[0].targetId, w.target->m_id);
    for (CAreaAnimation* a : {jet, other, away}) a->RemoveFromArea();
  }
}

// Shutting off a kind of casting on a party member who casts that way
// leaves the world screen its notice, but only while the world screen is
// the one shown, and only at the effect's first application.
TEST(CastingShutOff, ACasterInThePartyLeavesTheWorldScreenANotice) {
  const struct {
    const char* what;
    uint8_t cls;
    uint32_t kind;
    bool member;
    ScreenKind screen;
    uint32_t special, notice;
  } cases[] = {
      {"mage, arcane", 1, 0, true, ScreenKind::World, 0, 0xF000CC},
      {"fighter-mage, arcane", 7, 0, true, ScreenKind::World, 0, 0xF000CC},
      {"cleric, divine", 3, 1, true, ScreenKind::World, 0, 0xF000A5},
      {"cleric, arcane", 3, 0, true, ScreenKind::World, 0, 0},
      {"fighter, divine", 2, 1, true, ScreenKind::World, 0, 0},
      {"mage, on the map", 1, 0, true, ScreenKind::Map, 0, 0},
      {"mage outside the party", 1, 0, false, ScreenKind::World, 0, 0},
      {"mage, special set", 1, 0, true, ScreenKind::World, 1, 0},
      {"mage, innate kind", 1, 2, true, ScreenKind::World, 0, 0},
  };
  for (const auto& k : cases) {
    MoveWorld w;
    QuietWorldScreen screen;
    GameServices services = CurrentGameServices();
    services.world = &screen;
    SetGameServicesForTest(&services);
    w.host.activeScreen = k.screen;
    if (k.member) w.w.game.m_portraitOrder[0] = w.target->m_id, w.w.game.m_nPartySize = 1;
    w.target->m_fileSpec.m_Class = k.cls;
    auto e = w.Effect(145, 0, k.kind);
    e->m_special = k.special;
    e->m_duration = 1000;
    w.target->AddEffect(e.release(), 1, true, true);
    EXPECT_EQ(screen.m_nPendingNotice, k.notice) << k.what;
    // Later rebuilds keep the casting shut off and leave no new notice.
    screen.m_nPendingNotice = 0;
    w.target->m_tempStats = w.target->m_derivedStats;
    w.target->RebuildDerivedStats();
    EXPECT_EQ(screen.m_nPendingNotice, 0u) << k.what;
    SetGameServicesForTest(nullptr);
    w.w.game.m_nPartySize = 0;
    w.w.game.m_portraitOrder[0] = -1;
  }
}

}  // namespace
}  // namespace vortan::testing
