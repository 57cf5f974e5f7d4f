// The host's polls of the players through the handler's receiver table: whether an area may be unloaded and the end of the game, with forged announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Packet(char type, char subtype, Bytes payload = {}) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
Bytes Name(const std::string& n, Bytes tail = {}) {
  Bytes b{uint8_t(n.size())};
  b.insert(b.end(), n.begin(), n.end());
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// The game whose tear-down is only counted: its areas belong to the test.
class CountingGame : public CMerGame {
 public:
  void DestroyGameWorld() override { ++destroyed; }
  int destroyed = 0;
};

// Hal hosts (slot 0), Ana (slot 1) and Bo (slot 2) join; seen from Hal or
// from Ana. Area "AR0200" is loaded in slot 1 with nobody in it; the party
// stands in "AR0100" (slot 0, shown).
struct Polls {
  explicit Polls(bool host, bool withIdleArea = true) {
    base.session.AddPlayer(1, "Hal", true, 1);
    base.session.AddPlayer(2, "Ana", false, 1);
    base.session.AddPlayer(3, "Bo", false, 1);
    base.session.m_nHostPlayerId = 1;
    base.session.m_nLocalPlayerId = host ? 1 : 2;
    base.SetRole(host ? 1 : 2);
    GameServices s = CurrentGameServices();
    s.game = &game;
    s.queue = &queue;
    SetGameServicesForTest(&s);
    shown.area->m_resRef = CResRef("AR0100");
    shown.area->m_pGame = &game;
    shown.area->m_nPartyPresence = 1;
    game.m_nPartySize = 1;
    game.m_gameAreas[0] = shown.area.get();
    game.SetVisibleAreaIndex(0);
    if (withIdleArea) {
      idle.area->m_resRef = CResRef("AR0200");
      idle.area->m_pGame = &game;
      game.m_gameAreas[1] = idle.area.get();
    }
    base.handler.m_nClientTimeout = 0;
  }
  ~Polls() {
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
    game.m_nPartySize = 0;
  }
  Polls(const Polls&) = delete;
  Polls& operator=(const Polls&) = delete;

  bool Arrive(int32_t slot, const Bytes& p) { return base.handler.Dispatch(slot, p.data(), p.size()); }
  std::vector<std::string> Outgoing(int32_t slot) {
    std::vector<std::string> out;
    for (const CPlayerPacket& p : base.session.Queue(slot).m_outgoing)
      if (p.m_bytes.size() >= 3) out.emplace_back(p.m_bytes.begin() + 1, p.m_bytes.end());
    base.session.Queue(slot).m_outgoing.clear();
    return out;
  }
  std::string Letters() const { return std::string(base.handler.m_unloadPollReplies, base.handler.m_unloadPollReplies + 6); }

  TestServices base;
  CountingGame game;
  AreaBuilder shown{640, 480}, idle{640, 480};
  CPostedMessageQueue queue;
};

std::string Str(const Bytes& b) { return std::string(b.begin() + 1, b.end()); }

TEST(SessionPolls, TheHostAsksEveryClientAndAnyNoRefuses) {
  Polls f(true);
  CNetMessageHandler& h = f.base.handler;
  ASSERT_TRUE(h.StartUnloadPoll("AR0200", 0));
  EXPECT_EQ(f.Letters(), "epp" + std::string(3, 'e'));
  EXPECT_EQ(f.Outgoing(1), std::vector<std::string>{Str(Packet('k', 's', Name("AR0200")))});
  EXPECT_EQ(f.Outgoing(2).size(), 1u);
  EXPECT_FALSE(h.IsUnloadPollComplete());
  // Replies for another area, and from the host's own slot, change nothing.
  EXPECT_FALSE(f.Arrive(1, Packet('k', 'r', Name("AR0300", {'y'}))));
  EXPECT_FALSE(f.Arrive(1, Packet('k', 'r', Name("AR0200", {'y', 'y'}))));
  EXPECT_TRUE(f.Arrive(1, Packet('k', 'r', Name("AR0200", {'y'}))));
  EXPECT_FALSE(h.IsUnloadPollComplete());
  EXPECT_TRUE(f.Arrive(2, Packet('k', 'r', Name("AR0200", {'n'}))));
  EXPECT_TRUE(h.IsUnloadPollComplete());
  EXPECT_FALSE(h.IsUnloadPollUnanimous());
  // Every yes is unanimous; any letter but 'p' counts as answered.
  f.Arrive(2, Packet('k', 'r', Name("AR0200", {'y'})));
  EXPECT_TRUE(h.IsUnloadPollUnanimous());
  f.Arrive(2, Packet('k', 'r', Name("AR0200", {'x'})));
  EXPECT_TRUE(h.IsUnloadPollComplete());
  EXPECT_FALSE(h.IsUnloadPollUnanimous());
  // Asked again, the answers stay; asked anew, they start over.
  h.StartUnloadPoll("AR0200", 1);
  EXPECT_EQ(f.Letters(), "eyx" + std::string(3, 'e'));
  h.StartUnloadPoll("AR0200", 0);
  EXPECT_EQ(f.Letters(), "epp" + std::string(3, 'e'));
  // The result resets the poll; later replies change nothing.
  ASSERT_TRUE(h.SendUnloadPollResult("AR0200", 0));
  EXPECT_EQ(f.Outgoing(2).back(), Str(Packet('k', 'd', Name("AR0200", {0}))));
  EXPECT_EQ(h.m_bUnloadPollActive, 0);
  EXPECT_FALSE(f.Arrive(1, Packet('k', 'r', Name("AR0200", {'y'}))));
  EXPECT_EQ(f.Letters(), std::string(6, 'e'));
}

TEST(SessionPolls, APlayerWhoComesOrGoesEndsTheWaitWithoutAgreement) {
  for (const bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "leaves" : "joins");
    Polls f(true);
    CNetMessageHandler& h = f.base.handler;
    h.StartUnloadPoll("AR0200", 0);
    h.StartClosePoll(0);
    f.Arrive(1, Packet('k', 'r', Name("AR0200", {'y'})));
    if (leave) f.base.session.RemovePlayer(3, true);
    else f.base.session.AddPlayer(4, "Cy", false, 1);
    EXPECT_TRUE(h.IsUnloadPollComplete());
    EXPECT_FALSE(h.IsUnloadPollUnanimous());
    EXPECT_TRUE(h.IsClosePollComplete());
  }
  // Alone, the host has its answer at once.
  Polls alone(true);
  alone.base.session.RemovePlayer(2, true);
  alone.base.session.RemovePlayer(3, true);
  alone.base.handler.StartUnloadPoll("AR0200", 0);
  EXPECT_TRUE(alone.base.handler.IsUnloadPollComplete());
  EXPECT_TRUE(alone.base.handler.IsUnloadPollUnanimous());
}

// A client agrees only for an area it holds and could give up itself.
TEST(SessionPolls, AClientAgreesOnlyToGiveUpAnIdleAreaItHolds) {
  const struct {
    const char* area;
    bool partyThere;
    char reply;
  } cases[] = {{"AR0200", false, 'y'}, {"AR0200", true, 'n'}, {"AR0100", false, 'n'}, {"AR0900", false, 'n'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    Polls f(false);
    f.idle.area->m_bUnloadRefused = 1;
    if (c.partyThere) {
      f.idle.area->m_nPartyPresence = 1;
    }
    EXPECT_TRUE(f.Arrive(0, Packet('k', 's', Name(c.area))));
    EXPECT_EQ(f.Outgoing(0), std::vector<std::string>{Str(Packet('k', 'r', Name(c.area, {uint8_t(c.reply)})))});
    EXPECT_EQ(f.idle.area->m_bUnloadRefused, c.reply == 'y' ? 0 : 1);
  }
  // The area the game keeps by name stays too.
  Polls listed(false);
  listed.game.m_keptAreaName = CResRef("AR0200");
  listed.Arrive(0, Packet('k', 's', Name("AR0200")));
  EXPECT_EQ(listed.Outgoing(0).back().back(), 'n');
}

TEST(SessionPolls, TheHostsResultUnloadsOrMarksTheClientsArea) {
  {
    Polls f(false);
    EXPECT_TRUE(f.Arrive(0, Packet('k', 'd', Name("AR0200", {0}))));
    EXPECT_EQ(f.idle.area->m_bUnloadRefused, 1);
    EXPECT_EQ(f.game.m_gameAreas[1], f.idle.area.get());
    EXPECT_TRUE(f.Arrive(0, Packet('k', 'd', Name("AR0200", {1}))));
    EXPECT_EQ(f.game.m_gameAreas[1], nullptr);
    if (f.game.m_gameAreas[1] == nullptr) (void)f.idle.area.release();  // the game deleted it
  }
  // Forged: from another client, or the wrong size.
  Polls f(false);
  EXPECT_FALSE(f.Arrive(2, Packet('k', 'd', Name("AR0200", {1}))));
  EXPECT_FALSE(f.Arrive(2, Packet('k', 's', Name("AR0200"))));
  EXPECT_FALSE(f.Arrive(0, Packet('k', 'd', Name("AR0200"))));
  EXPECT_FALSE(f.Arrive(0, Packet('k', 's', Bytes{9, 'A'})));
  EXPECT_EQ(f.game.m_gameAreas[1], f.idle.area.get());
  EXPECT_TRUE(f.Outgoing(0).empty());
}

TEST(SessionPolls, TheEndOfTheGameIsAnsweredAndTakesTheClientOutOfTheSession) {
  {
    Polls host(true);
    CNetMessageHandler& h = host.base.handler;
    EXPECT_FALSE(host.Arrive(1, Packet('c', 'r', {'y'})));  // no poll runs
    ASSERT_TRUE(h.StartClosePoll(0));
    EXPECT_EQ(host.Outgoing(2), std::vector<std::string>{"cs"});
    EXPECT_FALSE(host.Arrive(1, Packet('c', 'r')));
    EXPECT_TRUE(host.Arrive(1, Packet('c', 'r', {'y'})));
    EXPECT_FALSE(h.IsClosePollComplete());
    EXPECT_TRUE(host.Arrive(2, Packet('c', 'r', {'n'})));
    EXPECT_TRUE(h.IsClosePollComplete());
    h.SendClosePollResult(1);
    EXPECT_EQ(host.Outgoing(1).back(), Str(Packet('c', 'd', {1})));
  }
  {
    // A forged end from another client changes nothing.
    Polls client(false);
    EXPECT_FALSE(client.Arrive(2, Packet('c', 's')));
    EXPECT_TRUE(client.base.session.m_bSessionActive);
    EXPECT_EQ(client.game.destroyed, 0);
    EXPECT_TRUE(client.Outgoing(0).empty());
    EXPECT_TRUE(client.base.handler.IsClosePollComplete());
  }
  for (const bool hostReachedTheCredits : {false, true}) {
    SCOPED_TRACE(hostReachedTheCredits ? "the host's step came" : "no step");
    Polls client(false);
    int credits = 0;
    client.base.handler.m_requestEndCredits = [&credits] { ++credits; };
    if (hostReachedTheCredits) {
      CPlayerPacket step;
      step.m_nSender = 1;
      step.m_bytes = Packet('S', 'R', {'6'});
      client.base.session.Queue(0).m_received.push_back(step);
    }
    EXPECT_TRUE(client.Arrive(0, Packet('c', 's')));
    const std::vector<std::string>& sent = client.base.handler.m_sent;
    EXPECT_NE(std::find(sent.begin(), sent.end(), "close poll reply y"), sent.end());
    EXPECT_EQ(credits, hostReachedTheCredits ? 1 : 0);
    EXPECT_EQ(client.game.destroyed, 1);
    EXPECT_FALSE(client.base.session.m_bSessionActive);
  }
}

}  // namespace
}  // namespace vortan::testing
