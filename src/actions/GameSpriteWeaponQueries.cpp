// What a creature's weapons can do now: a usable selection, reach, a ranged attack ready, getting past resistances and weapon immunities, and the weapon-property record the swing uses too.
#include <algorithm>
#include <cstdint>

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr uint32_t kCursed = 0x10;
constexpr uint32_t kTwoHanded = 0x2;
constexpr uint32_t kNoOffHand = 0x2000;
// This bit belongs to the item's own flag word from GetFlags; the three above are tested on
// GetItemFlags.
constexpr uint32_t kIdentified = 0x1;
constexpr int32_t kOffHandSlot = 9, kMagicSlot = 34;
constexpr int32_t kFirstWeaponSlot = 35, kLastWeaponSlot = 38, kFirstQuiverSlot = 11, kLastQuiverSlot = 14;
// Values of the first byte of an ability record.
constexpr uint8_t kMelee = 1, kRanged = 2;

// Low byte first: bytes 05 01 read as 0x0105, which is 261.
uint16_t U16(const uint8_t* p, size_t off) { return uint16_t(p[off] | p[off + 1] << 8); }

// A selected slot outside the equipment gives null, the same as an empty one, so callers need one
// test. The equipment keeps ownership.
CItemInstance* ItemIn(CGameSprite& c, int32_t slot) {
  return slot >= 0 && slot < CGameSprite::kSlotCount ? c.m_equipment[slot].get() : nullptr;
}

// The item type a launcher kind needs in a weapon slot; 0 for none.
uint16_t LauncherItemType(uint8_t kind) {
  switch (kind) {
    case 1: return 15;  // bow
    case 2: return 27;  // crossbow
    case 3: return 18;  // sling
    default: return 0;
  }
}

// Looks through all four weapon slots, whether or not the item found is the selected one.
bool HasWeaponOfType(CGameSprite& c, uint16_t type) {
  for (int32_t slot = kFirstWeaponSlot; slot <= kLastWeaponSlot; ++slot) {
    CItemInstance* item = c.m_equipment[slot].get();
    if (item != nullptr && item->GetItemType() == type) return true;
  }
  return false;
}

// The off-hand swings when it holds an item whose first ability is melee
// and the main weapon allows a second one.
CItemInstance* OffHandWeapon(CGameSprite& c) {
  CItemInstance* off = c.m_equipment[kOffHandSlot].get();
  if (off == nullptr || off->GetAbilityCount() == 0) return nullptr;
  const uint8_t* ability = off->GetAbility(0);
  if (ability == nullptr || ability[0] != kMelee) return nullptr;
  CItemInstance* main = ItemIn(c, c.m_selectedWeapon);
  // An empty main hand does not forbid the off-hand weapon.
  if (main != nullptr && (main->GetItemFlags() & kNoOffHand) != 0) return nullptr;
  return off;
}

}  // namespace

// The cases that rule a ranged attack out come first, then the selected ability, then the first
// ability of the items in the quiver and weapon slots.
bool CGameSprite::HasRangedWeaponReady() {
  CItemInstance* selected = ItemIn(*this, m_selectedWeapon);
  if (selected != nullptr && (selected->GetItemFlags() & kCursed) != 0) {
    // This query has a side effect: a cursed selected weapon becomes identified.
    selected->SetFlags(selected->GetFlags() | kIdentified);
    return false;
  }
  if (m_equipment[kMagicSlot] != nullptr) return false;
  CItemInstance* off = m_equipment[kOffHandSlot].get();
  const bool cursedOff = off != nullptr && (off->GetItemFlags() & kCursed) != 0;
  constexpr uint16_t kShield = 12;
  // A cursed shield does not end the search here; it only rules out two-handed items in the test
  // below.
  if (cursedOff && off->GetItemType() != kShield) return false;
  const CMerGame* game = vortan::GetGame();
  // A creature with a character slot is ready as soon as its selected ability is ranged, with no
  // launcher looked for. Others depend on the scan of the slots.
  if (game != nullptr && game->GetCharacterSlot(m_id) != -1 && selected != nullptr) {
    const uint8_t* ability = selected->GetAbility(m_selectedWeaponAbility);
    if (ability != nullptr && ability[0] == kRanged) return true;
  }
  auto ready = [&](int32_t slot) {
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr) return false;
    const uint8_t* ability = item->GetAbility(0);
    if (ability == nullptr || ability[0] != kRanged) return false;
    if (cursedOff && (item->GetItemFlags() & kTwoHanded) != 0) return false;
    // Kind 0 needs no launcher. Kind 1 needs an item of type 15 in slots 35 to 38, and a kind
    // without a known type is never ready.
    const uint8_t kind = ability[0x10];
    if (kind == 0) return true;
    const uint16_t needed = LauncherItemType(kind);
    return needed != 0 && HasWeaponOfType(*this, needed);
  };
  for (int32_t slot = kFirstQuiverSlot; slot <= kLastQuiverSlot; ++slot)
    if (ready(slot)) return true;
  for (int32_t slot = kFirstWeaponSlot; slot <= kLastWeaponSlot; ++slot)
    if (ready(slot)) return true;
  return false;
}

// Chooses the resistance by the 16-bit damage type at offset 0x1C of the ability. A missing
// creature or ability, or a type not listed, counts as no resistance.
int16_t CGameSprite::GetResistanceToAbility(const CGameSprite* creature, const uint8_t* ability) {
  if (creature == nullptr || ability == nullptr) return 0;
  const CCreatureStats& s = creature->GetLiveStats();
  auto stat = [&](int32_t id) { return int16_t(s.GetStat(id)); };
  switch (U16(ability, 0x1C)) {
    case 1: return stat(23);
    case 2:
    case 5: return stat(22);
    case 3: return stat(21);
    case 4: return stat(24);
    // Types 6 and 7 use the weaker of two resistances and type 8 the stronger. With statistics 22
    // at 30 and 23 at 50, type 6 gives 30.
    case 6: return std::min(stat(22), stat(23));
    case 7: return std::min(stat(21), stat(23));
    case 8: return std::max(stat(21), stat(22));
    default: return 0;
  }
}

// Mask bit 0x1 asks about the main weapon and 0x2 about the off hand. One weapon that gets through
// is enough, and a mask with neither bit gives false. A resistance of 99 still lets the weapon
// through; 100 stops it.
bool CGameSprite::WeaponOvercomesResistance(const CGameSprite& target, int32_t mask) {
  if ((mask & 0x1) != 0) {
    CItemInstance* main = ItemIn(*this, m_selectedWeapon);
    if (main != nullptr && main->GetAbilityCount() > 0) {
      const uint8_t* ability = main->GetAbility(m_selectedWeaponAbility);
      if (ability != nullptr && GetResistanceToAbility(&target, ability) < 100) return true;
    }
  }
  if ((mask & 0x2) != 0) {
    CItemInstance* off = OffHandWeapon(*this);
    if (off != nullptr && GetResistanceToAbility(&target, off->GetAbility(0)) < 100) return true;
  }
  return false;
}

CWeaponDescriptor CGameSprite::GetWeaponProperties(CItemInstance& item, int32_t slot,
                                                   const CScriptObjectSpec& target) const {
  ItemWeaponInfo info;
  item.FillWeaponInfo(info);
  CWeaponDescriptor profile;
  profile.kind = info.itemType;
  profile.flags = info.itemFlags;
  profile.mask = info.zero;
  profile.level = info.enchantment;
  // The record is filled from the item first, because this call receives it to add the creature's
  // own entries that apply to this target and slot.
  GetLiveStats().AccumulateNamedEntries(target, slot, info.itemType, profile);
  return profile;
}

// Uses the same mask bits as WeaponOvercomesResistance. An empty hand never passes, and each
// weapon is judged by its full property record against this target, bonuses from the wielder's
// statistics included.
bool CGameSprite::WeaponOvercomesImmunity(const CGameSprite& target, int32_t mask) {
  auto passes = [&](CItemInstance* item, int32_t slot) {
    return item != nullptr &&
           !target.GetLiveStats().IsImmuneToWeapon(GetWeaponProperties(*item, slot, target.GetAIType()));
  };
  if ((mask & 0x1) != 0 && passes(ItemIn(*this, m_selectedWeapon), m_selectedWeapon)) return true;
  if ((mask & 0x2) != 0 && passes(OffHandWeapon(*this), kOffHandSlot)) return true;
  return false;
}
