// The derived statistics record: reset, merge, flags, level accessors, bonus sums and the list helpers.
#include "creature/CreatureStats.h"

#include <cstring>

#include "framework/core/ProcessContext.h"
#include "creature/CreatureRules.h"
#include "rules/tables/CGameRules.h"

// Keeps a creature's derived statistics and answers questions about them. The plain numbers live
// in the base block; this class adds the lists, 256 flag bits and memorization levels, which a
// reset or a reload from the base record empties or refills together. Level questions go through
// one table that turns a class and a base class into one of three level fields, so the answers
// depend on the caller passing the creature's own class. The free functions at the end search,
// flatten and compare the lists. Effect lists own their items, which is why copying one clones
// every effect.
CObjectCopyList& CObjectCopyList::operator=(const CObjectCopyList& other) {
  if (this == &other) return *this;
  // The clones are gathered aside and moved in at the end, so the old items survive if a copy
  // throws. Each item is dereferenced, so the list must not hold null.
  std::vector<std::unique_ptr<CActiveEffect>> copies;
  copies.reserve(other.m_items.size());
  for (const auto& e : other.m_items) copies.emplace_back(e->Copy());
  m_items = std::move(copies);
  return *this;
}

// The position is the bit in GetFlagMask's result and the content is the flag number it stands
// for, so moving an entry changes the meaning of the mask. The last four entries are all 0: flag 0
// shows in bits 28 to 31 together.
const uint16_t CCreatureStats::kFlagNumbers[32] = {12, 13, 14, 15, 48, 49, 50, 51, 52, 53, 54, 39, 35, 33, 40, 255,
                                                   37, 38, 41, 42, 43, 44, 34, 45, 46, 47, 116, 36, 0,  0,  0,  0};

namespace {
// The rules and the identities read creatures and statistics sets through
// the creature's side of their seams, in place before main in every process
// that can make one.
const bool g_creatureRulesInstalled = (vortan::InstallCreatureRules(), true);
}  // namespace

namespace {
CCreatureFileMemorizedSpellLevel EmptyLevel(int level) {
  CCreatureFileMemorizedSpellLevel m;
  m.m_level = uint16_t(level);
  return m;
}
}  // namespace

CCreatureStats::CCreatureStats() {
  ClearStats();
  std::memset(m_stateFlags, 0, sizeof m_stateFlags);
}

int32_t CCreatureStats::GetStat(int32_t id) const {
  // This statistic is not stored but summed from the to-hit entries on each call. With these
  // arguments only kind 0 entries count, and those limited by filter B, by filter C or to a filter
  // A of 9 drop out. The id is cut to 16 bits for the test, so 65682 is treated as 146 too.
  if (int16_t(id) == 146) return SumBonusEntries(false, 0, 0, 0);
  return CCreatureStatsBlock::GetStat(id);
}

// Both the reset and the reload from the base record rely on this, so a list added to the class
// must be added here or its old entries would survive. The flag words are cleared here as well.
void CCreatureStats::ClearLists() {
  m_projectileImmunities.clear();
  m_effectImmunities.RemoveAll();
  m_specifierList100.clear();
  m_weaponImmunities.clear();
  m_specifierValues178.clear();
  m_specifierValues179.clear();
  m_resRefValues180.clear();
  m_valueEntries181.clear();
  m_effectProjectileImmunities.clear();
  m_sourceEffectImmunities.RemoveAll();
  m_schoolGuards204.clear();
  m_secondaryTypeGuards205.clear();
  m_schoolImmunities.clear();
  m_secondaryTypeImmunities.clear();
  m_resRefValues180B.clear();
  m_valueEntries181B.clear();
  m_resRefGuards206.clear();
  m_resRefImmunities.clear();
  m_schoolGuards223.clear();
  m_secondaryTypeGuards226.clear();
  m_schoolGuards227.clear();
  m_secondaryTypeGuards228.clear();
  m_contingencies.RemoveAll();
  m_subObjects.RemoveAll();
  m_contingencies256.RemoveAll();
  m_byteEntries.clear();
  m_colourEntries.clear();
  m_effectCopies248.RemoveAll();
  m_effectCopies249.RemoveAll();
  m_specifierBonuses.clear();
  m_creatureTypeConditions.clear();
  m_resourceConditions.clear();
  m_namedEntries.clear();
  m_toHitBonusEntries.clear();
  m_hitSpells.clear();
  std::memset(m_spellLevelImmunities, 0, sizeof m_spellLevelImmunities);
  std::memset(m_spellLevelBlocks, 0, sizeof m_spellLevelBlocks);
  std::memset(m_levelGuards200, 0, sizeof m_levelGuards200);
  std::memset(m_levelGuards201, 0, sizeof m_levelGuards201);
  std::memset(m_levelGuards259, 0, sizeof m_levelGuards259);
  std::memset(m_stateFlags, 0, sizeof m_stateFlags);
}

void CCreatureStats::ClearStats() {
  CCreatureStatsBlock::ClearStats();
  ClearLists();
  m_bTalkAllowed = 0;
  m_bHidingBlocked = 0;
  m_bStealingBlocked = 0;
  m_bFrenzyEnemyBlocked = 0;
  m_songResource = CResRef();
  m_songResource2 = CResRef();
  m_nSongDuration = 0;
  // Levels count from 1 while the arrays count from 0: index 0 holds level 1 and index 8 holds
  // level 9.
  for (int i = 0; i < 9; ++i) m_wizardMemorization[i] = EmptyLevel(i + 1);
  for (int i = 0; i < 7; ++i) m_priestMemorization[i] = EmptyLevel(i + 1);
}

void CCreatureStats::SetFromBaseStats(const CCreatureFileHeader& header, CCreatureFileMemorizedSpellLevel* const wizard[9],
                                      CCreatureFileMemorizedSpellLevel* const priest[7]) {
  CCreatureStatsBlock::SetFromBaseStats(header);
  ClearLists();
  // Either array, or a single entry in it, may be null; an empty level with the right number takes
  // its place. Given levels are copied, so the caller's objects are not referred to afterwards.
  for (int i = 0; i < 9; ++i)
    m_wizardMemorization[i] = wizard && wizard[i] ? *wizard[i] : EmptyLevel(i + 1);
  for (int i = 0; i < 7; ++i)
    m_priestMemorization[i] = priest && priest[i] ? *priest[i] : EmptyLevel(i + 1);
  std::memset(m_disabledButtonTypes, 0, sizeof m_disabledButtonTypes);
  std::memset(m_spellTypeDisabled, 0, sizeof m_spellTypeDisabled);
}

void CCreatureStats::SetFromBaseStats(const CCreatureFileHeader& header) { SetFromBaseStats(header, nullptr, nullptr); }

void CCreatureStats::AddStatBonuses(const CCreatureStats& bonus) {
  // Flags are joined with OR, so merging a bonus set can turn a flag on but never off.
  for (int i = 0; i < 8; ++i) m_stateFlags[i] |= bonus.m_stateFlags[i];
  CCreatureStatsBlock::AddStatBonuses(bonus);
}

bool CCreatureStats::HasFlag256(int32_t n) const {
  if (n < 0 || n >= 256) return false;
  // The upper part of the number picks the word and the low five bits pick the bit: flag 40 is bit
  // 8 of word 1.
  return (m_stateFlags[n >> 5] >> (n & 31)) & 1u;
}

// Returns 1 only if this call turned the flag on. A flag that was already set and a number out of
// range both give 0.
int32_t CCreatureStats::SetFlag256(int32_t n) {
  if (n < 0 || n >= 256 || HasFlag256(n)) return 0;
  m_stateFlags[n >> 5] |= 1u << (n & 31);
  return 1;
}

void CCreatureStats::SetFlag256(int32_t n, bool on) {
  if (n < 0 || n >= 256) return;
  uint32_t bit = 1u << (n & 31);
  m_stateFlags[n >> 5] = on ? (m_stateFlags[n >> 5] | bit) : (m_stateFlags[n >> 5] & ~bit);
}

void CCreatureStats::SetFlagFromTable(int32_t i) {
  // The index counts from entry 18 of the table, so 0 to 13 are valid: 0 picks entry 18 and 13
  // picks entry 31.
  if (i < 0 || 18 + i >= 32) return;
  SetFlag256(kFlagNumbers[18 + i]);
}

// Flag 48 alone gives 0x10, because 48 is entry 4 of the table.
uint32_t CCreatureStats::GetFlagMask() const {
  uint32_t mask = 0;
  for (int k = 0; k < 32; ++k)
    if (HasFlag256(kFlagNumbers[k])) mask |= 1u << k;
  return mask;
}

// The kind must match exactly. In an entry, 0 in filter B or C accepts any value, while filter A
// accepts any with all bits set. Otherwise filter A is tested only for being 9 or not: an entry
// with 5 there counts whenever isKind9 is false.
int32_t CCreatureStats::SumBonusEntries(bool isKind9, uint32_t filterC, uint32_t filterB, uint32_t kind) const {
  int32_t sum = 0;
  for (const CToHitBonusEntry& e : m_toHitBonusEntries) {
    if (e.kind != kind || e.value == 0) continue;
    if (e.filterC != 0 && e.filterC != filterC) continue;
    if (e.filterB != 0 && e.filterB != filterB) continue;
    if (e.filterA != 0xFFFFFFFFu && (e.filterA == 9) != isKind9) continue;
    sum += e.value;
  }
  return sum;
}

// Mode 0 subtracts and stops at 0, mode 1 replaces the value, and other modes take the smaller of
// the two. For a value of 5 and an amount of 7 the results are 0, 7 and 5.
int32_t CCreatureStats::ApplyCastingModifier(int32_t value) const {
  int32_t amount = m_stats77[0];
  if (m_castingModifierMode == 0) return value - amount < 0 ? 0 : value - amount;
  if (m_castingModifierMode == 1) return amount;
  return amount < value ? amount : value;
}

int32_t CCreatureStats::FindByteEntry(uint8_t key) const {
  for (const CByteEntry& e : m_byteEntries)
    if (e.key == key) return e.value;
  return -1;
}

float CCreatureStats::GetStatScore(std::vector<CStatScoreEntry>& lines) const {
  const CGameRules* rules = vortan::GetActiveRules();
  float sum = 0;
  for (int32_t id = 0; id <= 254; ++id) {
    CStatScoreEntry e;
    e.value = float(GetStat(id));
    float weight = 0;
    // Without rules the weights stay 0, so the sum is 0, but the 255 lines with their plain values
    // are still appended. Lines already in the vector are kept.
    if (rules) {
      if (const CIdsEntry* entry = rules->Ids(RuleIds::STATS).Find(id)) e.name = entry->m_line;
      weight = rules->GetStatValue(e.name);
    }
    e.weighted = weight * e.value;
    sum += e.weighted;
    lines.push_back(std::move(e));
  }
  return sum;
}

// One entry has to cover the weapon by itself. Kind 0 covers any kind, and the entry's level must
// reach the weapon's. An entry with flag and mask 0x10 at level 2 stops a level 2 weapon that has
// that bit, but not a level 3 weapon or one without the bit.
bool CCreatureStats::IsImmuneToWeapon(const CWeaponDescriptor& w) const {
  static constexpr uint32_t kBits[] = {0x2, 0x10, 0x40, 0x100, 0x200};
  for (const CWeaponDescriptor& e : m_weaponImmunities) {
    if (e.kind != 0 && e.kind != w.kind) continue;
    bool ok = true;
    // The exclusive or finds the bits in which the two differ; a difference counts only where the
    // entry's mask has the bit.
    for (uint32_t bit : kBits)
      if (((e.flags ^ w.flags) & bit) && (e.mask & bit)) ok = false;
    if (ok && e.level >= w.level) return true;
  }
  return false;
}

void CCreatureStats::AccumulateNamedEntries(const CScriptObjectSpec& target, int32_t key, uint32_t kind,
                                            CWeaponDescriptor& d) const {
  for (const CNamedEntry& e : m_namedEntries) {
    if (e.key != -1 && e.key != key) continue;
    uint16_t entryKind = uint16_t(e.kind);
    if (entryKind != 0 && entryKind != kind) continue;
    if (!target.Match(e.spec, 0, 0, 0)) continue;
    // An entry with a kind of its own gives that kind to a descriptor that has none. Such an entry
    // already equals the kind asked for, so the skip below happens only when the caller passed in
    // a descriptor of another kind.
    if (d.kind == 0 || d.kind == entryKind) {
      if (entryKind != 0) d.kind = entryKind;
    } else if (entryKind != 0) {
      continue;
    }
    // Results are added to what the descriptor already holds: flags and mask grow, and the level
    // keeps the highest amount.
    d.flags |= e.flagsA;
    d.mask |= e.flagsB;
    if (e.amount > d.level) d.level = e.amount;
  }
}

// --- Levels.

namespace {

// These two lists decide how many level fields count in averages, maxima and experience shares.
// They must agree with the rows of two and three parts in the table below.
bool TwoClass(uint8_t c) { return c == 7 || c == 8 || c == 9 || c == 13 || c == 14 || c == 15 || c == 16 || c == 18; }
bool ThreeClass(uint8_t c) { return c == 10 || c == 17; }

// Which level field (0, 1, 2) holds a base class of a class id; 0 for a
// pair not in the table.
int FieldIndex(uint8_t c, uint8_t b) {
  // The row is the class id and the column is the level field. Class 10 with base class 4 is found
  // in column 2, so its level is in m_nLevel3. Zeros are filler and match nothing.
  static constexpr uint8_t kFields[22][3] = {
      {0, 0, 0}, {1, 0, 0},  {2, 0, 0}, {3, 0, 0},  {4, 0, 0},  {5, 0, 0},  {6, 0, 0},  {2, 1, 0},
      {2, 3, 0}, {2, 4, 0},  {2, 1, 4}, {11, 0, 0}, {12, 0, 0}, {1, 4, 0},  {3, 1, 0},  {3, 4, 0},
      {2, 11, 0}, {2, 1, 3}, {3, 12, 0}, {19, 0, 0}, {20, 0, 0}, {21, 0, 0}};
  if (c == 0 || c > 21) return 0;
  // Class 16 has 11 as its second part and class 18 has 12. Asking them for 3 or 2 would find no
  // column and fall back to the first field, so both are sent to the second.
  if (c == 16 && b == 3) return 1;
  if (c == 18 && b == 2) return 1;
  for (int i = 0; i < 3; ++i)
    if (kFields[c][i] == b && b != 0) return i;
  return 0;
}

uint8_t Low(uint16_t v) { return uint8_t(v & 0xFF); }

}  // namespace

const uint16_t* CCreatureStats::GetClassLevelField(uint8_t cls, uint8_t baseClass) const {
  switch (FieldIndex(cls, baseClass)) {
    case 1: return &m_nLevel2;
    case 2: return &m_nLevel3;
    default: return &m_nLevel1;
  }
}

uint16_t* CCreatureStats::GetClassLevelField(uint8_t cls, uint8_t baseClass) {
  // The cast removes only the const that this call added itself; the object is not const here.
  return const_cast<uint16_t*>(static_cast<const CCreatureStats*>(this)->GetClassLevelField(cls, baseClass));
}

int8_t CCreatureStats::GetClassLevel(uint8_t cls, uint8_t baseClass) const {
  return int8_t(Low(*GetClassLevelField(cls, baseClass)));
}

// Only the low byte is kept, so 300 is stored as 44. A pair that is not in the table writes the
// first level field.
void CCreatureStats::SetClassLevel(uint8_t cls, uint8_t baseClass, uint16_t level) {
  *GetClassLevelField(cls, baseClass) = Low(level);
}

uint16_t CCreatureStats::GetAverageLevel(uint8_t cls) const {
  // Adding one less than the divisor rounds up: levels 3 and 4 average to 4, and 5, 5 and 6
  // average to 6.
  if (TwoClass(cls)) return uint16_t((uint32_t(m_nLevel1) + m_nLevel2 + 1) / 2);
  if (ThreeClass(cls)) return uint16_t((uint32_t(m_nLevel1) + m_nLevel2 + m_nLevel3 + 2) / 3);
  if (cls >= 1 && cls <= 21) return m_nLevel1;
  // For a class id outside 1 to 21 the second field is used when the first is 0.
  return m_nLevel1 != 0 ? m_nLevel1 : m_nLevel2;
}

uint16_t CCreatureStats::GetHighestLevel(uint8_t cls) const {
  uint16_t h = m_nLevel1;
  if (TwoClass(cls) || ThreeClass(cls)) h = m_nLevel2 > h ? m_nLevel2 : h;
  if (ThreeClass(cls)) h = m_nLevel3 > h ? m_nLevel3 : h;
  return h;
}

uint8_t CCreatureStats::GetMageLevel(uint8_t cls) const {
  switch (cls) {
    case 1: case 7: case 10: case 13: case 14: case 17: return Low(*GetClassLevelField(cls, 1));
    case 19: return Low(m_nLevel1);
    // A known class without this part has level 0, but an id of 0 or above 21 answers with the
    // first field. The thief and warrior versions give 0 for those ids instead.
    default: return cls == 0 || cls > 21 ? Low(m_nLevel1) : 0;
  }
}

uint8_t CCreatureStats::GetPriestLevel(uint8_t cls) const {
  switch (cls) {
    case 3: case 11: case 21: return Low(m_nLevel1);
    case 8: case 14: case 15: case 17: case 18: return Low(*GetClassLevelField(cls, 3));
    // Class 16 keeps this level under base class 11, not 3.
    case 16: return Low(*GetClassLevelField(16, 11));
    default: return cls == 0 || cls > 21 ? Low(m_nLevel1) : 0;
  }
}

uint8_t CCreatureStats::GetThiefLevel(uint8_t cls) const {
  switch (cls) {
    // Class 20 is listed here and in the warrior getter, so its single level answers both
    // questions.
    case 4: case 5: case 20: return Low(m_nLevel1);
    case 9: case 10: case 13: case 15: return Low(*GetClassLevelField(cls, 4));
    default: return 0;
  }
}

uint8_t CCreatureStats::GetWarriorLevel(uint8_t cls) const {
  switch (cls) {
    case 2: case 6: case 12: case 20: return Low(m_nLevel1);
    case 7: case 8: case 9: case 10: case 16: case 17: return Low(*GetClassLevelField(cls, 2));
    case 18: return Low(*GetClassLevelField(18, 12));
    default: return 0;
  }
}

uint8_t CCreatureStats::GetLevelByKind(uint8_t cls, uint8_t kind) const {
  switch (kind) {
    case 1: return GetMageLevel(cls);
    case 3: return GetPriestLevel(cls);
    case 4: return GetThiefLevel(cls);
    // Any kind other than 1, 3 and 4 ends up here, not just 2.
    default: return GetWarriorLevel(cls);
  }
}

uint8_t CCreatureStats::GetArcaneCasterLevel(uint8_t cls) const {
  uint16_t level;
  switch (cls) {
    case 1: case 7: case 10: case 13: case 14: case 17: level = *GetClassLevelField(cls, 1); break;
    case 19: case 5: level = m_nLevel1; break;
    default:
      // Known classes that are not listed above cast at level 1, and the bonus is not added for
      // them.
      if (cls != 0 && cls <= 21) return 1;
      level = m_nLevel1;
  }
  // The sum wraps to a byte, which is what makes a negative bonus work: level 10 with -2 adds 254,
  // and 264 becomes 8.
  return uint8_t(level + uint8_t(m_stats77[2]));
}

uint8_t CCreatureStats::GetPriestCasterLevel(uint8_t cls) const {
  int32_t bonus = m_stats77[3];
  switch (cls) {
    case 1: case 2: case 4: case 5: case 7: case 9: case 10: case 13: case 19: case 20: return 1;
    case 6: case 12: {
      // Outside engine mode 2 these classes start late. Class 6 at level 12 with a bonus of 1
      // gives 12 - 8 + 1 = 5, and class 12 gives 6. Results below 1 are raised to 1.
      int32_t off = vortan::EngineMode() == 2 ? 0 : (cls == 6 ? 8 : 7);
      int32_t v = int32_t(m_nLevel1) - off + bonus;
      return uint8_t(v < 1 ? 1 : v);
    }
    case 16: return uint8_t(*GetClassLevelField(16, 11) + uint8_t(bonus));
    // Classes whose row has no 3, such as 11 and 21, get the first level field through the table's
    // fallback.
    default: return uint8_t(*GetClassLevelField(cls, 3) + uint8_t(bonus));
  }
}

uint32_t CCreatureStats::GetClassExperience(uint8_t cls, uint8_t dualFrom, uint8_t baseClass, uint8_t levelClass) const {
  if (ThreeClass(cls)) return m_nXP / 3;
  if (!TwoClass(cls)) return m_nXP;
  // A class of two parts whose base class is the class itself shares its experience evenly.
  // Otherwise the full total counts when dualFrom is the base class; in the remaining case the
  // figure is worked out from the stored level through the rules, or is 0 without them.
  if (baseClass == cls) return m_nXP / 2;
  if (dualFrom == baseClass) return m_nXP;
  const CGameRules* rules = vortan::GetActiveRules();
  return rules ? rules->GetXPForLevel(levelClass, Low(*GetClassLevelField(cls, levelClass))) : 0;
}

// --- List helpers.

const CResRefGuardEntry* vortan::FindResRefEntry(const std::vector<CResRefGuardEntry>& list, const CResRef& name,
                                                 bool activeOnly) {
  // Inactive entries are passed over when activeOnly is set, so a later active one of the same
  // name can still be found. The pointer leads into the vector and is valid only until the list
  // changes.
  for (const CResRefGuardEntry& e : list)
    if (e.name == name && (!activeOnly || e.active != 0)) return &e;
  return nullptr;
}

bool vortan::ResRefEntryListContains(const std::vector<CResRefGuardEntry>& list, const CResRef& name, bool activeOnly) {
  return FindResRefEntry(list, name, activeOnly) != nullptr;
}

// The first match wins. A match whose value is 0 looks like no match; ObjectSpecListContains tells
// the two apart.
int32_t vortan::FindObjectSpecValue(const CObjectSpecList& list, const CScriptObjectSpec& spec) {
  for (const CObjectSpecEntry& e : list)
    if (spec.Match(e.spec, 0, 0, 0)) return e.value;
  return 0;
}

bool vortan::ObjectSpecListContains(const CObjectSpecList& list, const CScriptObjectSpec& spec) {
  for (const CObjectSpecEntry& e : list)
    if (spec.Match(e.spec, 0, 0, 0)) return true;
  return false;
}

const CActiveEffect* vortan::FindMatchingEffect(const CObjectCopyList& list, const CActiveEffect& effect) {
  // A listed effect matches when it equals the arriving one, or when one of
  // its match flags names fields the two share.
  for (const auto& e : list.Items()) {
    const CActiveEffect& p = *e;
    const bool opcode = p.m_opcode == effect.m_opcode;
    // The flags of the listed effect decide, not those of the arriving one. One fulfilled
    // condition is enough, and each flagged one also needs equal opcodes.
    if (p.IsEqual(effect) || (p.m_bMatchOpcode && opcode) ||
        (p.m_bMatchParam2 && opcode && p.m_param2 == effect.m_param2) ||
        (p.m_bMatchResource && opcode && p.m_resource == effect.m_resource) ||
        (p.m_bMatchParam1 && opcode && p.m_param1 == effect.m_param1))
      return e.get();
  }
  return nullptr;
}

bool vortan::FindIdEntry(const std::vector<CIdValueEntry>& list, uint32_t key) {
  for (const CIdValueEntry& e : list)
    if (e.key == key) return true;
  return false;
}

namespace {
// Both outputs are set on every path: a miss gives -1 and null. The clone is a new copy that the
// caller must release, and it is null too when the entry found has no effect.
template <typename Entry, typename Key>
bool FindValue(const std::vector<Entry>& list, const Key& key, int32_t& value, CActiveEffect*& clone) {
  for (const Entry& e : list)
    if (e.key == key) {
      value = e.value;
      clone = e.object ? e.object->Copy() : nullptr;
      return true;
    }
  value = -1;
  clone = nullptr;
  return false;
}
}  // namespace

bool vortan::FindIdEntryValue(const std::vector<CIdValueEntry>& list, uint32_t key, int32_t& value, CActiveEffect*& clone) {
  return FindValue(list, key, value, clone);
}

bool vortan::FindResRefEntryValue(const std::vector<CResRefValueEntry>& list, const CResRef& name, int32_t& value,
                                  CActiveEffect*& clone) {
  return FindValue(list, name, value, clone);
}

uint32_t vortan::FlattenList16(const std::vector<CResRefGuardEntry>& list, std::vector<uint8_t>& out) {
  out.clear();
  for (const CResRefGuardEntry& e : list) {
    uint8_t rec[16] = {};
    CString n = e.name.ToString();
    // At most eight characters are copied. Shorter names are padded by the zeroed record, while a
    // name of eight has no end mark.
    std::memcpy(rec, n.GetString(), n.GetLength() < 8 ? size_t(n.GetLength()) : 8);
    // Value and active mark are written low byte first at offsets 8 and 12: 0x01020304 becomes 04
    // 03 02 01.
    for (int i = 0; i < 4; ++i) rec[8 + i] = uint8_t(e.value >> (8 * i)), rec[12 + i] = uint8_t(e.active >> (8 * i));
    out.insert(out.end(), rec, rec + 16);
  }
  // This is the size in bytes, not the number of entries: three entries give 48.
  return uint32_t(out.size());
}

namespace vortan {
// Equal in count and in every entry's seven identity bytes and instance id.
bool SameSpecifierLists(const CObjectSpecList& a, const CObjectSpecList& b) {
  // The lists are compared position by position, so the same entries in another order count as
  // different. The entries' values are not looked at.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const CScriptObjectSpec& x = a[i].spec;
    const CScriptObjectSpec& y = b[i].spec;
    if (x.m_EnemyAlly != y.m_EnemyAlly || x.m_General != y.m_General || x.m_Race != y.m_Race ||
        x.m_Class != y.m_Class || x.m_Specifics != y.m_Specifics || x.m_Gender != y.m_Gender ||
        x.m_Alignment != y.m_Alignment || x.m_Instance != y.m_Instance)
      return false;
  }
  return true;
}
}  // namespace vortan
