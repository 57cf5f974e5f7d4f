// Sending creatures to other areas and next to objects, the transition requests of a session and the players' synchronisation point.
#include "ai/TravelActions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/PartyMessages.h"
#include "net/NetMessages.h"

namespace vortan::travel {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0;

void Post(CScriptedObject& self, std::unique_ptr<CNetMessage> message) {
  if (auto* c = dynamic_cast<CGameSprite*>(&self)) c->PostMessage(std::move(message));
  else self.PostObjectMessage(std::move(message));
}

void SendToArea(CScriptedObject& self, CAreaObject& target, CString area, const CPoint& point) {
  area.MakeUpper();
  auto message = std::make_unique<CNetMessageMoveToArea>(target.m_id, 0, area, point.x, point.y);
  message->m_callerId = self.m_id;
  Post(self, std::move(message));
}

// The transition request of a session: a creature asks through the game's
// request (the host grants at once, a client asks the host); outside a
// session it does nothing.
void MakeTransitionRequest(CScriptedObject& self, const CPoint& point, int32_t facing, const CString& area,
                           const CString& second) {
  const GameServices services = CurrentGameServices();
  if (!SessionActive(services)) return;
  CMerGame* game = GetGame();
  auto* creature = dynamic_cast<CGameSprite*>(&self);
  if (game == nullptr || creature == nullptr) {
    LogInfo("Travel: a transition request of object %d has no creature to travel", self.m_id);
    return;
  }
  game->RequestAreaTransition(*creature, point.x, point.y, uint16_t(facing), area, second);
}

}  // namespace

void ParseEntryPoint(const char* text, int32_t& x, int32_t& y) {
  x = y = 0;
  if (text == nullptr) return;
  const std::string s(text);
  const size_t dot = s.find('.');
  if (std::sscanf(s.substr(0, dot).c_str(), "%d", &x) != 1) x = 0;
  if (dot == std::string::npos || std::sscanf(s.substr(dot + 1).c_str(), "%d", &y) != 1) y = 0;
}

int16_t EntryAngle(int32_t facing) {
  return int16_t((((int64_t(facing) + 8) * 360) / 16 % 360 + 360) % 360);
}

uint16_t MoveTargetToArea(CScriptedObject& self, CAreaObject* target) {
  if (dynamic_cast<CGameSprite*>(target) == nullptr) return kFailed;
  SendToArea(self, *target, self.m_curAction.m_string1, self.m_curAction.m_point);
  return kDone;
}

uint16_t MoveTargetToObject(CScriptedObject& self, CAreaObject* target) {
  if (dynamic_cast<CGameSprite*>(target) == nullptr) return kFailed;
  CAreaObject* second = self.GetObjectOfType(self.m_curAction.m_target2, CAreaObject::kTypeAnyScripted);
  if (second == nullptr || second->m_pArea == nullptr) return kFailed;
  CGameArea& area = *second->m_pArea;
  CPoint destination = second->m_pos;

  // Action 234 brings the creature in from the edge of the view, at a
  // point from which it can walk straight to the object.
  if (self.m_curAction.m_id == 234 && area.m_pViewport != nullptr) {
    int32_t vx = 0, vy = 0;
    area.m_pViewport->GetViewPosition(vx, vy);
    const CRect port = area.m_pViewport->GetViewportRect();
    const int32_t w = port.right - port.left, h = port.bottom - port.top;
    const CPoint& p = second->m_pos;
    const bool inView = p.x >= vx && p.x < vx + w && p.y >= vy && p.y < vy + h;
    if (inView && std::max(w, h) >= 1) {
      const uint8_t* table = self.GetVisibleTerrainTable();
      bool found = false;
      for (int32_t d = 0; !found && d < std::max(w, h); d += 10) {
        CPoint tries[4];
        int n = 0;
        if (d < w) tries[n++] = CPoint(vx + d, vy), tries[n++] = CPoint(vx + d, vy + h);
        if (d < h) tries[n++] = CPoint(vx, vy + d), tries[n++] = CPoint(vx + w, vy + d);
        for (int i = 0; i < n && !found; ++i)
          if (area.IsStraightPathClear(tries[i], p, table, 5, 0)) {
            destination = tries[i];
            found = true;
          }
      }
    }
  }
  SendToArea(self, *target, CString(area.m_resRef.ToString()), destination);
  return kDone;
}

uint16_t RequestTransition(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  MakeTransitionRequest(self, a.m_point, a.m_number1, a.m_string1, a.m_string2);
  return kDone;
}

uint16_t RequestTransitionToEntry(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  CMerGame* game = GetGame();
  if (game == nullptr) return kDone;
  int32_t x = 0, y = 0;
  const CString cell = game->m_rules.Table(RuleTable::Entries).GetAt(a.m_string2, a.m_string1);
  ParseEntryPoint(cell.GetString(), x, y);
  const bool session = SessionActive(CurrentGameServices());
  const int16_t formation = session ? 6 : int16_t(game->m_nCurrentFormation);
  const std::vector<FormationPair> offsets =
      game->m_selectionGroup.ComputeFormationPoints(formation, EntryAngle(a.m_number1), true);
  auto* creature = dynamic_cast<CGameSprite*>(&self);
  int32_t slot = creature != nullptr && creature->IsPartyMember() ? game->GetPortraitIndex(self.m_id) : 0;
  if (slot < 0) slot = 0;
  // The offsets count cells in thousandths, as the entry actions of
  // creatures take them.
  if (size_t(slot) < offsets.size()) {
    x += (offsets[size_t(slot)].x / 1000) * 16;
    y += (offsets[size_t(slot)].y / 1000) * 12;
  }
  if (session) MakeTransitionRequest(self, CPoint(x, y), a.m_number1, a.m_string1, CString());
  return kDone;
}

uint16_t SynchronizePlayers(CScriptedObject&, CAreaObject*) {
  const GameServices services = CurrentGameServices();
  if (!SessionActive(services) || services.handler == nullptr) return kDone;
  CNetMessageHandler& h = *services.handler;
  if (SessionHost(services)) {
    if (h.m_bSyncRunning == 0 && h.m_bSyncAllReplied == 0) {
      h.ClearMultiplayerSync();
      h.m_bSyncRunning = 1;
      h.SendSaveRequest('5');
      return kFailed;
    }
    if (h.m_bSyncAllReplied != 0) {
      h.ClearMultiplayerSync();
      return kDone;
    }
    return kRunning;
  }
  if (h.m_bSyncRequested == 0) {
    h.m_bSyncRequested = 1;
    h.m_bSyncConfirmed = 0;
    h.RequestMultiplayerSync();
    return kFailed;
  }
  if (h.m_bSyncConfirmed != 0) {
    h.ClearMultiplayerSync();
    return kDone;
  }
  return kRunning;
}

}  // namespace vortan::travel
