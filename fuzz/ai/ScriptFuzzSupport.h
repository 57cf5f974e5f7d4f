// What the scripted-object fuzz targets share: the queue that runs posted messages between updates and the action statuses an object may hold.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ActionDispatch.h"
#include "area/GameArea.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"

namespace {

// Keeps what the objects post and runs it between updates, as the game's
// queue does for objects controlled here.
class DeferredQueue : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> message, int32_t) override {
    if (m_held.size() < 4096) m_held.push_back(std::move(message));
    return 1;
  }
  void RunHeld() {
    std::vector<std::unique_ptr<CNetMessage>> run;
    run.swap(m_held);
    for (auto& m : run) m->Run();
  }
  std::vector<std::unique_ptr<CNetMessage>> m_held;
};

// What an object's action may hold between updates: still running (either
// form), the no-action record staying current, done or failed. "Ended"
// never outlives the update that answered it.
inline bool KnownStatus(uint16_t status) {
  return status == vortan::kActionRunning || status == vortan::kActionRunningYields ||
         status == vortan::kActionStaysCurrent || status == vortan::kActionDone || status == vortan::kActionFailed;
}

// The fuzz area "FUZZAREA" of 320 x 240 pixels, walkable everywhere, seen
// and explored, loaded in the game's first slot and posting to the queue.
inline std::unique_ptr<CGameArea> MakeFuzzArea(CMerGame* game, CNetMessageQueue* queue) {
  auto area = std::make_unique<CGameArea>(0);
  area->m_resRef = "FUZZAREA";
  area->SetAreaSize(320, 240);
  for (int32_t y = 0; y < area->m_searchMap.m_nHeight; ++y)
    for (int32_t x = 0; x < area->m_searchMap.m_nWidth; ++x) area->m_searchMap.SetTerrainValue(x, y, 1);
  const int32_t cells = area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight;
  for (int32_t i = 0; i < cells; ++i) area->m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
  area->m_bAreaLoaded = 1;
  area->m_pGame = game;
  area->m_pMessageQueue = queue;
  game->m_gameAreas[0] = area.get();
  return area;
}

}  // namespace
