// The automation mode's creature walk: an order to a point, the shown area's update and a log line of where the creature stands.
#include "creature/CreatureTestHooks.h"

#include <lua.hpp>

#include <strings.h>

#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "effects/EffectHandOut.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"

namespace {

CGameArea* ShownArea() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

CGameSprite* FirstCreature(CGameArea& area) {
  for (CObjectIdList* list : {&area.m_layers[0], &area.m_pendingAdd[0]})
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
      CGameSprite* c = vortan::ResolveCreature(list->GetNext(p));
      if (c != nullptr && c->IsAlive() && c->m_pArea == &area) return c;
    }
  return nullptr;
}

int WalkCreature(lua_State* L) {
  const CPoint goal{static_cast<int32_t>(luaL_checkinteger(L, 1)), static_cast<int32_t>(luaL_checkinteger(L, 2))};
  CGameArea* area = ShownArea();
  CGameSprite* c = area != nullptr ? FirstCreature(*area) : nullptr;
  if (c == nullptr) {
    vortan::LogWarn("TestHook_WalkCreature: no creature on the shown area");
    lua_pushinteger(L, -1);
    return 1;
  }
  const CPoint from = c->CurrentCell();
  // The walk stands in for a move action, which as it becomes current ends
  // the idle pose: the creature stands ready to walk.
  c->m_nIdleCounter = 0;
  if (c->m_nSequence == 6) c->SetSequence(7);
  c->RequestPathTo(goal, false);
  vortan::LogInfo("TestHook_WalkCreature: creature %d from cell (%d, %d) to cell (%d, %d)", c->m_id, from.x, from.y,
                  goal.x / 16, goal.y / 12);
  lua_pushinteger(L, c->m_id);
  return 1;
}

// The party's own searches keep to explored ground: the scene explores
// the whole area first.
int ExploreShownArea(lua_State*) {
  if (CGameArea* area = ShownArea()) area->m_visionMap.ExploreAll();
  return 0;
}

int UpdateShownArea(lua_State*) {
  if (CGameArea* area = ShownArea()) area->Update();
  return 0;
}

int LogCreature(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) {
    vortan::LogWarn("TestHook_LogCreature: no creature %d", id);
    return 0;
  }
  const CPoint cell = c->CurrentCell();
  vortan::LogInfo("Creature %d: cell (%d, %d), sequence %d, %s", id, cell.x, cell.y, c->m_nSequence,
                  c->m_pPath != nullptr ? "walking" : c->m_pSearchRequest != nullptr ? "searching" : "standing");
  return 0;
}

int JoinCreature(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  const bool joined = game != nullptr && vortan::ResolveCreature(id) != nullptr && game->AddCharacterToParty(id, -1);
  vortan::LogInfo("TestHook_JoinCreature: creature %d %s", id, joined ? "joined the party" : "did not join");
  lua_pushboolean(L, joined);
  return 1;
}

int LeaveParty(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  bool overflow = false;
  const bool left = game != nullptr && game->RemoveFromParty(id, overflow, 1);
  vortan::LogInfo("TestHook_LeaveParty: creature %d %s", id, left ? "left the party" : "was not in the party");
  lua_pushboolean(L, left);
  return 1;
}

// The slot the load goes in: a backpack slot the demo creatures leave free.
constexpr int kLoadSlot = 20;

int CarryLoad(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const char* name = luaL_checkstring(L, 2);
  const auto count = static_cast<uint16_t>(luaL_checkinteger(L, 3));
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) {
    vortan::LogWarn("TestHook_CarryLoad: no creature %d", id);
    return 0;
  }
  c->m_equipment[kLoadSlot].reset(
      count != 0 ? new CItemInstance(CResRef(name), count, 0, 0, 0, CItemInstance::kIdentified) : nullptr);
  c->SyncItemFields();
  c->m_bStateChanged = 1;
  c->RefreshState();
  vortan::LogInfo("TestHook_CarryLoad: creature %d carries %u of %d, move scale %d", id, c->GetInventoryWeight(),
                  c->GetWeightAllowance(), c->CurrentMoveScale());
  return 0;
}

int LogPosition(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  if (CGameSprite* c = vortan::ResolveCreature(id))
    vortan::LogInfo("Position %d: (%d, %d)", id, c->m_pos.x, c->m_pos.y);
  return 0;
}


// Hands the creature (-1: the shown area's first) an effect through the
// add-effect message and answers its ID: the opcode,
// a duration in seconds (timing mode 0), a saving-throw type and, when
// given, parameter 1. With `easySaves` the creature's saving throws become
// 1 first, so that any throw is made and shown.
int HandEffect(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const auto opcode = static_cast<uint16_t>(luaL_checkinteger(L, 2));
  const auto seconds = static_cast<uint32_t>(luaL_checkinteger(L, 3));
  const auto saveType = static_cast<uint32_t>(luaL_checkinteger(L, 4));
  const bool easySaves = lua_toboolean(L, 5) != 0;
  const auto param1 = static_cast<uint32_t>(luaL_optinteger(L, 6, 0));
  CGameArea* area = ShownArea();
  CGameSprite* c = id != -1 ? vortan::ResolveCreature(id) : area != nullptr ? FirstCreature(*area) : nullptr;
  CActiveEffect* e = c != nullptr ? vortan::NewEffect(opcode) : nullptr;
  if (e == nullptr) {
    vortan::LogWarn("TestHook_HandEffect: no creature %d or no class for opcode %u", id, unsigned(opcode));
    lua_pushinteger(L, -1);
    return 1;
  }
  if (easySaves) {
    for (int i = 0; i < 5; ++i) {
      c->m_baseStats.SetU8(CCreatureFileHeader::kSaves + i, 1);
      c->GetLiveStats().SetStat(9 + i, 1);
    }
  }
  e->m_timing = CActiveEffect::kTimingSeconds;
  e->m_duration = e->m_originalDuration = seconds;
  e->m_savingThrowType = saveType;
  e->m_param1 = param1;
  e->m_target = 1;
  c->PostMessage(std::make_unique<CNetMessageAddEffect>(c->m_id, std::unique_ptr<CActiveEffect>(e), uint8_t(0)));
  vortan::LogInfo("TestHook_HandEffect: opcode %u to creature %d for %u s", unsigned(opcode), c->m_id,
                  unsigned(seconds));
  lua_pushinteger(L, c->m_id);
  return 1;
}

// Puts the item of that name into the party member's worn slot (0..9) and
// wears it; with no name, takes off what the slot holds and lets it go.
// Answers whether the slot changed.
int WearItem(lua_State* L) {
  const auto member = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const auto slot = static_cast<int32_t>(luaL_checkinteger(L, 2));
  const char* name = luaL_optstring(L, 3, "");
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? game->GetPartyCreature(member) : nullptr;
  bool changed = false;
  if (c != nullptr && slot >= 0 && slot <= 9) {
    if (name[0] != '\0' && !c->m_equipment[slot]) {
      c->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), 0, 0, 0, 0, CItemInstance::kIdentified);
      c->EquipItem(slot, false);
      changed = true;
    } else if (name[0] == '\0' && c->m_equipment[slot]) {
      c->UnequipItem(slot, false);
      c->m_equipment[slot].reset();
      c->SyncItemFields();
      changed = true;
    }
    // As an inventory move ends: the statistics rebuilt with the change.
    if (changed) {
      c->m_bStateChanged = 1;
      c->RefreshState(1);
    }
  }
  vortan::LogInfo("TestHook_WearItem: member %d slot %d %s: %s", member, slot, name[0] != '\0' ? name : "off",
                  changed ? "changed" : "unchanged");
  lua_pushboolean(L, changed ? 1 : 0);
  return 1;
}

// The party member's debug dump into the world's message lines (which log
// every line; not when `quiet`), then one log line of the statistics it
// follows: the class levels, hit points, strength, luck and experience as
// rebuilt. Answers the member's ID and its first class level (nil without
// the member).
int DumpStatistics(lua_State* L) {
  const auto member = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const char* caption = luaL_optstring(L, 2, "");
  const bool quiet = lua_toboolean(L, 3) != 0;
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? game->GetPartyCreature(member) : nullptr;
  if (c == nullptr) {
    vortan::LogWarn("TestHook_DumpStatistics: no member %d", member);
    return 0;
  }
  if (!quiet) c->DebugDump(CString(caption), true);
  const CCreatureStats& s = c->GetLiveStats();
  vortan::LogInfo("Statistics %d (%s): levels %d/%d/%d, hit points %d of %d, strength %d, luck %d, experience %d",
                  member, caption, s.GetStat(34), s.GetStat(68), s.GetStat(69),
                  int32_t(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints))), s.GetStat(1), s.GetStat(36),
                  s.GetStat(32), s.GetStat(44));
  lua_pushinteger(L, c->m_id);
  lua_pushinteger(L, s.GetStat(34));
  return 2;
}

// Logs where the creature's first timed effect of the opcode stands: its
// expiry, or that it is gone, with the game time.
int LogEffect(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const auto opcode = static_cast<uint32_t>(luaL_checkinteger(L, 2));
  CGameSprite* c = vortan::ResolveCreature(id);
  CMerGame* game = vortan::GetGame();
  if (c == nullptr || game == nullptr) return 0;
  const uint32_t now = game->m_worldTimer.m_gameTime;
  if (const CActiveEffect* e = c->TimedEffectList().FindByOpcode(opcode))
    vortan::LogInfo("TestHook_LogEffect: %u at %u: mode %u until %u", unsigned(opcode), unsigned(now),
                    unsigned(e->m_timing), unsigned(e->m_duration));
  else
    vortan::LogInfo("TestHook_LogEffect: %u at %u: gone", unsigned(opcode), unsigned(now));
  return 0;
}

// "opcode(param1)" of every effect in the list, blank-separated.
std::string EffectsOf(CEffectList& list) {
  std::string out;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(list.GetNext(p));
    if (!out.empty()) out += ' ';
    out += std::to_string(e->m_opcode) + "(" + std::to_string(int32_t(e->m_param1)) + ")";
  }
  return out;
}

int LogEffects(lua_State* L) {
  const auto id = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) {
    vortan::LogWarn("TestHook_LogEffects: no creature %d", id);
    return 0;
  }
  vortan::LogInfo("Effects of %d: timed [%s] equipped [%s], hit points %d", id, EffectsOf(c->TimedEffectList()).c_str(),
                  EffectsOf(c->EquippedEffects()).c_str(), int32_t(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints))));
  return 0;
}

// The projectile launches made since the last call, one line each.
int LogLaunches(lua_State*) {
  static size_t logged = 0;
  const std::vector<vortan::ProjectileLaunch>& launches = vortan::ProjectileLaunches();
  if (logged > launches.size()) logged = 0;  // the list was cleared
  for (; logged < launches.size(); ++logged) {
    const vortan::ProjectileLaunch& l = launches[logged];
    std::string opcodes;
    for (uint32_t op : l.opcodes) opcodes += (opcodes.empty() ? "" : " ") + std::to_string(op);
    vortan::LogInfo("Launch %zu: type %u from %d to %d, effects [%s]", logged, unsigned(l.type), l.sourceId,
                    l.targetId, opcodes.c_str());
  }
  return 0;
}

void LogHandOut(int32_t targetId, const CActiveEffect& e) {
  vortan::LogInfo("Effect handed out: opcode %u (%d, %d) from %d to %d", unsigned(e.m_opcode), int32_t(e.m_param1),
                  int32_t(e.m_param2), e.m_sourceId, targetId);
}

int LogHandOuts(lua_State* L) {
  vortan::SetEffectHandOutObserver(lua_toboolean(L, 1) ? LogHandOut : nullptr);
  return 0;
}

// The creature of the shown area with that script name (case-insensitive).
CGameSprite* CreatureNamed(const char* name) {
  CGameArea* area = ShownArea();
  if (area == nullptr) return nullptr;
  for (CObjectIdList* list : {&area->m_layers[0], &area->m_pendingAdd[0]})
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
      CGameSprite* c = vortan::ResolveCreature(list->GetNext(p));
      if (c == nullptr || c->m_pArea != area) continue;
      char script[33] = {};
      std::memcpy(script, c->m_scriptName, 32);
      if (strcasecmp(script, name) == 0) return c;
    }
  return nullptr;
}

// One creature strikes another with an EFF resource: the effect, its
// source the attacker, goes to the victim in an add-effect message that
// runs at once, after the generator was seeded, so the blow's roll is the
// seed's. Logs and answers the victim's hit points after it (nil without
// the creatures or the resource).
int StrikeCreature(lua_State* L) {
  const char* attackerName = luaL_checkstring(L, 1);
  const char* victimName = luaL_checkstring(L, 2);
  const char* resource = luaL_checkstring(L, 3);
  const auto seed = static_cast<uint32_t>(luaL_checkinteger(L, 4));
  CGameSprite* attacker = CreatureNamed(attackerName);
  CGameSprite* victim = CreatureNamed(victimName);
  CEffectRef ref{CResRef(resource)};
  CActiveEffect* e = attacker != nullptr && victim != nullptr ? ref.CreateEffect() : nullptr;
  if (e == nullptr) {
    vortan::LogWarn("TestHook_StrikeCreature: no %s, no %s or no effect %s", attackerName, victimName, resource);
    return 0;
  }
  using F = CCreatureFileHeader;
  const int32_t before = int16_t(victim->m_baseStats.U16(F::kHitPoints));
  e->m_sourceId = attacker->m_id;
  e->m_sourcePoint = attacker->m_pos;
  e->m_targetPoint = victim->m_pos;
  vortan::SeedRand15(seed);
  CNetMessageAddEffect(victim->m_id, std::unique_ptr<CActiveEffect>(e), uint8_t(0)).Run();
  const int32_t after = int16_t(victim->m_baseStats.U16(F::kHitPoints));
  vortan::LogInfo("TestHook_StrikeCreature: %s strikes %s with %s: hit points %d to %d, state 0x%X, General %d",
                  attackerName, victimName, resource, before, after, unsigned(victim->m_baseStats.U32(F::kState)),
                  int(victim->m_liveTypeAI.m_General));
  lua_pushinteger(L, after);
  return 1;
}

// "Allegiance of NAME (ID): EA e, live l, original o, charmed c, listed n":
// the creature's three identity records, its charmed state bit and whether
// it is on the game's list of the party's creatures, so that a scene shows
// a charm taking hold and wearing off. Answers the EA (nil
// without the creature).
int LogAllegiance(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CGameSprite* c = CreatureNamed(name);
  if (c == nullptr) {
    vortan::LogWarn("TestHook_LogAllegiance: no %s", name);
    return 0;
  }
  constexpr uint32_t kCharmed = 0x2000;
  const CMerGame* game = vortan::GetGame();
  vortan::LogInfo("Allegiance of %s (%d): EA %u, live %u, original %u, charmed %d, listed %d", name, c->m_id,
                  unsigned(c->GetEA()), unsigned(c->m_liveSpec.m_EnemyAlly), unsigned(c->m_fileSpec.m_EnemyAlly),
                  (c->m_derivedStats.m_nState & kCharmed) != 0 ? 1 : 0,
                  game != nullptr && game->IsInNpcListA(c->m_id) ? 1 : 0);
  lua_pushinteger(L, c->GetEA());
  return 1;
}

}  // namespace

namespace vortan {

void GiveLivingAttributes(CGameSprite& creature) {
  // Strength, its extra, intelligence, wisdom, dexterity, constitution,
  // charisma: the bytes before the morale.
  constexpr uint16_t kFirst = 0x238, kStrengthExtra = 0x239;
  for (uint16_t offset = kFirst; offset < CCreatureFileHeader::kMorale; ++offset)
    creature.m_baseStats.SetU8(offset, offset == kStrengthExtra ? 0 : 10);
}

void RegisterCreatureTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_WalkCreature", WalkCreature);
  lua_register(L, "TestHook_UpdateShownArea", UpdateShownArea);
  lua_register(L, "TestHook_ExploreShownArea", ExploreShownArea);
  lua_register(L, "TestHook_LogCreature", LogCreature);
  lua_register(L, "TestHook_JoinCreature", JoinCreature);
  lua_register(L, "TestHook_LeaveParty", LeaveParty);
  lua_register(L, "TestHook_CarryLoad", CarryLoad);
  lua_register(L, "TestHook_LogPosition", LogPosition);
  lua_register(L, "TestHook_HandEffect", HandEffect);
  lua_register(L, "TestHook_WearItem", WearItem);
  lua_register(L, "TestHook_DumpStatistics", DumpStatistics);
  lua_register(L, "TestHook_LogEffect", LogEffect);
  lua_register(L, "TestHook_LogEffects", LogEffects);
  lua_register(L, "TestHook_LogLaunches", LogLaunches);
  lua_register(L, "TestHook_LogHandOuts", LogHandOuts);
  lua_register(L, "TestHook_StrikeCreature", StrikeCreature);
  lua_register(L, "TestHook_LogAllegiance", LogAllegiance);
  RegisterCreatureDrawTestHooks(L);
  RegisterCreatureClickTestHooks(L);
}

}  // namespace vortan
