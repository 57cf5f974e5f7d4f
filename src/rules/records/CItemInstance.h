// CItemInstance, one carried, stocked or dropped item over its ITM resource, and its saved form ItemFileRecord.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"

class CActiveEffect;
class CGameSprite;
class CResource;
struct lua_State;
namespace vortan::detail {
struct RecordImage;
}

// The saved form of an item in creature, area, store and game files: 20
// bytes, little-endian.
struct ItemFileRecord {
  static constexpr uint32_t kSize = 20;
  uint8_t name[8] = {};
  uint16_t wear = 0;
  uint16_t usage[3] = {};
  uint32_t flags = 0;

  // False (record untouched) when fewer than 20 bytes are there.
  bool Read(const uint8_t* bytes, uint32_t size);
  void Write(uint8_t* out) const;  // exactly kSize bytes
};

// What FillWeaponInfo hands the combat code.
struct ItemWeaponInfo {
  uint16_t itemType = 0;
  uint32_t itemFlags = 0;
  uint32_t zero = 0;
  uint32_t enchantment = 0;
};

// One item: the name of an ITM resource plus the state that differs between
// two copies of the same item (three usage counts, the wear/expiry word and
// the flags, bit 0 = identified). Everything else is read from the resident
// resource on demand; only the ability count and the opcode-319 effects are
// kept here. An item with an empty name, or whose resource is missing or
// does not hold its own tables, answers every question with its empty value.
// An item whose resource is missing keeps its name and flags all the same:
// whoever holds it writes it back as it was read (GetFileRecord), so a
// creature or container whose item files are absent loses nothing.
class CItemInstance {
 public:
  static constexpr int32_t kResourceType = 1005;
  static constexpr uint32_t kIdentified = 0x1;

  CItemInstance();
  CItemInstance(const CResRef& name, uint16_t count0, uint16_t count1, uint16_t count2, uint16_t wear,
                uint32_t flags);
  explicit CItemInstance(const ItemFileRecord& record);
  CItemInstance(const CItemInstance& other);
  CItemInstance& operator=(const CItemInstance&) = delete;
  virtual ~CItemInstance();

  // Resource. SetResRef keeps the name even when no item resource has it
  // (it is looked for again on the next SetResRef of that name).
  void SetResRef(const CResRef& name);
  // The name of the item resource the item is bound to: empty when the name
  // is empty or no item resource has it.
  const CResRef& GetResRef() const;
  // The item's name as held and saved, also when its resource is missing.
  const CResRef& GetItemName() const { return m_name; }
  // Whether an item resource of the name is registered (not demanded).
  bool HasResource() const { return m_resource != nullptr; }
  bool IsValid();

  // Header accessors (empty values as documented with each field's reader).
  uint32_t GetName();
  uint32_t GetDescription();
  uint32_t GetItemFlags();
  uint16_t GetItemType();
  uint32_t GetUsability();
  uint16_t GetAnimationCode();
  uint8_t GetMinLevel();
  uint8_t GetMinStrength();
  uint8_t GetMinStrengthBonus();
  uint8_t GetMinIntelligence();
  uint8_t GetMinDexterity();
  uint8_t GetMinWisdom();
  uint8_t GetMinConstitution();
  uint8_t GetMinCharisma();
  uint32_t GetKitUsability();
  uint8_t GetProficiencyType();
  uint32_t GetPrice();
  uint16_t GetMaxStackable();
  void GetIcon(CResRef& icon);
  uint16_t GetLoreToIdentify();
  void GetGroundIcon(CResRef& icon);
  uint32_t GetWeight();
  void GetReplacementItem(CResRef& item);
  void GetDescriptionPicture(CResRef& picture);
  int32_t GetAbilityCount();
  // The 56-byte ability record, or null.
  const uint8_t* GetAbility(int32_t i);
  uint16_t GetAbilityMaxCharges(int32_t i);
  void FillWeaponInfo(ItemWeaponInfo& info);
  // Number of equipping effects (header 0x70), 0 without a resource.
  int32_t GetEquipEffectCount();

  // Counts and wear.
  uint16_t GetUsageCount(int32_t i);
  void SetUsageCount(int32_t i, int32_t count);
  void SetExpiry(uint16_t wear);
  uint16_t GetWear() const { return m_wear; }
  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  void GetFileRecord(ItemFileRecord& record) const;
  // Whether the two differ in name, any of the three counts, wear or
  // flags (what an equipment update must carry).
  bool DiffersFrom(const CItemInstance& other) const {
    return !(m_name == other.m_name) || m_useCount[0] != other.m_useCount[0] ||
           m_useCount[1] != other.m_useCount[1] || m_useCount[2] != other.m_useCount[2] || m_wear != other.m_wear ||
           m_flags != other.m_flags;
  }

  // Effects.
  CActiveEffect* CreateAbilityEffect(int32_t abilityIndex, int32_t effectIndex, CGameSprite* caster);
  void BuildUsabilityEffectList();
  const CPtrList& GetUsabilityEffects() const { return m_usabilityEffects; }

  // Random treasure: resolves a placeholder name and points the item at the
  // result; may set the first usage count.
  void RollRandomTreasure(const CResRef& name);

  // The paragraph that says who can or cannot use the item.
  void BuildDescription(CString& text);

  // Pushes the item's Lua table on the program's Lua state (or on `L`).
  void PushLuaTable(bool noDescription);
  void PushLuaTable(lua_State* L, bool noDescription);

  // Equipping.
  void Equip(CGameSprite& creature, int32_t slot, bool visualOnly);
  void Unequip(CGameSprite& creature, int32_t slot, bool refreshNow, bool visualOnly);
  int32_t GetPaperdollCode(CString& code, CGameSprite& creature);
  int32_t GetDefaultSlot();

 private:
  // The store sets the raw usage words when it hands out stock.
  friend class CStoreData;

  // The resident item data when its header and tables lie inside it; null
  // for an empty name, a missing resource or a file cut short.
  const uint8_t* Demand();
  vortan::detail::RecordImage Im();
  CResource* Resource() const { return m_resource; }
  void BuildFromName(const CResRef& name, bool raiseStacks);
  void DeleteUsabilityEffects();

  CResource* m_resource = nullptr;
  CResRef m_name;
  int32_t m_nAbilityCount = 0;
  uint16_t m_useCount[3] = {1, 1, 1};
  uint16_t m_wear = 0;
  uint32_t m_flags = 0;
  CPtrList m_usabilityEffects{10};
};
