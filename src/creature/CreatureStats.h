// CCreatureStats: a creature's derived statistics (the 752-byte block, the effect-installed lists, the 256 flags).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "creature/CreatureFile.h"
#include "creature/StatsBlock.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectLists.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

// A list that owns effect objects: a copy holds clones (each element's own
// Copy), so the source going away leaves the copy's effects alone.
class CObjectCopyList {
 public:
  CObjectCopyList() = default;
  CObjectCopyList(const CObjectCopyList& other) { *this = other; }
  CObjectCopyList& operator=(const CObjectCopyList& other);
  void AddTail(CActiveEffect* effect) { m_items.emplace_back(effect); }
  void RemoveAll() { m_items.clear(); }
  // Removes and destroys entry `index` (0..GetCount() - 1).
  void RemoveAt(int32_t index) { m_items.erase(m_items.begin() + index); }
  int32_t GetCount() const { return int32_t(m_items.size()); }
  const std::vector<std::unique_ptr<CActiveEffect>>& Items() const { return m_items; }

 private:
  std::vector<std::unique_ptr<CActiveEffect>> m_items;
};

// A specifier with the value that follows it in the 24-byte entries (the
// 20-byte entries of the protection list leave it 0).
struct CObjectSpecEntry {
  CScriptObjectSpec spec;
  int32_t value = 0;
};
using CObjectSpecList = std::vector<CObjectSpecEntry>;
namespace vortan {
// Equal in count and in every entry's seven identity bytes and instance id.
bool SameSpecifierLists(const CObjectSpecList& a, const CObjectSpecList& b);
}  // namespace vortan

// {kind, flags, mask, level}: a weapon immunity, and a swing's weapon descriptor.
struct CWeaponDescriptor {
  uint16_t kind = 0;
  uint32_t flags = 0;
  uint32_t mask = 0;
  uint32_t level = 0;
};

// {name or key, value, attached object}; a copy clones the attached object.
template <typename Key>
struct CValueObjectEntry {
  Key key{};
  int32_t value = 0;
  std::unique_ptr<CActiveEffect> object;
  CValueObjectEntry() = default;
  CValueObjectEntry(Key k, int32_t v, CActiveEffect* o = nullptr) : key(k), value(v), object(o) {}
  CValueObjectEntry(const CValueObjectEntry& o) : key(o.key), value(o.value), object(o.object ? o.object->Copy() : nullptr) {}
  CValueObjectEntry& operator=(const CValueObjectEntry& o) {
    if (this != &o) {
      key = o.key;
      value = o.value;
      object.reset(o.object ? o.object->Copy() : nullptr);
    }
    return *this;
  }
};
using CResRefValueEntry = CValueObjectEntry<CResRef>;
using CIdValueEntry = CValueObjectEntry<uint32_t>;

// {resource name, value, active flag}.
struct CResRefGuardEntry {
  CResRef name;
  uint32_t value = 0;
  uint32_t active = 0;
};
struct CKeyValueEntry {
  uint32_t key = 0;
  uint32_t value = 0;
};
struct CByteEntry {
  uint8_t key = 0;
  uint8_t value = 0;
};
struct CColourEntry {
  uint32_t words[3] = {};
};
// {key (-1 any), specifier, kind, flags A, flags B, amount}.
struct CNamedEntry {
  int32_t key = -1;
  CScriptObjectSpec spec;
  uint32_t kind = 0;
  uint32_t flagsA = 0;
  uint32_t flagsB = 0;
  uint32_t amount = 0;
};
// {two words, kind, filter A, filter B, filter C, value}.
struct CToHitBonusEntry {
  uint32_t word0 = 0, word1 = 0;
  uint32_t kind = 0;
  uint32_t filterA = 0, filterB = 0, filterC = 0;
  int32_t value = 0;
};
// A bonus of the live statistics' list: an empty resource name, 0, -1, 0, 0
// and the value (the weapon style's critical-roll bonus).
struct CCreatureStatsBonus {
  explicit CCreatureStatsBonus(int32_t value) : m_nValue(value) {}
  CResRef m_resRef;
  uint32_t m_nWord0 = 0;
  int32_t m_nWord1 = -1;
  uint32_t m_nWord2 = 0, m_nWord3 = 0;
  int32_t m_nValue;
};
// An on-hit spell: cast at the victim of a swing of the source kind (0 a
// hit, 1 a critical miss) when the item and ability types fit (0: any) and
// the condition holds (9 only on a critical, -1 always, else on a plain hit).
struct CHitSpellEntry {
  CResRef spell;
  int32_t condition = -1;
  int32_t sourceKind = 0;
  uint16_t itemType = 0;
  uint8_t abilityType = 0;
};
// One line of a statistic score: the statistic's name, value and weighted value.
struct CStatScoreEntry {
  CString name;
  float value = 0;
  float weighted = 0;
};

// Everything a creature's effects, equipment, class and level make of its
// base statistics: the statistics block (its fields reachable by name), the
// lists and tables effects install, the memorisation copies and 256 flags.
// A creature holds three (derived, temporary, bonus); assignment deep-copies
// the lists by their element rules.
class CCreatureStats : public CCreatureStatsBlock {
 public:
  CCreatureStats();

  // The statistic by id (signed 16-bit); 146 is the sum of the to-hit bonus
  // entries with no filter.
  int32_t GetStat(int32_t id) const;

  // Empties the lists, zeroes the level tables and the flag set and resets
  // the memorisation copies, besides the block's own reset.
  void ClearStats();
  // The block from the file header, the lists emptied, the memorisation
  // copies from the records given (null: {level, rest 0}).
  void SetFromBaseStats(const CCreatureFileHeader& header, CCreatureFileMemorizedSpellLevel* const wizard[9],
                        CCreatureFileMemorizedSpellLevel* const priest[7]);
  void SetFromBaseStats(const CCreatureFileHeader& header);
  // The block's merge, the flag sets ORed; lists are not merged.
  void AddStatBonuses(const CCreatureStats& bonus);

  // Flag n of the set; false outside 0..255 (negative n included).
  bool HasFlag256(int32_t n) const;
  // 1 when the flag was clear and is now set; 0 otherwise.
  int32_t SetFlag256(int32_t n);
  void SetFlag256(int32_t n, bool on);
  // Sets the flag at entry 18 + i of the flag-number table.
  void SetFlagFromTable(int32_t i);
  // Bit k: the flag at entry k of the flag-number table.
  uint32_t GetFlagMask() const;
  static const uint16_t kFlagNumbers[32];

  int32_t SumBonusEntries(bool isKind9, uint32_t filterC, uint32_t filterB, uint32_t kind) const;
  int32_t ApplyCastingModifier(int32_t value) const;
  int32_t FindByteEntry(uint8_t key) const;
  // Weighted sum of statistics 0..254 by the rules' "STATVAL" values, each
  // line appended to `lines`.
  float GetStatScore(std::vector<CStatScoreEntry>& lines) const;
  // True at the first weapon immunity that the descriptor meets.
  bool IsImmuneToWeapon(const CWeaponDescriptor& weapon) const;
  // Folds the matching named entries into the descriptor.
  void AccumulateNamedEntries(const CScriptObjectSpec& target, int32_t key, uint32_t kind,
                              CWeaponDescriptor& descriptor) const;

  // --- Levels. L1, L2, L3 are m_nLevel1..3; the class id is its low byte.
  uint16_t* GetClassLevelField(uint8_t cls, uint8_t baseClass);
  const uint16_t* GetClassLevelField(uint8_t cls, uint8_t baseClass) const;
  int8_t GetClassLevel(uint8_t cls, uint8_t baseClass) const;
  void SetClassLevel(uint8_t cls, uint8_t baseClass, uint16_t level);
  uint16_t GetAverageLevel(uint8_t cls) const;
  uint16_t GetHighestLevel(uint8_t cls) const;
  uint8_t GetMageLevel(uint8_t cls) const;
  uint8_t GetPriestLevel(uint8_t cls) const;
  uint8_t GetThiefLevel(uint8_t cls) const;
  uint8_t GetWarriorLevel(uint8_t cls) const;
  uint8_t GetLevelByKind(uint8_t cls, uint8_t kind) const;
  uint8_t GetArcaneCasterLevel(uint8_t cls) const;
  uint8_t GetPriestCasterLevel(uint8_t cls) const;
  // Experience (statistic 44) that counts for a base class: a share for a
  // multi-class creature asked with base = its class, all of it for the
  // class a dual-classed creature changed to, else the experience the rules
  // ask for the level held in the level class's field.
  uint32_t GetClassExperience(uint8_t cls, uint8_t dualFrom, uint8_t baseClass, uint8_t levelClass) const;

  // --- The effect-installed lists and tables, in their order.
  std::vector<uint32_t> m_projectileImmunities;
  CObjectCopyList m_effectImmunities;
  CObjectSpecList m_specifierList100;
  uint32_t m_spellLevelImmunities[10] = {};
  std::vector<CWeaponDescriptor> m_weaponImmunities;
  CObjectSpecList m_specifierValues178;
  CObjectSpecList m_specifierValues179;
  std::vector<CResRefValueEntry> m_resRefValues180;
  std::vector<CIdValueEntry> m_valueEntries181;
  std::vector<uint32_t> m_effectProjectileImmunities;
  CObjectCopyList m_sourceEffectImmunities;
  uint32_t m_spellLevelBlocks[10] = {};
  uint32_t m_levelGuards200[20] = {};
  uint32_t m_levelGuards201[20] = {};
  std::vector<uint32_t> m_schoolGuards204;
  std::vector<uint32_t> m_secondaryTypeGuards205;
  std::vector<uint32_t> m_schoolImmunities;
  std::vector<uint32_t> m_secondaryTypeImmunities;
  std::vector<CResRefValueEntry> m_resRefValues180B;
  std::vector<CIdValueEntry> m_valueEntries181B;
  std::vector<CResRefGuardEntry> m_resRefGuards206;
  std::vector<CResRefGuardEntry> m_resRefImmunities;
  std::vector<CKeyValueEntry> m_schoolGuards223;
  std::vector<CKeyValueEntry> m_secondaryTypeGuards226;
  std::vector<CKeyValueEntry> m_schoolGuards227;
  std::vector<CKeyValueEntry> m_secondaryTypeGuards228;
  CContingencyList m_contingencies;
  CEffectSubObjects m_subObjects;
  // Set to 0 when built; neither copied nor cleared afterwards.
  struct UncopiedWord {
    uint32_t value = 0;
    UncopiedWord() = default;
    UncopiedWord(const UncopiedWord&) {}
    UncopiedWord& operator=(const UncopiedWord&) { return *this; }
  } m_word29;
  uint32_t m_levelGuards259[20] = {};
  CContingencyList m_contingencies256;
  std::vector<CByteEntry> m_byteEntries;
  std::vector<CColourEntry> m_colourEntries;
  CCreatureFileMemorizedSpellLevel m_wizardMemorization[9];
  CCreatureFileMemorizedSpellLevel m_priestMemorization[7];
  // One flag per action-bar button type (15 = the inventory); non-zero:
  // an effect has disabled that type (the creature's status triggers ask).
  uint32_t m_disabledButtonTypes[16] = {};
  uint32_t m_spellTypeDisabled[4] = {};
  CObjectCopyList m_effectCopies248;
  CObjectCopyList m_effectCopies249;
  CObjectSpecList m_specifierBonuses;
  std::vector<CNamedEntry> m_namedEntries;
  std::vector<CToHitBonusEntry> m_toHitBonusEntries;
  // Filled by the effects that grant spells on a hit.
  std::vector<CHitSpellEntry> m_hitSpells;
  // The duration percentage of innate (type 5) spells; no statistic names it.
  int16_t m_nInnateDurationPercentage = 100;
  // Lets a creature in live state 0x2000 still start dialogs; cleared with
  // the statistics, so only an effect of this pass keeps it set.
  uint8_t m_bTalkAllowed = 0;
  // Set by the effects that keep a creature from hiding; cleared with the
  // statistics like the talk permission.
  int32_t m_bHidingBlocked = 0;
  // Set by the effects that keep a creature from picking pockets, and by
  // those that keep a frenzied creature from choosing an enemy; cleared
  // with the statistics like the two above.
  int32_t m_bStealingBlocked = 0;
  int32_t m_bFrenzyEnemyBlocked = 0;
  // The song a singer's modal state casts (none: the built-in song) and how
  // long the built-in song's effects last, set by effects like the above.
  CResRef m_songResource;
  int16_t m_nSongDuration = 0;
  // A second replacement spell, read by the creature's actions.
  CResRef m_songResource2;
  // Conditions by creature type and by resource that effects leave for the
  // creature's own code: emptied at every rebuild like the lists above.
  struct CreatureTypeCondition {
    int32_t selector = 0;
    CScriptObjectSpec spec;
    uint16_t value = 0;
    uint32_t mask1 = 0, mask2 = 0;
    int32_t bonus = 0;
  };
  struct ResourceCondition {
    CResRef name;
    uint32_t kind = 0;
    int32_t reference = -1;
    uint32_t special = 0, extra = 0;
    int32_t amount = 0;
  };
  std::vector<CreatureTypeCondition> m_creatureTypeConditions;
  std::vector<ResourceCondition> m_resourceConditions;

  uint32_t m_stateFlags[8] = {};

  // The creature's own class names (-1 = none), each limited to one class
  // byte (0 = any), as the class rules read them.
  int32_t m_nClassNameLower = -1;
  uint8_t m_nClassNameLowerClass = 0;
  int32_t m_nClassNameMixed = -1;
  uint8_t m_nClassNameMixedClass = 0;

 private:
  void ClearLists();
};

// The list helpers the effects and the swing code use.
namespace vortan {
const CResRefGuardEntry* FindResRefEntry(const std::vector<CResRefGuardEntry>& list, const CResRef& name,
                                         bool activeOnly);
bool ResRefEntryListContains(const std::vector<CResRefGuardEntry>& list, const CResRef& name, bool activeOnly);
int32_t FindObjectSpecValue(const CObjectSpecList& list, const CScriptObjectSpec& spec);
bool ObjectSpecListContains(const CObjectSpecList& list, const CScriptObjectSpec& spec);
const CActiveEffect* FindMatchingEffect(const CObjectCopyList& list, const CActiveEffect& effect);
bool FindIdEntry(const std::vector<CIdValueEntry>& list, uint32_t key);
// On a hit: the value, a clone of the attached object (null without one)
// owned by the caller, true; on a miss -1, null, false.
bool FindIdEntryValue(const std::vector<CIdValueEntry>& list, uint32_t key, int32_t& value, CActiveEffect*& clone);
bool FindResRefEntryValue(const std::vector<CResRefValueEntry>& list, const CResRef& name, int32_t& value,
                          CActiveEffect*& clone);
// The 16-byte entries as one array; its size in bytes (0 for an empty list).
uint32_t FlattenList16(const std::vector<CResRefGuardEntry>& list, std::vector<uint8_t>& out);
}  // namespace vortan
