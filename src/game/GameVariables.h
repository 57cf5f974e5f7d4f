// CGameVariable and CGameVariableTable: the named integer variables of scripts, dialogs and the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class CGameSprite;

// One variable: the same 84-byte record in memory, in the game file and in
// the area file. The name is zero-terminated only when shorter than its 32
// bytes; an empty name marks a free slot.
#pragma pack(push, 4)
struct CGameVariable {
  char m_name[32] = {};
  uint16_t m_type = 0;
  uint16_t m_reference = 0;
  uint32_t m_dwValue = 0;
  int32_t m_intValue = 0;
  double m_floatValue = 0;
  char m_name2[32] = {};

  // The name as it stands in its field (at most 32 characters).
  std::string_view Name() const;
  void SetName(std::string_view name);
  bool IsFree() const { return m_name[0] == 0; }
};
#pragma pack(pop)
static_assert(sizeof(CGameVariable) == 84);
static_assert(offsetof(CGameVariable, m_name) == 0);
static_assert(offsetof(CGameVariable, m_type) == 32);
static_assert(offsetof(CGameVariable, m_reference) == 34);
static_assert(offsetof(CGameVariable, m_dwValue) == 36);
static_assert(offsetof(CGameVariable, m_intValue) == 40);
static_assert(offsetof(CGameVariable, m_floatValue) == 44);
static_assert(offsetof(CGameVariable, m_name2) == 52);

// A hash table of variables keyed by the normalised name (blanks removed,
// upper case), open addressing with linear probing. It doubles only when a
// probe has gone all the way round, and never shrinks. The game holds two
// of 512 slots, every area two, every creature one of 16.
class CGameVariableTable {
 public:
  explicit CGameVariableTable(int32_t capacity = 512);
  ~CGameVariableTable() = default;
  CGameVariableTable(const CGameVariableTable&) = delete;
  CGameVariableTable& operator=(const CGameVariableTable&) = delete;

  // Normalises the caller's record's name in place, then stores a copy under
  // it (replacing a variable of that name). An empty name stores nothing.
  void SetVariable(CGameVariable& record);
  // The stored record, changed in place by callers; null when absent.
  CGameVariable* FindVariable(std::string_view name);
  void Clear();
  // Copies of the occupied records in slot order; no array and a count of
  // 0 when there are none.
  void Marshal(std::unique_ptr<CGameVariable[]>& out, uint16_t& count) const;
  // Replaces the creature's stored-variable effects with one per variable.
  void StoreAsEffects(CGameSprite& creature) const;
  // The start slot of a normalised name.
  uint32_t HashName(std::string_view name) const;
  void Grow(int32_t capacity);

  int32_t GetCapacity() const { return m_nCapacity; }
  const CGameVariable& Slot(int32_t i) const { return m_pSlots[i]; }

  // Blanks removed, upper-cased, cut to the 32-byte field.
  static void NormaliseName(std::string_view name, char out[32], size_t& length);

 private:
  std::unique_ptr<CGameVariable[]> m_pSlots;
  int32_t m_nCapacity = 0;
};
