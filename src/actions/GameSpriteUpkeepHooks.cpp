// The upkeep steps the creature's AI update calls around its scheduling: the player-one step, deathmatch allegiance, the hit-point text; the upkeep, modal-state, forced-action and morale code fills the rest.
#include <cstdio>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "area/objects/AreaFloatingText.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"

namespace {
constexpr uint8_t kDeathmatchRemote = 253, kDeathmatchEnemy = 255, kDeathmatchClient = 2;
constexpr int32_t kFloatingTextHeight = 55;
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

void CGameSprite::UpdateControlLink() {}
void CGameSprite::UpdateSleepPose() {}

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
void CGameSprite::ApplyEnemySurplusRule() {}
void CGameSprite::CheckContingencies() {}
