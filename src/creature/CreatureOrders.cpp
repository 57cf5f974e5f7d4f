// The recording stand-in of the creature's order services and the installed instance.
#include "creature/CreatureOrders.h"

#include <algorithm>

#include "creature/GameSprite.h"

CRecordingCreatureOrders::State& CRecordingCreatureOrders::Of(const CGameSprite& c) { return states_[c.m_id]; }

uint8_t CRecordingCreatureOrders::GetFacing(const CGameSprite& c) const { return states_[c.m_id].facing; }
int16_t CRecordingCreatureOrders::GetLoadState(const CGameSprite& c) const { return states_[c.m_id].loadState; }
int32_t CRecordingCreatureOrders::GetPersonalSpace(const CGameSprite& c) const {
  return states_[c.m_id].personalSpace;
}
int32_t CRecordingCreatureOrders::GetCurrentActionId(const CGameSprite& c) const {
  return states_[c.m_id].currentAction;
}

ICreatureOrders::ChosenAbility CRecordingCreatureOrders::GetChosenAbility(const CGameSprite& c) const {
  return states_[c.m_id].ability;
}

bool CRecordingCreatureOrders::GetCurrentAction(const CGameSprite& c, CScriptAction& out) const {
  const State& s = states_[c.m_id];
  if (s.currentAction < 0) return false;
  out = s.current;
  out.m_id = uint16_t(s.currentAction);
  return true;
}

bool CRecordingCreatureOrders::GetQueueHead(const CGameSprite& c, CScriptAction& out) const {
  const State& s = states_[c.m_id];
  if (s.queue.empty()) return false;
  out = s.queue.front();
  return true;
}

bool CRecordingCreatureOrders::TakeNextAction(CGameSprite& c) {
  State& s = Of(c);
  if (s.queue.empty()) return false;
  s.current = s.queue.front();
  s.currentAction = s.current.m_id;
  s.queue.pop_front();
  return true;
}

void CRecordingCreatureOrders::ClearActions(CGameSprite& c) {
  State& s = Of(c);
  s.queue.clear();
  s.currentAction = -1;
  s.current = CScriptAction();
}

void CRecordingCreatureOrders::ClearUnmarkedActions(CGameSprite& c) {
  std::deque<CScriptAction>& q = Of(c).queue;
  q.erase(std::remove_if(q.begin(), q.end(), [](const CScriptAction& a) { return (a.m_flags & 1) == 0; }), q.end());
}

void CRecordingCreatureOrders::SetFormationMarker(CGameSprite& c, const CPoint& p, bool on) {
  State& s = Of(c);
  s.marker = p;
  s.markerOn = on;
}

void CRecordingCreatureOrders::PlaySoundSetEvent(CGameSprite& c, int32_t event) {
  Of(c).voices.push_back(event);
  c.PlaySoundSetEvent(event, true, true, false);
}

void CRecordingCreatureOrders::SetSelected(CGameSprite& c, bool on) {
  Of(c).selected = on;
  if (on)
    c.Select();
  else
    c.Deselect();
}

namespace vortan {
namespace {
ICreatureOrders* g_installed = nullptr;
}

CRecordingCreatureOrders& RecordingCreatureOrders() {
  static CRecordingCreatureOrders recording;
  return recording;
}

ICreatureOrders& CreatureOrders() { return g_installed ? *g_installed : RecordingCreatureOrders(); }

void SetCreatureOrders(ICreatureOrders* orders) { g_installed = orders; }

}  // namespace vortan
