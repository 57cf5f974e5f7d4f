// CProjectileBase and ProjectileFactory: the projectile a ranged swing loads with its hit and fires.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/Geometry.h"

class CActiveEffect;
class CGameArea;

// A projectile carries the effects of one ranged hit to its target. Until
// the projectile subsystem flies them across the area, this base keeps the
// effects it is given and remembers its launch: nothing moves, nothing
// arrives. The projectile subsystem derives its kinds from it.
class CProjectileBase {
 public:
  explicit CProjectileBase(uint16_t type) : m_type(type) {}
  virtual ~CProjectileBase();
  CProjectileBase(const CProjectileBase&) = delete;
  CProjectileBase& operator=(const CProjectileBase&) = delete;

  // Takes ownership; the effect is stamped as this projectile's.
  virtual void AddEffect(CActiveEffect* effect);
  virtual void ClearEffects();
  // The distance from the target at which the projectile strikes (0: on it).
  virtual int32_t GetImpactDistance(int32_t targetId) const;
  // Sets it off from the source at the target point; a fired projectile
  // keeps its launch for whoever inspects it.
  virtual void Fire(CGameArea* area, int32_t sourceId, int32_t targetId, const CPoint& target, int32_t distance,
                    int32_t value);

  uint16_t m_type;
  std::vector<std::unique_ptr<CActiveEffect>> m_effects;
  bool m_bFired = false;
  CGameArea* m_pArea = nullptr;
  int32_t m_nSourceId = -1;
  int32_t m_nTargetId = -1;
  CPoint m_target{-1, -1};
  int32_t m_nDistance = 0;
  int32_t m_nValue = 0;
  // What a cast may change before the launch: the speed in percent of the
  // kind's own, the objects it may strike, and the header flag that keeps
  // it from striking its own source.
  int32_t m_nSpeedPercentage = 100;
  CScriptObjectSpec m_targetFilter = CScriptObjectSpec::ANYONE;
  bool m_bHeaderFlag10 = false;
};

namespace vortan {
// What is fired and made, for tests and the automation log: every fired
// projectile's type, target and number of effects is reported here.
struct ProjectileLaunch {
  uint16_t type;
  int32_t sourceId, targetId;
  size_t effectCount;
  std::vector<uint32_t> opcodes;  // of the effects it carried
  std::vector<uint32_t> durations;
};
std::vector<ProjectileLaunch>& ProjectileLaunches();
}  // namespace vortan

// A new projectile of the type (1..255, owned by the caller); null for any
// other type.
CProjectileBase* ProjectileFactory(uint16_t type);
