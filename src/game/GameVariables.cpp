// The game variables' record and hash table: normalised names, probing, growth, marshalling and stored effects.
#include "game/GameVariables.h"

#include <cstring>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

constexpr uint32_t kWeights[32] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,  43,  47,  53,
                                   59, 61, 67, 71, 73, 79, 83, 89, 91, 93, 97, 101, 103, 107, 113, 127};

// The search stops at 32 bytes, so a field without a terminator counts as 32 long.
size_t FieldLength(const char* field) {
  const void* end = std::memchr(field, 0, 32);
  return end ? size_t(static_cast<const char*>(end) - field) : 32;
}

// Names are compared within their 32-byte field: a name that fills the
// field has no terminator and must not be read past it.
bool SameName(const CGameVariable& v, const char* key, size_t length) {
  return FieldLength(v.m_name) == length && std::memcmp(v.m_name, key, length) == 0;
}

}  // namespace

std::string_view CGameVariable::Name() const { return std::string_view(m_name, FieldLength(m_name)); }

// Zeroes the whole field first, so no tail of a longer old name survives. The name is stored as
// given, neither upper-cased nor stripped of blanks.
void CGameVariable::SetName(std::string_view name) {
  std::memset(m_name, 0, sizeof m_name);
  std::memcpy(m_name, name.data(), name.size() < 32 ? name.size() : 32);
}

void CGameVariableTable::NormaliseName(std::string_view name, char out[32], size_t& length) {
  std::memset(out, 0, 32);
  length = 0;
  // "my var" becomes "MYVAR" with length 5. Blanks use up no room, so the cut falls after 32 kept
  // characters; out then has no terminator and length must be used. Only a to z are raised.
  for (char c : name) {
    if (c == 0) break;
    if (c == ' ') continue;
    if (length == 32) break;
    out[length++] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
}

// A capacity of 0 or less becomes 1, because HashName and the probing divide by it.
CGameVariableTable::CGameVariableTable(int32_t capacity)
    : m_pSlots(new CGameVariable[size_t(capacity > 0 ? capacity : 1)]), m_nCapacity(capacity > 0 ? capacity : 1) {}

uint32_t CGameVariableTable::HashName(std::string_view name) const {
  const uint32_t n = uint32_t(m_nCapacity);
  uint32_t sum = 0;
  uint32_t product = 1;
  for (size_t i = 0; i < name.size() && i < 32; ++i) {
    // The sign extension makes bytes from 0x80 up hash alike whether char is signed or not: 0xE9
    // gives 19 modulo 47, where a plain 233 would give 45.
    const uint32_t c = uint32_t(int32_t(int8_t(name[i])));
    const uint32_t w = (c % 47) * kWeights[i];
    sum += w;
    product = (w % n) * product;
  }
  // With 512 slots, "AB" has the weighted values 36 and 57: sum 93, product 2052, total 2145, slot
  // 97. The result depends on the capacity, so a slot number means nothing after growth.
  return (product + sum) % n;
}

void CGameVariableTable::SetVariable(CGameVariable& record) {
  char key[32];
  size_t length = 0;
  NormaliseName(std::string_view(record.m_name, FieldLength(record.m_name)), key, length);
  std::memcpy(record.m_name, key, 32);
  if (length == 0) return;
  for (;;) {
    const uint32_t start = HashName(std::string_view(key, length));
    uint32_t s = start;
    do {
      CGameVariable& slot = m_pSlots[s];
      // A free slot ends the search because no method here frees a single slot: had the name been
      // stored, it would stand before the first gap. Replacing an existing name therefore never
      // grows the table.
      if (slot.IsFree() || SameName(slot, key, length)) {
        slot = record;
        return;
      }
      s = (s + 1) % uint32_t(m_nCapacity);
    } while (s != start);
    // The probe found each slot taken by another name. A full table of 16 becomes 32, and the loop
    // hashes the key again for the new size.
    Grow(m_nCapacity * 2);
  }
}

CGameVariable* CGameVariableTable::FindVariable(std::string_view name) {
  char key[32];
  size_t length = 0;
  NormaliseName(name, key, length);
  const uint32_t start = HashName(std::string_view(key, length));
  uint32_t s = start;
  do {
    CGameVariable& slot = m_pSlots[s];
    if (slot.IsFree()) return nullptr;
    // The pointer leads into the slot array, so it dangles once a later SetVariable grows the
    // table.
    if (SameName(slot, key, length)) return &slot;
    s = (s + 1) % uint32_t(m_nCapacity);
  } while (s != start);
  return nullptr;
}

void CGameVariableTable::Grow(int32_t capacity) {
  if (capacity <= m_nCapacity) return;
  std::unique_ptr<CGameVariable[]> old = std::move(m_pSlots);
  const int32_t oldCapacity = m_nCapacity;
  m_pSlots.reset(new CGameVariable[size_t(capacity)]);
  m_nCapacity = capacity;
  // Each record is stored anew, since its start slot changes with the capacity. The new array is
  // larger than the old, so these calls find room and do not grow it again.
  for (int32_t i = 0; i < oldCapacity; ++i)
    if (!old[i].IsFree()) SetVariable(old[i]);
}

void CGameVariableTable::Clear() {
  // Frees the slots all together, which leaves no gap inside a probe run. The capacity stays as it
  // is.
  for (int32_t i = 0; i < m_nCapacity; ++i)
    if (!m_pSlots[i].IsFree()) m_pSlots[i] = CGameVariable();
}

void CGameVariableTable::Marshal(std::unique_ptr<CGameVariable[]>& out, uint16_t& count) const {
  out.reset();
  count = 0;
  std::vector<const CGameVariable*> used;
  for (int32_t i = 0; i < m_nCapacity; ++i)
    if (!m_pSlots[i].IsFree()) used.push_back(&m_pSlots[i]);
  if (used.empty()) return;
  // The game file counts its variables in 16 bits.
  const size_t n = used.size() < 0xFFFF ? used.size() : 0xFFFF;
  out.reset(new CGameVariable[n]);
  for (size_t i = 0; i < n; ++i) out[i] = *used[i];
  count = uint16_t(n);
}

void CGameVariableTable::StoreAsEffects(CGameSprite& creature) const {
  // Earlier stored variables go from both lists, whatever their
  // parameters, so the new set replaces them whole.
  creature.TimedEffectList().RemoveByOpcode(creature, vortan::kOpcodeStoredVariable);
  creature.EquippedEffects().RemoveByOpcode(creature, vortan::kOpcodeStoredVariable);
  for (int32_t i = 0; i < m_nCapacity; ++i) {
    const CGameVariable& v = m_pSlots[i];
    if (v.IsFree()) continue;
    ItemEffectRecord record;
    record.opcode = vortan::kOpcodeStoredVariable;
    CActiveEffect* effect = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(CPoint()), creature.m_id,
                                                            EffectTargetPoint(CPoint()), -1);
    if (effect == nullptr) continue;
    // The second name is spread over the resource fields in pieces of 8: a length of 20 gives 8, 8
    // and 4 characters.
    const size_t second = FieldLength(v.m_name2);
    effect->m_param1 = uint32_t(v.m_intValue);
    effect->m_param2 = v.m_dwValue;
    effect->m_timing = 9;
    effect->m_resource = CResRef(std::string(v.m_name2, second < 8 ? second : 8).c_str());
    effect->m_special = 1;
    effect->m_flags = v.m_type;
    effect->m_extraWord1 = v.m_reference;
    // The fraction is dropped, so 2.75 is kept as 2.
    effect->m_extraWord2 = uint32_t(int32_t(v.m_floatValue));
    if (second > 8) effect->m_resource2 = CResRef(std::string(v.m_name2 + 8, second - 8 < 8 ? second - 8 : 8).c_str());
    if (second > 16) effect->m_resource3 = CResRef(std::string(v.m_name2 + 16, second - 16 < 8 ? second - 16 : 8).c_str());
    // Copies the full field, as a 32-character name has no terminator to stop at.
    std::memcpy(effect->m_variableName, v.m_name, 32);
    // Forced: a variable is kept whatever the arrival tests would say.
    creature.AddEffect(effect, 1, true, false);
  }
}
