// The travel packets over the session: the handler's area requests, and the waits and moves of transitions running
// over a session whose other end (a second session of the test's, joined over ENet on loopback) the test plays.
#include "framework/resources/KeyFile.h"
#include "net/ResourcePackets.h"
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/objects/GameTrigger.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/TransitionRecords.h"
#include "game/TransitionsSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "support/CoreLuaState.h"
#include "support/LoopbackSessions.h"

namespace vortan::testing {
namespace {

// What a machine sent, but the announcements ('O' 'A') of the creatures the
// test placed.
std::vector<std::vector<uint8_t>> TravelPackets(std::vector<std::vector<uint8_t>> packets) {
  // Announcements of objects and the progress records that go along.
  std::erase_if(packets, [](const std::vector<uint8_t>& p) {
    return p.size() >= 3 && ((p[1] == 'O' && p[2] == 'A') || (p[1] == 'B' && p[2] == 'S'));
  });
  return packets;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Pair(const std::vector<uint8_t>& p) { return p.size() >= 3 ? std::string{char(p[1]), char(p[2])} : ""; }
std::vector<uint8_t> Payload(const std::vector<uint8_t>& p) {
  return p.size() >= 3 ? std::vector<uint8_t>(p.begin() + 3, p.end()) : std::vector<uint8_t>();
}

// Sends from the test's own session and hands the packet out at once.
void Say(CMultiplayerSession& from, const std::string& to, char kind, char subtype, const std::vector<uint8_t>& payload) {
  ASSERT_TRUE(from.SendMessage(to, 0, uint8_t(kind), uint8_t(subtype), payload.data(), uint32_t(payload.size())));
  // The first service hands it to the link, the second puts it on the wire.
  from.Update();
  from.Update();
}

// A creature's snapshot ('C' 57) with its position and area (mask 0x0402).
std::vector<uint8_t> Snapshot(uint32_t owner, int32_t remoteId, const std::string& area, int32_t x, int32_t y) {
  std::vector<uint8_t> b;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(owner, 4);
  put(uint32_t(remoteId), 4);
  put(0x0402, 2);
  put(uint32_t(x), 4);
  put(uint32_t(y), 4);
  b.push_back(uint8_t(area.size()));
  b.insert(b.end(), area.begin(), area.end());
  put(0, 3);
  return b;
}

std::vector<uint8_t> Packet(uint8_t subtype, std::vector<uint8_t> payload) {
  payload.insert(payload.begin(), {0xFF, 'C', subtype});
  return payload;
}

// The remote ID, position and area a snapshot carries (its other groups
// skipped).
struct SentPlace {
  int32_t remoteId = -1;
  CPoint pos{-1, -1};
  std::string area;
};
std::optional<SentPlace> PlaceOf(const std::vector<uint8_t>& p) {
  auto at = [&](size_t o, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n && o + size_t(i) < p.size(); ++i) v |= uint32_t(p[o + size_t(i)]) << (8 * i);
    return v;
  };
  if (p.size() < 10) return std::nullopt;
  const uint32_t mask = at(8, 2);
  SentPlace out;
  out.remoteId = int32_t(at(4, 4));
  size_t o = 10;
  if (mask & 0x0001) o += 2 + 4 * size_t(int16_t(at(o, 2))) + 11;
  if (mask & 0x0002) {
    out.pos = CPoint(int32_t(at(o, 4)), int32_t(at(o + 4, 4)));
    o += 8;
  }
  for (auto [bit, size] : {std::pair{0x0100u, 2}, {0x0200u, 2}, {0x0004u, 4}, {0x0008u, 4}, {0x0010u, 10}})
    if (mask & bit) o += size_t(size);
  if (mask & 0x0020) o += 2 + 4 * size_t(int16_t(at(o, 2)));
  if (mask & 0x0040) o += 5;
  if (mask & 0x0080) o += 11;
  if ((mask & 0x0400) == 0 || o >= p.size() || o + 1 + p[o] > p.size()) return std::nullopt;
  out.area.assign(p.begin() + long(o) + 1, p.begin() + long(o) + 1 + p[o]);
  return out;
}

// The travel's packets, of the snapshots only each creature's first that
// names the destination (its placing in the start area sent others, and
// its turn on arrival may send one more).
std::vector<std::vector<uint8_t>> AtDestination(std::vector<std::vector<uint8_t>> packets, const std::string& area) {
  std::set<int32_t> seen;
  std::erase_if(packets, [&](const std::vector<uint8_t>& p) {
    if (Pair(p) != "C9") return false;
    std::optional<SentPlace> place = PlaceOf(Payload(p));
    return !place || place->area != area || place->pos.x < 0 || !seen.insert(place->remoteId).second;
  });
  return packets;
}

TEST(HandlerOverSession, AnAreaRequestTakesOnlyTheAnswerForThatArea) {
  ScopedCoreLuaState lua;
  TestServices services;
  CNetMessageHandler& handler = services.handler;
  handler.m_nClientTimeout = 2;
  EXPECT_FALSE(handler.RequestResource("AR0100", 1010, true, false));  // no session: no host to ask
  CMultiplayerSession host;
  ASSERT_TRUE(JoinOverLoopback(host, services.session));
  ASSERT_TRUE(handler.RequestResource("AR0100", 1010, true, false));
  std::vector<std::vector<uint8_t>> sent = ReceivedFrom(host, services.session, "Client", 300);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Pair(sent[0]), "RD");
  EXPECT_EQ(Payload(sent[0]), (std::vector<uint8_t>{0xF2, 0x03, 0, 0, 'A', 'R', '0', '1', '0', '0'}));
  // The host's answer carries the file's bytes; the wait takes only the
  // one for its name and type, the others serve their files too.
  auto answer = [](const std::string& name, std::vector<uint8_t> data, uint32_t type = 1010) {
    return BuildResourceAnswer(name, type, data.data(), uint32_t(data.size()));
  };
  Say(host, "Client", 'R', 'R', answer("AR0200", {2}));        // another area's
  Say(host, "Client", 'R', 'R', answer("AR0100", {3}, 1011));  // another type's
  Say(host, "Client", 'R', 'R', answer("AR0100", {1, 1}));
  EXPECT_TRUE(handler.RequestResource("AR0100", 1010, false, true));
  CResource* got = dimmFindResource(CResRef("AR0100"), 1010, false);
  ASSERT_NE(got, nullptr);
  got->GetData();
  EXPECT_EQ(std::vector<uint8_t>(got->m_data, got->m_data + got->m_size), (std::vector<uint8_t>{1, 1}));
  Say(host, "Client", 'R', 'R', answer("AR0100", {}));  // the host has no such file: this one stays
  EXPECT_TRUE(handler.RequestResource("AR0100", 1010, false, true));
  EXPECT_EQ(got->m_size, 2u);
  // The host is gone: no waiting out the time-out.
  host.Close();
  const uint64_t before = ClockMilliseconds();
  EXPECT_FALSE(handler.RequestResource("AR0300", 1010, false, true));
  EXPECT_LT(ClockMilliseconds() - before, 1900u);
  services.session.Close();
  dimmResetResourceTable();
}

// A client takes answers and announcements from its host only; stale
// signals are taken and dropped; other pairs are not the travel's.
TEST(SessionTravelPackets, AClientTakesAnswersOnlyFromItsHost) {
  TestServices services;
  services.SetRole(2);
  CMultiplayerSession& s = services.session;
  s.m_nLocalPlayerId = 2;
  s.AddPlayer(1, "Hal", true, 1);
  s.AddPlayer(2, "Me", false, 1);
  s.AddPlayer(3, "Cy", false, 1);
  CMerGame game;
  TakeSessionTravelEvents();
  const std::vector<uint8_t> answer = {0xFF, 'X', 'r', 1};
  CNetMessageHandler& h = services.handler;
  auto dispatch = [&](const char* player, const std::vector<uint8_t>& p) {
    return h.Dispatch(player == nullptr ? -1 : s.FindPlayerByName(player), p.data(), p.size());
  };
  EXPECT_FALSE(dispatch("Cy", answer));
  EXPECT_TRUE(TakeSessionTravelEvents().empty());
  EXPECT_TRUE(dispatch("Hal", answer));
  EXPECT_EQ(TakeSessionTravelEvents(), std::vector<std::string>{"X 1"});
  // A request is the host's to grant; a cut answer is no answer.
  EXPECT_FALSE(dispatch("Hal", std::vector<uint8_t>{0xFF, 'X', 'R', 1}));
  EXPECT_FALSE(dispatch("Hal", std::vector<uint8_t>{0xFF, 'x', 'r'}));
  EXPECT_FALSE(dispatch(nullptr, answer));  // no player's slot
  // Sync signals are the handler's sync ring's.
  EXPECT_FALSE(RunTravelPacket(game, s, s.FindPlayerByName("Cy"), std::vector<uint8_t>{0xFF, 'S', 'S', 'S', '3'}));
  EXPECT_FALSE(RunTravelPacket(game, s, s.FindPlayerByName("Hal"), std::vector<uint8_t>{0xFF, 'T', 't'}));
  EXPECT_FALSE(RunTravelPacket(game, s, -1, answer));
  EXPECT_TRUE(TakeSessionTravelEvents().empty());
}

class Member : public StubCreature {};

// The waits over the link, telling the test when a sync signal goes out.
class WatchedWaits : public CTransportSessionWaits {
 public:
  using CTransportSessionWaits::CTransportSessionWaits;
  void SendSync(char a, char b) override {
    if (onSync) onSync(a, b);
    CTransportSessionWaits::SendSync(a, b);
  }
  std::function<void(char, char)> onSync;
};

struct MachineOverLink {
  // role 1: the host, player 1; role 2: a client, player 2. The other end
  // is the test's own session.
  explicit MachineOverLink(int role = 1) {
    if (role == 1) {
      EXPECT_TRUE(JoinOverLoopback(services.session, other));
    } else {
      EXPECT_TRUE(JoinOverLoopback(other, services.session));
    }
    SetSessionWaits(&waits);
    // Snapshots go out and come in through the queue.
    GameServices s = CurrentGameServices();
    s.queue = &queue;
    SetGameServicesForTest(&s);
    for (AreaBuilder* b : {&from, &to}) b->area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;
    game.m_gameAreas[0] = from.area.get();
    game.m_gameAreas[1] = to.area.get();
    game.SetVisibleAreaIndex(0);
  }
  ~MachineOverLink() {
    SetSessionWaits(nullptr);
    other.Close();
    services.session.Close();
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
    // Both areas go while the registry still names their regions.
    from.area.reset();
    to.area.reset();
  }
  Member* Add(int32_t owner, int32_t remoteId) {
    Member* m = from.Place(std::make_unique<Member>(), 40 + 40 * remoteId, 40, 0);
    m->m_remotePlayerId = owner;
    m->m_remoteObjectId = remoteId;
    game.m_remoteObjectMap.Insert(uint32_t(owner), remoteId, m->m_id);
    return m;
  }
  // The other end's name as this machine knows it.
  std::string OtherName() const { return services.session.m_bHosting ? "Client" : "Host"; }
  std::string OwnName() const { return services.session.m_bHosting ? "Host" : "Client"; }
  ScopedCoreLuaState lua;
  CNetMessageQueue queue;
  TestServices services;
  CMultiplayerSession other;
  CMerGame game;
  AreaBuilder from{1600, 1200, "FROM"};
  AreaBuilder to{1600, 1200, "TO"};
  WatchedWaits waits;
};

// A snapshot moves another machine's creature to a loaded area; it is
// taken only from the creature's owner (or the host), never run on this
// machine's own creature, and an area neither loaded nor known leaves the
// creature where it is.
TEST(SessionMoves, ASnapshotMovesOnlyAnotherMachinesCreatureFromItsOwner) {
  MachineOverLink h;
  Member* theirs = h.Add(2, 7);
  Member* ours = h.Add(1, 8);
  Member* thirds = h.Add(3, 9);
  for (Member* m : {theirs, ours, thirds}) m->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  const int32_t slot = h.services.session.FindPlayerByName("Client");  // player 2
  auto dispatch = [&](uint32_t owner, int32_t remoteId, const char* area) {
    h.queue.DispatchPacket(Packet(57, Snapshot(owner, remoteId, area, 200, 102)), slot);
  };
  dispatch(3, 9, "TO");          // player 2 moving player 3's creature
  dispatch(1, 8, "TO");          // this machine's own creature
  dispatch(2, 7, "ELSEWHERE");   // an area neither loaded nor known here
  dispatch(4, 7, "TO");          // no such creature
  EXPECT_EQ(thirds->m_pArea, h.from.area.get());
  EXPECT_EQ(ours->m_pArea, h.from.area.get());
  EXPECT_EQ(theirs->m_pArea, h.from.area.get());
  dispatch(2, 7, "TO");
  EXPECT_EQ(theirs->m_pArea, h.to.area.get());
  EXPECT_EQ(theirs->CurrentCell(), CPoint(200 / 16, 102 / 12));
}

TEST(SessionWaits, TheHostsTransitionCrossesTheLinkAndWaitsForTheClientsSignal) {
  MachineOverLink h;
  h.services.handler.m_nClientTimeout = 40;
  Member* ours = h.Add(1, 8);
  Member* theirs = h.Add(2, 7);
  // The client has already answered: its move, then its signal.
  theirs->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  Say(h.other, "Host", 'C', 57, Snapshot(2, 7, "TO", 300, 198));
  Say(h.other, "Host", 'S', 'S', Bytes("S3"));
  h.game.TransitionToArea(ours->m_id, 100, 50, 3, CString("TO"), CString(""));
  EXPECT_EQ(ours->m_pos, CPoint(104, 54));
  EXPECT_EQ(theirs->m_pArea, h.to.area.get());  // run before the signal counted
  EXPECT_EQ(theirs->CurrentCell(), CPoint(300 / 16, 198 / 12));
  std::vector<std::vector<uint8_t>> sent =
      AtDestination(TravelPackets(ReceivedFrom(h.other, h.services.session, "Host", 300)), "TO");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Pair(sent[0]), "XA");
  std::optional<CTransitionRecord> announced = ParseTransitionRecord(Payload(sent[0]));
  ASSERT_TRUE(announced.has_value());
  EXPECT_EQ(announced->remoteId, 8u);
  EXPECT_EQ(announced->area, "TO");
  std::optional<SentPlace> moved = PlaceOf(Payload(sent[1]));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(Pair(sent[1]), "C9");  // 'C' 57
  EXPECT_EQ(moved->remoteId, 8);
  EXPECT_EQ(moved->pos, CPoint(104, 54));
  EXPECT_EQ(Pair(sent[2]), "SS");
  EXPECT_EQ(Payload(sent[2]), Bytes("C4"));
  EXPECT_TRUE(h.waits.m_dropped.empty());
  EXPECT_EQ(h.waits.CountPlayersInUse(), 2);

  // A client that does not answer is dropped, and no longer waited for.
  h.waits.DropSilentPlayers();
  EXPECT_LT(h.services.session.FindPlayerByName("Client"), 0);  // nothing more heard from it
  // The dropped client's session ends.
  for (int i = 0; i < 600 && h.other.m_bSessionActive; ++i) {
    h.services.session.Update();
    h.other.Update();
    usleep(5000);
  }
  EXPECT_FALSE(h.other.m_bSessionActive);
  EXPECT_EQ(h.waits.CountPlayersInUse(), 1);
  EXPECT_TRUE(h.waits.AllPlayersSynced());
  EXPECT_TRUE(h.waits.SessionLasts());  // the host's session goes on alone
}

TEST(SessionWaits, AClientSignalsOnlyOnceTheHostsMembersHaveArrived) {
  MachineOverLink c(2);
  c.services.handler.m_nClientTimeout = 40;
  auto* rec = new uint8_t[104]();
  std::memcpy(rec, "GATE", 4);
  rec[32] = 144, rec[33] = 1, rec[34] = 44, rec[35] = 1;  // (400, 300)
  rec[36] = 4;
  c.to.area->m_entrances.AddTail(rec);
  auto* region = new CGameTrigger();
  region->m_destArea = "TO";
  region->m_destEntrance = "GATE";
  c.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
  Member* hosts = c.Add(1, 7);
  Member* mine = c.Add(2, 8);
  for (Member* m : {hosts, mine}) ASSERT_TRUE(c.game.AddCharacterToParty(m->m_id, -1));
  // The host's move and release wait on the link already.
  hosts->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  Say(c.other, "Client", 'C', 57, Snapshot(1, 7, "TO", 408, 306));
  Say(c.other, "Client", 'S', 'S', Bytes("C4"));
  bool arrivedBeforeSignal = false;
  c.waits.onSync = [&](char a, char) {
    if (a == 'S') arrivedBeforeSignal = hosts->m_pArea == c.to.area.get();
  };
  c.game.TravelPartyToArea(mine->m_id, region->m_id, CString("TO"));
  EXPECT_TRUE(arrivedBeforeSignal);
  EXPECT_EQ(hosts->CurrentCell(), CPoint(408 / 16, 306 / 12));
  EXPECT_EQ(mine->m_pArea, c.to.area.get());
  const std::vector<std::vector<uint8_t>> sent =
      AtDestination(TravelPackets(ReceivedFrom(c.other, c.services.session, "Client", 300)), "TO");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Pair(sent[0]), "C9");
  std::optional<SentPlace> moved = PlaceOf(Payload(sent[0]));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->remoteId, 8);
  EXPECT_EQ(moved->pos, mine->m_pos);
  EXPECT_EQ(Payload(sent[1]), Bytes("S3"));
  EXPECT_TRUE(c.services.session.Queue(c.services.session.FindPlayerByName("Host")).m_received.empty());
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The host's countdown travels in its progress record: waiting, with the
// seconds left from the whole client time-out, cleared when it ends.
TEST(SessionWaits, TheCountdownIsTheProgressRecordsSecondsLeft) {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CPlayerProgressTable progress;
  GameServices s;
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  session.m_nLocalPlayerId = 1;
  session.AddPlayer(1, "Hal", true, 1);
  session.AddPlayer(2, "Cy", false, 1);
  s.session = &session;
  s.handler = &handler;
  s.progress = &progress;
  SetGameServicesForTest(&s);
  CTransportSessionWaits waits;
  waits.ShowCountdown(200);
  handler.SendProgress(progress);
  ASSERT_EQ(session.Queue(1).m_outgoing.size(), 1u);
  const std::vector<uint8_t>& b = session.Queue(1).m_outgoing[0].m_bytes;
  ASSERT_EQ(b.size(), 21u);
  EXPECT_EQ(b[16], 1);  // waiting
  EXPECT_EQ(b[17] | b[18] << 8 | b[19] << 16 | b[20] << 24, 200);
  waits.HideCountdown();
  EXPECT_EQ(progress.m_e, 0);
  SetGameServicesForTest(nullptr);
}

}  // namespace
}  // namespace vortan::testing
