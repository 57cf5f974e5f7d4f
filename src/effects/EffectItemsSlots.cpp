// Effects on a creature's items, spell slots, script, name, portraits, gold, place, images and pace: opcodes 42/62, 58, 82, 103, 105, 107, 111, 112, 119, 122/255, 123, 124, 126/176.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include "ai/CScript.h"
#include "ai/PartyItemActions.h"
#include "animation/CreatureAnimation.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureStateMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectItemsVisuals_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/FeedbackMessages.h"
#include "game/ItemMoves.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"

namespace {

using F = CCreatureFileHeader;

// Quick weapon slots 35 to 38 map to entries 0 to 3 of m_quickWeapons by subtracting 35, as
// CEffect112 does when it clears a button.
constexpr int32_t kWeaponSlot = 34, kSecondHand = 9, kFirstQuickWeapon = 35, kLastQuickWeapon = 38;
constexpr int32_t kHighestScriptLevel = 7;

uint32_t Now() { return vortan::GetWorldTimer().m_gameTime; }
// The low half of param1 as a signed number: 0xFFFF reads as -1, and the upper 16 bits are
// ignored.
int32_t P16(const CActiveEffect& e) { return int16_t(e.m_param1); }

// A removal effect of `opcode` for the item of this resource, lasting the
// seconds given from its arrival.
CActiveEffect* MakeRemoval(uint16_t opcode, uint32_t seconds, const CResRef& resource) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.SetTimingWord(CActiveEffect::kTimingDelayedPermanent);
  record.duration = seconds;
  record.probability1 = 100;
  record.probability2 = 0;
  CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
  // The resource is what the removal effect later passes to FindItem. The caller owns the returned
  // effect until it hands it to AddEffect, and must expect null.
  if (e != nullptr) e->m_resource = resource;
  return e;
}

// The first slot holding an item of the name, else -1.
int32_t FindItem(CGameSprite& c, const CResRef& name) {
  // Slots are tried in ascending order, so with duplicates the lowest slot wins and the other
  // copies stay.
  for (int32_t s = 0; s < CGameSprite::kSlotCount; ++s)
    if (c.m_equipment[s] && c.m_equipment[s]->GetItemName() == name) return s;
  return -1;
}

// Takes the item out of its slot and its effects off the creature; the
// item itself is gone once the call ends.
void DestroyItemInSlot(CGameSprite& c, int32_t slot) {
  // The slot must hold an item, since the pointer is used without a check; both callers pass a
  // slot FindItem has just found. Moving the item out first means the slot is already empty while
  // Unequip runs, and the local owner then deletes the item on return.
  std::unique_ptr<CItemInstance> item = std::move(c.m_equipment[slot]);
  item->Unequip(c, slot, true, false);
}

// The equipment is taken off around the removal and put back on afterwards, so the second pass
// meets slot 34 without its weapon.
void TakeSummonedWeapon(CGameSprite& c) {
  c.UnequipAllItems(false);
  c.RemoveItemFromSlot(kWeaponSlot, true);
  c.EquipAllItems(false);
}

void SetPortrait(CGameSprite& c, uint32_t which, const CResRef& name) {
  const size_t field = which == 0 ? F::kPortraitSmall : F::kPortraitLarge;
  // The field constants count from the start of the creature file, while m_bytes begins at
  // kImageOffset, hence the subtraction. A nonzero `which` means the large portrait, so callers
  // filter out values above 1 themselves.
  name.CopyTo(&c.m_baseStats.m_bytes[field - F::kImageOffset]);
  if (which == 0) c.PostMessage(std::make_unique<CNetMessageSetSpriteResNameA>(c.m_id, name));
  else c.PostMessage(std::make_unique<CNetMessageSetSpriteResNameB>(c.m_id, name));
}

}  // namespace

// Works on the derived statistics and leaves m_bSpent alone. Param2 picks the mode: 0 doubles
// levels 1 to param1, 0x200 doubles the single level param1, and other values are a mask of levels
// that gain param1 slots.
uint32_t CEffectSpellSlots::ApplyEffect(CGameSprite& c) {
  const bool wizard = m_opcode == 42;
  CCreatureFileMemorizedSpellLevel* levels =
      wizard ? c.m_derivedStats.m_wizardMemorization : c.m_derivedStats.m_priestMemorization;
  const int32_t n = wizard ? 9 : 7;
  auto twice = [](CCreatureFileMemorizedSpellLevel& l) {
    l.m_count = uint16_t(l.m_count * 2);
    l.m_countEffective = uint16_t(l.m_countEffective * 2);
  };
  const int32_t p1 = int32_t(m_param1);
  if (m_param2 == 0) {
    // The minimum keeps the loop inside the table of 9 wizard or 7 priest levels; a zero or
    // negative param1 doubles nothing.
    for (int32_t level = 1; level <= std::min(p1, n); ++level) twice(levels[level - 1]);
  } else if (m_param2 == 0x200) {
    if (p1 >= 1 && p1 <= n) twice(levels[p1 - 1]);
  } else {
    for (int32_t k = 0; k < n; ++k) {
      // Bit 0 stands for spell level 1, so a mask of 5 reaches levels 1 and 3. A level with no
      // slots is skipped: the bonus does not open a new level.
      if ((m_param2 & (1u << k)) == 0 || levels[k].m_count == 0) continue;
      // The sum is cut to 16 bits, so a param1 of -1 turns 3 slots into 2.
      levels[k].m_count = uint16_t(levels[k].m_count + m_param1);
      levels[k].m_countEffective = uint16_t(levels[k].m_countEffective + m_param1);
    }
  }
  return 1;
}

uint32_t CEffect58::ApplyEffect(CGameSprite& c) {
  // One roll serves both lists and the summoned weapon, so their outcomes are tied together.
  const int32_t roll = vortan::Rand15() % 100;
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  const int32_t level = std::max<int32_t>(
      1, std::max(c.m_derivedStats.GetPriestCasterLevel(cls), c.m_derivedStats.GetArcaneCasterLevel(cls)));
  // The low half of param2 chooses the strength of the dispel: 0 ignores levels, 1 uses the caster
  // level, anything else uses param1. The high half decides about the summoned weapon: 0 takes it,
  // 2 takes it subject to the roll when levels count, and other values leave it.
  const uint32_t m = m_param2 & 0xFFFF, h = m_param2 >> 16;
  CEffectList& timed = c.TimedEffectList();
  CEffectList& equipped = c.EquippedEffects();
  bool weapon = false;
  if (m == 0) {
    timed.Dispel(c, timed.m_posCurrent, true, false, uint8_t(roll), 0);
    equipped.Dispel(c, equipped.m_posCurrent, true, false, uint8_t(roll), 0);
    weapon = h == 0 || h == 2;
  } else {
    const uint32_t d = m == 1 ? m_casterLevel : m_param1;
    timed.Dispel(c, timed.m_posCurrent, true, true, uint8_t(roll), uint8_t(d));
    equipped.Dispel(c, equipped.m_posCurrent, true, true, uint8_t(roll), uint8_t(d));
    const bool below = m == 1 ? d < uint32_t(level) : int32_t(d) < level;
    const int64_t gap = int64_t(level) - int32_t(d);
    // The weapon goes when the roll reaches this threshold. Against a level 10 creature, a dispel
    // of level 7 has a gap of 3 and needs (3 + 5) * 10 = 80, while one of level 12 has a gap of -2
    // and needs (-2 + 10) * 5 = 40. Equal levels need 50.
    const int32_t threshold = int32_t(uint32_t(below ? (gap + 5) * 10 : (gap + 10) * 5));
    weapon = h == 0 || (h == 2 && roll >= threshold);
  }
  if (weapon) TakeSummonedWeapon(c);
  c.m_bColourEffectsChanged = c.m_bColoursChanged = c.m_bAnimationChangeWanted = 1;
  m_bPermanent = m_bSpent = true;
  return 1;
}

uint32_t CEffect82::ApplyEffect(CGameSprite& c) {
  // Set before the checks, so an empty resource or a rejected level also ends the effect.
  m_bSpent = true;
  if (!m_resource.IsValid()) return 1;
  const uint32_t level = m_param2 & 0xFFFF;
  // The creature holds scripts of levels 0..7 only.
  if (level > uint32_t(kHighestScriptLevel)) {
    vortan::LogWarn("Effect 82: script %s has level %u outside 0..7; nothing is set", m_resource.ToString().GetString(),
            level);
    return 1;
  }
  const CMerGame* game = vortan::GetGame();
  auto* script = new CScript(m_resource, game != nullptr && game->m_bPreferAlternateScripts);
  // A level without a slot (3) drops the script there.
  c.SetScript(int16_t(level), script);
  return 1;
}

uint32_t CEffect103::ApplyEffect(CGameSprite& c) {
  // Written to the base statistics, so the name stays after the effect is spent.
  c.m_baseStats.SetU32(F::kLongName, m_param1);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect105::ApplyEffect(CGameSprite& c) {
  if (c.IsPartyMember()) {
    m_bSpent = true;
    CMerGame* game = vortan::GetGame();
    if (game == nullptr) return 1;
    const uint32_t gold = game->GetPartyGold();
    switch (m_param2) {
      case 0: {
        // Capped at the gold held, so the party cannot be charged more than it has.
        const uint32_t amount = std::min(m_param1, gold);
        c.PostMessage(std::make_unique<CNetMessagePartyGold>(-int32_t(amount), 1, 1));
        break;
      }
      // AddPartyGold takes a change, so the wanted total is passed as a difference: 500 wanted
      // with 800 held gives -300.
      case 1: game->AddPartyGold(int32_t(m_param1 - gold)); break;
      // Param1 is the percentage to keep: 50 with 800 held gives 400 - 800 = -400. The 64-bit
      // product avoids overflow with large sums.
      case 2: game->AddPartyGold(int32_t(int64_t(P16(*this)) * int64_t(gold) / 100 - int64_t(gold))); break;
      default: break;
    }
    return 1;
  }
  const bool permanent = m_timing == kTimingPermanent;
  const uint32_t base = c.m_baseStats.U32(F::kGold);
  uint32_t value = 0;
  switch (m_param2) {
    // For a creature outside the party a positive param1 adds gold, whereas the same mode takes it
    // from the party.
    case 0: value = base + uint32_t(P16(*this)); break;
    case 1: value = m_param1 & 0xFF; break;
    case 2: value = uint32_t(P16(*this)) * base / 100; break;
    default: return 1;
  }
  // A permanent change goes into the base statistics and ends the effect. Otherwise the base stays
  // untouched: an addition goes to the bonus statistics, a set or percentage value to the derived
  // ones, and the effect stays unspent.
  if (permanent) {
    c.m_baseStats.SetU32(F::kGold, value);
    m_bPermanent = m_bSpent = true;
    return 1;
  }
  if (m_param2 == 0) c.m_bonusStats.m_stat45 += uint32_t(P16(*this));
  else c.m_derivedStats.m_stat45 = value;
  m_bSpent = false;
  return 1;
}

uint32_t CEffect107::ApplyEffect(CGameSprite& c) {
  m_bSpent = m_timing == kTimingPermanent;
  if (m_param2 > 1) return 1;
  const size_t field = m_param2 == 0 ? F::kPortraitSmall : F::kPortraitLarge;
  // Must come before SetPortrait overwrites the field. The old portrait is saved only while
  // resource 2 is empty, so a later pass does not replace it with the new one, and OnRemove can
  // put it back.
  if (!m_resource2.IsValid()) m_resource2 = CResRef(c.m_baseStats.ResRef(field));
  SetPortrait(c, m_param2, m_resource);
  return 1;
}

void CEffect107::OnRemove(CGameSprite& c) {
  if (m_param2 <= 1) SetPortrait(c, m_param2, m_resource2);
}

uint32_t CEffect111::ApplyEffect(CGameSprite& c) {
  // The duration is an expiry in game ticks, 15 to the second: 1450 at time 1000 leaves 450 ticks,
  // or 30 seconds.
  CActiveEffect* removal = MakeRemoval(112, (m_duration - Now()) / 15, m_resource);
  m_param1 = uint32_t(std::max<int32_t>(1, int32_t(m_param1)));
  const auto count = uint16_t(m_param1);
  auto item = std::make_unique<CItemInstance>(m_resource, count, count, count, 0, 0);
  if (!item->HasResource()) {
    delete removal;
    return 1;
  }
  c.RemoveItemFromSlot(kWeaponSlot, false);
  // Read before the item is moved into the slot, because the local pointer is null afterwards.
  const bool twoHanded = (item->GetItemFlags() & 0x2000) != 0;
  c.m_equipment[kWeaponSlot] = std::move(item);
  if (twoHanded && c.m_equipment[kSecondHand] && c.m_equipment[kSecondHand]->GetItemType() != 12)
    c.UnequipItem(kSecondHand, false);
  c.SelectWeaponAbility(kWeaponSlot, 0, 1, 1);
  // A permanent weapon needs no removal, so the prepared effect is deleted here instead of being
  // handed over.
  if (m_timing != kTimingPermanent && removal != nullptr) c.AddEffect(removal, 1, true, true);
  else delete removal;
  c.UpdateActionBarIfSelected(0x65);
  c.UpdateActionBarIfSelected(0xFF);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect112::ApplyEffect(CGameSprite& c) {
  c.m_bColourEffectsChanged = c.m_bColoursChanged = c.m_bAnimationChangeWanted = 1;
  const int32_t slot = FindItem(c, m_resource);
  if (slot != -1) {
    DestroyItemInSlot(c, slot);
    vortan::PostCreatureEquipment(c);
    if (slot == c.m_selectedWeapon) c.SelectBestMeleeWeapon();
    if (slot >= kFirstQuickWeapon && slot <= kLastQuickWeapon) c.m_quickWeapons[slot - kFirstQuickWeapon] = CButtonData();
    c.UpdateActionBarIfSelected(0x65);
    c.UpdateActionBarIfSelected(0xFF);
    switch (m_param1) {
      case 0: PlaySound(CResRef("EFF_M02"), c); break;
      case 1: PlaySound(CResRef("AMB_D02B"), c); break;
      case 2: PlaySound(m_resource2, c); break;
      default: break;
    }
    if (c.IsPartyMember()) c.DisplayEventText(0x1);
  }
  c.m_bInventoryChanged = 1;
  m_bSpent = true;
  return 1;
}

uint32_t CEffect119::ApplyEffect(CGameSprite& c) {
  ItemEffectRecord record = ToItemEffectRecord();
  record.opcode = 159;
  // Two images, plus statistic 79, plus one for each three caster levels, held to 0 to 8. With the
  // statistic at 0, level 10 gives 5 and level 20 reaches the cap of 8.
  const int32_t images = int16_t(c.m_derivedStats.GetStat(79)) + 2 + int32_t(m_casterLevel / 3);
  record.param1 = uint32_t(std::clamp(images, 0, 8));
  CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(c.m_pos), c.m_id, EffectTargetPoint(), -1);
  m_bSpent = true;
  if (e == nullptr) return 1;
  e->m_casterLevel = m_casterLevel;
  e->m_school = m_school;
  e->m_secondaryType = m_secondaryType;
  e->m_sourceRes = m_sourceRes;
  // The message takes ownership of the new effect, so it must not be touched after this line.
  c.PostMessage(std::make_unique<CNetMessageAddEffect>(c.m_id, std::unique_ptr<CActiveEffect>(e), 0));
  return 1;
}

uint32_t CEffect122::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  const uint32_t now = Now();
  uint16_t wear = 0;
  CActiveEffect* removal = nullptr;
  if (m_opcode == 255) {
    // Works on the low 16 bits of both times, so the difference survives a wrap: 10 against 65530
    // is 16 ticks, or 1 second. The wear is 1 to 254 seconds; longer spans store 0.
    const uint16_t seconds = uint16_t(uint16_t(uint16_t(m_duration) - uint16_t(now)) / 15);
    wear = seconds < 255 ? std::max<uint16_t>(1, seconds) : 0;
  } else if (m_timing == kTimingAbsolute) {
    const uint32_t seconds = (m_duration - now) / 15;
    removal = MakeRemoval(123, seconds, m_resource);
    // An hour is 300 seconds, or 4500 ticks. The wear stored is the expiry hour plus 255, which
    // keeps it above the range used for seconds. At time 9000 with expiry 18000, 600 seconds make
    // 2 hours and the wear is 2 + 255 + 2 = 259. Under an hour it stays 0 and the removal effect
    // alone keeps the time.
    const uint32_t hours = seconds / 300;
    if (hours > 0 && hours < 0x7F00) wear = uint16_t(hours + 255 + now / 4500);
  }
  // A throwaway item tests the first resource; if it cannot be found nothing is created, whatever
  // the other two name.
  if (!CItemInstance(m_resource, 0, 0, 0, 0, 0).HasResource()) {
    delete removal;
    return 1;
  }
  // Resource 3 counts only when resource 2 is also set.
  const int32_t choices = m_resource2.IsValid() ? (m_resource3.IsValid() ? 3 : 2) : 1;
  // Seeded from the clock's seconds, so two creations a second apart may
  // differ and a replaced clock repeats them.
  vortan::SeedRand15(uint32_t(vortan::ClockMilliseconds() / 1000));
  const int32_t choice = vortan::Rand15() % choices + 1;
  std::unique_ptr<CItemInstance> item;
  // The extra words have two roles: the first count of an item from resource 2 or 3, or the second
  // and third counts of one from resource 1.
  if (choice == 3) item = std::make_unique<CItemInstance>(m_resource3, uint16_t(m_extraWord2), 0, 0, wear, 0);
  else if (choice == 2) item = std::make_unique<CItemInstance>(m_resource2, uint16_t(m_extraWord1), 0, 0, wear, 0);
  else
    item = std::make_unique<CItemInstance>(m_resource, uint16_t(m_param1), uint16_t(m_extraWord1),
                                           uint16_t(m_extraWord2), wear, 0);
  vortan::items::AddItemToInventory(c, item, true, true, 1, false);
  if (removal != nullptr) c.AddEffect(removal, 1, true, true);
  vortan::PostCreatureEquipment(c);
  return 1;
}

uint32_t CEffect123::ApplyEffect(CGameSprite& c) {
  const int32_t slot = FindItem(c, m_resource);
  if (slot != -1) {
    DestroyItemInSlot(c, slot);
    c.m_bInventoryChanged = 1;
    // Quick buttons are keyed by slot and ability, so abilities 0 to 2 of the emptied slot are
    // each refreshed.
    for (uint16_t ability = 0; ability < 3; ++ability) {
      CButtonData key;
      key.m_kind = 2;
      key.m_slot = uint16_t(slot);
      key.m_index = ability;
      c.UpdateQuickButtonUses(key, 0, false, false);
    }
    c.UpdateActionBarIfSelected(0xFF);
  }
  c.m_bInventoryChanged = 1;
  m_bSpent = true;
  return 1;
}

uint32_t CEffect124::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  auto jump = [](CGameSprite& who, const CPoint& to) { who.JumpToPoint(to, 1, 0, 0, 0); };
  // Null when the creature is its own source or the source no longer resolves; the modes that move
  // the source then skip that jump.
  CGameSprite* source = m_sourceId == c.m_id ? nullptr : vortan::ResolveCreature(m_sourceId);
  switch (m_param2) {
    case 1:
      if (source != nullptr) jump(*source, c.m_pos);
      break;
    case 2:
      // Home is where the creature last arrived walking (or where its area
      // placed it); a creature that never had one stays put.
      if (c.m_ptDestination.x >= 0 && c.m_ptDestination.y >= 0) jump(c, c.m_ptDestination);
      break;
    case 3: {
      // Saved first because the jump changes the creature's position. The creature goes to the
      // stored source point, and the source to where the creature stood.
      const CPoint was = c.m_pos;
      jump(c, m_sourcePoint);
      if (source != nullptr) jump(*source, was);
      break;
    }
    default: jump(c, m_targetPoint); break;
  }
  return 1;
}

uint32_t CEffect126::ApplyEffect(CGameSprite& c) {
  CCreatureAnimation* animation = c.m_pAnimation;
  if (animation == nullptr) return 1;
  const uint8_t normal = animation->GetMoveScale();
  // An animation with a normal scale of 0 is left alone in all modes.
  if (normal == 0) return 1;
  const uint8_t current = animation->GetCurrentMoveScale();
  // Mode 2 takes a percentage of the normal scale, so repeating it gives the same result, while
  // modes 0 and 5 build on the current scale and stack. With normal 9, current 18 and param1 50,
  // mode 2 gives 4 and mode 5 gives 9. Results are cut to 8 bits, so adding 0xFF in mode 0 lowers
  // the scale by one.
  switch (m_param2) {
    case 0: animation->SetCurrentMoveScale(uint8_t(uint8_t(m_param1) + current)); break;
    case 1: animation->SetCurrentMoveScale(uint8_t(m_param1)); break;
    case 2: animation->SetCurrentMoveScale(uint8_t(P16(*this) * normal / 100)); break;
    case 5: animation->SetCurrentMoveScale(uint8_t(P16(*this) * current / 100)); break;
    default: break;
  }
  return 1;
}
