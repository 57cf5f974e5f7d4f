// The damage effect: types and resistances, the party's adjustment, the fatal blow by type, images, skins, the half-damage save, and saturation.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "creature/FeedbackFixture.h"
#include "effects/CActiveEffect.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "game/GameServices.h"
#include "support/QuietWorldScreen.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

struct DamageWorld : CreatureWorld {
  DamageWorld() {
    // The effects that a blow hands on run at once; with the world running
    // the refresh that follows them is the creature's own update's.
    game.m_worldTimer.m_active = 1;
    target = Make(100, 100);
    source = Make(160, 100);
    SetHp(*target, 50, 50);
  }
  static void SetHp(CGameSprite& c, int16_t hp, int16_t max) {
    c.m_baseStats.SetU16(F::kHitPoints, uint16_t(hp));
    c.m_baseStats.SetU16(F::kMaxHitPoints, uint16_t(max));
    c.m_derivedStats.SetStat(1, max);
  }
  // A damage effect of the type, a fixed amount and no dice, from the source.
  std::unique_ptr<CActiveEffect> Blow(int32_t amount, uint32_t type, uint32_t special = 0) {
    std::unique_ptr<CActiveEffect> e(NewEffect(12));
    e->m_param1 = uint32_t(amount);
    e->m_param2 = type;
    e->m_special = special;
    e->m_sourceId = source->m_id;
    return e;
  }
  int32_t Hp() const { return int16_t(target->m_baseStats.U16(F::kHitPoints)); }
  uint32_t State() const { return target->m_baseStats.U32(F::kState); }
  void JoinParty(CGameSprite& c) { ASSERT_TRUE(game.AddCharacterToParty(c.m_id, -1)); }
  TestCreature* target;
  TestCreature* source;
};

struct TypeRow {
  uint32_t type;
  int32_t resistStat;
  // The state bits a blow to -6, -8 and -9 leaves; one to -5 always leaves
  // the plain death.
  uint32_t deathAt6, deathAt8, deathAt9;
};
// Dead kinds by their state bits: 4 plain 0x800, 0 0xC00, 1 and 0x100
// 0xA00, 8 0x900; 0x20 freezes (0x40, alive at 0).
constexpr TypeRow kTypes[] = {
    {0x0, 22, 0x800, 0x800, 0x900},         {0x10000, 17, 0xC00, 0xC00, 0xC00},
    {0x20000, 15, 0x40, 0x40, 0x40},        {0x40000, 16, 0xA00, 0xA00, 0xA00},
    {0x80000, 14, 0xA00, 0xA00, 0xA00},     {0x100000, 23, 0x800, 0x800, 0x900},
    {0x200000, 74, 0x800, 0x800, 0x800},    {0x400000, 73, 0x800, 0x800, 0x800},
    {0x800000, 24, 0x800, 0x800, 0x800},    {0x1000000, 21, 0x800, 0x800, 0x900},
    {0x2000000, 19, 0xA00, 0xA00, 0xA00},   {0x4000000, 20, 0x40, 0x40, 0x40},
};

// Every type reads its own resistance, and a fatal blow gives the death
// kind of the type by how far the hit points fell.
TEST(EffectDamage, TypesResistAndKillByKind) {
  for (const TypeRow& row : kTypes) {
    const std::string what = "type " + std::to_string(row.type);
    {
      DamageWorld w;
      w.target->m_derivedStats.SetStat(row.resistStat, 50);
      auto e = w.Blow(20, row.type);
      EXPECT_EQ(e->ApplyEffect(*w.target), 1u) << what;
      EXPECT_EQ(w.Hp(), 40) << what;
      EXPECT_TRUE(e->m_bSpent) << what;
      EXPECT_EQ(int32_t(e->m_param1), 10) << what;
      EXPECT_EQ(w.target->m_bHurt, 1) << what;
    }
    for (const auto& [amount, state] : {std::pair{6, 0x800u}, std::pair{7, row.deathAt6}, std::pair{9, row.deathAt8},
                                        std::pair{10, row.deathAt9}}) {
      DamageWorld w;
      DamageWorld::SetHp(*w.target, 1, 20);
      w.Blow(amount, row.type)->ApplyEffect(*w.target);
      EXPECT_EQ(w.State() & 0xFC0, state) << what << " blow " << amount;
    }
  }
}

// A resistance of 100 or more: no loss, not hurt; above 100 it heals. The
// line says the blow did nothing, in the type's colour.
TEST(EffectDamage, FullResistanceDoesNothingOrHeals) {
  FeedbackTalk talk;
  for (const auto& [resist, hp] : {std::pair{100, 40}, std::pair{150, 45}}) {
    DamageWorld w;
    DamageWorld::SetHp(*w.target, 40, 50);
    w.game.m_options.m_nEffectTextLevel |= 2;
    w.source->m_sName = "Ogre";
    w.source->m_bNameLooked = true;
    w.target->m_derivedStats.SetStat(17, resist);
    w.Blow(10, 0x10000)->ApplyEffect(*w.target);
    EXPECT_EQ(w.Hp(), hp) << resist;
    EXPECT_EQ(w.target->m_bHurt, 0) << resist;
    bool shown = false;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageDisplayText*>(m.get())) {
        EXPECT_EQ(t->m_text, "#81");
        EXPECT_EQ(t->m_textColour, 0x19BBA8u);
        // A plain line of the message box: no dialog reply marker.
        EXPECT_EQ(t->m_speaker, -1);
        EXPECT_EQ(t->m_target, w.target->m_id);
        shown = true;
      }
    EXPECT_TRUE(shown) << resist;
  }
}

// The party's adjustment: a member with fewer than 14 hit points never
// loses all of them to one blow; near death a member stops at 0.
// Healing by a negative amount (however large) stops at the maximum; a
// creature already above it keeps its hit points. Given through the
// creature's effect intake, as every blow arrives.
TEST(EffectDamage, NegativeDamageHealsUpToTheMaximum) {
  const struct {
    int16_t hp, max;
    int32_t amount;
    int32_t after;
  } cases[] = {{40, 50, INT32_MIN, 50}, {40, 50, -5, 45}, {49, 50, -1, 50}, {60, 50, -5, 60}, {40, 50, 5, 35}};
  for (const auto& k : cases) {
    DamageWorld w;
    DamageWorld::SetHp(*w.target, k.hp, k.max);
    w.target->AddEffect(w.Blow(k.amount, 0).release(), 1, true, true);
    EXPECT_EQ(w.Hp(), k.after) << k.hp << " " << k.amount;
  }
}

// The world screen of the notices the creatures raise.
struct NoticeScreen {
  NoticeScreen() {
    services.world = &screen;
    SetGameServicesForTest(&services);
  }
  ~NoticeScreen() { SetGameServicesForTest(nullptr); }
  QuietWorldScreen screen;
  GameServices services;
};

// A party member's event texts: the low-health one when a blow brings it
// below 30 per cent, the killer's when its blow kills.
TEST(EffectDamage, LowHealthAndKillEventTexts) {
  {
    DamageWorld w;
    NoticeScreen n;
    w.game.m_options.m_nAutoPauseState = 0x8 | 0x20;
    w.JoinParty(*w.target);
    w.target->AddEffect(w.Blow(36, 0).release(), 1, true, true);  // 50 to 14: 28 per cent
    EXPECT_EQ(n.screen.m_autoPauseNotice.id, w.target->m_id);
    EXPECT_EQ(n.screen.m_autoPauseNotice.strref, 0xF00002u);
  }
  {  // 50 to 15 is 30 per cent: not below it, nothing
    DamageWorld w;
    NoticeScreen n;
    w.game.m_options.m_nAutoPauseState = 0x8;
    w.JoinParty(*w.target);
    w.target->AddEffect(w.Blow(35, 0).release(), 1, true, true);
    EXPECT_EQ(n.screen.m_nAutoPauseNotices, 0u);
  }
  {  // the party's killer tells of its kill
    DamageWorld w;
    NoticeScreen n;
    w.game.m_options.m_nAutoPauseState = 0x20;
    w.JoinParty(*w.source);
    w.target->AddEffect(w.Blow(80, 0).release(), 1, true, true);
    EXPECT_EQ(w.State() & 0x800, 0x800u);
    EXPECT_EQ(n.screen.m_autoPauseNotice.id, w.source->m_id);
    EXPECT_EQ(n.screen.m_autoPauseNotice.strref, 0xF0000Au);
  }
}

TEST(EffectDamage, PartyMembers) {
  // The state bits are the kind's: the plain death 0x800 from 0 hit points,
  // the bloody one 0x900 below -8.
  const struct {
    int16_t hp, max;
    int32_t amount;
    int32_t after;
    uint32_t state;
  } cases[] = {{10, 10, 25, 1, 0},         {13, 13, 20, 1, 0},         {14, 14, 20, 0, 0x800},
               {3, 20, 15, 0, 0x800},      {3, 20, 22, 0, 0x800},      {3, 20, 23, -20, 0x900},
               {3, 20, 40, -37, 0x900},    {20, 20, 5, 15, 0}};
  for (const auto& k : cases) {
    DamageWorld w;
    DamageWorld::SetHp(*w.target, k.hp, k.max);
    w.JoinParty(*w.source);  // the leader
    w.JoinParty(*w.target);
    w.Blow(k.amount, 0x0)->ApplyEffect(*w.target);
    // The death sets hit points of its own kind; the kind tells where the
    // blow left them.
    if (k.state == 0 || k.after == 0) {
      EXPECT_EQ(w.Hp(), k.after) << k.max << " " << k.amount;
    }
    EXPECT_EQ(w.State() & 0xFC0, k.state) << k.max << " " << k.amount;
  }
}

TEST(EffectDamage, ModesMinimumSaturationAndStates) {
  {  // statistic 83 holds the creature at 1 through any blow
    DamageWorld w;
    w.target->m_derivedStats.SetStat(83, 1);
    w.Blow(500, 0)->ApplyEffect(*w.target);
    EXPECT_EQ(w.Hp(), 1);
    EXPECT_EQ(w.State() & 0x800, 0u);
  }
  {  // a blow past the 16-bit range kills rather than wrapping
    DamageWorld w;
    DamageWorld::SetHp(*w.target, 10, 10);
    w.Blow(70000, 0)->ApplyEffect(*w.target);
    EXPECT_EQ(w.State() & 0x800, 0x800u);
  }
  {  // knocked out, never killed
    DamageWorld w;
    DamageWorld::SetHp(*w.target, 3, 20);
    w.Blow(10, 0x8000000)->ApplyEffect(*w.target);
    EXPECT_EQ(w.Hp(), 1);
    EXPECT_EQ(w.State() & 0x800, 0u);
    // Asleep for (1 - (3 - 10)) x 15 seconds.
    const CActiveEffect* sleep = w.target->TimedEffectList().FindByOpcode(39);
    ASSERT_NE(sleep, nullptr);
    EXPECT_EQ(sleep->m_originalDuration, 120u);
  }
  {  // stone shatters whatever the amount
    DamageWorld w;
    w.target->m_baseStats.SetU32(F::kState, 0x80);
    w.Blow(0, 0)->ApplyEffect(*w.target);
    EXPECT_EQ(w.State() & 0xFC0, 0x900u);
    // The shattered body's -10 is held at the minimum of 0 by the refresh
    // its re-equipping makes.
    EXPECT_EQ(w.Hp(), 0);
  }
  {  // set, percentage of current, percentage of maximum
    const struct {
      uint32_t mode;
      int32_t amount, after;
    } modes[] = {{1, 30, 30}, {1, 90, 50}, {2, 50, 25}, {3, 10, 45}, {7, 10, 50}};
    for (const auto& m : modes) {
      DamageWorld w;
      w.Blow(m.amount, m.mode)->ApplyEffect(*w.target);
      EXPECT_EQ(w.Hp(), m.after) << m.mode << " " << m.amount;
    }
  }
  {  // the half-damage flag set by a save halves toward zero
    DamageWorld w;
    w.Blow(9, 0, 0x200)->ApplyEffect(*w.target);
    EXPECT_EQ(w.Hp(), 46);
  }
  {  // a required source that is gone ends the pass and leaves for good
    DamageWorld w;
    auto e = w.Blow(9, 0, 1);
    e->m_sourceId = -1;
    EXPECT_EQ(e->ApplyEffect(*w.target), 0u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.Hp(), 50);
    auto fist = w.Blow(9, 0, 4);
    w.source->m_selectedWeapon = 0;
    EXPECT_EQ(fist->ApplyEffect(*w.target), 0u);
    EXPECT_FALSE(fist->m_bSpent);
  }
  {  // a drain hands the loss to the source
    DamageWorld w;
    w.Blow(8, 0, 1)->ApplyEffect(*w.target);
    bool drained = false;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a != nullptr && a->m_target == w.source->m_id) {
        EXPECT_EQ(a->m_pEffect->m_opcode, 18u);
        EXPECT_EQ(a->m_pEffect->m_param1, 8u);
        drained = true;
      }
    EXPECT_TRUE(drained);
  }
}

// Images and skins take the blow before the save: an image goes, or a
// skin layer; a save made against a half-damage blow lets half through.
TEST(EffectDamage, ImagesSkinsAndTheHalfDamageSave) {
  {
    DamageWorld w;
    w.target->m_nMirrorImages = 3;
    auto e = w.Blow(10, 0);
    uint8_t dice[6] = {};
    // Seeded draws: some take the image, none takes the owner's place twice.
    int absorbed = 0;
    for (int i = 0; i < 20 && w.target->m_nMirrorImages > 0; ++i)
      if (!e->CheckSave(*w.target, dice, dice + 1, dice + 2, dice + 3, dice + 4, dice + 5)) ++absorbed;
    EXPECT_EQ(absorbed, 3);
    EXPECT_EQ(w.target->m_nMirrorImages, 0);
    EXPECT_EQ(w.Hp(), 50);
    w.target->m_nMirrorImages = 2;
    e->m_savingThrowType = 0x1000000;  // images do not absorb this one
    EXPECT_TRUE(e->CheckSave(*w.target, dice, dice + 1, dice + 2, dice + 3, dice + 4, dice + 5));
  }
  {
    DamageWorld w;
    w.target->m_derivedStats.SetStat(88, 2);
    auto physical = w.Blow(10, 0);
    uint8_t dice[6] = {};
    EXPECT_FALSE(physical->CheckSave(*w.target, dice, dice + 1, dice + 2, dice + 3, dice + 4, dice + 5));
    auto fire = w.Blow(10, 0x80000);
    EXPECT_TRUE(fire->CheckSave(*w.target, dice, dice + 1, dice + 2, dice + 3, dice + 4, dice + 5));
  }
  {
    DamageWorld w;
    auto e = w.Blow(10, 0, 0x100);
    e->m_savingThrowType = 1;  // against spells
    w.target->m_derivedStats.SetStat(13, 1);
    uint8_t dice[6] = {20, 20, 20, 20, 20, 99};
    EXPECT_TRUE(e->CheckSave(*w.target, dice, dice + 1, dice + 2, dice + 3, dice + 4, dice + 5));
    EXPECT_NE(e->m_special & 0x200, 0u);
    e->ApplyEffect(*w.target);
    EXPECT_EQ(w.Hp(), 45);
  }
}

// Good luck pushes every die of the blow down.
TEST(EffectDamage, TheDiceRollLowerWithLuck) {
  SeedRand15(99);
  DamageWorld w;
  auto e = w.Blow(0, 0);
  e->m_diceCount = 4;
  e->m_diceSides = 6;
  w.target->m_derivedStats.SetStat(32, 10);
  e->ApplyEffect(*w.target);
  EXPECT_EQ(w.Hp(), 46);  // good luck: every die at 1
}

// A physical blow's hit sound names the armour worn by its letter: B, C, D
// for the animation codes 2A, 3A, 4A, A for no armour or any other code.
TEST(EffectDamage, TheHitSoundTellsTheArmour) {
  static const char* const kItems[] = {"DEMOARM2", "DEMOARM3", "DEMOARM4", "DEMOARW"};
  static std::vector<Bytes> items;
  if (items.empty())
    for (const char* name : kItems) items.push_back(GeneratedFixture("demo-items", "override/" + std::string(name) + ".itm"));
  for (size_t i = 0; i < items.size(); ++i)
    if (!dimmHasResource(kItems[i], CItemInstance::kResourceType))
      RegisterResource(kItems[i], CItemInstance::kResourceType, items[i]);
  const struct {
    const char* armour;
    uint32_t type;
    const char* sound;
  } cases[] = {{nullptr, 0x0, "HITCRA"},       {"DEMOARM2", 0x0, "HITCRB"}, {"DEMOARM3", 0x0, "HITCRC"},
               {"DEMOARM4", 0x0, "HITCRD"},    {"DEMOARW", 0x0, "HITCRA"},  {"DEMOARM4", 0x100000, "HITPID"},
               {"DEMOARM4", 0x10000, "HITACID"}};
  for (const auto& k : cases) {
    DamageWorld w;
    // The effect's sounds are announced on the area's queue.
    w.b.area->m_pMessageQueue = &w.queue;
    w.game.m_rules.m_damageEffect[3] = CResRef("HITCR");
    w.game.m_rules.m_damageEffect[1] = CResRef("HITPI");
    w.game.m_rules.m_damageEffect[8] = CResRef("HITACID");
    if (k.armour != nullptr) w.target->m_equipment[1].reset(new CItemInstance(CResRef(k.armour), 1, 0, 0, 0, 0));
    w.Blow(5, k.type)->ApplyEffect(*w.target);
    std::string played;
    for (const auto& m : w.queue.pending)
      if (auto* s = dynamic_cast<CNetMessagePlaySound*>(m.get())) played = s->m_sound.ToString().GetString();
    EXPECT_EQ(played, k.sound) << (k.armour != nullptr ? k.armour : "no armour") << " " << k.type;
    w.target->m_equipment[1].reset();
    w.b.area->m_pMessageQueue = nullptr;
  }
}

}  // namespace
}  // namespace vortan::testing
