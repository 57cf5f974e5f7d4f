// The flee actions (29, 184, 354, 355): running from a threat, leaving the area over its edge or through a travel region, and striking at enemies in reach on the way.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actions/AttackActions_local.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/navigation/SearchMap.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;
constexpr uint8_t kTerrainAreaEdge = 14;
constexpr int16_t kSequenceReady = 7;
constexpr uint8_t kMoraleCalm = 20;
constexpr int32_t kLeaveDistance = 900;
constexpr double kPi = 3.14159265358979323846;

int32_t Roll(int32_t n) { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }

CPoint ClampToArea(const CGameArea& area, CPoint p) {
  return CPoint(std::clamp(p.x, 0, std::max(area.m_nAreaWidth, 0)), std::clamp(p.y, 0, std::max(area.m_nAreaHeight, 0)));
}

// A point `distance` pixels from `from` in facing `d` (0 south, 4 west, 8
// north, 12 east); the screen's vertical axis is foreshortened to 3/4.
CPoint PointInDirection(const CPoint& from, int32_t d, int32_t distance) {
  const double angle = d * kPi / 8;
  return CPoint(from.x - int32_t(std::lround(distance * std::sin(angle))),
                from.y + int32_t(std::lround(distance * std::cos(angle) * 0.75)));
}

bool NextToAreaEdge(const CGameSprite& c) {
  const CPoint cell = c.CurrentCell();
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      if (c.m_pArea->m_searchMap.GetTerrainValue(CPoint(cell.x + dx, cell.y + dy)) == kTerrainAreaEdge) return true;
    }
  return false;
}

void CalmDown(CGameSprite& c) { c.m_baseStats.SetU8(CCreatureFileHeader::kMorale, kMoraleCalm); }

// Random destinations away from the threat: first away on both axes, then
// with one axis (a coin flip each try) turned towards it, then both turned.
// The first the creature can see within its sight radius.
bool PickRandomDestination(CGameSprite& c, const CPoint& threat, CPoint& out) {
  const int32_t awayX = c.m_pos.x >= threat.x ? 1 : -1, awayY = c.m_pos.y >= threat.y ? 1 : -1;
  struct Pass {
    int32_t tries;
    int32_t kind;  // 0 away, 1 one axis turned, 2 both turned
  } passes[] = {{120, 0}, {240, 1}, {120, 2}};
  for (const Pass& pass : passes) {
    for (int32_t i = 0; i < pass.tries; ++i) {
      const int32_t ox = 16 + Roll(200), oy = 12 + Roll(200);
      int32_t sx = awayX, sy = awayY;
      if (pass.kind == 1) {
        if (Roll(2) == 0) sx = -sx;
        else sy = -sy;
      } else if (pass.kind == 2) {
        sx = -sx;
        sy = -sy;
      }
      const CPoint p = ClampToArea(*c.m_pArea, CPoint(c.m_pos.x + sx * ox, c.m_pos.y + sy * oy));
      if (c.m_pArea->CheckLineOfSight(c.m_pos, p, c.GetTerrainTable(), 0, c.GetSightRadius())) {
        out = p;
        return true;
      }
    }
  }
  return false;
}

// A swing at the nearest enemy within reach of a usable melee weapon; its
// status does not count for the flee.
void StrikeOnTheWay(CGameSprite& c, CAreaObject& threat) {
  CItemInstance* item = nullptr;
  const uint8_t* ability = vortan::actions_detail::SelectedWeaponAbility(c, item);
  if (item == nullptr || ability == nullptr || ability[0] == 4 || ability[0] == 2 ||
      vortan::actions_detail::IsAbilityExhausted(*item, c.m_selectedWeaponAbility, ability))
    return;
  int32_t term = 0;
  if (auto* t = dynamic_cast<CGameSprite*>(&threat))
    term = uint8_t(((c.GetPersonalSpace() - 1) >> 1) + ((t->GetPersonalSpace() - 1) >> 1) - 1);
  const int32_t range = uint16_t(ability[0x0E] | (ability[0x0F] << 8));
  CScriptObjectSpec enemies;
  c.m_liveTypeAI.GetEnemySpec(enemies);
  // Index 0: the nearest enemy.
  const int32_t id = c.m_pArea->GetNthNearestObject(c.m_id, enemies, int16_t((term + range + 1) * 16),
                                                   c.GetTerrainTable(), 1, c.CanSeeInvisible() ? 1 : 0, 0, 0, 1);
  CGameSprite* enemy = vortan::ResolveCreature(id);
  if (enemy == nullptr) return;
  if (c.m_nAttackFrame == -2) c.m_nAttackFrame = -1;
  c.ResolveSwing(*enemy);
  vortan::actions_detail::AdvanceRound(c);
}

}  // namespace

uint16_t CGameSprite::Flee(CAreaObject* threat) {
  const uint16_t id = m_curAction.m_id;
  const uint16_t running = (id == 184 || id == 354) ? 0 : 1;
  if (threat == nullptr || m_pArea == nullptr || threat->m_pArea != m_pArea) return kFailed;
  if (auto* t = dynamic_cast<CGameSprite*>(threat); t != nullptr && !t->IsPresentHere()) return kFailed;

  const int16_t before = m_nFleeCounter++;
  if (before > m_curAction.m_number1) {
    m_nFleeCounter = 0;
    if (m_nSequence != kSequenceReady) {
      PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
      PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, uint8_t(kSequenceReady)));
    }
    return kDone;
  }

  if (id != 354 && id != 355 && !IsPartyMember()) {
    if (id == 184 && NextToAreaEdge(*this)) {
      if (m_nRemoveWhenFleeing == 1) {
        m_bRemovalRequested = 1;
        return kDone;
      }
      CalmDown(*this);
      const CPoint away = PointInDirection(m_pos, (m_nDirection + 8) % 16, kLeaveDistance);
      WalkToPoint(away, false);
      // No area is named: the travel between areas decides where a
      // creature that runs off the map goes.
      MoveToArea(CString(), away, m_nDirection);
      return kDone;
    }
    if (m_pPath == nullptr && m_pSearchRequest == nullptr) {
      const int32_t regionId = m_pArea->GetNearestTravelRegion(m_id, GetSightRadius(), GetTerrainTable(), 1, 0);
      if (CAreaObject* region = vortan::ResolveObject(regionId)) {
        if (MoveToObject(region) != kDone) return running;
        CalmDown(*this);
        return UseTravelRegion(region, 0);
      }
    }
  }

  const CPoint from = threat->GetPosition();
  const int32_t dx = m_pos.x / 16 - from.x / 16, dy = m_pos.y / 12 - from.y / 12;
  if (dx * dx + dy * dy <= 64) {
    if (m_nFleeCounter % 15 == 0) {
      m_ptFleeDestination = ClampToArea(*m_pArea, CPoint(2 * m_pos.x - from.x, 2 * m_pos.y - from.y));
      WalkToPoint(m_ptFleeDestination, false);
    }
  } else if (m_pPath == nullptr && m_pSearchRequest == nullptr) {
    CPoint to;
    if (PickRandomDestination(*this, from, to)) {
      m_ptFleeDestination = to;
      if (!ArrivedAt(to)) WalkToPoint(to, false);
      return running;
    }
  }
  StrikeOnTheWay(*this, *threat);
  return running;
}
