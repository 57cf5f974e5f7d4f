// A creature world for projectile tests: the generated cells registered, a source and a target, and the projectiles placed on its area cleaned up with it.
#pragma once

#include <filesystem>
#include <set>

#include "area/effects/AreaBurst.h"
#include "creature/CreatureAreaFixture.h"
#include "effects/projectiles/Projectiles.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/RulesFixture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

inline bool RegisterProjectileCells() {
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("projectile-files").path()))
    if (entry.path().extension().string() == ".BAM")
      RegisterResource(entry.path().stem().string().c_str(), 1000, ReadFile(entry.path()).value_or(Bytes{}));
  return true;
}

// A creature world with a source and a target; the projectiles placed here
// are registered and on the area, and leave with the world.
struct VisualWorld {
  VisualWorld() {
    w.b.area->m_pMessageQueue = &w.queue;
    source = w.Make(100, 100);
    target = w.Make(200, 100);
  }
  ~VisualWorld() {
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&w.b.area->m_layers[k], &w.b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) placed.insert(list->GetNext(p));
    for (int32_t id : placed)
      if (auto* p = dynamic_cast<CProjectileBase*>(ResolveObject(id))) p->RemoveAndDelete();
    ProjectileLaunches().clear();
  }
  template <typename T>
  int Count() const {
    int n = 0;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (const CObjectIdList* list : {&w.b.area->m_layers[k], &w.b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;)
          n += dynamic_cast<T*>(ResolveObject(list->GetNext(p))) != nullptr;
    return n;
  }
  int DeliveredTo(int32_t id) const {
    int n = 0;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_targetId == id) ++n;
    return n;
  }
  template <typename T>
  T* Place(T* p, const CPoint& at) {
    int32_t id = -1;
    CObjectRegistry::Add(id, p);
    p->m_id = id;
    p->m_nSourceId = source->m_id;
    p->m_nTargetId = target->m_id;
    p->AddToArea(w.b.area.get(), at, 0, 0);
    p->AddEffect(NewEffect(12));
    placed.insert(id);
    return p;
  }
  // Updates until the object is gone (at most `limit`); the update that
  // ended it, or 0.
  static int UpdatesUntilGone(CProjectileBase* p, int limit) {
    const int32_t id = p->m_id;
    for (int tick = 1; tick <= limit; ++tick) {
      p->Update();
      if (ResolveObject(id) == nullptr) return tick;
    }
    return 0;
  }
  int Delivered() const { return w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype); }
  RulesResources res;
  bool cells = RegisterProjectileCells();
  CreatureWorld w;
  TestCreature* source;
  TestCreature* target;
  std::set<int32_t> placed;
};

// Every projectile and burst on the area (or waiting to join it) goes, and
// the launch record is emptied.
inline void RemoveAreaProjectiles(CGameArea& area) {
  std::set<int32_t> ids;
  for (int k = 0; k < CGameArea::kLayers; ++k)
    for (CObjectIdList* list : {&area.m_layers[k], &area.m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;) ids.insert(list->GetNext(p));
  for (int32_t id : ids) {
    CAreaObject* o = ResolveObject(id);
    if (auto* p = dynamic_cast<CProjectileBase*>(o)) p->RemoveAndDelete();
    else if (dynamic_cast<CAreaBurst*>(o) != nullptr) o->RemoveFromArea();
  }
  ProjectileLaunches().clear();
}

// An area projectile of the record, registered, landed at `at` with its
// target point, carrying one damage effect.
inline CProjectileArea* LandAreaProjectile(CGameArea& area, const ProFileRecord& pro, const CResRef& name,
                                           const CPoint& at, const CPoint& target) {
  auto* p = new CProjectileArea(pro, nullptr, name);
  int32_t id = -1;
  CObjectRegistry::Add(id, p);
  p->m_id = id;
  p->AddToArea(&area, at, 0, 0);
  p->m_fixedX = at.x * 1024;
  p->m_fixedY = at.y * 4096 / 3;
  p->m_targetPoint = target;
  p->m_bLanded = 1;
  p->AddEffect(NewEffect(12));
  area.SortObjectsByY();
  return p;
}

}  // namespace vortan::testing
