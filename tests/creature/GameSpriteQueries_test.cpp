// Conversation breaks, rest healing, the small creature queries and operations, and the debug dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "creature/CombatFixture.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureOrders.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/CGameRules.h"
#include "creature/WorldMessages.h"
#include "rules/records/RecordsFixture.h"
#include "game/NewGameMessages.h"

namespace vortan::testing {
namespace {

// Builds an entry of a memorised list. Bit 0 of the flags means the spell is ready; a clear bit
// means it is spent. The name is copied without its terminator and without a length check, so it
// must fit into m_spell.
CCreatureFileMemorizedSpell Memorized(const char* name, uint32_t flags) {
  CCreatureFileMemorizedSpell s;
  std::memcpy(s.m_spell, name, std::strlen(name));
  s.m_flags = flags;
  return s;
}

// Copies the name in the same unchecked way as Memorized; a known spell has no ready flag to set.
CCreatureFileKnownSpell Known(const char* name) {
  CCreatureFileKnownSpell s;
  std::memcpy(s.m_spell, name, std::strlen(name));
  return s;
}

// A copy of the creature's action queue.
std::vector<CScriptAction> Queue(const CGameSprite& c) {
  // The actions are copied by value, so the result stays valid when the creature clears or
  // replaces its queue.
  std::vector<CScriptAction> out;
  for (const CScriptAction* a : c.m_actionQueue) out.push_back(*a);
  return out;
}

// A talk table of the spells' names: 1 "B", 2 "A"; 3 "Hero", 4 blanks with a sound.
struct Talk {
  // Members are destroyed in reverse order, so talk is gone before the directory that holds its
  // file.
  TempDir dir;
  CTalkTable talk;
  Talk() {
    // Strrefs follow the order of the entries. The first one is an empty filler for strref 0,
    // which puts "B" at 1, "A" at 2, "Hero" at 3 and the blanks at 4.
    const std::string file = dir / "dialog.tlk";
    EXPECT_EQ(RunFixtureGen({"tlk", file, "--entry", "1::", "--entry", "1::B", "--entry", "1::A", "--entry",
                             "1::Hero", "--entry", "3:NOSOUND:   "}),
              0);
    EXPECT_TRUE(vortan::OpenTalkFile(talk, 0, file.c_str()));
    EXPECT_TRUE(vortan::OpenTalkFile(talk, 1, file.c_str()));
    // All engine strings start as 0xFFFFFFFF, meaning no text, and only the one needed by the
    // class text test is filled in.
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
    engine[0x404] = 3;  // the dual-class note reads "Hero"
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    SetApplicationTalkTable(&talk);
  }
  // The destructor body runs before the members are destroyed, so the global pointer is cleared
  // while talk still exists.
  ~Talk() { SetApplicationTalkTable(nullptr); }
};

// Makes its screen the receiver of world messages for as long as the object lives. The destructor
// clears the global pointer, so one test's screen is never left behind for the next.
struct WorldScreen {
  IWorldMessages screen;
  WorldScreen() { SetWorldMessages(&screen); }
  ~WorldScreen() { SetWorldMessages(nullptr); }
};

// Runs every mix of four flag values, the call's argument, speaker or not, and attacking or not:
// 32 cases, each in a new world. The value 0x3 is there to show that bit 0x1 wins over 0x2.
TEST(InterruptConversation, ReactionsByDialogFlagsSpeakerAndAttack) {
  for (uint32_t flags : {0x1u, 0x2u, 0x4u, 0x3u}) {
    for (int32_t flag : {0, 1}) {
      for (bool speaker : {true, false}) {
        for (bool attacking : {false, true}) {
          CombatWorld w;
          WorldScreen ws;
          FightingCreature* c = w.Fighter(100, 100, 30);
          c->ClearActions(0);
          // This queued action 3 is the marker for "nothing happened": it must still be at the
          // front when no reaction is due.
          c->AppendAction(CScriptAction(3, CPoint(0, 0), 0, 0));
          ws.screen.m_bHasSession = true;
          // -5 stands for some other speaker, since it can't equal the creature's id.
          ws.screen.m_session = {flags, speaker ? c->m_id : -5};
          c->m_bInDialog = 1;
          c->m_nDialogRole = 1;
          c->action = attacking ? 8 : 3;
          c->m_nActionStatus = CScriptedObject::kStatusRunning;  // the attack runs
          c->InterruptConversation(flag);
          const std::string where = std::to_string(flags) + " flag " + std::to_string(flag) +
                                    (speaker ? " speaker" : " other") + (attacking ? " attacking" : "");
          // What the speaker's own reaction and the attack's give way to.
          int expected = 3;
          bool hostile = false;
          // The speaker reacts only when the argument is 0. Bit 0x1 turns it hostile and leaves
          // the queue alone; otherwise 0x2 queues action 108, and what remains, 0x4, queues 179.
          if (speaker && flag == 0) {
            if (flags & 0x1) hostile = true;
            else expected = (flags & 0x2) ? 108 : 179;
          }
          // An attack replaces the expectation above. With argument 0, flags 0x2 give 108 and 0x4
          // gives 179; the rest gives 83. For example, flags 0x3 with argument 0 give 83 and
          // hostility, while flags 0x2 with argument 1 give 83 and no hostility.
          if (attacking) {
            if (flag == 0 && !(flags & 0x1) && (flags & 0x2)) expected = 108;
            else if (flag == 0 && !(flags & 0x3) && (flags & 0x4)) expected = 179;
            else {
              expected = 83;
              hostile = hostile || (flag == 0 && (flags & 0x1));
            }
          }
          ASSERT_FALSE(Queue(*c).empty()) << where;
          EXPECT_EQ(Queue(*c).front().m_id, expected) << where;
          if (expected == 83) {
            EXPECT_EQ(Queue(*c).front().m_number1, 1) << where;
          }
          // A reaction takes the place of the whole queue, so the marker action 3 must be gone.
          if (expected != 3) {
            EXPECT_EQ(Queue(*c).size(), 1u) << where;
          }
          // 30 is the value the fighter was made with, and 255 is the hostile one.
          EXPECT_EQ(c->GetEA(), hostile ? 255 : 30) << where;
          // How the dialog is left depends only on who leaves, not on the flags: the speaker ends
          // it for everyone, another creature just sends its dialog mark.
          EXPECT_EQ(ws.screen.m_nDialogsEnded, speaker ? 1 : 0) << where;
          EXPECT_EQ(w.queue.Count('C', CNetMessageSetDialogMark::kSubtype), speaker ? 0 : 1) << where;  // the other leaves the dialog
        }
      }
    }
  }
}

TEST(InterruptConversation, NothingWithoutASessionOrItsFlags) {
  for (uint32_t flags : {0x0u, 0x8u, 0xFFFFFFFFu}) {
    CombatWorld w;
    WorldScreen ws;
    FightingCreature* c = w.Fighter(100, 100, 30);
    c->ClearActions(0);
    // 0xFFFFFFFF is not a flag value but the case without a session.
    ws.screen.m_bHasSession = flags != 0xFFFFFFFFu;
    // Masking turns that marker into 0xF, so all the reaction bits are set and only the missing
    // session can hold the reactions back.
    ws.screen.m_session = {flags & 0xF, c->m_id};
    c->action = 8;
    c->InterruptConversation(0);
    EXPECT_TRUE(Queue(*c).empty());
    EXPECT_EQ(ws.screen.m_nDialogsEnded, 0);
    EXPECT_EQ(c->GetEA(), 30);
  }
}

// The world must stay the first member, because the initialisers of both creatures use it.
struct Rest {
  CombatWorld w;
  FightingCreature* healer = w.Fighter(100, 100, 2);  // a party member the player controls
  FightingCreature* patient = w.Fighter(130, 100);
  // Sets the patient's maximum (statistic 1) and current hit points. The healer's are left as the
  // fixture made them, which matters when it heals itself.
  Rest(int maxHp, int hp) {
    patient->m_derivedStats.SetStat(1, maxHp);
    patient->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp));
  }
  // Gives the healer's first priest level, creating it on first use. The reference lets a test
  // assign the whole list.
  std::vector<CCreatureFileMemorizedSpell>& Priest() {
    if (!healer->m_memorizationPriest[0]) healer->m_memorizationPriest[0] = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    return healer->m_memorizationPriest[0]->m_spells;
  }
  // Adds up bit 0 of the flags, so the result is the number of entries that can still be cast.
  int Available(const std::vector<CCreatureFileMemorizedSpell>& list) const {
    int n = 0;
    for (const auto& s : list) n += s.m_flags & 1;
    return n;
  }
};

TEST(RestHealing, SpendsMemorisedHealingOnThePatient) {
  {  // Healthy with the extra points already: the first entry is spent, then it stops.
    Rest r(20, 5);
    r.Priest() = {Memorized("CURE", 1), Memorized("CURE", 1)};
    // 5 hit points plus the 15 extra already reach the maximum of 20. One entry still goes,
    // because the check for "healthy" comes after a cast.
    EXPECT_TRUE(r.patient->ReceiveRestHealing(r.healer->m_id, 15, 0));
    EXPECT_EQ(r.Available(r.Priest()), 1);
    EXPECT_EQ(r.patient->Taken(17), 1);
  }
  {  // One cure among four: all four are cast as cures.
    Rest r(100, 0);
    r.Priest() = {Memorized("BLESS", 1), Memorized("CURE", 1), Memorized("BLESS", 1), Memorized("BLESS", 1)};
    EXPECT_TRUE(r.patient->ReceiveRestHealing(r.healer->m_id, 0, 0));
    EXPECT_EQ(r.Available(r.Priest()), 0);
    EXPECT_EQ(r.patient->Taken(17), 4);
    ASSERT_FALSE(r.patient->taken.empty());
    // The cure must name the healer as its source and land on the patient's own position.
    EXPECT_EQ(r.patient->taken[0]->m_sourceId, r.healer->m_id);
    EXPECT_EQ(r.patient->taken[0]->m_targetPoint, r.patient->m_pos);
  }
  {  // Each spell as itself: only the cure heals, the others are not spent.
    Rest r(100, 0);
    r.Priest() = {Memorized("BLESS", 1), Memorized("CURE", 1), Memorized("BLESS", 1)};
    // The last argument chooses the mode: 0 turns the other spells of the level into cures as
    // well, 1 casts each spell as itself.
    r.patient->ReceiveRestHealing(r.healer->m_id, 0, 1);
    EXPECT_EQ(r.Available(r.Priest()), 2);
    EXPECT_EQ(r.patient->Taken(17), 1);
  }
  {  // Statistic 52 of 100: the priest's entries go, no healing arrives.
    Rest r(100, 0);
    r.patient->m_derivedStats.SetStat(52, 100);
    r.Priest() = {Memorized("CURE", 1), Memorized("CURE", 1)};
    // The result is true although nothing was healed: it tells that entries were spent, not that
    // the patient gained hit points.
    EXPECT_TRUE(r.patient->ReceiveRestHealing(r.healer->m_id, 0, 0));
    EXPECT_EQ(r.Available(r.Priest()), 0);
    EXPECT_EQ(r.patient->Taken(17), 0);
  }
  {  // Innate abilities: spent ones are never spent again.
    Rest r(100, 0);
    r.healer->m_memorizationInnate = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    r.healer->m_memorizationInnate->m_spells = {Memorized("HEALX", 0), Memorized("HEALX", 0), Memorized("HEALX", 1)};
    EXPECT_TRUE(r.patient->ReceiveRestHealing(r.healer->m_id, 0, 0));
    EXPECT_EQ(r.patient->Taken(17), 1);
    EXPECT_EQ(r.Available(r.healer->m_memorizationInnate->m_spells), 0);
    // The one ready entry went in the first call, so nothing is left to cast and the answer is
    // false.
    EXPECT_FALSE(r.patient->ReceiveRestHealing(r.healer->m_id, 0, 0));
    EXPECT_EQ(r.patient->Taken(17), 1);
  }
  {  // A self-targeted cure counts only when the healer is the patient.
    Rest r(100, 0);
    r.Priest() = {Memorized("CUREME", 1)};
    EXPECT_FALSE(r.patient->ReceiveRestHealing(r.healer->m_id, 0, 0));
    // Rest gives only the patient a maximum of 100. The healer needs one too before it can be the
    // patient and have something to heal.
    r.healer->m_derivedStats.SetStat(1, 100);
    EXPECT_TRUE(r.healer->ReceiveRestHealing(r.healer->m_id, 0, 0));
    EXPECT_EQ(r.healer->Taken(17), 1);
  }
  Rest r(100, 0);
  EXPECT_FALSE(r.patient->ReceiveRestHealing(-77, 0, 0));  // no such healer
}

TEST(RestHealing, PotentialCountsEveryEntryOfAHealingLevel) {
  Rest r(100, 0);
  r.Priest() = {Memorized("BLESS", 0), Memorized("BLESS", 1), Memorized("BLESS", 1)};
  r.healer->m_knownSpellsPriest[0] = {Known("BLESS"), Known("CURE")};
  r.healer->m_memorizationInnate = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  r.healer->m_memorizationInnate->m_spells = {Memorized("HEALX", 0)};
  // Three priest entries at 10 each and one innate ability at 8 make 38. Spent entries count like
  // ready ones. The priest level holds only BLESS; it counts because a cure is among the known
  // spells of that level.
  EXPECT_EQ(r.healer->GetRestHealingPotential(50), 3 * 10 + 8);
}

TEST(CreatureQueries, LightLevelsAreaStrikesAndThiefSkills) {
  // The scale runs from -38 for black to 50 for white; the mixed colour below lands on 0.
  EXPECT_EQ(CGameSprite::LightLevelOf(0xFFFFFF), 50);
  EXPECT_EQ(CGameSprite::LightLevelOf(0x000000), -38);
  EXPECT_EQ(CGameSprite::LightLevelOf(100 | (100 << 8) | (200 << 16)), 0);

  struct Strike {
    const char* armour;
    // Bounds for the share of rolls that strike. A range is needed because the rolls are random;
    // only the case that strikes every time can ask for exactly 1.0.
    double low, high;
  } strikes[] = {{"A_PLATE4", 1.0, 1.0}, {"A_PLT4W", 0.25, 0.35}, {"A_CHAIN3", 0.6, 0.7}, {nullptr, 0.25, 0.35}};
  for (const Strike& s : strikes) {
    CombatWorld w;
    // The creature at (100, 100) must lie inside this rectangle, since nothing strikes outside the
    // visible part.
    w.b.area->m_ownViewport.m_rect = CRect(0, 0, 640, 480);
    FightingCreature* c = w.Fighter(100, 100);
    if (s.armour) CombatWorld::Give(*c, 1, s.armour);
    // A fixed seed makes the shares the same in every run, so the bounds can't fail by chance.
    SeedRand15(11);
    const int n = 2000;
    for (int i = 0; i < n; ++i) c->RollAreaStrike();
    // Each strike queues one add-action message. The queue is not flushed, so the count covers all
    // 2000 rolls.
    const double share = double(w.queue.Count(CNetMessageAddAction::kKind, CNetMessageAddAction::kSubtype)) / n;
    EXPECT_GE(share, s.low) << (s.armour ? s.armour : "none");
    EXPECT_LE(share, s.high) << (s.armour ? s.armour : "none");
  }
  {  // Off the visible world nothing strikes.
    CombatWorld w;
    // This view ends at 50, short of the creature. The armour is the one that is struck on every
    // roll when in view, so a count of 0 can only come from the view.
    w.b.area->m_ownViewport.m_rect = CRect(0, 0, 50, 50);
    FightingCreature* c = w.Fighter(100, 100);
    CombatWorld::Give(*c, 1, "A_PLATE4");
    c->RollAreaStrike();
    EXPECT_EQ(w.queue.Count(CNetMessageAddAction::kKind, CNetMessageAddAction::kSubtype), 0);
  }

  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  c->m_baseStats.SetU8(0x68, 30);  // move silently
  c->m_baseStats.SetU8(0x45, 41);  // hide in shadows
  c->m_baseStats.SetU8(0x6A, 12);  // pick pockets
  // Skill 7 is the mean of moving silently and hiding, rounded down: (30 + 41) / 2 = 35. Skill 8
  // does not exist and gives 0, and its name gives -1.
  EXPECT_EQ(c->GetThiefSkill(7, 0, true), 35);
  EXPECT_EQ(c->GetThiefSkill(0, 0, true), 12);
  EXPECT_EQ(c->GetThiefSkill(8, 0, true), 0);
  EXPECT_EQ(CGameSprite::GetThiefSkillName(7), 0xF004B3);
  EXPECT_EQ(CGameSprite::GetThiefSkillName(8), -1);
  EXPECT_EQ(CGameSprite::GetThiefSkillDescription(-1), -1);
  c->m_kit = 0x100;
  // The bit of a school is its number plus 5: school 3 is 1 << 8 = 0x100 and school 9 is 1 << 14 =
  // 0x4000. Numbers 0 and 11 lie outside the schools and are answered with false.
  EXPECT_TRUE(c->HasSchoolKit(3));
  EXPECT_FALSE(c->HasSchoolKit(4));
  EXPECT_FALSE(c->HasSchoolKit(0));
  EXPECT_FALSE(c->HasSchoolKit(11));
  EXPECT_TRUE(c->IsSchoolSpecialist());
  c->m_kit = 0x4000;  // school 9 is a kit bit, not a specialist
  EXPECT_TRUE(c->HasSchoolKit(9));
  EXPECT_FALSE(c->IsSchoolSpecialist());
  // Without a name strref: -2 minus the party slot.
  c->m_baseStats.SetU32(CCreatureFileHeader::kLongName, 0xFFFFFFFF);
  w.game.m_characterSlots[2] = c->m_id;
  // Slot 2 gives -2 - 2 = -4. Once the creature is out of the slots, the answer is plain -2.
  EXPECT_EQ(c->GetNameStrRef(), -4);
  w.game.m_characterSlots[2] = -1;
  EXPECT_EQ(c->GetNameStrRef(), -2);
}

TEST(CreatureQueries, SortingAndLearningSpells) {
  Talk talk;
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  c->m_memorizationWizard[0] = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  auto& list = c->m_memorizationWizard[0]->m_spells;
  // Names: CURE is "B", CUREME is "A".
  list = {Memorized("CURE", 0), Memorized("CUREME", 1), Memorized("", 1), Memorized("CURE", 1)};
  c->SortMemorizedSpells();
  // The entry with the empty name is dropped, which leaves three. They are ordered by displayed
  // name, not by resource name, so CUREME ("A") comes before CURE ("B"). Between equal names the
  // ready entry goes first.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(CResRef(list[0].m_spell), CResRef("CUREME"));
  EXPECT_EQ(CResRef(list[1].m_spell), CResRef("CURE"));
  EXPECT_EQ(list[1].m_flags, 1u);
  EXPECT_EQ(list[2].m_flags, 0u);

  // A table with no rows answers its default, 9, to every lookup. That sets the highest level that
  // can be learnt to 9 and makes the level 10 spell fail.
  w.game.m_rules.Table(RuleTable::INTMOD).LoadText("2DA V1.0\n9\nA B C\n");
  CActiveEffect learn;
  learn.m_opcode = 147;
  learn.m_resource = CResRef("LEARN1");
  c->m_liveSpec.m_Class = 2;
  EXPECT_FALSE(c->CanLearnSpell(learn));  // a fighter
  c->m_liveSpec.m_Class = 1;
  EXPECT_TRUE(c->CanLearnSpell(learn));
  c->m_knownSpellsWizard[0].push_back(Known("LEARN1"));
  EXPECT_FALSE(c->CanLearnSpell(learn));  // known already
  learn.m_resource = CResRef("LEARN10");
  EXPECT_FALSE(c->CanLearnSpell(learn));  // level 10
  learn.m_opcode = 146;
  EXPECT_FALSE(c->CanLearnSpell(learn));
}

TEST(CreatureQueries, SequencesBagsButtonsAndRefusedNumbers) {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  // The weapon in the selected slot decides the sequence. The arrow weapon turns 0 into 8, the
  // sword turns 8 into 0, and an empty slot turns both into 7. A sequence that is neither, such as
  // 10, passes through.
  struct Seq {
    const char* weapon;
    uint8_t in, out;
  } seqs[] = {{"W_ARROW", 0, 8}, {"W_SWORD", 8, 0}, {nullptr, 0, 7}, {nullptr, 8, 7}, {nullptr, 10, 10}};
  for (const Seq& s : seqs) {
    // Clears the weapon of the case before, which the cases without a weapon would otherwise still
    // find.
    c->m_equipment[10].reset();
    c->m_selectedWeapon = 10;
    if (s.weapon) CombatWorld::Give(*c, 10, s.weapon, true);
    uint8_t sequence = s.in;
    c->AdjustAttackSequence(sequence);
    EXPECT_EQ(sequence, s.out) << (s.weapon ? s.weapon : "empty") << " " << int(s.in);
  }

  // The last argument also selects the slot. Removing this bag therefore takes the selected item
  // away, and the selection must fall back to the fist with ability 0.
  CombatWorld::Give(*c, 20, "BAGA", true);
  CombatWorld::Give(*c, 21, "BAGB");
  c->RemoveBagItems();
  EXPECT_FALSE(c->m_equipment[20] || c->m_equipment[21]);
  EXPECT_EQ(c->m_selectedWeapon, CGameSprite::kSlotFist);
  EXPECT_EQ(c->m_selectedWeaponAbility, 0);

  // Slots and buttons that arrive from outside are checked.
  CItemInstance item(CResRef("ARROWS"), 1, 0, 0, 0, 0);
  // 0xFFFF asks for any container instead of naming a slot. Both bags have just been removed, so
  // none can take the item.
  EXPECT_EQ(c->AddItemToContainer(&item, 0xFFFF), 0);  // no container
  // The equipment slots run from 0 to 38, so 39 is the first number past the end.
  EXPECT_EQ(c->AddItemToContainer(&item, 39), 0);
  EXPECT_EQ(c->AddItemToContainer(&item, 0xFFFE), 0);
  EXPECT_EQ(c->ReplaceItemInContainer(CResRef("ARROWS"), CResRef("BOLTS"), 40), 0);
  c->m_quickItems[0].m_slot = 35;
  CombatWorld::Give(*c, 35, "W_SWORD");
  const int32_t unnamed = c->m_quickItems[0].m_name;
  c->RefreshQuickItemName(3);
  // Button 3 does not exist; the call must leave the name of button 0 as it was.
  EXPECT_EQ(c->m_quickItems[0].m_name, unnamed);
  c->RefreshQuickItemName(0);
  EXPECT_EQ(c->m_quickItems[0].m_name, 1020);
  EXPECT_EQ(c->m_quickItems[0].m_tooltip, 1020);
  const int16_t selected = c->m_selectedWeapon;
  c->m_quickWeapons[0].m_slot = 35;
  c->m_quickWeapons[0].m_index = 0;
  // Both numbers lie outside the buttons. The selection has to stay as it was, although button 0
  // is ready for use.
  c->SelectQuickWeapon(4);
  c->SelectQuickWeapon(-1);
  EXPECT_EQ(c->m_selectedWeapon, selected);
  c->SelectQuickWeapon(0);
  EXPECT_EQ(c->m_selectedWeapon, 35);
  EXPECT_EQ(c->m_nActionFlag, 1);
  // A button never built (a creature made from its file) selects the
  // weapon its slot holds, as the action bar shows it; again, it aims.
  AttachBytes("C6QCLUB", 1005, GenerateRecord("weapon", R"({"type": 16, "abilities": [{"type": 1, "location": 1}]})"));
  CombatWorld::Give(*c, 37, "C6QCLUB");
  w.game.m_nTargetingCursor = 3;
  // Button 2 stands for slot 35 + 2 = 37. The first press only selects the weapon and leaves the
  // cursor mode at 3; the second finds it already selected and switches to 12 for aiming.
  c->SelectQuickWeapon(2);
  EXPECT_EQ(c->m_selectedWeapon, 37);
  EXPECT_EQ(w.game.m_nTargetingCursor, 3);
  c->SelectQuickWeapon(2);
  EXPECT_EQ(w.game.m_nTargetingCursor, 12);
  // Moves the selection back to slot 35 before slot 37 is emptied, so the selected weapon doesn't
  // vanish.
  c->SelectQuickWeapon(0);
  EXPECT_EQ(c->m_selectedWeapon, 35);
  c->m_equipment[37].reset();
  // With slot 34 filled only the input mode goes back.
  CombatWorld::Give(*c, 34, "W_DAGGER");
  c->m_quickWeapons[1].m_slot = 36;
  c->m_quickWeapons[1].m_index = 0;
  CombatWorld::Give(*c, 36, "W_CLUB");
  w.game.m_nTargetingCursor = 3;
  c->SelectQuickWeapon(1);
  // Button 1 names slot 36, which does hold a club, yet the selection stays at 35: the filled slot
  // 34 blocks the change and only the cursor mode moves from 3 to 12.
  EXPECT_EQ(c->m_selectedWeapon, 35);
  EXPECT_EQ(w.game.m_nTargetingCursor, 12);

  // The script action on item flags.
  CScriptAction set(0, CPoint(0, 0), 0x40, 1);
  // The action carries the flag mask in number 1 and set (1) or clear (0) in number 2. The name is
  // in lower case on purpose: it must still find W_CLUB.
  set.m_string1 = "w_club";
  // The cast allows a negative result to be compared as 16 bits. 0xFFFF means done, 0xFFFE that no
  // such item was found.
  EXPECT_EQ(uint16_t(c->SetItemFlagsAction(set)), 0xFFFF);
  EXPECT_EQ(c->m_equipment[36]->GetFlags() & 0x40, 0x40u);
  set.m_number2 = 0;
  c->SetItemFlagsAction(set);
  EXPECT_EQ(c->m_equipment[36]->GetFlags() & 0x40, 0u);
  set.m_string1 = "NOSUCH";
  EXPECT_EQ(uint16_t(c->SetItemFlagsAction(set)), 0xFFFE);
  EXPECT_TRUE(c->CanInteract());
  c->m_bInDialog = 1;
  EXPECT_FALSE(c->CanInteract());
}

TEST(DebugDump, FullAndShortLines) {
  CombatWorld w;
  WorldScreen ws;
  FightingCreature* c = w.Fighter(100, 120, 2);
  w.b.area->m_resRef = CResRef("AR0100");
  c->m_resRef = CResRef("HERO");
  c->m_sName = "Hero";
  // Marks the name as already looked up, so the dump takes m_sName instead of asking a talk table,
  // which this test does not have.
  c->m_bNameLooked = true;
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 12);
  std::memcpy(c->m_scriptName, "Hero1", 5);
  c->m_liveTypeAI.m_General = 1;
  c->m_liveTypeAI.m_Race = 1;
  c->m_liveTypeAI.m_Class = 2;
  c->m_baseStats.SetU8(0x23F, 10);
  c->m_baseStats.SetU8(0x240, 5);
  // Stored as the byte 0xFE. The dump has to read it as signed to print -2 and not 254.
  c->m_baseStats.SetU8(0x06D, uint8_t(-2));
  c->m_derivedStats.SetStat(32, 3);
  // One bit for each hour: bits 6 and 7 are printed as "6,7 ".
  c->m_dwSchedule = (1u << 6) | (1u << 7);
  CombatWorld::Give(*c, 35, "W_SWORD", true);
  CombatWorld::Give(*c, 36, "W_CLUB");
  CombatWorld::Give(*c, 1, "A_PLATE4");
  CombatWorld::Give(*c, 16, "ARROWS");
  c->m_knownSpellsPriest[0].push_back(Known("CURE"));
  c->m_memorizationPriest[0] = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  // Three of the four entries are ready, which the dump sums up in a single line, "CURE 3".
  c->m_memorizationPriest[0]->m_spells = {Memorized("CURE", 1), Memorized("CURE", 0), Memorized("CURE", 1),
                                          Memorized("CURE", 1)};
  // The four colours get different values, so a dump that swaps two of the fields can't pass.
  c->m_baseStats.SetU8(0x032, 1);
  c->m_baseStats.SetU8(0x02F, 2);
  c->m_baseStats.SetU8(0x02E, 3);
  c->m_baseStats.SetU8(0x02D, 4);
  c->DebugDump("caption", true);
  // The race, class and alignment names come from the same calls the game uses, and the class name
  // is empty when no rules are active. The expected line thus follows the loaded tables.
  const CGameRules* rules = GetActiveRules();
  const std::string ea = "EA: 2  General: 1  Race: 1 " + std::string(CGameRules::GetRaceString(1)) + " Class: 2 " +
                         std::string(rules ? rules->GetClassString(2, 0) : CString()) + " Spec: 0   Gender: 0,  Align: 0 " +
                         std::string(CGameRules::GetAlignmentString(0));
  const std::vector<std::string> want = {
      "DEBUG DUMP: CGameSprite", "caption", "Current Area: AR0100", "Current Position: x=100 y=120",
      "CRE Resref: HERO\n", "Name: Hero", "Hitpoints: 12", "My scriptname: Hero1", ea, "Scripts: , , , , ",
      "Specific Script: ", "Dialog: ", "Morale: 10", "Morale Breaking Point: 5", "Luck (Base): -2",
      "Current Luck (with all Modifiers): 3", "Animation: /// Seq: 0 Frame: 0", "Time Of Day Active: 6,7 ", "Items:",
      "    Weapon1: W_SWORD Selected", "    Weapon2: W_CLUB", "    Armor: A_PLATE4", "    QuickSlot2: ARROWS",
      "Spells Known:", "    CURE", "Spells Memorized:", "    CURE 3", "Colors:", "\tHair: 1", "\tSkin: 2", "\tMajor: 3",
      "\tMinor: 4", "AI Processing:", "\tAverage: 0.000000"};
  EXPECT_EQ(ws.screen.m_lines, want);

  // The screen keeps collecting lines, so the first dump is cleared before the second is compared.
  ws.screen.m_lines.clear();
  // The short form keeps the caption, the colours and the processing times, and leaves out
  // everything between caption and colours.
  c->DebugDump("short", false);
  const std::vector<std::string> brief = {"DEBUG DUMP: CGameSprite", "short", "Colors:", "\tHair: 1", "\tSkin: 2",
                                          "\tMajor: 3", "\tMinor: 4", "AI Processing:", "\tAverage: 0.000000"};
  EXPECT_EQ(ws.screen.m_lines, brief);

  // A creature in no area prints an empty area name.
  ws.screen.m_lines.clear();
  CGameSprite loose;
  loose.DebugDump("", true);
  // Stops the test if there are too few lines, because the next check reads index 2.
  ASSERT_GT(ws.screen.m_lines.size(), 2u);
  EXPECT_EQ(ws.screen.m_lines[2], "Current Area: ");
}

TEST(DebugDump, SpokenLinesWithTheSpeakersName) {
  Talk talk;
  CombatWorld w;
  WorldScreen ws;
  FightingCreature* c = w.Fighter(100, 100);
  c->DisplayStringWithName(3, 1, 0xFF, 0xEE);  // "Hero: B"
  // Strref 4 has a sound but only blanks as text, so it must not produce a line.
  c->DisplayStringWithName(3, 4, 0xFF, 0xEE);  // only blanks: no line
  c->m_sName = "Lead";
  c->m_bNameLooked = true;
  // A negative name argument stands for a party slot, counted as -2 minus the slot: -3 is slot 1.
  // The party size has to cover that slot too, hence 2.
  w.game.m_portraitOrder[1] = c->m_id;
  w.game.m_nPartySize = 2;
  c->DisplayStringWithName(-3, 2, 0xFF, 0xEE);
  EXPECT_EQ(ws.screen.m_lines, (std::vector<std::string>{"Hero: B", "Lead: A"}));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(CreatureContainers, BagsTakeCountUseAndGiveUpItems) {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  CombatWorld::Give(*c, 18, "BAGA");
  CombatWorld::Give(*c, 19, "BAGB");
  // BAGA comes with one ARROWS entry and is full, while BAGB has room. The lower-case name must
  // match as well.
  EXPECT_EQ(c->CountItemInAllContainers(CResRef("arrows")), 1u);
  // The full bag refuses; the second takes the item.
  CItemInstance arrows(CResRef("ARROWS"), 3, 0, 0, 0, 0);
  EXPECT_EQ(c->AddItemToContainer(&arrows, 18), 0);
  // Without a named slot the containers are tried in turn, so the full BAGA is passed over.
  EXPECT_EQ(c->AddItemToContainer(&arrows, 0xFFFF), 1);
  EXPECT_EQ(w.game.CountItemInStore(CResRef("BAGB"), CResRef("ARROWS"), 0), 1u);
  EXPECT_EQ(c->CountItemInAllContainers(CResRef("ARROWS")), 2u);
  // More than the stored charges leaves 0.
  EXPECT_EQ(c->UseUpItemInContainers(CResRef("arrows"), 9, 0), 1);
  // The caller owns the item that comes out, so it goes straight into a unique_ptr.
  std::unique_ptr<CItemInstance> taken(c->TakeOneItemFromContainers(CResRef("ARROWS")));
  ASSERT_TRUE(taken);
  // Asking for 9 charges leaves 0, not a negative number. The item taken is the very one that was
  // used up, from BAGA.
  EXPECT_EQ(taken->GetUsageCount(0), 0);
  EXPECT_EQ(c->UseUpItemInContainers(CResRef("NOSUCH"), 1, 0), 0);
  // BAGB still has its arrows here, which confirms that using and taking worked on the first bag.
  EXPECT_EQ(c->ReplaceItemInContainer(CResRef("arrows"), CResRef("bolts"), 19), 1);
  EXPECT_EQ(w.game.CountItemInStore(CResRef("BAGB"), CResRef("BOLTS"), 0), 1u);
  EXPECT_EQ(c->ReplaceItemInContainer(CResRef("arrows"), CResRef("bolts"), 20), 0);  // no bag there
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The texts are the talk table's strrefs 1 "B", 2 "A" and 3 "Hero". Fighter, mage and fighter/mage
// point to them in that order, so each expected string shows which rows were read.
TEST(CreatureQueries, ClassTextsForOneAndTwoClasses) {
  Talk talk;
  CombatWorld w;
  // Columns: class, kit, -, text strref, -, -, flag. Kit 0 is looked up as 16384.
  w.game.m_rules.Table(RuleTable::CLASTEXT).LoadText(
      "2DA V1.0\n-1\nCLASS KIT C2 TEXT C4 C5 FLAG\nFIGHTER 2 16384 0 1 0 0 0\nMAGE 1 16384 0 2 0 0 0\n"
      "ODDKIT 2 99 0 -1 0 0 0\nFM 7 16384 0 3 0 0 0\n");
  FightingCreature* c = w.Fighter(100, 100);
  c->m_liveTypeAI.m_Class = 2;
  EXPECT_EQ(std::string(c->GetClassText()), "B");
  c->m_kit = 99;  // a kit whose text is -1 falls back to the class's own
  EXPECT_EQ(std::string(c->GetClassText()), "B");
  // Takes the odd kit away again, so that class 7 is looked up with the standard kit value 16384.
  c->m_kit = 0;
  c->m_liveTypeAI.m_Class = 7;  // a fighter/mage reads its own row
  EXPECT_EQ(std::string(c->GetClassText()), "Hero");
  // Dual-classed from mage to fighter: fighter, then (the note) mage, the
  // level in the first not being above the second.
  c->m_liveTypeAI.m_Instance = c->m_id;
  c->m_dwFlags = CGameSprite::kFormerMage;
  // The class is still 7, but the former-class flag now splits it into two texts. "B" is the
  // fighter and "A" the mage; "Hero" is this time the engine's note, not the fighter/mage row.
  EXPECT_EQ(std::string(c->GetClassText()), "B\n\n(Hero)\nA");
}

TEST(CreatureQueries, MemorisedSlotsPartyListsAndTemporaryCreatures) {
  CombatWorld w;
  FightingCreature* c = w.Fighter(100, 100);
  c->m_memorizationPriest[0] = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  c->m_memorizationPriest[0]->m_spells = {Memorized("CURE", 0), Memorized("CURE", 0), Memorized("CURE", 0)};
  // Two slots for three spent entries: the first two become ready and the third stays spent.
  // Innate abilities have no such limit and come back.
  c->m_derivedStats.m_priestMemorization[0].m_countEffective = 2;
  c->m_memorizationInnate = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  c->m_memorizationInnate->m_spells = {Memorized("HEALX", 0)};
  c->RefreshMemorizedSpellsBySlots();
  const auto& priest = c->m_memorizationPriest[0]->m_spells;
  EXPECT_EQ(priest[0].m_flags & 1, 1u);
  EXPECT_EQ(priest[1].m_flags & 1, 1u);
  EXPECT_EQ(priest[2].m_flags & 1, 0u);
  EXPECT_EQ(c->m_memorizationInnate->m_spells[0].m_flags & 1, 1u);

  EXPECT_FALSE(c->IsPartyMemberOrListedNpc());
  // A controller id alone is enough. It is set back to -1 afterwards, so that the second check
  // depends on the NPC list only.
  c->m_nControllerId = 4;
  EXPECT_TRUE(c->IsPartyMemberOrListedNpc());
  c->m_nControllerId = -1;
  w.game.AddToNpcListA(c->m_id);
  EXPECT_TRUE(c->IsPartyMemberOrListedNpc());

  auto* temporary = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, temporary);
  temporary->m_id = id;
  CombatWorld::Give(*temporary, 20, "W_CLUB");
  // A plain pointer to the item, which the creature itself still owns in slot 20. After
  // DestroyTemporary neither pointer may be used, so the check goes through the id.
  CItemInstance* held = temporary->m_equipment[20].get();
  CGameSprite::DestroyTemporary(temporary, 20, held);
  CGameSprite* found = nullptr;
  // Any result other than kFound will do; the test does not fix how the registry describes an id
  // that has gone.
  EXPECT_NE(CObjectRegistry::Lookup(id, found), CObjectRegistry::kFound);
}

}  // namespace
}  // namespace vortan::testing
