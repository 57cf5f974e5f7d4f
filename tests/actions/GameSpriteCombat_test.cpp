// The attack action, the on-hit spells, spell numbers, the casts of scripted objects and creatures, the casting visuals and the wild surge.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actions/ActionMessages.h"
#include "actions/AttackActions_local.h"
#include "area/AreaExploreMessage.h"
#include "area/weather/AreaWeather.h"
#include "ai/SpellCasting.h"
#include "creature/CombatFixture.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "rules/records/CSpellRef.h"
#include "rules/records/RecordsFixture.h"
#include "screens/ScreenWorld.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// The two statuses with which an action ends. In these tests 0 and 1 both mean that the action
// goes on, so a loop that drives an action has to let both through.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

// Keeps the feedback kinds it shows.
class Duelist : public FightingCreature {
 public:
  // Replaces the game's display entirely: the base version is not called. One entry goes into each
  // of the three lists per call, so the same index in feedback, values and strrefs describes one
  // line.
  void BuildFeedbackText(int32_t kind, int32_t value1, int32_t, int32_t, int32_t strref, int32_t,
                         const CString&) override {
    feedback.push_back(kind);
    values.push_back(value1);
    strrefs.push_back(strref);
  }
  // Adds the comparison itself, which counts as 1 or 0. The count covers the creature's whole
  // life, so a test that casts twice sees the lines of both casts.
  int Shown(int32_t kind) const {
    int n = 0;
    for (int32_t k : feedback) n += k == kind;
    return n;
  }
  // Surge rolls as the outcome table numbers them (1..100), one per roll,
  // before the shared generator takes over.
  int32_t DrawSurgeRoll() override {
    if (rolls.empty()) return CGameSprite::DrawSurgeRoll();
    const int32_t r = rolls.front();
    rolls.erase(rolls.begin());
    // The tests write outcomes as 1..100 while the draw is counted from zero, so a scripted 24 is
    // handed back as 23. The value is taken off the front first, so it serves one roll.
    return r - 1;
  }
  std::vector<int32_t> feedback, values, strrefs, rolls;
};

// Each description runs the generator once per process.
void Spell(const char* name, const std::string& spec) {
  // The cache is keyed by the description and not by the spell's name, so names with equal
  // descriptions share one record. The bytes are still attached on each call, because attaching is
  // what ties them to the name.
  static std::map<std::string, Bytes> made;
  auto it = made.find(spec);
  if (it == made.end()) it = made.emplace(spec, GenerateRecord("spell", spec)).first;
  AttachBytes(name, 1006, it->second);
}

struct FightWorld : CombatWorld {
  FightWorld() {
    // The list of launches outlives a single test. Without this the launches of an earlier test
    // would be counted in the size checks of the next one.
    ProjectileLaunches().clear();
    // Abilities from levels 1, 5 and 10, told apart by their projectiles.
    Spell("SPWI201", R"({"type": 1, "level": 2, "name": 77, "abilities": [
        {"level": 1, "range": 10, "projectile": 11, "effects": [{"opcode": 17, "target": 2, "duration": 10}]},
        {"level": 5, "range": 10, "projectile": 12, "effects": [{"opcode": 17, "target": 2, "duration": 10}]},
        {"level": 10, "range": 10, "projectile": 13, "effects": [{"opcode": 17, "target": 2, "duration": 10}]}]})");
    // Its single ability starts at level 2, so a caster that counts as level 1 finds nothing to
    // cast. The door test relies on that.
    Spell("S3LEVEL2", R"({"type": 1, "abilities": [{"level": 2, "range": 10, "projectile": 11}]})");
    Spell("S3GROUP7", R"({"type": 2, "abilities": [{"level": 1, "range": 10, "projectile": 11,
        "effects": [{"opcode": 17, "target": 7}, {"opcode": 18, "target": 2}]}]})");
    // Speed 2 is what the expected 20 updates of waiting and the 20 in the glow's duration come
    // from.
    Spell("S3SLOW", R"({"type": 1, "casting_anim": 20, "abilities": [{"level": 1, "range": 10, "speed": 2,
        "projectile": 11, "effects": [{"opcode": 17, "target": 2}]}]})");
    Spell("S3GUARD", R"({"type": 1, "abilities": [{"level": 1, "range": 10, "projectile": 11,
        "effects": [{"opcode": 192, "target": 2}]}]})");
  }
  // Builds a creature, registers it and puts it into the area. The fixture owns it through its
  // creatures list, so the returned pointer holds as long as the world does and must not be
  // deleted. Creatures made for an earlier case of a loop stay in the area.
  Duelist* Make(int32_t x, int32_t y, uint8_t ea = 128) {
    auto c = std::make_unique<Duelist>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    // The registry hands out the id through its first argument, so the id can be copied into the
    // creature and its type only after Add.
    c->m_id = id;
    c->m_liveTypeAI.m_EnemyAlly = ea;
    c->m_liveTypeAI.m_Instance = id;
    c->AddToArea(b.area.get(), {x, y}, 0, 0);
    // Taken before the move, which leaves c empty.
    Duelist* raw = c.get();
    creatures.push_back(std::move(c));
    // The area's searches walk the objects in the order of their y.
    b.area->SortObjectsByY();
    return raw;
  }
  // Picks the messages of one type out of the queue in the order they were posted. The queue keeps
  // ownership: the pointers are dead once pending is cleared, so the tests fetch the list anew
  // after each clear.
  template <typename M>
  std::vector<const M*> Sent() const {
    std::vector<const M*> out;
    for (const auto& m : queue.pending)
      if (auto* t = dynamic_cast<const M*>(m.get())) out.push_back(t);
    return out;
  }
  // Counts triggers by their number alone, whoever they are addressed to, and just those still
  // waiting in the queue.
  int Triggers(int16_t id) const {
    int n = 0;
    for (const auto* t : Sent<CNetMessageAddTrigger>()) n += t->m_trigger == id;
    return n;
  }
};

// Writes the action straight into the creature, and the run count of 0 makes the next call its
// first run. Other state, such as the attack frame, the casting counter and the flee counter, is
// left as it was, so tests that depend on it set it themselves.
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

// Update after update the action moves the round on, so each round reaches
// its swing (one attack: one to-hit roll a round) and ends; a round left
// where it stands would never swing.
TEST(CreatureAttack, RoundsMoveOnUpdateByUpdateAndEachSwingsOnce) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  a->m_derivedStats.SetStat(8, 1);
  Start(*a, 3, t->m_id);
  int rounds = 0;
  for (int update = 0; update < 60; ++update) {
    a->AttackTarget(t);
    // A frame of -2 after a call marks the end of a round. It is counted on the update in which it
    // appears.
    rounds += a->m_nAttackFrame == -2;
    ++a->m_nActionRunCount;
  }
  EXPECT_GE(rounds, 3);
  // Equality catches both a round without a swing and a round with two. It also needs the 60
  // updates to stop where no round has made its swing without having ended, so a change of the
  // limit or of the round's length can upset it.
  EXPECT_EQ(a->Shown(4), rounds);
}

// A dead target, state bit 0x800, counts as success: the action ends with kDone and not with
// kFailed, and one stop message halts a walk that may still be under way.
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
  // No creature has the number 4242, and the null target below is what a search for it would
  // yield.
  Start(*a, 3, 4242);
  EXPECT_EQ(a->AttackTarget(nullptr), kFailed);
  Start(*a, 3, 4242);
  EXPECT_EQ(a->AttackTarget(nullptr), kFailed);
  // Starting the action afresh does not bring the trigger back, so the memory of the reported
  // target outlasts the action. A different number, 4243, is reported again and makes the count 2.
  EXPECT_EQ(w.Triggers(0x0026), 1);
  Start(*a, 3, 4243);
  a->AttackTarget(nullptr);
  EXPECT_EQ(w.Triggers(0x0026), 2);
}

// A launcher cannot swing: the attack fails and tells the attacker which
// item, by a trigger that keeps the name across the wire and on arrival.
TEST(CreatureAttack, AnUnusableWeaponNamesItselfInItsTrigger) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  CombatWorld::Give(*a, 35, "W_BOW", true);
  CScriptAction attack(3, CScriptObjectSpec::ANYONE, 0, 0, 0);
  attack.m_target = t->GetObjectSpec();
  attack.m_target.m_Instance = t->m_id;
  // Goes through SetCurrentAction and DispatchAction instead of calling AttackTarget, so the
  // dispatch from the action's number to the attack is tested along with the trigger.
  a->SetCurrentAction(attack);
  EXPECT_EQ(a->DispatchAction(), kFailed);
  ASSERT_EQ(w.Triggers(0x0009), 1);
  const CNetMessageAddTrigger* sent = nullptr;
  for (const auto* m : w.Sent<CNetMessageAddTrigger>())
    if (m->m_trigger == 0x0009) sent = m;
  EXPECT_STREQ(sent->m_string1.GetString(), "W_BOW");
  // The attacker's network pair, as the machines of a session know it.
  a->m_remotePlayerId = 1;
  // The pair (1, 501) is set before the message is marshalled, and the map below leads it back to
  // the local id. The arriving message can thus find the creature.
  a->m_remoteObjectId = 501;
  w.game.m_remoteObjectMap.Insert(1, 501, a->m_id);
  std::vector<uint8_t> payload;
  sent->Marshal(payload);
  ASSERT_FALSE(payload.empty());
  // Unmarshal takes the whole packet, so the three header bytes have to stand in front of the
  // payload that Marshal wrote.
  std::vector<uint8_t> packet = {0xFF, 'C', 52};
  packet.insert(packet.end(), payload.begin(), payload.end());
  CNetMessageAddTrigger arrived;
  ASSERT_TRUE(arrived.Unmarshal(packet));
  vortan::InstallScriptMessageRuns();
  // Clears what the attack itself may have left, so that the single trigger counted below is the
  // one that arrived. The script message runs are installed just for this call and removed at
  // once, which keeps them out of the tests that follow.
  a->m_pendingTriggers.clear();
  arrived.Run();
  vortan::RemoveScriptMessageRuns();
  ASSERT_EQ(a->m_pendingTriggers.size(), 1u);
  EXPECT_STREQ(a->m_pendingTriggers[0]->m_string1.GetString(), "W_BOW");
}

TEST(CreatureAttack, ReachGrowsByOneCellWhileEngaged) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  const uint8_t* ability = a->m_equipment[35]->GetAbility(0);
  // The limit for this sword is 2 cells, and 3 while engaged. At 16 pixels a cell the targets
  // stand at x 132, 148, 148 and 164; 3 cells is the distance at which the engaged flag alone
  // decides.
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
  // The run count has to be above 0 here. It tells a new round that follows an earlier one from
  // the round with which the action starts.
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
  // Left at their defaults, the last two arguments mean an ordinary hit and no filter by item
  // type. A condition of -1 accepts a critical and a plain hit alike.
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
  // In the first case the critical lets ONCRIT through and bars ONPLAIN, and item type 20
  // satisfies ONSWORD. In the second, type 16 bars ONSWORD. In the third, kind 1 leaves ONMISS
  // alone: even ALWAYS is out, since its kind is 0 and the kinds must match.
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
    // Compares whole lists, so the spells must also go out in the order in which the entries
    // stand.
    EXPECT_EQ(cast, k.cast) << k.critical << " " << k.kind;
  }
}

// ---- Spell numbers.

TEST(SpellNumbers, NumbersAndNames) {
  // The thousands digit picks the prefix and the last three digits follow, padded with zeros: 3005
  // gives SPIN005. Numbers whose thousands digit is not 1 to 4 fall to MARW, with 5123 losing its
  // 5 and 7 becoming MARW007.
  struct Case {
    int32_t number;
    const char* name;
  } cases[] = {{1234, "SPPR234"}, {2101, "SPWI101"}, {3005, "SPIN005"}, {4100, "SPCL100"},
               {5123, "MARW123"}, {7, "MARW007"},   {42, "MARW042"}};
  for (const Case& k : cases) EXPECT_STREQ(SpellIdToResRef(k.number).GetString(), k.name) << k.number;
  // The way back is prefix times 1000, plus level times 100, plus the last two characters as a
  // number. ABC12 at level 2 has no known prefix, counts as 4 and gives 4212; SPWIxx at level 1
  // has no digits and gives 2100. Names too short for this give 0.
  struct Back {
    const char* name;
    int32_t level, number;
    const char* upper;
  } back[] = {{"spin101", 1, 3101, "SPIN101"}, {"SPWI304", 3, 2304, "SPWI304"}, {"SPPR110", 1, 1110, "SPPR110"},
              {"SPCL212", 2, 4212, "SPCL212"}, {"SPXX505", 5, 4505, "SPXX505"}, {"ABC12", 2, 4212, "ABC12"},
              {"SPWIxx", 1, 2100, "SPWIXX"},   {"S", 3, 0, "S"},                {"", 1, 0, ""}};
  for (const Back& k : back) {
    // The function writes the name back in upper case, so each case needs a string of its own that
    // can be changed.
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
  // The ability taken is the last one whose level the caster has reached. Level 4 still takes the
  // one from level 1 and projectile 11, level 5 is the first to take 12, and 20 stays with the one
  // from level 10. The cases sit on both sides of each step.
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
  // A door has no class levels. It lives on the stack and is registered by hand, outside the
  // fixture's ownership.
  CScriptedObject door(CAreaObject::kTypeDoor);
  int32_t id = -1;
  CObjectRegistry::Add(id, &door);
  door.m_id = id;
  door.m_pos = CPoint(100, 100);
  door.m_pArea = w.b.area.get();
  // Fails because the spell's one ability needs level 2. Together with projectile 11 from the next
  // spell, this pins the door's caster level at 1.
  EXPECT_EQ(door.CastSpellOnObject(CResRef("S3LEVEL2"), t, false, -1, nullptr, true, true), kFailed);
  ASSERT_EQ(door.CastSpellOnObject(CResRef("SPWI201"), t, false, -1, nullptr, true, true), kDone);
  ASSERT_FALSE(ProjectileLaunches().empty());
  EXPECT_EQ(ProjectileLaunches().back().type, 11);
  // Out of range (10 cells): a door shows nothing whatever the strref.
  Duelist* far = w.Make(100 + 16 * 11, 100);
  w.queue.pending.clear();
  EXPECT_EQ(door.CastSpellOnObject(CResRef("SPWI201"), far, true, 1234, nullptr, true, true), kFailed);
  EXPECT_TRUE(w.Sent<CNetMessageDisplayTextRef>().empty());
  // Exactly 10 cells, x 260, is still in range, while the 11 cells above were not: the limit
  // itself is included.
  EXPECT_EQ(door.CastSpellOnObject(CResRef("SPWI201"), w.Make(100 + 16 * 10, 100), true, 1234, nullptr, true, true),
            kDone);
  // The door is taken out of the area and the registry before it goes out of scope; otherwise the
  // registry would keep a pointer to a dead object.
  door.m_pArea = nullptr;
  CObjectRegistry::Remove(id);
}

TEST(ScriptedCasting, GroupOfTheTargetAtAPointReachesNobody) {
  FightWorld w;
  Duelist* caster = w.Make(100, 100);
  caster->CastSpellAtPoint(CResRef("S3GROUP7"), CPoint(150, 100), false, -1, nullptr, false, true);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  // A cast at a point has no target whose group could be looked up, so the effect with target 7
  // drops out. The other effect still rides on the projectile.
  EXPECT_EQ(ProjectileLaunches()[0].opcodes, std::vector<uint32_t>{18});
  EXPECT_TRUE(w.Sent<CNetMessageAddEffect>().empty());
}

TEST(ScriptedCasting, DurationPercentageOfTheCaster) {
  FightWorld w;
  Duelist* caster = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  // Two percentages are set apart so that the result shows which one is used. The spell is of type
  // 1 and its duration is 10: 10 * 150 / 100 = 15, while statistic 54 at 100 would have left 10.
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
    // Nobody runs the queue here, so the test carries out the turn that the message asks for.
    // Without it the caster would never face the target and the loop would run to its limit.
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
  // The first two cases differ in time alone, 5 against 2, and the letter after the underscore
  // changes from F to S. The next letter is P for type 2 and M for the other types. The digits
  // depend on the animation without being its number: 12 gives 02, 9 gives 07, and both 11 and 20
  // give 05.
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
  // The answer is dropped: the call is made for the reference's own sake, before an ability is
  // asked of it.
  spell.IsValid();
  c->BeginCastingEffects(spell, spell.GetAbility(0), CPoint(150, 100));
  auto effects = w.SentEffects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].opcode, 41u);
  const auto* message = w.Sent<CNetMessageAddEffect>()[0];
  EXPECT_EQ(message->m_pEffect->m_param1, 4u);
  EXPECT_EQ(message->m_pEffect->m_param2, 3u);
  // The duration is an end time on the world's clock and not a length: now, plus ten for each unit
  // of the casting time of 2, plus 4.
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
  // The spell's range is 10, so 10 + 2 = 12 cells is the last distance allowed and 13 is refused.
  // The caster and both points sit at the same place within their cells, which leaves the whole
  // cells to decide.
  EXPECT_TRUE(c->IsInSpellRange(spell, CPoint(12 * 16 + 8, 6)));
  EXPECT_FALSE(c->IsInSpellRange(spell, CPoint(13 * 16 + 8, 6)));
}

TEST(CastingVisuals, CasterLevelOfAWildMage) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  Spell("SPWI601", R"({"type": 1, "level": 6, "abilities": [{"level": 1}]})");
  // Twenty rows of zeros except row 13, which belongs to level 14. A lookup in any other row would
  // give an unchanged level and fail the first check.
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
  // The table's -10 is a percentage: 14 * 90 / 100 = 12.6, cut down to 12. With 0 as the second
  // argument the modifier is left out and the plain level 14 comes back.
  EXPECT_EQ(c->GetCasterLevel(CResRef("SPWI601"), 1), 12);
  EXPECT_EQ(c->GetCasterLevel(CResRef("SPWI601"), 0), 14);
  EXPECT_EQ(c->GetCasterLevel(CResRef(), 1), 1);
}

TEST(CastingVisuals, RemovalsOnlyWhenThereIsSomethingToRemove) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  c->RemoveInvisibility();
  c->RemoveStatProtection();
  // Neither the invisible state nor statistic 63 is set yet, so the two calls must not post an
  // effect that would have nothing to undo.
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
    // Installs a pointer to a member of this object, which is why it is done last, when game,
    // queue and world have been entered.
    SetGameServicesForTest(&services);
  }
  // The installed pointer is withdrawn while the members still exist; left in place, it would lead
  // later tests to a destroyed object.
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
  // SurgeTest has three answers: 2 for a surge, 0 for a spell that goes off as it was, and 1 for a
  // surge that is absorbed. The forced value of 100 brings the surge about here, so chance plays
  // no part.
  EXPECT_EQ(c->SurgeTest(spell, 0), 2);
  EXPECT_EQ(c->SurgeTest(spell, 1), 0);  // the action forbids it
  c->RollCastOutcome(spell, t, t->m_pos, 0);
  ASSERT_FALSE(c->m_surgeRolls.empty());
  // The forced 100 enters the outcome table as 100 / 2 = 50.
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
  // No roll is scripted and none is forced, so the 100 comes from the spell's effect 192. The
  // surge takes one roll and still leaves its visual.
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
      // Statuses 0 and 1 both keep the action going. If the limit is reached first, the caller
      // gets the limit as the number of runs and one of these two as the status.
      if (status != 0 && status != 1) break;
      ++c.m_nActionRunCount;
      // A counter of -1 means that the caster is free. Otherwise it steps once after each run and
      // falls back to -1 at 100, unless the casting is held; then it counts on past 100.
      if (c.m_nCastingCounter >= 0) {
        ++c.m_nCastingCounter;
        if (c.m_nCastingCounter >= 100 && !c.m_bCastingHeld) c.m_nCastingCounter = -1;
      }
    }
    return runs;
  }
  // What making another action current resets.
  static void NextAction(Duelist& c, uint16_t id, const char* spell, int32_t targetId) {
    // The casting counter is left alone on purpose of the period: it belongs to the creature and
    // not to the action, so a cast just made still delays the next one.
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
  // Facing the target beforehand takes turning out of the count of runs; the tests below do the
  // same.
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
  // The counter starts at 1 and gains one after each run, so after run 99 it reaches 100 and
  // becomes -1. Run 100 finds the caster free and casts.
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
  // Index 0 holds the spells of level 1, the level of SPWI111.
  c->m_memorizationWizard[0] = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  CCreatureFileMemorizedSpell entry;
  CResRef("SPWI111").CopyTo(entry.m_spell);
  entry.m_flags = 0;
  c->m_memorizationWizard[0]->m_spells.push_back(entry);
  uint16_t status = 0;
  CastWorld::NextAction(*c, 31, "SPWI111", t->m_id);
  CastWorld::Run(*c, t, status);
  EXPECT_EQ(status, kFailed);
  // Bit 0 marks the entry as ready. With it clear, action 31 failed above although the spell was
  // in the list; action 191 in the other tests casts without a memorised entry.
  c->m_memorizationWizard[0]->m_spells[0].m_flags = 1;
  // Frees the caster, so that a period begun by the first attempt cannot hold up the second.
  c->m_nCastingCounter = -1;
  CastWorld::NextAction(*c, 31, "SPWI111", t->m_id);
  CastWorld::Run(*c, t, status);
  EXPECT_EQ(status, kDone);
  // The cast clears the bit and keeps the entry, which is how a spent spell stays in the list.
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
  // One launch at the target and one at each of the first two extra targets. The last of the three
  // gets none, yet the whole list is emptied.
  EXPECT_EQ(ProjectileLaunches().size(), 3u);
  EXPECT_TRUE(c->m_extraTargets.empty());
  // The spell-cast trigger reaches the game's runner and the target its own.
  EXPECT_GE(w.Triggers(0x0091), 1);
  EXPECT_GE(w.Triggers(0x00A1), 1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// ---- Walls, the click record and re-targeting.

TEST(CreatureAttack, BehindAWallTheAttackFailsAfter151BlockedUpdates) {
  FightWorld w;
  Duelist* a = w.Make(100, 102);
  Duelist* t = w.Make(132, 102);  // two cells east, in reach of a sword
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  // Fills column 7 of the search map, rows 2 to 14, with terrain 0. The attacker stands in cell
  // (6, 8) and the target in (8, 8), so the column lies between them and its length bars a way
  // round.
  for (int32_t cy = 2; cy < 15; ++cy) w.b.area->m_searchMap.SetTerrainValue(7, cy, 0);
  Start(*a, 3, t->m_id);
  int updates = 0;
  uint16_t status = 0;
  while (updates < 400) {
    status = a->AttackTarget(t);
    ++updates;
    if (status == kFailed || status == kDone) break;
    ++a->m_nActionRunCount;
  }
  EXPECT_EQ(status, kFailed);
  // The attack puts up with 150 blocked updates and gives up on the next one. The limit of 400 in
  // the loop merely keeps a broken count from running for ever.
  EXPECT_EQ(updates, 151);
  // Giving up also replaces the recorded attack action: 22 stands here where a running attack
  // leaves its own number, 3.
  EXPECT_EQ(a->m_nLastAttackActionId, 22);
}

TEST(CreatureAttack, TargetsThatCannotBeStruckLeaveTheClickRecord) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  struct Case {
    uint32_t state;
    uint16_t status;
  } cases[] = {{0x10, kFailed}, {0x800, kDone}};
  for (const Case& k : cases) {
    Duelist* t = w.Make(120, 100);
    Duelist* other = w.Make(100, 140);
    t->m_derivedStats.m_nState |= k.state;
    // A record naming someone else stays.
    w.game.m_lastClick[0] = uint32_t(other->m_id);
    Start(*a, 3, t->m_id);
    EXPECT_EQ(a->AttackTarget(t), k.status);
    EXPECT_EQ(int32_t(w.game.m_lastClick[0]), other->m_id);
    w.game.m_lastClick[0] = uint32_t(t->m_id);
    w.game.m_lastClick[1] = 5;
    EXPECT_EQ(a->AttackTarget(t), k.status);
    // When the record names the target that cannot be struck, both words are set to all ones. This
    // happens whether the attack fails, as with the invisible target, or ends as done, as with the
    // dead one.
    EXPECT_EQ(w.game.m_lastClick[0], 0xFFFFFFFFu) << k.state;
    EXPECT_EQ(w.game.m_lastClick[1], 0xFFFFFFFFu) << k.state;
  }
}

TEST(CreatureAttack, RetargetingMarksTheCreatureAsAttackingOnItsOwn) {
  FightWorld w;
  Duelist* a = w.Make(100, 100);
  Duelist* t = w.Make(120, 100);
  CombatWorld::Give(*a, 35, "W_SWORD", true);
  Start(*a, 134, t->m_id);
  a->m_curAction.m_target = t->GetObjectSpec();
  // Set to 0 so that the 1 below can come only from the call.
  a->m_bAutoAttack = 0;
  vortan::actions_detail::AttackWithRetarget(*a, 0);
  EXPECT_EQ(a->m_bAutoAttack, 1);
}

// A guard whose charge was attacked (the charge's recorded attacker) while
// it was attacked itself (its own recorded attacker) chooses by its
// alignment: a good guard defends the charge, an evil one avenges itself,
// a neutral one draws. Both foes stand far off, so the choice is the
// object the guard walks towards.
TEST(CreatureGuard, TheAlignmentChoosesBetweenTheChargesAttackerAndItsOwn) {
  FightWorld w;
  Duelist* guard = w.Make(200, 200);
  Duelist* charge = w.Make(220, 200);
  Duelist* chargesFoe = w.Make(330, 200);
  Duelist* ownFoe = w.Make(200, 330);
  CombatWorld::Give(*guard, 35, "W_SWORD", true);
  guard->m_nSightRadius = 10;  // 320 pixels: both foes in sight
  // A recorded attacker is a pattern of its attributes: the races tell the
  // two foes apart and keep the guard and its charge out of both.
  guard->m_liveTypeAI.m_Race = charge->m_liveTypeAI.m_Race = 3;
  chargesFoe->m_liveTypeAI.m_Race = 1;
  ownFoe->m_liveTypeAI.m_Race = 2;
  charge->m_recordedObject10 = chargesFoe->GetObjectSpec();
  guard->m_recordedObject10 = ownFoe->GetObjectSpec();
  // Runs the guard action once with the given alignment and reports the foe by the place the guard
  // sets out for. The old destination and the request counter are reset first; a destination left
  // over from an earlier call could pass for a fresh choice.
  auto chosen = [&](uint8_t alignment) {
    guard->m_liveTypeAI.m_Alignment = alignment;
    guard->m_ptLastRequestedDestination = CPoint(-1, -1);
    guard->m_nReRequestCounter = 0;
    Start(*guard, 87, charge->m_id);
    vortan::actions_detail::GuardObject(*guard, charge);
    const CPoint to = guard->m_ptLastRequestedDestination;
    return to == chargesFoe->m_pos ? "charge's" : to == ownFoe->m_pos ? "own" : "none";
  };
  // The low digit of the alignment decides: 1 is good, 2 neutral and 3 evil. The high digit is
  // varied to show that it has no say.
  for (uint8_t good : {0x11, 0x21, 0x31}) EXPECT_STREQ(chosen(good), "charge's") << int(good);
  for (uint8_t evil : {0x13, 0x23, 0x33}) EXPECT_STREQ(chosen(evil), "own") << int(evil);
  // The neutral draw: the lower half of the 15-bit range takes its own foe.
  int seen[2] = {0, 0};
  // Seeds far apart: the first draws of near seeds are near each other.
  for (uint32_t seed = 1; seed < 40000; seed += 2500) {
    for (uint8_t neutral : {0x12, 0x22, 0x32}) {
      SeedRand15(seed);
      const bool own = vortan::Rand15() * 2 < 32768;
      // The same seed is set a second time because the prediction above has used up the first
      // draw. GuardObject then draws that very number: 16383 doubled is 32766 and picks its own
      // foe, 16384 doubled is 32768 and picks the charge's.
      SeedRand15(seed);
      EXPECT_STREQ(chosen(neutral), own ? "own" : "charge's") << seed << " " << int(neutral);
      ++seen[own];
    }
  }
  // The 16 seeds and 3 alignments give 48 choices. Both outcomes must occur among them, or the
  // comparison above would have tested one side alone.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  // With one foe recorded the guard takes it, whatever its alignment.
  guard->m_recordedObject10 = CScriptObjectSpec::NOONE;
  // An evil guard would avenge itself, but its own attacker has just been cleared, so it goes for
  // the charge's.
  EXPECT_STREQ(chosen(0x13), "charge's");
}

// ---- The character screens.

TEST(ScriptedCasting, OnTheCharacterScreensTheCastersOwnEffectsTakeHoldAtOnce) {
  FightWorld w;
  Spell("S3SELF", R"({"type": 1, "abilities": [{"level": 1, "range": 30, "projectile": 11,
      "effects": [{"opcode": 17, "target": 2}, {"opcode": 18, "target": 1}]}]})");
  // On the two character screens both effects are applied to the caster within the call, and the
  // projectile flies empty. In the world the effect with target 1 is posted as a message and the
  // one with target 2 rides on the projectile, so none has been taken when the call returns.
  struct Case {
    ScreenKind screen;
    int taken;
    size_t posted, carried;
  } cases[] = {{ScreenKind::Character, 2, 0, 0}, {ScreenKind::CreateChar, 2, 0, 0}, {ScreenKind::World, 0, 1, 1}};
  for (const Case& k : cases) {
    TestAppHost host;
    host.activeScreen = k.screen;
    Duelist* c = w.Make(100, 100);
    w.queue.pending.clear();
    ProjectileLaunches().clear();
    ASSERT_EQ(c->CastSpellOnObject(CResRef("S3SELF"), c, false, -1, nullptr, false, true), kDone);
    EXPECT_EQ(c->Taken(17) + c->Taken(18), k.taken);
    EXPECT_EQ(w.Sent<CNetMessageAddEffect>().size(), k.posted);
    ASSERT_EQ(ProjectileLaunches().size(), 1u);
    EXPECT_EQ(ProjectileLaunches()[0].opcodes.size(), k.carried);
  }
  // The cast action keeps to the message and the projectile.
  TestAppHost host;
  host.activeScreen = ScreenKind::Character;
  Duelist* c = w.Make(300, 100);
  Start(*c, 240, c->m_id);
  c->m_curAction.m_string1 = "S3SELF";
  c->m_curAction.m_number2 = 1;
  w.queue.pending.clear();
  EXPECT_EQ(c->CastSpellActionAtObject(c), kDone);
  // The screen is still the character screen, yet the cast made by an action applies nothing at
  // once. The immediate path belongs to the direct call above.
  EXPECT_EQ(c->Taken(17) + c->Taken(18), 0);
  EXPECT_EQ(w.Sent<CNetMessageAddEffect>().size(), 1u);
}

// ---- Fleeing.

TEST(CreatureFlee, StatusByActionAndTheEndByDuration) {
  FightWorld w;
  struct Case {
    uint16_t id, running;
  } cases[] = {{29, 1}, {184, 0}, {354, 0}, {355, 1}};
  for (const Case& k : cases) {
    Duelist* c = w.Make(100, 100);
    Duelist* threat = w.Make(140, 100);
    // Any sequence other than 7 will do: the end of the flee asks for sequence 7 only when the
    // creature is not in it already.
    c->SetSequence(10);
    Start(*c, k.id, threat->m_id);
    // The first number is the duration. Runs with the counter at 0, 1, 2 and 3 go on; at 4 it
    // exceeds 3, and the end sets it back to 0.
    c->m_curAction.m_number1 = 3;
    c->m_nFleeCounter = 0;
    // Four updates run (counter 0..3 before each), the fifth ends the flee.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c->Flee(threat), k.running) << k.id << " run " << i;
    w.queue.pending.clear();
    EXPECT_EQ(c->Flee(threat), kDone) << k.id;
    EXPECT_EQ(c->m_nFleeCounter, 0);
    EXPECT_EQ(w.Sent<CNetMessageSpriteStopWalk>().size(), 1u);
    int ready = 0;
    for (const auto* m : w.Sent<CNetMessageSpriteSequence>()) ready += m->m_sequence == 7;
    EXPECT_EQ(ready, 1);
  }
  // Already standing ready: the end posts nothing.
  Duelist* c = w.Make(300, 100);
  Duelist* threat = w.Make(340, 100);
  Start(*c, 29, threat->m_id);
  c->SetSequence(7);
  // Start leaves the duration at 0, so a counter of 1 is already past it and the first call ends
  // the flee. Neither the stop nor the sequence is posted, since the creature stands ready.
  c->m_nFleeCounter = 1;
  w.queue.pending.clear();
  EXPECT_EQ(c->Flee(threat), kDone);
  EXPECT_TRUE(w.queue.pending.empty());
}

TEST(CreatureFlee, ReplacedByAnotherActionTheCounterStands) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* threat = w.Make(140, 100);
  Start(*c, 354, threat->m_id);
  c->m_curAction.m_number1 = 100;
  for (int i = 0; i < 6; ++i) c->Flee(threat);
  c->SetCurrentAction(CScriptAction(1, CScriptObjectSpec::ANYONE, 0, 0, 0));
  // Six runs bring the counter to 6, and a change of action does not touch it. The reset belongs
  // to the flee's own end, so a flee that starts after a replaced one must set the counter if it
  // is to run its full time.
  EXPECT_EQ(c->m_nFleeCounter, 6);
}

TEST(CreatureFlee, CloseThreatsAreFledToTheirReflectionEveryFifteenthUpdate) {
  FightWorld w;
  Duelist* c = w.Make(200, 200);
  Duelist* threat = w.Make(200 + 16 * 3, 200 + 12 * 2);
  Start(*c, 354, threat->m_id);
  c->m_curAction.m_number1 = 1000;
  // The destination is chosen when the counter reaches a multiple of 15. The call that starts at
  // 13 makes it 14 and chooses nothing; the next one makes it 15.
  c->m_nFleeCounter = 13;
  c->Flee(threat);
  EXPECT_EQ(c->m_ptFleeDestination, CPoint(-1, -1));
  c->Flee(threat);
  // The threat is 48 pixels to the right and 24 below, so the destination lies as far the other
  // way: (152, 176).
  EXPECT_EQ(c->m_ptFleeDestination, CPoint(200 - 16 * 3, 200 - 12 * 2));
  // Clamped to the area.
  Duelist* edge = w.Make(10, 10);
  Start(*edge, 354, threat->m_id);
  edge->m_curAction.m_number1 = 1000;
  Duelist* near = w.Make(40, 20);
  edge->m_nFleeCounter = 14;
  edge->Flee(near);
  // The reflection of (40, 20) about (10, 10) is (-20, 0), and the negative x is raised to 0. The
  // action names the earlier threat, so the result also shows that the creature passed to Flee is
  // the one fled from.
  EXPECT_EQ(edge->m_ptFleeDestination, CPoint(0, 0));
}

// On the way a fleeing creature with a sword strikes the nearest enemy in
// reach, a lone one too; a round still waiting (-2) is started.
TEST(CreatureFlee, TheNearestEnemyInReachIsStruckOnTheWay) {
  FightWorld w;
  Duelist* c = w.Make(200, 200, 2);
  Duelist* enemy = w.Make(216, 200, 255);
  CombatWorld::Give(*c, 35, "W_SWORD", true);
  Start(*c, 354, enemy->m_id);
  c->m_curAction.m_number1 = 100;
  // Clear of the fifteenth update and of the duration, so the call can neither choose a new
  // destination nor end the flee.
  c->m_nFleeCounter = 1;
  c->m_nAttackFrame = -2;
  c->Flee(enemy);
  EXPECT_NE(c->m_nAttackFrame, -2);
  // Without a weapon in hand nothing is struck.
  Duelist* unarmed = w.Make(200, 260, 2);
  Start(*unarmed, 354, enemy->m_id);
  unarmed->m_curAction.m_number1 = 100;
  unarmed->m_nFleeCounter = 1;
  unarmed->m_nAttackFrame = -2;
  unarmed->Flee(enemy);
  EXPECT_EQ(unarmed->m_nAttackFrame, -2);
}

TEST(CreatureFlee, MissingOrElsewhereThreatsFail) {
  FightWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* threat = w.Make(140, 100);
  Start(*c, 29, threat->m_id);
  EXPECT_EQ(c->Flee(nullptr), kFailed);
  threat->m_bActive = 0;
  EXPECT_EQ(c->Flee(threat), kFailed);
  threat->m_bActive = 1;
  CGameArea* area = threat->m_pArea;
  // The area is taken away for one call and put back afterwards, so the creature is again part of
  // its area when the world is torn down.
  threat->m_pArea = nullptr;
  EXPECT_EQ(c->Flee(threat), kFailed);
  threat->m_pArea = area;
  // Failed calls do not use up time: the counter stands where it was.
  EXPECT_EQ(c->m_nFleeCounter, 0);
}

TEST(CreatureFlee, OverTheAreaEdgeARemovableCreatureIsRemoved) {
  FightWorld w;
  Duelist* c = w.Make(100, 102);
  Duelist* threat = w.Make(140, 102);
  w.b.area->m_searchMap.SetTerrainValue(7, 8, 14);  // the cell east of the creature's (6, 8)
  // Of the actions tried, 184 alone ends at the edge. A removable creature is then marked for
  // removal and keeps its morale of 5; one that may not be removed stays, with its morale raised
  // to 20. Actions 29 and 354 carry on with their running statuses, 1 and 0.
  struct Case {
    uint16_t id, removable;
    uint16_t status;
    int32_t removed;
    uint8_t morale;
  } cases[] = {{184, 1, kDone, 1, 5}, {184, 0, kDone, 0, 20}, {29, 1, 1, 0, 5}, {354, 1, 0, 0, 5}};
  for (const Case& k : cases) {
    Start(*c, k.id, threat->m_id);
    c->m_curAction.m_number1 = 1000;
    c->m_nFleeCounter = 1;
    // One creature serves all four cases, so the marks of the case before have to be wiped here.
    c->m_bRemovalRequested = 0;
    c->m_nRemoveWhenFleeing = k.removable;
    c->m_baseStats.SetU8(CCreatureFileHeader::kMorale, 5);
    EXPECT_EQ(c->Flee(threat), k.status) << k.id;
    EXPECT_EQ(c->m_bRemovalRequested, k.removed) << k.id;
    EXPECT_EQ(c->m_baseStats.U8(CCreatureFileHeader::kMorale), k.morale) << k.id;
  }
}

// ---- The casting counter and sight.

TEST(CreatureCasting, CastingPeriodLastsTwiceAsLongUnderStateBit8000) {
  struct Case {
    uint32_t state;
    int updates;
  } cases[] = {{0, 100}, {0x8000, 199}};
  for (const Case& k : cases) {
    FightWorld w;
    Duelist* c = w.Make(100, 100);
    c->m_derivedStats.m_nState = k.state;
    c->m_nCastingCounter = 0;
    int updates = 0;
    while (c->m_nCastingCounter != -1 && updates < 1000) {
      ++c->m_nUpdateCount;
      c->RunCurrentAction(0);
      ++updates;
    }
    // The counter goes from 0 to 100 and then to -1, one step an update or one step in two. The
    // tolerance of 1 allows for the update on which the slow count begins.
    EXPECT_NEAR(updates, k.updates, 1) << k.state;
  }
}

TEST(CreatureCasting, Flag800CastsAcrossAWallWithoutWalking) {
  FightWorld w;
  Spell("S3WALL1", R"({"type": 1, "flags": 2048, "abilities": [{"level": 1, "range": 20, "projectile": 11}]})");
  Spell("S3WALL0", R"({"type": 1, "abilities": [{"level": 1, "range": 20, "projectile": 11}]})");
  // Column 9 covers x 144 to 159, between the caster at 100 and the target at 200. Both are well
  // within the range of 20 cells, so the wall alone can make the caster walk.
  for (int32_t cy = 2; cy < 15; ++cy) w.b.area->m_searchMap.SetTerrainValue(9, cy, 0);
  struct Case {
    const char* spell;
    bool walks;
  } cases[] = {{"S3WALL1", false}, {"S3WALL0", true}};
  for (const Case& k : cases) {
    Duelist* c = w.Make(100, 102);
    Duelist* t = w.Make(200, 102);
    c->m_nDirection = c->GetDirectionTo(t->m_pos);
    CastWorld::NextAction(*c, 191, k.spell, t->m_id);
    c->m_ptLastRequestedDestination = CPoint(-1, -1);
    c->CastSpellAction(t);
    EXPECT_EQ(c->m_ptLastRequestedDestination != CPoint(-1, -1), k.walks) << k.spell;
    // A counter of 0 after the first call means that the casting has begun. The caster does one or
    // the other: it starts at once or it walks.
    EXPECT_EQ(c->m_nCastingCounter == 0, !k.walks) << k.spell;
  }
}

// ---- The surge's outcomes.

struct OutcomeWorld : SurgeWorld {
  OutcomeWorld() {
    // Row r - 1 names the table spell of roll r: "S3TAB<r>" casts with
    // projectile 20 + (r mod 10).
    std::string text = "2DA V1.0\nNONE\n RESREF STRREF\n";
    for (int r = 1; r <= 100; ++r) text += std::to_string(r - 1) + " S3TAB" + std::to_string(r) + " " +
                                           std::to_string(1000 + r) + "\n";
    game.m_rules.Table(RuleTable::WILDMAG).LoadText(text);
    // Just these table names have a spell behind them, and all five launch projectile 20. A test
    // that expects another row's spell to fly must add its number here. Projectile 11 of S3REQ
    // tells the requested spell from the table's.
    for (int r : {9, 13, 35, 6, 51}) {
      const std::string name = "S3TAB" + std::to_string(r);
      Spell(name.c_str(), R"({"type": 1, "abilities": [{"level": 1, "range": 30, "projectile": 20}]})");
    }
    Spell("S3REQ", R"({"type": 1, "abilities": [{"level": 1, "range": 30, "projectile": 11,
        "effects": [{"opcode": 17, "target": 2}, {"opcode": 18, "target": 1}]}]})");
  }
};

TEST(WildSurge, FurtherRollsAddUp) {
  OutcomeWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  CSpellRef spell(CResRef("S3REQ"));
  spell.IsValid();
  // Rolls 24 and 46 each ask for two more, 63 for four, and 50 and 100 for none. So 24, 63, 63
  // makes 1 + 2 + 4 + 4 = 11, and 46, 1, 24 makes 1 + 2 + 2 = 5.
  struct Case {
    std::vector<int32_t> rolls;
    size_t count;
  } cases[] = {{{24, 63, 63}, 11}, {{24}, 3}, {{63}, 5}, {{46, 1, 24}, 5}, {{50}, 1}};
  for (const Case& k : cases) {
    // The rolls past the scripted ones are all plain (the spell as it was).
    c->rolls = k.rolls;
    while (c->rolls.size() < 20) c->rolls.push_back(100);
    // The record of rolls starts afresh with each call, since one caster serves all the cases and
    // the sizes do not add up.
    c->RollCastOutcome(spell, t, t->m_pos, 0);
    EXPECT_EQ(c->m_surgeRolls.size(), k.count) << k.rolls[0];
  }
}

// The fatigue byte of the creature file, cleared by a rest.
constexpr size_t kFatigue = 0x06B;

TEST(WildSurge, OutcomesOfSingleRolls) {
  OutcomeWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  CSpellRef spell(CResRef("S3REQ"));
  spell.IsValid();
  // Clears what the checks read and scripts a single roll; a further roll would come from the
  // shared generator. The point (300, 100) is away from both creatures, so a launch at the target
  // cannot be mistaken for one at the point.
  auto roll = [&](int32_t r, CAreaObject* target) {
    ProjectileLaunches().clear();
    w.queue.pending.clear();
    c->m_surgeVisuals.clear();
    c->rolls = {r};
    c->RollCastOutcome(spell, target, CPoint(300, 100), 0);
  };
  // 35: the requested spell's projectile flies without a single effect.
  roll(35, t);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].type, 11);
  EXPECT_TRUE(ProjectileLaunches()[0].opcodes.empty());
  EXPECT_TRUE(w.SentEffects().empty());
  EXPECT_TRUE(c->m_surgeVisuals.empty());
  // 6: the spell comes back to the caster on projectile 155, its self
  // effect riding along.
  roll(6, t);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].type, 155);
  EXPECT_EQ(ProjectileLaunches()[0].targetId, c->m_id);
  // In an ordinary cast the effect with target 1 would go to the caster by message. Here it
  // follows the other one on the projectile.
  EXPECT_EQ(ProjectileLaunches()[0].opcodes, (std::vector<uint32_t>{17, 18}));
  // 13: the table spell at the object cast at, or at a point at a random
  // object within hearing.
  roll(13, t);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].type, 20);
  EXPECT_EQ(ProjectileLaunches()[0].targetId, t->m_id);
  roll(13, nullptr);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  // The object is drawn at random, so the check asks merely that there is one.
  EXPECT_NE(ProjectileLaunches()[0].targetId, -1);
  // 51 indoors: as 46, two more rolls and no visual.
  w.b.area->m_areaFlags = 0;
  c->m_surgeVisuals.clear();
  // Written out instead of using the helper, which scripts one roll: the two further rolls must be
  // 100 to keep the outcome fixed.
  c->rolls = {51, 100, 100};
  c->RollCastOutcome(spell, t, t->m_pos, 0);
  EXPECT_EQ(c->m_surgeRolls.size(), 3u);
  EXPECT_EQ(c->m_surgeVisuals.size(), 2u);  // the two plain rolls only
  // Outdoors: the world screen's weather starts the kind drawn (rain or
  // snow) and tells the other machines; one roll, nothing cast.
  w.b.area->m_areaFlags = 0x01;
  CRecordingWeatherServices weatherServices;
  weatherServices.multiplayer = true;  // the host of a session
  CAreaWeather weather(&weatherServices);
  w.world.m_pWeather = &weather;
  // Zero is outside the kinds that can be drawn, 1 and 2, so the range check below fails if
  // nothing was drawn.
  c->m_nSurgeWeather = 0;
  roll(51, t);
  EXPECT_EQ(c->m_surgeRolls.size(), 1u);
  EXPECT_GE(c->m_nSurgeWeather, 1);
  EXPECT_LE(c->m_nSurgeWeather, 2);
  EXPECT_EQ(weather.m_kind, c->m_nSurgeWeather);
  EXPECT_EQ(weatherServices.sent.size(), 1u);
  EXPECT_TRUE(ProjectileLaunches().empty());
  // A session's client leaves the weather to the host.
  weatherServices.client = true;
  weatherServices.sent.clear();
  // Set back to none, since the host's run above has already started a weather and a change made
  // by the client would not show.
  weather.m_kind = CAreaWeather::kNone;
  roll(51, t);
  EXPECT_EQ(weather.m_kind, CAreaWeather::kNone);
  EXPECT_TRUE(weatherServices.sent.empty());
  // The weather is a local object and is destroyed before the world that points to it, so the
  // pointer is taken back first.
  w.world.m_pWeather = nullptr;
  // 25: the area explored on every machine, by message; the table spell
  // at the target.
  roll(25, t);
  const auto explore = w.Sent<CNetMessageExploreArea>();
  ASSERT_EQ(explore.size(), 1u);
  EXPECT_EQ(explore[0]->m_area, w.b.area->m_resRef);
  // 49: the rest of action 96 (its rest effect, fatigue gone), nothing
  // cast; 73 rests and casts the spell as it was.
  for (int32_t r : {49, 73}) {
    SCOPED_TRACE(r);
    // A fatigue of 9 makes the rest visible: the byte can reach 0 only if something clears it.
    c->m_baseStats.SetU8(kFatigue, 9);
    roll(r, t);
    EXPECT_EQ(c->m_baseStats.U8(kFatigue), 0);
    bool rested = false;
    for (const auto& e : w.SentEffects()) rested |= e.opcode == 93;
    EXPECT_TRUE(rested);
    // Both rolls rest the caster; the launch is what separates them, none for 49 and one for 73.
    EXPECT_EQ(ProjectileLaunches().size(), r == 73 ? 1u : 0u);
  }
}

TEST(WildSurge, RollNineTurnsEveryoneInSinglePlayerAndHitsTheCasterInASession) {
  OutcomeWorld w;
  Duelist* c = w.Make(100, 100);
  Duelist* t = w.Make(140, 100);
  // Its projectile 30 differs from the 20 of the table spell for roll 9, so the type tells which
  // of the two spells was cast.
  Spell("SPWM109", R"({"type": 1, "abilities": [{"level": 1, "range": 30, "projectile": 30}]})");
  CSpellRef spell(CResRef("S3REQ"));
  spell.IsValid();
  c->rolls = {9};
  c->RollCastOutcome(spell, t, t->m_pos, 0);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].type, 30);
  // A target of -1 means that the spell goes to a point and not to an object. At least two
  // messages ask creatures to turn.
  EXPECT_EQ(ProjectileLaunches()[0].targetId, -1);
  EXPECT_GE(w.Sent<CNetMessageSpriteFaceToward>().size(), 2u);
  ProjectileLaunches().clear();
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  w.services.session = &session;
  SetGameServicesForTest(&w.services);
  c->rolls = {9};
  c->RollCastOutcome(spell, t, t->m_pos, 0);
  // The session is a local object, so the services let go of it before it is destroyed, and the
  // surge world is left as it began.
  w.services.session = nullptr;
  SetGameServicesForTest(&w.services);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  // With a session active the same roll takes the other way: the table spell with projectile 20,
  // aimed at the caster.
  EXPECT_EQ(ProjectileLaunches()[0].type, 20);
  EXPECT_EQ(ProjectileLaunches()[0].targetId, c->m_id);
}

}  // namespace
}  // namespace vortan::testing
