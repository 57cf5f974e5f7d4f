// Inventory and quick buttons: unequipping weapon slots, finding and counting items, launcher buttons, use counts and the fist's button.
#include <gtest/gtest.h>

#include "creature/StateFixture.h"
#include "net/NetMessageAddEffect.h"

namespace vortan::testing {
namespace {

// Despite the name this builds any item record, including the rock, arrows and wand, from a JSON
// spec and attaches it under resource type 1005.
void AttachWeapon(const std::string& name, const std::string& spec) {
  AttachBytes(name, 1005, GenerateRecord("weapon", spec));
}

// Items shared by the tests below. C6ARROW has two launcher abilities and C6ARRWF one, so that a
// button list can be told apart by ability as well as by slot.
struct InventoryWorld : StateWorld {
  InventoryWorld() {
    AttachWeapon("C6BLADE", R"({"type": 20, "abilities": [{"type": 1, "location": 1}]})");
    AttachWeapon("C6ROCK", R"({"type": 1})");
    AttachWeapon("C6ARROW", R"({"type": 5, "max_stack": 40, "abilities": [{"type": 2, "location": 1,
        "launcher": 1, "icon": "IARROW"}, {"type": 2, "location": 1, "launcher": 1, "icon": "IARROWB"}]})");
    AttachWeapon("C6ARRWF", R"({"type": 5, "max_stack": 40, "abilities": [{"type": 2, "location": 1,
        "launcher": 1, "icon": "IARROWF"}]})");
    AttachWeapon("C6BOW", R"({"type": 15, "icon": "IBOW", "abilities": [{"type": 4, "location": 1}]})");
    AttachWeapon("C6FISTI", R"({"type": 28, "abilities": [{"type": 1, "location": 1, "icon": "IFIST"}]})");
  }
  // Puts an item straight into a slot without going through EquipItem; a null name empties the
  // slot. The fields derived from the equipment must be synced afterwards, since the slot was
  // changed behind the creature's back.
  static void Hold(CGameSprite& c, int slot, const char* item, uint16_t count = 0) {
    c.m_equipment[slot].reset(item ? new CItemInstance(CResRef(item), count, count, 0, 0, 0) : nullptr);
    c.SyncItemFields();
  }
};

TEST(CreatureInventory, UnequippingAWeaponSlotFallsBackToTheFistOnlyWhenSelected) {
  InventoryWorld w;
  StateCreature* c = w.MakeState();
  InventoryWorld::Hold(*c, 10, "C6FISTI");
  InventoryWorld::Hold(*c, 35, "C6BLADE");
  InventoryWorld::Hold(*c, 36, "C6BLADE");
  c->m_selectedWeapon = 35;
  // Slot 36 is not the selected one, so taking its item off must leave the selection at 35.
  c->UnequipItem(36, false);
  EXPECT_EQ(c->m_selectedWeapon, 35);
  c->UnequipItem(35, false);
  EXPECT_EQ(c->m_selectedWeapon, CGameSprite::kSlotFist);
  // Slots outside the inventory are refused.
  c->EquipItem(39, false);
  // No expectation follows these calls; the test passes if they return without reaching outside
  // the slot array.
  c->UnequipItem(-1, false);
  c->RemoveItemFromSlot(40, false);
}

TEST(CreatureInventory, FindingAndCountingItems) {
  InventoryWorld w;
  StateCreature* c = w.MakeState();
  InventoryWorld::Hold(*c, 3, "C6ROCK");
  InventoryWorld::Hold(*c, 20, "C6ROCK");
  InventoryWorld::Hold(*c, 36, "C6ROCK");
  InventoryWorld::Hold(*c, 11, "C6ARROW", 20);
  c->m_selectedWeapon = 35;
  // The lower-case name matches as well, and the second argument is a zero-based ordinal among the
  // matches: 0 gives slot 3, 1 gives slot 20.
  EXPECT_EQ(c->FindItemSlot(CResRef("c6rock"), 0, false, false), 3);
  EXPECT_EQ(c->FindItemSlot(CResRef("C6ROCK"), 1, false, false), 20);
  // The third argument changes which slots are searched, so the second match moves from slot 20 to
  // 36. Adding the fourth narrows the search until no second match is left.
  EXPECT_EQ(c->FindItemSlot(CResRef("C6ROCK"), 1, true, false), 36);
  EXPECT_EQ(c->FindItemSlot(CResRef("C6ROCK"), 1, true, true), -1);
  // Three rocks have ordinals 0 to 2, so 3 runs past the last match and gives -1.
  EXPECT_EQ(c->FindItemSlot(CResRef("C6ROCK"), 3, false, false), -1);
  EXPECT_EQ(c->CountItems(CResRef("C6ARROW")), 20);
  // A stack counts by its size, 20 arrows above, but each rock counts as one although it is held
  // with a count of 0.
  EXPECT_EQ(c->CountItems(CResRef("C6ROCK")), 3);
  int32_t count = 0, size = 0;
  c->CountBackpackItems(count, size);
  // Of the four filled slots just one lies in the backpack, whose size is reported as 16 whether
  // its slots are filled or not.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(size, 16);
}

TEST(CreatureQuickButtons, ABowOffersTheArrowsOfEveryQuiver) {
  InventoryWorld w;
  StateCreature* c = w.MakeState();
  InventoryWorld::Hold(*c, 35, "C6BOW");
  InventoryWorld::Hold(*c, 11, "C6ARROW", 20);
  InventoryWorld::Hold(*c, 13, "C6ARRWF", 5);
  auto list = c->GetItemButtonList(35, 1, 0xFFFF);
  ASSERT_TRUE(list);
  // One button per arrow ability: two from the stack in slot 11 and one from slot 13, in slot
  // order.
  ASSERT_EQ(list->size(), 3u);
  const CResRef icons[3] = {CResRef("IARROW"), CResRef("IARROWB"), CResRef("IARROWF")};
  const uint16_t slots[3] = {11, 11, 13};
  for (size_t i = 0; i < 3; ++i) {
    // The button names the bow but carries the slot, icon and count of the ammunition, so both
    // items can be found from it.
    EXPECT_EQ((*list)[i].m_resource, CResRef("C6BOW"));
    EXPECT_EQ((*list)[i].m_slot, slots[i]);
    EXPECT_EQ((*list)[i].m_icon, icons[i]);
    EXPECT_EQ((*list)[i].m_launcherIcon, CResRef("IBOW"));
    EXPECT_EQ((*list)[i].m_kind, 2);
  }
  EXPECT_EQ((*list)[0].m_count, 20);
  EXPECT_EQ((*list)[2].m_count, 5);
  // A slot outside the inventory gives a null list, not an empty one.
  EXPECT_EQ(c->GetItemButtonList(39, 1, 0xFFFF), nullptr);
}

TEST(CreatureQuickButtons, AnEmptyWeaponSlotOffersTheFist) {
  InventoryWorld w;
  StateCreature* c = w.MakeState();
  InventoryWorld::Hold(*c, 10, "C6FISTI");
  CButtonData b;
  // Quick weapon 1 stands for slot 36, which is still empty here, so the fist in slot 10 fills the
  // button.
  c->GetQuickWeaponButton(1, b);
  EXPECT_EQ(b.m_slot, 10);
  EXPECT_EQ(b.m_icon, CResRef("IFIST"));
  InventoryWorld::Hold(*c, 36, "C6BLADE");
  CButtonData blade;
  c->GetQuickWeaponButton(1, blade);
  EXPECT_EQ(blade.m_slot, 36);
  CButtonData untouched;
  c->GetQuickWeaponButton(4, untouched);
  // Index 4 is out of range and the button keeps its default kind, 0xFFFF, which marks an empty
  // button.
  EXPECT_EQ(untouched.m_kind, 0xFFFF);
}

TEST(CreatureQuickButtons, UseCountsEmptyWeaponsAtZeroAndSpellsOnlyWhenAsked) {
  InventoryWorld w;
  StateCreature* c = w.MakeState();
  // Counts change only for a creature that is global or listed; without this the updates below
  // would do nothing, as the last case shows.
  c->m_bGlobal = 1;
  CButtonData weapon;
  weapon.m_kind = 2, weapon.m_slot = 35, weapon.m_index = 0, weapon.m_count = 1;
  c->SetQuickWeaponButton(0, weapon);
  CButtonData spell;
  spell.m_kind = 1, spell.m_resource = CResRef("C6SPELL"), spell.m_count = 1;
  c->m_quickSpells[0] = spell;
  c->UpdateQuickButtonUses(weapon, -1, false, false);
  // The count went from 1 to 0, and a weapon button is emptied at zero without the last argument
  // being set.
  EXPECT_EQ(c->m_quickWeapons[0].m_kind, 0xFFFF);
  CButtonData otherSpell = spell;
  otherSpell.m_resource = CResRef("C6OTHER");
  // Same kind but another resource: spell buttons are matched by name, so the count stays at 1.
  c->UpdateQuickButtonUses(otherSpell, -1, false, false);
  EXPECT_EQ(c->m_quickSpells[0].m_count, 1);
  c->UpdateQuickButtonUses(spell, -1, false, false);
  // At zero the spell keeps its button with a count of 0; only the call with the last argument
  // true empties it.
  EXPECT_EQ(c->m_quickSpells[0].m_kind, 1);
  EXPECT_EQ(c->m_quickSpells[0].m_count, 0);
  c->UpdateQuickButtonUses(spell, -1, false, true);
  EXPECT_EQ(c->m_quickSpells[0].m_kind, 0xFFFF);
  // Indices from outside are refused.
  c->SetQuickWeaponButton(4, weapon);
  c->SetQuickItemButton(-1, weapon);
  c->UseQuickItemButton(3, false);
  // A creature neither global nor listed keeps its counts.
  StateCreature* d = w.MakeState();
  d->SetQuickWeaponButton(0, weapon);
  d->UpdateQuickButtonUses(weapon, -1, false, false);
  EXPECT_EQ(d->m_quickWeapons[0].m_count, 1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// A spell on the caster, from the spell list or the special abilities
// (an innate spell's button is a spell button), is cast: action 31 naming
// the spell, aimed at the creature itself; a preview queues nothing.
TEST(CreatureQuickButtons, ASpellOnTheCasterQueuesItsCastAtTheCreature) {
  InventoryWorld w;
  CButtonData spell;
  spell.m_kind = 1, spell.m_resource = CResRef("C6SELF"), spell.m_targetType = 5, spell.m_count = 1;
  for (const bool special : {false, true}) {
    SCOPED_TRACE(special ? "special" : "spell list");
    // A new creature for each round, so the action queued through the spell list cannot be counted
    // again for the special ability.
    StateCreature* c = w.MakeState();
    if (special) c->UseSpecialButton(spell, true);
    else c->UseSpellButton(spell, true);
    CScriptAction current;
    std::vector<CScriptAction> queue;
    c->GetActionsForDisplay(current, queue);
    EXPECT_TRUE(queue.empty());
    if (special) c->UseSpecialButton(spell, false);
    else c->UseSpellButton(spell, false);
    c->GetActionsForDisplay(current, queue);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_id, 31);
    EXPECT_STREQ(static_cast<const char*>(queue[0].m_string1), "C6SELF");
    EXPECT_EQ(queue[0].m_target.m_Instance, c->m_id);
  }
}

TEST(CreatureQuickButtons, UsingAnItemAbilityAtOnceDeliversOnlyKnownTargets) {
  InventoryWorld w;
  AttachWeapon("C6WAND", R"({"type": 35, "abilities": [{"type": 3, "location": 3, "max_charges": 5, "depletion": 3,
      "effects": [{"opcode": 17, "target": 1, "param1": 4}, {"opcode": 17, "target": 0},
                  {"opcode": 17, "target": 12}]}]})");
  StateCreature* c = w.MakeState();
  InventoryWorld::Hold(*c, 15, "C6WAND", 2);
  // Setting up the creature may already have queued messages; clearing them lets the counts below
  // start from zero.
  w.queue.kinds.clear();
  w.queue.pending.clear();
  c->UseItemAbilityNow(CResRef("C6WAND"), 15, 0);
  // One effect goes to the creature; the two without a delivery are deleted.
  EXPECT_EQ(w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype), 1);
  // One use is taken from the 2 the wand was held with, however many of its effects were
  // delivered.
  EXPECT_EQ(c->m_equipment[15]->GetUsageCount(0), 1);
  // A spent item that stays: the feedback and nothing more.
  c->m_equipment[15]->SetUsageCount(0, 0);
  c->UseItemAbilityNow(CResRef("C6WAND"), 15, 0);
  // The queue was not cleared, so the total staying at 1 means the spent wand sent no further
  // effect.
  EXPECT_EQ(w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype), 1);
  EXPECT_EQ(c->m_stateFeedbackLog, std::vector<int32_t>{65});
  // Another name, slot or ability: nothing.
  c->UseItemAbilityNow(CResRef("C6OTHER"), 15, 0);
  c->UseItemAbilityNow(CResRef("C6WAND"), 39, 0);
  c->UseItemAbilityNow(CResRef("C6WAND"), 15, 1);
  EXPECT_EQ(c->m_stateFeedbackLog.size(), 1u);
}

TEST(CreatureInventory, RemovingAnItemRespectsTheNoRemoveFlagWhenAsked) {
  InventoryWorld w;
  // The flag is 0x1000000 written in decimal, as JSON has no hexadecimal numbers.
  AttachWeapon("C6CURSE", R"({"type": 1, "flags": 16777216})");
  StateCreature* c = w.MakeState();
  InventoryWorld::Hold(*c, 2, "C6CURSE");
  // With true the flag is respected and the item stays; the same call with false ignores it and
  // empties the slot.
  c->RemoveItemFromSlot(2, true);
  EXPECT_TRUE(c->m_equipment[2]);
  c->RemoveItemFromSlot(2, false);
  EXPECT_FALSE(c->m_equipment[2]);
}

}  // namespace
}  // namespace vortan::testing
