// Effects on memorised spells, granted abilities, items and speech of the upper opcode range (243..340).
#include <algorithm>
#include <cstdio>
#include <memory>

#include "actions/DropItems.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/ButtonData.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureContest.h"
#include "creature/GameSprite.h"
#include "effects/EffectShared_local.h"
#include "effects/EffectUpperRange_local.h"
#include "effects/TimedSubEffects.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"

namespace {

// Drains and restores memorised spells and item charges, grants abilities, slows periodic effects
// and makes a creature speak. One-shot bodies set m_bSpent before returning, while those that
// write derived statistics stay unspent so a later pass can write them again. Opcodes 330 and 335
// raise flags in the same 256-bit set, and an ending 335 lowers the parameter from which 336
// builds its visual names. Each ApplyEffect here returns 1.
constexpr uint8_t kClassWizard = 19, kClassPriest = 21;
constexpr uint32_t kAvailable = 1;
constexpr uint16_t kOpcodePoison = 25, kOpcodeCountedVisuals = 336;
constexpr int32_t kSpeakerFlag = 255;
constexpr uint32_t kLineColour = 0xD7C8A0;

// Refreshes the quick buttons of one ability of a slot (every ability with
// -1), then the action bar.
void RefreshSlotButtons(CGameSprite& c, int32_t slot, int32_t ability) {
  for (int32_t a = ability < 0 ? 0 : ability; a <= (ability < 0 ? 2 : ability); ++a) {
    CButtonData key;
    key.m_kind = 2;
    key.m_slot = uint16_t(slot);
    key.m_index = uint16_t(a);
    c.UpdateQuickButtonUses(key, 0, false, false);
  }
}

// Reads the low byte first, so the bytes 03 01 give 0x103 on any host and at any alignment.
uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

uint32_t CEffect316::ApplyEffect(CGameSprite& creature) {
  creature.RestoreSpellsByRest();
  creature.RechargeItemsByRest();
  m_bSpent = true;
  return 1;
}

uint32_t CEffect251::ApplyEffect(CGameSprite& creature) {
  creature.m_derivedStats.m_songResource = m_resource;
  return 1;
}

uint32_t CEffect340::ApplyEffect(CGameSprite& creature) {
  creature.m_derivedStats.m_songResource2 = m_resource;
  return 1;
}

// Takes up to m_param1 available entries, highest level first: with 5 to drain and 2 available at
// level 9, 3 are left for level 8 and below. A count of zero or less drains nothing.
uint32_t CEffect244::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  const bool wizard = creature.GetAIType().m_Class == kClassWizard;
  int32_t left = int32_t(m_param1);
  for (int32_t level = 9; level >= 1 && left > 0; --level) {
    CCreatureFileMemorizedSpellLevel* record = creature.m_memorizationWizard[level - 1].get();
    if (record == nullptr) continue;
    // The count of available entries is taken first: a wizard's expending
    // changes the entries under the walk.
    int32_t available = 0;
    for (const CCreatureFileMemorizedSpell& s : record->m_spells) available += (s.m_flags & kAvailable) != 0;
    if (wizard) {
      for (int32_t n = std::min(available, left); n > 0; --n, --left)
        creature.ExpendMemorizedWizardSpell(level, CResRef(), false);
      continue;
    }
    // Other classes lose the flag directly. The entry itself stays, so CEffect261 can find it
    // again.
    for (CCreatureFileMemorizedSpell& s : record->m_spells) {
      if (left == 0) break;
      if ((s.m_flags & kAvailable) == 0) continue;
      s.m_flags &= ~kAvailable;
      --left;
    }
  }
  return 1;
}

// Searches from level m_param1 downwards for an expended entry, among wizard spells for m_param2 0
// and priest spells for 1. Only the first level that has one is handled; null records and fully
// available levels are passed over.
uint32_t CEffect261::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  if (m_param2 != 0 && m_param2 != 1) return 1;
  const bool wizard = m_param2 == 0;
  // The cap keeps level - 1 within 0..8 for wizards and 0..6 for priests, so an m_param1 of 12
  // starts at 9 or 7.
  const int32_t top = std::min<int32_t>(int32_t(m_param1), wizard ? 9 : 7);
  const bool byUses = creature.GetAIType().m_Class == (wizard ? kClassWizard : kClassPriest);
  for (int32_t level = top; level >= 1; --level) {
    CCreatureFileMemorizedSpellLevel* record =
        wizard ? creature.m_memorizationWizard[level - 1].get() : creature.m_memorizationPriest[level - 1].get();
    if (record == nullptr) continue;
    auto expended = std::find_if(record->m_spells.begin(), record->m_spells.end(),
                                 [](const CCreatureFileMemorizedSpell& s) { return (s.m_flags & kAvailable) == 0; });
    if (expended == record->m_spells.end()) continue;
    if (byUses) {
      if (wizard) creature.RestoreMemorizedWizardSpell(level, CResRef(), false);
      else creature.RestoreMemorizedPriestSpell(level, CResRef(), false);
    } else {
      const CCreatureFileMemorizedSpellLevel& allowed = wizard ? creature.m_derivedStats.m_wizardMemorization[level - 1]
                                                               : creature.m_derivedStats.m_priestMemorization[level - 1];
      // The flag comes back only while the derived statistics give a positive effective count at
      // this level.
      if (allowed.m_countEffective > 0) expended->m_flags |= kAvailable;
    }
    CButtonData key;
    key.m_icon = CResRef(expended->m_spell);
    creature.UpdateQuickButtonUses(key, 0, false, false);
    creature.UpdateActionBarIfSelected(0xFF);
    break;
  }
  return 1;
}

// The drain applies to each matching ability separately and is not used up from slot to slot,
// unlike the count in CEffect244.
uint32_t CEffect243::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  const int32_t drain = int32_t(m_param1);
  for (int16_t slot = 0; slot < CGameSprite::kSlotCount; ++slot) {
    CItemInstance* item = creature.m_equipment[slot].get();
    if (item == nullptr || item->GetMaxStackable() > 1) continue;
    const uint32_t flags = item->GetItemFlags();
    if ((flags & 1) != 0 || (flags & 4) == 0 || (flags & 64) == 0) continue;
    const int32_t abilities = std::min(item->GetAbilityCount(), 3);
    for (int16_t a = 0; a < abilities; ++a) {
      const uint8_t* ability = item->GetAbility(a);
      if (ability == nullptr) continue;
      const uint16_t type = U16At(ability);
      if (type != 3 && type != 0x103) continue;
      const int32_t charges = item->GetUsageCount(a);
      const int32_t left = std::max(charges - drain, 0);
      // Passes over empty abilities and drains of zero or less. 5 charges less 2 leaves 3 and 5
      // less 8 leaves 0, but a drain of -2 would give 7, which is never written.
      if (charges <= left) continue;
      item->SetUsageCount(a, left);
      const bool gone = creature.UseItemCharge(slot, a);
      creature.UpdateActionBarIfSelected(0xFF);
      if (gone) {
        RefreshSlotButtons(creature, slot, -1);
        // Ends the walk of this item without reading the pointer again after the call that
        // reported it gone.
        break;
      }
      RefreshSlotButtons(creature, slot, a);
      // The item may have been replaced under the walk.
      item = creature.m_equipment[slot].get();
      if (item == nullptr) break;
    }
  }
  return 1;
}

uint32_t CEffect264::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  // With m_param2 1 the search starts at slot 35 and spares the slots before it. The first item
  // that passes the tests is dropped and ends the loop, so one effect drops at most one item.
  for (int32_t slot = m_param2 == 1 ? 35 : 0; slot < CGameSprite::kSlotCount; ++slot) {
    if (slot == CGameSprite::kSlotFist) continue;
    CItemInstance* item = creature.m_equipment[slot].get();
    if (item == nullptr || (item->GetFlags() & 0x8) != 0) continue;
    const uint32_t flags = item->GetItemFlags();
    if ((flags & 4) == 0 || (flags & 1) != 0) continue;
    vortan::DropItemToGround(creature, uint16_t(slot), -1, -1);
    break;
  }
  return 1;
}

uint32_t CEffect335::ApplyEffect(CGameSprite& creature) {
  const int32_t flag = int32_t(m_param1);
  if (flag < 0 || flag >= 256) {
    // Outside the set: a negative index would write before it.
    vortan::LogWarn("Granted ability with flag %d outside 0..255 ends", int(flag));
    m_bSpent = true;
    return 1;
  }
  // An answer of 0 ends this effect before it can teach the spell.
  if (creature.m_derivedStats.SetFlag256(flag) == 0) {
    m_bSpent = true;
    return 1;
  }
  // Clearing m_firstApplication keeps later passes from teaching the spell again; they only raise
  // the flag.
  if (m_firstApplication != 0) {
    m_firstApplication = 0;
    creature.RemoveMemorizedSpell(m_resource);
    creature.AddKnownSpell(m_resource, false);
  }
  return 1;
}

// Both effect lists are walked, so a visual is found wherever it sits. A step of 3 falls to 2 and
// then 1 as grants end; at 0 CEffect336 spends itself when next applied.
void CEffect335::OnRemove(CGameSprite& creature) {
  creature.RemoveMemorizedSpell(m_resource);
  for (CEffectList* list : {&creature.TimedEffectList(), &creature.EquippedEffects()})
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
      auto* e = static_cast<CActiveEffect*>(list->GetNext(p));
      if ((e->m_opcode & 0xFFFF) == kOpcodeCountedVisuals) e->m_param1 -= 1;
    }
  creature.m_bRefreshRequested = 1;
}

uint32_t CEffect336::ApplyEffect(CGameSprite& creature) {
  const int32_t step = int32_t(m_param1);
  if (creature.m_pArea == nullptr || step < 1 || (creature.m_baseStats.U32(CCreatureFileHeader::kState) & 0x800) != 0) {
    m_bSpent = true;
    return 1;
  }
  const CString base = m_resource.ToString();
  for (char part : {'1', '2'}) {
    char name[16];
    // Six characters of the base, the part digit and a step letter fill the 8 bytes of a resource
    // name: base ABCDEF at step 3 gives ABCDEF1C and ABCDEF2C. Steps above 62 are held there,
    // which keeps the last character printable.
    std::snprintf(name, sizeof name, "%.6s%c%c", base.GetString(), part, char(64 + std::min(step, 62)));
    creature.AttachVisualEffect(CResRef(name));
  }
  return 1;
}

uint32_t CEffect329::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  // Poison effects in both lists get the whole parameter, even when the factor below is under 1.
  // The sub-effects already running are slowed only by a positive factor from its low 16 bits.
  creature.EquippedEffects().SetExtraWord2ByOpcode(kOpcodePoison, nullptr, m_param1);
  creature.TimedEffectList().SetExtraWord2ByOpcode(kOpcodePoison, nullptr, m_param1);
  const int16_t factor = int16_t(m_param1);
  if (factor < 1) return 1;
  auto slow = [factor](const std::list<std::unique_ptr<CSubObject>>& list) {
    for (const auto& entry : list) {
      if (entry == nullptr || entry->m_done) continue;
      const uint16_t k = entry->m_kind;
      if (k != CTimedSubEffect::kPeriodicDamage && k != CTimedSubEffect::kPeriodicHarm &&
          k != CTimedSubEffect::kPeriodicHealing && k != CTimedSubEffect::kPeriodicResource)
        continue;
      if (auto* periodic = dynamic_cast<CSubEffectPeriodic*>(entry.get())) periodic->SlowDown(factor);
    }
  };
  slow(creature.m_timedVisualEffects);
  slow(creature.m_derivedStats.m_subObjects.Entries());
  return 1;
}

namespace {

// The next line's copy: timing mode 5 and 20 to 59 seconds.
void GiveNextLine(const CActiveEffect& e, CGameSprite& creature) {
  // The copy carries the text range along and runs as m_param2 2, which speaks and queues another
  // copy, so the chain feeds itself.
  CActiveEffect* copy = e.Copy();
  copy->m_param2 = 2;
  copy->m_timing = CActiveEffect::kTimingDelayedEquipped;
  // The scaled draw gives 0 to 39: a draw of 16384 adds 20 for a duration of 40, and the highest,
  // 32767, adds 39 for 59.
  copy->m_duration = 20 + uint32_t(((vortan::Rand15() & 0x7FFF) * 40) >> 15);
  copy->m_firstApplication = 1;
  creature.AddEffect(copy, 1, true, true);
}

}  // namespace

// An m_param2 of 1 is the lasting holder, which starts the chain once and raises flag 255 on each
// pass. A value of 2 is one link, which ends silently if the flag is down. Other values speak a
// single line.
uint32_t CEffect330::ApplyEffect(CGameSprite& creature) {
  if (m_extraWord1 == 0) m_extraWord1 = m_param1;
  if (m_param2 == 1) {
    if (m_firstApplication != 0) {
      // The defaults must be set before GiveNextLine copies the effect, or the links would lack
      // them. Together they cover texts 24916 to 24927.
      if (m_special == 0) m_special = 12;
      if (m_extraWord1 == 0) m_extraWord1 = 24916;
      m_firstApplication = 0;
      GiveNextLine(*this, creature);
    }
    creature.m_derivedStats.SetFlag256(kSpeakerFlag, true);
    return 1;
  }
  m_bSpent = true;
  if (m_param2 == 2) {
    if (!creature.m_derivedStats.HasFlag256(kSpeakerFlag)) return 1;
    // Queued before the area test, so a creature without an area misses this line but keeps the
    // chain.
    GiveNextLine(*this, creature);
  }
  if (creature.m_pArea == nullptr) return 1;
  if (m_extraWord2 == 0) m_extraWord2 = 1;
  // Picks one of m_special consecutive texts: with 12 from 24916, a draw of 16384 adds 6 and gives
  // 24922. An m_special of 0 gives the first text.
  const uint32_t text = m_extraWord1 + uint32_t(((vortan::Rand15() & 0x7FFF) * uint64_t(m_special)) >> 15);
  auto line = std::make_unique<CNetMessageDisplayTextRef>(uint32_t(creature.GetNameStrRef()), text,
                                                          vortan::NameColor(creature.m_colors[2]), kLineColour, -1,
                                                          creature.m_id, creature.m_id);
  line->m_bDialog = uint8_t(m_extraWord2);
  creature.PostMessage(std::move(line));
  return 1;
}

// The contest is held only if the source still resolves, shares the creature's area and has state
// bit 0x800 clear. The sound plays on the source, not on the creature affected.
uint32_t CEffect334::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  CGameSprite* source = m_sourceId != -1 ? vortan::ResolveCreature(m_sourceId) : nullptr;
  if (source == nullptr || source->m_pArea == nullptr || source->m_pArea != creature.m_pArea) return 1;
  if ((source->GetLiveStats().m_nState & 0x800) != 0) return 1;
  if (vortan::CreatureContest(*source, creature)) PlaySound(CResRef("ACT_06"), *source);
  return 1;
}
