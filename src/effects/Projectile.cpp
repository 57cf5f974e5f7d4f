// The projectile stand-in: keeps its effects and its launch.
#include "effects/Projectile.h"

#include "effects/CActiveEffect.h"

// Holds a shot's effects, records launches in one program-wide list and makes projectiles by type.
// Fire copies opcodes and durations out of m_effects, so effects have to be added before it to
// appear in the record.
CProjectileBase::~CProjectileBase() = default;

void CProjectileBase::AddEffect(CActiveEffect* effect) {
  // The unique_ptr takes over the effect, so ClearEffects or the destructor deletes it; null is
  // ignored.
  if (effect != nullptr) m_effects.emplace_back(effect);
}

void CProjectileBase::ClearEffects() { m_effects.clear(); }

int32_t CProjectileBase::GetImpactDistance(int32_t) const { return 0; }

void CProjectileBase::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, const CPoint& target,
                           int32_t distance, int32_t value) {
  m_bFired = true;
  m_pArea = area;
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  m_target = target;
  m_nDistance = distance;
  m_nValue = value;
  vortan::ProjectileLaunch launch{m_type, sourceId, targetId, m_effects.size(), {}, {}};
  for (const auto& e : m_effects) {
    launch.opcodes.push_back(e->m_opcode);
    launch.durations.push_back(e->m_duration);
  }
  vortan::ProjectileLaunches().push_back(std::move(launch));
}

std::vector<vortan::ProjectileLaunch>& vortan::ProjectileLaunches() {
  static std::vector<ProjectileLaunch> launches;
  return launches;
}

CProjectileBase* ProjectileFactory(uint16_t type) {
  // Types 0 and 256 give null; 1 and 255 are the outermost that give a projectile.
  if (type < 1 || type > 255) return nullptr;
  return new CProjectileBase(type);
}
