// What the scripted-object fuzz targets share: the queue that runs posted messages between updates and the action statuses an object may hold.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ActionDispatch.h"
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

}  // namespace
