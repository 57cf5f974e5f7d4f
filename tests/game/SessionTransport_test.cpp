// The session transport: the socket pair's frames, the handler's area requests over it, and the waits and moves of
// transitions running over a link whose other end the test plays.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/objects/GameTrigger.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/TransitionRecords.h"
#include "game/TransitionsSession.h"
#include "net/NetMessages.h"
#include "net/NetTransport.h"

namespace vortan::testing {
namespace {

// A socket pair: the transport under test on one end, raw bytes on the other.
struct Link {
  // The peer number is the player at the far end as the transport sees it. The transport is given
  // fds[0], and the test keeps fds[1] to read and write raw bytes.
  explicit Link(int32_t peer = 2) {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    transport = std::make_unique<CSocketPairTransport>(fds[0], peer);
  }
  // Only the raw end is closed here, after the transport has gone. A test that closes it early
  // sets it to -1, so the descriptor is not closed a second time.
  ~Link() {
    transport.reset();
    if (fds[1] >= 0) close(fds[1]);
  }
  // Sends the bytes as they are, so a test can write part of a frame or a false header. The write
  // must take them all in one call.
  void Write(const std::vector<uint8_t>& bytes) const {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void Write(char kind, uint8_t subtype, const std::vector<uint8_t>& payload) const {
    Write(FrameNetPacket(kind, subtype, payload));
  }
  // Every frame the transport sent, as the peer reads it.
  std::vector<CNetPacket> Read() const {
    std::vector<uint8_t> bytes(1 << 16);
    // Without O_NONBLOCK, a read on a link where nothing was sent would hang the test. With it the
    // read fails, the size becomes 0 and the list comes back empty.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const ssize_t n = read(fds[1], bytes.data(), bytes.size());
    bytes.resize(n > 0 ? size_t(n) : 0);
    std::vector<CNetPacket> out;
    for (size_t at = 0; at + 6 <= bytes.size();) {
      // The length is stored low byte first: 3, 0, 0, 0 is 3. The top byte is widened before the
      // shift, since shifting it by 24 as an int could run into the sign bit.
      const size_t len = bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | size_t(bytes[at + 5]) << 24;
      out.push_back({char(bytes[at]), bytes[at + 1], {bytes.begin() + long(at + 6), bytes.begin() + long(at + 6 + len)}});
      // Steps over the six header bytes and the payload to the next frame, so a three-byte payload
      // moves on by nine.
      at += 6 + len;
    }
    return out;
  }
  int fds[2] = {-1, -1};
  std::unique_ptr<CSocketPairTransport> transport;
};

// The characters alone, without a terminator or a length; the frame's header carries the length.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(SocketPairTransport, AFrameIsKindSubtypeLengthAndBytesAndArrivesWholeHoweverItIsCut) {
  Link link;
  ASSERT_TRUE(link.transport->Send('X', 'R', Bytes("abc")));
  std::vector<uint8_t> raw(16);
  // Six header bytes and three of payload make nine.
  ASSERT_EQ(read(link.fds[1], raw.data(), raw.size()), 9);
  raw.resize(9);
  EXPECT_EQ(raw, (std::vector<uint8_t>{'X', 'R', 3, 0, 0, 0, 'a', 'b', 'c'}));

  // Two frames fed one byte at a time: each appears when its last byte does.
  std::vector<uint8_t> two = FrameNetPacket('C', 57, Bytes("move"));
  const std::vector<uint8_t> second = FrameNetPacket('S', 'S', Bytes("S3"));
  two.insert(two.end(), second.begin(), second.end());
  for (size_t i = 0; i < two.size(); ++i) {
    // Stream sockets keep no boundaries between writes, so the transport has to hold a partial
    // frame from one Poll to the next.
    link.Write(std::vector<uint8_t>{two[i]});
    // Poll succeeds as long as the link is up, even when the new byte completes no frame.
    ASSERT_TRUE(link.transport->Poll(100));
    // The first frame is 6 + 4 = 10 bytes and the second 6 + 2 = 8. The inbox must therefore hold
    // nothing up to byte 9, one frame from byte 10 to 17, and two at byte 18.
    const size_t expected = i + 1 >= two.size() ? 2 : (i + 1 >= 10 ? 1 : 0);
    ASSERT_EQ(link.transport->m_inbox.size(), expected) << i;
  }
  // Taken by kind, the others keep their order.
  EXPECT_FALSE(link.transport->TakeSync('C', '4'));
  EXPECT_TRUE(link.transport->TakeSync('S', '3'));
  std::optional<CNetPacket> move = link.transport->Take('C', 57);
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->payload, Bytes("move"));
  // Both frames have been taken by now, so nothing is left in any order.
  EXPECT_FALSE(link.transport->TakeNext().has_value());
  // An empty payload is a frame of its own.
  link.Write('B', 'S', {});
  ASSERT_TRUE(link.transport->Poll(100));
  EXPECT_TRUE(link.transport->Take('B', 'S').has_value());
}

TEST(SocketPairTransport, AnOversizedFrameOrTheLinksEndClosesItKeepingWhatCameBefore) {
  {
    Link link;
    link.Write('x', 'A', Bytes("ok"));
    // One byte over the limit. Only the header is written, so the transport has to refuse the
    // frame by its declared length without waiting for a body.
    const uint32_t n = CSocketPairTransport::kMaxPayload + 1;
    link.Write(std::vector<uint8_t>{'X', 'A', uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    EXPECT_FALSE(link.transport->Poll(100));
    EXPECT_FALSE(link.transport->Connected());
    // The frame that arrived before the bad header is still there to be taken, although the link
    // is closed and sending now fails.
    EXPECT_EQ(link.transport->m_inbox.size(), 1u);
    EXPECT_FALSE(link.transport->Send('S', 'S', Bytes("S3")));
  }
  {
    Link link;
    link.Write('S', 'S', Bytes("C4"));
    link.Write(std::vector<uint8_t>{'X', 'A', 9, 0});  // half a header, then the end
    close(link.fds[1]);
    link.fds[1] = -1;
    // Poll reports the end of the link even though it also read a whole frame, so a caller has to
    // look in the inbox before giving up.
    EXPECT_FALSE(link.transport->Poll(100));
    EXPECT_TRUE(link.transport->TakeSync('C', '4'));
    // The four bytes of the cut header never become a frame.
    EXPECT_TRUE(link.transport->m_inbox.empty());
  }
}

TEST(SocketPairTransport, OnlyAUnixStreamSocketIsTaken) {
  // A pipe is no socket at all, and the datagram pair is a Unix socket of the wrong type, so each
  // fails for a different reason.
  int pipeFds[2], dgram[2], stream[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, dgram), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
  EXPECT_FALSE(CSocketPairTransport::IsUnixStreamSocket(pipeFds[0]));
  EXPECT_FALSE(CSocketPairTransport::IsUnixStreamSocket(dgram[0]));
  EXPECT_TRUE(CSocketPairTransport::IsUnixStreamSocket(stream[0]));
  for (int fd : {pipeFds[0], pipeFds[1], dgram[0], dgram[1], stream[0], stream[1]}) close(fd);
  // The number was a valid stream socket a moment ago; the check has to ask the system about the
  // descriptor as it is now.
  EXPECT_FALSE(CSocketPairTransport::IsUnixStreamSocket(stream[0]));  // closed
  EXPECT_FALSE(CSocketPairTransport::IsUnixStreamSocket(-1));
}

TEST(HandlerOverTransport, AnAreaRequestTakesOnlyTheAnswerForThatArea) {
  Link link;
  CNetMessageHandler handler;
  handler.m_nClientTimeout = 2;
  EXPECT_FALSE(handler.RequestResource("AR0100", 1010, true, false));  // no transport: no host to ask
  handler.m_pTransport = link.transport.get();
  // With true, false at the end the call sends the request and returns, as no answer is on the
  // link yet. With false, true, as below, it takes the answer.
  ASSERT_TRUE(handler.RequestResource("AR0100", 1010, true, false));
  std::vector<CNetPacket> sent = link.Read();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 'R');
  EXPECT_EQ(sent[0].subtype, 'D');
  // The type 1010 is 0x03F2 and is sent low byte first as F2 03 00 00. The area's name follows
  // without a length, since it runs to the end of the payload.
  EXPECT_EQ(sent[0].payload, (std::vector<uint8_t>{0xF2, 0x03, 0, 0, 'A', 'R', '0', '1', '0', '0'}));
  // Builds an answer as the type, a byte telling whether the file was found, and the name. Only
  // the two low bytes of the type are filled in, which is enough for 1010 and 1011.
  auto answer = [](const std::string& name, uint8_t found, uint32_t type = 1010) {
    std::vector<uint8_t> b{uint8_t(type), uint8_t(type >> 8), 0, 0, found};
    b.insert(b.end(), name.begin(), name.end());
    return b;
  };
  // All three answers are on the link before the call, so the handler has to pass over two wrong
  // ones to reach its own.
  link.Write('R', 'R', answer("AR0200", 1));        // another area's
  link.Write('R', 'R', answer("AR0100", 1, 1011));  // another type's
  link.Write('R', 'R', answer("AR0100", 1));
  EXPECT_TRUE(handler.RequestResource("AR0100", 1010, false, true));
  link.Write('R', 'R', answer("AR0100", 0));  // the host has no such file
  // This also shows that the good answer was used up before. Had the first call stopped at a wrong
  // one, a found answer for AR0100 would still be waiting and this would succeed.
  EXPECT_FALSE(handler.RequestResource("AR0100", 1010, false, true));
  close(link.fds[1]);  // the host is gone: no waiting out the time-out
  link.fds[1] = -1;
  EXPECT_FALSE(handler.RequestResource("AR0300", 1010, false, true));
}

class Member : public StubCreature {};

// The waits over the link, telling the test when a sync signal goes out.
class WatchedWaits : public CTransportSessionWaits {
 public:
  using CTransportSessionWaits::CTransportSessionWaits;
  void SendSync(char a, char b) override {
    // The callback runs before the signal goes out, so the test sees the state at that moment. An
    // empty std::function would throw when called, hence the check.
    if (onSync) onSync(a, b);
    CTransportSessionWaits::SendSync(a, b);
  }
  std::function<void(char, char)> onSync;
};

struct MachineOverLink {
  // role 1: the host, player 1; role 2: a client, player 2.
  explicit MachineOverLink(int role = 1) : link(role == 1 ? 2 : 1) {
    services.SetRole(role);
    services.session.m_nLocalPlayerId = role;
    SetSessionWaits(&waits);
    for (AreaBuilder* b : {&from, &to}) b->area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;
    game.m_gameAreas[0] = from.area.get();
    game.m_gameAreas[1] = to.area.get();
    game.SetVisibleAreaIndex(0);
  }
  // The waits and the game's area pointers are cleared first, so nothing refers to the areas when
  // they are destroyed. The services are declared first and so go last.
  ~MachineOverLink() {
    SetSessionWaits(nullptr);
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
    // Both areas go while the registry still names their regions.
    from.area.reset();
    to.area.reset();
  }
  // Places a creature owned by the given player, spaced by its remote id: 7 stands at x 320 and 8
  // at x 360. The map entry lets a move record, which names only owner and remote id, find the
  // local creature.
  Member* Add(int32_t owner, int32_t remoteId) {
    Member* m = from.Place(std::make_unique<Member>(), 40 + 40 * remoteId, 40, 0);
    m->m_remotePlayerId = owner;
    m->m_remoteObjectId = remoteId;
    game.m_remoteObjectMap.Insert(uint32_t(owner), remoteId, m->m_id);
    return m;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder from{1600, 1200, "FROM"};
  AreaBuilder to{1600, 1200, "TO"};
  Link link;
  // Built from the link's transport, so it has to be declared after the link.
  WatchedWaits waits{*link.transport};
};

TEST(SessionMoves, AMoveIsRunOnlyForAnotherMachinesCreatureItsSenderOwnsOnALoadedArea) {
  MachineOverLink h;
  Member* theirs = h.Add(2, 7);
  Member* ours = h.Add(1, 8);
  // The owner is written in the record, while the sender is passed separately to RunSpriteMove.
  // That lets the cases below set the two against each other.
  auto move = [](uint32_t owner, uint32_t remoteId, const char* area) {
    return BuildSpriteMoveRecord(CSpriteMoveRecord{owner, remoteId, area, 200, 102, 5});
  };
  EXPECT_FALSE(RunSpriteMove(h.game, 3, move(2, 7, "TO")));  // player 3 moving player 2's creature
  EXPECT_FALSE(RunSpriteMove(h.game, 3, move(3, 7, "TO")));  // claiming it: no such creature of player 3
  EXPECT_FALSE(RunSpriteMove(h.game, 1, move(1, 8, "TO")));  // this machine's own creature
  EXPECT_FALSE(RunSpriteMove(h.game, 2, move(2, 7, "ELSEWHERE")));  // an area not loaded here
  // The four refusals must also leave both creatures where they were, not only return false.
  EXPECT_EQ(theirs->m_pArea, h.from.area.get());
  EXPECT_EQ(ours->m_pArea, h.from.area.get());
  ASSERT_TRUE(RunSpriteMove(h.game, 2, move(2, 7, "TO")));
  EXPECT_EQ(theirs->m_pArea, h.to.area.get());
  EXPECT_EQ(theirs->m_pos, CPoint(200, 102));
  EXPECT_EQ(theirs->m_nDirection, 5);

  const std::vector<uint8_t> b = move(2, 7, "TO");
  // Every shorter prefix, down to the empty one, must be refused, and so must one extra byte. A
  // record is valid only at its exact length.
  for (size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(ParseSpriteMoveRecord(std::span(b.data(), n)).has_value()) << n;
  std::vector<uint8_t> longer = b;
  longer.push_back(0);
  EXPECT_FALSE(ParseSpriteMoveRecord(longer).has_value());
}

TEST(SessionWaits, TheHostsTransitionCrossesTheLinkAndWaitsForTheClientsSignal) {
  MachineOverLink h;
  h.services.handler.m_nClientTimeout = 40;
  Member* ours = h.Add(1, 8);
  Member* theirs = h.Add(2, 7);
  // The client has already answered: its move, then its signal.
  h.link.Write('C', 57, BuildSpriteMoveRecord(CSpriteMoveRecord{2, 7, "TO", 300, 198, 2}));
  h.link.Write('S', 'S', Bytes("S3"));
  h.game.TransitionToArea(ours->m_id, 100, 50, 3, CString("TO"), CString(""));
  // The creature comes to rest at (104, 54), not at the (100, 50) that was asked for. The move
  // sent to the client must carry the place it really reached, as checked below.
  EXPECT_EQ(ours->m_pos, CPoint(104, 54));
  EXPECT_EQ(theirs->m_pArea, h.to.area.get());  // run before the signal counted
  EXPECT_EQ(theirs->m_pos, CPoint(300, 198));
  std::vector<CNetPacket> sent = h.link.Read();
  // The order matters: first the announcement of the transition, then this machine's own move,
  // then the signal C4. A client that has read the signal has therefore already read the move.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(std::string(1, sent[0].kind) + char(sent[0].subtype), "XA");
  std::optional<CTransitionRecord> announced = ParseTransitionRecord(sent[0].payload);
  ASSERT_TRUE(announced.has_value());
  EXPECT_EQ(announced->remoteId, 8u);
  EXPECT_EQ(announced->area, "TO");
  std::optional<CSpriteMoveRecord> moved = ParseSpriteMoveRecord(sent[1].payload);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(sent[1].kind, 'C');
  EXPECT_EQ(moved->x, 104u);
  EXPECT_EQ(moved->y, 54u);
  EXPECT_EQ(sent[2].payload, Bytes("C4"));
  EXPECT_FALSE(h.waits.m_bPeerSynced);  // the next wait starts afresh
  EXPECT_FALSE(h.waits.m_bPeerDropped);
  EXPECT_EQ(h.waits.CountPlayersInUse(), 2);

  // A client that does not answer is dropped, and no longer waited for.
  h.waits.DropSilentPlayers();
  EXPECT_TRUE(h.waits.m_bPeerDropped);
  EXPECT_FALSE(h.link.transport->Connected());  // nothing more heard from it
  EXPECT_EQ(h.waits.CountPlayersInUse(), 1);
  // With the client dropped there is nobody left to wait for, so this holds without a signal, and
  // one player alone no longer makes a session.
  EXPECT_TRUE(h.waits.AllPlayersSynced());
  EXPECT_FALSE(h.waits.SessionLasts());
}

TEST(SessionWaits, AClientSignalsOnlyOnceTheHostsMembersHaveArrived) {
  MachineOverLink c(2);
  c.services.handler.m_nClientTimeout = 40;
  // The record starts zeroed, so the four letters copied in next are followed by zeros.
  auto* rec = new uint8_t[104]();
  std::memcpy(rec, "GATE", 4);
  // Both coordinates are stored low byte first: 144 + 256 = 400 and 44 + 256 = 300.
  rec[32] = 144, rec[33] = 1, rec[34] = 44, rec[35] = 1;  // (400, 300)
  rec[36] = 4;
  c.to.area->m_entrances.AddTail(rec);
  auto* region = new CGameTrigger();
  // The two names lead the party to the entrance record added above, so they must match the area's
  // name and "GATE".
  region->m_destArea = "TO";
  region->m_destEntrance = "GATE";
  // The area takes over the region here. The raw pointer stays usable for its id below as long as
  // the area lives.
  c.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
  Member* hosts = c.Add(1, 7);
  Member* mine = c.Add(2, 8);
  // Travel concerns the party, so both creatures have to belong to it: one that this client moves
  // itself and one that it must wait for.
  for (Member* m : {hosts, mine}) ASSERT_TRUE(c.game.AddCharacterToParty(m->m_id, -1));
  // The host's move and release wait on the link already.
  c.link.Write('C', 57, BuildSpriteMoveRecord(CSpriteMoveRecord{1, 7, "TO", 408, 306, 4}));
  c.link.Write('S', 'S', Bytes("C4"));
  bool arrivedBeforeSignal = false;
  c.waits.onSync = [&](char a, char) {
    // Only a signal beginning with 'S' is looked at, which is the client's S3. The flag stays
    // false if that signal goes out too early or not at all.
    if (a == 'S') arrivedBeforeSignal = hosts->m_pArea == c.to.area.get();
  };
  c.game.TravelPartyToArea(mine->m_id, region->m_id, CString("TO"));
  EXPECT_TRUE(arrivedBeforeSignal);
  EXPECT_EQ(hosts->m_pos, CPoint(408, 306));
  EXPECT_EQ(mine->m_pArea, c.to.area.get());
  const std::vector<CNetPacket> sent = c.link.Read();
  // A client sends its own member's move and then its signal. Unlike the host it sends no
  // announcement of the transition.
  ASSERT_EQ(sent.size(), 2u);
  std::optional<CSpriteMoveRecord> moved = ParseSpriteMoveRecord(sent[0].payload);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->remoteId, 8u);
  // Compared with where the creature really stands, so the record must have been built after it
  // was placed.
  EXPECT_EQ(CPoint(int32_t(moved->x), int32_t(moved->y)), mine->m_pos);
  EXPECT_EQ(sent[1].payload, Bytes("S3"));
  // Both frames from the host were used up, so neither can be mistaken for an answer in a later
  // wait.
  EXPECT_TRUE(c.link.transport->m_inbox.empty());
}

}  // namespace
}  // namespace vortan::testing
