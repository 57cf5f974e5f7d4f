// Area-wide object operations: effects to every object, the time jump, removing listed effects, releasing an area's contents.
#include <cstdio>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "framework/core/C2DATable.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/CGameRules.h"

using vortan::ResolveObject;

bool CAreaObject::IsControlledHere() const {
  const vortan::GameServices s = vortan::CurrentGameServices();
  return !vortan::SessionActive(s) || m_remotePlayerId == vortan::LocalPlayerId(s);
}

// Both kinds are owned by their area: the registry entry and the object go
// together. The caller must not touch the object afterwards.
void CGameContainer::RemoveFromArea() {
  CAreaObject::RemoveFromArea();
  CObjectRegistry::Remove(m_id);
  delete this;
}

void CAreaSpawnPoint::RemoveFromArea() {
  CAreaObject::RemoveFromArea();
  CObjectRegistry::Remove(m_id);
  delete this;
}

void CGameArea::ApplyEffectToObjects(const CActiveEffect& effect, uint8_t skipParty, uint8_t bySpecific,
                                     uint8_t specific, int32_t leaveOut, CNetMessageQueue* queue) {
  if (queue == nullptr && g_pVortanKestra != nullptr) queue = &g_pVortanKestra->m_messageQueue;
  if (queue == nullptr) return;
  const CMerGame* game = vortan::GetGame();
  const vortan::GameServices s = vortan::CurrentGameServices();
  for (POSITION p = m_layers[0].GetHeadPosition(); p != nullptr;) {
    const int32_t id = m_layers[0].GetNext(p);
    const CAreaObject* obj = ResolveObject(id);
    if (skipParty && game != nullptr && id != -1) {
      bool party = false;
      for (int32_t member : game->m_portraitOrder) party = party || member == id;
      party = party || game->m_followingCreatures.Find(reinterpret_cast<void*>(static_cast<intptr_t>(id))) != nullptr;
      // In an arena game the other players' creatures are not spared.
      const bool foreign = game->m_bArenaGame && obj != nullptr && vortan::SessionActive(s) &&
                           obj->m_remotePlayerId != vortan::LocalPlayerId(s);
      if (party && !foreign) continue;
    }
    if (bySpecific && (obj == nullptr || obj->GetObjectSpec().m_Specifics != specific)) continue;
    if (leaveOut != -1 && (obj == nullptr || id == leaveOut)) continue;
    queue->Add(std::make_unique<CNetMessageAddEffect>(id, std::make_unique<CActiveEffect>(effect), 0));
  }
}

void CGameArea::AdvanceObjectsTime(uint32_t ticks) {
  m_nMusicRestCountdown = 0;
  for (int k : {2, 0, 1}) {
    for (POSITION p = m_layers[k].GetTailPosition(); p != nullptr;) {
      CAreaObject* obj = ResolveObject(m_layers[k].GetPrev(p));
      if (obj != nullptr && obj->IsControlledHere()) obj->AdvanceTime(ticks);
    }
  }
}

void CGameArea::ClearAir(const CResRef& name) {
  if (!(name == "")) {
    C2DATable table;
    table.Load(name);
    ClearAir(table);
    return;
  }
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules != nullptr) ClearAir(rules->Table(RuleTable::ClearAir));
}

void CGameArea::ClearAir(const C2DATable& table) {
  // The IDs are gathered first: leaving the area only queues the removal,
  // but an object kind may delete itself on leaving.
  std::vector<int32_t> listed;
  for (int k : {0, 1}) {
    for (POSITION p = m_layers[k].GetHeadPosition(); p != nullptr;) {
      const int32_t id = m_layers[k].GetNext(p);
      const CAreaObject* obj = ResolveObject(id);
      if (obj == nullptr) continue;
      const uint8_t type = obj->GetObjectType();
      if (type != IAreaProjectile::kTypeProjectile && type != CAreaObject::kTypeVisualEffect &&
          type != IAreaProjectile::kTypeAreaBurst)
        continue;
      const auto* projectile = dynamic_cast<const IAreaProjectile*>(obj);
      if (projectile == nullptr) continue;
      char number[16];
      std::snprintf(number, sizeof number, "%d", projectile->GetProjectileNumber());
      CPoint at;
      if (table.Find(CString(number), at, 1)) listed.push_back(id);
    }
  }
  for (int32_t id : listed)
    if (CAreaObject* obj = ResolveObject(id)) obj->RemoveFromArea();
}

void CGameArea::ReleaseContents() {
  m_nPartyPresence = 255;
  // The overlay renderers belong to the area alone.
  for (int i = 0; i < 2; ++i) {
    if (m_pOverlays[i] == nullptr) continue;
    CObjectRegistry::Remove(m_overlayIds[i]);
    delete m_pOverlays[i];
    m_pOverlays[i] = nullptr;
    m_overlayIds[i] = -1;
  }
  // The IDs are copied first: leaving the area queues removals and may
  // delete the object, so the walk must not hold nodes.
  std::vector<int32_t> ids;
  for (int k : {2, 0, 1, 3}) {
    for (POSITION p = m_layers[k].GetHeadPosition(); p != nullptr;) ids.push_back(m_layers[k].GetNext(p));
    for (POSITION p = m_pendingAdd[k].GetHeadPosition(); p != nullptr;) ids.push_back(m_pendingAdd[k].GetNext(p));
  }
  for (int32_t id : ids) {
    CAreaObject* obj = ResolveObject(id);
    if (obj != nullptr && obj->m_pArea == this) obj->RemoveFromArea();
  }
  for (int k = 0; k < kLayers; ++k) {
    m_layers[k].RemoveAll();
    m_pendingAdd[k].RemoveAll();
    m_pendingRemove[k].RemoveAll();
    m_pendingRemoveIds[k].RemoveAll();
  }
  m_nPartyPresence = 0;
  m_searchMap.Clear();
  m_visionMap.Init(0, 0);
  delete[] m_pVisited;
  m_pVisited = nullptr;
  m_nVisitedSize = 0;
  for (POSITION p = m_entrances.GetHeadPosition(); p != nullptr;) delete[] static_cast<uint8_t*>(m_entrances.GetNext(p));
  m_entrances.RemoveAll();
  m_bAreaLoaded = 0;
}
