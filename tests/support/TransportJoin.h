// A client transport joins session 2 of the Lua list and creates its player, the other transports pumped meanwhile.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "net/transport/DPWrapper.h"
#include "support/Progress.h"

namespace vortan::testing {

// Joins with `text` and `mode`, polls Open until it answers (within 30 s
// of the processes' progress, `pump` servicing every transport between
// polls), then
// creates the player `name`; answers the ID the host assigned (0 when the
// join failed).
inline int32_t JoinSessionTwo(DPWrapper& c, const char* text, int32_t mode, const char* name,
                              const std::function<void()>& pump) {
  EXPECT_EQ(c.Join(2, text, mode), DPWrapper::kPending);
  int32_t answer = DPWrapper::kPending;
  WaitUntilProgress(
      [&] {
        pump();
        answer = c.Open(2, mode, name);
        return answer != DPWrapper::kPending;
      },
      30000, [](int ms) { usleep(static_cast<useconds_t>(std::min(ms, 5)) * 1000); });
  EXPECT_EQ(answer, DPWrapper::kOk) << name;
  int32_t assigned = 0;
  c.CreatePlayer(assigned, name, nullptr, 0, 0);
  return assigned;
}

}  // namespace vortan::testing
