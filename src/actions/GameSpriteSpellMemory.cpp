// Spell memory: making memorised entries usable again, keeping them within the slots, spending one without a cast (action 147), clearing the lists; and the weapon proficiencies kept by opcode-233 effects.
#include <algorithm>

#include "ai/SpellCasting.h"
#include "creature/ButtonData.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CSpellRef.h"

namespace {
using F = CCreatureFileHeader;
// Keeps a creature's memorised spell lists, nine wizard levels, seven priest levels and one innate
// list, in step with its slots, and keeps its weapon proficiencies. Bit 0 of an entry's flags
// marks it usable: refreshing sets the bit, clamping and expending clear it, while pruning,
// forgetting and clearing take entries out of the lists. A proficiency statistic packs two
// three-bit fields; a setter reads the live statistic, replaces one field and hands the whole
// value to StoreProficiency. Two changes to one id in a row therefore need a state refresh between
// them.
constexpr uint32_t kUsable = 0x1;
constexpr uint32_t kOpcodeProficiency = 233;
constexpr uint8_t kSpontaneousWizard = 19, kSpontaneousPriest = 21;
constexpr int32_t kFirstProficiency = 89, kLastProficiency = 134;
// The legacy proficiency bytes of the creature file (ids 0..7).
constexpr size_t kLegacyProficiencies = 0x06E;
constexpr int32_t kLegacyOrder[8] = {2, 5, 1, 0, 6, 4, 7, 3};

// Both ends count, so 89 and 134 pass while 88 and 135 fail. The legacy ids 0 to 7 fail too;
// GetProficiency alone has an answer for them.
bool IsProficiency(int32_t id) { return id >= kFirstProficiency && id <= kLastProficiency; }

// The slot-bounded walk of a non-spontaneous caster: a missing entry ends
// the record's count there; entries below the slots become usable.
void RefreshBySlots(CCreatureFileMemorizedSpellLevel* level, uint16_t slots) {
  if (level == nullptr) return;
  uint32_t counted = 0;
  // With a count of 5, a list of 3 entries and 2 slots, entries 0 and 1 gain the bit, entry 2
  // keeps the flag it had, and at i = 3 the count drops to 3. The walk goes on past the slots so
  // that such a gap is still found.
  for (uint32_t i = 0; i < level->m_memorizedCount; ++i) {
    if (i >= level->m_spells.size()) {
      level->m_memorizedCount = i;
      return;
    }
    if (counted < slots) level->m_spells[i].m_flags |= kUsable;
    ++counted;
  }
}
}  // namespace

void CGameSprite::RefreshMemorizedInnateSpells() {
  CCreatureFileMemorizedSpellLevel* level = m_memorizationInnate.get();
  if (level == nullptr) return;
  // The smaller of count and list size keeps the index inside the list. Unlike RefreshBySlots,
  // this leaves a too large count as it is and knows no slot limit.
  const size_t n = std::min<size_t>(level->m_memorizedCount, level->m_spells.size());
  for (size_t i = 0; i < n; ++i) level->m_spells[i].m_flags |= kUsable;
}

namespace {
// A spontaneous caster's levels come back whole; any other's by its slots.
void RefreshLevels(std::unique_ptr<CCreatureFileMemorizedSpellLevel>* levels, int count,
                   const CCreatureFileMemorizedSpellLevel* slots, bool spontaneous) {
  // Both arrays are read with the same index, so slots needs as many elements as levels: 9 for the
  // wizard, 7 for the priest.
  for (int i = 0; i < count; ++i) {
    CCreatureFileMemorizedSpellLevel* level = levels[i].get();
    if (level == nullptr || level->m_memorizedCount == 0) continue;
    if (spontaneous) {
      for (auto& m : level->m_spells) m.m_flags |= kUsable;
    } else {
      RefreshBySlots(level, slots[i].m_countEffective);
    }
  }
}
}  // namespace

void CGameSprite::RefreshMemorizedWizardSpells() {
  RefreshLevels(m_memorizationWizard, 9, GetLiveStats().m_wizardMemorization, m_fileSpec.m_Class == kSpontaneousWizard);
}

void CGameSprite::RefreshMemorizedPriestSpells() {
  RefreshLevels(m_memorizationPriest, 7, GetLiveStats().m_priestMemorization, m_fileSpec.m_Class == kSpontaneousPriest);
}

// A drop in slots (an effect, a level lost) spends the surplus at once. The
// slots are those of the recomputed statistics: the state refresh calls it
// while its live switch still shows the record from before.
void CGameSprite::ClampMemorizedToSlots() {
  const CCreatureStats& live = m_derivedStats;
  auto clamp = [&](CCreatureFileMemorizedSpellLevel* level, int32_t index, uint16_t slots, bool spontaneous,
                   bool wizard) {
    if (spontaneous) {
      // The spell-list operations count levels from 1.
      const int32_t level = index + 1;
      const uint8_t usable = wizard ? HasMemorizedWizardSpell(level, CResRef()) : HasMemorizedPriestSpell(level, CResRef());
      if (usable > slots) {
        if (wizard) ExpendMemorizedWizardSpell(level, CResRef(), true);
        else ExpendMemorizedPriestSpell(level, CResRef(), true);
      }
      return;
    }
    // Tested only here because the branch above works by level number and does not touch the
    // pointer.
    if (level == nullptr) return;
    // Surplus is taken from the end: with 5 entries and 3 slots, entries 4 and 3 lose the bit and
    // 0 to 2 keep theirs. The entries stay in the list, so a later refresh with more slots can
    // bring them back. Since i stays above slots, i - 1 cannot wrap below zero.
    for (size_t i = level->m_spells.size(); i > slots; --i) level->m_spells[i - 1].m_flags &= ~kUsable;
  };
  const uint8_t cls = m_liveTypeAI.m_Class;
  for (int i = 0; i < 9; ++i)
    clamp(m_memorizationWizard[i].get(), i, live.m_wizardMemorization[i].m_countEffective, cls == kSpontaneousWizard,
          true);
  for (int i = 0; i < 7; ++i)
    clamp(m_memorizationPriest[i].get(), i, live.m_priestMemorization[i].m_countEffective, cls == kSpontaneousPriest,
          false);
}

// Removes the entries themselves, last one first, where ClampMemorizedToSlots only clears their
// flag. The size is read again on each pass, and a removal that returns 0 ends the level, since
// the loop would otherwise repeat forever on an unchanged list. The level handed to the removal
// counts from 0.
void CGameSprite::PruneWizardMemorization() {
  for (int i = 0; i < 9; ++i) {
    const CCreatureFileMemorizedSpellLevel* level = m_memorizationWizard[i].get();
    const size_t slots = m_derivedStats.m_wizardMemorization[i].m_countEffective;
    while (level != nullptr && level->m_spells.size() > slots)
      if (RemoveMemorizedWizardSpell(i, int32_t(level->m_spells.size()) - 1) == 0) break;
  }
}

void CGameSprite::PrunePriestMemorization() {
  for (int i = 0; i < 7; ++i) {
    const CCreatureFileMemorizedSpellLevel* level = m_memorizationPriest[i].get();
    const size_t slots = m_derivedStats.m_priestMemorization[i].m_countEffective;
    while (level != nullptr && level->m_spells.size() > slots)
      if (RemoveMemorizedPriestSpell(i, int32_t(level->m_spells.size()) - 1) == 0) break;
  }
}

// A name in the action's first string wins; its first number is turned into a name only when that
// string is empty.
uint16_t CGameSprite::ExpendSpellAction() {
  const CString name = m_curAction.m_string1.IsEmpty() ? vortan::SpellIdToResRef(m_curAction.m_number1) : m_curAction.m_string1;
  return ExpendSpellByName(CResRef(name));
}

// Picks the list by spell type, and treats whatever is neither priest (2) nor wizard (1) as
// innate. The spell must have a usable entry under its own name, also for a spontaneous caster, or
// the call fails and changes nothing.
uint16_t CGameSprite::ExpendSpellByName(const CResRef& name) {
  CSpellRef spell(name);
  const uint16_t type = spell.GetSpellType();
  // The level is forced into the range of the lists before it becomes an index: a level 0 spell
  // uses list 0, and a priest spell of level 9 is capped to 7 and uses list 6.
  int32_t level = std::max<int32_t>(1, spell.GetLevel());
  CCreatureFileMemorizedSpellLevel* list = nullptr;
  if (type == 2) {
    level = std::min(level, 7);
    list = m_memorizationPriest[level - 1].get();
  } else if (type == 1) {
    level = std::min(level, 9);
    list = m_memorizationWizard[level - 1].get();
  } else {
    level = 1;
    list = m_memorizationInnate.get();
  }
  if (list == nullptr) return kStatusFailed;
  // A spent entry is passed over, so of two copies of one spell the second can still be found
  // after the first is used.
  auto entry = std::find_if(list->m_spells.begin(), list->m_spells.end(), [&](const CCreatureFileMemorizedSpell& m) {
    return CResRef(m.m_spell) == name && (m.m_flags & kUsable);
  });
  if (entry == list->m_spells.end()) return kStatusFailed;
  const uint8_t cls = m_liveTypeAI.m_Class;
  // For a spontaneous caster the found entry only proves that the spell is available; the spending
  // goes through the level, counted from 1.
  if (type == 2 && cls == kSpontaneousPriest) {
    ExpendMemorizedPriestSpell(level, CResRef(), true);
  } else if (type == 1 && cls == kSpontaneousWizard) {
    ExpendMemorizedWizardSpell(level, CResRef(), true);
  } else {
    entry->m_flags &= ~kUsable;
    CButtonData key;
    key.m_kind = 1;
    key.m_resource = name;
    UpdateQuickButtonUses(key, -1, false, false);
    UpdateActionBarIfSelected(0xFF);
  }
  return kStatusDone;
}

namespace {
// Removes memorised entry 0 until the level is empty; a refused removal
// either ends the walk or, when asked, zeroes the count.
template <class Remove>
void EmptyMemorized(CCreatureFileMemorizedSpellLevel* level, Remove remove, bool zeroOnFailure) {
  if (level == nullptr) return;
  // Ends only if each successful removal lowers m_memorizedCount, because entry 0 is asked for
  // every time.
  while (level->m_memorizedCount > 0) {
    if (remove() == 0) {
      if (zeroOnFailure) level->m_memorizedCount = 0;
      break;
    }
  }
}
}  // namespace

// Empties the memorised entries of a level first, then its known spells. The known list is also
// drained from index 0 until nothing is there or a removal returns 0.
void CGameSprite::ForgetAllWizardSpells() {
  for (int i = 0; i < 9; ++i) {
    EmptyMemorized(m_memorizationWizard[i].get(), [&] { return RemoveMemorizedWizardSpell(i, 0); }, true);
    while (const CCreatureFileKnownSpell* k = GetKnownWizardSpell(i, 0))
      if (RemoveKnownWizardSpell(CResRef(k->m_spell), i) == 0) break;
  }
}

void CGameSprite::ForgetAllPriestSpells() {
  for (int i = 0; i < 7; ++i) {
    EmptyMemorized(m_memorizationPriest[i].get(), [&] { return RemoveMemorizedPriestSpell(i, 0); }, true);
    while (const CCreatureFileKnownSpell* k = GetKnownPriestSpell(i, 0))
      if (RemoveKnownPriestSpell(CResRef(k->m_spell), i) == 0) break;
  }
}

// Leaves the known spells alone, unlike ForgetAllWizardSpells.
void CGameSprite::ClearMemorizedWizardSpells() {
  for (int i = 0; i < 9; ++i) {
    EmptyMemorized(m_memorizationWizard[i].get(), [&] { return RemoveMemorizedWizardSpell(i, 0); }, false);
    // Drops whatever a refused removal left behind. The count is not touched here; for a
    // non-spontaneous caster RefreshBySlots later finds entry 0 missing and sets it to 0.
    if (m_memorizationWizard[i]) m_memorizationWizard[i]->m_spells.clear();
  }
}

void CGameSprite::ClearMemorizedPriestSpells() {
  for (int i = 0; i < 7; ++i) {
    EmptyMemorized(m_memorizationPriest[i].get(), [&] { return RemoveMemorizedPriestSpell(i, 0); }, false);
    if (m_memorizationPriest[i]) m_memorizationPriest[i]->m_spells.clear();
  }
}

int32_t CGameSprite::GetProficiency(int32_t id) const {
  // The lower field is bits 0 to 2: a statistic of 29 (binary 011101) gives 5.
  if (IsProficiency(id)) return GetLiveStats().GetStat(id) & 7;
  // The byte is read as signed, so 0xFF comes out as -1, the same answer as for an unknown id.
  if (id >= 0 && id < 8) return int8_t(m_baseStats.U8(kLegacyProficiencies + size_t(id)));
  return -1;
}

// The upper field is bits 3 to 5, so a statistic of 29 gives 3.
int32_t CGameSprite::GetProficiencyUpper(int32_t id) const {
  return IsProficiency(id) ? (GetLiveStats().GetStat(id) >> 3) & 7 : -1;
}

// The stored value lives in the creature's opcode-233 effect for the id;
// without one a new effect is made (none for a value of 0).
void CGameSprite::StoreProficiency(int32_t id, int32_t statValue, int32_t fieldValue, bool refresh) {
  if (TimedEffectList().SetParam1ByOpcode(kOpcodeProficiency, uint32_t(statValue), false, uint32_t(id), true, true)) {
    // Without a refresh the effect holds the new value while the statistics still show the old one
    // until the next recomputation.
    if (refresh) {
      m_bStateChanged = 1;
      RefreshState(1);
    }
    return;
  }
  // The field as the caller passed it decides, not the packed statistic.
  if (fieldValue == 0) return;
  CActiveEffect* effect = vortan::NewEffect(uint16_t(kOpcodeProficiency));
  if (effect == nullptr) return;
  effect->m_param1 = uint32_t(statValue);
  effect->m_param2 = uint32_t(id);
  effect->m_timing = CActiveEffect::kTimingPermanentAfterDeath;
  if (refresh) TakeEffect(effect, 1, false, true);
  else PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::unique_ptr<CActiveEffect>(effect), 0));
}

void CGameSprite::SetProficiency(int32_t id, int32_t value, bool refresh) {
  if (!IsProficiency(id)) return;
  // Keeps every bit outside the lower field: 29 with a new value of 2 becomes 24 + 2 = 26.
  const int32_t v = (GetLiveStats().GetStat(id) & ~7) | (value & 7);
  StoreProficiency(id, v, value, refresh);
}

void CGameSprite::SetProficiencyUpper(int32_t id, int32_t value, bool refresh) {
  if (!IsProficiency(id)) return;
  // With 29 and a new upper value of 4 the lower 5 stays and 4 * 8 is added, giving 37.
  const int32_t v = (GetLiveStats().GetStat(id) & ~0x38) | ((value & 7) * 8);
  StoreProficiency(id, v, value, refresh);
}

// The merged value is stored with the upper field cleared; rebuilding it
// from the live statistic would bring the old upper field back.
void CGameSprite::MergeProficiencyFields(int32_t id) {
  if (!IsProficiency(id)) return;
  // A statistic of 29 holds 5 and 3, so 5 is stored and the upper field becomes 0.
  const int32_t larger = std::max(GetProficiency(id), GetProficiencyUpper(id));
  StoreProficiency(id, larger, larger, false);
}

void CGameSprite::MergeAllProficiencyFields() {
  for (int32_t id : kLegacyOrder) MergeProficiencyFields(id);
  for (int32_t id = kFirstProficiency; id <= kLastProficiency; ++id) MergeProficiencyFields(id);
}

void CGameSprite::SwapAllProficiencyFields() {
  auto swap = [&](int32_t id) {
    // Both fields are read before either is written. From 29 (5 and 3) the first call stores 27
    // and the second 43, which is 3 and 5. The refresh in the first call matters: the second
    // rebuilds the value from the live statistic, and from a stale 29 it would store 45 and bring
    // the old lower field back.
    const int32_t lower = GetProficiency(id), upper = GetProficiencyUpper(id);
    SetProficiency(id, upper, true);
    SetProficiencyUpper(id, lower, true);
  };
  for (int32_t id : kLegacyOrder) swap(id);
  for (int32_t id = kFirstProficiency; id <= kLastProficiency; ++id) swap(id);
}
