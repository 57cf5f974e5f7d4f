// The clean-up after an item ability used its last charge: the item vanishes or becomes its replacement, the weapon choice follows, and the creature hears of it.
#include <memory>

#include "actions/AttackActions_local.h"
#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"

namespace {

// Settles what becomes of an item after an ability's use was taken off its count. UseItemCharge
// returns false while uses remain or the ability has no charge limit; otherwise it removes the
// item or renames it to its replacement, then corrects the weapon choice from values saved
// beforehand. RaiseOutOfCharges posts the trigger from the creature to itself.
constexpr int16_t kTriggerOutOfCharges = 0x0009;
constexpr uint16_t kVanishes = 1, kBecomesReplacement = 2;
constexpr uint16_t kUsesUnset = 0xFFFF;

// Reads two bytes, low byte first, at any alignment: 0x03 then 0x01 gives 0x0103.
uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }

}  // namespace

void vortan::actions_detail::RaiseOutOfCharges(CGameSprite& c, const CString& item) {
  c.PostMessage(std::make_unique<CNetMessageAddTrigger>(c.m_id, c.m_id, kTriggerOutOfCharges, 0, -1, item));
}

bool CGameSprite::UseItemCharge(int16_t slot, int16_t ability) {
  using vortan::actions_detail::RaiseOutOfCharges;
  if (slot < 0 || slot >= kSlotCount || !m_equipment[slot]) {
    RaiseOutOfCharges(*this, CString());
    return true;
  }
  // Both values are read before anything is unequipped: a path below may switch to the fist slot,
  // and m_selectedWeapon then no longer tells whether this slot was the one in use.
  const int16_t selected = m_selectedWeapon;
  const int32_t launcher = FindLauncherSlot(uint16_t(selected), m_selectedWeaponAbility);
  CItemInstance& item = *m_equipment[slot];
  item.IsValid();
  const CResRef name = item.GetResRef();
  // The weapon choice after the used-up item went: the best melee weapon
  // without a launcher, else the launcher takes new ammunition.
  auto reselect = [&](const CResRef& used) {
    if (slot != selected) return;
    if (launcher == -1)
      SelectBestMeleeWeapon();
    else
      ReloadLauncher(m_equipment[launcher].get(), used);
  };
  auto chime = [&]() {
    if (item.GetMaxStackable() <= 1) PlayCreatureSound(CResRef("EFF_M02"), false);
  };
  const uint8_t* a = item.GetAbility(ability);
  if (a == nullptr) {
    // A missing ability other than 0 leaves the item alone; a missing ability 0 uses up the whole
    // item.
    if (ability != 0) {
      RaiseOutOfCharges(*this, name.ToString());
      return true;
    }
    chime();
    if (slot == selected)
      SelectWeaponAbility(kSlotFist, 0, 0, 1);
    else
      UnequipItem(slot, false);
    m_equipment[slot].reset();
    reselect(name);
    UpdateActionBarIfSelected(0x65);
    UpdateActionBarIfSelected(0xFF);
    return true;
  }
  const uint16_t maxCharges = U16(a, 0x22), drained = U16(a, 0x24);
  // A count of 0 lowered by one wraps to 0xFFFF, so for a vanishing item that value counts as
  // empty.
  if (item.GetUsageCount(ability) == kUsesUnset && maxCharges > 0 && drained == kVanishes) item.SetUsageCount(ability, 0);
  if (item.GetUsageCount(ability) != 0 || maxCharges == 0) return false;
  CResRef told = name;
  if (drained == kVanishes) {
    chime();
    UnequipItem(slot, false);
    m_equipment[slot].reset();
    if (slot == selected && launcher == -1) {
      SelectBestMeleeWeapon();
      UnequipAllItems(false);
      EquipAllItems(false);
    } else {
      reselect(name);
    }
  } else if (drained == kBecomesReplacement) {
    if (slot == selected)
      SelectWeaponAbility(kSlotFist, 0, 0, 1);
    else
      UnequipItem(slot, false);
    CResRef replacement;
    item.GetReplacementItem(replacement);
    if (!replacement.IsValid()) {
      m_equipment[slot].reset();
    } else {
      // The same instance stays in its slot under the new name; reselect still gets the old one.
      item.SetResRef(replacement);
      told = replacement;
    }
    reselect(name);
  }
  RaiseOutOfCharges(*this, told.ToString());
  UpdateActionBarIfSelected(0x65);
  UpdateActionBarIfSelected(0xFF);
  return true;
}
