// The automation mode's projectile calls: launches between the shown area's creatures, their flight logged, the save test.
#include "effects/projectiles/ProjectileTestHooks.h"

#include <lua.hpp>

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CContingency.h"
#include "effects/CEffectRef.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"

namespace {

CGameArea* ShownArea() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

// The creature of the shown area with that script name (case-insensitive).
CGameSprite* Named(CGameArea& area, const char* name) {
  for (CObjectIdList* list : {&area.m_layers[0], &area.m_pendingAdd[0]})
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
      CGameSprite* c = vortan::ResolveCreature(list->GetNext(p));
      if (c == nullptr || c->m_pArea != &area) continue;
      char script[33] = {};
      std::memcpy(script, c->m_scriptName, 32);
      if (strcasecmp(script, name) == 0) return c;
    }
  return nullptr;
}

// The creature put at the point of its area at once, without stopping it.
// An area's own creature (not global) is deleted by its removal unless it
// is told to stay for the move.
void StepTo(CGameSprite& c, CGameArea* area, const CPoint& to) {
  const int32_t keep = c.m_bStopOnRemove, keepAlive = c.m_bDeleteOnRemove;
  c.m_bStopOnRemove = 0;
  c.m_bDeleteOnRemove = 0;
  c.RemoveFromArea();
  c.m_bStopOnRemove = keep;
  c.m_bDeleteOnRemove = keepAlive;
  c.AddToArea(area, to, 0, 0);
}

int FireProjectile(lua_State* L) {
  const char* sourceName = luaL_checkstring(L, 1);
  const char* targetName = luaL_checkstring(L, 2);
  const auto type = static_cast<uint16_t>(luaL_checkinteger(L, 3));
  const char* resource = luaL_optstring(L, 4, "");
  CGameArea* area = ShownArea();
  CGameSprite* source = area != nullptr ? Named(*area, sourceName) : nullptr;
  CGameSprite* target = area != nullptr ? Named(*area, targetName) : nullptr;
  if (source == nullptr || target == nullptr) {
    vortan::LogWarn("TestHook_FireProjectile: no %s or no %s in the shown area", sourceName, targetName);
    return 0;
  }
  if (lua_gettop(L) >= 6) {
    // The source steps to the given point first (a longer flight to watch).
    StepTo(*source, area, CPoint(int32_t(luaL_checkinteger(L, 5)), int32_t(luaL_checkinteger(L, 6))));
  }
  CProjectileBase* p = ProjectileFactory(type, source);
  if (resource[0] != '\0') {
    CEffectRef ref{CResRef(resource)};
    CActiveEffect* e = ref.CreateEffect();
    if (e == nullptr) {
      vortan::LogWarn("TestHook_FireProjectile: no effect %s", resource);
    } else {
      e->m_sourceId = source->m_id;
      e->m_sourcePoint = source->m_pos;
      e->m_targetPoint = target->m_pos;
      p->AddEffect(e);
    }
  }
  const int32_t height = p->GetLaunchHeight(source);
  const size_t carried = size_t(p->m_effects.GetCount());
  const int32_t targetId = target->m_id;
  // Fire owns the projectile from here on: it is not touched again.
  p->Fire(area, source->m_id, target->m_id, target->m_pos, height, 0);
  vortan::LogInfo("TestHook_FireProjectile: type %u from %s at (%d, %d) to %s (%d) at (%d, %d), %zu effects carried",
                  unsigned(type), sourceName, source->m_pos.x, source->m_pos.y, targetName, targetId,
                  target->m_pos.x, target->m_pos.y, carried);
  lua_pushinteger(L, lua_Integer(targetId));
  return 1;
}

// A party member walks into a trap as a player's order would move it: the
// creature of that script name steps to (fromX, fromY) when given, then asks
// for a path to (x, y).
int WalkNamed(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const CPoint goal(int32_t(luaL_checkinteger(L, 2)), int32_t(luaL_checkinteger(L, 3)));
  CGameArea* area = ShownArea();
  CGameSprite* c = area != nullptr ? Named(*area, name) : nullptr;
  if (c == nullptr) {
    vortan::LogWarn("TestHook_WalkNamed: no %s in the shown area", name);
    lua_pushboolean(L, 0);
    return 1;
  }
  if (lua_gettop(L) >= 5) {
    StepTo(*c, area, CPoint(int32_t(luaL_checkinteger(L, 4)), int32_t(luaL_checkinteger(L, 5))));
  }
  // As a move action becoming current: the idle pose ends first.
  c->m_nIdleCounter = 0;
  if (c->m_nSequence == 6) c->SetSequence(7);
  c->RequestPathTo(goal, false);
  vortan::LogInfo("TestHook_WalkNamed: %s (%d) from (%d, %d) to (%d, %d)", name, c->m_id, c->m_pos.x, c->m_pos.y,
                  goal.x, goal.y);
  lua_pushboolean(L, 1);
  return 1;
}

// A protection for the creature of that script name: an effect of the
// opcode with both parameters for the seconds given, handed over as a
// spell's effect would be.
int ProtectNamed(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const auto opcode = static_cast<uint16_t>(luaL_checkinteger(L, 2));
  const auto p1 = static_cast<uint32_t>(luaL_checkinteger(L, 3));
  const auto p2 = static_cast<uint32_t>(luaL_checkinteger(L, 4));
  const auto seconds = static_cast<uint32_t>(luaL_checkinteger(L, 5));
  CGameArea* area = ShownArea();
  CGameSprite* c = area != nullptr ? Named(*area, name) : nullptr;
  CActiveEffect* e = c != nullptr ? vortan::NewEffect(opcode) : nullptr;
  if (e == nullptr) {
    vortan::LogWarn("TestHook_ProtectNamed: no %s in the shown area or no class for opcode %u", name,
                    unsigned(opcode));
    lua_pushboolean(L, 0);
    return 1;
  }
  e->m_param1 = p1, e->m_param2 = p2;
  e->m_timing = CActiveEffect::kTimingSeconds;
  e->m_duration = e->m_originalDuration = seconds;
  e->m_target = 1;
  e->m_sourceId = c->m_id;
  c->PostMessage(std::make_unique<CNetMessageAddEffect>(c->m_id, std::unique_ptr<CActiveEffect>(e), uint8_t(0)));
  vortan::LogInfo("TestHook_ProtectNamed: %s (%d) gets opcode %u (%u, %u) for %u s", name, c->m_id, unsigned(opcode),
                  unsigned(p1), unsigned(p2), unsigned(seconds));
  lua_pushboolean(L, 1);
  return 1;
}

// Keeps the creature of that script name armed with a contingency: while
// its list (of the statistics under rebuild, which every rebuild empties)
// holds no record casting the spell, one is added that casts it at the
// creature itself when the event trigger of that id is raised at it. The
// count of records after, or nil without such a creature.
int ContingencyNamed(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const auto trigger = static_cast<uint16_t>(luaL_checkinteger(L, 2));
  const CResRef spell(luaL_checkstring(L, 3));
  CGameArea* area = ShownArea();
  CGameSprite* c = area != nullptr ? Named(*area, name) : nullptr;
  if (c == nullptr) {
    vortan::LogWarn("TestHook_ContingencyNamed: no %s in the shown area", name);
    return 0;
  }
  CContingencyList& list = c->m_derivedStats.m_contingencies;
  bool armed = false;
  for (const auto& r : list.Records()) armed = armed || r->m_spells[0] == spell;
  if (!armed) {
    CContingency record;
    record.m_condition.m_id = trigger;
    record.m_spells[0] = spell;
    record.m_target.SetIdentifiers(1, 0, 0, 0, 0);  // the carrier itself
    record.m_flags = CContingency::kNoRangeTest;
    record.m_effect.m_sourceRes = spell;
    record.m_effect.m_sourceId = c->m_id;
    list.AddTail(record);
    vortan::LogInfo("TestHook_ContingencyNamed: %s (%d) casts %s on trigger 0x%04X", name, c->m_id,
                    spell.ToString().GetString(), unsigned(trigger));
  }
  lua_pushinteger(L, list.GetCount());
  return 1;
}

int LogProjectiles(lua_State* L) {
  CGameArea* area = ShownArea();
  int count = 0;
  if (area != nullptr) {
    int32_t vx = 0, vy = 0;
    area->m_pViewport->GetViewPosition(vx, vy);
    const CRect view = area->m_pDrawViewport->GetViewportRect();
    for (CObjectIdList& list : area->m_layers)
      for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
        auto* pr = dynamic_cast<CProjectileBase*>(vortan::ResolveObject(list.GetNext(p)));
        if (pr == nullptr) continue;
        ++count;
        vortan::LogInfo("Projectile %d of type %u at (%d, %d) height %d, on the screen at (%d, %d), %d effects",
                        pr->m_id, unsigned(pr->m_type), pr->m_pos.x, pr->m_pos.y, pr->m_posZ,
                        view.left + pr->m_pos.x - vx, view.top + pr->m_pos.y - vy, int(pr->m_effects.GetCount()));
      }
  }
  lua_pushinteger(L, count);
  return 1;
}

// How many projectiles of the shown area the creature of that script name
// sent.
int ProjectilesFrom(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CGameArea* area = ShownArea();
  const CGameSprite* c = area != nullptr ? Named(*area, name) : nullptr;
  int count = 0;
  if (c != nullptr)
    for (CObjectIdList& list : area->m_layers)
      for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
        auto* pr = dynamic_cast<CProjectileBase*>(vortan::ResolveObject(list.GetNext(p)));
        count += pr != nullptr && pr->m_nSourceId == c->m_id;
      }
  lua_pushinteger(L, count);
  return 1;
}

int CanSaveGame(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  uint32_t reason = 0xFFFFFFFFu;
  const bool ok = game != nullptr && game->CanSaveGame(reason, false, false, true);
  vortan::LogInfo("TestHook_CanSaveGame: %s (0x%X)", ok ? "allowed" : "refused", reason);
  // Which object of the shown area refuses, if one does.
  if (CGameArea* area = ShownArea(); area != nullptr && !ok)
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&area->m_layers[k], &area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
          const int32_t id = list->GetNext(p);
          CAreaObject* o = vortan::ResolveObject(id);
          uint32_t why = 0xFFFFFFFFu;
          if (o != nullptr && !o->CanSaveGame(why, 0, 1))
            vortan::LogInfo("TestHook_CanSaveGame: object %d of type 0x%X on list %d refuses (0x%X)", id,
                            unsigned(o->GetObjectType()), k, why);
        }
  lua_pushboolean(L, ok ? 1 : 0);
  lua_pushinteger(L, lua_Integer(reason));
  return 2;
}

int HoldWorldTime(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  if (lua_toboolean(L, 1))
    game->m_worldTimer.StopTime();
  else
    game->m_worldTimer.StartTime();
  return 0;
}

// Whether the file exists: the picture test's signal that it has read the
// screen while the flight is held.
int FileExists(lua_State* L) {
  std::error_code error;
  lua_pushboolean(L, std::filesystem::exists(luaL_checkstring(L, 1), error) ? 1 : 0);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterProjectileTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_FireProjectile", FireProjectile);
  lua_register(L, "TestHook_LogProjectiles", LogProjectiles);
  lua_register(L, "TestHook_WalkNamed", WalkNamed);
  lua_register(L, "TestHook_ProtectNamed", ProtectNamed);
  lua_register(L, "TestHook_ProjectilesFrom", ProjectilesFrom);
  lua_register(L, "TestHook_ContingencyNamed", ContingencyNamed);
  lua_register(L, "TestHook_CanSaveGame", CanSaveGame);
  lua_register(L, "TestHook_HoldWorldTime", HoldWorldTime);
  lua_register(L, "TestHook_FileExists", FileExists);
}

}  // namespace vortan
