// Area-wide object operations: effects to every object, the time jump, removing listed effects, releasing an area's contents.
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "framework/core/C2DATable.h"
#include "framework/resources/TableResources.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "creature/GameSprite.h"
#include "framework/core/CIdsList.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageClearPendingTravel.h"
#include "rules/tables/CGameRules.h"

using vortan::ResolveObject;

// Outside a session every object counts as controlled here; within one, only those carrying the
// local player's ID.
bool CAreaObject::IsControlledHere() const {
  const vortan::GameServices s = vortan::CurrentGameServices();
  return !vortan::SessionActive(s) || m_remotePlayerId == vortan::LocalPlayerId(s);
}

// A spawn point is owned by its area: the registry entry and the object go
// together. The caller must not touch the object afterwards.
void CAreaSpawnPoint::RemoveFromArea() {
  // The order matters: the base call and the registry still need the live object and its ID, so
  // the delete comes last.
  CAreaObject::RemoveFromArea();
  CObjectRegistry::Remove(m_id);
  delete this;
}

// Nothing is applied directly: each object of layer 0 that passes the filters gets its own copy of
// the effect in a queued message. With neither a queue passed in nor one among the services, the
// call does nothing.
void CGameArea::ApplyEffectToObjects(const CActiveEffect& effect, uint8_t skipParty, uint8_t bySpecific,
                                     uint8_t specific, int32_t leaveOut, CNetMessageQueue* queue) {
  if (queue == nullptr) queue = vortan::CurrentGameServices().queue;
  if (queue == nullptr) return;
  const CMerGame* game = vortan::GetGame();
  const vortan::GameServices s = vortan::CurrentGameServices();
  for (POSITION p = m_layers[0].GetHeadPosition(); p != nullptr;) {
    const int32_t id = m_layers[0].GetNext(p);
    const CAreaObject* obj = ResolveObject(id);
    // The party means the portrait order plus the following creatures. An ID of -1 is kept out of
    // the comparison, so it cannot match a slot holding the same value.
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
    // With -1 nothing is left out, and then even an ID that resolves to no object gets its message
    // unless the specific filter is on. With a real ID, unresolved objects are skipped too.
    if (leaveOut != -1 && (obj == nullptr || id == leaveOut)) continue;
    // The copy keeps the effect's class: a plain base copy would apply nothing.
    std::unique_ptr<CActiveEffect> copy(effect.Copy());
    if (copy) queue->Add(std::make_unique<CNetMessageAddEffect>(id, std::move(copy), 0));
  }
}

void CGameArea::AdvanceObjectsTime(uint32_t ticks) {
  m_nMusicRestCountdown = 0;
  for (int k : {2, 0, 1}) {
    for (POSITION p = m_layers[k].GetTailPosition(); p != nullptr;) {
      // The position has already moved on when the object runs its time step. Objects controlled
      // by another player are passed over.
      CAreaObject* obj = ResolveObject(m_layers[k].GetPrev(p));
      if (obj != nullptr && obj->IsControlledHere()) obj->AdvanceTime(ticks);
    }
  }
}

void CGameArea::ClearAir(const CResRef& name) {
  if (!(name == "")) {
    C2DATable table;
    vortan::Load2DA(table, name);
    ClearAir(table);
    return;
  }
  // Falls back on the table of the active rules; without rules nothing is removed.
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
      // The interface is not a base of CAreaObject, so only a dynamic cast can reach it from
      // there; an object of these types that lacks it is passed over.
      const auto* projectile = dynamic_cast<const IAreaProjectile*>(obj);
      if (projectile == nullptr) continue;
      char number[16];
      // The table is searched by text, hence the number in decimal. The longest one, -2147483648,
      // takes 12 bytes with its end mark.
      std::snprintf(number, sizeof number, "%d", projectile->GetProjectileNumber());
      CPoint at;
      if (table.Find(CString(number), at, 1)) listed.push_back(id);
    }
  }
  // Each ID is resolved again, as one removal may have taken another listed object with it.
  for (int32_t id : listed)
    if (CAreaObject* obj = ResolveObject(id)) obj->RemoveFromArea();
}

namespace {

// Record fields are stored low byte first and may lie at any offset, so they are read and written
// byte by byte.
uint16_t Get16(const uint8_t* b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t Get32(const uint8_t* b, size_t at) { return Get16(b, at) | (uint32_t(Get16(b, at + 2)) << 16); }
void Put16(uint8_t* b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The sum is cut to 16 bits, so a negative shift works on the unsigned field: 100 with -30 becomes
// 70.
void Add16(uint8_t* b, size_t at, int32_t d) { Put16(b, at, static_cast<uint32_t>(Get16(b, at) + d)); }

// The record owns its blocks, and both go together. Call it only for a record that was not handed
// to the game's list.
void FreeRecord(AreaEntrant* rec) {
  for (uint8_t* block : rec->blocks) delete[] block;
  delete rec;
}

}  // namespace

// Turns each filled ground pile into a record and empties the pile. If the target area is loaded,
// the contents are placed there at once; otherwise the records wait in the game's entrant list
// with the area's name and the point.
void CGameArea::MoveGroundPilesToArea(const CString& name, const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  CGameArea* dest = game->GetLoadedArea(CResRef(name));
  // Runs in both cases, so entrants still waiting from an earlier call do not mix with the new
  // ones.
  game->ClearAreaEntrants();
  if (dest == nullptr) {
    CString upper = name;
    upper.MakeUpper();
    game->m_entrantsArea = upper;
    game->m_entrantsPoint = point;
  }
  // The piles are collected before any is emptied, so the walk does not depend on what emptying
  // does to the layer.
  std::vector<CGameContainer*> piles;
  for (POSITION p = m_layers[1].GetHeadPosition(); p != nullptr;) {
    auto* c = dynamic_cast<CGameContainer*>(ResolveObject(m_layers[1].GetNext(p)));
    if (c != nullptr && c->m_containerType == CGameContainer::kGroundPile && !c->m_items.empty()) piles.push_back(c);
  }
  for (CGameContainer* pile : piles) {
    // The record must be built while the pile still has its items; emptying then goes by that
    // record.
    AreaEntrant* rec = pile->BuildGroundPileRecord();
    pile->EmptyOfRecord(*rec);
    if (dest == nullptr) {
      // From here the list holds the record, so the loop skips the release at its end.
      game->m_areaEntrants.AddTail(rec);
      continue;
    }
    uint8_t* r = rec->blocks[0];
    CPoint at{Get16(r, CGameContainer::kRecX), Get16(r, CGameContainer::kRecY)};
    // The point (0,0) means that each pile keeps its own coordinates.
    if (!(point == CPoint(0, 0))) {
      // Shift the whole record so that it stands at the point.
      const int32_t dx = point.x - at.x, dy = point.y - at.y;
      Put16(r, CGameContainer::kRecX, static_cast<uint32_t>(point.x));
      Put16(r, CGameContainer::kRecY, static_cast<uint32_t>(point.y));
      Add16(r, CGameContainer::kRecLeft, dx);
      Add16(r, CGameContainer::kRecRight, dx);
      Add16(r, CGameContainer::kRecTop, dy);
      Add16(r, CGameContainer::kRecBottom, dy);
      const uint16_t vertices = Get16(r, CGameContainer::kRecVertexCount);
      // A vertex takes 4 bytes in block 2, x first and y two bytes later.
      for (uint16_t i = 0; i < vertices; ++i) {
        Add16(rec->blocks[2], size_t(i) * 4, dx);
        Add16(rec->blocks[2], size_t(i) * 4 + 2, dy);
      }
      at = point;
    }
    // A container already at the spot takes the items one by one from block 1. Only where there is
    // none is a new one made from the whole record.
    auto* found = dynamic_cast<CGameContainer*>(ResolveObject(dest->GetContainerAt(at)));
    if (found != nullptr) {
      const uint32_t items = Get32(r, CGameContainer::kRecItemCount);
      for (uint32_t i = 0; i < items; ++i) {
        CGameContainer::ItemRecord item;
        std::memcpy(item.data(), rec->blocks[1] + size_t(i) * CGameContainer::kItemRecordSize,
                    CGameContainer::kItemRecordSize);
        found->AddItem(item, 1, 0x7FFF, 1);
      }
    } else {
      CGameContainer::CreateFromRecord(dest, *rec);
    }
    FreeRecord(rec);
  }
}

void CGameArea::GatherGroundPiles(const CString& name, const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  CGameArea* source = game != nullptr ? game->GetLoadedArea(CResRef(name)) : nullptr;
  // The piles are pushed from the other area's side, so that area must be loaded; naming this area
  // itself does nothing.
  if (source == nullptr || source == this) return;
  source->MoveGroundPilesToArea(m_resRef.ToString(), point);
}

// Moves the creatures controlled here that are on their way out. A current action 110 or 108
// decides first, then membership in the following creatures; the rest may go after a target that
// has left the area.
void CGameArea::MoveFollowersAcrossAreas(const CIdsList* chase) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Where the leader is: its area, or when it stands in none the last
  // other loaded area.
  const CAreaObject* leader = ResolveObject(game->m_portraitOrder[0]);
  CPoint leaderPos{0, 0};
  CString leaderArea;
  if (leader != nullptr) {
    leaderPos = leader->GetPosition();
    if (leader->m_pArea != nullptr) {
      leaderArea = leader->m_pArea->m_resRef.ToString();
    } else {
      for (CGameArea* a : game->m_gameAreas)
        if (a != nullptr && a != this) leaderArea = a->m_resRef.ToString();
    }
  }
  if (chase == nullptr) {
    const CGameRules* rules = vortan::GetActiveRules();
    if (rules != nullptr) chase = &rules->Ids(RuleIds::CHASE);
  }
  CNetMessageQueue* queue = MessageQueue();
  // The IDs first: moving a creature only queues its layer changes, but
  // one may leave the registry on the way.
  std::vector<int32_t> ids;
  for (POSITION p = m_layers[0].GetHeadPosition(); p != nullptr;) ids.push_back(m_layers[0].GetNext(p));
  for (int32_t id : ids) {
    CAreaObject* obj = ResolveObject(id);
    if (obj == nullptr || obj->GetObjectType() != CAreaObject::kTypeCreature || !obj->IsControlledHere()) continue;
    auto* c = dynamic_cast<CGameSprite*>(obj);
    if (c == nullptr) continue;
    // A copy, so the chase test further down still sees the action the creature had before it
    // travelled.
    const CScriptAction a = c->m_curAction;
    bool followedLeader = false;
    if (a.m_id == 110) {
      c->TravelToArea(a.m_string1, a.m_point.x, a.m_point.y, a.m_number1, a.m_string2, a.m_number2);
    } else if (a.m_id == 108 && !a.m_string1.IsEmpty()) {
      if (queue != nullptr) queue->Add(std::make_unique<CNetMessageClearPendingTravel>(id));
      c->m_bLeavingArea = 0;
      c->MoveToArea(a.m_string1, {a.m_number1, a.m_number2}, a.m_number3, 0, 0, c->m_pos);
    } else if (leader != nullptr &&
               game->m_followingCreatures.Find(reinterpret_cast<void*>(static_cast<intptr_t>(id))) != nullptr) {
      c->TravelToArea(leaderArea, leaderPos.x, leaderPos.y, 0, CString(), 0);
      followedLeader = true;
    }
    // Followers sent after the leader are done. Creatures handled by action 110 or 108 still get
    // here and chase only if that action is in the list.
    if (followedLeader || a.m_id == 0 || chase == nullptr || chase->Find(a.m_id) == nullptr) continue;
    const int32_t targetId = c->GetActionTarget(a.m_id == 134);
    const CAreaObject* target = ResolveObject(targetId);
    if (target != nullptr && target->m_pArea != nullptr && target->m_pArea != c->m_pArea) c->FollowIntoArea(targetId);
    // Reached once a chase action was found, even if its target is gone or stands in the same
    // area.
    m_bChaseFlag = 0;
  }
}

// Empties the area in a fixed order: renderers, then objects, then the lists, grids and buffers.
// The freed pointers are nulled, so a second call finds nothing left to free.
void CGameArea::ReleaseContents() {
  m_nPartyPresence = 255;
  // The overlay renderers belong to the area alone.
  for (int i = 0; i < 2; ++i) {
    if (m_pOverlays[i] == nullptr) continue;
    // Unregistered before the delete, so that a renderer's ID still standing in a layer resolves
    // to nothing in the walk below.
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
    // Objects waiting to be added are released as well, though they are in no layer yet.
    for (POSITION p = m_pendingAdd[k].GetHeadPosition(); p != nullptr;) ids.push_back(m_pendingAdd[k].GetNext(p));
  }
  for (int32_t id : ids) {
    CAreaObject* obj = ResolveObject(id);
    // An object may be gone by now, or belong to another area; only those still pointing here are
    // removed.
    if (obj != nullptr && obj->m_pArea == this) obj->RemoveFromArea();
  }
  // Comes after the removals, because these fill the pending lists again.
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
  // The entrances are raw byte blocks owned by the list, which would not free them in RemoveAll.
  for (POSITION p = m_entrances.GetHeadPosition(); p != nullptr;) delete[] static_cast<uint8_t*>(m_entrances.GetNext(p));
  m_entrances.RemoveAll();
  // From here on mouse moves over the area are ignored.
  m_bAreaLoaded = 0;
}
