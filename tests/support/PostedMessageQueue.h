// A message queue for tests of the posters: it keeps every posted message as posted, whatever its delivery category.
#pragma once

#include <memory>
#include <utility>

#include "net/NetMessages.h"

namespace vortan::testing {

// Keeps each message that Add receives in m_queued, unrouted, so that a
// test reads what the code under test posted (also the categories the real
// queue would send away or delete outside a session); DispatchIncoming runs
// them as the real queue runs what it holds.
class CPostedMessageQueue : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> message, int32_t localOnly = 0) override {
    (void)localOnly;
    if (message == nullptr) return 0;
    ++m_nAdded;
    m_queued.push_back(std::move(message));
    return 1;
  }
};

}  // namespace vortan::testing
