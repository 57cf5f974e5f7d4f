// The attack action, the on-hit spells, spell numbers, the casts of scripted objects and creatures, the casting visuals and the wild surge.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actions/ActionMessages.h"
#include "ai/SpellCasting.h"
#include "creature/CombatFixture.h"
#include "creature/CombatMessages.h"
#include "effects/Projectile.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CSpellRef.h"
#include "rules/records/RecordsFixture.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

// Keeps the feedback kinds it shows.
class Duelist : public FightingCreature {
 public:
  void BuildFeedbackText(int32_t kind, int32_t value1, int32_t, int32_t, int32_t strref, int32_t,
                         const CString&) override {
    feedback.push_back(kind);
    values.push_back(value1);
    strrefs.push_back(strref);
  }
  int Shown(int32_t kind) const {
    int n = 0;
    for (int32_t k : feedback) n += k == kind;
    return n;
  }
  std::vector<int32_t> feedback, values, strrefs;
};

// Each description runs the generator once per process.
void Spell(const char* name, const std::string& spec) {
  static std::map<std::string, Bytes> made;
  auto it = made.find(spec);
  if (it == made.end()) it = made.emplace(spec, GenerateRecord("spell", spec)).first;
  AttachBytes(name, 1006, it->second);
}

struct FightWorld : CombatWorld {
  FightWorld() {
    ProjectileLaunches().clear();
    // Abilities from levels 1, 5 and 10, told apart by their projectiles.
    Spell("SPWI201", R"({"type": 1, "level": 2, "name": 77, "abilities": [
        {"level": 1, "range": 10, "projectile": 11, "effects": [{"opcode": 17, "target": 2, "duration": 10}]},
        {"level": 5, "range": 10, "projectile": 12, "effects": [{"opcode": 17, "target": 2, "duration": 10}]},
        {"level": 10, "range": 10, "projectile": 13, "effects": [{"opcode": 17, "target": 2, "duration": 10}]}]})");
    Spell("S3LEVEL2", R"({"type": 1, "abilities": [{"level": 2, "range": 10, "projectile": 11}]})");
    Spell("S3GROUP7", R"({"type": 2, "abilities": [{"level": 1, "range": 10, "projectile": 11,
        "effects": [{"opcode": 17, "target": 7}, {"opcode": 18, "target": 2}]}]})");
    Spell("S3SLOW", R"({"type": 1, "casting_anim": 20, "abilities": [{"level": 1, "range": 10, "speed": 2,
        "projectile": 11, "effects": [{"opcode": 17, "target": 2}]}]})");
    Spell("S3GUARD", R"({"type": 1, "abilities": [{"level": 1, "range": 10, "projectile": 11,
        "effects": [{"opcode": 192, "target": 2}]}]})");
  }
  Duelist* Make(int32_t x, int32_t y, uint8_t ea = 128) {
    auto c = std::make_unique<Duelist>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_EnemyAlly = ea;
    c->m_liveTypeAI.m_Instance = id;
    c->AddToArea(b.area.get(), {x, y}, 0, 0);
    Duelist* raw = c.get();
    creatures.push_back(std::move(c));
    return raw;
  }
  template <typename M>
  std::vector<const M*> Sent() const {
    std::vector<const M*> out;
    for (const auto& m : queue.pending)
      if (auto* t = dynamic_cast<const M*>(m.get())) out.push_back(t);
    return out;
  }
  int Triggers(int16_t id) const {
    int n = 0;
    for (const auto* t : Sent<CNetMessageAddTrigger>()) n += t->m_trigger == id;
    return n;
  }
};

void Start(CGameSprite& c, uint16_t id, int32_t targetId = -1) {
  c.m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, 0, 0, 0);
  c.m_curAction.m_target.m_Instance = targetId;
  c.m_nActionRunCount = 0;
}

// ---- Attacks.

TEST(CreatureAttack, FirstRunShowsTheAttackThenSwings) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  Start(*a, 3, t->m_id);
  a->AttackTarget(t);
  ++a->m_nActionRunCount;
  a->AttackTarget(t);
  EXPECT_EQ(a->Shown(6), 1);
  EXPECT_EQ(a->feedback.front(), 6);
  EXPECT_EQ(a->m_nLastAttackActionId, 3);
  // Action 98 attacks without the line.
  Duelist* b = w.Make(100, 120);
  CombatWorld::Give(*b, 35, "W_SWORD", true);
  Start(*b, 98, t->m_id);
  b->AttackTarget(t);
  EXPECT_EQ(b->Shown(6), 0);
}

TEST(CreatureAttack, DeadTargetEndsTheAttackAndStopsTheWalk) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  t->m_derivedStats.m_nState |= 0x800;
  Start(*a, 3, t->m_id);
  EXPECT_EQ(a->AttackTarget(t), kDone);
  EXPECT_EQ(w.Sent<CNetMessageSpriteStopWalk>().size(), 1u);
}

TEST(CreatureAttack, UnreachableSpecifierRaisesItsTriggerOnce) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  Start(*a, 3, 4242);
  EXPECT_EQ(a->AttackTarget(nullptr), kFailed);
  Start(*a, 3, 4242);
  EXPECT_EQ(a->AttackTarget(nullptr), kFailed);
  EXPECT_EQ(w.Triggers(0x0026), 1);
  Start(*a, 3, 4243);
  a->AttackTarget(nullptr);
  EXPECT_EQ(w.Triggers(0x0026), 2);
}

TEST(CreatureAttack, ReachGrowsByOneCellWhileEngaged) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  const uint8_t* ability = a->m_equipment[35]->GetAbility(0);
  struct Case {
    int cells;
    int32_t engaged;
    bool reach;
  } cases[] = {{2, 0, true}, {3, 0, false}, {3, 1, true}, {4, 1, false}};
  for (const Case& k : cases) {
    Duelist* t = w.Make(100 + 16 * k.cells, 100);
    a->m_bEngaged = k.engaged;
    EXPECT_EQ(a->IsWithinReach(*t, ability), k.reach) << k.cells << " cells, engaged " << k.engaged;
  }
}

TEST(CreatureAttack, OneRoundAttackEndsAtTheNextRound) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  Start(*a, 105, t->m_id);
  a->m_nAttackFrame = 5;
  a->m_nActionRunCount = 3;
  // A round still running goes on; a new round after an earlier run ends 105.
  EXPECT_NE(a->SwingAt(*t, false), kDone);
  a->m_nAttackFrame = -1;
  EXPECT_EQ(a->SwingAt(*t, false), kDone);
}

TEST(CreatureAttack, HitSpellsByConditionAndFilters) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  auto entry = [](const char* spell, int32_t condition, int32_t kind = 0, uint16_t itemType = 0) {
    CHitSpellEntry e;
    e.spell = CResRef(spell);
    e.condition = condition;
    e.sourceKind = kind;
    e.itemType = itemType;
    return e;
  };
  a->m_derivedStats.m_hitSpells = {entry("ONCRIT", 9), entry("ONPLAIN", 0), entry("ALWAYS", -1),
                                   entry("ONMISS", -1, 1), entry("ONSWORD", -1, 0, 20)};
  struct Case {
    int32_t critical;
    int32_t kind;
    uint16_t itemType;
    std::vector<std::string> cast;
  } cases[] = {
      {1, 0, 20, {"ONCRIT", "ALWAYS", "ONSWORD"}},
      {0, 0, 16, {"ONPLAIN", "ALWAYS"}},
      {1, 1, 16, {"ONMISS"}},
  };
  for (const Case& k : cases) {
    w.queue.pending.clear();
    a->CastHitSpells(*t, k.critical, k.itemType, 1, k.kind);
    std::vector<std::string> cast;
    for (const auto* m : w.Sent<CNetMessageCastSpellOnObject>()) {
      cast.push_back(m->m_spell.GetString());
      EXPECT_EQ(m->m_spellTarget, t->m_id);
    }
    EXPECT_EQ(cast, k.cast) << k.critical << " " << k.kind;
  }
}

// ---- Spell numbers.

TEST(SpellNumbers, NumbersAndNames) {
  struct Case {
    int32_t number;
    const char* name;
  } cases[] = {{1234, "SPPR234"}, {2101, "SPWI101"}, {3005, "SPIN005"}, {4100, "SPCL100"},
               {5123, "MARW123"}, {7, "MARW007"},   {42, "MARW042"}};
  for (const Case& k : cases) EXPECT_STREQ(SpellIdToResRef(k.number).GetString(), k.name) << k.number;
  struct Back {
    const char* name;
    int32_t level, number;
    const char* upper;
  } back[] = {{"spin101", 1, 3101, "SPIN101"}, {"SPWI304", 3, 2304, "SPWI304"}, {"SPPR110", 1, 1110, "SPPR110"},
              {"SPCL212", 2, 4212, "SPCL212"}, {"SPXX505", 5, 4505, "SPXX505"}, {"ABC12", 2, 4212, "ABC12"},
              {"SPWIxx", 1, 2100, "SPWIXX"},   {"S", 3, 0, "S"},                {"", 1, 0, ""}};
  for (const Back& k : back) {
    CString name(k.name);
    EXPECT_EQ(SpellResRefToId(name, k.level), k.number) << k.name;
    EXPECT_STREQ(name.GetString(), k.upper);
  }
}

// ---- Casts of scripted objects.

TEST(ScriptedCasting, AbilityByCasterLevel) {
  FightWorld w;
  Duelist* caster = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  caster->m_liveTypeAI.m_Class = 1;
  struct Case {
    uint16_t level;
    uint16_t projectile;
  } cases[] = {{1, 11}, {4, 11}, {5, 12}, {9, 12}, {10, 13}, {20, 13}};
  for (const Case& k : cases) {
    caster->m_derivedStats.m_nLevel1 = k.level;
    ProjectileLaunches().clear();
    EXPECT_EQ(caster->CastSpellOnObject(CResRef("SPWI201"), t, false, -1, nullptr, true, true), kDone);
    ASSERT_EQ(ProjectileLaunches().size(), 1u) << k.level;
    EXPECT_EQ(ProjectileLaunches()[0].type, k.projectile) << k.level;
  }
}

TEST(ScriptedCasting, OtherCastersCastAtLevelOneAndRangeFailsSilently) {
  FightWorld w;
  Duelist* t = w.Make(140, 100);
  CScriptedObject door(CAreaObject::kTypeDoor);
  int32_t id = -1;
  CObjectRegistry::Add(id, &door);
  door.m_id = id;
  door.m_pos = CPoint(100, 100);
  door.m_pArea = w.b.area.get();
  EXPECT_EQ(door.CastSpellOnObject(CResRef("S3LEVEL2"), t, false, -1, nullptr, true, true), kFailed);
  ASSERT_EQ(door.CastSpellOnObject(CResRef("SPWI201"), t, false, -1, nullptr, true, true), kDone);
  ASSERT_FALSE(ProjectileLaunches().empty());
  EXPECT_EQ(ProjectileLaunches().back().type, 11);
  // Out of range (10 cells): a door shows nothing whatever the strref.
  Duelist* far = w.Make(100 + 16 * 11, 100);
  w.queue.pending.clear();
  EXPECT_EQ(door.CastSpellOnObject(CResRef("SPWI201"), far, true, 1234, nullptr, true, true), kFailed);
  EXPECT_TRUE(w.Sent<CNetMessageDisplayTextRef>().empty());
  EXPECT_EQ(door.CastSpellOnObject(CResRef("SPWI201"), w.Make(100 + 16 * 10, 100), true, 1234, nullptr, true, true),
            kDone);
  door.m_pArea = nullptr;
  CObjectRegistry::Remove(id);
}

TEST(ScriptedCasting, GroupOfTheTargetAtAPointReachesNobody) {
  FightWorld w;
  Duelist* caster = w.Make(100, 100);
  caster->CastSpellAtPoint(CResRef("S3GROUP7"), CPoint(150, 100), false, -1, nullptr, false, true);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].opcodes, std::vector<uint32_t>{18});
  EXPECT_TRUE(w.Sent<CNetMessageAddEffect>().empty());
}

TEST(ScriptedCasting, DurationPercentageOfTheCaster) {
  FightWorld w;
  Duelist* caster = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  caster->m_derivedStats.SetStat(53, 150);
  caster->m_derivedStats.SetStat(54, 100);
  CProjectileBase* seen = nullptr;
  (void)seen;
  caster->CastSpellOnObject(CResRef("SPWI201"), t, false, -1, nullptr, false, true);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].durations, std::vector<uint32_t>{15});
}

TEST(ScriptedCasting, ActionAtAnObjectWaitsForTurningAndTheCastingTime) {
  FightWorld w;
  Duelist* caster = w.Make(100, 100);
  Duelist* t = w.Make(40, 100);  // behind: the caster faces south
  Start(*caster, 113, t->m_id);
  caster->m_curAction.m_string1 = "S3SLOW";
  int updates = 0;
  uint16_t status = 0;
  for (; updates < 60 && status == 0; ++updates) {
    status = caster->CastSpellActionAtObject(t);
    if (status == 0) ++caster->m_nActionRunCount;
    if (!w.Sent<CNetMessageSpriteFaceToward>().empty()) caster->m_nDirection = caster->GetDirectionTo(t->m_pos);
  }
  EXPECT_EQ(status, kDone);
  // Casting time 2: 20 updates counted from the first run (turning included).
  EXPECT_EQ(updates, 21);
  EXPECT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(caster->Shown(5), 1);
}

// ---- Casting visuals and caster level.

TEST(CastingVisuals, SoundNamesByGenderKindAndAnimation) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  struct Case {
    uint8_t stat35;
    uint16_t type, animation;
    int32_t time;
    const char* name;
  } cases[] = {{2, 2, 12, 5, "CHA_FP02"}, {2, 2, 12, 2, "CHA_SP02"}, {1, 1, 9, 5, "CHA_MM07"},
               {3, 1, 16, 3, "CHA_SM04"}, {4, 5, 11, 3, "CHA_SM05"}, {2, 1, 20, 5, "CHA_FM05"}};
  for (const Case& k : cases) {
    c->m_baseStats.SetU8(0x237, k.stat35);
    EXPECT_STREQ(c->CastingSoundName(k.type, k.animation, k.time).ToString().GetString(), k.name);
  }
}

TEST(CastingVisuals, GlowOfAColourAnimationWithoutSound) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  CSpellRef spell(CResRef("S3SLOW"));
  spell.IsValid();
  c->BeginCastingEffects(spell, spell.GetAbility(0), CPoint(150, 100));
  auto effects = w.SentEffects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].opcode, 41u);
  const auto* message = w.Sent<CNetMessageAddEffect>()[0];
  EXPECT_EQ(message->m_pEffect->m_param1, 4u);
  EXPECT_EQ(message->m_pEffect->m_param2, 3u);
  EXPECT_EQ(message->m_pEffect->m_duration, w.game.m_worldTimer.m_gameTime + 2 * 10 + 4);
  EXPECT_FALSE(c->m_lastCastingSound.IsValid());
  // Invisible: no glow.
  w.queue.pending.clear();
  c->m_derivedStats.m_nState |= 0x10;
  c->BeginCastingEffects(spell, spell.GetAbility(0), CPoint(150, 100));
  EXPECT_TRUE(w.SentEffects().empty());
}

TEST(CastingVisuals, RangeCountsTwoCellsMore) {
  FightWorld w;
  Duelist* c = w.Make(8, 6);
  CSpellRef spell(CResRef("SPWI201"));
  spell.IsValid();
  EXPECT_TRUE(c->IsInSpellRange(spell, CPoint(12 * 16 + 8, 6)));
  EXPECT_FALSE(c->IsInSpellRange(spell, CPoint(13 * 16 + 8, 6)));
}

TEST(CastingVisuals, CasterLevelOfAWildMage) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  Spell("SPWI601", R"({"type": 1, "level": 6, "abilities": [{"level": 1}]})");
  w.game.m_rules.Table(RuleTable::LVLModWM).LoadText(
      "2DA V1.0\n0\n A B C\n" + [] {
        std::string rows;
        for (int r = 0; r < 20; ++r) rows += std::to_string(r) + (r == 13 ? " -10 -10 -10\n" : " 0 0 0\n");
        return rows;
      }());
  c->m_liveTypeAI.m_Class = 1;
  c->m_derivedStats.m_nLevel1 = 14;
  c->m_kit = 0x80000000u;  // a wild kit: the word is negative
  c->m_nLevelModDie = 1;
  EXPECT_EQ(c->GetCasterLevel(CResRef("SPWI601"), 1), 12);
  EXPECT_EQ(c->GetCasterLevel(CResRef("SPWI601"), 0), 14);
  EXPECT_EQ(c->GetCasterLevel(CResRef(), 1), 1);
}

TEST(CastingVisuals, RemovalsOnlyWhenThereIsSomethingToRemove) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  c->RemoveInvisibility();
  c->RemoveStatProtection();
  EXPECT_TRUE(w.SentEffects().empty());
  c->m_derivedStats.m_nState |= 0x10;
  c->m_derivedStats.SetStat(63, 1);
  c->RemoveInvisibility();
  c->RemoveStatProtection();
  auto effects = w.SentEffects();
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].opcode, 136u);
  EXPECT_EQ(effects[1].opcode, 160u);
}

// ---- The wild surge.

struct SurgeWorld : FightWorld {
  SurgeWorld() {
    services.game = &game;
    services.queue = &queue;
    services.world = &world;
    SetGameServicesForTest(&services);
  }
  ~SurgeWorld() { SetGameServicesForTest(nullptr); }
  GameServices services;
  CScreenWorld world;
};

TEST(WildSurge, ForcedValueHalvesTheFirstRoll) {
  SurgeWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  w.world.m_nForcedSurge = 100;
  CSpellRef spell(CResRef("SPWI201"));
  spell.IsValid();
  EXPECT_EQ(c->SurgeTest(spell, 0), 2);
  EXPECT_EQ(c->SurgeTest(spell, 1), 0);  // the action forbids it
  c->RollCastOutcome(spell, t, t->m_pos, 0);
  ASSERT_FALSE(c->m_surgeRolls.empty());
  EXPECT_EQ(c->m_surgeRolls[0], 50);
  // Every surge ends with its visual at the caster.
  int flesh = 0;
  for (const auto* m : w.Sent<CNetMessageCreateVisualEffect>()) flesh += m->m_effect == CResRef("SPFLESHS");
  EXPECT_EQ(flesh, 1);
}

TEST(WildSurge, GuardedSpellsRollOneHundred) {
  SurgeWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  CSpellRef spell(CResRef("S3GUARD"));
  spell.IsValid();
  c->RollCastOutcome(spell, t, t->m_pos, 0);
  EXPECT_EQ(c->m_surgeRolls, std::vector<int32_t>{100});
  EXPECT_EQ(c->m_surgeVisuals.size(), 1u);
}

TEST(WildSurge, AbsorbedByProtection) {
  SurgeWorld w;
  Duelist* c = w.Make(100, 100);
  CSpellRef spell(CResRef("SPWI201"));
  spell.IsValid();
  c->m_derivedStats.SetStat(153, 1);
  c->m_derivedStats.SetStat(189, 1);
  EXPECT_EQ(c->SurgeTest(spell, 0), 1);
  EXPECT_EQ(c->Shown(69), 1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// ---- A creature's own casts.

struct CastWorld : FightWorld {
  CastWorld() {
    Spell("SPWI111", R"({"type": 1, "level": 1, "abilities": [{"level": 1, "range": 10, "projectile": 11,
        "effects": [{"opcode": 17, "target": 2}]}]})");
    Spell("SPIN649", R"({"type": 4, "abilities": [{"level": 1, "range": 10, "projectile": 11}]})");
  }
  // One cast action from its first run until it ends, the AI update's
  // casting counter stepped between runs; the number of runs.
  static int Run(Duelist& c, CAreaObject* target, uint16_t& status, int limit = 400) {
    int runs = 0;
    status = 0;
    while (runs < limit) {
      status = c.CastSpellAction(target);
      ++runs;
      if (status != 0 && status != 1) break;
      ++c.m_nActionRunCount;
      if (c.m_nCastingCounter >= 0) {
        ++c.m_nCastingCounter;
        if (c.m_nCastingCounter >= 100 && !c.m_bCastingHeld) c.m_nCastingCounter = -1;
      }
    }
    return runs;
  }
  // What making another action current resets.
  static void NextAction(Duelist& c, uint16_t id, const char* spell, int32_t targetId) {
    Start(c, id, targetId);
    c.m_curAction.m_string1 = spell;
    c.m_bCastingBegun = 0;
    c.m_bCastingHeld = 0;
    c.m_castingSpell = CResRef();
  }
};

TEST(CreatureCasting, NoCastingTimeReleasesAtOnceAndTheNextCastWaitsForThePeriod) {
  CastWorld w;
  Duelist* c = w.Make(100, 100, 2);
  Duelist* t = w.Make(100, 160);
  c->m_nDirection = c->GetDirectionTo(t->m_pos);
  CastWorld::NextAction(*c, 191, "SPWI111", t->m_id);
  uint16_t status = 0;
  EXPECT_EQ(CastWorld::Run(*c, t, status), 1);
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(c->Shown(5), 1);
  // The second cast yields (a friendly caster) until the counter of the
  // first has run to 100 and come back free.
  c->m_nCastingCounter = 1;
  CastWorld::NextAction(*c, 191, "SPWI111", t->m_id);
  EXPECT_EQ(CastWorld::Run(*c, t, status), 100);
  EXPECT_EQ(status, kDone);
  // Twice as long under state 0x8000 is the AI update's; statistic 76
  // frees the period at the first run.
  c->m_nCastingCounter = 1;
  c->m_derivedStats.SetStat(76, 1);
  CastWorld::NextAction(*c, 191, "SPWI111", t->m_id);
  EXPECT_EQ(CastWorld::Run(*c, t, status), 1);
  EXPECT_EQ(c->Shown(41), 1);
}

TEST(CreatureCasting, MemorisedEntryIsSpentOnlyWhenReady) {
  CastWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(100, 160);
  c->m_nDirection = c->GetDirectionTo(t->m_pos);
  c->m_memorizationWizard[0] = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  CCreatureFileMemorizedSpell entry;
  CResRef("SPWI111").CopyTo(entry.m_spell);
  entry.m_flags = 0;
  c->m_memorizationWizard[0]->m_spells.push_back(entry);
  uint16_t status = 0;
  CastWorld::NextAction(*c, 31, "SPWI111", t->m_id);
  CastWorld::Run(*c, t, status);
  EXPECT_EQ(status, kFailed);
  c->m_memorizationWizard[0]->m_spells[0].m_flags = 1;
  c->m_nCastingCounter = -1;
  CastWorld::NextAction(*c, 31, "SPWI111", t->m_id);
  CastWorld::Run(*c, t, status);
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(c->m_memorizationWizard[0]->m_spells[0].m_flags & 1, 0u);
}

TEST(CreatureCasting, SpecialAreaRefusalLaunchesNothing) {
  CastWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(100, 160);
  c->m_nDirection = c->GetDirectionTo(t->m_pos);
  w.b.area->m_resRef = CResRef("AR3020");
  uint16_t status = 0;
  CastWorld::NextAction(*c, 191, "SPIN649", t->m_id);
  CastWorld::Run(*c, t, status);
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(c->Shown(78), 1);
  EXPECT_TRUE(ProjectileLaunches().empty());
}

TEST(CreatureCasting, ExtraTargetsCastAgainButTheLast) {
  CastWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(100, 160);
  c->m_nDirection = c->GetDirectionTo(t->m_pos);
  c->m_extraTargets = {w.Make(140, 100)->m_id, w.Make(160, 100)->m_id, w.Make(180, 100)->m_id};
  uint16_t status = 0;
  CastWorld::NextAction(*c, 191, "SPWI111", t->m_id);
  CastWorld::Run(*c, t, status);
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(ProjectileLaunches().size(), 3u);
  EXPECT_TRUE(c->m_extraTargets.empty());
  // The spell-cast trigger reaches the game's runner and the target its own.
  EXPECT_GE(w.Triggers(0x0091), 1);
  EXPECT_GE(w.Triggers(0x00A1), 1);
}

}  // namespace
}  // namespace vortan::testing
