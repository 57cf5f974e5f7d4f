// Item use and equip checks: class, race, alignment, kit, level and abilities, the slot rules, exclusions and the equipment swap.
#include <cstring>
#include <memory>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "creature/ItemCheckSeam.h"
#include "rules/records/ItemSeams.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "game/GameRulesAccess.h"
#include "game/GameServices.h"
#include "game/ItemMoves.h"
#include "game/ItemStacks_local.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

using vortan::detail::IsStackable;
using vortan::detail::Quantity;
using vortan::detail::SameStack;

// Decides whether a creature may use an item or hold it in a slot, and carries out the exchange
// between hand and slot. PassesUseTests is the base, CanUseItem adds the override by statistic
// 191, and CanEquipItemInSlot adds the slot rules and the barred lists. SwapEquipmentSlotItem uses
// the same helpers in its own order with finer reasons, and moves no item until its tests have
// passed. Reasons come back through strref, which the CMerGame checks first set to 0xFFFFFFFF.
constexpr uint32_t kRefused = 0xF00029;
constexpr uint32_t kBadSlot = 0xF00028;
constexpr uint32_t kNoMember = 0xF00047;
constexpr uint32_t kWrongSlot = 0xF0004B;
constexpr uint32_t kStateDead = 0x800;

// A nonzero kAnyUse excuses a failed use test; the slot rules and the barred lists do not look at
// it.
enum StatId : int32_t { kStr = 36, kStrBonus = 37, kInt = 38, kWis = 39, kDex = 40, kCon = 41, kCha = 42, kAnyUse = 191 };
enum ItemFlag : uint32_t { kCritical = 0x1, kTwoHanded = 0x2, kMovable = 0x4, kCursed = 0x10 };
// Tested against GetFlags() of the single item, whereas the ItemFlag values above are tested
// against GetItemFlags(). The two sets of bits must not be mixed.
constexpr uint32_t kCannotTakeOut = 0x8;  // instance flag

using vortan::detail::ExchangeSlotItem;
using vortan::detail::SlotItem;
int32_t Stat(CGameSprite& c, int32_t id) { return c.GetLiveStats().GetStat(id); }

// Used for slot 9 as well as slots 35 to 38, so a type added here changes both.
bool IsWeaponType(uint16_t t) { return (t >= 16 && t <= 27) || t == 29 || t == 30; }

// Whether any ability of the item is of that kind (2 ranged, 4 launcher).
bool HasAbilityKind(CItemInstance& item, uint8_t kind) {
  // The kind is the first byte of an ability; a null ability counts as no match.
  for (int32_t i = 0; i < item.GetAbilityCount(); ++i)
    if (const uint8_t* a = item.GetAbility(i); a != nullptr && a[0] == kind) return true;
  return false;
}

// The race bits of the usability mask and the race each bars.
constexpr struct {
  uint32_t bit;
  uint8_t race;
} kRaceBits[] = {{0x00800000, 2}, {0x01000000, 4}, {0x02000000, 3}, {0x04000000, 5},
                 {0x08000000, 1}, {0x10000000, 6}, {0x80000000, 7}};

// The ITEM_USE rows of the item, against the creature's script name.
bool ItemUseRefuses(CGameRules& rules, CItemInstance* item, CGameSprite& c, std::initializer_list<int32_t> flags,
                    bool equipmentSlot, bool handEmpty, uint32_t& strref) {
  // Only a row whose flag is in the flags list can refuse, so the caller picks which kinds apply
  // to the item in the slot and to the one in hand. strref is written on a refusal only.
  if (item == nullptr) return false;
  const CString row = item->GetResRef().ToString();
  const int32_t flag = rules.GetItemUseFlag(row);
  bool listed = false;
  for (int32_t f : flags) listed = listed || f == flag;
  if (!listed) return false;
  const char* name = reinterpret_cast<const char*>(c.m_scriptName);
  // The length is bounded by the array size, so a name that fills the whole field without a
  // terminating zero is still read correctly.
  const CString script(name, int(strnlen(name, sizeof c.m_scriptName)));
  const bool same = script.CompareNoCase(rules.GetItemUseUser(row).GetString()) == 0;
  bool refuse = false;
  // In slot 9, flag 2 refuses everyone but the named user and flag 6 refuses just that user. Flags
  // 5 and 7 are the same pair for the other slots, 1 bars the user anywhere, 3 bars everyone, and
  // 4 refuses only when the hand is empty.
  switch (flag) {
    case 1: refuse = same; break;
    case 2: refuse = equipmentSlot && !same; break;
    case 3: refuse = true; break;
    case 4: refuse = equipmentSlot && handEmpty; break;
    case 5: refuse = !equipmentSlot && !same; break;
    case 6: refuse = equipmentSlot && same; break;
    case 7: refuse = !equipmentSlot && same; break;
    default: break;
  }
  if (refuse) strref = uint32_t(rules.GetItemUseStrref(row));
  return refuse;
}

// Slots 15 to 34 are the ones that do not count as equipment: 14 and 35 give true, 15 and 34
// false.
bool IsEquipmentSlot(int32_t slot) { return slot < 15 || slot > 34; }

}  // namespace

namespace vortan {
// The ITEM_USE rows a swap tests, for the item moves of the backpack.
bool ItemUseRefusesForSlot(CGameRules& rules, CItemInstance* slotItem, CItemInstance* hand, CGameSprite& c,
                           int32_t slot, bool backpack, uint32_t& strref) {
  const bool equipment = IsEquipmentSlot(slot);
  // An empty hand means the item is being taken out, which flag 4 refuses in an equipment slot;
  // replacing the item with another passes that flag.
  bool refused = ItemUseRefuses(rules, slotItem, c, {1, 3, 4}, equipment, hand == nullptr, strref);
  // The |= runs this test even after the first one refused, so when both refuse, strref holds the
  // reason for the item in hand.
  refused |= ItemUseRefuses(rules, hand, c, backpack ? std::initializer_list<int32_t>{5, 7}
                                                     : std::initializer_list<int32_t>{2, 6},
                            equipment, false, strref);
  return refused;
}
}  // namespace vortan

CGameSprite* CMerGame::GetPartyCreature(int32_t index) const {
  // The index is a position in the portrait order, checked against the party size and the array
  // bound. Callers have to handle null, which also comes back when the creature cannot be
  // resolved.
  if (index < 0 || index >= m_nPartySize || index >= kPartySlots) return nullptr;
  return vortan::ResolveCreature(m_portraitOrder[index]);
}

void CMerGame::AddDeferredItem(CItemInstance* item) {
  if (item != nullptr) m_deferredItems.emplace_back(item);
}

uint32_t CMerGame::GetClassUsabilityBit(uint8_t cls, uint32_t mask, uint32_t flags) {
  // The mask lists who may not use the item, so a nonzero result means barred. A class outside the
  // switch leaves bits at 0 and is never barred.
  uint32_t bits = 0;
  switch (cls) {
    case 1: case 19: bits = 0x40000; break;
    case 2: bits = 0x800; break;
    case 3: bits = 0x80; break;
    case 4: bits = 0x400000; break;
    case 5: bits = 0x40; break;
    // With flag 0x200 this class also answers to 0x800, the bit of class 2, so an item that bars
    // class 2 bars it too. Classes 12 and 18 do the same under flag 0x400.
    case 6: bits = 0x100000 | ((flags & 0x200) ? 0x800 : 0); break;
    case 7: bits = 0x2000; break;
    case 8: bits = 0x4000; break;
    case 9: bits = 0x20000; break;
    case 10: bits = 0x10000; break;
    case 11: case 21: bits = 0x40000000; break;
    case 12: bits = 0x200000 | ((flags & 0x400) ? 0x800 : 0); break;
    case 13: bits = 0x80000; break;
    case 14: bits = 0x100; break;
    case 15: bits = 0x200; break;
    case 16: bits = 0x1000; break;
    case 17: bits = 0x8000; break;
    case 18: bits = 0x400 | ((flags & 0x400) ? 0x800 : 0); break;
    case 20: bits = 0x20000000; break;
    default: break;
  }
  return mask & bits;
}

int32_t CMerGame::CanClassUseItem(CItemInstance* item, uint8_t cls, uint8_t first, uint8_t second,
                                  int32_t secondActive, uint32_t& strref, uint32_t flags) {
  strref = 0xFFFFFFFFu;
  if (item == nullptr) return 1;
  const uint32_t mask = item->GetUsability();
  auto barred = [&](uint8_t c) { return GetClassUsabilityBit(c, mask, flags) != 0; };
  bool allowed;
  // An equal pair means a single class, and only cls counts. With two classes, cls must still be
  // free, but a barred first class is excused once the second is active.
  if (first == second)
    allowed = !barred(cls);
  else
    allowed = !barred(cls) && (!barred(first) || secondActive != 0);
  if (!allowed) strref = kRefused;
  return allowed ? 1 : 0;
}

namespace {

// Steps 1 to 4 and the class test of CanUseItem; `minimums` adds the level
// and ability tests of step 5. 1 allowed.
bool PassesUseTests(CMerGame& game, CGameSprite& c, CItemInstance& item, bool minimums) {
  bool failed = false;
  // GetNext moves p on, which is why the loop head has no step. p has to be advanced before the
  // entry is judged.
  for (POSITION p = item.GetUsabilityEffects().GetHeadPosition(); p != nullptr;) {
    auto* e = static_cast<CActiveEffect*>(item.GetUsabilityEffects().GetNext(p));
    if (e != nullptr && !vortan::GetItemCheckServices().UsabilityEffectAccepts(*e, c)) failed = true;
  }
  const CScriptObjectSpec& spec = c.GetAIType();
  const uint32_t mask = item.GetUsability();
  if (!CGameRules::IsAlignmentAllowedByMask(mask, spec.m_Alignment)) failed = true;
  for (const auto& r : kRaceBits) {
    if ((mask & r.bit) == 0 || spec.m_Race != r.race) continue;
    failed = true;
    if (r.race == 7) return false;
  }
  if (failed) return false;
  // One bit shared by the item's kit mask and the creature's kit is enough to refuse.
  if ((item.GetKitUsability() & c.GetKit()) != 0) return false;
  // The swap passes false here and tests the minimums itself, because it gives a separate reason
  // for each.
  if (minimums) {
    const CCreatureStats& s = c.GetLiveStats();
    if (uint8_t(s.GetAverageLevel(spec.m_Class)) < item.GetMinLevel()) failed = true;
    const struct {
      int32_t stat;
      uint8_t min;
    } mins[] = {{kStr, item.GetMinStrength()},     {kStrBonus, item.GetMinStrengthBonus()},
                {kInt, item.GetMinIntelligence()}, {kDex, item.GetMinDexterity()},
                {kWis, item.GetMinWisdom()},       {kCon, item.GetMinConstitution()},
                {kCha, item.GetMinCharisma()}};
    // Reaching the minimum is enough: 9 against a minimum of 9 passes, 8 fails.
    for (const auto& m : mins)
      if (int16_t(Stat(c, m.stat)) < int16_t(m.min)) failed = true;
    if (failed) return false;
  }
  uint8_t first = 0, second = 0;
  spec.GetClassPair(first, second);
  // For a single class the value has no effect, since CanClassUseItem does not read it when the
  // pair is equal.
  const int32_t secondActive = first != second ? (spec.IsClass(second, 1) ? 1 : 0) : 1;
  // The reason is dropped because the callers set their own.
  uint32_t ignored = 0;
  return game.CanClassUseItem(&item, spec.m_Class, first, second, secondActive, ignored, c.m_dwFlags) != 0;
}

}  // namespace

int32_t CMerGame::CanUseItem(CGameSprite& c, CItemInstance* item, uint32_t& strref) {
  strref = 0xFFFFFFFFu;
  if (item == nullptr) return 1;
  // The minimums are included, so statistic 191 here also excuses a level or ability that is too
  // low. SwapEquipmentSlotItem excuses only the tests that come before the minimums.
  if (PassesUseTests(*this, c, *item, true)) return 1;
  strref = kRefused;
  // Statistic 191 lets the creature use anything; the reason stays.
  return Stat(c, kAnyUse) != 0 ? 1 : 0;
}

int32_t CMerGame::CanPartyMemberUseItem(int16_t index, CItemInstance* item, uint32_t& strref, int32_t flag) {
  (void)flag;
  strref = 0xFFFFFFFFu;
  CGameSprite* c = GetPartyCreature(index);
  if (c == nullptr) {
    strref = kNoMember;
    return 0;
  }
  if (CanUseItem(*c, item, strref) == 0) return 0;
  // Takes the reason of the barred list, which is not passed on; strref stays as CanUseItem left
  // it.
  uint32_t barred = 0;
  if (item != nullptr && vortan::GetItemCheckServices().FindBarredItemType(*c, item->GetItemType(), barred)) return 0;
  return 1;
}

namespace {

// The type rule of a slot as the slot check has it; false with the strref.
bool SlotAccepts(CMerGame& game, CGameSprite& c, int16_t slot, CItemInstance& item, uint32_t& strref) {
  const uint16_t t = item.GetItemType();
  const int32_t typeSlot = game.m_rules.GetItemTypeSlot(t);
  const CGameSpriteEquipment& slots = c.m_equipment;
  // Either the built-in type or the slot from the item type table is enough. The table can
  // therefore add types to a slot, but not take the built-in one away.
  auto plain = [&](uint16_t type, int32_t s) {
    if (t == type || typeSlot == s) return true;
    strref = kWrongSlot;
    return false;
  };
  switch (slot) {
    case 0: return plain(1, 0);
    case 1: return plain(2, 1);
    case 2: return plain(3, 2);
    case 3: return plain(4, 3);
    case 4: return plain(32, 4);
    case 5: return plain(6, 5);
    case 6: return plain(7, 6);
    case 7:
    case 8:
      if (t == 10 || typeSlot == 7 || typeSlot == 8) return true;
      strref = kWrongSlot;
      return false;
    case 9: {
      const bool weapon = IsWeaponType(t);
      if (t != 12 && !weapon) return (strref = kWrongSlot), false;
      if (weapon) {
        if (item.GetItemFlags() & kTwoHanded) return (strref = 0xF00013), false;
        if (HasAbilityKind(item, 2) || HasAbilityKind(item, 4)) return (strref = 0xF00042), false;
      }
      // A two-handed item in one of these slots rules out anything in slot 9. One with a ranged or
      // launcher ability only rules out a second weapon there, so type 12 still passes.
      for (int32_t w = 35; w <= 38; ++w) {
        CItemInstance* other = slots[w].get();
        if (other == nullptr) continue;
        if (other->GetItemFlags() & kTwoHanded) return (strref = 0xF0004A), false;
        if (weapon && HasAbilityKind(*other, 2)) return (strref = 0xF00045), false;
        if (weapon && HasAbilityKind(*other, 4)) return (strref = 0xF00044), false;
      }
      return true;
    }
    case 10: return (strref = kWrongSlot), false;
    case 11:
    case 12:
    case 13:
    case 14:
      if (t == 5 || t == 31 || t == 14) return true;
      return (strref = kWrongSlot), false;
    case 15:
    case 16:
    case 17: {
      const bool type = t == 0 || t == 8 || t == 9 || t == 11 || t == 13 || t == 35;
      const CResRef& n = item.GetResRef();
      // These three names are refused even though their type may fit.
      if (!type || n == "SCRL75" || n == "MISC3P" || n == "MISC86") return (strref = kWrongSlot), false;
      return true;
    }
    case 35:
    case 36:
    case 37:
    case 38: {
      if (t != 15 && !IsWeaponType(t)) return (strref = kWrongSlot), false;
      CItemInstance* shield = slots[9].get();
      // Types 15, 27 and 18 may each appear once in slots 35 to 38, and they need slot 9 empty or
      // holding type 12. The loop leaves out the target slot, so such an item can replace one of
      // its own type.
      if (t == 15 || t == 27 || t == 18) {
        for (int32_t w = 35; w <= 38; ++w)
          if (w != slot && slots[w] != nullptr && slots[w]->GetItemType() == t) return (strref = 0xF00031), false;
        if (shield != nullptr && shield->GetItemType() != 12) return (strref = 0xF00043), false;
      } else if (shield != nullptr && shield->GetItemType() != 12) {
        if (HasAbilityKind(item, 2)) return (strref = 0xF00046), false;
        if (HasAbilityKind(item, 4)) return (strref = 0xF00043), false;
      }
      return true;
    }
    default: return true;  // 18..34 take anything
  }
}

bool Barred(CGameSprite& c, CItemInstance& item, uint32_t& strref) {
  vortan::ItemCheckServices& s = vortan::GetItemCheckServices();
  // The name is looked up first and a hit ends the test, so its reason wins over that of the type.
  return s.FindBarredItem(c, item.GetResRef(), strref) || s.FindBarredItemType(c, item.GetItemType(), strref);
}

}  // namespace

int32_t CMerGame::CanEquipItemInSlot(CGameSprite& c, int16_t slot, CItemInstance* item, uint32_t& strref) {
  strref = 0xFFFFFFFFu;
  if (slot > 38 || slot < 0) return (strref = kBadSlot), 0;
  // Stands before the null test, so slot 10 is refused even with no item, while the other valid
  // slots accept null.
  if (slot == 10) return (strref = kWrongSlot), 0;
  if (item == nullptr) return 1;
  if (CanUseItem(c, item, strref) == 0) return 0;
  // CanUseItem may have allowed the item through statistic 191 and still left kRefused behind. The
  // reset keeps an accepted item from carrying that reason.
  strref = 0xFFFFFFFFu;
  if (!SlotAccepts(*this, c, slot, *item, strref)) return 0;
  if (Barred(c, *item, strref)) return 0;
  if (slot >= 15 && slot <= 17) {
    if (item->GetAbilityCount() < 1 || item->GetAbility(0) == nullptr) return (strref = 0xF00040), 0;
    const bool identified = (item->GetFlags() & CItemInstance::kIdentified) != 0;
    const uint32_t f = item->GetItemFlags();
    // 0x100 shuts out an item that is not identified, 0x200 one that is. An item with neither bit
    // passes in both states.
    if ((!identified && (f & 0x100)) || (identified && (f & 0x200))) return (strref = 0xF0003C), 0;
  }
  return 1;
}

int32_t CMerGame::CanPartyMemberEquipInSlot(int16_t index, int16_t slot, CItemInstance* item, uint32_t& strref) {
  strref = 0xFFFFFFFFu;
  CGameSprite* c = GetPartyCreature(index);
  if (c == nullptr) return (strref = kNoMember), 0;
  return CanEquipItemInSlot(*c, slot, item, strref);
}

int32_t CMerGame::CheckItemExclusion(CGameSprite& c, int16_t slot, CItemInstance* item, uint32_t& strref) {
  strref = 0xFFFFFFFFu;
  // The result runs opposite to the other checks: 1 means a conflict, 0 means the item may go on.
  if (item == nullptr || m_rules.GetItemExclusionValue(&item->GetResRef()) == 0) return 0;
  for (int16_t other : {int16_t(7), int16_t(8), int16_t(1), int16_t(4), int16_t(0)}) {
    // The target slot is left out because its item is about to be replaced. An excluding item for
    // slot 7 is compared with slots 8, 1, 4 and 0.
    if (other == slot) continue;
    CItemInstance* worn = SlotItem(c, other);
    if (worn != nullptr && m_rules.GetItemExclusionValue(&worn->GetResRef()) != 0) {
      strref = 0xF003CF;
      return 1;
    }
  }
  return 0;
}

// hand is both input and output: after a completed exchange it holds what came out of the slot, or
// null. When a test returns 0, slot and hand keep their items, though the slot's item may have
// been marked identified. On success strref can still hold a message, so callers must judge by the
// return value.
uint32_t CMerGame::SwapEquipmentSlotItem(int16_t index, int16_t slot, CItemInstance*& hand, uint32_t& strref,
                                         uint16_t count, uint8_t localOnly, CGameSprite* creature) {
  strref = 0xFFFFFFFFu;
  const vortan::GameServices services = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(services);
  // 1. The slot and the creature.
  if (slot < 0 || slot > 38) return (strref = kBadSlot), 0;
  // A creature passed in skips the party lookup and its control test. That is how step 11 can meet
  // a creature controlled elsewhere; one found by index has already been refused here.
  CGameSprite* c = creature;
  if (c == nullptr) {
    c = GetPartyCreature(index);
    if (c == nullptr) return (strref = kNoMember), 0;
    if (session && !c->IsControlledHere() && localOnly == 0) return (strref = 0xF00030), 0;
  }
  if (c->GetLiveStats().m_nState & kStateDead) return (strref = 0xF00382), 0;
  const CGameSpriteEquipment& slots = c->m_equipment;
  CItemInstance* held = slots[slot].get();

  // 2. Use: the class, race and alignment tests (statistic 191 overrides
  // them), then the minimums with their own reasons.
  if (hand != nullptr) {
    if (!PassesUseTests(*this, *c, *hand, false) && Stat(*c, kAnyUse) == 0) return (strref = kRefused), 0;
    const CCreatureStats& s = c->GetLiveStats();
    if (uint8_t(s.GetAverageLevel(c->GetAIType().m_Class)) < hand->GetMinLevel()) return (strref = 0xF00037), 0;
    // The first value that is too low picks the reason, in the order of the rows. If strength and
    // wisdom both fall short, the reason is 0xF00038.
    const struct {
      int32_t stat;
      uint8_t min;
      uint32_t reason;
    } mins[] = {{kStr, hand->GetMinStrength(), 0xF00038},     {kStrBonus, hand->GetMinStrengthBonus(), 0xF00038},
                {kInt, hand->GetMinIntelligence(), 0xF00036}, {kDex, hand->GetMinDexterity(), 0xF00035},
                {kWis, hand->GetMinWisdom(), 0xF00039},       {kCon, hand->GetMinConstitution(), 0xF00034},
                {kCha, hand->GetMinCharisma(), 0xF00033}};
    for (const auto& m : mins)
      if (int16_t(Stat(*c, m.stat)) < int16_t(m.min)) return (strref = m.reason), 0;
  }

  // 3. The slot rules; the type's ITEMTYPE slot, when it has one, replaces
  // the built-in type test.
  if (slot == 10) return (strref = kWrongSlot), 0;
  // Tested before the hand is looked at, so during the countdown the slot can be neither filled
  // nor emptied.
  if (slot == 1 && c->m_pArea != nullptr && c->m_pArea->m_nBattleCountdown > 0) return (strref = 0xF0002B), 0;
  if (hand != nullptr) {
    const uint16_t t = hand->GetItemType();
    const int32_t typeSlot = m_rules.GetItemTypeSlot(t);
    if (typeSlot != -1 && slot < 18) {
      // One table slot can stand for a group: 11 fits each of slots 11 to 14, so such an item may
      // go in 13, and 7 or 8 fits both 7 and 8. Otherwise the numbers must be equal.
      const bool ok = (slot >= 11 && slot <= 14) ? typeSlot == 11
                      : (slot >= 35)             ? typeSlot == 35
                      : (slot == 7 || slot == 8) ? (typeSlot == 7 || typeSlot == 8)
                                                 : typeSlot == slot;
      if (!ok) return (strref = kWrongSlot), 0;
    } else if (typeSlot != -1 && slot >= 35) {
      // 35 stands for the whole group of slots 35 to 38 in the table.
      if (typeSlot != 35) return (strref = kWrongSlot), 0;
    } else if (slot >= 35) {
      if (t != 15 && !IsWeaponType(t)) return (strref = kWrongSlot), 0;
    } else if (slot == 9) {
      const bool weapon = IsWeaponType(t);
      if (t != 12 && !weapon) return (strref = kWrongSlot), 0;
      if (weapon && (hand->GetItemFlags() & kTwoHanded)) return (strref = 0xF00013), 0;
      if (weapon && (HasAbilityKind(*hand, 2) || HasAbilityKind(*hand, 4))) return (strref = 0xF00042), 0;
    } else if (!SlotAccepts(*this, *c, slot, *hand, strref)) {
      return 0;
    }
    if (slot == 9 && slots[10] != nullptr && (slots[10]->GetItemFlags() & kTwoHanded)) return (strref = 0xF0004A), 0;
    if (slot >= 35 && (t == 15 || t == 27 || t == 18))
      for (int32_t w = 35; w <= 38; ++w)
        if (w != slot && slots[w] != nullptr && slots[w]->GetItemType() == t) return (strref = 0xF00031), 0;
    // 4. The barred lists.
    if (Barred(*c, *hand, strref)) return 0;
    // 5. A special weapon holds the weapon and quiver slots.
    if (CItemInstance* special = slots[34].get()) {
      // Slots 35 to 38 and 11 to 14 are held whenever slot 34 is filled; slot 9 only if the item
      // there has flag 0x2000.
      const bool held34 = (slot >= 35) || (slot >= 11 && slot <= 14) ||
                          (slot == 9 && (special->GetItemFlags() & 0x2000));
      if (held34) {
        // Only picks the reason: a current animation id that differs from the base one gives
        // 0xF00048, an equal one 0xF0003E.
        const bool shapeChanged = vortan::GetItemCreatureServices().Fields(*c).animationId !=
                                  c->m_baseStats.U32(CCreatureFileHeader::kAnimationID);
        return (strref = shapeChanged ? 0xF00048 : 0xF0003E), 0;
      }
    }
    // 6. Exclusions.
    uint32_t excluded = 0xFFFFFFFFu;
    if (CheckItemExclusion(*c, slot, hand, excluded) != 0) return (strref = excluded), 0;
  }
  // 7. ITEM_USE.
  if (vortan::ItemUseRefusesForSlot(m_rules, held, hand, *c, slot, false, strref)) return 0;
  // 8. What the slot holds must come out.
  if (held != nullptr) {
    const uint32_t f = held->GetItemFlags();
    if (f & kCursed) {
      // The attempt is refused but still reveals the item, so a failed swap can change its flags.
      held->SetFlags(held->GetFlags() | CItemInstance::kIdentified);
      return (strref = 0xF0003D), 0;
    }
    // Two separate locks: the item lacks kMovable, or this one instance carries kCannotTakeOut.
    if ((f & kMovable) == 0 || (held->GetFlags() & kCannotTakeOut)) {
      held->SetFlags(held->GetFlags() | CItemInstance::kIdentified);
      return (strref = 0xF0002E), 0;
    }
  }
  // 9. Quick items are identified as their first ability asks.
  if (hand != nullptr && slot >= 15 && slot <= 17) {
    const uint8_t* a = hand->GetAbilityCount() > 0 ? hand->GetAbility(0) : nullptr;
    if (a == nullptr) return (strref = 0xF00040), 0;
    // The low byte comes first, so both tested bits sit in a[1]: bytes 2 and 1 give 0x0102, which
    // has 0x100 set and refuses an unidentified item.
    const uint16_t word = uint16_t(a[0] | (a[1] << 8));
    const bool identified = (hand->GetFlags() & CItemInstance::kIdentified) != 0;
    if ((!identified && (word & 0x100)) || (identified && (word & 0x200))) return (strref = 0xF0003C), 0;
  }
  // 10. A cursed item goes on, and shows what it is.
  if (hand != nullptr && (hand->GetItemFlags() & kCursed)) {
    hand->SetFlags(hand->GetFlags() | CItemInstance::kIdentified);
    // Not a refusal: the swap goes on, and a return of 1 may come with this strref.
    strref = 0xF0003D;
  }
  // 11. Another machine's creature: the owner makes the swap.
  if (session && !c->IsControlledHere() && localOnly == 0)
    return vortan::RequestItemSwap(*this, 'P', c->m_id, uint16_t(slot), hand, strref, count, 0, 0);

  // 12. The exchange.
  vortan::ItemCreatureServices& items = vortan::GetItemCreatureServices();
  // Only part of the stack is wanted: 40 in the slot with a count of 10 is split, while a count of
  // 40 or more falls through to the full exchange and moves the item itself.
  if (held != nullptr && hand == nullptr && IsStackable(*held) && Quantity(*held) > count) {
    hand = vortan::detail::SplitOff(*held, count, held->GetFlags() & CItemInstance::kIdentified);
  } else if (held != nullptr && hand != nullptr && SameStack(*held, *hand) && IsStackable(*held)) {
    vortan::detail::MergeInto(*held, *hand, count);
    // Whatever did not fit stays in hand. An emptied item goes to the deferred list, and hand is
    // cleared so that the caller does not go on using it.
    if (Quantity(*hand) == 0) {
      AddDeferredItem(hand);
      hand = nullptr;
    }
  } else {
    // The selected weapon's own slot is changing, so the old weapon is unequipped while still in
    // place and the selection falls back to the fist, whose ability index starts at 0.
    if (c->m_selectedWeapon == slot && slot >= 35) {
      if (held != nullptr) items.UnequipItem(*c, slot, false);
      c->m_selectedWeapon = CGameSprite::kSlotFist;
      c->m_selectedWeaponAbility = 0;
    } else if (held != nullptr && c->m_selectedWeapon >= 0 && c->m_selectedWeapon < CGameSprite::kSlotCount) {
      CItemInstance* selected = slots[c->m_selectedWeapon].get();
      const uint8_t* ability = selected != nullptr ? selected->GetAbility(c->m_selectedWeaponAbility) : nullptr;
      // The item leaving may be the launcher of the selected weapon. That weapon is then
      // unequipped although it stays in its slot, and this must precede the exchange, while
      // FindLauncher can still see the launcher.
      if (ability != nullptr && c->FindLauncher(ability) == slot) items.UnequipItem(*c, c->m_selectedWeapon, false);
    }
    // Only slots 0 to 9 apply their items directly here. In slot 9 the old item's Unequip is
    // skipped when IsRangedWeaponSelected reports true for its type.
    if (slot <= 9) {
      if (held != nullptr && (slot != 9 || !items.IsRangedWeaponSelected(*c, held->GetItemType())))
        held->Unequip(*c, slot, false, false);
      if (hand != nullptr) hand->Equip(*c, slot, false);
    }
    // Overwrites hand with the old content of the slot, so the Equip call on the new item has to
    // come before it.
    hand = ExchangeSlotItem(*c, slot, hand);
    items.RefreshState(*c, 1);
  }
  // 13. The screens and the other machines hear of it.
  vortan::GetItemCheckServices().InventoryChanged(c->m_id);
  vortan::detail::PostSpriteEquipment(*this, *c);
  return 1;
}

bool vortan::GameMayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot) {
  // Without a game object there are no rules to ask, and placement is allowed.
  if (game == nullptr) return true;
  uint32_t strref = 0;
  // The check is not a const method, hence the cast. Only yes or no is returned; the reason is
  // dropped.
  return const_cast<CMerGame*>(game)->CanPartyMemberEquipInSlot(int16_t(partyPosition), int16_t(slot), &item,
                                                                strref) != 0;
}

bool vortan::GamePlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                             std::unique_ptr<CItemInstance>& item, int32_t slot) {
  // The slot must be empty, so a successful swap has nothing to give back.
  if (item == nullptr || slot < 0 || slot >= vortan::kInventorySlotCount || SlotItem(creature, slot) != nullptr)
    return false;
  if (game == nullptr) {
    // release() passes the item to the slot; keeping it in the unique_ptr as well would leave two
    // owners.
    ExchangeSlotItem(creature, slot, item.release());
    return true;
  }
  CItemInstance* hand = item.get();
  uint32_t strref = 0;
  // item stays the owner during the call, so a refusal leaves it with the caller. The 1 for
  // localOnly keeps the swap from being sent to another machine, and the creature passed in makes
  // the party lookup unnecessary.
  const uint32_t done = const_cast<CMerGame*>(game)->SwapEquipmentSlotItem(int16_t(partyPosition), int16_t(slot), hand,
                                                                           strref, 0xFFFF, 1, &creature);
  // Anything left in hand means the slot did not take the whole item, so ownership is not given
  // up.
  if (done == 0 || hand != nullptr) return false;
  item.release();  // the creature's slot holds it now
  return true;
}
