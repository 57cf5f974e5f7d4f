// The creature-type, opcode, level and weapon protections, the slaying by type, turning to stone and back, and the borrowed and gendered bodies.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "animation/AnimationFactory.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "creature/RefreshMessages.h"
#include "effects/CActiveEffect.h"
#include "effects/DeathMessages.h"
#include "net/NetMessageSetVariable.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

struct EffectWorld : CreatureWorld {
  EffectWorld() {
    game.m_worldTimer.m_active = 0;
    c = Make(100, 100);
    c->m_baseStats.SetU16(F::kHitPoints, 12);
  }
  // An effect of the opcode in the creature's timed list.
  CActiveEffect* Add(uint16_t opcode, uint32_t p1, uint32_t p2, const char* parent = "") {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = p1, e->m_param2 = p2, e->m_duration = 1000;
    e->m_sourceRes = CResRef(parent);
    c->m_timedEffects.AddTail(e);
    return e;
  }
  // The rebuild as the state refresh runs it.
  void Rebuild() {
    c->m_tempStats = c->m_derivedStats;
    c->m_bStatsLive = 0;
    c->RebuildDerivedStats();
    c->m_bStatsLive = 1;
  }
  // Applies a fresh effect to the creature once, as a list pass would.
  uint32_t Apply(uint16_t opcode, uint32_t p1, uint32_t p2, uint32_t timing = CActiveEffect::kTimingPermanent) {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param1 = p1, e->m_param2 = p2, e->m_timing = timing;
    last = e->m_bSpent;
    const uint32_t r = e->ApplyEffect(*c);
    last = e->m_bSpent;
    return r;
  }
  bool Arrives(uint16_t opcode, uint32_t p2) {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param2 = p2;
    return e->TakesHold(*c);
  }
  int Messages(const char* variable) const {
    int n = 0;
    for (const auto& m : queue.pending)
      if (auto* v = dynamic_cast<CNetMessageSetVariable*>(m.get()); v && v->m_name == variable) ++n;
    return n;
  }
  uint32_t State() const { return c->m_baseStats.U32(F::kState); }
  TestCreature* c;
  bool last = false;
};

TEST(ProtectionEntries, LevelWeaponAndTypeEntries) {
  const struct {
    int32_t level;
    int flagged;  // -1: none
  } levels[] = {{0, 0}, {9, 9}, {10, -1}, {-1, -1}, {INT32_MIN, -1}};
  for (const auto& k : levels) {
    EffectWorld w;
    w.Apply(102, uint32_t(k.level), 0);
    EXPECT_FALSE(w.last);  // the entry lasts as long as the effect
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(w.c->m_derivedStats.m_spellLevelImmunities[i], i == k.flagged ? 1u : 0u) << k.level << " " << i;
  }
  const struct {
    uint32_t p2;
    uint32_t flags, mask, level;
  } weapons[] = {{0, 0, 0, 3},       {1, 0x40, 0x40, 0}, {2, 0, 0x40, 0}, {3, 0x100, 0x100, 0}, {4, 0, 0x100, 0},
                 {5, 0, 0x100, 0},   {6, 2, 2, 0},       {7, 0, 2, 0},    {8, 0x10, 0x10, 0},   {9, 0, 0x10, 0},
                 {10, 0x200, 0x200, 0}, {11, 0, 0x200, 0}, {12, 0, 0, 0}};
  for (const auto& k : weapons) {
    EffectWorld w;
    w.Apply(120, 3, k.p2);
    EXPECT_FALSE(w.last);
    ASSERT_EQ(w.c->m_derivedStats.m_weaponImmunities.size(), 1u);
    const CWeaponDescriptor& d = w.c->m_derivedStats.m_weaponImmunities[0];
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.flags, k.flags) << k.p2;
    EXPECT_EQ(d.mask, k.mask) << k.p2;
    EXPECT_EQ(d.level, k.level) << k.p2;
  }
  {  // projectile types, in their order
    EffectWorld w;
    w.Apply(83, 0, 7);
    w.Apply(83, 0, 9);
    EXPECT_FALSE(w.last);
    EXPECT_EQ(w.c->m_derivedStats.m_projectileImmunities, (std::vector<uint32_t>{7, 9}));
  }
  {
    EffectWorld w;
    w.Apply(100, 0x113, 8);  // the low byte only
    w.Apply(100, 5, 1);      // a byte no pattern has
    ASSERT_EQ(w.c->m_derivedStats.m_specifierList100.size(), 2u);
    const CScriptObjectSpec& s = w.c->m_derivedStats.m_specifierList100[0].spec;
    EXPECT_EQ(s.m_Alignment, 0x13);
    EXPECT_EQ(s.m_EnemyAlly + s.m_General + s.m_Race + s.m_Class + s.m_Specifics + s.m_Gender, 0);
    EXPECT_EQ(s.m_Instance, -1);
    const CScriptObjectSpec& none = w.c->m_derivedStats.m_specifierList100[1].spec;
    EXPECT_EQ(none.m_EnemyAlly + none.m_Alignment + none.m_Race, 0);
  }
}

TEST(ProtectionEntries, OpcodeImmunityTakesHoldAndEndsAtOnce) {
  {  // opcode 24 is kept out only in its kind 0
    EffectWorld w;
    w.Add(101, 0, 24);
    w.Rebuild();
    EXPECT_FALSE(w.Arrives(24, 0));
    EXPECT_TRUE(w.Arrives(24, 1));
  }
  {  // another opcode is kept out in every kind, and the entry is not done
    EffectWorld w;
    CActiveEffect* e = w.Add(101, 0, 0x10000 | 12);
    w.Rebuild();
    w.Rebuild();
    EXPECT_FALSE(e->m_bSpent);
    EXPECT_EQ(w.c->m_derivedStats.m_effectImmunities.GetCount(), 1);
    EXPECT_FALSE(w.Arrives(12, 0));
    EXPECT_FALSE(w.Arrives(12, 7));
    EXPECT_TRUE(w.Arrives(14, 0));
  }
  {  // two spells for one opcode: the one leaving takes only its own entry
    EffectWorld w;
    w.Add(101, 0, 12, "SPA");
    CActiveEffect* b = w.Add(101, 0, 12, "SPB");
    w.Rebuild();
    ASSERT_EQ(w.c->m_derivedStats.m_effectImmunities.GetCount(), 2);
    b->OnRemove(*w.c);
    ASSERT_EQ(w.c->m_derivedStats.m_effectImmunities.GetCount(), 1);
    EXPECT_TRUE(w.c->m_derivedStats.m_effectImmunities.Items()[0]->m_sourceRes == CResRef("SPA"));
    EXPECT_FALSE(w.Arrives(12, 0));
    b->OnRemove(*w.c);  // nothing of its own is left
    EXPECT_EQ(w.c->m_derivedStats.m_effectImmunities.GetCount(), 1);
  }
}

TEST(SlayByType, KillsOnlyTheType) {
  const struct {
    uint32_t p1, p2;
    uint8_t alignment, ea;
    bool dies;
  } cases[] = {{0x10, 8, 0x13, 128, true}, {0x10, 8, 0x11, 128, true}, {0x10, 8, 0x23, 128, false},
               {2, 8, 0x12, 128, true},    {0x12, 8, 0x12, 128, true}, {0, 2, 0x22, 255, true},
               {255, 2, 0x22, 128, false}, {0, 1, 0x22, 128, false},   {0, 10, 0x22, 128, false}};
  for (const auto& k : cases) {
    EffectWorld w;
    w.c->m_liveTypeAI.m_Alignment = k.alignment;
    w.c->m_liveTypeAI.m_EnemyAlly = k.ea;
    w.Apply(55, k.p1, k.p2, CActiveEffect::kTimingSeconds);
    EXPECT_TRUE(w.last);
    EXPECT_EQ((w.State() & 0x800) != 0, k.dies) << k.p1 << " " << k.p2;
  }
}

// A creature whose animation takes colour ranges and remembers them.
class ColourAnimation : public TestAnimation {
 public:
  bool IsFalseColor() override { return true; }
  void SetColorRange(uint8_t range, uint8_t colour) override {
    if (range < 7) ranges[range] = colour;
  }
  uint8_t ranges[7] = {};
};

struct StoneWorld : EffectWorld {
  StoneWorld() {
    leader = Make(60, 60);
    EXPECT_TRUE(game.AddCharacterToParty(leader->m_id, -1));
    EXPECT_TRUE(game.AddCharacterToParty(c->m_id, -1));
    delete c->m_pAnimation;
    c->m_pAnimation = c->anim = colours = new ColourAnimation();
    for (uint8_t i = 0; i < 7; ++i) c->m_baseStats.SetU8(F::kColors + i, uint8_t(20 + i));
    c->m_liveSpec.m_General = 1;
    c->m_liveTypeAI.m_General = 1;
    c->m_fileSpec.m_General = 1;
  }
  TestCreature* leader;
  ColourAnimation* colours;
};

TEST(Stone, TurnsAMemberToStoneAndOutOfTheParty) {
  StoneWorld w;
  EXPECT_EQ(w.Apply(134, 0, 0), 0u);
  EXPECT_TRUE(w.last);
  EXPECT_EQ(w.State() & 0x80, 0x80u);
  EXPECT_EQ(w.c->m_derivedStats.m_nState & 0x80, 0x80u);
  EXPECT_EQ(w.c->m_baseStats.U16(F::kHitPoints), 0);
  EXPECT_EQ(w.c->m_liveTypeAI.m_General, 6);
  EXPECT_EQ(w.c->m_fileSpec.m_General, 6);
  EXPECT_EQ(w.c->m_liveSpec.m_General, 1);
  ASSERT_EQ(w.c->m_derivedStats.m_byteEntries.size(), 7u);
  for (uint8_t i = 0; i < 7; ++i) {
    EXPECT_EQ(w.colours->ranges[i], 72);
    EXPECT_EQ(w.c->m_derivedStats.m_byteEntries[i].key, i);
    EXPECT_EQ(w.c->m_derivedStats.m_byteEntries[i].value, 72);
  }
  EXPECT_EQ(w.Messages("KickedOut"), 1);
  EXPECT_FALSE(w.c->IsPartyMember());
  EXPECT_EQ(w.c->m_bStoneDone, 1);
  EXPECT_EQ(w.game.m_bCutscene, 0u);  // not the first portrait

  // Back: 1 hit point, the General of the live copy, its own colours.
  EXPECT_EQ(w.Apply(43, 0, 0), 1u);
  EXPECT_TRUE(w.last);
  EXPECT_EQ(w.State() & 0x80, 0u);
  EXPECT_EQ(w.c->m_derivedStats.m_nState & 0x80, 0u);
  EXPECT_EQ(w.c->m_baseStats.U16(F::kHitPoints), 1);
  EXPECT_EQ(w.c->m_liveTypeAI.m_General, 1);
  EXPECT_EQ(w.c->m_fileSpec.m_General, 1);
  EXPECT_EQ(w.c->m_nSequence, 7);
  for (uint8_t i = 0; i < 7; ++i) EXPECT_EQ(w.colours->ranges[i], 20 + i);
}

TEST(Stone, LeaderArenaAndCutscene) {
  const struct {
    bool arena;
    bool leader;
    bool kicked;
    bool cutscene;
  } cases[] = {{false, true, false, true}, {true, true, true, false}, {false, false, true, false}};
  for (const auto& k : cases) {
    StoneWorld w;
    w.game.m_bArenaCampaign = k.arena ? 1 : 0;
    TestCreature* target = k.leader ? w.leader : w.c;
    std::swap(w.c, target);
    w.Apply(134, 0, 0);
    std::swap(w.c, target);
    TestCreature* stone = k.leader ? w.leader : w.c;
    EXPECT_EQ(w.Messages("KickedOut"), k.kicked ? 1 : 0) << k.arena << k.leader;
    EXPECT_EQ(stone->IsPartyMember(), !k.kicked) << k.arena << k.leader;
    EXPECT_EQ(w.game.m_bCutscene != 0, k.cutscene) << k.arena << k.leader;
    EXPECT_EQ(stone->m_liveTypeAI.m_General, 6);
  }
}

TEST(Stone, EndsThePassAndRestoresOnlyStone) {
  {  // the effect behind it in the list waits
    StoneWorld w;
    w.Add(134, 0, 0)->m_timing = CActiveEffect::kTimingPermanent;
    w.Add(101, 0, 12);
    w.Rebuild();
    EXPECT_EQ(w.State() & 0x80, 0x80u);
    EXPECT_EQ(w.c->m_derivedStats.m_effectImmunities.GetCount(), 0);
  }
  {  // flesh stays as it was
    StoneWorld w;
    w.Apply(43, 0, 0);
    EXPECT_TRUE(w.last);
    EXPECT_EQ(w.c->m_baseStats.U16(F::kHitPoints), 12);
    EXPECT_EQ(w.c->m_liveTypeAI.m_General, 1);
    EXPECT_EQ(w.colours->ranges[0], 0);
    EXPECT_EQ(w.c->m_bDropFlag, 0);
  }
  {  // in a deathmatch the restoring effect kills
    StoneWorld w;
    w.Apply(134, 0, 0);
    w.game.m_bDeathmatch = 1;
    w.Apply(43, 0, 0);
    w.game.m_bDeathmatch = 0;
    EXPECT_EQ(w.State() & 0x800, 0x800u);
    EXPECT_EQ(w.c->m_baseStats.U16(F::kHitPoints), 0);
  }
  {  // the stone message does the same on another machine
    StoneWorld w;
    CNetMessageStoneState(1, w.c->m_id, w.c->m_id).Run();
    EXPECT_EQ(w.State() & 0x80, 0x80u);
    CNetMessageStoneState(0, w.c->m_id, w.c->m_id).Run();
    EXPECT_EQ(w.State() & 0x80, 0u);
    EXPECT_EQ(w.c->m_baseStats.U16(F::kHitPoints), 1);
  }
}

// Animations for the body tests: each made one records its ID, with a
// personal space of 5 for IDs of 0x7100 and up.
CCreatureAnimation* MakeBody(uint16_t id, const uint8_t*, uint16_t) {
  auto* a = new TestAnimation();
  a->m_animationID = id;
  if (id >= 0x7100 && id < 0x8000) a->m_personalSpace = 5;
  return a;
}

struct BodyWorld : EffectWorld {
  BodyWorld() {
    for (uint16_t id : {uint16_t(0x5000), uint16_t(0x6000), uint16_t(0x7000), uint16_t(0x7100)}) {
      const AnimationKind kind = AnimationKindOf(id);
      saved.emplace_back(kind, GetAnimationMaker(kind));
      SetAnimationMaker(kind, &MakeBody);
    }
    c->m_baseStats.SetU32(F::kAnimationID, 0x7000);
    c->anim->m_animationID = 0x7000;
    // The bodies run inside a rebuild, which has taken the change note.
    c->m_bStateChanged = 0;
  }
  ~BodyWorld() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) SetAnimationMaker(it->first, it->second);
  }
  uint16_t Body() const { return c->m_pAnimation != nullptr ? c->m_pAnimation->m_animationID : 0; }
  std::vector<std::pair<AnimationKind, AnimationMaker>> saved;
};

TEST(Bodies, BorrowedBody) {
  {  // its own body: nothing happens
    BodyWorld w;
    CCreatureAnimation* before = w.c->m_pAnimation;
    w.Apply(53, 0x7000, 0, CActiveEffect::kTimingSeconds);
    EXPECT_EQ(w.c->m_pAnimation, before);
    EXPECT_EQ(w.queue.Count('C', 3), 0);
    EXPECT_EQ(w.c->m_bAnimationChanged, 1);
    EXPECT_FALSE(w.last);
  }
  {  // another body: made, announced, the base kept; leaving asks for the own one back
    BodyWorld w;
    std::unique_ptr<CActiveEffect> e(NewEffect(53));
    e->m_param1 = 0x7100;
    e->m_duration = 100;
    e->ApplyEffect(*w.c);
    EXPECT_EQ(w.Body(), 0x7100);
    EXPECT_EQ(e->m_extraWord1, 5u);
    EXPECT_EQ(w.c->GetPersonalSpace(), 5);
    EXPECT_EQ(w.c->m_baseStats.U32(F::kAnimationID), 0x7000u);
    EXPECT_EQ(w.queue.Count('C', 3), 1);
    e->OnRemove(*w.c);
    EXPECT_EQ(w.c->m_bAnimationChangeWanted, 1);
  }
  for (const bool walking : {true, false}) {  // another footprint: a walker's path is dropped where it is controlled
    BodyWorld w;
    if (walking) {
      w.c->m_pPath = new int32_t[1]{7};
      w.c->m_nPathLength = 1;
    }
    std::unique_ptr<CActiveEffect> e(NewEffect(53));
    e->m_param1 = 0x7100;
    e->m_duration = 100;
    e->ApplyEffect(*w.c);
    EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteResetPath::kSubtype), walking ? 1 : 0) << walking;
    w.queue.Flush();
    EXPECT_EQ(w.c->m_nPathLength, 0);
    w.c->ClearPath();
  }
  {  // another machine takes the lent body as it came, its base kept too
    BodyWorld w;
    CNetMessageSpriteAnimation(w.c->m_id, 0x7100).Run();
    EXPECT_EQ(w.Body(), 0x7100);
    EXPECT_EQ(w.c->m_baseStats.U32(F::kAnimationID), 0x7000u);
  }
  {  // permanent: the base too
    BodyWorld w;
    w.Apply(53, 0x7100, 0);
    EXPECT_TRUE(w.last);
    EXPECT_EQ(w.c->m_baseStats.U32(F::kAnimationID), 0x7100u);
    EXPECT_EQ(w.Body(), 0x7100);
  }
  {  // parameter 2 = 1: the source's body
    BodyWorld w;
    TestCreature* source = w.Make(200, 200);
    source->m_baseStats.SetU32(F::kAnimationID, 0x6000);
    std::unique_ptr<CActiveEffect> e(NewEffect(53));
    e->m_param1 = 0x7100, e->m_param2 = 1, e->m_sourceId = source->m_id;
    e->OnAddSpecific(*w.c);
    EXPECT_EQ(e->m_param1, 0x6000u);
    e->ApplyEffect(*w.c);
    EXPECT_EQ(w.Body(), 0x6000);
  }
}

TEST(Bodies, GenderedBody) {
  {  // not a character: done at once
    BodyWorld w;
    CCreatureAnimation* before = w.c->m_pAnimation;
    w.Apply(71, 2, 1);
    EXPECT_TRUE(w.last);
    EXPECT_EQ(w.c->m_pAnimation, before);
    EXPECT_EQ(w.queue.Count('C', 3), 0);
  }
  const struct {
    uint16_t base;
    uint32_t p1, p2;
    uint16_t body;
    uint8_t gender;
  } cases[] = {{0x5000, 2, 1, 0x5010, 2}, {0x5012, 1, 1, 0x5002, 1}, {0x6000, 0, 0, 0x6010, 2},
               {0x6010, 0, 0, 0x6000, 1}, {0x5000, 0, 5, 0x5000, 0}};
  for (const auto& k : cases) {
    BodyWorld w;
    w.c->m_baseStats.SetU32(F::kAnimationID, k.base);
    w.Apply(71, k.p1, k.p2);
    EXPECT_EQ(w.Body(), k.body) << std::hex << k.base;
    EXPECT_EQ(w.c->m_liveTypeAI.m_Gender, k.gender) << std::hex << k.base;
    EXPECT_EQ(w.c->m_liveSpec.m_Gender, k.gender) << std::hex << k.base;
    EXPECT_EQ(w.c->m_baseStats.U32(F::kAnimationID), k.body);
    EXPECT_EQ(w.queue.Count('C', 3), 1);
  }
}

}  // namespace
}  // namespace vortan::testing
