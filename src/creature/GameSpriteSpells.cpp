// Spell lists and memorisation: known and memorised spells by kind and level, memorising, expending and restoring copies, innate abilities and the modal state.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "creature/CreatureRulesAccess.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "framework/core/Random.h"
#include "rules/records/CSpellRef.h"

using namespace vortan::creature_detail;
using Known = std::vector<CCreatureFileKnownSpell>;
using Level = CCreatureFileMemorizedSpellLevel;

namespace {

// Creature records keep a spell name as eight raw bytes. Wrapping them in a CResRef lets the
// searches below compare names with == instead of comparing bytes by hand.
CResRef NameOf(const uint8_t (&field)[8]) { return CResRef(field); }
// Half-open test: with a count of 7, levels 0 to 6 pass. Methods that take spell levels counted
// from 1 hand in level - 1, so their level 0 becomes -1 and is refused.
bool InRange(int32_t level, int32_t count) { return level >= 0 && level < count; }

// Builds the key that names a spell to UpdateQuickButtonUses. Expending, restoring and removing
// share it, so the kind and resource set here must suit all three.
CButtonData SpellKey(const CResRef& name) {
  CButtonData key;
  key.m_kind = 1;
  key.m_resource = name;
  return key;
}

// Each distinct spell of the level gives up (or gets back) one copy; with
// the exception set the named spell is left alone.
bool ChangeLevel(CGameSprite& c, Level* level, const CResRef& name, bool useException, bool expend) {
  // A level whose record was never created has nothing to change; the public callers rely on this
  // and pass the raw pointer unchecked.
  if (level == nullptr) return false;
  std::vector<CResRef> handled;
  for (CCreatureFileMemorizedSpell& m : level->m_spells) {
    CResRef n = NameOf(m.m_spell);
    if (std::find(handled.begin(), handled.end(), n) != handled.end()) continue;
    if (useException && n == name) continue;
    // Bit 1 of the flags marks a copy as ready. A copy already in the wanted state is skipped
    // without being noted as handled, so a later copy of the same spell can still change.
    // Expending A spent, A ready, A ready, B ready skips the first A, spends the second, passes
    // over the third and spends B.
    if (expend ? !(m.m_flags & 1) : (m.m_flags & 1)) continue;
    handled.push_back(n);
    if (expend) m.m_flags &= ~1u;
    else m.m_flags |= 1u;
    // The button moves by one use per distinct spell, in step with the single copy changed just
    // above.
    c.UpdateQuickButtonUses(SpellKey(n), expend ? -1 : 1, false, false);
  }
  // The action bar is asked to update once per level rather than once per spell, and also when no
  // copy was in a state to change.
  if (!level->m_spells.empty()) c.UpdateActionBarIfSelected(255);
  return true;
}

// Removes all copies of the spell, ready or spent, and returns how many went. RemoveMemorizedSpell
// uses that number to give up innate slots.
int32_t RemoveCopies(Level* level, const CResRef& name) {
  if (level == nullptr) return 0;
  int32_t removed = 0;
  auto& spells = level->m_spells;
  for (auto it = spells.begin(); it != spells.end();) {
    if (NameOf(it->m_spell) == name) {
      // erase invalidates the iterator, so the walk goes on from the one it returns; advancing as
      // well would skip the copy that moved into the gap.
      it = spells.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  // The stored count is unsigned and kept apart from the list size, so it is floored at zero: a
  // count of 1 with 2 copies removed gives 0 instead of wrapping to a huge number.
  level->m_memorizedCount = level->m_memorizedCount >= uint32_t(removed) ? level->m_memorizedCount - removed : 0;
  return removed;
}

// Removes the copy at a position in the list, whatever its name or state, and returns 1 or 0.
// Later copies move down by one, so positions remembered by a caller no longer fit afterwards.
int32_t RemoveNth(Level* level, int32_t n) {
  if (level == nullptr || n < 0 || n >= int32_t(level->m_spells.size())) return 0;
  level->m_spells.erase(level->m_spells.begin() + n);
  if (level->m_memorizedCount > 0) --level->m_memorizedCount;
  return 1;
}

}  // namespace

// --- Getters and searches.

const CCreatureFileKnownSpell* CGameSprite::GetKnownPriestSpell(int32_t level, int32_t n) const {
  // The getters by position take the level counted from 0, unlike HasMemorizedPriestSpell and the
  // expend and restore methods, which count from 1. The level is tested first because it indexes
  // the array of lists before n can be checked.
  if (!InRange(level, 7) || n < 0 || n >= int32_t(m_knownSpellsPriest[level].size())) return nullptr;
  return &m_knownSpellsPriest[level][n];
}
const CCreatureFileKnownSpell* CGameSprite::GetKnownWizardSpell(int32_t level, int32_t n) const {
  if (!InRange(level, 9) || n < 0 || n >= int32_t(m_knownSpellsWizard[level].size())) return nullptr;
  return &m_knownSpellsWizard[level][n];
}
const CCreatureFileKnownSpell* CGameSprite::GetKnownInnateSpell(int32_t level, int32_t n) const {
  // Innate abilities form a single list, so 0 is the one level accepted here and in the other
  // innate methods.
  if (level != 0 || n < 0 || n >= int32_t(m_knownSpellsInnate.size())) return nullptr;
  return &m_knownSpellsInnate[n];
}

// Returns a pointer into the list itself, so the caller can change the copy's flags. Do not hold
// it across memorising or removing on that level, since both can move or erase the element.
static CCreatureFileMemorizedSpell* NthCopy(Level* level, int32_t n) {
  if (level == nullptr || n < 0 || n >= int32_t(level->m_spells.size())) return nullptr;
  return &level->m_spells[n];
}
CCreatureFileMemorizedSpell* CGameSprite::GetMemorizedPriestSpell(int32_t level, int32_t n) {
  return InRange(level, 7) ? NthCopy(m_memorizationPriest[level].get(), n) : nullptr;
}
CCreatureFileMemorizedSpell* CGameSprite::GetMemorizedWizardSpell(int32_t level, int32_t n) {
  return InRange(level, 9) ? NthCopy(m_memorizationWizard[level].get(), n) : nullptr;
}
CCreatureFileMemorizedSpell* CGameSprite::GetMemorizedInnateSpell(int32_t level, int32_t n) {
  return level == 0 ? NthCopy(m_memorizationInnate.get(), n) : nullptr;
}

// Finds the first entry with that name, or -1. The index returned is what MemorizeSpell expects as
// knownIndex, provided the known list has not changed in between.
int32_t CGameSprite::SpellListIndexOf(const CResRef& name, const Known& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (NameOf(list[i].m_spell) == name) return int32_t(i);
  return -1;
}
int32_t CGameSprite::FindKnownPriestSpellIndex(const CResRef& name, int32_t level) const {
  return InRange(level, 7) ? SpellListIndexOf(name, m_knownSpellsPriest[level]) : -1;
}
int32_t CGameSprite::FindKnownWizardSpellIndex(const CResRef& name, int32_t level) const {
  return InRange(level, 9) ? SpellListIndexOf(name, m_knownSpellsWizard[level]) : -1;
}

// Counts the ready copies of one spell. When the wanted name is not valid, the first ready copy
// supplies it: for A spent, B ready, C ready, B ready the result is 2, the ready copies of B, not
// the 3 ready copies of the level.
static uint8_t CountAvailable(Level* level, const CResRef& wanted) {
  if (level == nullptr) return 0;
  CResRef name = wanted;
  uint8_t n = 0;
  for (const CCreatureFileMemorizedSpell& m : level->m_spells) {
    if (!(m.m_flags & 1)) continue;
    if (!name.IsValid()) name = NameOf(m.m_spell);
    if (NameOf(m.m_spell) == name) ++n;
  }
  return n;
}
uint8_t CGameSprite::HasMemorizedPriestSpell(int32_t level, const CResRef& name) {
  return InRange(level - 1, 7) ? CountAvailable(m_memorizationPriest[level - 1].get(), name) : 0;
}
uint8_t CGameSprite::HasMemorizedWizardSpell(int32_t level, const CResRef& name) {
  return InRange(level - 1, 9) ? CountAvailable(m_memorizationWizard[level - 1].get(), name) : 0;
}

// Gives the lowest caster level for a spell level, by kind 1 or 2. A wizard spell of level 5 reads
// index 4 and gives 9. Spell levels outside the table, below as well as above, give 18 or 14, and
// other kinds give 1.
int32_t CGameSprite::GetMinCasterLevel(int32_t spellLevel, int32_t kind) {
  static constexpr int32_t kWizard[8] = {1, 3, 5, 7, 9, 12, 14, 16};
  static constexpr int32_t kPriest[6] = {1, 3, 5, 7, 9, 11};
  if (kind == 1) return (spellLevel >= 1 && spellLevel <= 8) ? kWizard[spellLevel - 1] : 18;
  if (kind == 2) return (spellLevel >= 1 && spellLevel <= 6) ? kPriest[spellLevel - 1] : 14;
  return 1;
}

// --- Changes.

void CGameSprite::AddKnownSpell(const CResRef& name, bool feedback) {
  // The type and level come from the spell's own record, so a name that does not resolve is
  // dropped without a message.
  CSpellRef spell(name);
  if (!spell.IsValid()) return;
  const uint16_t type = spell.GetSpellType();
  const int32_t level = spell.GetLevel();
  CCreatureFileKnownSpell k;
  name.CopyTo(k.m_spell);
  uint32_t feedbackString = 0xF0007B;
  if (type == 2 || type == 1) {
    const int32_t levels = type == 2 ? 7 : 9;
    // A level outside the lists ends the call before the feedback, so nothing is reported that was
    // not stored.
    if (!InRange(level - 1, levels)) return;
    k.m_level = uint16_t(level - 1);
    // Two numberings meet here: the spell record uses 2 for priest and 1 for wizard, while the
    // creature's entry stores 0 for priest, 1 for wizard and 2 for innate.
    k.m_type = type == 2 ? 0 : 1;
    AddKnownSpellToList(k, type == 2 ? m_knownSpellsPriest[level - 1] : m_knownSpellsWizard[level - 1]);
  } else {
    // The slot is added first because this call also creates the memorisation record, which
    // MemorizeInnateSpell needs and which is null on a creature without innate abilities.
    SetInnateSpellSlots(0, m_memorizationInnate ? m_memorizationInnate->m_count + 1 : 1);
    k.m_level = 0;
    k.m_type = 2;
    AddKnownSpellToList(k, m_knownSpellsInnate);
    int32_t out = -1;
    // An innate ability is usable at once: MemorizeSpell adds the copy as spent, so it is marked
    // ready here. The index in out is set only on success, hence the test before it is used.
    if (MemorizeInnateSpell(0, SpellListIndexOf(name, m_knownSpellsInnate), out))
      m_memorizationInnate->m_spells[out].m_flags |= 1;
    feedbackString = 0xF0007A;
  }
  if (feedback) ShowStateFeedback(36, int32_t(feedbackString), name.ToString());
}

// Gives a priest the spells of each level at which it has slots, leaving out hidden spells, those
// barred by alignment or class, and those already known. Nothing is memorised and no message is
// shown.
void CGameSprite::AddAllPriestSpells() {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  // Class 6 counts as a cleric here only when bit 0x10 is clear in its kit flags; GetKitFlags
  // yields 0 for a creature without the kit marker, which therefore passes.
  const bool cleric = m_liveTypeAI.IsClass(3) || (m_liveTypeAI.IsClass(6) && !(GetKitFlags() & 0x10));
  const bool druid = m_liveTypeAI.IsClass(11) || m_liveTypeAI.IsClass(12);
  const CMerGame* game = vortan::GetGame();
  const bool clericRanger = game != nullptr && game->m_options.m_bClericRangerSpells;
  for (int32_t level = 1; level <= 7; ++level) {
    // Both the creature's own record and the slot count in the live statistics are needed; a level
    // with no live slot gets no spells.
    if (!m_memorizationPriest[level - 1] || GetLiveStats().m_priestMemorization[level - 1].m_count < 1) continue;
    const int32_t count = rules->GetPriestSpellsValue(level);
    for (int32_t i = 0; i < count; ++i) {
      CResRef name = CGameRules::GetPriestSpellResRef(level, uint32_t(i));
      if (rules->IsSpellHidden(name.ToString())) continue;
      CSpellRef spell(name);
      if (!spell.IsValid()) continue;
      const uint32_t exclusion = spell.GetExclusionFlags();
      if (!CGameRules::IsAlignmentAllowedByMask(exclusion, m_liveTypeAI.m_Alignment)) continue;
      // Either side is enough for a creature that is both: a spell with 0x40000000 set is closed
      // to the cleric side but still comes in through the druid side, and the reverse holds for
      // 0x80000000.
      if (!((cleric && !(exclusion & 0x40000000)) || (druid && !(exclusion & 0x80000000)))) continue;
      // With the option on, class 18 gets spells closed to the cleric side only at levels where
      // the ranger tables grant it at least one.
      if (clericRanger && (exclusion & 0x40000000) && m_liveTypeAI.m_Class == 18 &&
          rules->GetMaxRangerSpells(m_liveTypeAI, GetLiveStats(), level) == 0)
        continue;
      // Makes the method repeatable: a second call finds the names already there and adds no
      // second entry.
      if (SpellListIndexOf(name, m_knownSpellsPriest[level - 1]) >= 0) continue;
      CCreatureFileKnownSpell k;
      name.CopyTo(k.m_spell);
      k.m_level = uint16_t(level - 1);
      k.m_type = 0;
      AddKnownSpellToList(k, m_knownSpellsPriest[level - 1]);
    }
  }
}

// Drops only the first entry of that name and returns 1, or 0 when there is none. Memorised copies
// are left alone; RemoveMemorizedSpell clears both.
int32_t CGameSprite::RemoveSpellFromList(const CResRef& name, Known& list) {
  int32_t i = SpellListIndexOf(name, list);
  if (i < 0) return 0;
  list.erase(list.begin() + i);
  return 1;
}
int32_t CGameSprite::RemoveKnownPriestSpell(const CResRef& name, int32_t level) {
  return InRange(level, 7) ? RemoveSpellFromList(name, m_knownSpellsPriest[level]) : 0;
}
int32_t CGameSprite::RemoveKnownWizardSpell(const CResRef& name, int32_t level) {
  return InRange(level, 9) ? RemoveSpellFromList(name, m_knownSpellsWizard[level]) : 0;
}
int32_t CGameSprite::RemoveKnownInnateSpell(const CResRef& name, int32_t level) {
  return level == 0 ? RemoveSpellFromList(name, m_knownSpellsInnate) : 0;
}

// Creates the record on first use and otherwise changes only the numbers, so the memorised copies
// stay even when the new number is lower. Both counts are written alike, which discards an earlier
// difference between them.
static void SetSlots(std::unique_ptr<Level>& record, int32_t level, int32_t number, uint16_t type) {
  if (!record) record = std::make_unique<Level>();
  record->m_count = record->m_countEffective = uint16_t(number);
  record->m_level = uint16_t(level);
  record->m_type = type;
}
void CGameSprite::SetPriestSpellSlots(int32_t level, int32_t number) {
  if (InRange(level, 7)) SetSlots(m_memorizationPriest[level], level, number, 0);
}
void CGameSprite::SetWizardSpellSlots(int32_t level, int32_t number) {
  if (InRange(level, 9)) SetSlots(m_memorizationWizard[level], level, number, 1);
}
void CGameSprite::SetInnateSpellSlots(int32_t level, int32_t number) {
  if (level == 0) SetSlots(m_memorizationInnate, level, number, 2);
}

// Adds one copy of a known spell to count, while limit says how many the level may hold. Priest
// and wizard callers take limit from the live statistics, so bonuses in force there apply; the
// innate caller passes the same record twice. outIndex is written only when 1 is returned.
int32_t CGameSprite::MemorizeSpell(int32_t knownIndex, int32_t& outIndex, const Known& known, Level* count,
                                   const Level* limit) {
  if (count == nullptr || limit == nullptr) return 0;
  // Innate records, type 2, have no ceiling. For the others a limit of 3 accepts a third copy, as
  // 2 + 1 is not above 3, and refuses a fourth.
  if (limit->m_type != 2 && count->m_spells.size() + 1 > limit->m_count) return 0;
  // Sorcerers and shamans draw on their whole level; they do not memorise.
  if (limit->m_level != 0 && (m_liveTypeAI.IsClass(21) || m_liveTypeAI.IsClass(19))) return 0;
  // Covers the -1 that SpellListIndexOf returns for an unknown name, so callers may pass its
  // result straight in.
  if (knownIndex < 0 || knownIndex >= int32_t(known.size())) return 0;
  CCreatureFileMemorizedSpell m;
  std::memcpy(m.m_spell, known[knownIndex].m_spell, 8);
  // New copies start spent; they become ready through the restore methods, or directly in
  // AddKnownSpell for innate abilities.
  m.m_flags = 0;
  count->m_spells.push_back(m);
  outIndex = int32_t(count->m_spells.size()) - 1;
  ++count->m_memorizedCount;
  return 1;
}
int32_t CGameSprite::MemorizePriestSpell(int32_t level, int32_t knownIndex, int32_t& outIndex) {
  if (!InRange(level, 7)) return 0;
  return MemorizeSpell(knownIndex, outIndex, m_knownSpellsPriest[level], m_memorizationPriest[level].get(),
                       &GetLiveStats().m_priestMemorization[level]);
}
int32_t CGameSprite::MemorizeWizardSpell(int32_t level, int32_t knownIndex, int32_t& outIndex) {
  if (!InRange(level, 9)) return 0;
  return MemorizeSpell(knownIndex, outIndex, m_knownSpellsWizard[level], m_memorizationWizard[level].get(),
                       &GetLiveStats().m_wizardMemorization[level]);
}
int32_t CGameSprite::MemorizeInnateSpell(int32_t level, int32_t knownIndex, int32_t& outIndex) {
  if (level != 0) return 0;
  return MemorizeSpell(knownIndex, outIndex, m_knownSpellsInnate, m_memorizationInnate.get(),
                       m_memorizationInnate.get());
}

void CGameSprite::ExpendMemorizedPriestSpell(int32_t level, const CResRef& name, bool useException) {
  // Level counts from 1 here, and in the other three methods of this group, while the arrays count
  // from 0.
  if (InRange(level - 1, 7)) ChangeLevel(*this, m_memorizationPriest[level - 1].get(), name, useException, true);
}
void CGameSprite::ExpendMemorizedWizardSpell(int32_t level, const CResRef& name, bool useException) {
  if (InRange(level - 1, 9)) ChangeLevel(*this, m_memorizationWizard[level - 1].get(), name, useException, true);
}
void CGameSprite::RestoreMemorizedPriestSpell(int32_t level, const CResRef& name, bool useException) {
  if (InRange(level - 1, 7)) ChangeLevel(*this, m_memorizationPriest[level - 1].get(), name, useException, false);
}
void CGameSprite::RestoreMemorizedWizardSpell(int32_t level, const CResRef& name, bool useException) {
  if (InRange(level - 1, 9)) ChangeLevel(*this, m_memorizationWizard[level - 1].get(), name, useException, false);
}

// Spends one copy of the spell, or gives one back when restore is set, and keeps the buttons in
// step.
void CGameSprite::ExpendSpell(const CResRef& name, bool restore) {
  CSpellRef spell(name);
  if (!spell.IsValid()) return;
  const uint16_t type = spell.GetSpellType();
  int32_t level = spell.GetLevel();
  Level* list = nullptr;
  if (type == 2) {
    // Levels above the last list are treated as the last, so the index stays within the array;
    // level 0 or less is refused.
    level = std::min(level, 7);
    if (level < 1) return;
    list = m_memorizationPriest[level - 1].get();
  } else if (type == 1) {
    level = std::min(level, 9);
    if (level < 1) return;
    list = m_memorizationWizard[level - 1].get();
  } else {
    list = m_memorizationInnate.get();
  }
  // The search runs from the back, so the last fitting copy is taken: a ready one to spend, a
  // spent one to restore.
  CCreatureFileMemorizedSpell* found = nullptr;
  if (list != nullptr)
    for (auto it = list->m_spells.rbegin(); it != list->m_spells.rend(); ++it)
      if (NameOf(it->m_spell) == name && ((it->m_flags & 1) != 0) == !restore) {
        found = &*it;
        break;
      }
  if (found != nullptr && ((type == 2 && m_liveTypeAI.IsClass(21)) || (type == 1 && m_liveTypeAI.IsClass(19)))) {
    // The whole level loses (or regains) one copy of every spell.
    if (type == 2) ChangeLevel(*this, list, CResRef(), true, !restore);
    else ChangeLevel(*this, list, CResRef(), true, !restore);
    // ChangeLevel has already adjusted the button of each spell it touched, so returning here
    // keeps the named spell from being counted a second time.
    UpdateActionBarIfSelected(255);
    return;
  }
  if (found != nullptr) {
    if (restore) found->m_flags |= 1u;
    else found->m_flags &= ~1u;
  }
  UpdateQuickButtonUses(SpellKey(name), restore ? 1 : -1, false, false);
  UpdateActionBarIfSelected(255);
}

int32_t CGameSprite::RemoveMemorizedPriestSpellCopies(int32_t level, const CResRef& name) {
  return InRange(level, 7) ? RemoveCopies(m_memorizationPriest[level].get(), name) : 0;
}
int32_t CGameSprite::RemoveMemorizedWizardSpellCopies(int32_t level, const CResRef& name) {
  return InRange(level, 9) ? RemoveCopies(m_memorizationWizard[level].get(), name) : 0;
}
int32_t CGameSprite::RemoveMemorizedInnateSpellCopies(int32_t level, const CResRef& name) {
  return level == 0 ? RemoveCopies(m_memorizationInnate.get(), name) : 0;
}
int32_t CGameSprite::RemoveMemorizedPriestSpell(int32_t level, int32_t n) {
  return InRange(level, 7) ? RemoveNth(m_memorizationPriest[level].get(), n) : 0;
}
int32_t CGameSprite::RemoveMemorizedWizardSpell(int32_t level, int32_t n) {
  return InRange(level, 9) ? RemoveNth(m_memorizationWizard[level].get(), n) : 0;
}
int32_t CGameSprite::RemoveMemorizedInnateSpell(int32_t level, int32_t n) {
  return level == 0 ? RemoveNth(m_memorizationInnate.get(), n) : 0;
}

// Makes the creature forget a spell: one known entry and all its memorised copies go. Spell levels
// above the last list fall back to the last, as in ExpendSpell.
void CGameSprite::RemoveMemorizedSpell(const CResRef& name) {
  CSpellRef spell(name);
  if (!spell.IsValid()) return;
  const uint16_t type = spell.GetSpellType();
  const int32_t level = spell.GetLevel();
  if (type == 2 || type == 1) {
    const int32_t cap = type == 2 ? 7 : 9;
    const int32_t l = std::min(level, cap) - 1;
    if (l < 0) return;
    Known& known = type == 2 ? m_knownSpellsPriest[l] : m_knownSpellsWizard[l];
    RemoveSpellFromList(name, known);
    RemoveCopies(type == 2 ? m_memorizationPriest[l].get() : m_memorizationWizard[l].get(), name);
  } else {
    // The known entry and the copies sit in separate lists, so each needs its own removal; a known
    // entry left behind could be memorised again.
    RemoveSpellFromList(name, m_knownSpellsInnate);
    const int32_t removed = RemoveCopies(m_memorizationInnate.get(), name);
    // One slot fewer per copy, never below none.
    for (int32_t i = 0; i < removed; ++i)
      SetInnateSpellSlots(0, m_memorizationInnate ? std::max(0, int32_t(m_memorizationInnate->m_count) - 1) : 1);
  }
  UpdateQuickButtonUses(SpellKey(name), -1, false, false);
  UpdateActionBarIfSelected(255);
}

// Resets the record as well as the lists, so the slot count is lost too and the next innate
// ability added starts again from one slot.
void CGameSprite::ClearInnateSpells() {
  m_knownSpellsInnate.clear();
  m_memorizationInnate.reset();
}

// Without bit 0x4000 in m_kit the result is 0, so callers can test single bits without first
// asking whether a kit is set.
uint32_t CGameSprite::GetKitFlags() const { return (m_kit & 0x4000) ? GetKit() : 0; }

int16_t CGameSprite::GetCasterLevelFor(const CResRef& spell) const {
  return GetCasterLevel(spell, 1);
}

// Rebuilds the innate abilities so that each of the three groups holds two picks. Up to two
// already owned are kept per group and the rest are drawn by alignment and variant.
void CGameSprite::AddInnateAbilities(int32_t variant) {
  static const char* const kGroups[3][4] = {{"SPIN101", "SPIN104", "SPIN200", "SPIN202"},
                                            {"SPIN102", "SPIN105", "SPIN201", "SPIN203"},
                                            {"SPIN103", "SPIN106", nullptr, nullptr}};
  auto groupOf = [&](const CString& name) {
    // The third group is shorter and padded with null, which must be skipped before the
    // comparison.
    for (int g = 0; g < 3; ++g)
      for (const char* member : kGroups[g])
        if (member != nullptr && strcasecmp(member, name.GetString()) == 0) return g;
    return -1;
  };
  int kept[3] = {};
  std::vector<CString> keep;
  // The names are copied out first, since ClearInnateSpells destroys the record they are read
  // from. Abilities that match neither the groups nor the patterns below are dropped.
  if (m_memorizationInnate) {
    for (const CCreatureFileMemorizedSpell& m : m_memorizationInnate->m_spells) {
      CString name = NameOf(m.m_spell).ToString();
      int g = groupOf(name);
      if (g >= 0) {
        if (kept[g] < 2) {
          ++kept[g];
          keep.push_back(name);
        }
      } else if ((name.GetLength() >= 4 && toupper(name[2]) == 'C' && toupper(name[3]) == 'L') ||
                 strcasecmp(name.GetString(), "SPPR731") == 0 || strcasecmp(name.GetString(), "SPPR732") == 0) {
        keep.push_back(name);
      }
    }
  }
  ClearInnateSpells();
  // Going through AddKnownSpell rebuilds slots, known entries and copies together; a kept ability
  // that was spent comes back ready.
  for (const CString& name : keep) AddKnownSpell(CResRef(name), true);
  // Chance in percent of taking the first of the two picks. Alignments not listed stay at an even
  // 50.
  int32_t p = 50;
  switch (m_liveTypeAI.m_Alignment) {
    case 0x11: p = 0; break;
    case 0x13: p = 80; break;
    case 0x21: p = 10; break;
    case 0x23: p = 90; break;
    case 0x31: p = 20; break;
    case 0x33: p = 100; break;
    default: break;
  }
  static const char* const kPicks[3][2][2] = {{{"SPIN104", "SPIN101"}, {"SPIN202", "SPIN200"}},
                                              {{"SPIN105", "SPIN102"}, {"SPIN203", "SPIN201"}},
                                              {{"SPIN106", "SPIN103"}, {"SPIN106", "SPIN103"}}};
  const int v = variant == 1 ? 1 : 0;
  for (int g = 0; g < 3; ++g)
    for (int missing = kept[g]; missing < 2; ++missing) {
      // The roll runs from 0 to 99, so p = 0 never gives the first pick and p = 100 always does. A
      // raw value of 16384 gives 50, which with p = 50 takes the second.
      int32_t r = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 100) >> 15);
      AddKnownSpell(CResRef(kPicks[g][v][r < p ? 0 : 1]), true);
    }
}

// Bit 2 switches a copy off while the class does not fit, without touching its ready bit: flags 1
// become 3, and go back to 1 once the class fits again.
void CGameSprite::UpdateClassInnateAbilities() {
  if (!m_memorizationInnate) return;
  for (CCreatureFileMemorizedSpell& m : m_memorizationInnate->m_spells) {
    CResRef name = NameOf(m.m_spell);
    bool enabled = true;
    if (name == "SPIN107" || name == "SPIN110" || name == "SPIN111") enabled = m_liveTypeAI.IsClass(11);
    else if (name == "SPIN108") enabled = m_liveTypeAI.IsClass(12);
    else if (name == "SPIN109") enabled = m_liveTypeAI.IsClass(6);
    if (enabled) m.m_flags &= ~2u;
    else m.m_flags |= 2u;
  }
}

void CGameSprite::SetModalState(uint8_t state, bool refresh) {
  // Setting the current state again is a no-op, so no message is repeated and the action bar is
  // not rebuilt.
  if (state == m_nModalState) return;
  static constexpr int32_t kLeave[6] = {0, 58, 53, 23, 55, 58};
  static constexpr int32_t kEnter[6] = {0, 57, 0, 0, 54, 57};
  // The message for leaving depends on the old state, so it must come before m_nModalState is
  // overwritten. Going from 1 to 4 shows 58, then 54; a zero entry or a state of 6 and above shows
  // nothing.
  if (m_nModalState < 6 && kLeave[m_nModalState] != 0) ShowStateFeedback(kLeave[m_nModalState], -1, CString());
  if (state < 6 && kEnter[state] != 0) ShowStateFeedback(kEnter[state], -1, CString());
  m_nModalState = state;
  const CMerGame* game = vortan::GetGame();
  // Only the first creature of the selection triggers the rebuild, and only after the new state is
  // stored, so the bar is built from it.
  if (refresh && game != nullptr && m_id != -1 && game->m_selectionGroup.GetFirstId() == m_id) RebuildActionBar(false);
}
