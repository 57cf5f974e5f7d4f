// The message queue's routing: every delivery category in every session situation, with and without the local-only flag; each message freed exactly once.
#include <gtest/gtest.h>

#include <string>

#include "QueueWorld.h"
#include "support/LogCapture.h"
#include "area/AreaTestSupport.h"
#include "game/messages/MessageWorld.h"

namespace vortan::testing {
namespace {

// Where the target stands.
enum class Situation {
  kNoSession,    // outside a session (the target exists)
  kHere,         // owned by this machine
  kElsewhere,    // owned by player three
  kMissing,      // not registered
  kNoTargetId,   // target ID -1
  kGoneToHost,   // owner left; the host "one" takes it
  kGoneNoHost,   // owner left and no slot holds a host
  kGoneOnHost,   // owner left and this machine hosts
  kAreaOwner,    // owner is a loaded area's own owner ID
  kHeld,         // owned here, its broadcasts held
};

const char* Name(Situation s) {
  switch (s) {
    case Situation::kNoSession: return "no session";
    case Situation::kHere: return "controlled here";
    case Situation::kElsewhere: return "elsewhere";
    case Situation::kMissing: return "target missing";
    case Situation::kNoTargetId: return "target -1";
    case Situation::kGoneToHost: return "controller gone, host";
    case Situation::kGoneNoHost: return "controller gone, no host";
    case Situation::kGoneOnHost: return "controller gone, on the host";
    case Situation::kAreaOwner: return "loaded area's owner";
    case Situation::kHeld: return "broadcast held";
  }
  return "?";
}

// What became of one posted message: ran here or not, and what went out
// ("" nothing, "all" a broadcast, else the addressee's name).
struct Outcome {
  bool ran;
  const char* sent;
  int32_t result;
};

constexpr int32_t kAreaOwnerId = 50;

struct Row {
  Situation situation;
  // Per category 1..6, the local-only flag clear.
  Outcome byCategory[6];
};

// Category:             1                         2                 3                   4                 5                   6
const Row kRows[] = {
    {Situation::kNoSession, {{true, "", 0}, {true, "", 0}, {false, "", 0}, {true, "", 0}, {false, "", 0}, {true, "", 1}}},
    {Situation::kHere, {{true, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kElsewhere, {{false, "three", 0}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kMissing, {{false, "", -1}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kNoTargetId, {{false, "", -1}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kGoneToHost, {{false, "one", 0}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kGoneNoHost, {{false, "", -1}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    // The send to this machine's own player fails: the message runs here.
    {Situation::kGoneOnHost, {{true, "two", 0}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kAreaOwner, {{false, "", -1}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
    {Situation::kHeld, {{true, "", 0}, {true, "", 0}, {false, "", 0}, {true, "all", 0}, {false, "all", 0}, {true, "", 1}}},
};

// Sets the world up for the situation; the target ID to post to.
int32_t Prepare(QueueWorld& w, Situation s, AreaBuilder& area) {
  switch (s) {
    case Situation::kNoSession:
      w.session.m_bSessionActive = 0;
      return w.Object(0)->m_id;
    case Situation::kHere: return w.Object(kLocal)->m_id;
    case Situation::kElsewhere: return w.Object(kThird)->m_id;
    case Situation::kMissing: return 0x7F000001;
    case Situation::kNoTargetId: return -1;
    case Situation::kGoneToHost: return w.Object(kGone)->m_id;
    case Situation::kGoneNoHost:
      w.session.NoHost();
      return w.Object(kGone)->m_id;
    case Situation::kGoneOnHost:
      w.session.LocalHosts();
      return w.Object(kGone)->m_id;
    case Situation::kAreaOwner:
      area.area->m_nLoadingPlayer = kAreaOwnerId;
      w.game.m_gameAreas[0] = area.area.get();
      return w.Object(kAreaOwnerId)->m_id;
    case Situation::kHeld: {
      CAreaObject* o = w.Object(kLocal);
      o->m_bBroadcastHold = 1;
      return o->m_id;
    }
  }
  return -1;
}

TEST(MessageQueueRouting, EveryCategoryInEverySituationWithAndWithoutTheLocalOnlyFlag) {
  for (const Row& row : kRows) {
    for (int32_t category = 1; category <= 6; ++category) {
      for (int32_t localOnly = 0; localOnly <= 1; ++localOnly) {
        const std::string what = std::string(Name(row.situation)) + ", category " + std::to_string(category) +
                                 (localOnly ? ", local only" : "");
        AreaBuilder area{64, 48};
        {
          QueueWorld w;
          const int32_t target = Prepare(w, row.situation, area);
          Outcome want = row.byCategory[category - 1];
          if (localOnly) {
            // Off the network: queued to run here, or (3 and 5) deleted.
            const bool runs = category != 3 && category != 5;
            want = {runs, "", 1};
          }
          EXPECT_EQ(w.queue.Add(std::make_unique<CountedMessage>(category, target), localOnly), want.result) << what;
          // Nothing runs inside Add.
          EXPECT_TRUE(Counts().runs.empty()) << what;
          w.queue.DispatchIncoming();
          EXPECT_EQ(Counts().runs.size(), want.ran ? 1u : 0u) << what;
          EXPECT_TRUE(w.queue.m_queued.empty()) << what;
          const std::string sent = want.sent;
          if (sent.empty()) {
            EXPECT_TRUE(w.session.sent.empty()) << what;
          } else {
            ASSERT_EQ(w.session.sent.size(), 1u) << what;
            const SentPacket& p = w.session.sent[0];
            EXPECT_EQ(p.name, sent == "all" ? "" : sent) << what;
            EXPECT_EQ(p.flags, sent == "all" ? 0x300u : 0x200u) << what;
            EXPECT_EQ(p.kind, 'C') << what;
            EXPECT_EQ(p.subtype, CountedMessage::kSubtype) << what;
            EXPECT_EQ(p.payload, (std::vector<uint8_t>{7, 8, 9})) << what;
          }
          EXPECT_TRUE(Counts().AllFreedOnce()) << what;
          w.game.m_gameAreas[0] = nullptr;
        }
      }
    }
  }
}

TEST(MessageQueueRouting, AnEmptyPayloadSendsNothingAndCategoryOneIsDeleted) {
  struct Case {
    int32_t owner, category;
    bool ran;
    int32_t result;
  } cases[] = {
      {kThird, 1, false, 0},  // would go to three: deleted
      {kLocal, 2, true, 0},   // would broadcast: still runs here
      {kLocal, 3, false, 0},
      {kThird, 4, true, 0},
      {kThird, 5, false, 0},
  };
  for (const Case& c : cases) {
    QueueWorld w;
    const int32_t target = w.Object(c.owner)->m_id;
    EXPECT_EQ(w.queue.Add(std::make_unique<CountedMessage>(c.category, target, true)), c.result) << c.category;
    w.queue.DispatchIncoming();
    EXPECT_TRUE(w.session.sent.empty()) << c.category;
    EXPECT_EQ(Counts().runs.size(), c.ran ? 1u : 0u) << c.category;
    EXPECT_TRUE(Counts().AllFreedOnce()) << c.category;
  }
}

TEST(MessageQueueRouting, QueuedMessagesRunInOrderAtTheNextDispatchAndDeleteAllDropsThem) {
  QueueWorld w;
  w.session.m_bSessionActive = 0;
  const int32_t target = w.Object(0)->m_id;
  for (int32_t category : {6, 4, 1, 2, 6}) w.queue.Add(std::make_unique<CountedMessage>(category, target));
  EXPECT_EQ(w.queue.m_queued.size(), 5u);
  w.queue.DispatchIncoming();
  EXPECT_EQ(CountedMessage::order, (std::vector<int>{0, 1, 2, 3, 4}));

  // Deleted without running: the world's tear-down, and the queue's end.
  w.queue.Add(std::make_unique<CountedMessage>(6, target));
  w.queue.Add(std::make_unique<CountedMessage>(1, target));
  w.queue.DeleteAll();
  w.queue.DispatchIncoming();
  {
    CNetMessageQueue other;
    other.Add(std::make_unique<CountedMessage>(6, target));
  }
  EXPECT_EQ(Counts().runs.size(), 5u);
  EXPECT_TRUE(Counts().AllFreedOnce());
}

TEST(MessageQueueRouting, TheGameWorldsTearDownDeletesQueuedMessages) {
  QueueWorld w;
  w.session.m_bSessionActive = 0;
  w.queue.Add(std::make_unique<CountedMessage>(6, -1));
  w.game.DestroyGameWorld();
  EXPECT_TRUE(w.queue.m_queued.empty());
  EXPECT_TRUE(Counts().runs.empty());
  EXPECT_TRUE(Counts().AllFreedOnce());
}

TEST(MessageQueueRouting, TheKeepAliveIsBroadcastWithItsTwelveBytesAndNotRunHere) {
  QueueWorld w;
  EXPECT_EQ(w.queue.Add(std::make_unique<CNetMessageKeepAlive>(-1, -1)), 0);
  EXPECT_TRUE(w.queue.m_queued.empty());
  ASSERT_EQ(w.session.sent.size(), 1u);
  const SentPacket& p = w.session.sent[0];
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.flags, 0x300u);
  EXPECT_EQ(p.subtype, 145);
  EXPECT_EQ(p.payload, Payload("keepalive"));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// With the message-time option, a sent game message and the same bytes
// received name each other by one hash; without it nothing is logged.
TEST(MessageQueueRouting, MessageTimesNameASendAndItsReceiptByOneHash) {
  QueueWorld w;
  LogCapture log;
  w.queue.Add(std::make_unique<CNetMessageKeepAlive>(-1, -1));
  EXPECT_FALSE(log.Has("Message sent"));
  w.queue.m_bLogMessageTimes = 1;
  w.queue.Add(std::make_unique<CNetMessageKeepAlive>(-1, -1));
  ASSERT_EQ(w.session.sent.size(), 2u);
  std::vector<uint8_t> packet = {0xFF, 'C', 145};
  packet.insert(packet.end(), w.session.sent[1].payload.begin(), w.session.sent[1].payload.end());
  w.session.inbox.push_back({packet, 0});  // the same bytes from the host
  packet[4] ^= 1;                          // and other bytes
  w.session.inbox.push_back({packet, 0});
  w.queue.DispatchIncoming();
  ASSERT_EQ(log.Count("Message sent C/145 #"), 1);
  ASSERT_EQ(log.Count("Message received C/145 #", "from player 1 at "), 2);
  const auto hashOf = [&](const std::string& key, int n) {
    for (const std::string& line : log.lines)
      if (line.find(key) != std::string::npos && n-- == 0) return line.substr(line.find('#'), 9);
    return std::string();
  };
  EXPECT_EQ(hashOf("Message received", 0), hashOf("Message sent", 0));
  EXPECT_NE(hashOf("Message received", 1), hashOf("Message sent", 0));
}

}  // namespace
}  // namespace vortan::testing
