// The upkeep steps the creature's AI update calls around its scheduling: the player-one step, deathmatch allegiance, the control link, the sleeping pose, the enemy surplus rule and the hit-point text.
#include <cstdio>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "area/objects/AreaFloatingText.h"
#include "creature/CreatureMessages.h"
#include "effects/CActiveEffect.h"
#include "creature/GameSprite.h"
#include "effects/CContingency.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"

namespace {
constexpr uint8_t kDeathmatchRemote = 253, kDeathmatchEnemy = 255, kDeathmatchClient = 2;
constexpr int32_t kFloatingTextHeight = 55;
constexpr int32_t kLinkHoldOverlay = 77;
constexpr uint8_t kSequenceAwake = 1, kSequenceAsleep = 16;
}  // namespace

// Status bit 0x80000 of the base statistics takes a non-party creature that
// is available out of its area's lists; any other creature only loses the
// bit. The player-one script joins this step with the upkeep code.
void CGameSprite::UpdatePlayerOneScript() {
  const uint32_t state = m_baseStats.U32(CCreatureFileHeader::kState);
  if (state & 0x80000) {
    m_baseStats.SetU32(CCreatureFileHeader::kState, state & ~0x80000u);
    if (!IsPartyMember() && m_bAvailable) {
      m_bVisible = 0;
      m_bStateChanged = 1;
    }
  }
  // The first member in portrait order carries the party's own script,
  // which the game object runs; a missing resource leaves it empty.
  const CMerGame* game = vortan::GetGame();
  if (m_pSpecialScript == nullptr && game != nullptr && m_id != -1 && game->GetPartyMemberId(0) == m_id)
    m_pSpecialScript = std::make_shared<CScript>(CResRef("PLAYER1D"), false);
}

void CGameSprite::UpdateDeathmatchAllegiance() {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr || !game->m_bDeathmatch) return;
  const vortan::GameServices& services = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(services), host = vortan::SessionHost(services);
  const bool here = !session || IsControlledHere();
  if (m_pArea != nullptr) {
    CAreaVisionMap& vision = m_pArea->m_visionMap;
    if (!here) {
      if (vision.IsObserver(m_id)) vision.ClearObserverBits(m_pos, m_id, m_nRangeUnits, true);
    } else if (!host && !vision.IsObserver(m_id) && (IsPartyMember() || GetLiveStats().GetStat(148) != 0)) {
      m_bVisionObserverHere = vision.AddObserver(m_pos, m_id, GetVisibleTerrainTable(), m_nRangeUnits) ? 1 : 0;
    }
  }
  auto setAll = [this](uint8_t ea) {
    for (CScriptObjectSpec* s : {&m_liveTypeAI, &m_liveSpec, &m_fileSpec}) s->m_EnemyAlly = ea;
  };
  if (!here) {
    if (m_liveTypeAI.m_EnemyAlly <= 30) setAll(kDeathmatchRemote);
    return;
  }
  if (m_liveTypeAI.m_EnemyAlly != kDeathmatchRemote) return;
  if (!host && session) {
    setAll(kDeathmatchClient);
  } else if (IsPartyMember()) {
    // A member the other side took over leaves the party on the host.
    PostMessage(std::make_unique<CNetMessageAddAction>(m_id, CScriptAction(21, CPoint(-1, -1), 0, -1)));
  } else {
    setAll(kDeathmatchEnemy);
  }
}

// Statistic 138 binds this creature to another object L; statistic 139 is
// the kind of the bond, which the link writes into L's statistic 140 each
// update (the state refresh and the removal from the area read it there).
void CGameSprite::UpdateControlLink() {
  const int32_t linkedId = GetLiveStats().GetStat(138);
  if (linkedId == -1) return;
  CAreaObject* linked = vortan::ResolveObject(linkedId);
  if (linked == nullptr) return;
  auto* bound = dynamic_cast<CGameSprite*>(linked);
  const vortan::GameServices& services = vortan::CurrentGameServices();
  const CMerGame* game = vortan::GetGame();
  if (bound != nullptr && game != nullptr && services.handler != nullptr && vortan::SessionActive(services) &&
      !bound->IsControlledHere() && bound->IsPartyMember()) {
    // The creature follows its binder's player.
    const int16_t portrait = game->GetPortraitIndex(bound->m_id);
    if (portrait >= 0)
      services.handler->SendControlChange(game->m_sessionSettings.GetCharacterSlotOwner(portrait), m_id);
  }
  if (bound == nullptr) return;
  CCreatureStats& boundStats = bound->m_derivedStats;
  if (!IsAlive()) {
    boundStats.SetStat(140, 0);
    m_bStopRequested = 1;
    bound->m_bRefreshRequested = 1;
    return;
  }
  const int32_t kind = GetLiveStats().GetStat(139);
  boundStats.SetStat(140, kind);
  if (kind == 1) {
    if (bound->m_bShimmer == 0 || bound->m_bLinkShimmerMark == 0)
      PostMessage(std::make_unique<CNetMessageSetSpriteFlag>(bound->m_id, uint8_t(2), uint8_t(1)));
    boundStats.m_nState |= 0x400000;
    bound->m_bShimmer = 1;
  } else if (kind == 2) {
    boundStats.SetStat(141, m_id);
    if (bound->m_bLinkHoldMark != 0) {
      m_bStopRequested = 1;
      bound->m_bRefreshRequested = 1;
    } else {
      boundStats.SetStat(58, 1);
      boundStats.m_nState |= 0x20;
      bound->AddStateOverlay(kLinkHoldOverlay);
    }
  }
}

// Runs after the state refresh, so live bit 0x1 is this update's sleep.
void CGameSprite::UpdateSleepPose() {
  CCreatureStats& live = GetLiveStats();
  if ((live.m_nState & 0x1) == 0) {
    if (!IsAlive() || m_drawListKind != 1) return;
    if (m_bPoseLock == 0) {
      // Standing up as a sleeper leaves the footprint, which a living
      // sleeper never gave up, where it is.
      live.m_nState |= 0x1;
      StandUp();
      GetLiveStats().m_nState &= ~0x1u;
    }
    PostMessage(std::make_unique<CNetMessageSetSequence>(m_id, kSequenceAwake));
    return;
  }
  if (m_drawListKind == 1 || m_nDrawLayerCountdowns[1] >= 1 || m_derivedStats.HasFlag256(249)) return;
  LieDown();
  if (m_nSequence != kSequenceAsleep) PostMessage(std::make_unique<CNetMessageSetSequence>(m_id, kSequenceAsleep));
}

void CGameSprite::ShowHitPointText(uint8_t force, int32_t displayTime) {
  if (!IsPartyMember() || m_pArea == nullptr || !IsPresentHere()) return;
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const vortan::GameServices& services = vortan::CurrentGameServices();
  if (vortan::SessionActive(services) && !IsControlledHere()) {
    const bool allowed = vortan::SessionHost(services) || game->m_permissions.Has(6) ||
                         game->m_permissions.Has(3);
    if (!allowed || game->m_bDeathmatch) return;
  }
  if (!force && !game->m_options.m_bHPOverHead) return;
  char text[32] = "?/?";
  if (!HasHiddenHitPoints())
    std::snprintf(text, sizeof text, "%d/%d", int(int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints))),
                  int(GetLiveStats().GetStat(1)));
  ShowFloatingText(CString(text), uint8_t(displayTime));
}

void CGameSprite::ShowFloatingText(const CString& text, uint8_t displayTime) {
  if (m_pArea == nullptr) return;
  const int32_t z = m_posZ + kFloatingTextHeight;
  auto* label = dynamic_cast<CAreaFloatingText*>(vortan::ResolveObject(m_nFloatingTextId));
  if (label != nullptr && label->m_pArea == m_pArea) {
    label->SetText(m_pos, z, displayTime, uint16_t(displayTime - 1), text, false);
  } else if (CAreaFloatingText* made = CAreaFloatingText::Create(m_pArea, m_pos, z, displayTime,
                                                                 uint16_t(displayTime - 1), text, false, this)) {
    m_nFloatingTextId = made->m_id;
  }
}
// During a battle enemies beyond the option's number are slowed for a few
// seconds each. Every enemy counts itself once per two frames (D, or C when
// slowed); A and B are the two frame parities' counts of the enemies left
// alone, so B - C + A is what stays unslowed after this frame's choices.
void CGameSprite::ApplyEnemySurplusRule() {
  CGameArea* area = m_pArea;
  if (area == nullptr || GetEA() < 200 || m_revealCountdown <= 0) return;
  const uint8_t gender = m_liveTypeAI.m_Gender;
  if (gender == 6 || gender == 9 || IsPartyMember() || !IsAlive()) return;
  if (m_updateMask == 0 && (vortan::ApplicationFrameCounter() & 1) != (uint32_t(m_id) & 1)) return;
  const CMerGame* game = vortan::GetGame();
  const int32_t limit = game != nullptr ? game->m_options.m_bSuperAtomicSpeedFightingAction : 0;
  const int64_t unslowed = int64_t(area->EnemyTallyB()) - area->EnemyTallyC() + area->EnemyTallyA();
  if (unslowed > limit && area->m_nBattleCountdown > 0 && GetLiveStats().GetStat(198) == 0 && limit != 0) {
    ++area->EnemyTallyC();
    for (const auto& [opcode, duration] : {std::pair<uint16_t, uint32_t>{213, 4}, {312, 6}}) {
      CActiveEffect* effect = vortan::NewEffect(opcode);
      if (effect == nullptr) continue;
      effect->m_param2 = 1;
      effect->m_timing = CActiveEffect::kTimingSeconds;
      effect->m_duration = duration;
      TakeEffect(effect, 1, true, true);
    }
  } else {
    ++area->EnemyTallyD();
  }
}
void CGameSprite::CheckContingencies() { m_derivedStats.m_contingencies.CheckTriggers(*this); }

void CGameSprite::FireContingencies(const CScriptTrigger& trigger) {
  m_derivedStats.m_contingencies.Fire(*this, trigger);
}
