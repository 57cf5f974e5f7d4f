// Whether a creature has a spell memorised and ready, or knows it: the list of the spell's kind and level, with the casting blocks for memorised spells.
#include <algorithm>
#include <cstdint>

#include "creature/GameSprite.h"
#include "framework/resources/KeyFile.h"
#include "rules/records/CSpellRef.h"

namespace {

// Answers by name whether a spell is ready to cast or known. Both queries first check that the
// resource exists, then read type and level from the spell and let ListOf choose the list; only
// the memorised query goes on to ask the casting blocks. Nothing is changed on the creature.
constexpr uint32_t kReady = 0x1;
constexpr uint32_t kStateRestrictsSpells = 0x1000;
constexpr uint32_t kAllowedInRestrictedState = 0x02000000;
constexpr uint32_t kAllowedWhenLimited = 0x4000;
enum Block { kWizardBlock = 0, kPriestBlock = 1, kInnateBlock = 2, kLimitBlock = 3 };
enum SpellType : uint16_t { kWizard = 1, kPriest = 2 };

// The spell's list: its kind by type, its level capped to the kind's
// lists (innate spells keep one); 0 for a level below 1.
struct SpellList {
  uint16_t type = 0;
  int32_t level = 0;
};

SpellList ListOf(CSpellRef& spell) {
  const uint16_t type = spell.GetSpellType();
  const int32_t level = spell.GetLevel();
  // A priest spell of level 9 goes to list 7, and any type other than priest or wizard is capped
  // to 1. Level 0 stays 0, which both queries answer with false.
  const int32_t cap = type == kPriest ? 7 : type == kWizard ? 9 : 1;
  return {type, level < 1 ? 0 : std::min(level, cap)};
}

bool Loadable(const CResRef& name) {
  return name.IsValid() && dimmHasResource(name.ToString().GetString(), CSpellRef::kResourceType);
}

}  // namespace

bool CGameSprite::HasSpellMemorized(const CResRef& name) {
  if (!Loadable(name)) return false;
  CSpellRef spell(name);
  // Flags, type and level are all copied out before Release, since the spell is not consulted
  // after it.
  const uint32_t flags = spell.GetFlags();
  const SpellList list = ListOf(spell);
  spell.Release();
  const CCreatureStats& live = GetLiveStats();
  // This block and the next hold for every kind of spell, and each is lifted by its own flag in
  // the spell.
  if ((live.m_nState & kStateRestrictsSpells) != 0 && (flags & kAllowedInRestrictedState) == 0) return false;
  if (live.m_spellTypeDisabled[kLimitBlock] != 0 && (flags & kAllowedWhenLimited) == 0) return false;
  if (list.level == 0) return false;
  switch (list.type) {
    case kPriest:
      // The memorised lists take the level counted from 1.
      return live.m_spellTypeDisabled[kPriestBlock] == 0 && HasMemorizedPriestSpell(list.level, name) != 0;
    case kWizard:
      return live.m_spellTypeDisabled[kWizardBlock] == 0 && HasMemorizedWizardSpell(list.level, name) != 0;
    default: {
      if (live.m_spellTypeDisabled[kInnateBlock] != 0 || m_memorizationInnate == nullptr) return false;
      const auto& spells = m_memorizationInnate->m_spells;
      // One entry must be both ready and of this name; a spent copy does not count.
      return std::any_of(spells.begin(), spells.end(), [&](const CCreatureFileMemorizedSpell& m) {
        return (m.m_flags & kReady) != 0 && CResRef(m.m_spell) == name;
      });
    }
  }
}

bool CGameSprite::HasSpellKnown(const CResRef& name) {
  if (!Loadable(name)) return false;
  CSpellRef spell(name);
  const SpellList list = ListOf(spell);
  spell.Release();
  if (list.level == 0) return false;
  switch (list.type) {
    // The known lists count from 0, hence level - 1.
    case kPriest: return FindKnownPriestSpellIndex(name, list.level - 1) != -1;
    case kWizard: return FindKnownWizardSpellIndex(name, list.level - 1) != -1;
    default: return SpellListIndexOf(name, m_knownSpellsInnate) != -1;
  }
}
