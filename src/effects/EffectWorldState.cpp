// Effects that change state outside the creature's statistics: variables, the cutscene, the time stop, the area map, map notes, the view shake, an area's table, the weather and a countdown (opcodes 231..365).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "area/AreaWeatherFacts.h"
#include "area/GameArea.h"
#include "area/weather/AreaWeather.h"
#include "creature/GameSprite.h"
#include "effects/EffectShared_local.h"
#include "effects/EffectUpperRange_local.h"
#include "framework/core/Log.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "game/GameStateMessages.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/TimerWorld.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSetVariable.h"
#include "net/messages/PendingMessages.h"

namespace {

uint32_t Now() { return vortan::GetWorldTimer().m_gameTime; }

// The ticks the effect has left by its duration field.
uint32_t TicksLeft(const CActiveEffect& e) { return e.m_duration - Now(); }

// One name part: the bytes of the 8-byte field up to its first zero byte,
// never past the field (a full field has no terminator).
void AppendPart(std::string& name, const CResRef& part) {
  const uint8_t* bytes = part.GetResRef();
  for (int i = 0; i < CResRef::kSize && bytes[i] != 0; ++i) name.push_back(char(bytes[i]));
}

// The variable name of opcodes 265 and 309: the three resources joined.
std::string VariableName(const CActiveEffect& e) {
  std::string name;
  AppendPart(name, e.m_resource);
  AppendPart(name, e.m_resource2);
  AppendPart(name, e.m_resource3);
  return name;
}

// A variable that does not exist yet is made at once with value P, so the
// message that follows finds it (and always sets it); one that exists gets
// the message with the mode byte from parameter 2.
void SetVariable(CActiveEffect& e, CGameSprite& creature, CGameVariableTable& table, const char* scope) {
  const std::string name = VariableName(e);
  uint8_t flag = uint8_t(e.m_param2 & 0xFF);
  if (table.FindVariable(name) == nullptr) {
    CGameVariable record;
    record.SetName(name);
    record.m_intValue = int32_t(e.m_param1);
    table.SetVariable(record);
    flag = 0;
  }
  creature.PostMessage(std::make_unique<CNetMessageSetVariable>(scope, name, int32_t(e.m_param1), flag, creature.m_id,
                                                                creature.m_id));
}

}  // namespace

uint32_t CEffect265::ApplyEffect(CGameSprite& creature) {
  if (CMerGame* game = vortan::GetGame()) SetVariable(*this, creature, game->m_variables, "GLOBAL");
  m_bSpent = true;
  return 1;
}

uint32_t CEffect309::ApplyEffect(CGameSprite& creature) {
  if (creature.m_pLocalVariables == nullptr) creature.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  SetVariable(*this, creature, *creature.m_pLocalVariables, "LOCALS");
  m_bSpent = true;
  return 1;
}

uint32_t CEffect298::ApplyEffect(CGameSprite& creature) {
  m_bSpent = true;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 1;
  const int32_t mode = game->m_nInteractionMode;
  if (mode == CMerGame::kModeCutscene || mode == CMerGame::kModeCutscene2) return 1;
  game->StoreLocations(1);
  creature.PostMessage(std::make_unique<CNetMessageCutsceneMode>(1, creature.m_id, creature.m_id));
  CScriptAction action(120, CPoint(0, 0), 0, 0);
  action.m_string1 = CString("cut250a");
  action.m_flags |= 1;
  const int32_t leader = game->GetGroupLeaderId();
  creature.PostMessage(std::make_unique<CNetMessageAddAction>(leader, leader, action));
  return 1;
}

uint32_t CEffect231::ApplyEffect(CGameSprite& creature) {
  creature.PostMessage(std::make_unique<CNetMessageTimeStop>(TicksLeft(*this), creature.m_id, creature.m_id));
  m_bSpent = true;
  return 1;
}

uint32_t CEffect269::ApplyEffect(CGameSprite& creature) {
  const int8_t x = int8_t(m_param1 & 0xFF);
  const int8_t y = m_param2 == 1 ? int8_t(-x) : x;
  creature.PostMessage(std::make_unique<CNetMessageScreenShake>(creature.m_id, creature.m_id,
                                                                uint16_t(TicksLeft(*this) & 0xFFFF), x, y, 1));
  m_bSpent = true;
  return 1;
}

uint32_t CEffect273::ApplyEffect(CGameSprite& creature) {
  if (creature.m_pArea != nullptr)
    creature.PostMessage(std::make_unique<CNetMessageAreaTable>(creature.m_pArea->m_resRef, m_resource, -1, -1));
  m_bSpent = true;
  return 1;
}

uint32_t CEffect239::ApplyEffect(CGameSprite& creature) {
  if (creature.m_pArea != nullptr)
    vortan::ScreenHooks(vortan::CurrentGameServices())
        .StartMapTarget(creature.m_id, TicksLeft(*this), uint8_t(m_param2 & 0xFF));
  m_bSpent = true;
  return 1;
}

uint32_t CEffect253::ApplyEffect(CGameSprite& creature) {
  if (creature.m_pArea != nullptr)
    creature.m_pArea->m_mapNotes.AddNoteText(m_param1, uint8_t(m_param2 & 0xFF), m_targetPoint.x, m_targetPoint.y, 1);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect254::ApplyEffect(CGameSprite& creature) {
  if (creature.m_pArea != nullptr)
    creature.m_pArea->m_mapNotes.RemoveNoteText(m_param1, m_targetPoint.x, m_targetPoint.y);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect320::ApplyEffect(CGameSprite& creature) {
  (void)creature;
  CMerGame* game = vortan::GetGame();
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  CGameArea* shown = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (shown == nullptr || world == nullptr || world->m_pWeather == nullptr || (shown->m_areaFlags & 1) == 0) return 1;
  const WeatherAreaFacts facts = WeatherFactsOf(shown);
  world->m_pWeather->SetWeather(&facts, world->m_pWeatherView, Now(), uint8_t(m_param1 & 0xFF));
  return 1;
}

uint32_t CEffect322::ApplyEffect(CGameSprite& creature) {
  (void)creature;
  return 0;
}

uint32_t CEffect365::ApplyEffect(CGameSprite& creature) {
  creature.m_nEffectCountdown =
      m_timing == kTimingPermanent ? 0x7FFFFFFF : int32_t(TicksLeft(*this)) / 15;
  uint32_t flags = 0;
  if (m_param2 != 0) flags |= 1;
  if (m_param1 != 0) flags |= 2;
  if (m_special != 0) flags |= 4;
  creature.m_nEffectCountdownFlags = flags;
  return 1;
}

void CEffect365::OnRemove(CGameSprite& creature) {
  creature.m_nEffectCountdown = 0;
  creature.m_nEffectCountdownFlags = 0;
}
