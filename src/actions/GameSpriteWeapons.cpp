// Weapon choice: the best melee weapon by score, a ranged weapon on request, a selection taking effect, reloading a launcher, the fighting style and the proficiency with an item.
#include <algorithm>

#include "creature/CreatureMessages.h"
#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/ItemMoves.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"

using vortan::creature_detail::Cell;
using vortan::creature_detail::Rules;

namespace {

// These numbers index m_equipment. An item in slot 34 blocks both weapon choices below, and once
// it is selected no other slot can replace it.
constexpr int32_t kSlotOffHand = 9;
constexpr int32_t kSlotMagic = 34;
// The launcher's quick button is its slot less 35, so a launcher in slot 37 owns button 2.
constexpr int32_t kFirstQuickWeapon = 35, kLastQuickWeapon = 38;
constexpr uint16_t kItemTypeShield = 12;
constexpr uint32_t kItemTwoHanded = 0x2, kItemCannotPutAway = 0x10, kItemRestrictedAmmo = 0x40;
constexpr uint8_t kMelee = 1, kRanged = 2, kLauncher = 4;
constexpr uint8_t kReadySequence = 7;

bool IsAmmoSlot(int32_t slot) { return slot >= 11 && slot <= 14; }
// Has to pass before m_equipment is indexed with m_selectedWeapon or a slot from a script.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < CGameSprite::kSlotCount; }

// The readers below take the raw ability record without a null test, so each caller tests the
// pointer first.
uint8_t AbilityType(const uint8_t* a) { return a[0x00]; }
uint8_t LauncherKind(const uint8_t* a) { return a[0x10]; }
// Puts the low byte first whatever the host's byte order or the record's alignment: bytes 0x2C,
// 0x01 give 300.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }
uint32_t AbilityFlags(const uint8_t* a) {
  return uint32_t(a[0x26]) | (uint32_t(a[0x27]) << 8) | (uint32_t(a[0x28]) << 16) | (uint32_t(a[0x29]) << 24);
}

// The second column of a strength-like table at a row: a missing row, or a
// table of one column, gives the table's default cell.
int32_t SecondColumn(RuleTable table, int32_t row) { return Cell(table, 1, row); }

}  // namespace

// The launcher kind test: kind 0 needs nothing; kinds 1..3 want their
// launcher type in the given launcher, else among the quick weapons (the
// quick-weapon search is the button code's own).
bool CGameSprite::PassesLauncherTest(const uint8_t* ability, CItemInstance* launcher) {
  // A null ability fails, so the result of GetAbility can be passed in as it comes.
  if (ability == nullptr) return false;
  const uint8_t kind = LauncherKind(ability);
  if (kind == 0) return true;
  if (kind > 3) return false;
  // A given launcher is the sole candidate, which is how ReloadLauncher asks; with null the search
  // goes over what the creature carries.
  return launcher != nullptr ? LauncherFits(kind, launcher->GetItemType()) : HasLauncherFor(ability, nullptr);
}

// Scores every melee ability in slots 35 to 38 and selects the highest, or the fist when none
// qualifies. It answers -2 with nothing changed while slot 34 is filled and -1 otherwise, even if
// SelectWeaponAbility refuses the change, because that result is not looked at.
int16_t CGameSprite::SelectBestMeleeWeapon() {
  if (m_equipment[kSlotMagic]) return int16_t(-2);
  CItemInstance* off = m_equipment[kSlotOffHand].get();
  const bool secondWeapon =
      off != nullptr && off->GetItemType() != kItemTypeShield && !IsRangedWeaponSelected(off->GetItemType());
  const CCreatureStats& live = GetLiveStats();
  // Both table values are added up once here, but they reach an ability's bonus only when its
  // flags have a bit of 0x5.
  const int32_t strength = SecondColumn(RuleTable::STRMOD, live.GetStat(36)) +
                           SecondColumn(RuleTable::STRMODEX, live.GetStat(37));
  const CGameRules* rules = Rules();
  // Starting from 0 with a >= test lets a score of 0 win, while a negative score loses to the
  // fist.
  int16_t best = 0;
  int32_t bestSlot = -1, bestAbility = 0;
  for (int32_t slot = kFirstQuickWeapon; slot <= kLastQuickWeapon; ++slot) {
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr) continue;
    // The two-handed flag is tested before the off hand, so such an item is rated as 111 whatever
    // slot 9 holds.
    int32_t style;
    if (item->GetItemFlags() & kItemTwoHanded) style = 111;
    else if (off == nullptr) style = 113;
    else if (secondWeapon) style = 114;
    else style = 112;
    // Without rules the style bonus stays 0. The seven x values are there to satisfy the call and
    // are not used in the score.
    int32_t styleBonus = 0, x[7] = {};
    if (rules != nullptr)
      rules->GetWeaponStyleBonus(style, GetProficiency(style), &styleBonus, &x[0], &x[1], &x[2], &x[3], &x[4], &x[5],
                                 &x[6]);
    // An item without a proficiency type of its own is rated through its item type instead.
    const int32_t proficiency =
        item->GetProficiencyType() != 0 ? GetProficiency(item->GetProficiencyType()) : GetItemProficiency(item);
    styleBonus += SecondColumn(RuleTable::WSPECIAL, proficiency);
    const int32_t count = item->GetAbilityCount();
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* a = item->GetAbility(i);
      if (a == nullptr || AbilityType(a) != kMelee) continue;
      // The bonus is a signed 16-bit value, so bytes 0xFF, 0xFF mean -1 and not 65535.
      int32_t sides = a[0x16], dice = a[0x18], bonus = int16_t(U16(a, 0x1A));
      if (AbilityFlags(a) & 0x5) bonus += strength;
      GetAbilityDamageEffect(item, i, U16(a, 0x1E), bonus, dice, sides);
      // Sides times dice is the highest roll, not the average: one die of 8 with style bonus 1 and
      // bonus 3 scores 12, and so do two dice of 4.
      const int16_t score = int16_t(sides * dice + styleBonus + bonus);
      // On a tie the later one wins: scores of 12 in slots 35 and 37 select slot 37.
      if (score >= best) {
        best = score;
        bestSlot = slot;
        bestAbility = i;
      }
    }
  }
  if (bestSlot >= 0) SelectWeaponAbility(bestSlot, bestAbility, 1, 1);
  else SelectWeaponAbility(kSlotFist, 0, 1, 1);
  return int16_t(-1);
}

// Tries ammunition first, then quick weapons that are ranged themselves, then melee. 0xFFFE means
// that slot 34 or the off hand forbids a ranged weapon; the fallback to melee still answers
// 0xFFFF.
uint16_t CGameSprite::SelectRangedWeapon() {
  CItemInstance* off = m_equipment[kSlotOffHand].get();
  if (m_equipment[kSlotMagic]) return 0xFFFE;
  if (off != nullptr && off->GetItemType() != kItemTypeShield && (off->GetItemFlags() & kItemCannotPutAway))
    return 0xFFFE;
  // Items other than shields with this flag have returned above, so what is left is a shield that
  // must stay on. It rules out two-handed items in the lambda below.
  const bool lockedShield = off != nullptr && (off->GetItemFlags() & kItemCannotPutAway);
  // A party member who already has a ranged ability selected keeps it; other creatures choose
  // again on each call.
  if (IsPartyMember() && ValidSlot(m_selectedWeapon) && m_equipment[m_selectedWeapon]) {
    const uint8_t* current = m_equipment[m_selectedWeapon]->GetAbility(m_selectedWeaponAbility);
    if (current != nullptr && AbilityType(current) == kRanged) return 0xFFFF;
  }
  auto usable = [&](CItemInstance* item) {
    const uint8_t* a = item != nullptr ? item->GetAbility(0) : nullptr;
    return a != nullptr && AbilityType(a) == kRanged && !(lockedShield && (item->GetItemFlags() & kItemTwoHanded));
  };
  for (int32_t slot = 11; slot <= 14; ++slot) {
    CItemInstance* ammo = m_equipment[slot].get();
    if (!usable(ammo) || !PassesLauncherTest(ammo->GetAbility(0), nullptr)) continue;
    const int32_t launcherSlot = FindLauncher(ammo->GetAbility(0));
    SelectWeaponAbility(slot, 0, 1, 1);
    // The range test keeps the button index within 0 to 3. The launcher's button then shows the
    // ammunition: with the launcher in slot 36, button 1 gets the first entry built for the
    // ammunition slot.
    if (launcherSlot >= kFirstQuickWeapon && launcherSlot <= kLastQuickWeapon) {
      std::unique_ptr<std::vector<CButtonData>> buttons = GetItemButtonList(slot, 1, 0xFFFF);
      if (buttons && !buttons->empty()) SetQuickWeaponButton(launcherSlot - kFirstQuickWeapon, buttons->front());
    }
    UpdateActionBarIfSelected(0xFF);
    return 0xFFFF;
  }
  for (int32_t slot = kFirstQuickWeapon; slot <= kLastQuickWeapon; ++slot) {
    if (!usable(m_equipment[slot].get())) continue;
    SelectWeaponAbility(slot, 0, 1, 1);
    return 0xFFFF;
  }
  SelectBestMeleeWeapon();
  return 0xFFFF;
}

// Undoes the old weapon, records the new selection, then equips it. It returns 1 when the
// selection is already in force or was carried out, and 0 when it was refused or a fallback was
// used instead. A nonzero check honours items that cannot be put away; restore picks the previous
// weapon over the fist as the fallback.
int32_t CGameSprite::SelectWeaponAbility(int32_t slot, int32_t ability, int32_t check, int32_t restore) {
  // The fallbacks call back at most twice (ammunition, then the previous
  // weapon or the fist); an empty fist slot must not make that a loop.
  static int32_t depth = 0;
  // The destructor lowers the depth on every return path, so the count stays right however a
  // nested call ends.
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } nested;
  // Slots come from data and scripts: one outside the inventory is the fist.
  if (!ValidSlot(slot)) {
    vortan::LogError("creature %d: weapon slot %d is not an inventory slot; the fist is selected", m_id, slot);
    slot = kSlotFist;
    ability = 0;
  }
  if (slot == m_selectedWeapon && ability == m_selectedWeaponAbility) return 1;
  SyncItemFields();
  // Kept because the fields are overwritten below and the fallback at the end needs the previous
  // choice.
  const int32_t oldSlot = m_selectedWeapon, oldAbility = m_selectedWeaponAbility;
  CItemInstance* current = ValidSlot(oldSlot) ? m_equipment[oldSlot].get() : nullptr;
  if (current != nullptr) {
    // Applies even when check is 0. Changing to another ability of the same slot 34 item is still
    // possible.
    if (oldSlot == kSlotMagic && slot != kSlotMagic) return 0;
    const uint8_t* currentAbility = current->GetAbility(oldAbility);
    if (check && (current->GetItemFlags() & kItemCannotPutAway)) {
      const bool currentIsLauncher = currentAbility != nullptr && AbilityType(currentAbility) == kLauncher;
      // A fixed launcher or ammunition may still give way to other ammunition or another launcher,
      // for example to slot 12, but not to a melee weapon in slot 36.
      if (!currentIsLauncher && !IsAmmoSlot(oldSlot)) {
        BuildFeedbackText(12, 0, 0, 0, -1, 0, CString());
        return 0;
      }
      CItemInstance* next = m_equipment[slot].get();
      const uint8_t* nextAbility = next != nullptr ? next->GetAbility(ability) : nullptr;
      const bool nextIsLauncher = nextAbility != nullptr && AbilityType(nextAbility) == kLauncher;
      if (!IsAmmoSlot(slot) && !nextIsLauncher) {
        BuildFeedbackText(12, 0, 0, 0, -1, 0, CString());
        return 0;
      }
    }
    const int32_t launcherSlot = FindLauncher(currentAbility);
    if (launcherSlot >= 0 && m_equipment[launcherSlot]) {
      // The launcher was equipped along with its ammunition, so it has to be undone as well, or
      // its effects would outlast the selection.
      m_equipment[launcherSlot]->Unequip(*this, launcherSlot, false, false);
      m_pProjectile.reset();
    }
    current->Unequip(*this, oldSlot, false, false);
  }
  m_selectedWeapon = int16_t(slot);
  m_selectedWeaponAbility = uint16_t(ability);
  m_nLastWeaponSlot = int16_t(slot);
  m_nLastWeaponAbility = int16_t(ability);
  SyncItemFields();

  int32_t result = 0;
  bool failed = true;
  CItemInstance* item = m_equipment[slot].get();
  const uint8_t* a = item != nullptr ? item->GetAbility(ability) : nullptr;
  if (a != nullptr && AbilityType(a) != kLauncher) {
    if (PassesLauncherTest(a, nullptr)) {
      const int32_t launcherSlot = FindLauncher(a);
      // Launcher first, then the ammunition or weapon itself, the same order in which the two are
      // undone above.
      if (launcherSlot >= 0 && m_equipment[launcherSlot])
        m_equipment[launcherSlot]->Equip(*this, launcherSlot, false);
      item->Equip(*this, slot, false);
      vortan::PostCreatureEquipment(*this);
      result = 1;
      failed = false;
    }
  } else if (a != nullptr) {
    // A launcher shoots the first fitting ammunition.
    for (int32_t ammoSlot = 11; ammoSlot <= 14; ++ammoSlot) {
      CItemInstance* ammo = m_equipment[ammoSlot].get();
      if (ammo == nullptr) continue;
      // Looks at abilities 0 to 2 of each stack; an index the item lacks gives null and is
      // skipped.
      for (int32_t i = 0; i <= 2; ++i) {
        const uint8_t* ammoAbility = ammo->GetAbility(i);
        if (ammoAbility == nullptr || AbilityType(ammoAbility) == kLauncher) continue;
        if (!PassesLauncherTest(ammoAbility, item)) continue;
        // The nested call undoes the launcher's selection, equips the ammunition and posts the
        // messages, so this level returns at once.
        SelectWeaponAbility(ammoSlot, i, check, 1);
        return 1;
      }
    }
  }
  // The outermost call has depth 1. If slot 36 fails, the old weapon is tried at depth 2, the fist
  // at 3 and one last restore at 4, where the chain stops.
  if (failed && depth <= 3) {
    if (restore) {
      SelectWeaponAbility(oldSlot, oldAbility, check, 0);
    } else {
      SelectWeaponAbility(kSlotFist, 0, check, 1);
      vortan::PostCreatureEquipment(*this);
    }
  }
  m_bStateChanged = 1;
  if (IsAlive()) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, kReadySequence));
  return result;
}

// Loads the fullest fitting stack, the preferred item first. Without ammunition it selects a
// ranged ability of the launcher itself, and failing that clears the launcher's button and turns
// to melee. The held projectile is dropped even when launcher is null.
void CGameSprite::ReloadLauncher(CItemInstance* launcher, const CResRef& preferred) {
  m_pProjectile.reset();
  if (launcher == nullptr) return;
  auto search = [&](bool byName) {
    // Starting at -1 lets a stack with 0 uses count. Ties keep the lower slot: 20, 40 and 40 uses
    // in slots 11 to 13 choose slot 12.
    int32_t found = -1, most = -1;
    const CMerGame* game = vortan::GetGame();
    const bool restrictedAllowed = game != nullptr && game->m_bRestrictedAmmoAllowed != 0;
    for (int32_t slot = 11; slot <= 14; ++slot) {
      CItemInstance* ammo = m_equipment[slot].get();
      const uint8_t* a = ammo != nullptr ? ammo->GetAbility(0) : nullptr;
      // Kind 0 passes the launcher test without any launcher, so it is refused separately; it is
      // not ammunition for this one.
      if (a == nullptr || AbilityType(a) != kRanged || !PassesLauncherTest(a, launcher) || LauncherKind(a) == 0)
        continue;
      if (byName && !(ammo->GetResRef() == preferred)) continue;
      // Restricted ammunition is taken when it is the preferred item, but in the general pass only
      // if the game allows it.
      if (!byName && (ammo->GetItemFlags() & kItemRestrictedAmmo) && !restrictedAllowed) continue;
      const int32_t uses = ammo->GetUsageCount(0);
      if (uses > most) {
        most = uses;
        found = slot;
      }
    }
    return found;
  };
  int32_t found = search(true);
  if (found < 0) found = search(false);
  // Found by identity, not by name, so two launchers of the same kind keep their own buttons. It
  // stays -1 when the launcher is in no quick slot, and the button steps are then skipped.
  int32_t launcherSlot = -1;
  for (int32_t slot = kFirstQuickWeapon; slot <= kLastQuickWeapon; ++slot)
    if (m_equipment[slot].get() == launcher) launcherSlot = slot;
  if (found >= 0) {
    if (launcherSlot >= 0) {
      std::unique_ptr<std::vector<CButtonData>> buttons = GetItemButtonList(found, 1, 0xFFFF);
      if (buttons && !buttons->empty()) SetQuickWeaponButton(launcherSlot - kFirstQuickWeapon, buttons->front());
    }
    UpdateQuickButtonUses(CButtonData(), 0, false, false);
    UpdateActionBarIfSelected(0xFF);
    return;
  }
  const int32_t count = launcher->GetAbilityCount();
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* a = launcher->GetAbility(i);
    if (a != nullptr && AbilityType(a) == kRanged && launcherSlot >= 0) {
      SelectWeaponAbility(launcherSlot, i, 1, 1);
      return;
    }
  }
  if (launcherSlot >= 0) SetQuickWeaponButton(launcherSlot - kFirstQuickWeapon, CButtonData());
  SelectBestMeleeWeapon();
}

// Answers -1 with level 0 for the fist, a ranged ability or no ability at all; otherwise the style
// 111 to 114 and the proficiency with it.
int32_t CGameSprite::GetFightingStyle(int32_t& level) {
  level = 0;
  // This query can change the selection: an empty selected slot becomes the fist, with check 0 so
  // that no fixed item stands in the way. The slot is read again afterwards for that reason.
  if (!ValidSlot(m_selectedWeapon) || !m_equipment[m_selectedWeapon]) SelectWeaponAbility(kSlotFist, 0, 0, 1);
  CItemInstance* item = ValidSlot(m_selectedWeapon) ? m_equipment[m_selectedWeapon].get() : nullptr;
  const uint8_t* a = item != nullptr ? item->GetAbility(m_selectedWeaponAbility) : nullptr;
  if (a == nullptr || m_selectedWeapon == kSlotFist || AbilityType(a) == kRanged) return -1;
  int32_t style;
  CItemInstance* off = m_equipment[kSlotOffHand].get();
  // Same order of tests as in the melee choice, except that an item from slot 34 beside a second
  // weapon counts as 113 and not 114.
  if (item->GetItemFlags() & kItemTwoHanded) style = 111;
  else if (off != nullptr && off->GetItemType() != kItemTypeShield && !IsRangedWeaponSelected(off->GetItemType()))
    style = item == m_equipment[kSlotMagic].get() ? 113 : 114;
  else if (off != nullptr && off->GetItemType() == kItemTypeShield) style = 112;
  else style = 113;
  level = GetProficiency(style);
  return style;
}

// Rates the item twice, by item type and by proficiency type, and takes the larger if either is
// above 0. Otherwise the rating by type stands: -2 by type and 1 by kind give 1, while -2 and 0
// give -2.
int32_t CGameSprite::GetItemProficiency(CItemInstance* item) const {
  if (item == nullptr) return 0;
  const uint16_t type = item->GetItemType();
  int32_t byType = 0;
  switch (type) {
    case 15: byType = GetProficiency(2); break;
    case 16: case 19: byType = GetProficiency(1); break;
    case 17: case 21: case 26: byType = GetProficiency(4); break;
    case 18: case 24: case 27: byType = GetProficiency(7); break;
    case 20: byType = GetProficiency(0); break;
    case 22: case 23: byType = GetProficiency(5); break;
    case 25: byType = GetProficiency(6); break;
    case 29: case 30: byType = GetProficiency(3); break;
    case 28: byType = 1; break;
    default: byType = 0; break;
  }
  const uint8_t kind = item->GetProficiencyType();
  int32_t byKind = 0;
  // Kinds 89 to 134 are looked up directly. Kind 0 counts as 1 except for three item types, and
  // kinds outside both cases leave 0.
  if (kind >= 89 && kind <= 134) byKind = GetProficiency(kind);
  else if (kind == 0) byKind = (type == 5 || type == 14 || type == 31) ? 0 : 1;
  int32_t result = (byType > 0 || byKind > 0) ? std::max(byType, byKind) : byType;
  // A negative rating is a penalty for party members alone; other creatures are raised to 0.
  if (result < 0 && !IsPartyMember()) result = 0;
  return int16_t(result);
}
