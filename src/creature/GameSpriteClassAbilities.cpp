// Class abilities by level: the class ability table's columns applied or taken back as levels change, and the monk's fist.
#include <algorithm>
#include <strings.h>

#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "rules/records/CItemInstance.h"

using F = CCreatureFileHeader;
using namespace vortan::creature_detail;

namespace {

// The table of a base class: the two fixed ones by creature flag, else the
// rules' table of the class or kit.
const C2DATable* AbilityTable(const CGameSprite& c, uint8_t baseClass) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return nullptr;
  // The flag bits are tested before the kit is considered, so base class 12 with bit 0x400 gets
  // CLABRN05 whatever its kit word says.
  const uint32_t flags = c.m_baseStats.U32(F::kFlags);
  if (baseClass == 12 && (flags & 0x400)) return &rules->Table(RuleTable::CLABRN05);
  if (baseClass == 6 && (flags & 0x200)) return &rules->Table(RuleTable::CLABPA05);
  return rules->GetClassAbilityTable(baseClass, c.GetKitWord());
}

// Visits the non-empty cells of columns first..last (stopping at the
// table's last column), column by column, rows in order.
template <typename Visit>
void ForCells(const C2DATable& t, int32_t first, int32_t last, Visit visit) {
  // A negative first, from asking for more levels than the creature has, is clipped to column 0. A
  // last below first, such as the 0 and -1 the callers start from, visits nothing.
  for (int32_t c = std::max(first, 0); c <= last && c < t.m_nSizeX; ++c)
    for (int32_t r = 0; r < t.m_nSizeY; ++r) {
      const CString& cell = t.GetAt(CPoint(c, r));
      // The table's default text, compared without regard to case, counts as an empty cell. A cell
      // needs at least its three-character prefix; one of exactly three passes an empty resource
      // name on.
      if (cell.IsEmpty() || strcasecmp(cell.GetString(), t.m_default.GetString()) == 0 || cell.GetLength() < 3)
        continue;
      visit(cell.Left(3), CResRef(cell.Mid(3)));
    }
}

// Columns for the last n levels of a creature at level L (-1: all).
bool Columns(int16_t n, int32_t level, int32_t& first, int32_t& last) {
  // Only -1 is accepted among the negative counts. On refusal first and last keep the caller's
  // values, so the result must be checked.
  if (n == 0 || (n < 0 && n != -1)) return false;
  // Column 0 belongs to level 1. At level 7 with n = 2 this gives columns 5 to 6, the cells of
  // levels 6 and 7; with n = -1 it gives 0 to 6.
  first = n == -1 ? 0 : level - n;
  last = level - 1;
  return true;
}

}  // namespace

// Counts back from the level the live stats show at the time of the call, so gained levels must
// already be in them or the wrong columns are applied.
void CGameSprite::AddClassAbilities(uint8_t baseClass, int16_t levels, bool feedback) {
  const C2DATable* t = AbilityTable(*this, baseClass);
  // A creature that is not of the base class gets level 0, which makes last -1, so no cell is
  // visited even for a count of -1.
  const int32_t level =
      m_liveTypeAI.IsClass(baseClass) ? GetLiveStats().GetClassLevel(m_liveTypeAI.m_Class, baseClass) : 0;
  int32_t first = 0, last = -1;
  if (t != nullptr && Columns(levels, level, first, last)) {
    ForCells(*t, first, last, [&](const CString& prefix, const CResRef& name) {
      // The prefix decides what the rest of the cell means: AP_ names a spell cast on the creature
      // at once, GA_ a spell it learns. Cells with other prefixes are passed over.
      if (strcasecmp(prefix.GetString(), "AP_") == 0) CastSpellOnSelf(name);
      else if (strcasecmp(prefix.GetString(), "GA_") == 0) AddKnownSpell(name, feedback);
    });
  }
  // Outside the table check on purpose of effect: the fist depends on the level alone, so it is
  // refreshed even when no table is found or no column applies.
  if (m_liveTypeAI.m_Class == 20) UpdateMonkFist();
}

// Walks the same columns as AddClassAbilities, counted back from the present level. The levels
// being taken must therefore still be counted in the live stats when this runs.
void CGameSprite::RemoveClassAbilities(uint8_t baseClass, int16_t levels) {
  const C2DATable* t = AbilityTable(*this, baseClass);
  const int32_t level = GetLiveStats().GetClassLevel(m_liveTypeAI.m_Class, baseClass);
  int32_t first = 0, last = -1;
  if (t != nullptr && Columns(levels, level, first, last)) {
    ForCells(*t, first, last, [&](const CString& prefix, const CResRef& name) {
      if (strcasecmp(prefix.GetString(), "AP_") == 0) {
        // Effects are found by the name of the spell that brought them, and they may sit in either
        // list, so both are searched.
        TimedEffectList().RemoveBySource(*this, name);
        EquippedEffects().RemoveBySource(*this, name);
      } else if (strcasecmp(prefix.GetString(), "GA_") == 0) {
        RemoveMemorizedSpell(name);
      }
    });
  }
  if (m_liveTypeAI.m_Class == 20) UpdateMonkFist();
}

namespace {
// Selects which level reader of CCreatureStats LevelOf calls. Several base classes share one
// reader.
enum Getter { kMage, kPriest, kThief, kWarrior };
struct BasePart {
  uint8_t baseClass;
  Getter getter;
};
// The base classes of each class id with the level getter that measures them.
int BaseParts(uint8_t cls, BasePart (&out)[3]) {
  // The result is the number of entries filled; the rest of out stays uninitialized and must not
  // be read. Class 10, for instance, fills three: base class 1 by mage level, 4 by thief level, 2
  // by warrior level. An unknown class gives 0, so the callers' loops do nothing.
  switch (cls) {
    case 1: out[0] = {1, kMage}; return 1;
    case 2: out[0] = {2, kWarrior}; return 1;
    case 3: out[0] = {3, kPriest}; return 1;
    case 4: out[0] = {4, kThief}; return 1;
    case 5: out[0] = {5, kThief}; return 1;
    case 6: out[0] = {6, kWarrior}; return 1;
    case 7: out[0] = {1, kMage}, out[1] = {2, kWarrior}; return 2;
    case 8: out[0] = {3, kPriest}, out[1] = {2, kWarrior}; return 2;
    case 9: out[0] = {4, kThief}, out[1] = {2, kWarrior}; return 2;
    case 10: out[0] = {1, kMage}, out[1] = {4, kThief}, out[2] = {2, kWarrior}; return 3;
    case 11: out[0] = {11, kPriest}; return 1;
    case 12: out[0] = {12, kWarrior}; return 1;
    case 13: out[0] = {1, kMage}, out[1] = {4, kThief}; return 2;
    case 14: out[0] = {3, kPriest}, out[1] = {1, kMage}; return 2;
    case 15: out[0] = {3, kPriest}, out[1] = {4, kThief}; return 2;
    case 16: out[0] = {11, kPriest}, out[1] = {2, kWarrior}; return 2;
    case 17: out[0] = {3, kPriest}, out[1] = {2, kWarrior}, out[2] = {1, kMage}; return 3;
    case 18: out[0] = {3, kPriest}, out[1] = {12, kWarrior}; return 2;
    case 19: out[0] = {19, kMage}; return 1;
    case 20: out[0] = {20, kThief}; return 1;
    case 21: out[0] = {21, kPriest}; return 1;
    default: return 0;
  }
}
// The class passed in is the creature's whole class id, not the base class of one part; the getter
// picks the part's level out of it.
int32_t LevelOf(const CCreatureStats& s, uint8_t cls, Getter g) {
  switch (g) {
    case kMage: return s.GetMageLevel(cls);
    case kPriest: return s.GetPriestLevel(cls);
    case kThief: return s.GetThiefLevel(cls);
    default: return s.GetWarriorLevel(cls);
  }
}
}  // namespace

// Compares each part of the class separately with the earlier stats. If class 7 goes from mage 4,
// warrior 3 to mage 5, warrior 3, only base class 1 is given one level of abilities.
void CGameSprite::AddClassAbilitiesForLevels(const CCreatureStats& previous, bool feedback) {
  const uint8_t cls = m_liveTypeAI.m_Class;
  BasePart parts[3];
  const int n = BaseParts(cls, parts);
  for (int i = 0; i < n; ++i) {
    int16_t gained = int16_t(LevelOf(m_derivedStats, cls, parts[i].getter) - LevelOf(previous, cls, parts[i].getter));
    // A level loss applies nothing here (-1 would mean every level).
    if (gained > 0) AddClassAbilities(parts[i].baseClass, gained, feedback);
  }
}

// Here previous holds the lower levels, and the derived stats must still hold the higher ones,
// since the difference is what gets taken back.
void CGameSprite::RemoveClassAbilitiesForLevels(const CCreatureStats& previous) {
  const uint8_t cls = m_liveTypeAI.m_Class;
  BasePart parts[3];
  const int n = BaseParts(cls, parts);
  for (int i = 0; i < n; ++i) {
    int16_t gained = int16_t(LevelOf(m_derivedStats, cls, parts[i].getter) - LevelOf(previous, cls, parts[i].getter));
    // The same guard as when adding: a difference of -1 passed on would strip the abilities of
    // every level.
    if (gained > 0) RemoveClassAbilities(parts[i].baseClass, gained);
  }
}

// Rebuilds the fist item from the rules by level. Without rules or an item name the fist slot is
// left empty, but the two base stats at the end are still written.
void CGameSprite::UpdateMonkFist() {
  if (m_liveTypeAI.m_Class != 20) return;
  const CGameRules* rules = Rules();
  SyncItemFields();
  std::unique_ptr<CItemInstance>& fist = m_equipment[kSlotFist];
  // A fist in use must be unequipped while the item still exists; the reset below destroys it.
  if (m_selectedWeapon == kSlotFist && fist) fist->Unequip(*this, kSlotFist, false, false);
  fist.reset();
  const int32_t level = GetLiveStats().GetAverageLevel(m_liveTypeAI.m_Class);
  if (rules != nullptr) {
    CString name = rules->GetMonkFistItem(level);
    if (!name.IsEmpty()) {
      fist = std::make_unique<CItemInstance>(CResRef(name), 0, 0, 0, 0, 0);
      SyncItemFields();
      // The new fist is equipped only if the fist is the selected weapon; otherwise it just waits
      // in its slot.
      if (m_selectedWeapon == kSlotFist) fist->Equip(*this, kSlotFist, false);
    }
  }
  SyncItemFields();
  m_baseStats.SetU8(F::kAttacks, 1);
  // Integer division gives one step for every three full levels: level 10 stores -3, held in the
  // unsigned field as 0xFFFD.
  m_baseStats.SetU16(0x4C, uint16_t(int16_t(-(level / 3))));
}

int32_t CGameSprite::GetLayHandsAmount() const {
  const CGameRules* rules = Rules();
  return rules != nullptr ? rules->GetLayHandsAmount(m_liveTypeAI, GetLiveStats()) : 0;
}
