// The creature's spell and weapon status triggers over generated spells and items: memorised and known lists, casting blocks, usable and ready weapons, reach, resistances and immunities, each also asked negated through the condition evaluator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptTestSupport.h"
#include "area/AreaTestSupport.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "support/CoreLuaState.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// The spells and items of these tests, generated again whenever an earlier
// test dropped the resource table.
void RegisterRecords() {
  // The dart is the last record registered below, so finding it means the spells and the other
  // items went in before it. A new record must go ahead of the dart, or this check must name the
  // new last one.
  if (dimmFindResource(CResRef("T5DART"), CItemInstance::kResourceType, false) != nullptr) return;
  // The flags of SPWIFREE, 33554432, are 0x02000000 in hexadecimal, the bit that the state 0x1000
  // case relies on. Bit 0x4000 is clear in it, which the case of the fourth block needs.
  const std::pair<const char*, const char*> spells[] = {
      {"SPWI104", R"({"type": 1, "level": 1})"},
      {"SPWISPNT", R"({"type": 1, "level": 1})"},
      {"SPWIFREE", R"({"type": 1, "level": 2, "flags": 33554432})"},
      {"SPPRHIGH", R"({"type": 2, "level": 9})"},
      {"SPINLOW", R"({"type": 4, "level": 0})"},
      {"SPINONE", R"({"type": 4, "level": 3})"},
  };
  for (auto [name, json] : spells) RegisterGeneratedRecord(name, CSpellRef::kResourceType, "spl", json);
  const std::pair<const char*, const char*> items[] = {
      {"T5SWORD", R"({"type": 20, "abilities": [{"type": 1, "range": 1, "damage_type": 3}]})"},
      {"T5BOW", R"({"type": 15, "abilities": [{"type": 4, "range": 10}]})"},
      {"T5ARROW", R"({"type": 5, "abilities": [{"type": 2, "launcher": 1, "range": 2, "damage_type": 2}]})"},
      {"T5WAND", R"({"type": 35, "abilities": [{"type": 3, "depletion": 3, "max_charges": 5}]})"},
      {"T5CURSE", R"({"type": 20, "flags": 16, "abilities": [{"type": 1}]})"},
      {"T5DAGGER", R"({"type": 16, "abilities": [{"type": 1, "damage_type": 1}]})"},
      {"T5DART", R"({"type": 24, "abilities": [{"type": 2, "range": 5}]})"},
  };
  for (auto [name, json] : items) RegisterGeneratedRecord(name, CItemInstance::kResourceType, "itm", json);
}

// The default flags of 1 make the item identified; the curse test passes 0 to start from an
// unidentified one. Registering first means the record exists before an instance asks for it. The
// caller owns the result.
std::unique_ptr<CItemInstance> Item(const char* name, uint16_t uses = 0, uint32_t flags = 1) {
  RegisterRecords();
  return std::make_unique<CItemInstance>(CResRef(name), uses, 0, 0, 0, flags);
}

// Bit 0 of the entry's flags marks it as ready to cast; a clear bit stands for a spent entry that
// stays in the list.
CCreatureFileMemorizedSpell Memorized(const char* name, bool ready) {
  CCreatureFileMemorizedSpell m;
  CResRef(name).CopyTo(m.m_spell);
  m.m_flags = ready ? 1 : 0;
  return m;
}

// A creature standing in an area (a party member when asked), with a
// target beside it.
struct CreatureWorld {
  // Positions are middles of search cells of 16 by 12 points: the creature stands in cell (10,
  // 10), at point (168, 126), and the target in (11, 11), at (184, 138). They are therefore
  // diagonal neighbours until a case moves the target.
  CreatureWorld() {
    RegisterRecords();
    c = b.Creature(8 + 16 * 10, 6 + 12 * 10);
    c->SetObjectSpec(CScriptObjectSpec(2, 0, 1, 2, 0, 1, 0, c->m_id), 0);
    target = b.Creature(8 + 16 * 11, 6 + 12 * 11);
    target->SetObjectSpec(CScriptObjectSpec(200, 4, 1, 2, 0, 1, 0, target->m_id), 0);
    target->m_bVisible = 1;
  }
  // Levels count from 1 and the arrays from 0, so a level below 1 must not be passed. The list of
  // a level is made on first use and later calls append to it. Innate spells have a single list
  // outside these arrays, which the cases fill by hand.
  void Memorize(bool priest, int level, CCreatureFileMemorizedSpell m) {
    auto& slot = priest ? c->m_memorizationPriest[level - 1] : c->m_memorizationWizard[level - 1];
    if (!slot) slot = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    slot->m_spells.push_back(m);
  }
  void Select(int32_t slot, uint16_t ability = 0) {
    c->m_selectedWeapon = int16_t(slot);
    c->m_selectedWeaponAbility = ability;
  }
  // Both statistics records get the value, so it holds whichever of them the creature reads.
  void Stat(CGameSprite& who, int32_t id, int32_t value) {
    for (CCreatureStats* s : {&who.m_derivedStats, &who.m_tempStats}) s->SetStat(id, value);
  }
  // Members are built in this order and destroyed in reverse: the host and the game exist before
  // the builder makes creatures and outlive the builder at the end. The constructor body, which
  // registers records, runs after all of them are up.
  ScopedCoreLuaState lua;
  TestAppHost host;
  CMerGame game;
  AreaBuilder b;
  StubCreature* c = nullptr;
  StubCreature* target = nullptr;
};

// The defaults at the end let a row stop after the answer. A row that names the target must also
// give a set-up, since the fields are filled by position.
struct Case {
  const char* what;
  uint16_t id;
  int32_t n1;
  const char* s1;
  int32_t answer;
  std::function<void(CreatureWorld&)> setUp = nullptr;
  bool namesTarget = false;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets a world of its own, so items, states and moved targets cannot leak into the
    // next row.
    CreatureWorld w;
    if (k.setUp) k.setUp(w);
    CScriptTrigger t(k.id, k.n1);
    t.m_string1 = k.s1;
    // Only the instance id is filled in, which picks out this one creature without matching on its
    // kind.
    if (k.namesTarget) t.m_object.m_Instance = w.target->m_id;
    EXPECT_EQ(AskChecked(*w.c, t), k.answer);
  }
}

TEST(CreatureSpellTriggers, MemorisedAndKnownSpells) {
  auto wizard104 = [](CreatureWorld& w) { w.Memorize(false, 1, Memorized("SPWI104", true)); };
  auto free2 = [](CreatureWorld& w) { w.Memorize(false, 2, Memorized("SPWIFREE", true)); };
  // The spell is both known and memorised ready, while its type is blocked. The 0 for casting thus
  // comes from the block and not from a missing entry, and the known list still answers 1.
  auto knownBlocked = [](CreatureWorld& w) {
    CCreatureFileKnownSpell k;
    CResRef("SPWI104").CopyTo(k.m_spell);
    w.c->m_knownSpellsWizard[0].push_back(k);
    for (CCreatureStats* s : {&w.c->m_derivedStats, &w.c->m_tempStats}) s->m_spellTypeDisabled[0] = 1;
    w.Memorize(false, 1, Memorized("SPWI104", true));
  };
  // The state is replaced as a whole, not combined with earlier bits. The inner function copies
  // the bits because it runs after this call has returned.
  auto state = [](uint32_t bits) {
    return [=](CreatureWorld& w) {
      for (CCreatureStats* s : {&w.c->m_derivedStats, &w.c->m_tempStats}) s->m_nState = bits;
    };
  };
  // 0x4031 asks for a ready entry of one spell, 0x4032 for any ready entry, and 0x4102 looks at
  // the known spells. A spell is given by name or, with an empty name, by number: 2104 finds
  // SPWI104.
  RunCases({
      {"by number 2104", 0x4031, 2104, "", 1, wizard104},
      {"by name", 0x4031, 0, "spwi104", 1, wizard104},
      {"a spent entry", 0x4031, 0, "SPWISPNT", 0, [](CreatureWorld& w) { w.Memorize(false, 1, Memorized("SPWISPNT", false)); }},
      {"a missing spell resource", 0x4031, 0, "SPWINONE", 0},
      {"state 0x1000 refuses a plain spell", 0x4031, 2104, "", 0,
       [&](CreatureWorld& w) {
         // The same entry answers 1 in the first row, so only the state can turn the answer to 0.
         wizard104(w);
         state(0x1000)(w);
       }},
      {"state 0x1000 admits flag 0x02000000", 0x4031, 0, "SPWIFREE", 1,
       [&](CreatureWorld& w) {
         // SPWIFREE is a level 2 spell, so it is memorised in the second list.
         free2(w);
         state(0x1000)(w);
       }},
      {"the fourth block refuses a spell without 0x4000", 0x4031, 0, "SPWIFREE", 0,
       [&](CreatureWorld& w) {
         free2(w);
         // Index 3 is the fourth block. The spell passed under state 0x1000 thanks to its flag,
         // but that flag does not help it here.
         for (CCreatureStats* s : {&w.c->m_derivedStats, &w.c->m_tempStats}) s->m_spellTypeDisabled[3] = 1;
       }},
      {"priest level 9 is looked up at level 7", 0x4031, 0, "SPPRHIGH", 1,
       [](CreatureWorld& w) { w.Memorize(true, 7, Memorized("SPPRHIGH", true)); }},
      {"a level below 1 finds no list", 0x4031, 0, "SPINLOW", 0,
       [](CreatureWorld& w) {
         // The entry is present and ready, so the 0 comes from the level 0 in the spell's record.
         w.c->m_memorizationInnate = std::make_unique<CCreatureFileMemorizedSpellLevel>();
         w.c->m_memorizationInnate->m_spells.push_back(Memorized("SPINLOW", true));
       }},
      {"an innate spell of level 3 uses the one innate list", 0x4031, 0, "SPINONE", 1,
       [](CreatureWorld& w) {
         // The record says level 3, yet the entry is found, because innate spells are not split by
         // level.
         w.c->m_memorizationInnate = std::make_unique<CCreatureFileMemorizedSpellLevel>();
         w.c->m_memorizationInnate->m_spells.push_back(Memorized("SPINONE", true));
       }},
      {"blocked: not memorised for casting", 0x4031, 0, "SPWI104", 0, knownBlocked},
      {"blocked, but known", 0x4102, 0, "SPWI104", 1, knownBlocked},
      {"known by number", 0x4102, 2104, "", 1, knownBlocked},
      {"not known", 0x4102, 0, "SPWIFREE", 0, knownBlocked},
      {"some entry ready", 0x4032, 0, "", 1, free2},
      {"only spent entries", 0x4032, 0, "", 0,
       [](CreatureWorld& w) { w.Memorize(true, 3, Memorized("SPWISPNT", false)); }},
  });
}

TEST(CreatureSpellTriggers, APartyMemberWithTheSpellMemorised) {
  CreatureWorld w;
  w.game.m_nPartySize = 1;
  w.game.m_portraitOrder[0] = w.c->m_id;
  CScriptTrigger t(0x40DA, 2104);
  // The target asks, though it is the creature that will hold the spell: the answer comes from the
  // party's portrait order, not from the asker's own lists.
  EXPECT_EQ(w.target->TestStatusTrigger(t), 0);
  w.Memorize(false, 1, Memorized("SPWI104", true));
  EXPECT_EQ(w.target->TestStatusTrigger(t), 1);
  w.game.m_portraitOrder[0] = 9999;  // a lost member ends the test
  EXPECT_EQ(w.target->TestStatusTrigger(t), 0);
}

TEST(CreatureWeaponTriggers, UsableReadyAndInReach) {
  // Slots used here: 9 is the off hand, 10 the fist, 11 and 12 are quivers, 34 is the magic slot
  // and 35 to 38 are weapon slots. The item is made inside the inner function, so each world gets
  // a fresh one.
  auto wield = [](int32_t slot, const char* name, uint16_t uses = 0, uint16_t ability = 0) {
    return [=](CreatureWorld& w) {
      w.c->m_equipment[slot] = Item(name, uses);
      w.Select(slot, ability);
    };
  };
  // The target moves onto the creature's own row, so the number is the plain distance in cells: 3
  // puts it at x 216, 48 points away.
  auto farTarget = [](int32_t cells) {
    return [=](CreatureWorld& w) { w.target->m_pos = {8 + 16 * (10 + cells), 6 + 12 * 10}; };
  };
  auto both = [](std::function<void(CreatureWorld&)> a, std::function<void(CreatureWorld&)> b) {
    return [=](CreatureWorld& w) {
      a(w);
      b(w);
    };
  };
  // Reach is tested on both sides of its limit: the dart hits at 7 cells and not at 8. At 6 cells
  // it would reach, so the 0 there comes from the wall in cell 13, between cells 10 and 16. The
  // arrow's own range is 2 and the bow's 10, so a hit at 12 cells needs the bow's.
  RunCases({
      {"a sword is usable", 0x4058, 0, "", 1, wield(35, "T5SWORD")},
      {"a bow's launcher entry is not", 0x4058, 0, "", 0, wield(35, "T5BOW")},
      {"returning charges all spent", 0x4058, 0, "", 0, wield(15, "T5WAND", 0)},
      {"returning charges left", 0x4058, 0, "", 1, wield(15, "T5WAND", 2)},
      {"an empty fist", 0x4058, 0, "", 0, [](CreatureWorld& w) { w.Select(10); }},
      {"a saved slot outside the inventory is the fist", 0x4058, 0, "", 1,
       [](CreatureWorld& w) {
         // An empty fist answers 0 in the row above, so the sword in slot 10 is what shows that
         // slot 200 fell back to the fist.
         w.c->m_equipment[10] = Item("T5SWORD");
         w.Select(200);
       }},
      {"an ability that is not there", 0x4058, 0, "", 0, wield(35, "T5SWORD", 0, 3)},
      {"diagonal neighbour: range 1 reaches 2", 0x4063, 0, "", 1, wield(35, "T5SWORD"), true},
      {"three cells with the bodies' allowance", 0x4063, 0, "", 1, both(wield(35, "T5SWORD"), farTarget(3)), true},
      {"four cells are too far", 0x4063, 0, "", 0, both(wield(35, "T5SWORD"), farTarget(4)), true},
      {"a ranged weapon counts cells squared", 0x4063, 0, "", 1, both(wield(35, "T5DART"), farTarget(7)), true},
      {"past its reach", 0x4063, 0, "", 0, both(wield(35, "T5DART"), farTarget(8)), true},
      {"the launcher's reach counts", 0x4063, 0, "", 1,
       both(both(wield(11, "T5ARROW", 20), [](CreatureWorld& w) { w.c->m_equipment[36] = Item("T5BOW"); }),
            farTarget(12)),
       true},
      {"a wall between", 0x4063, 0, "", 0,
       both(both(wield(35, "T5DART"), farTarget(6)),
            [](CreatureWorld& w) { w.b.SetTerrainAt(8 + 16 * 13, 6 + 12 * 10, 0); }),
       true},
      {"a dart in a weapon slot is ready", 0x40F8, 0, "", 1,
       [](CreatureWorld& w) { w.c->m_equipment[37] = Item("T5DART"); }},
      {"arrows need a bow", 0x40F8, 0, "", 0, [](CreatureWorld& w) { w.c->m_equipment[12] = Item("T5ARROW", 20); }},
      {"arrows with a bow", 0x40F8, 0, "", 1,
       [](CreatureWorld& w) {
         w.c->m_equipment[12] = Item("T5ARROW", 20);
         w.c->m_equipment[38] = Item("T5BOW");
       }},
      {"the magic slot blocks it", 0x40F8, 0, "", 0,
       [](CreatureWorld& w) {
         // The same dart alone in slot 37 answers 1 above; the item in slot 34 makes the
         // difference.
         w.c->m_equipment[37] = Item("T5DART");
         w.c->m_equipment[34] = Item("T5WAND", 1);
       }},
  });
}

TEST(CreatureWeaponTriggers, ACursedReadyWeaponBecomesIdentified) {
  CreatureWorld w;
  w.c->m_equipment[35] = Item("T5CURSE", 0, 0);
  // This dart would count as ready by itself, so the 0 below comes from the cursed weapon in the
  // selected slot.
  w.c->m_equipment[37] = Item("T5DART");
  w.Select(35);
  EXPECT_EQ(w.c->TestStatusTrigger(CScriptTrigger(0x40F8, 0)), 0);
  // Asking the trigger changes the item: it went in with flags 0 and now carries the identified
  // bit.
  EXPECT_NE(w.c->m_equipment[35]->GetFlags() & 1, 0u);
}

TEST(CreatureWeaponTriggers, ResistancesImmunitiesAndTurning) {
  // Both hands start out fully resisted, and each row then opens one of them. With n1 of 1 only
  // the main hand is asked, with 3 the off hand too. A resistance of 99 already lets a weapon
  // past.
  auto hands = [](CreatureWorld& w) {
    w.c->m_equipment[35] = Item("T5SWORD");  // damage type 3: statistic 21
    w.c->m_equipment[9] = Item("T5DAGGER");  // damage type 1: statistic 23
    w.Select(35);
    w.Stat(*w.target, 21, 100);
    w.Stat(*w.target, 23, 100);
  };
  auto with = [&](std::function<void(CreatureWorld&)> more) {
    return [=](CreatureWorld& w) {
      // The common set-up must run first, or it would put back to 100 the resistance a row has
      // just lowered.
      hands(w);
      more(w);
    };
  };
  // The kind is compared with the item type: 20 stops the sword, while the dagger of type 16 still
  // gets through.
  auto immuneTo = [](uint16_t kind) {
    return [=](CreatureWorld& w) {
      CWeaponDescriptor d;
      d.kind = kind;
      for (CCreatureStats* s : {&w.target->m_derivedStats, &w.target->m_tempStats}) s->m_weaponImmunities.push_back(d);
    };
  };
  // Statistic 55 is the creature's turning strength and 34 the target's level. With 5 against 4,
  // an n1 of 1 still succeeds and 2 fails, so the two rows sit on either side of the limit.
  auto turning = [](int32_t turn, int32_t level) {
    return [=](CreatureWorld& w) {
      w.Stat(*w.c, 55, turn);
      w.Stat(*w.target, 34, level);
    };
  };
  RunCases({
      {"resistance 100 on both hands", 0x40F2, 3, "", 0, hands, true},
      {"the off hand gets past", 0x40F2, 3, "", 1, with([](CreatureWorld& w) { w.Stat(*w.target, 23, 99); }), true},
      {"but is not asked", 0x40F2, 1, "", 0, with([](CreatureWorld& w) { w.Stat(*w.target, 23, 99); }), true},
      {"the main hand gets past", 0x40F2, 1, "", 1, with([](CreatureWorld& w) { w.Stat(*w.target, 21, 0); }), true},
      {"no immunity", 0x40EC, 1, "", 1, hands, true},
      {"immune to swords", 0x40EC, 1, "", 0, with(immuneTo(20)), true},
      {"the dagger still gets past", 0x40EC, 3, "", 1, with(immuneTo(20)), true},
      {"turning reaches the level", 0x40F6, 1, "", 1, turning(5, 4), true},
      {"turning one short", 0x40F6, 2, "", 0, turning(5, 4), true},
      {"only the undead", 0x40F6, 0, "", 0,
       [&](CreatureWorld& w) {
         // Strength 5 against level 1 leaves ample room, so the 0 can only come from the changed
         // general kind.
         turning(5, 1)(w);
         w.target->m_liveTypeAI.m_General = 1;
       },
       true},
  });
}

TEST(CreatureStatusTriggers, TheStoredInteractionPartner) {
  CreatureWorld w;
  // The trigger's specifier is the pattern: here the allegiance 200 of the
  // target, then 2 of the creature itself.
  CScriptTrigger t(0x4062, 0);
  t.m_object.m_EnemyAlly = 200;
  w.c->m_recordedObject19 = w.target->GetObjectSpec();
  EXPECT_EQ(AskChecked(*w.c, t), 1);
  // The stored partner is still the target with allegiance 200, so a pattern of 2 does not match
  // it.
  t.m_object.m_EnemyAlly = 2;
  EXPECT_EQ(AskChecked(*w.c, t), 0);
  // An object function stored: resolved in place, to the creature itself.
  w.c->m_recordedObject19 = CScriptObjectSpec::ANYONE;
  w.c->m_recordedObject19.SetIdentifiers(1, 0, 0, 0, 0);
  // The pattern is still 2, which failed for the target; it matches now because the stored
  // function leads to the creature, whose allegiance is 2.
  EXPECT_EQ(AskChecked(*w.c, t), 1);
  // The resolved creature is written back into the stored field, so asking the trigger changes the
  // creature's record.
  EXPECT_EQ(w.c->m_recordedObject19.m_Instance, w.c->m_id);
}

}  // namespace
}  // namespace vortan::testing
