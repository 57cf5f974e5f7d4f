// The spell visual table: its built-in entries and the 8-byte name hash with linear probing.
#include "game/SpellVisualTable.h"

namespace {

// One weight for each of the eight character positions, so the same letters in another order
// usually hash differently.
constexpr uint32_t kWeights[8] = {2, 3, 5, 7, 11, 13, 17, 19};

struct BuiltIn {
  const char* name;
  uint16_t level;
  uint32_t own;
  uint32_t shared;
};
// The list must hold exactly kBuiltInCount rows: too many do not compile, and too few would leave
// rows with a null name for the constructor to insert.
constexpr BuiltIn kBuiltIns[CSpellVisualTable::kBuiltInCount] = {
    {"SPFIRESR", 15, 0, 1},  {"SPFIRESB", 14, 1, 0},  {"SPFIREST", 15, 0, 2}, {"SPFIRESA", 14, 2, 0},
    {"SPPOWATK", 10, 1, 0},  {"SPAURAFT", 10, 1, 0},  {"SPTURNI2", 15, 1, 0}, {"SPMAGGLO", 15, 0, 8},
    {"DEATHWRD", 15, 0, 8},  {"MINORGLB", 15, 8, 0},  {"SPARM2", 15, 8, 0},   {"SPARMOUR", 15, 8, 0},
    {"SPBLDBTM", 15, 16, 0}, {"SPBLDTOP", 15, 16, 0}, {"SPGLBBLD", 15, 0, 16}, {"SPMINDAT", 10, 0, 4},
    {"SPFLAYER", 10, 0, 4},  {"SPELEMND", 10, 0, 4},  {"SPCONFUS", 15, 4, 0},
};

}  // namespace

CSpellVisualTable::CSpellVisualTable() : m_pEntries(new Entry[kInitialCapacity]), m_nCapacity(kInitialCapacity) {
  for (const BuiltIn& b : kBuiltIns) Insert(Entry{CResRef(b.name), b.level, b.own, b.shared});
}

// With capacity 100 the name "A" gives 65 % 47 = 18, times 2 is 36; sum and product are both 36,
// so the slot is 72. The capacity enters the result, so a slot number is worthless after growth.
uint32_t CSpellVisualTable::Hash(const CResRef& resource) const {
  const uint8_t* name = resource.GetResRef();
  uint32_t sum = 0;
  uint32_t product = 1;
  for (int i = 0; i < CResRef::kSize && name[i] != 0; ++i) {
    const uint32_t c = uint32_t(int32_t(int8_t(name[i])));
    const uint32_t w = (c % 47) * kWeights[i];
    sum += w;
    product *= w % m_nCapacity;
  }
  return (product + sum) % m_nCapacity;
}

void CSpellVisualTable::Insert(const Entry& given) {
  Entry entry = given;
  entry.resource.Normalize();
  if (!entry.resource.IsValid()) return;
  // A full circle without a free or equal slot means the table is full; it grows and the probe
  // starts again from a new hash.
  for (;;) {
    const uint32_t start = Hash(entry.resource);
    uint32_t s = start;
    do {
      Entry& slot = m_pEntries[s];
      if (!slot.resource.IsValid() || slot.resource == entry.resource) {
        slot = entry;
        return;
      }
      s = (s + 1) % m_nCapacity;
    } while (s != start);
    Grow();
  }
}

const CSpellVisualTable::Entry* CSpellVisualTable::Find(const CResRef& given) const {
  CResRef resource = given;
  resource.Normalize();
  const uint32_t start = Hash(resource);
  uint32_t s = start;
  do {
    const Entry& slot = m_pEntries[s];
    // Ending at a free slot is right because entries are never removed, so no probe chain has
    // gaps.
    if (!slot.resource.IsValid()) return nullptr;
    if (slot.resource == resource) return &slot;
    s = (s + 1) % m_nCapacity;
  } while (s != start);
  return nullptr;
}

void CSpellVisualTable::Grow() {
  std::unique_ptr<Entry[]> old = std::move(m_pEntries);
  const uint32_t oldCapacity = m_nCapacity;
  // Must be doubled before the entries go back in, since Insert hashes with it. Growth invalidates
  // pointers that Find returned.
  m_nCapacity = oldCapacity * 2;
  m_pEntries.reset(new Entry[m_nCapacity]);
  for (uint32_t i = 0; i < oldCapacity; ++i)
    if (old[i].resource.IsValid()) Insert(old[i]);
}
