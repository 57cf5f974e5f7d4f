// The actions that switch the modal state (13, 33, 296), turn the creature (84, 206, 229), pick a weapon ability (92) and hide (18).
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/SharedHelpers.h"
#include "game/ButtonArray.h"
#include "game/MerGame.h"
#include "net/NetMessageAddEffect.h"

namespace {
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
// SetModalState receives these numbers, and UpdateModalState switches on the same five, so a
// change here must be matched there.
constexpr uint8_t kModalSearch = 2, kModalStealth = 3, kModalTurn = 4, kModalSong = 1, kModalSongFree = 5;
constexpr int32_t kStealthRetry = 90;
}  // namespace

// While the player picks a target for the group's first member, a modal
// switch of that member would fight the targeting.
bool CGameSprite::ModalSwitchBlocked() const {
  // Without a game object nothing is blocked. An m_nInputMode of 0 also blocks nothing, whoever
  // leads the selection.
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_nInputMode != 0 && game->m_selectionGroup.GetFirstId() == m_id;
}

uint16_t CGameSprite::SetModalState2Action() {
  if (ModalSwitchBlocked()) return kFailed;
  BuildFeedbackText(52, 0, 0, 0, -1, 0, CString());
  SetModalState(kModalSearch, true);
  return kDone;
}

uint16_t CGameSprite::SetModalState4Action() {
  if (ModalSwitchBlocked()) return kFailed;
  SetModalState(kModalTurn, true);
  return kDone;
}

uint16_t CGameSprite::ToggleModalStateAction() {
  if (ModalSwitchBlocked()) return kFailed;
  // Class 5 gets state 1, whose song step first tests a state bit. Every other class gets state 5,
  // which sings without that test.
  SetModalState(m_liveTypeAI.m_Class == 5 ? kModalSong : kModalSongFree, true);
  return kDone;
}

void CGameSprite::RequestStateUpdateAfterTurn() {
  // A creature with neither a position nor an area has nothing to report, and one controlled
  // elsewhere leaves the update to its controller. JumpToPoint clears the flag once it has sent an
  // update itself.
  if ((m_pos != CPoint(-1, -1) || m_pArea != nullptr) && IsControlledHere()) m_bSpriteUpdatePending = 1;
}

uint16_t CGameSprite::FaceDirectionAction() {
  // Only the low 16 bits of the script's number count: 65537 turns the creature to direction 1.
  TurnTowards(int16_t(m_curAction.m_number1 & 0xFFFF));
  RequestStateUpdateAfterTurn();
  return kDone;
}

uint16_t CGameSprite::FaceObjectAction(CAreaObject* target) {
  if (target == nullptr) return kFailed;
  TurnTowards(GetDirectionTo(target->m_pos));
  RequestStateUpdateAfterTurn();
  return kDone;
}

// A script's slot number reaches the slot table as an index: one outside
// the inventory fails instead.
uint16_t CGameSprite::SelectWeaponAbilityAction() {
  const int32_t slot = m_curAction.m_number1;
  if (slot < 0 || slot >= kSlotCount) return kFailed;
  SelectWeaponAbility(slot, m_curAction.m_number2 & 0xFF, 1, 1);
  return kDone;
}

// Ends a failed attempt. Clearing m_bHiddenOnce makes the next success count as a first one, which
// plays the sound again.
void CGameSprite::FailHiding() {
  SetModalState(0, true);
  m_nStealthRetryCountdown = kStealthRetry;
  UpdateActionBarIfSelected(0xFF);
  BuildFeedbackText(13, 0, 0, 0, -1, 0, CString());
  m_bHiddenOnce = 0;
}

// Puts effect 20 on the creature itself for a limited time. CheckStealth posts it again at each
// check that succeeds, so a creature that stays hidden keeps getting a later expiry.
void CGameSprite::PostHidingEffect() {
  const CMerGame* game = vortan::GetGame();
  ItemEffectRecord record;
  InitItemEffectRecord(record, 20);
  record.param1 = 1;
  record.param2 = 0;
  // Timing mode 4096 (an absolute expiry) spans both bytes of the word.
  record.timing = 0;
  // 4096 >> 8 is 16, the high byte of the timing word; the low byte above stays 0.
  record.dispelResist = uint8_t(CActiveEffect::kTimingAbsolute >> 8);
  // The expiry is a point in game time, not a length: at time 1000 it is 1300.
  record.duration = (game != nullptr ? game->m_worldTimer.m_gameTime : 0) + 300;
  PostMessage(std::make_unique<CNetMessageAddEffect>(
      m_id,
      std::unique_ptr<CActiveEffect>(
          CActiveEffect::CreateFromRecord(record, EffectSourcePoint(m_pos), m_id, EffectTargetPoint(), -1)),
      0));
}

// The mean of two stats, scaled down by light. Stats of 60 and 40 give 50; at light 20 the chance
// is 80 * 50 / 100 = 40, and at light 100 it is 0.
int32_t CGameSprite::HidingChance() {
  const CCreatureStats& live = GetLiveStats();
  const int32_t skill = (live.GetStat(27) + live.GetStat(135)) / 2;
  const int32_t light = GetLightLevel();
  return ((100 - light) * skill) / 100;
}

// Every outcome returns kDone, so a script cannot tell a failed attempt from a successful one by
// the status.
uint16_t CGameSprite::HideAction() {
  const int32_t r = RandomClamped(100, -GetLiveStats().GetStat(32)) + 1;
  // A roll of 100 fails whatever the chance. It is tested before ModalSwitchBlocked, so it ends
  // the modal state even during targeting.
  if (r == 100) {
    FailHiding();
    return kDone;
  }
  if (ModalSwitchBlocked()) return kDone;
  uint8_t first = 0, second = 0;
  m_liveTypeAI.GetClassPair(first, second);
  if (first != second && second == 4 && !m_liveTypeAI.IsClass(4, 1)) {
    FailHiding();
    return kDone;
  }
  if (GetLiveStats().m_bHidingBlocked != 0) {
    m_bHiddenOnce = 0;
    BuildFeedbackText(13, 0, 0, 0, -1, 0, CString());
    SetModalState(0, true);
    m_nStealthRetryCountdown = kStealthRetry;
    UpdateActionBarIfSelected(0xFF);
    return kDone;
  }
  // Without an area this stays -1, which counts as no enemy in sight.
  int32_t enemy = -1;
  if (m_pArea != nullptr) {
    CScriptObjectSpec pattern;
    m_liveTypeAI.GetEnemySpec(pattern);
    enemy = m_pArea->GetNthNearestObject(m_id, pattern, GetSightRadius(), GetVisibleTerrainTable(), 1, 1, 0, 0, 1);
  }
  // Bit 0x4000 is masked out, so 0x4021 and 0x21 compare alike. That kit is spared only the enemy
  // test; the roll still applies to it.
  const uint32_t kit = GetKitWord() & ~0x4000u;
  if (r > HidingChance() || (enemy != -1 && kit != 0x21)) {
    FailHiding();
    return kDone;
  }
  SetModalState(kModalStealth, true);
  if (CMerGame* game = vortan::GetGame()) game->GetButtonArray().m_nState = 11;
  // The flag is read here before it is set below, so the sound marks only the first success.
  if (m_bHiddenOnce == 0) PlayCreatureSound(CResRef("ACT_07"), false);
  BuildFeedbackText(17, 0, 0, 0, -1, 0, CString());
  PostHidingEffect();
  // UpdateModalState counts this up before it calls CheckStealth, which acts on multiples of 3, so
  // the first recheck falls on the third step after hiding.
  m_nHidingTimer = 0;
  m_bHiddenOnce = 1;
  return kDone;
}
