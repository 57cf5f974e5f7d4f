// The lobby back end without a chat service: its event queue, service step, refresh and the game-side messages.
#include "net/lobby/LobbyBackend.h"
#include "net/transport/DPWrapper.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include "framework/core/Clock.h"
#include "framework/core/ProcessContext.h"
#include "support/CoreLuaState.h"
#include "support/LogCapture.h"

using namespace vortan::lobby;

namespace {

// A back end that never logs in (its account is no JID), on a fake clock,
// with a Lua state whose scripts record the lobby's calls.
class OfflineBackend : public ::testing::Test {
 protected:
  // The order matters: the back end takes its creation tick from the clock, so the fake clock must
  // be in place at 1000 before it is built. The Lua globals are set first as well, so they are
  // there for its first service step.
  void SetUp() override {
    clock.now = 1000;
    vortan::SetClock(&clock);
    lua_State* L = vortan::LuaState();
    // The two stub functions only record: clearSessionsBefore appends its cutoff to cleared, and
    // connectionBuildGameList counts its calls in built.
    ASSERT_EQ(luaL_dostring(L,
                            "mp_sessions = {} mp_sessions_jid = {} cleared = {} built = 0\n"
                            "function clearSessionsBefore(t) cleared[#cleared + 1] = t end\n"
                            "function connectionBuildGameList() built = built + 1 end"),
              0);
    LobbySettings settings;
    settings.loginAccount = "not-a-jid";
    backend = std::make_unique<CLobbyBackend>(settings);
  }
  // The back end goes while the fake clock is still installed, and the clock is then unhooked
  // because it is a member that dies with the fixture. When a test has moved the back end away,
  // the reset does nothing.
  void TearDown() override {
    backend.reset();
    vortan::SetClock(nullptr);
  }
  // Wraps the expression in tostring, so numbers and nil can be compared as text, "#cleared"
  // giving "0" for an empty table. The result is copied before the stack is cut back, because Lua
  // may collect the string once it is popped.
  std::string Eval(const char* expression) {
    lua_State* L = vortan::LuaState();
    const int top = lua_gettop(L);
    std::string chunk = std::string("return tostring(") + expression + ")";
    EXPECT_EQ(luaL_dostring(L, chunk.c_str()), 0);
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, top);
    return out;
  }
  // Only queues the message; it takes effect at the next Service. As the tests use the ids, 0
  // lists a room, 1 brings its description and flags, 2 reports a stream gone and 3 sets a player
  // count.
  void Message(int id, const std::string& jid, const std::string& text, int number = 0, bool flag = false) {
    LobbyMessage m;
    m.id = id;
    m.jid = jid;
    m.text = text;
    m.number = number;
    m.flag = flag;
    backend->Client().PostToGame(std::move(m));
  }
  // Members are destroyed in reverse order, so the Lua state and the clock, declared first,
  // outlive the back end.
  vortan::testing::ScopedCoreLuaState lua;
  vortan::ManualClock clock;
  std::unique_ptr<CLobbyBackend> backend;
};

}  // namespace

TEST_F(OfflineBackend, AnInvalidAccountNeverBecomesReady) {
  EXPECT_FALSE(backend->IsReady());
  EXPECT_FALSE(backend->IsConnected());
  EXPECT_EQ(backend->Client().EngineState(), 0);
}

TEST_F(OfflineBackend, ServiceDeliversOneEventAndTellsWhetherMoreWait) {
  CTransportEvent event;
  event.m_nData = 77;
  EXPECT_FALSE(backend->Service(event));
  EXPECT_EQ(event.m_nKind, CTransportEvent::kNone);
  EXPECT_EQ(event.m_nData, 77u);  // left as the caller set it
  backend->QueueRefusal(7);
  // False although an event is delivered: the result tells only whether more wait, so a caller has
  // to look at m_nKind to know if it got one.
  EXPECT_FALSE(backend->Service(event));
  ASSERT_EQ(event.m_nKind, CTransportEvent::kReceive);
  EXPECT_EQ(event.m_pPeer, nullptr);
  EXPECT_EQ(event.m_nChannel, 1);
  ASSERT_TRUE(event.m_pPacket);
  EXPECT_EQ(event.m_pPacket->m_bytes, (std::vector<uint8_t>{7, 0}));
  EXPECT_EQ(event.m_pPacket->m_nFlags, 0u);
  backend->QueueRefusal(8);
  backend->QueueRefusal(9);
  CTransportEvent first, second;
  // True because the refusal 9 is still queued behind 8; taking that one empties the queue and
  // gives false.
  EXPECT_TRUE(backend->Service(first));
  EXPECT_EQ(first.m_pPacket->m_bytes[0], 8);
  EXPECT_FALSE(backend->Service(second));
  EXPECT_EQ(second.m_pPacket->m_bytes[0], 9);
}

TEST_F(OfflineBackend, PeerPacketsReachTheTransportChannelOneFirst) {
  // Stream number 3 is what the later messages name to report this peer gone. The back end owns
  // the peer, so the pointer kept here must not be followed after the disconnect.
  CLobbyPeer* peer = backend->OnTunnelOpened(3, "room@muc/host", &backend->Client());
  CTransportEvent connect;
  backend->Service(connect);
  EXPECT_EQ(connect.m_nKind, CTransportEvent::kConnect);
  EXPECT_EQ(connect.m_pPeer, peer);
  // Channel 0 arrived first, then channel 1: the transport sees 1 first.
  struct Stream : ILobbyStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    // Hands out as much as is asked for and blocks once the bytes are used up, which ends
    // ReadFrames.
    StreamResult Read(uint8_t* b, size_t n, size_t& r) override {
      r = std::min(n, bytes.size() - pos);
      std::copy_n(bytes.data() + pos, r, b);
      pos += r;
      return r ? kStreamSuccess : kStreamBlock;
    }
    StreamResult Write(const uint8_t*, size_t, size_t& w) override { return w = 0, kStreamBlock; }
  } s;
  for (auto [channel, value] : {std::pair{0, 10}, {0, 11}, {1, 20}}) {
    uint8_t h[kFrameHeaderSize];
    WriteFrameHeader(h, 1, uint8_t(channel));
    s.bytes.insert(s.bytes.end(), h, h + sizeof h);
    s.bytes.push_back(uint8_t(value));
  }
  peer->ReadFrames(s);
  std::vector<std::pair<int, int>> seen;
  bool more = true;
  // The last event comes together with a false result, so it has to be recorded inside the loop
  // before the condition is tested again.
  while (more) {
    CTransportEvent e;
    more = backend->Service(e);
    if (e.m_nKind == CTransportEvent::kReceive) seen.push_back({e.m_nChannel, e.m_pPacket->m_bytes[0]});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 20}, {0, 10}, {0, 11}}));
  // Gone: a disconnect event, then the peer is forgotten by both maps.
  // Reported gone twice by its stream number: the second report finds no
  // peer any more.
  Message(2, "", "", 3);
  Message(2, "", "", 3);
  CTransportEvent gone;
  EXPECT_FALSE(backend->Service(gone));
  EXPECT_EQ(gone.m_nKind, CTransportEvent::kDisconnect);
  // The pointer is only compared, never followed: it tells the transport which connection ended.
  EXPECT_EQ(gone.m_pPeer, peer);
  EXPECT_EQ(backend->PeerOfJid("room@muc/host"), nullptr);
  EXPECT_EQ(backend->PeerCount(), 0u);
  CTransportEvent none;
  EXPECT_FALSE(backend->Service(none));
  EXPECT_EQ(none.m_nKind, CTransportEvent::kNone);
  backend->OnPeerGone(peer);  // freed by now: an unknown peer changes nothing
  EXPECT_FALSE(backend->Service(none));
  EXPECT_EQ(none.m_nKind, CTransportEvent::kNone);
}

TEST_F(OfflineBackend, RefreshEveryFiveSecondsAndClearOnlyAfterFifteen) {
  CTransportEvent e;
  // Without a game type a service step requests nothing and does not move the refresh tick either,
  // or the request at 1001 below would not come.
  clock.now = 2000;
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 0);  // no game type yet
  backend->SetGameType("P-M-S");
  EXPECT_EQ(backend->GameType(), "p-m-s");
  clock.now = 1000;
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 0);  // not past the creation tick
  clock.now = 1001;
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 1);
  // The cutoff is the current tick less 15000, here 1001 - 15000 = -13999.
  EXPECT_EQ(Eval("#cleared"), "0");  // the cutoff is not above 0
  // Exactly 5000 after the request at 1001. The comparison is strict, so the next one is not due
  // until 6002.
  clock.now = 6001;
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 1);
  clock.now = 9999;  // next at 14999
  backend->Service(e);
  clock.now = 15000;  // the cutoff is 0: still not above it
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 3);
  EXPECT_EQ(Eval("#cleared"), "0");
  // Past 15000 + 5000, so the fourth request goes out, and the cutoff 20001 - 15000 = 5001 is the
  // first above 0.
  clock.now = 20001;
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 4);
  EXPECT_EQ(Eval("#cleared"), "1");
  EXPECT_EQ(Eval("cleared[1]"), "5001");
  // A session index stops the refresh.
  ASSERT_EQ(luaL_dostring(vortan::LuaState(), "mp_sessions[1] = {name = 'g', password = '', description = 'd'}"), 0);
  backend->Host(1, "Host");
  // Well past the next due tick of 25001, so only the session index set by Host can be holding the
  // request back.
  clock.now = 40000;
  backend->Service(e);
  EXPECT_EQ(backend->Client().RoomListRequests(), 4);
}

TEST_F(OfflineBackend, ListedRoomsAndTheirInformationReachTheSessionList) {
  const int top = lua_gettop(vortan::LuaState());
  CTransportEvent e;
  // Takes index 1, so the listed room has to be appended at 2 and must leave this entry alone.
  ASSERT_EQ(luaL_dostring(vortan::LuaState(), "mp_sessions[1] = {name = 'own'}"), 0);
  clock.now = 1500;
  Message(0, "ipv4-p-1.2-vx-zz@muc", "Game");
  backend->Service(e);
  EXPECT_EQ(Eval("mp_sessions_jid['ipv4-p-1.2-vx-zz@muc']"), "2");
  EXPECT_EQ(Eval("mp_sessions[2].name"), "Game");
  EXPECT_EQ(Eval("mp_sessions[2].type"), "2");
  EXPECT_EQ(Eval("mp_sessions[2].version"), "p-1.2");
  EXPECT_EQ(Eval("mp_sessions[2].updated_at"), "1500");
  clock.now = 2500;
  Message(0, "ipv4-p-1.2-vx-zz@muc", "Renamed");
  // Set after the message was posted but before Service, so the update by JID must keep the fields
  // it does not carry. The information message then turns 5 (binary 101) into 7 (binary 111),
  // keeping the bits already set.
  ASSERT_EQ(luaL_dostring(vortan::LuaState(), "mp_sessions[2].flags = 5"), 0);
  Message(1, "ipv4-p-1.2-vx-zz@muc", "about", 3, true);
  Message(1, "unknown@muc", "x", 9, false);
  Message(3, "ipv4-p-1.2-vx-zz@muc", "", 4);
  Message(3, "unknown@muc", "", 6);
  Message(99, "", "");  // unknown ids are ignored
  // One call handles all the waiting messages, although it delivers at most one transport event.
  backend->Service(e);
  EXPECT_EQ(Eval("#mp_sessions"), "2");
  EXPECT_EQ(Eval("mp_sessions[2].name"), "Renamed");
  EXPECT_EQ(Eval("mp_sessions[2].updated_at"), "2500");
  EXPECT_EQ(Eval("mp_sessions[2].description"), "about");
  EXPECT_EQ(Eval("mp_sessions[2].flags"), "7");
  EXPECT_EQ(Eval("mp_sessions[2].sessionIDString"), "ipv4-p-1.2-vx-zz@muc");
  EXPECT_EQ(Eval("mp_sessions[2].players"), "4");
  EXPECT_EQ(Eval("built"), "2");  // the unknown room's answer still rebuilds the list
  // Handling the messages must leave the Lua stack as it was; a value left behind at each one
  // would pile up over a session.
  EXPECT_EQ(lua_gettop(vortan::LuaState()), top);
}

TEST_F(OfflineBackend, AMessageWithoutHandlerIsOneOrphanedLine) {
  vortan::testing::LogCapture log;
  backend->Client().PostToGameThread(42, nullptr);
  int ran = 0;
  backend->Client().PostToGameThread(43, [&] { ++ran; });
  CTransportEvent e;
  backend->Service(e);
  // The second step shows that both messages were taken off the queue by the first: nothing is
  // logged or run again.
  backend->Service(e);
  EXPECT_EQ(log.Count("Orphaned message: 42"), 1);
  EXPECT_EQ(log.Count("Orphaned message"), 1);
  EXPECT_EQ(ran, 1);
}

TEST_F(OfflineBackend, JoinNeedsAnEntryWithJidAndPassword) {
  // Entry 1 lacks a password and entry 2 is no table at all; both joins must leave the session
  // index at -1.
  ASSERT_EQ(luaL_dostring(vortan::LuaState(), "mp_sessions[1] = {jid = 'r@muc'} mp_sessions[2] = 5"), 0);
  backend->Join(1, "");
  // The nickname is drawn even though this join fails.
  EXPECT_EQ(backend->Nickname().size(), 16u);
  EXPECT_EQ(backend->SessionIndex(), -1);
  backend->Join(2, "");
  EXPECT_EQ(backend->SessionIndex(), -1);
  // An empty password is enough; the field only has to be there.
  ASSERT_EQ(luaL_dostring(vortan::LuaState(), "mp_sessions[1].password = ''"), 0);
  backend->Join(1, "");
  EXPECT_EQ(backend->SessionIndex(), 1);
  EXPECT_EQ(backend->m_bJoining.load(), 1);
  const std::string nick = backend->Nickname();
  // Keeps the old nickname and appends "1" instead of drawing a new one.
  backend->RejoinWithNewNickname();
  EXPECT_EQ(backend->Nickname(), nick + "1");
}

TEST_F(OfflineBackend, TheTransportHandlesTheOnlyEventEvenThoughNoMoreWait) {
  // Taken before the move, since DPWrapper owns the back end from then on. The wrapper is a local,
  // so it ends before TearDown unhooks the clock.
  CLobbyBackend* lobby = backend.get();
  DPWrapper dp;
  dp.SetBackend(std::move(backend), DPWrapper::kLobby);
  dp.m_nState = DPWrapper::kJoinSent;
  lobby->QueueRefusal(7);  // the room refused the password
  // The back end's own Service returns false for this single event, so the wrapper must go by the
  // event's kind. It handles the refusal, returns true, and returns false only when nothing was
  // delivered.
  EXPECT_TRUE(dp.Service());
  EXPECT_EQ(dp.m_nState, DPWrapper::kRefusedPassword);
  EXPECT_FALSE(dp.Service());
}
