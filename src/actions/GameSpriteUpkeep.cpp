// The creature's upkeep steps around its AI update: stopping special creatures in a cut-scene, the scene hold, the cut-scene walking speed, the dead body, the periodic broadcast and effect, and the expiry of timed items.
#include "animation/CreatureAnimation.h"
#include "creature/ButtonData.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSpriteUpdate.h"
#include "rules/records/CItemInstance.h"

namespace {
constexpr uint32_t kDeadBit = 0x800;
constexpr uint8_t kPartyWalkScale = 9;
bool InCutscene(const CMerGame* game) { return game != nullptr && game->m_nInteractionMode == CMerGame::kModeCutscene; }
}  // namespace

// Only sets m_bStopRequested; nothing is stopped in here. The affected genders are 8 and 10 to 18,
// so 9 is left out on purpose of the range test.
void CGameSprite::StopSpecialInCutscene() {
  const uint8_t gender = m_liveTypeAI.m_Gender;
  if (InCutscene(vortan::GetGame()) && (gender == 8 || (gender >= 10 && gender <= 18))) m_bStopRequested = 1;
}

// The hold applies to party members alone: any other creature falls into the release branch even
// while the countdown runs. Entry work is done once, when m_bSceneHold goes from 0 to 1; the
// clearing steps further down repeat on every call for as long as the hold lasts.
void CGameSprite::UpdateSceneHold() {
  const CMerGame* game = vortan::GetGame();
  const uint16_t current = m_curAction.m_id;
  const bool party = IsPartyMember();
  const bool held = (game != nullptr && game->m_nCutsceneCountdown >= 1) ||
                    (party && (current == 91 || current == 93 || current == 110 || current == 350));
  if (!held || !party) {
    // The flag is tested first so that the refresh is requested once, on the call that ends the
    // hold, and not on every call without one.
    if (m_bSceneHold) {
      m_bSceneHold = 0;
      m_bRefreshRequested = 1;
    }
    return;
  }
  if (!m_bSceneHold) {
    m_bSceneHold = 1;
    bool slain = false;
    const CResRef source("SPIN823");
    // GetNext moves p on as it returns the entry, and the loop ends at the first effect whose
    // source matches.
    for (POSITION p = TimedEffectList().GetHeadPosition(); p != nullptr && !slain;)
      slain = static_cast<CActiveEffect*>(TimedEffectList().GetNext(p))->m_sourceRes == source;
    if (slain) {
      CastSpellOnObject(CResRef("SPMDSLAY"), this, false, -1, nullptr, false, false);
      TimedEffectList().RemoveBySource(*this, CResRef("SPIN823"));
      // The memorized copy goes before the spell is added back as a known one.
      RemoveMemorizedSpell(CResRef("SPIN822"));
      AddKnownSpell(CResRef("SPIN822"), false);
    }
  }
  CCreatureStats& first = m_derivedStats;
  // Repeated on every held call, so a value that comes back during the hold is zeroed again.
  for (int32_t stat : {58, 70})
    if (first.GetStat(stat) != 0) {
      first.SetStat(stat, 0);
      m_bSceneHold = 1;
      m_bHeightResetRequested = 1;
    }
  // Only these state bits are cleared; the others, the dead bit 0x800 among them, pass through
  // unchanged.
  constexpr uint32_t kHeldBits = 0x1 | 0x20 | 0x8 | 0x4 | 0x2 | 0x2000 | 0x40000 | 0x80000000u | 0x200000;
  if (first.m_nState & kHeldBits) {
    first.m_nState &= ~kHeldBits;
    m_bSceneHold = 1;
  }
  if (!first.m_specifierList100.empty()) {
    first.m_specifierList100.clear();
    m_bSceneHold = 1;
  }
  if (!m_bActive && !(game != nullptr && game->m_bCutsceneStarted)) {
    SetActive(true);
    m_bSceneHold = 1;
  }
}

// Everyone walks at one pace through a cut-scene; each gets its own scale
// back afterwards. A walk under way takes the new pace at once.
void CGameSprite::UpdateCutsceneWalkSpeed() {
  if (m_pAnimation == nullptr) return;
  // s is the pace wanted during the cut-scene: 9 for a party member, otherwise the animation's own
  // move scale, with 9 standing in when that is 0.
  uint8_t s = kPartyWalkScale;
  if (!IsPartyMember()) {
    s = m_pAnimation->GetMoveScale();
    if (s == 0) s = kPartyWalkScale;
  }
  if (InCutscene(vortan::GetGame())) {
    bool changed = false;
    // The scale is saved on the first cut-scene call only. Saving again later would store the
    // cut-scene pace and lose the creature's own. With a current scale of 6 and s at 9, the first
    // call saves 6 and sets 9, and the call after the scene puts 6 back.
    if (!m_bWalkScaleSaved) {
      m_nSavedMoveScale = m_pAnimation->GetCurrentMoveScale();
      m_bWalkScaleSaved = 1;
      m_pAnimation->SetCurrentMoveScale(s);
      changed = true;
    } else if (m_pAnimation->GetCurrentMoveScale() != s) {
      m_pAnimation->SetCurrentMoveScale(s);
      changed = true;
    }
    if (changed) RecomputeWalkStep();
    return;
  }
  if (!m_bWalkScaleSaved) return;
  m_bWalkScaleSaved = 0;
  m_pAnimation->SetCurrentMoveScale(m_nSavedMoveScale);
  m_bRefreshRequested = 1;
  // Going from 9 back to 6 needs a new step; a saved scale equal to s leaves the step as it is.
  if (m_nSavedMoveScale != s) RecomputeWalkStep();
}

// Returns 1 only for a dead creature that is in no area, after running its refresh here;
// everything else gets 0.
int32_t CGameSprite::UpdateDeadBody() {
  const bool dead = (GetLiveStats().m_nState & kDeadBit) != 0;
  if (dead && m_nSequence != 5 && m_nSequence != 9 && m_bDyingShown) {
    SetSequence(9);
    // SetSequence may leave another sequence in place. Clearing the flag then keeps this branch
    // from trying again on each call.
    if (m_nSequence != 9) m_bDyingShown = 0;
  }
  // For a dead creature a countdown of 3 goes 3, 2, 1, 0, with a refresh requested on the first
  // two steps and none on the last. A living creature's countdown drops straight to 0.
  if (m_nPostDeathCountdown == 1) {
    m_nPostDeathCountdown = 0;
  } else if (dead && m_nPostDeathCountdown >= 2) {
    m_bRefreshRequested = 1;
    --m_nPostDeathCountdown;
  } else {
    m_nPostDeathCountdown = 0;
  }
  if (dead && m_pArea == nullptr) {
    if (RefreshState(1) != 0) RunInstantChain(1);
    return 1;
  }
  return 0;
}

void CGameSprite::BroadcastStateIfDue() {
  const CMerGame* game = vortan::GetGame();
  const int64_t id = m_id;
  // Comparing the low bits of the count with those of the id spreads the creatures over different
  // updates. With mask 15, id 35 gives 3, so it is due at counts 3, 19 and 35.
  auto phase = [&](uint32_t mask) { return int64_t(m_nUpdateCount & mask) == (id & mask); };
  const bool party = IsPartyMember();
  // Party members are due every 16 counts, others every 32 in a cut-scene and every 2048 outside
  // one.
  const bool due = party ? phase(15) : (game != nullptr && game->m_bCutscene == 1) ? phase(31) : phase(0x7FF);
  if (!due || !IsControlledHere()) return;
  if (party && m_nSequence != 10) JumpToPoint(m_pos, 0, 1, 1, 1);
  PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
}

void CGameSprite::ApplyPeriodicEffect() {
  // Once per 100 counts, at an offset taken from the id. Adding 100 before the second remainder
  // brings negative ids into 0 to 99: -30 becomes 70.
  if (int64_t(m_nUpdateCount % 100) != (int64_t(m_id) % 100 + 100) % 100) return;
  const CCreatureStats& live = GetLiveStats();
  if (live.GetStat(143) == 0 || live.GetStat(144) != 0) return;
  CActiveEffect* effect = vortan::NewEffect(247);
  if (effect == nullptr) return;
  effect->m_param2 = 1;
  effect->m_timing = CActiveEffect::kTimingAbsolute;
  effect->m_duration = 45;
  TakeEffect(effect, 1, true, true);
}

// The expiry word is an absolute hour mark: an item whose word minus 255
// has been reached (in 16 bits) runs out, and one of 255 or less at once.
void CGameSprite::UpdateItemExpiry() {
  // An interval of N lets N calls pass between two scans; without a game it is 0 and each call
  // scans.
  if (m_nItemExpiryCountdown > 0) {
    --m_nItemExpiryCountdown;
    return;
  }
  CMerGame* game = vortan::GetGame();
  m_nItemExpiryCountdown = game != nullptr ? game->m_nItemExpiryInterval : 0;
  // Selection, ability and launcher are read before the loop, because SelectWeaponAbility can
  // change the selection while later slots must still be compared with the old one.
  const int16_t selected = m_selectedWeapon;
  const uint16_t ability = m_selectedWeaponAbility;
  const int32_t launcherSlot = FindLauncherSlot(uint16_t(selected), ability);
  // 4500 units of game time make one hour, so 9000 gives 2. The cast keeps the low 16 bits.
  const uint16_t hour = uint16_t((game != nullptr ? game->m_worldTimer.m_gameTime : 0) / 4500);
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    CItemInstance* item = m_equipment[slot].get();
    if (item == nullptr || item->GetWear() == 0) continue;
    // A word of 300 runs out from hour 45 on. The subtraction is signed, so 200 gives -55 and is
    // due at any hour.
    if (int32_t(item->GetWear()) - 255 > int32_t(hour)) continue;
    CButtonData key;
    key.m_kind = 2;
    key.m_slot = uint16_t(slot);
    // An item that is not selected is unequipped and its three ability indexes are updated on the
    // quick buttons. For the selected one only the ability in use is updated, and the fist takes
    // over before the item goes.
    if (slot != selected) {
      UnequipItem(slot, false);
      for (uint16_t a = 0; a < 3; ++a) {
        key.m_index = a;
        UpdateQuickButtonUses(key, 0, true, false);
      }
      UpdateActionBarIfSelected(255);
    } else {
      key.m_index = ability;
      UpdateQuickButtonUses(key, 0, true, false);
      SelectWeaponAbility(kSlotFist, 0, 0, 1);
    }
    CResRef replacement;
    item->GetReplacementItem(replacement);
    // With a replacement the same item object stays in its slot under a new resource and with its
    // expiry cleared.
    if (replacement.IsValid()) {
      item->SetResRef(replacement);
      item->SetExpiry(0);
    } else {
      // The reset destroys the item, so the item pointer must not be used past this point. Weapon
      // slots 35 to 38 belong to quick buttons 0 to 3, so slot 37 empties button 2.
      m_equipment[slot].reset();
      if (slot >= 35 && slot <= 38) SetQuickWeaponButton(slot - 35, CButtonData());
    }
    PostMessage(std::make_unique<CNetMessageAddTrigger>(m_id, m_id, int16_t(0x0009), 0, -1));
    if (slot == selected) {
      // The launcher slot is looked at again because its contents can have changed since the
      // search before the loop.
      if (launcherSlot >= 0 && m_equipment[launcherSlot]) ReloadLauncher(m_equipment[launcherSlot].get(), CResRef());
      else SelectBestMeleeWeapon();
    }
    UpdateActionBarIfSelected(101);
    UpdateActionBarIfSelected(255);
  }
}
