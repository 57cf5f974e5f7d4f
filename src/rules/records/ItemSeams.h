// The creature data and services that items use when they are equipped and when they build their effects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "framework/core/CResRef.h"

class CActiveEffect;
class CCreatureAnimation;
class CEffectList;
class CGameSprite;
class CItemInstance;
class CString;

namespace vortan {

// Object type of a creature among the game objects.
inline constexpr uint8_t kObjectTypeCreature = 0x31;
// Inventory slots of a creature; slot 9 is the shield (off-hand) slot.
inline constexpr int32_t kInventorySlotCount = 39;
inline constexpr int32_t kShieldSlot = 9;

// The fields of a creature that the item code reads or writes and that the
// creature core does not carry yet. Kept beside each CGameSprite until the
// creature core holds them itself.
struct CreatureItemFields {
  uint8_t objectType = kObjectTypeCreature;
  uint32_t animationId = 0;
  uint16_t selectedAbility = 0;
  CItemInstance* slots[kInventorySlotCount] = {};
  int32_t equipInProgress = 0;
  int32_t equipAgain = 0;
  int32_t effectsChanged = 0;
  CCreatureAnimation* animation = nullptr;  // not owned; null: no animation
};

// What an item or a spell writes into an effect it builds from one of its
// records; fields left empty keep the record's values.
struct EffectStamp {
  enum class Source : uint8_t { kKeep, kSpell, kItem };
  std::optional<uint32_t> school;
  std::optional<uint32_t> secondaryType;
  Source source = Source::kKeep;
  std::optional<CResRef> sourceRes;
  bool sourceResOnlyIfUnset = false;  // the name is written only where the record names no source
  std::optional<uint32_t> sourceFlags;
  std::optional<uint32_t> casterLevel;
  std::optional<int32_t> sourceId;
  std::optional<int32_t> creatorId;
  std::optional<uint32_t> sourceSlot;
  uint32_t setFlags = 0;
  uint32_t clearFlags = 0;  // applied after setFlags
  int32_t savingThrowDelta = 0;
};

// What the item code reads back of an effect.
struct EffectFacts {
  bool whileEquipped = false;
  uint32_t special = 0;
  uint32_t power = 0;
};

// The effect and animation side of the item code: building effects from the
// 48-byte records of an item or a spell, the creature's effect lists, and the
// equipment layers of a creature's animation. The world implements it (the
// creature library installs it before main); the null object answers as a
// process without effects or animations: it builds no effect, files and
// removes nothing and draws no layer.
class ItemEffectSeam {
 public:
  virtual ~ItemEffectSeam() = default;

  // A new effect from a record (owned by the caller); null when the record
  // does not read, or when `onlyOpcode` is not negative and the record's
  // opcode differs.
  virtual CActiveEffect* Create(const uint8_t* record, uint32_t size, int32_t onlyOpcode) {
    (void)record, (void)size, (void)onlyOpcode;
    return nullptr;
  }
  virtual void Stamp(CActiveEffect& effect, const EffectStamp& stamp) { (void)effect, (void)stamp; }
  virtual EffectFacts Facts(const CActiveEffect& effect) {
    (void)effect;
    return {};
  }
  virtual void Delete(CActiveEffect* effect) { (void)effect; }
  // Takes ownership. List kind 2, or kind 1 for a while-equipped effect, is
  // the equipped-effects list; else the timed-effects list.
  virtual void File(CGameSprite& creature, CActiveEffect* effect, int32_t list) {
    (void)creature, (void)effect, (void)list;
  }
  // Takes off the creature's first equipped effect equal to `effect`.
  virtual void RemoveEquipped(CGameSprite& creature, const CActiveEffect& effect) { (void)creature, (void)effect; }

  virtual void SetArmorCode(CCreatureAnimation& animation, char level, const uint8_t* colors) {
    (void)animation, (void)level, (void)colors;
  }
  virtual void SetHeadgearCode(CCreatureAnimation& animation, const CString& code, const uint8_t* colors) {
    (void)animation, (void)code, (void)colors;
  }
  virtual void SetShieldCode(CCreatureAnimation& animation, const CString& code, const uint8_t* colors) {
    (void)animation, (void)code, (void)colors;
  }
  // `words`: the ability's three melee percentages, then three launcher words.
  virtual void SetWeaponCode(CCreatureAnimation& animation, const CString& code, const uint8_t* colors,
                             uint32_t flags, const uint16_t (&words)[6]) {
    (void)animation, (void)code, (void)colors, (void)flags, (void)words;
  }
};

namespace detail {
inline ItemEffectSeam*& ItemEffectSeamSlot() {
  static ItemEffectSeam* installed = nullptr;
  return installed;
}
}  // namespace detail

// The effect side in use: the installed one, else the null object.
inline ItemEffectSeam& GetItemEffectSeam() {
  static ItemEffectSeam null;
  ItemEffectSeam* s = detail::ItemEffectSeamSlot();
  return s ? *s : null;
}
// Installs an effect side (null: back to the null object); not owned.
inline void SetItemEffectSeam(ItemEffectSeam* seam) { detail::ItemEffectSeamSlot() = seam; }

// The creature services that equipping and effect building call. The null
// object keeps the fields beside each creature, files added effects in the
// two lists as the creature would, and does nothing for the calls that
// need the creature core (its own slot equipping, state refresh); a
// creature's caster level is 1.
class ItemCreatureServices {
 public:
  virtual ~ItemCreatureServices() = default;

  virtual CreatureItemFields& Fields(CGameSprite& creature) { return FieldStore()[&creature]; }
  // Forgets the fields kept for a creature that goes away.
  void Forget(const CGameSprite& creature) { FieldStore().erase(&creature); }

  // True when the selected weapon leaves no hand for an item of this type in
  // the shield slot.
  virtual bool IsRangedWeaponSelected(CGameSprite& creature, uint16_t itemType) {
    (void)creature;
    (void)itemType;
    return false;
  }
  virtual void EquipItem(CGameSprite& creature, int32_t slot, bool visualOnly) {
    (void)creature, (void)slot, (void)visualOnly;
  }
  virtual void UnequipItem(CGameSprite& creature, int32_t slot, bool visualOnly) {
    (void)creature, (void)slot, (void)visualOnly;
  }
  // Takes ownership. List kind 2, or kind 1 for a while-equipped effect, is
  // the equipped-effects list; else the timed-effects list.
  virtual void AddEffect(CGameSprite& creature, CActiveEffect* effect, int32_t list, int32_t unused, int32_t refresh) {
    (void)unused, (void)refresh;
    GetItemEffectSeam().File(creature, effect, list);
  }
  virtual void RefreshState(CGameSprite& creature, int32_t now) { (void)creature, (void)now; }
  virtual int16_t GetCasterLevel(CGameSprite& creature, const CResRef& spell, int32_t flag) {
    (void)creature, (void)spell, (void)flag;
    return 1;
  }

 private:
  static std::unordered_map<const CGameSprite*, CreatureItemFields>& FieldStore() {
    static std::unordered_map<const CGameSprite*, CreatureItemFields> store;
    return store;
  }
};

namespace detail {
inline ItemCreatureServices*& ItemCreatureServicesSlot() {
  static ItemCreatureServices* installed = nullptr;
  return installed;
}
}  // namespace detail

// The services in use: the installed ones, else the null object.
inline ItemCreatureServices& GetItemCreatureServices() {
  static ItemCreatureServices null;
  ItemCreatureServices* s = detail::ItemCreatureServicesSlot();
  return s ? *s : null;
}
// Installs services (null: back to the null object); not owned.
inline void SetItemCreatureServices(ItemCreatureServices* services) { detail::ItemCreatureServicesSlot() = services; }

}  // namespace vortan
