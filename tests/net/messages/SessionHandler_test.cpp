// The session packet handler's core and the rest of the incoming dispatch: chat both ways, departed players, picking awaited packets, the letter table and the loaded-player gate.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// A session of three players seen from player 1 ("Ana", the host), the
// handler with its chat log, installed as the services.
struct HandlerWorld {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CMerGame game;
  GameServices services;
  std::vector<std::pair<std::string, std::string>> chat;
  explicit HandlerWorld(const char* first = "Ana", const char* second = "Bo", const char* third = "Cy") {
    session.m_bSessionActive = 1;
    session.m_bHosting = 1;
    session.m_nLocalPlayerId = 1;
    session.AddPlayer(1, first, true, 1);
    session.AddPlayer(2, second, false, 1);
    session.AddPlayer(3, third, false, 1);
    handler.m_chatSink = [this](const std::string& n, const std::string& t) { chat.emplace_back(n, t); };
    services.session = &session;
    services.handler = &handler;
    services.queue = &queue;
    services.game = &game;
    SetGameServicesForTest(&services);
  }
  ~HandlerWorld() { SetGameServicesForTest(nullptr); }
  HandlerWorld(const HandlerWorld&) = delete;
  HandlerWorld& operator=(const HandlerWorld&) = delete;
  // A packet arriving from a slot, as the transport's pump would file it.
  void Arrive(int32_t slot, std::vector<uint8_t> bytes) {
    CPlayerPacket p;
    p.m_nSender = session.GetPlayerId(slot);
    p.m_nReceiver = 1;
    p.m_bytes = std::move(bytes);
    session.Queue(slot).m_received.push_back(std::move(p));
  }
};

std::vector<uint8_t> Chat(const std::string& name, const std::string& text) {
  std::vector<uint8_t> b{uint8_t(name.size())};
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(uint8_t(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

TEST(SessionHandler, ChatOutsideASessionAnswersLocallyAndSendsNothing) {
  CNetMessageHandler handler;
  std::vector<std::string> lines;
  handler.m_chatSink = [&](const std::string& n, const std::string& t) { lines.push_back(n + "|" + t); };
  EXPECT_TRUE(handler.SendChatMessage("hello", false));
  EXPECT_EQ(lines, (std::vector<std::string>{"|You talking to me?"}));
  EXPECT_FALSE(handler.OnChatMessage(0, Chat("Bo", "x").data(), 4));
}

// A name and ':' whisper to that player alone; any other text goes to
// everybody whole (slots not yet in use included).
TEST(SessionHandler, ChatWhispersToANamedPlayerAndOtherwiseToEverybody) {
  const struct {
    const char* text;
    bool noName;
    const char* shown;
    const char* body;
    bool toBo, toCy;
  } cases[] = {
      {"Bo:meet me", false, "^0xFFFFFFFF[Ana->Bo]^-", "meet me", true, false},
      {"Zed:hello", false, "Ana", "Zed:hello", true, true},
      {"hello", true, "", "hello", true, true},
      {":x", false, "Ana", ":x", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    HandlerWorld w;
    w.session.m_slots[2].inUse = 0;  // Cy is still joining
    ASSERT_TRUE(w.handler.SendChatMessage(c.text, c.noName));
    ASSERT_EQ(w.chat.size(), 1u);
    EXPECT_EQ(w.chat[0].first, c.shown);
    EXPECT_EQ(w.chat[0].second, c.body);
    auto& bo = w.session.Queue(1).m_outgoing;
    auto& cy = w.session.Queue(2).m_outgoing;
    EXPECT_EQ(bo.size(), c.toBo ? 1u : 0u);
    EXPECT_EQ(cy.size(), c.toCy ? 1u : 0u);
    EXPECT_TRUE(w.session.Queue(0).m_outgoing.empty());
    if (!bo.empty()) {
      EXPECT_EQ(bo[0].m_bytes, Chat(c.shown, c.body));  // no 0xFF header
      EXPECT_NE(bo[0].m_nFlags & CMultiplayerSession::kSendReliable, 0u);
    }
  }
}

// A player speaks only for itself: its own name, none, or its whisper form
// are shown as sent; any other name becomes the sending slot's.
TEST(SessionHandler, ReceivedChatShowsTheSendersOwnNameAndDropsCutPackets) {
  HandlerWorld w;
  const struct {
    std::string name, shown;
  } cases[] = {{"Bo", "Bo"}, {"", ""}, {"^0xFFFFFFFF[Bo->Ana]^-", "^0xFFFFFFFF[Bo->Ana]^-"}, {"Cy", "Bo"},
               {"^0xFFFFFFFF[Cy->Ana]^-", "Bo"}, {"Bob", "Bo"}};
  for (const auto& c : cases) {
    w.chat.clear();
    const std::vector<uint8_t> p = Chat(c.name, "hi");
    EXPECT_TRUE(w.handler.OnChatMessage(1, p.data(), p.size()));
    ASSERT_EQ(w.chat.size(), 1u) << c.name;
    EXPECT_EQ(w.chat[0].first, c.shown) << c.name;
  }
  const std::vector<uint8_t> whole = Chat("Bo", "hi");
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    w.chat.clear();
    w.handler.OnChatMessage(1, whole.data(), cut);
    EXPECT_TRUE(w.chat.empty()) << cut;
  }
}

// The generator's chat lines and lettered packet (written apart from the
// engine) dispatched from their slots, as the session fuzzer's seeds are:
// the first byte holds the role (bit 7 host) and the slot plus one.
TEST(SessionHandler, TheGeneratorsChatSeedsShowAsTheirSendersSlotsSay) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"chat-seeds", dir.str()}), 0);
  const struct {
    const char* file;
    std::string shown, text;  // shown empty: no chat line
  } cases[] = {{"gen_chat_plain", "Ann", "hello"},
               {"gen_chat_whisper", "^0xFFFFFFFF[Bo->Ann]^-", "psst"},
               {"gen_chat_forged", "Ann", "not me"},
               {"gen_lettered", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    HandlerWorld w("Hal", "Ann", "Bo");
    std::ifstream in(dir.str() + "/" + c.file, std::ios::binary);
    const std::vector<uint8_t> seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(seed.size(), 2u);
    w.session.m_bHosting = (seed[0] & 0x80) != 0 ? 1 : 0;
    w.session.m_nLocalPlayerId = w.session.m_bHosting ? 1 : 2;
    const int32_t slot = int32_t(seed[0] & 0x7F) % 7 - 1;
    w.queue.DispatchPacket(std::span<const uint8_t>(seed.data() + 1, seed.size() - 1), slot);
    if (c.shown.empty()) {
      EXPECT_TRUE(w.chat.empty());
      continue;
    }
    ASSERT_EQ(w.chat.size(), 1u);
    EXPECT_EQ(w.chat[0].first, c.shown);
    EXPECT_EQ(w.chat[0].second, c.text);
  }
}

TEST(SessionHandler, DepartedPlayersKeepSixAndAreTakenOverOnce) {
  CNetMessageHandler handler;
  for (int32_t id = 1; id <= 7; ++id) EXPECT_EQ(handler.AddDepartedPlayer(id), 1);
  EXPECT_EQ(handler.m_departedPlayerIds[5], 6);
  EXPECT_EQ(handler.m_bDepartedPending, 1);
  EXPECT_EQ(handler.ProcessDepartedPlayers(), 1);
  for (int32_t id : handler.m_departedPlayerIds) EXPECT_EQ(id, 0);
  EXPECT_EQ(handler.m_bDepartedPending, 0);
}

// One pass of servicing answers the first waiting request of each pair
// (lowest slot first); a pair only a slot without a player holds is not
// found.
TEST(SessionHandler, ServicingTakesOneRequestPerPairPerPass) {
  HandlerWorld w;
  w.Arrive(2, {0xFF, 'R', 'D', 1});
  w.Arrive(1, {0xFF, 'R', 'D', 2});
  w.Arrive(1, {0xFF, 'N', 'A'});
  w.handler.ServiceBlockingRequests();
  EXPECT_EQ(w.handler.m_nNullReceived, 1u);
  EXPECT_FALSE(w.session.HasMessageFrom("Bo", 'R', 'D'));
  EXPECT_TRUE(w.session.HasMessageFrom("Cy", 'R', 'D'));
  EXPECT_TRUE(w.session.HasMessageFrom("Bo", 'N', 'A'));
  EXPECT_EQ(w.handler.m_bServicingRequests, 0);
  w.handler.ServiceBlockingRequests();
  EXPECT_EQ(w.handler.m_nNullReceived, 2u);
  EXPECT_FALSE(w.session.HasMessageFrom("Cy", 'R', 'D'));

  w.session.m_slots[1].id = 0;
  w.Arrive(1, {0xFF, 'X', 'R'});
  int32_t slot = -1;
  std::vector<uint8_t> packet;
  EXPECT_FALSE(w.handler.ReceiveSpecific('X', 'R', slot, packet));
  w.Arrive(2, {0xFF, 'X', 'R', 5});
  ASSERT_TRUE(w.handler.ReceiveSpecific('X', 'R', slot, packet));
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(packet.back(), 5);
}

TEST(SessionHandler, LetterTableKnowsEachFamilysSubtypesOnly) {
  const struct {
    uint8_t type, subtype;
    bool known;
  } cases[] = {{'A', 'n', true},  {'A', 'x', false}, {'M', 'y', true}, {'M', 'z', false}, {'x', 'r', true},
               {'E', 'a', false}, {'Y', 'a', false}, {'u', 'a', false}, {'C', 1, false},  {0xFF, 'A', false},
               {'j', 'u', true},  {'s', 'P', true},  {'Q', 'A', true}, {'V', 's', true}, {'V', 'S', false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CNetMessageHandler::IsKnownPair(c.type, c.subtype), c.known) << c.type << " " << int(c.subtype);
  }
}

// Before the host lists this machine's player as loaded only three pairs
// and chat lines get through; a closed session ends the reading.
TEST(SessionHandler, DispatchHonoursTheLoadedGateAndRunsTheHostsEndSteps) {
  HandlerWorld w;
  w.game.m_sessionSettings.m_bLoadedListKept = true;
  int settingsSeen = 0;
  w.handler.SetReceiver('M', 'S', [&](int32_t, const uint8_t*, size_t) { return ++settingsSeen, true; });
  // 'N' 'A' stands for a known pair whose receiver this build lacks.
  w.handler.SetReceiver('N', 'A', CNetMessageHandler::Receiver());
  w.Arrive(1, Chat("Bo", "early"));
  w.Arrive(1, {0xFF, 'C', 145, 0, 0, 0, 0});
  w.Arrive(1, {0xFF, 'M', 'S'});
  w.Arrive(1, {0xFF, 'N', 'A'});
  w.Arrive(1, {0xFF, 'S'});
  w.handler.AddDepartedPlayer(2);
  w.queue.DispatchIncoming();
  EXPECT_EQ(w.chat.size(), 1u);
  EXPECT_EQ(w.handler.m_nNullReceived, 0u);
  EXPECT_EQ(settingsSeen, 1);  // only 'M' 'S'
  EXPECT_EQ(w.handler.m_bDepartedPending, 0);
  EXPECT_FALSE(w.session.HasMessage());
  w.game.m_sessionSettings.m_loadedPlayers[0] = 1;
  w.Arrive(1, {0xFF, 'N', 'A'});
  w.Arrive(1, {0xFF, 'E', 'a'});
  w.handler.m_bDialogLockPending = w.handler.m_bDialogLockAnswered = 1;
  w.handler.m_nDialogLockCountdown = 0;
  w.queue.DispatchIncoming();
  EXPECT_EQ(w.handler.m_nNullReceived, 1u);
  EXPECT_EQ(w.handler.m_bDialogLockPending, 0);  // released below zero
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// What waits to go out of a slot's queue, as "KS" plus the payload bytes.
std::vector<std::string> Outgoing(CMultiplayerSession& s, int32_t slot) {
  std::vector<std::string> out;
  for (const CPlayerPacket& p : s.Queue(slot).m_outgoing)
    if (p.m_bytes.size() >= 3) out.emplace_back(p.m_bytes.begin() + 1, p.m_bytes.end());
  return out;
}

TEST(SessionHandler, DropPlayerTellsTheOthersAndRemovesOnTheHostAndAsksTheHostOnAClient) {
  {
    CNetMessageHandler alone;
    EXPECT_FALSE(alone.DropPlayer("Bo"));  // outside a session
    EXPECT_EQ(alone.m_sent, std::vector<std::string>{"drop Bo"});
  }
  HandlerWorld w;
  EXPECT_FALSE(w.handler.DropPlayer("Ana"));  // the host cannot be dropped
  EXPECT_FALSE(w.handler.DropPlayer("Dee"));  // nobody of that name
  EXPECT_TRUE(Outgoing(w.session, 1).empty() && Outgoing(w.session, 2).empty());
  ASSERT_TRUE(w.handler.DropPlayer("Bo"));
  // Cy learns Bo's ID; Bo is gone with one notice.
  EXPECT_EQ(Outgoing(w.session, 2), (std::vector<std::string>{std::string("KS\x02\0\0\0", 6)}));
  EXPECT_LT(w.session.FindPlayerByName("Bo"), 0);
  EXPECT_EQ(w.session.Loopback().m_received.size(), 1u);

  // On a client the host is asked.
  w.session.Queue(2).m_outgoing.clear();
  w.session.m_bHosting = 0;
  w.session.m_nLocalPlayerId = 3;
  ASSERT_TRUE(w.handler.DropPlayer("Cy"));
  EXPECT_EQ(Outgoing(w.session, 0), (std::vector<std::string>{"KR\x02" "Cy"}));
  EXPECT_GE(w.session.FindPlayerByName("Cy"), 0);
}

TEST(SessionHandler, InstalledReceiversTakeTheirPairsAndEveryArrivalIsASignOfLife) {
  HandlerWorld w;
  std::vector<std::string> got;
  auto keep = [&](int32_t slot, const uint8_t* p, size_t n) {
    got.push_back(std::to_string(slot) + std::string(reinterpret_cast<const char*>(p) + 1, n - 1));
    return true;
  };
  w.handler.SetReceiver('X', 'R', keep);
  w.handler.SetReceiver('C', 57, keep);  // a game message subtype of a family's own
  w.handler.SetReceiver('X', 'A', {});
  w.Arrive(1, {0xFF, 'X', 'R', 7});
  w.Arrive(2, {0xFF, 'C', 57, 8});
  w.Arrive(2, {0xFF, 'X', 'A', 9});  // no receiver: the logging null
  constexpr uint64_t kNever = ~uint64_t(0);
  w.handler.m_lastHeard[1] = w.handler.m_lastHeard[2] = kNever;
  w.queue.DispatchIncoming();
  EXPECT_EQ(got, (std::vector<std::string>{"1XR\x07", "2C9\x08"}));
  EXPECT_EQ(w.handler.m_nNullReceived, 1u);
  EXPECT_NE(w.handler.m_lastHeard[1], kNever);
  EXPECT_NE(w.handler.m_lastHeard[2], kNever);
  // Removed, the pair is the null's again.
  w.handler.SetReceiver('X', 'R', {});
  w.Arrive(1, {0xFF, 'X', 'R', 7});
  w.queue.DispatchIncoming();
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(w.handler.m_nNullReceived, 2u);
}

TEST(SessionHandler, FamilyRequestsGoToTheHostAndAnnouncementsToEverybody) {
  HandlerWorld w;
  const std::vector<uint8_t> payload = {5};
  // The host announces to both clients; a request has nobody to go to.
  EXPECT_TRUE(w.handler.SendJournalPacket('A', payload));
  EXPECT_TRUE(w.handler.SendRestPacket('R', payload));
  EXPECT_EQ(Outgoing(w.session, 1), (std::vector<std::string>{"jA\x05"}));
  EXPECT_EQ(Outgoing(w.session, 2), (std::vector<std::string>{"jA\x05"}));
  EXPECT_TRUE(Outgoing(w.session, 0).empty());
  // A client's requests go to the host only ('E', an add, is one).
  w.session.Queue(1).m_outgoing.clear();
  w.session.Queue(2).m_outgoing.clear();
  w.session.m_bHosting = 0;
  w.session.m_nLocalPlayerId = 2;
  EXPECT_TRUE(w.handler.SendJournalPacket('E', payload));
  EXPECT_TRUE(w.handler.SendCharacterPacket('c', payload));
  EXPECT_EQ(Outgoing(w.session, 0), (std::vector<std::string>{"jE\x05", "bc\x05"}));
  EXPECT_TRUE(Outgoing(w.session, 2).empty());
  // Every send is recorded all the same.
  EXPECT_EQ(w.handler.m_journalPackets.size(), 2u);
}

}  // namespace
}  // namespace vortan::testing
