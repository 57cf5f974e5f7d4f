// CDeflectionList: a creature's pending turned-back and blocked effects, grouped by projectile and sender until the creature's next pass resolves them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

class CActiveEffect;
class CGameSprite;
class CProjectileBase;

// What the creature's protections caught since its last pass. Effects of
// one projectile type from one sender share an entry and its projectile,
// so a spell's effects go back together and the protection is charged
// once. Resolving shows the protection's message, charges it, launches the
// projectile back at the sender, gives the spell trap's restoring effect,
// and marks the creature with "spsturni" when anything went back.
class CDeflectionList {
 public:
  struct Entry {
    int32_t level = 0;    // capacity charged; -1 for a plain bounce
    uint32_t opcode = 0;  // the protecting effects' opcode; 0 for a plain bounce
    std::unique_ptr<CProjectileBase> projectile;  // the way back, with the effects
    uint32_t noBounce = 0;
    int32_t strref = -1;
    uint32_t noConsume = 0;
    uint32_t restore = 0;
  };
  CDeflectionList();
  ~CDeflectionList();
  CDeflectionList(const CDeflectionList&) = delete;
  CDeflectionList& operator=(const CDeflectionList&) = delete;

  // Takes ownership of the caught effect (null: nothing happens); the
  // creature is the protected one and becomes the effect's source.
  void Add(CActiveEffect* effect, int32_t level, uint32_t opcode, CGameSprite& creature, uint32_t noBounce,
           int32_t strref, uint32_t noConsume, uint32_t restore);
  // Carries out and empties every entry.
  void Resolve(CGameSprite& creature);
  // Destroys every entry and its projectile.
  void RemoveAll();
  const std::list<Entry>& Entries() const { return m_entries; }

 private:
  std::list<Entry> m_entries;
};
