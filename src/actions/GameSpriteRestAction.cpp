// The rest of one creature (actions 96 and 243), one turning attempt against another creature, and the creature's own sound (action 471).
#include <algorithm>

#include "area/GameArea.h"
#include "audio/Sound.h"
#include "creature/ButtonData.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "game/NewGameMessages.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/messages/PendingMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

namespace {
using F = CCreatureFileHeader;
constexpr size_t kFatigueField = 0x06B;
// Marks a memorized spell entry as ready to cast.
constexpr uint32_t kUsable = 0x1;
constexpr uint32_t kRechargedByRest = 0x800;
// Both ends are inclusive; subtracting the first slot gives the index into m_quickItems.
constexpr uint16_t kFirstQuickItemSlot = 15, kLastQuickItemSlot = 17;

// Builds a 32-bit value from four bytes, lowest first, so the record needs no alignment. Bytes 00
// 08 00 00 give 0x800, which is kRechargedByRest. A null ability counts as having no flags.
uint32_t AbilityFlagsOf(const uint8_t* a) {
  return a == nullptr ? 0 : uint32_t(a[0x26]) | (uint32_t(a[0x27]) << 8) | (uint32_t(a[0x28]) << 16) |
                                (uint32_t(a[0x29]) << 24);
}

// Kind 1 keys are matched by spell name, whereas the kind 2 keys of ItemKey carry a slot and an
// ability index.
CButtonData SpellKey(const uint8_t (&name)[8]) {
  CButtonData key;
  key.m_kind = 1;
  key.m_resource = CResRef(name);
  return key;
}

CButtonData ItemKey(int32_t slot, int32_t ability) {
  CButtonData key;
  key.m_kind = 2;
  key.m_slot = uint16_t(slot);
  key.m_index = uint16_t(ability);
  return key;
}

// Scales a 15-bit random number to 0..n-1. With n = 4, 20000 gives 80000 >> 15 = 2, and the
// highest draw, 32767, gives 3. The 64-bit product keeps a large n from overflowing.
int32_t Draw(int32_t n) { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }

// The caller owns the returned effect; those here wrap it in a unique_ptr for the message. The
// timing is cut to one byte.
CActiveEffect* MakeEffect(uint16_t opcode, uint32_t param2, uint32_t timing, uint32_t duration, const CGameSprite& source,
                          int32_t creator = -1) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.param2 = param2;
  record.timing = uint8_t(timing);
  record.duration = duration;
  return CActiveEffect::CreateFromRecord(record, EffectSourcePoint(source.m_pos), source.m_id, EffectTargetPoint(),
                                         creator);
}
}  // namespace

// A spontaneous caster's level is made anew from its known spells; any other
// creature's entries keep their places and only the first slots come back.
void CGameSprite::RestoreSpellsByRest() {
  auto rebuild = [&](CCreatureFileMemorizedSpellLevel* level, int32_t index, bool wizard) {
    if (level == nullptr) return;
    // The old entries are taken off the quick buttons one by one before the list is cleared, as
    // their names are gone afterwards.
    for (const CCreatureFileMemorizedSpell& m : level->m_spells) UpdateQuickButtonUses(SpellKey(m.m_spell), -1, false, false);
    level->m_spells.clear();
    const uint16_t n = wizard ? GetLiveStats().m_wizardMemorization[index].m_countEffective
                              : GetLiveStats().m_priestMemorization[index].m_countEffective;
    // Known spells are walked by index until the lookup returns null, so their number need not be
    // known beforehand.
    for (int32_t k = 0;; ++k) {
      const CCreatureFileKnownSpell* known = wizard ? GetKnownWizardSpell(index, k) : GetKnownPriestSpell(index, k);
      if (known == nullptr) break;
      // Each known spell gets n entries: three known spells with n = 4 make 12 entries, and the
      // stored count becomes 12.
      for (uint16_t i = 0; i < n; ++i) {
        CCreatureFileMemorizedSpell entry;
        std::copy(known->m_spell, known->m_spell + 8, entry.m_spell);
        entry.m_flags = kUsable;
        level->m_spells.push_back(entry);
        UpdateQuickButtonUses(SpellKey(entry.m_spell), 1, false, false);
      }
    }
    level->m_memorizedCount = uint32_t(level->m_spells.size());
  };
  // With five entries and n = 3, the first three become usable and add one use each. The last two
  // keep their flags and pass a change of 0.
  auto refresh = [&](CCreatureFileMemorizedSpellLevel* level, uint16_t n) {
    if (level == nullptr) return;
    for (size_t i = 0; i < level->m_spells.size(); ++i) {
      const bool first = i < n;
      if (first) level->m_spells[i].m_flags |= kUsable;
      UpdateQuickButtonUses(SpellKey(level->m_spells[i].m_spell), first ? 1 : 0, false, false);
    }
  };
  const uint8_t cls = m_liveTypeAI.m_Class;
  // Class 19 rebuilds only the nine wizard levels and class 21 only the seven priest levels. Every
  // other class refreshes both kinds.
  if (cls == 19) {
    for (int i = 0; i < 9; ++i) rebuild(m_memorizationWizard[i].get(), i, true);
  } else if (cls == 21) {
    for (int i = 0; i < 7; ++i) rebuild(m_memorizationPriest[i].get(), i, false);
  } else {
    for (int i = 0; i < 7; ++i) refresh(m_memorizationPriest[i].get(), m_derivedStats.m_priestMemorization[i].m_countEffective);
    for (int i = 0; i < 9; ++i) refresh(m_memorizationWizard[i].get(), m_derivedStats.m_wizardMemorization[i].m_countEffective);
  }
  // Innate entries have no slot limit here: each one becomes usable and adds one use to its
  // button.
  if (m_memorizationInnate)
    for (CCreatureFileMemorizedSpell& m : m_memorizationInnate->m_spells) {
      m.m_flags |= kUsable;
      UpdateQuickButtonUses(SpellKey(m.m_spell), 1, false, false);
    }
}

// Refills abilities flagged as recharged by rest, for carried items and for the contents of bags.
// Only the three quick-item slots need their buttons brought up to date as well.
void CGameSprite::RechargeItemsByRest() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (slot == kSlotFist) continue;
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr) continue;
    if (item->GetItemType() == kItemTypeContainer) {
      // The bag's contents are its store; the store lives in the resource
      // manager and goes to disk only with the save slot.
      CStoreData store(item->GetItemName());
      if (store.IsValid() && store.GetStoreType() == CStoreData::kTypeBag) {
        for (int32_t e = 0; e < store.GetSaleCount(); ++e) {
          CItemInstance content;
          // An entry that cannot be read into content is skipped; the rest of the bag is still
          // handled.
          if (!store.TakeItem(e, content)) continue;
          StoreSaleEntry* entry = store.GetSaleEntry(e);
          // The sale entry gets the new charges, not the local copy, which is dropped after each
          // pass. At most three abilities are written.
          for (int32_t a = 0; entry != nullptr && a < content.GetAbilityCount() && a < 3; ++a)
            if (AbilityFlagsOf(content.GetAbility(a)) & kRechargedByRest) entry->usage[a] = content.GetAbilityMaxCharges(a);
        }
        // Written once after all entries, so the changed charges go back to the store. The
        // container itself still passes through the ability loop below.
        store.Write();
      }
    }
    for (int32_t a = 0; a < item->GetAbilityCount(); ++a) {
      if (!(AbilityFlagsOf(item->GetAbility(a)) & kRechargedByRest)) continue;
      const uint16_t max = item->GetAbilityMaxCharges(a);
      if (slot >= kFirstQuickItemSlot && slot <= kLastQuickItemSlot) {
        // The button receives the difference, so it must be worked out before the count is set.
        // With a maximum of 3 and 1 left, the change is +2; after SetUsageCount it would be 0.
        UpdateQuickButtonUses(ItemKey(slot, a), int16_t(uint16_t(max - item->GetUsageCount(a))), false, false);
        item->SetUsageCount(a, max);
        // Fetched after the refill, so the button shows the new count.
        auto buttons = GetItemButtonList(slot, 3, uint16_t(a));
        if (buttons && !buttons->empty()) m_quickItems[slot - kFirstQuickItemSlot] = buttons->front();
      } else {
        item->SetUsageCount(a, max);
      }
    }
  }
}

// Runs the whole rest in one call and returns kStatusDone whatever the flags say. Spells come back
// only with restoreSpells, while items are recharged in either case.
uint16_t CGameSprite::Rest(bool restoreSpells, bool saveAfter) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, 93);
  record.param1 = 0;
  record.param2 = 1;
  record.timing = 1;
  PostMessage(std::make_unique<CNetMessageAddEffect>(
      m_id,
      std::unique_ptr<CActiveEffect>(
          CActiveEffect::CreateFromRecord(record, EffectSourcePoint(m_pos), m_id, EffectTargetPoint(), -1)),
      0));
  RemoveStateOverlay(39);
  m_baseStats.SetU8(kFatigueField, 0);
  CMerGame* game = vortan::GetGame();
  // Without a game there is no clock, so the time falls back to 0.
  m_nLastRestTime = game != nullptr ? game->m_worldTimer.m_gameTime : 0;
  // The counts start from zero because RestoreSpellsByRest adds a use for each ready entry; uses
  // left from before would otherwise be counted twice.
  for (CButtonData& b : m_quickSpells) b.m_count = 0;
  if (restoreSpells) RestoreSpellsByRest();
  RechargeItemsByRest();
  UpdateActionBarIfSelected(255);
  if (IsControlledHere()) PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
  // The leader test keeps a resting party from asking for one save per member.
  if (restoreSpells && saveAfter && IsControlledHere() && game != nullptr && game->GetGroupLeaderId() == m_id)
    PostMessage(std::make_unique<CNetMessageSaveGame>());
  return kStatusDone;
}

// Returns 0 when the attempt is ruled out by the target or by this creature being on NPC list A.
// It returns 1 when an attempt was made, even if it had no effect.
int32_t CGameSprite::TurnCreature(CGameSprite* target) {
  // Drawn before the checks, so even a ruled-out attempt uses up a random number. The result is 0
  // to 3.
  const int32_t r = Draw(4);
  CMerGame* game = vortan::GetGame();
  if (target == nullptr || target->m_derivedStats.GetStat(187) != 0 ||
      (game != nullptr && game->IsInNpcListA(m_id)))
    return 0;
  const int32_t s = int16_t(GetLiveStats().GetStat(55));
  const int32_t l = uint16_t(target->GetLiveStats().GetStat(34));
  const uint8_t alignment = m_liveTypeAI.m_Alignment;
  // With l = 5 and r = 2, s of 12 or more gives the strong result, 7 to 11 makes the target flee,
  // and less does nothing. The stronger test must come first, since whatever passes it would pass
  // the weaker one too.
  if (s >= l + r + 5) {
    CActiveEffect* effect = nullptr;
    // These three alignments put effect 241 on the target for a duration of 60; any other
    // alignment sends effect 13 instead.
    if (alignment == 0x13 || alignment == 0x23 || alignment == 0x33) {
      effect = MakeEffect(241, 4, 0, 60, *this);
    } else {
      effect = vortan::NewEffect(13);
      effect->m_param1 = 0;
      effect->m_param2 = 8;
      effect->m_sourceId = m_id;
      effect->m_creatorId = target->m_id;
    }
    PostMessage(std::make_unique<CNetMessageAddEffect>(target->m_id, std::unique_ptr<CActiveEffect>(effect), 0));
  } else if (s >= l + r) {
    BuildFeedbackText(56, 0, 0, 0, -1, 0, CString());
    PostMessage(std::make_unique<CNetMessageAddEffect>(target->m_id,
                                                       std::unique_ptr<CActiveEffect>(MakeEffect(141, 0, 0, 0, *this)), 0));
    PostMessage(std::make_unique<CNetMessageAddTrigger>(target->m_id, m_id, int16_t(0x0008), 0, m_id));
    // The action's number grows with the turning stat: s = 9 passes 900.
    CScriptAction flee(354, m_liveTypeAI, s * 100, 0, 0);
    PostMessage(std::make_unique<CNetMessageAddAction>(target->m_id, m_id, flee));
  }
  return 1;
}

// Plays the sound here and posts a message for it. A voice uses the creature's own sound object,
// so a new line cuts off the last; other sounds are placed at the creature's position and may
// overlap.
void CGameSprite::PlayCreatureSound(const CResRef& name, bool voice) {
  auto message = std::make_unique<CNetMessagePlaySound>(name, m_id, 14);
  if (voice) {
    // A voice line that is already playing is left to run on instead of starting again from the
    // beginning.
    if (!(m_voiceSound.IsPlaying(false) && m_voiceSound.GetResRef() == name)) {
      message->m_channel = GetVoiceChannel();
      // Stopped before its resource is swapped, as the same object is used again for the new line.
      m_voiceSound.Stop();
      m_voiceSound.SetResRef(name);
      m_voiceSound.SetChannel(GetVoiceChannel(), CSound::kNoArea);
      m_voiceSound.Play(0);
    }
  } else {
    // The mixer keeps a sound released when done playing past this object.
    CSound sound;
    sound.SetResRef(name);
    sound.SetReleaseWhenDone(true);
    // A creature outside any area has no area slot, so kNoArea takes its place.
    sound.SetChannel(14, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
    sound.PlayAt(m_pos.x, m_pos.y, 0, 0);
  }
  PostMessage(std::move(message));
}
