// Fuzzes the PRO reader and the flight: the input is a PRO file, listed as a projectile type; the factory makes it for a creature, Fire sends it at a second creature or a point (first byte of the file's name field), then 60 ticks of its update in a small area.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

CMerGame* g_game = nullptr;
CGameArea* g_area = nullptr;
constexpr const char* kList = "IDS V1.0\n1 FUZZPRO\n";

void Attach(const char* name, int32_t type, const void* bytes, size_t size) {
  CResource* r = dimmFindResource(CResRef(name), type, true);
  if (r != nullptr) dimmAttachData(r, static_cast<uint8_t*>(const_cast<void*>(bytes)), uint32_t(size), false, true);
}

CGameSprite* Creature(int32_t x, int32_t y) {
  auto* c = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  if (id < 0) {
    delete c;
    return nullptr;
  }
  c->m_id = id;
  c->m_bDeleteOnRemove = 0;
  c->AddToArea(g_area, {x, y}, 0, 0);
  return c;
}

void Drop(CGameSprite* c) {
  if (c == nullptr) return;
  if (c->m_pArea != nullptr) c->RemoveFromArea();
  CObjectRegistry::Remove(c->m_id);
  delete c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The rules read the projectile list as the game object builds them.
  Attach("PROJECTL", 1008, kList, std::strlen(kList));
  g_game = new CMerGame();
  g_area = new CGameArea(0);
  g_area->m_resRef = "FUZZAR";
  g_area->SetAreaSize(320, 240);
  // A wall across the middle for the rebounds.
  for (int32_t cy = 0; cy < g_area->m_searchMap.m_nHeight; ++cy) g_area->m_searchMap.SetTerrainValue(10, cy, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Attach("FUZZPRO", 1021, data, size);
  CGameSprite* source = Creature(40, 100);
  CGameSprite* target = Creature(280, 120);
  if (source != nullptr && target != nullptr) {
    g_area->SortObjectsByY();
    CProjectileBase* p = ProjectileFactory(2, source);
    p->AddEffect(vortan::NewEffect(12));
    const bool atPoint = size > 0x10 && (data[0x10] & 1) != 0;
    p->Fire(g_area, source->m_id, atPoint ? -1 : target->m_id, CPoint(250, 200), 0, 0);
    for (int tick = 0; tick < 60; ++tick) {
      std::set<int32_t> ids;
      for (auto& list : g_area->m_pendingAdd)
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ids.insert(list.GetNext(pos));
      for (auto& list : g_area->m_layers)
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ids.insert(list.GetNext(pos));
      for (int32_t i : ids)
        if (auto* q = dynamic_cast<CProjectileBase*>(vortan::ResolveObject(i))) q->Update();
    }
    // Whatever still flies, and the sparkles, smoke and trails it left, go.
    std::set<int32_t> ids;
    for (auto& list : g_area->m_pendingAdd)
      for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ids.insert(list.GetNext(pos));
    for (auto& list : g_area->m_layers)
      for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) ids.insert(list.GetNext(pos));
    for (int32_t i : ids) {
      CAreaObject* o = vortan::ResolveObject(i);
      if (o == nullptr || o == source || o == target) continue;
      if (auto* q = dynamic_cast<CProjectileBase*>(o)) q->RemoveAndDelete();
      else o->RemoveAndDestroy();
    }
    for (auto& list : g_area->m_pendingAdd) list.RemoveAll();
  }
  Drop(source);
  Drop(target);
  return 0;
}
