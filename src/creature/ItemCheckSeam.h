// What the game's item checks ask of a creature that the creature core and the effects do not carry yet.
#pragma once

#include <cstdint>

#include "creature/GameSprite.h"
#include "framework/core/CResRef.h"

#include "effects/CActiveEffect.h"

namespace vortan {

// The barred-item lists that effects keep in a creature's live statistics
// (by resource name and by item type, each with its refusal strref), the
// item-usability effects' own test of a creature, whether a scroll's spell
// can be learnt, and the hook the screens get after a backpack change. The
// null object reads the barred lists, lets a usability effect decide by its own
// property test, teaches no spell and counts the hook's calls.
class ItemCheckServices {
 public:
  virtual ~ItemCheckServices() = default;
  // The live statistics' item restriction list (opcode 180) and item-type
  // restriction list A (opcode 181 with parameter 2 of 0): the first entry
  // for the item gives its message.
  virtual bool FindBarredItem(CGameSprite& creature, const CResRef& item, uint32_t& strref) {
    for (const CResRefValueEntry& e : creature.GetLiveStats().m_resRefValues180)
      if (e.key == item) {
        strref = uint32_t(e.value);
        return true;
      }
    return false;
  }
  virtual bool FindBarredItemType(CGameSprite& creature, uint16_t type, uint32_t& strref) {
    for (const CIdValueEntry& e : creature.GetLiveStats().m_valueEntries181)
      if (e.key == type) {
        strref = uint32_t(e.value);
        return true;
      }
    return false;
  }
  // The effect's own property test of the creature.
  virtual bool UsabilityEffectAccepts(const CActiveEffect& effect, CGameSprite& creature) {
    return effect.MatchesTargetType(creature);
  }
  // Whether the creature can learn the spell that a learn-spell effect
  // (opcode 147) of a scroll teaches: a caster who may learn it by class,
  // kit and level, who does not know it yet and has room for it: the
  // creature's own rule.
  virtual bool CanLearnSpellFromEffect(CGameSprite& creature, const CActiveEffect& effect) {
    return creature.CanLearnSpell(effect);
  }
  // The active screen's inventory-changed hook (every screen leaves it empty).
  virtual void InventoryChanged(int32_t creatureId) {
    (void)creatureId;
    ++m_nInventoryChanges;
  }
  uint32_t m_nInventoryChanges = 0;
};

namespace detail {
inline ItemCheckServices*& ItemCheckServicesSlot() {
  static ItemCheckServices* installed = nullptr;
  return installed;
}
}  // namespace detail

inline ItemCheckServices& GetItemCheckServices() {
  static ItemCheckServices null;
  ItemCheckServices* s = detail::ItemCheckServicesSlot();
  return s ? *s : null;
}
// Installs services (null: back to the null object); not owned.
inline void SetItemCheckServices(ItemCheckServices* services) { detail::ItemCheckServicesSlot() = services; }

}  // namespace vortan
