// Attack rounds frame by frame, damage words and backstabs, swing sounds and the delivery of hit effects by target type.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "creature/CombatFixture.h"
#include "creature/FeedbackFixture.h"
#include "effects/projectiles/Projectiles.h"
#include "game/CombatState.h"
#include "game/EffectNetMessages.h"
#include "net/AreaObjectMessages.h"

namespace vortan::testing {
namespace {

// The off-hand swings are included in swings, so offHand can never be larger than swings.
struct Round {
  int swings = 0, offHand = 0;
};

// Runs one round of ResolveSwing frame by frame (the attack action's
// advance of the frame counter), counting the swings by the to-hit lines
// (the off hand's begin with 0xF00054's text).
Round RunRound(FightingCreature& a, CGameSprite& t, RecordingQueue& queue) {
  // The talk table has to outlive the ToHitLines call below, because the off hand is recognised by
  // the text that stands for its string reference.
  FeedbackTalk talk;
  // Swings are counted from posted to-hit lines, so bit 0x1 of the text level is switched on
  // first. It stays on after the round.
  if (CMerGame* game = vortan::GetGame()) game->m_options.m_nEffectTextLevel |= 0x1;
  // Emptying the queue first limits the count to this round. The round's own messages stay pending
  // on return, and callers inspect them there.
  queue.pending.clear();
  a.m_nAttackFrame = -1;
  // A frame of -1 starts a round and -2 ends it. The limit of 120 stops the loop if the attacker
  // never reaches -2.
  for (int frame = 0; frame < 120 && a.m_nAttackFrame != -2; ++frame) {
    a.ResolveSwing(t);
    // Only frames from 0 upward are advanced here. The negative values are markers that
    // ResolveSwing has to see or set itself, so adding to them would corrupt the round's state.
    if (a.m_nAttackFrame >= 0) ++a.m_nAttackFrame;
  }
  Round r;
  for (const std::string& line : ToHitLines(queue)) {
    ++r.swings;
    // Searching backwards from position 0 makes this a test of the line's beginning, and the
    // result adds 0 or 1.
    r.offHand += line.rfind("#54", 0) == 0;
  }
  return r;
}

// Counts how often one string reference was posted, so a test can tell a line shown once from one
// that was repeated or left out.
int Shown(const RecordingQueue& queue, uint32_t strref) {
  int n = 0;
  for (uint32_t s : PostedStrrefs(queue)) n += s == strref;
  return n;
}

TEST(Swing, AttacksPerRoundOverFourRounds) {
  // Statistic 8 = 1..10: whole attacks, then half attacks every other round;
  // the last whole attack of a round with two or more is the off hand's.
  struct Case {
    int attacks;
    int swings[4];
    // Expected off-hand swings in each round that has a swing. With a value of 7 the rounds have
    // 2, 1, 2, 1 swings, and even the single swing belongs to the off hand; with a value of 1 the
    // single swing is the main hand's.
    int offHand;
  } cases[] = {{1, {1, 1, 1, 1}, 0},  {2, {2, 2, 2, 2}, 1}, {3, {3, 3, 3, 3}, 1}, {4, {4, 4, 4, 4}, 1},
               {5, {5, 5, 5, 5}, 1},  {6, {1, 0, 1, 0}, 0}, {7, {2, 1, 2, 1}, 1}, {8, {3, 2, 3, 2}, 1},
               {9, {4, 3, 4, 3}, 1}, {10, {5, 4, 5, 4}, 1}};
  for (const Case& c : cases) {
    // Each case gets a new world, but its four rounds share one attacker. The alternation of the
    // half attacks depends on what the attacker carries over from the round before: a value of 6
    // swings in rounds 0 and 2 and rests in 1 and 3.
    CombatWorld w;
    FightingCreature* a = w.Fighter(100, 100);
    FightingCreature* t = w.Fighter(130, 100);
    CombatWorld::Give(*a, 35, "W_SWORD", true);
    CombatWorld::Give(*a, 9, "W_DAGGER");
    a->m_derivedStats.SetStat(8, c.attacks);
    for (int round = 0; round < 4; ++round) {
      const Round r = RunRound(*a, *t, w.queue);
      EXPECT_EQ(r.swings, c.swings[round]) << c.attacks << " attacks, round " << round;
      EXPECT_EQ(r.offHand, r.swings > 0 ? c.offHand : 0) << c.attacks << " attacks, round " << round;
    }
  }
}

TEST(Swing, HitsSendDamageTriggersAndFeedback) {
  CombatWorld w;
  FightingCreature* a = w.Fighter(100, 100);
  FightingCreature* t = w.Fighter(130, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  a->m_derivedStats.SetStat(8, 1);
  a->m_derivedStats.SetStat(7, -100);  // every roll hits but a critical miss
  // As in the ranged test below, a 1 in the third field addresses critical misses. Lowering them
  // by 5 removes the one roll that could still miss, so the counts below do not depend on luck.
  a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 1, 0xFFFFFFFFu, 0, 0, -5});
  RunRound(*a, *t, w.queue);
  int damage = 0;
  // Opcode 12 is the damage effect that RollDamage builds. The comparison adds 0 or 1, and effects
  // sent to anyone but the target are not counted.
  for (const auto& s : w.SentEffects()) damage += s.opcode == 12 && s.target == t->m_id;
  EXPECT_EQ(damage, 1);
  // The hit raises 0x0020 on the target, the end of the swing 0x0002.
  std::vector<int16_t> triggers;
  // The queue is read in posting order, so the comparison below checks the order of the triggers
  // as well as their values.
  for (const auto& m : w.queue.pending)
    if (auto* added = dynamic_cast<CNetMessageAddTrigger*>(m.get()); added && added->m_target == t->m_id)
      triggers.push_back(added->m_trigger);
  EXPECT_EQ(triggers, (std::vector<int16_t>{0x0020, 0x0002}));
  EXPECT_EQ(a->invisibilityRemovals, 1);
  // A target immune to the weapon takes nothing and the attacker is told.
  t->m_derivedStats.m_weaponImmunities.push_back({20, 0, 0, 0});
  // RunRound empties the queue first, so the damage of the first round cannot show up in the
  // checks that follow.
  RunRound(*a, *t, w.queue);
  EXPECT_TRUE(w.SentEffects().empty());
  EXPECT_EQ(Shown(w.queue, 0xF00083), 1);
  EXPECT_EQ(PostedSoundEvents(w.queue), std::vector<int>{39});
}

TEST(Swing, RangedShotsFireProjectilesEvenOnAMiss) {
  for (bool hits : {false, true}) {
    CombatWorld w;
    FightingCreature* a = w.Fighter(100, 100);
    FightingCreature* t = w.Fighter(400, 100);
    CombatWorld::Give(*a, 35, "W_BOW");
    // The arrow in slot 11 is given as the selected item and the bow in slot 35 is not, so the
    // attack is made with the ammunition and the bow serves as its launcher.
    CombatWorld::Give(*a, 11, "W_ARROW", true);
    a->m_derivedStats.SetStat(8, 1);
    // A low value of statistic 7 hits and a high one misses. Together with the two entries below,
    // which rule out lucky and unlucky extremes, this makes each outcome certain.
    a->m_derivedStats.SetStat(7, hits ? -100 : 100);
    a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 0, 0xFFFFFFFFu, 0, 0, -50});  // no criticals
    a->m_derivedStats.m_toHitBonusEntries.push_back({0, 0, 1, 0xFFFFFFFFu, 0, 0, -50});  // no critical misses
    // The launch log is shared by all worlds, so shots left from an earlier pass would spoil the
    // count.
    ProjectileLaunches().clear();
    RunRound(*a, *t, w.queue);
    ASSERT_EQ(ProjectileLaunches().size(), 1u) << hits;
    const ProjectileLaunch& shot = ProjectileLaunches()[0];
    EXPECT_EQ(shot.type, 2);
    EXPECT_EQ(shot.targetId, t->m_id);
    if (!hits) {
      // A missed shot still flies at the target, but carries no effects and so can do nothing on
      // arrival.
      EXPECT_EQ(shot.effectCount, 0u);
    } else {
      // The damage first, then the arrow's effects of target types 2 and 9.
      EXPECT_EQ(shot.opcodes, (std::vector<uint32_t>{12, 102, 109}));
    }
    EXPECT_EQ(w.queue.Count('C', CNetMessageCreateProjectile::kSubtype), 1);
  }
}

// An animation that names its own launch height and hand offset.
class LaunchAnimation : public TestAnimation {
 public:
  explicit LaunchAnimation(int32_t height, CPoint offset) : m_height(height), m_offset(offset) {}
  int32_t GetLaunchHeight() override { return m_height; }
  void GetLaunchOffset(CPoint& out) override { out = m_offset; }
  int32_t m_height;
  CPoint m_offset;
};

TEST(Swing, TheShotStartsAtTheAttackersLaunchHeightAndHand) {
  CombatWorld w;
  FightingCreature* a = w.Fighter(100, 100);
  FightingCreature* t = w.Fighter(400, 100);
  // The two creatures differ in both height and hand offset, so a shot placed with the target's
  // values would give 17 instead of 52 and fail.
  for (auto [c, height, offset] : {std::tuple{a, 52, CPoint(7, -3)}, std::tuple{t, 17, CPoint(-5, 4)}}) {
    delete c->m_pAnimation;
    // The fixture keeps a second, typed pointer to the animation. Both must be changed together,
    // or anim would still point at the deleted object.
    c->m_pAnimation = c->anim = new LaunchAnimation(height, offset);
  }
  CombatWorld::Give(*a, 35, "W_BOW");
  CombatWorld::Give(*a, 11, "W_ARROW", true);
  a->m_derivedStats.SetStat(8, 1);
  // A travelling shot that takes the launch height, held ready in place of
  // the one the swing makes as it starts.
  auto* shot = new CProjectileAnimated(CResRef("SPMAGMIS"));
  shot->m_bLaunchHeight = 1;
  shot->m_type = 2;
  ProjectileLaunches().clear();
  w.queue.pending.clear();
  a->m_nAttackFrame = -1;
  for (int frame = 0; frame < 120 && ProjectileLaunches().empty(); ++frame) {
    a->ResolveSwing(*t);
    // The swap comes after the first call, because that call makes the attacker's own projectile.
    // The reset frees that one and hands the prepared shot to the attacker.
    if (frame == 0) a->m_pProjectile.reset(shot);
    if (a->m_nAttackFrame >= 0) ++a->m_nAttackFrame;
  }
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].sourceId, a->m_id);
  const CNetMessageCreateProjectile* sent = nullptr;
  for (const auto& m : w.queue.pending)
    if (auto* c = dynamic_cast<const CNetMessageCreateProjectile*>(m.get())) sent = c;
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->m_height, 52u);
  // Placed at the attacker's hand, at its height, not the target's.
  ASSERT_EQ(shot->m_pArea, w.b.area.get());
  EXPECT_EQ(shot->m_posZ, 52);
  // The attacker's position (100, 100) plus its hand offset (7, -3).
  EXPECT_EQ(shot->m_pos, CPoint(107, 97));
  // By now the shot belongs to the area and no longer to the attacker's pointer, so it is removed
  // through its own method and must not be used afterwards.
  shot->RemoveAndDelete();
  ProjectileLaunches().clear();
}

TEST(Swing, DamageTypesAgainstResistances) {
  // Statistics 21, 22, 23 of the target decide the word of types 6, 7, 8.
  struct Case {
    int type, s21, s22, s23;
    // For types 6 and 7 the word follows the lower of two resistances. Type 6 with 10 in statistic
    // 22 and 20 in 23 gives 0, the word of type 2; with 20 and 10 it gives 0x100000, the word of
    // type 1.
    uint32_t word;
  } cases[] = {{1, 0, 0, 0, 0x100000},  {2, 0, 0, 0, 0},          {3, 0, 0, 0, 0x1000000}, {4, 0, 0, 0, 0x800000},
               {5, 0, 0, 0, 0x8000000}, {6, 0, 10, 20, 0},       {6, 0, 20, 10, 0x100000}, {7, 10, 0, 20, 0x1000000},
               {7, 20, 0, 10, 0x100000}, {8, 10, 20, 0, 0},       {8, 20, 10, 0, 0x1000000}, {9, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    CombatWorld w;
    FightingCreature* a = w.Fighter(100, 100);
    FightingCreature* t = w.Fighter(130, 100);
    CombatWorld::Give(*t, 35, "W_SWORD", true);  // armed: no opening bonus
    const std::string name = "W_DT" + std::to_string(c.type);
    CItemInstance* sword = CombatWorld::Give(*a, 35, name.c_str(), true);
    t->m_derivedStats.SetStat(21, c.s21);
    t->m_derivedStats.SetStat(22, c.s22);
    t->m_derivedStats.SetStat(23, c.s23);
    // The caller owns the returned effect. Facing 0 and direction 8 are opposite on the circle of
    // 16, so no backstab can raise the damage above the weapon's range.
    std::unique_ptr<CActiveEffect> e(a->RollDamage(sword, nullptr, 0, 0, t->GetAIType(), 0, 8, *t, 0));
    EXPECT_EQ(e->m_opcode, 12u);
    EXPECT_EQ(e->m_param2, c.word) << c.type << " " << c.s21 << " " << c.s22 << " " << c.s23;
    // The cast matters: the parameter is unsigned, and a negative result would otherwise pass the
    // lower limit as a huge number.
    EXPECT_GE(int32_t(e->m_param1), 1);
    EXPECT_LE(int32_t(e->m_param1), 8);
    EXPECT_EQ(e->m_sourceId, a->m_id);
    // The creator field holds the victim, while the attacker is in the source field.
    EXPECT_EQ(e->m_creatorId, t->m_id);
  }
}

TEST(Swing, BackstabNeedsHidingAndTheVictimsBack) {
  struct Case {
    // Directions run round a circle of 16, and a backstab needs a difference of at most 2. Facing
    // 4 allows 2 and 6 but not 7, and facing 0 with direction 15 differs by only 1 across the
    // wrap.
    int16_t facing, direction;
    bool doubled;
  } cases[] = {{4, 4, true}, {4, 6, true}, {4, 2, true}, {4, 7, false}, {4, 12, false}, {0, 15, true}};
  for (const Case& c : cases) {
    CombatWorld w;
    FightingCreature* a = w.Fighter(100, 100, 2);
    FightingCreature* t = w.Fighter(130, 100);
    CItemInstance* sword = CombatWorld::Give(*a, 35, "W_SWORD", true);
    a->m_derivedStats.m_nState |= 0x10;  // hidden
    a->m_derivedStats.SetStat(56, 3);    // backstab multiplier
    std::unique_ptr<CActiveEffect> e(a->RollDamage(sword, nullptr, 0, 0, t->GetAIType(), c.facing, c.direction, *t, 0));
    const std::string text(a->m_sLastDamageText);
    EXPECT_NE(text.find(c.doubled ? " *Backstab:3 " : " *Backstab:0 "), std::string::npos) << c.direction << text;
    EXPECT_EQ(Shown(w.queue, 0xF00058), c.doubled ? 1 : 0);  // the line of multiplier 3
    // Despite the field's name, the multiplier here is 3, so a successful backstab must give a
    // multiple of three. The other cases pass without a check of the amount.
    EXPECT_EQ(int32_t(e->m_param1) % 3 == 0 || !c.doubled, true);
  }
}

TEST(Swing, SwingSoundsByItemType) {
  struct Case {
    const char* weapon;
    const char* launcher;
    const char* prefix;  // "" for no sound
    int channel;
  } cases[] = {{"W_BOW", nullptr, "SWI_02", 3},   {"W_DAGGER", nullptr, "SWI_01", 3}, {"W_CLUB", nullptr, "SWI_01", 3},
               {"W_DART", nullptr, "SWI_01", 3},  {"W_MACE", nullptr, "SWI_01", 3},   {"W_AXE", nullptr, "SWI_01", 3},
               {"W_SLING", nullptr, "SWI_05", 3}, {"W_DT1", nullptr, "SWI_04", 3},    {"W_HAMMER", nullptr, "SWI_04", 3},
               {"W_STAFF", nullptr, "SWI_04", 3}, {"W_HALB", nullptr, "SWI_04", 3},   {"W_FLAIL", nullptr, "SWI_07", 3},
               {"W_XBOW", nullptr, "SWI_03", 3},  {"W_SPEAR", nullptr, "SWI_06", 3},  {"W_BULLET", nullptr, "", 0},
               {"W_FIST", nullptr, "", 0},        {"W_ARROW", "W_BOW", "SWI_02", 3},  {"ANKHEG1", nullptr, "ANKHG06", 13}};
  for (const Case& c : cases) {
    CombatWorld w;
    FightingCreature* a = w.Fighter(100, 100);
    CItemInstance* weapon = CombatWorld::Give(*a, 35, c.weapon);
    CItemInstance* launcher = c.launcher ? CombatWorld::Give(*a, 36, c.launcher) : nullptr;
    a->PickSwingSound(weapon, launcher);
    const std::string sound(a->m_lastSwingSound.ToString());
    // The silent weapons need their own check, since every string begins with an empty prefix and
    // the comparison below would accept any sound.
    if (*c.prefix == '\0') {
      EXPECT_TRUE(sound.empty()) << c.weapon << ": " << sound;
      continue;
    }
    EXPECT_EQ(sound.rfind(c.prefix, 0), 0u) << c.weapon << ": " << sound;
    EXPECT_EQ(a->m_nLastSwingChannel, c.channel) << c.weapon;
    if (c.channel == 3) {
      // Six characters of prefix and at most one letter.
      EXPECT_LE(sound.size(), 7u);
    }
  }
  // The letter: A..D for four fifths of the draws, none for the last fifth.
  CombatWorld w;
  FightingCreature* a = w.Fighter(100, 100);
  CItemInstance* dagger = CombatWorld::Give(*a, 35, "W_DAGGER");
  std::map<std::string, int> seen;
  // A fixed seed makes the 500 draws repeatable.
  SeedRand15(5);
  for (int i = 0; i < 500; ++i) {
    a->PickSwingSound(dagger, nullptr);
    ++seen[std::string(a->m_lastSwingSound.ToString())];
  }
  EXPECT_EQ(seen.size(), 5u);
  // One fifth of 500 draws is about 100 without a letter, so 50 leaves a wide margin.
  EXPECT_GT(seen["SWI_01"], 50);
  // State 0x1000 swings silently.
  a->m_lastSwingSound = CResRef();
  a->m_derivedStats.m_nState |= 0x1000;
  a->PickSwingSound(dagger, nullptr);
  EXPECT_FALSE(a->m_lastSwingSound.IsValid());
}

// Target types 1..9 and 10 of a ranged hit's effects and of a melee hit's.
TEST(Swing, HitEffectsGoWhereTheirTargetTypeSays) {
  CombatWorld w;
  FightingCreature* a = w.Fighter(100, 100);
  FightingCreature* t = w.Fighter(130, 100);
  FightingCreature* other = w.Fighter(200, 100);
  // The attacker and the bystander share Specific 7 and the target has 9, so types 6 and 7, which
  // go by the attacker's and the target's Specific, reach different creatures.
  a->m_liveTypeAI.m_Specifics = 7;
  other->m_liveTypeAI.m_Specifics = 7;
  t->m_liveTypeAI.m_Specifics = 9;
  CombatWorld::Give(*a, 35, "W_BOW");
  CItemInstance* arrow = CombatWorld::Give(*a, 11, "W_ARROW", true);
  auto heldCopy = std::make_unique<CActiveEffect>();
  heldCopy->m_opcode = 249;
  heldCopy->m_target = 2;
  a->m_derivedStats.m_effectCopies249.AddTail(heldCopy.release());
  w.b.area->SortObjectsByY();  // the new creatures join the area's object list
  std::unique_ptr<CProjectileBase> projectile(ProjectileFactory(2));
  // Loading splits the arrow's effects. Types 2 and 9 travel with the projectile, followed by the
  // attacker's held copy, while the others are posted at once and are looked up with sentTo.
  a->LoadProjectileEffects(projectile.get(), arrow, 0, t->m_pos, 7);
  std::vector<uint32_t> carried;
  std::vector<const CActiveEffect*> effects;
  for (POSITION pos = projectile->m_effects.GetHeadPosition(); pos != nullptr;)
    effects.push_back(static_cast<const CActiveEffect*>(projectile->m_effects.GetNext(pos)));
  for (const CActiveEffect* e : effects) {
    carried.push_back(e->m_opcode);
    EXPECT_EQ(e->m_sourceId, a->m_id);
    EXPECT_EQ(e->m_targetPoint, t->m_pos);
    EXPECT_EQ(e->m_value, 7);
  }
  EXPECT_EQ(carried, (std::vector<uint32_t>{102, 109, 249}));
  EXPECT_EQ(effects[1]->m_flags & 0x2, 0x2u);
  // In these items the opcode is 100 plus the target type, so 106 shows where type 6 went. The
  // queue is read at each call, which lets the same helper serve the melee hit later.
  auto sentTo = [&](uint32_t opcode) {
    std::vector<int32_t> ids;
    for (const auto& s : w.SentEffects()) {
      if (s.opcode != opcode) continue;
      ids.push_back(s.target);
      if (opcode >= 103 && opcode <= 108) {
        EXPECT_EQ(s.flags & 0x4, 0x4u) << opcode;
      }
    }
    // Recipients are sorted because only who receives an effect is tested, not in which order. The
    // expected lists are sorted for the same reason.
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  std::vector<int32_t> everyone = {a->m_id, t->m_id, other->m_id};
  std::sort(everyone.begin(), everyone.end());
  std::vector<int32_t> notAttacker = {t->m_id, other->m_id};
  std::sort(notAttacker.begin(), notAttacker.end());
  std::vector<int32_t> sameSpecific = {a->m_id, other->m_id};
  std::sort(sameSpecific.begin(), sameSpecific.end());
  EXPECT_EQ(sentTo(101), std::vector<int32_t>{a->m_id});
  EXPECT_TRUE(sentTo(103).empty());  // no party
  EXPECT_EQ(sentTo(104), everyone);
  EXPECT_EQ(sentTo(105), everyone);  // nobody is in the party
  EXPECT_EQ(sentTo(106), sameSpecific);
  EXPECT_TRUE(sentTo(107).empty());
  EXPECT_EQ(sentTo(108), notAttacker);
  EXPECT_TRUE(sentTo(110).empty());

  // The melee hit: 1 and 9 to the attacker, 2 to the target, 7 to the
  // target's Specific, 10 nowhere.
  w.queue.pending.clear();
  CItemInstance* sword = CombatWorld::Give(*a, 35, "W_SWDFX", true);
  for (int j = 0; j < 10; ++j) a->DeliverHitEffect(sword->CreateAbilityEffect(0, j, a), *t);
  EXPECT_EQ(sentTo(101), std::vector<int32_t>{a->m_id});
  EXPECT_EQ(sentTo(109), std::vector<int32_t>{a->m_id});
  EXPECT_EQ(sentTo(102), std::vector<int32_t>{t->m_id});
  EXPECT_EQ(sentTo(107), std::vector<int32_t>{t->m_id});
  EXPECT_EQ(sentTo(108), notAttacker);
  EXPECT_TRUE(sentTo(110).empty());
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(Swing, SneakAttackDiceGiveZeroToFiveEach) {
  CombatWorld w;
  FeedbackTalk talk;
  w.game.m_options.m_b3EThiefSneakAttack = 1;
  // The second line of a 2DA table is its default value, and with no rows every lookup falls back
  // to it. The table below gives 2 for the crippling strike in the same way.
  w.game.m_rules.Table(RuleTable::SneakAtt).LoadText("2DA V1.0\n3\nLEVEL\n");  // three dice at any level
  w.game.m_rules.Table(RuleTable::CrippStr).LoadText("2DA V1.0\n2\nLEVEL\n");
  FightingCreature* a = w.Fighter(100, 100, 2);
  FightingCreature* t = w.Fighter(130, 100);
  CombatWorld::Give(*t, 35, "W_SWORD", true);
  CItemInstance* sword = CombatWorld::Give(*a, 35, "W_DT2", true);
  // Both start outside the possible range, so the first blow replaces them.
  int low = 99, high = -1;
  SeedRand15(3);
  // Three dice of 0 to 5 add up to 0 to 15. Each extreme is one outcome in 216, so 2000 blows
  // should show both about nine times, and the fixed seed keeps the result the same on every run.
  for (int i = 0; i < 2000; ++i) {
    std::unique_ptr<CActiveEffect> e(a->RollDamage(sword, nullptr, 0, 0, t->GetAIType(), 4, 4, *t, 0));
    const std::string text(a->m_sLastDamageText);
    const size_t at = text.find(" *Backstab:");
    ASSERT_NE(at, std::string::npos);
    // The label is 11 characters long, and the conversion stops at the space after the number.
    const int sum = std::stoi(text.substr(at + 11));
    low = std::min(low, sum), high = std::max(high, sum);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 15);
  // The crippling strike goes to the victim as "BACKSTAB" with its value + 1.
  int records = 0;
  for (const auto& m : w.queue.pending) {
    auto* e = dynamic_cast<CNetMessageAddEffect*>(m.get());
    if (e == nullptr || e->m_pEffect->m_opcode != 333) continue;
    ++records;
    EXPECT_EQ(e->m_target, t->m_id);
    EXPECT_EQ(e->m_pEffect->m_resource, CResRef("BACKSTAB"));
    // The table's 2 plus 1. The feedback line checked below shows the plain 2.
    EXPECT_EQ(e->m_pEffect->m_param2, 3u);
  }
  EXPECT_EQ(records, 2000);
  ASSERT_FALSE(PostedLines(w.queue).empty());
  EXPECT_EQ(PostedLines(w.queue).back(), "#AE: #6C (2)");
  // A victim immune to it: feedback 83 and no dice.
  t->m_derivedStats.SetStat(175, 1);
  w.queue.pending.clear();
  std::unique_ptr<CActiveEffect> e(a->RollDamage(sword, nullptr, 0, 0, t->GetAIType(), 4, 4, *t, 0));
  EXPECT_NE(std::string(a->m_sLastDamageText).find(" *Backstab:0 "), std::string::npos);
  // The list must hold just this one line, so an immune victim also gets no crippling-strike
  // message.
  EXPECT_EQ(PostedStrrefs(w.queue), std::vector<uint32_t>{0xF000AF});
}

}  // namespace
}  // namespace vortan::testing
