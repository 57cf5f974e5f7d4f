// CDeflectionList: a creature's pending turned-back and blocked effects, as the arrival test records them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CActiveEffect;

// What a caught effect leaves behind: its copy and how the protection that
// caught it is to be carried out on the creature's next update (the level
// to charge, the protection's opcode, whether it goes back to its source,
// the message, whether the protection is consumed, whether a restoring
// effect follows). Resolving the entries (the message, the pools, the
// projectile home, the spell trap's restoring effect) is the deflection
// code's; until it lands the list keeps what it is given.
class CDeflectionList {
 public:
  struct Entry {
    std::unique_ptr<CActiveEffect> copy;
    int32_t level = -1;
    uint32_t opcode = 0;
    int32_t target = -1;
    uint32_t noBounce = 0;
    int32_t strref = -1;
    uint32_t noConsume = 0;
    uint32_t restore = 0;
  };
  CDeflectionList();
  ~CDeflectionList();
  CDeflectionList(const CDeflectionList&) = delete;
  CDeflectionList& operator=(const CDeflectionList&) = delete;

  // Takes ownership of the copy (null: nothing is recorded).
  void Add(CActiveEffect* copy, int32_t level, uint32_t opcode, int32_t target, uint32_t noBounce, int32_t strref,
           uint32_t noConsume, uint32_t restore);
  // Destroys every entry.
  void RemoveAll();
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};
