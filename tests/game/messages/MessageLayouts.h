// The round trip and truncation check of a table of generated game-message payloads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "net/messages/MessageFactory.h"
#include "MessageWorld.h"

namespace vortan::testing {

// How the factory's class reads a generated case: back to the same bytes,
// taken with a change (an unknown target, a letter case), or refused.
enum Read { kRoundTrip, kTaken, kRefused };
struct Case {
  const char* name;
  uint8_t subtype;
  Read read;
};

// Each accepted case of the generator command, read by the factory's class,
// writes the same bytes again when it round-trips (with `takenLosesTarget`,
// a taken case comes back without its target, -1); every shorter prefix of
// an accepted case is refused.
inline void CheckLayoutCases(std::span<const Case> cases, const std::string& command, bool takenLosesTarget = false) {
  for (const Case& c : cases) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    ASSERT_NE(m, nullptr) << c.name;
    const Bytes payload = Payload(c.name, command);
    ASSERT_FALSE(payload.empty()) << c.name;
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, payload)), c.read != kRefused) << c.name;
    if (c.read == kRoundTrip) {
      EXPECT_EQ(Hex(Marshalled(*m), 200), Hex(payload, 200)) << c.name;
    }
    if (c.read == kTaken && takenLosesTarget) {
      EXPECT_EQ(m->m_targetId, -1) << c.name;
    }
    if (c.read == kRefused) continue;
    for (size_t n = 0; n < payload.size(); ++n) {
      std::unique_ptr<CNetMessage> cut = CreateGameMessage(c.subtype);
      EXPECT_FALSE(cut->Unmarshal(Packet(c.subtype, Bytes(payload.begin(), payload.begin() + std::ptrdiff_t(n)))))
          << c.name << " cut to " << n;
    }
  }
}

}  // namespace vortan::testing
