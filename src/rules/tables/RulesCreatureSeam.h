// The rules' creature seam: what rule code reads of a creature and its statistics, and the creature, party and game services the character rules call.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/ItemSeams.h"
#include "rules/tables/GameRulesSeam.h"

class CCreatureStats;
class CGameSprite;
class CMerGame;

namespace vortan {

// What the rules read and write of a creature and of a statistics set. The
// rules hold both only as opaque references; the creature implements this
// (creature/CreatureRules.cpp) and puts it in place before the program's
// main runs. This null object is what a process without the creature
// library has, where no creature or statistics set can be handed over: an
// identity of NOONE, no statistics, every number 0, nothing written.
class CreatureRuleReader {
 public:
  virtual ~CreatureRuleReader() = default;

  // --- The creature.
  virtual const CScriptObjectSpec& Identity(const CGameSprite& creature) const {
    (void)creature;
    return CScriptObjectSpec::NOONE;
  }
  virtual int32_t Id(const CGameSprite& creature) const {
    (void)creature;
    return -1;
  }
  // The kit word as stored, and the kit it stands for (a kit-list index
  // read through the rules' kit list).
  virtual uint32_t KitWord(const CGameSprite& creature) const {
    (void)creature;
    return 0;
  }
  virtual uint32_t Kit(const CGameSprite& creature) const {
    (void)creature;
    return 0;
  }
  virtual bool IsDualClassed(const CGameSprite& creature) const {
    (void)creature;
    return false;
  }
  // The item in an inventory slot (null: none), as the creature holds it.
  virtual CItemInstance* SlotItem(const CGameSprite& creature, int32_t slot) const {
    (void)creature, (void)slot;
    return nullptr;
  }
  // True while the derived statistics are the ones in force.
  virtual bool StatsLive(const CGameSprite& creature) const {
    (void)creature;
    return false;
  }
  // The statistics in force (null: none).
  virtual const CCreatureStats* LiveStats(const CGameSprite& creature) const {
    (void)creature;
    return nullptr;
  }
  // The hit points of the creature file's header.
  virtual int16_t BaseHitPoints(const CGameSprite& creature) const {
    (void)creature;
    return 0;
  }
  // The derived statistics' state word and one of their 256 flags.
  virtual uint32_t DerivedState(const CGameSprite& creature) const {
    (void)creature;
    return 0;
  }
  virtual bool HasDerivedFlag(const CGameSprite& creature, int32_t flag) const {
    (void)creature, (void)flag;
    return false;
  }
  virtual CString PartyAIScript(const CGameSprite& creature) const {
    (void)creature;
    return CString();
  }
  // The seven body colours (null: none) and one of them set.
  virtual const uint8_t* Colors(const CGameSprite& creature) const {
    (void)creature;
    return nullptr;
  }
  virtual void SetColor(CGameSprite& creature, int32_t index, uint8_t value) const {
    (void)creature, (void)index, (void)value;
  }
  // The creature's quick-weapon button built from a slot's item ability
  // (an empty button when nothing can be built).
  virtual void SetQuickWeaponButton(CGameSprite& creature, int32_t index, int32_t slot, int32_t ability) const {
    (void)creature, (void)index, (void)slot, (void)ability;
  }
  // The creature an object ID names now, or null.
  virtual CGameSprite* FindCreature(int32_t id) const {
    (void)id;
    return nullptr;
  }

  // --- A statistics set.
  enum class LevelKind : uint8_t { kMage, kPriest, kThief, kWarrior };
  // The statistic by id, as the statistics set answers it.
  virtual int32_t Stat(const CCreatureStats& stats, int32_t id) const {
    (void)stats, (void)id;
    return 0;
  }
  virtual uint32_t State(const CCreatureStats& stats) const {
    (void)stats;
    return 0;
  }
  // The level in a base class of a class, and that level set.
  virtual int32_t ClassLevel(const CCreatureStats& stats, uint8_t cls, uint8_t baseClass) const {
    (void)stats, (void)cls, (void)baseClass;
    return 0;
  }
  virtual void SetClassLevel(CCreatureStats& stats, uint8_t cls, uint8_t baseClass, uint16_t level) const {
    (void)stats, (void)cls, (void)baseClass, (void)level;
  }
  // The mage, priest, thief or warrior level of a class.
  virtual uint8_t LevelOfKind(const CCreatureStats& stats, LevelKind kind, uint8_t cls) const {
    (void)stats, (void)kind, (void)cls;
    return 0;
  }
  // Experience that counts for a base class (CCreatureStats::GetClassExperience).
  virtual uint32_t ClassExperience(const CCreatureStats& stats, uint8_t cls, uint8_t dualFrom, uint8_t baseClass,
                                   uint8_t levelClass) const {
    (void)stats, (void)cls, (void)dualFrom, (void)baseClass, (void)levelClass;
    return 0;
  }
  // The statistics' own class names: a text (-1 = none) and the one class
  // byte it is limited to (0 = any), lower case and mixed case.
  struct OwnClassNames {
    int32_t lower = -1;
    uint8_t lowerClass = 0;
    int32_t mixed = -1;
    uint8_t mixedClass = 0;
  };
  virtual OwnClassNames ClassNames(const CCreatureStats& stats) const {
    (void)stats;
    return OwnClassNames();
  }
};
// The reader in use: the installed one, else the null object.
const CreatureRuleReader& GetCreatureRuleReader();
// Installs a reader (null: back to the null object); not owned. Answers the
// one it replaces.
const CreatureRuleReader* SetCreatureRuleReader(const CreatureRuleReader* reader);

// Inventory slots the starting equipment fills: the backpack, and the slot
// whose item becomes the selected weapon.
inline constexpr int32_t kFirstBackpackSlot = 18;
inline constexpr int32_t kLastBackpackSlot = 33;
inline constexpr int32_t kSelectedWeaponSlot = 35;

// One action-bar button as the quick-weapon buttons keep it.
struct CreatureButton {
  int32_t slot = -1;
  int32_t ability = 0;
  CResRef item;
};

// What the rules read or set on a creature that the creature core, its
// animation and its area do not carry yet. Kept beside each CGameSprite.
struct CreatureRuleFields {
  uint8_t personalSpace = 3;  // of the creature's animation
  bool onArea = false;
  uint16_t areaType = 0;  // flags of the area the creature is on
  uint8_t d20Rolls[5] = {};
  int32_t selectedWeapon = -1;
  int32_t selectedWeaponAbility = 0;
  CreatureButton quickWeapons[4];
  bool hasQuickWeapon[4] = {};
  // Items the null object placed or dropped, owned until Forget.
  std::vector<std::unique_ptr<CItemInstance>> owned;
  std::vector<CItemInstance*> droppedAtFeet;
};

// The services the character rules call on creatures, the party and the
// game options. The null object keeps the fields beside each creature,
// files items in the item fields' slots (the backpack 18..33, else dropped
// at the creature's feet), asks the game's services (GameRulesSeam.h) for
// the slot checks and the "Maximum HP" choice and knows no multiplayer
// session.
class CharacterRuleServices {
 public:
  virtual ~CharacterRuleServices() = default;

  virtual CreatureRuleFields& Fields(const CGameSprite& creature) { return Store()[&creature]; }
  void Forget(const CGameSprite& creature) {
    Store().erase(&creature);
    GetItemCreatureServices().Forget(creature);
  }

  virtual bool MaximumHitPoints();
  virtual bool InMultiplayerSession() { return false; }

  virtual bool IsSlotEmpty(CGameSprite& creature, int32_t slot) {
    return slot >= 0 && slot < kInventorySlotCount && GetItemCreatureServices().Fields(creature).slots[slot] == nullptr;
  }
  // The game object's check and placement for a party position
  // (rules/tables/GameRulesSeam.h); placing takes the item on success.
  virtual bool MayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot) {
    return GetGameRuleServices().MayPlaceInSlot(game, partyPosition, item, slot);
  }
  virtual bool PlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                           std::unique_ptr<CItemInstance>& item, int32_t slot) {
    return IsSlotEmpty(creature, slot) && GetGameRuleServices().PlaceInSlot(game, partyPosition, creature, item, slot);
  }
  // The first free backpack slot, else the ground at the creature's feet.
  virtual void AddToInventory(CGameSprite& creature, std::unique_ptr<CItemInstance> item) {
    CItemInstance* raw = item.get();
    Fields(creature).owned.push_back(std::move(item));
    CItemInstance** slots = GetItemCreatureServices().Fields(creature).slots;
    for (int32_t s = kFirstBackpackSlot; s <= kLastBackpackSlot; ++s)
      if (!slots[s]) {
        slots[s] = raw;
        return;
      }
    Fields(creature).droppedAtFeet.push_back(raw);
  }
  virtual void SelectWeapon(CGameSprite& creature, int32_t slot, int32_t ability) {
    Fields(creature).selectedWeapon = slot;
    Fields(creature).selectedWeaponAbility = ability;
  }
  // The action-bar buttons of a slot; the null object gives one button, for
  // ability 0 of the slot's item, when the slot holds one.
  virtual std::vector<CreatureButton> BuildButtonList(CGameSprite& creature, int32_t slot) {
    std::vector<CreatureButton> list;
    if (slot < 0 || slot >= kInventorySlotCount) return list;
    CItemInstance* item = GetItemCreatureServices().Fields(creature).slots[slot];
    if (item) list.push_back(CreatureButton{slot, 0, item->GetResRef()});
    return list;
  }
  virtual void SetQuickWeapon(CGameSprite& creature, int32_t index, const CreatureButton& button) {
    if (index < 0 || index >= 4) return;
    Fields(creature).quickWeapons[index] = button;
    Fields(creature).hasQuickWeapon[index] = true;
    // The creature's own quick-weapon button follows (built from the slot's
    // item ability; an empty button when nothing can be built).
    GetCreatureRuleReader().SetQuickWeaponButton(creature, index, button.slot, button.ability);
  }

 private:
  static std::unordered_map<const CGameSprite*, CreatureRuleFields>& Store() {
    static std::unordered_map<const CGameSprite*, CreatureRuleFields> store;
    return store;
  }
};

namespace detail {
inline CharacterRuleServices*& CharacterRuleServicesSlot() {
  static CharacterRuleServices* installed = nullptr;
  return installed;
}
}  // namespace detail

// The services in use: the installed ones, else the null object.
inline CharacterRuleServices& GetCharacterRuleServices() {
  static CharacterRuleServices null;
  CharacterRuleServices* s = detail::CharacterRuleServicesSlot();
  return s ? *s : null;
}
// Installs services (null: back to the null object); not owned. Answers the
// ones it replaces (null: the null object was in use).
inline CharacterRuleServices* SetCharacterRuleServices(CharacterRuleServices* services) {
  CharacterRuleServices* old = detail::CharacterRuleServicesSlot();
  detail::CharacterRuleServicesSlot() = services;
  return old;
}

}  // namespace vortan
