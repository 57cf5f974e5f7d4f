// The lobby back end against a chat service the test starts: hosting, listing, entering with a password, nickname clashes.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "net/lobby/LobbyBackend.h"
#include "net/lobby/LobbyNames.h"
#include "net/transport/DPWrapper.h"
#include "net/transport/LobbyFactory.h"
#include "support/CoreLuaState.h"
#include "support/LobbyServers.h"
#include "support/TempDir.h"
#include "support/TransportJoin.h"

using namespace vortan::lobby;

namespace {

// The back ends a test makes run against one Lua state, so they share one mp_sessions table: entry
// 1 is the game the host offers, entry 2 the same room as a lister found it. A password or listing
// one back end leaves there is what the next one reads.
class LobbyServer : public ::testing::Test {
 protected:
  // Adds the relay account only once StartServices has set `tunnelSettings`, so services have to
  // start before the first back end is built. The name picks the log file, which a test can read
  // back from the folder.
  LobbySettings Settings(const std::string& name) {
    LobbySettings s;
    s.logPath = folder / (name + ".log");
    s.tunnelAddress = "127.0.0.1";
    if (tunnelSettings) tunnelSettings(s);
    return s;
  }
  // A failing chunk ends only this helper, since ASSERT returns from the function it stands in;
  // the test itself runs on with the failure recorded.
  void Lua(const char* chunk) { ASSERT_EQ(luaL_dostring(vortan::LuaState(), chunk), 0) << chunk; }
  // Gives the value as Lua's tostring prints it: numbers compare as "2", a missing field as "nil".
  // A chunk that fails leaves its message on the stack, and that text is returned instead. The
  // stack top is put back either way.
  std::string Eval(const std::string& expression) {
    lua_State* L = vortan::LuaState();
    const int top = lua_gettop(L);
    luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, top);
    return out;
  }
  // Services the back ends until `done` holds or about `ms` passed; events
  // go to `events` of each back end.
  bool Pump(std::vector<CLobbyBackend*> backends, const std::function<bool()>& done, int ms = 4000) {
    // Only the sleeps are counted: 4000 ms means 800 rounds of 5 ms, and the time spent inside
    // Service comes on top.
    for (int waited = 0; waited < ms; waited += 5) {
      for (CLobbyBackend* b : backends) {
        // A fresh event for each call, as the one before may have been moved into the list. Each
        // back end gets one Service call per round, so a burst of events takes several rounds to
        // drain.
        CTransportEvent e;
        b->Service(e);
        if (e.m_nKind != CTransportEvent::kNone) events[b].push_back(std::move(e));
      }
      // Tested after servicing, so even a condition that already holds costs one round, and `done`
      // sees the events of the current round.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The host's game "Game" (password "pw" when asked) of type p-m-s.
  std::unique_ptr<CLobbyBackend> StartHost(const char* password) {
    auto host = std::make_unique<CLobbyBackend>(Settings("host"));
    EXPECT_TRUE(Pump({host.get()}, [&] { return host->IsReady(); }));
    // The password is pasted into a single-quoted Lua literal, so it must hold no quote or
    // backslash. The entry has to be there before Host(1, ...) names it.
    Lua((std::string("mp_sessions[1] = {name = 'Game', description = 'a test', password = '") + password + "'}")
            .c_str());
    // Capitals on purpose: the listers ask for "p-m-s" and the room's name is expected to start
    // "ipv4-p-m-s-", so finding the room also shows that case does not matter.
    host->SetGameType("P-M-S");
    host->Host(1, "Host");
    // Hosting finishes over later Service calls; returning before the configuration is counted
    // would let a test go on with a half-made room.
    EXPECT_TRUE(Pump({host.get()}, [&] { return host->Client().RoomsConfigured() > 0; }));
    return host;
  }
  // A client that lists the host's room as entry 2.
  std::unique_ptr<CLobbyBackend> StartLister(const std::string& name) {
    auto client = std::make_unique<CLobbyBackend>(Settings(name));
    client->SetGameType("p-m-s");
    // The `and` keeps a missing entry 2 from being indexed: it yields nil, read as "nil", and the
    // wait goes on. mp_sessions itself must already be a table, or the error text would pass for a
    // found room.
    EXPECT_TRUE(Pump({client.get()}, [&] { return Eval("mp_sessions[2] and mp_sessions[2].sessionIDString") != "nil"; }));
    return client;
  }
  // The chat service, and the relay with its account in every back end's
  // settings (without a relay to answer, gathering waits for its
  // allocation to time out).
  void StartServices() {
    chat = std::make_unique<vortan::testing::ChatService>();
    ASSERT_TRUE(chat->Start()) << chat->log();
    turn = std::make_unique<vortan::testing::RelayService>();
    ASSERT_TRUE(turn->Start()) << turn->log();
    // The lambda runs at every Settings call and reads `forceRelay` then, so a test may set the
    // flag at any time before it builds its first back end.
    tunnelSettings = [this](LobbySettings& s) {
      s.relayUser = turn->user;
      s.relayPassword = turn->password;
      s.forceRelay = forceRelay;
    };
  }
  vortan::testing::ScopedCoreLuaState lua;
  vortan::testing::TempDir folder;
  std::function<void(LobbySettings&)> tunnelSettings;
  std::unique_ptr<vortan::testing::ChatService> chat;
  std::unique_ptr<vortan::testing::RelayService> turn;
  bool forceRelay = false;
  // Keyed by address and never cleared, so a list holds everything since the back end's first Pump
  // and waits must allow for older events. A list also outlives the back end it belongs to.
  std::map<CLobbyBackend*, std::vector<CTransportEvent>> events;
};

// A refusal is a received packet of exactly two bytes with no peer, read low byte first: bytes 7,
// 0 give 7. Data from a tunnel has a peer and is passed over.
std::vector<uint16_t> Refusals(const std::vector<CTransportEvent>& events) {
  std::vector<uint16_t> out;
  for (const CTransportEvent& e : events)
    if (e.m_nKind == CTransportEvent::kReceive && e.m_pPeer == nullptr && e.m_pPacket && e.m_pPacket->Size() == 2)
      out.push_back(uint16_t(e.m_pPacket->m_bytes[0] | e.m_pPacket->m_bytes[1] << 8));
  return out;
}

}  // namespace

TEST_F(LobbyServer, HostedRoomIsListedAndAWrongPasswordIsRefused) {
  // Elsewhere the test returns at once and counts as passed, having checked nothing.
  if (!vortan::testing::InPrivateNetwork()) return;
  ASSERT_NO_FATAL_FAILURE(StartServices());
  // `connectionBuildGameList` stands in for the screen's function and counts its calls, which
  // shows later that a listing refreshes the screen.
  Lua("mp_sessions = {} mp_sessions_jid = {} built = 0 function connectionBuildGameList() built = built + 1 end");
  auto host = StartHost("pw");
  ASSERT_TRUE(host);
  auto client = StartLister("client");
  ASSERT_TRUE(client);
  const std::string jid = Eval("mp_sessions[2].jid");
  ASSERT_NE(jid.find('@'), std::string::npos) << jid;
  EXPECT_EQ(jid.rfind("ipv4-p-m-s-", 0), 0u) << jid;
  // The prefix "ipv4-p-m-s-" is 11 characters long, so the search starts at the first character
  // after it.
  EXPECT_EQ(jid.find('-', 11), std::string::npos) << "the host's node keeps no '-': " << jid;
  EXPECT_EQ(jid.substr(jid.find('@')), "@conference.localhost");
  EXPECT_EQ(Eval("mp_sessions[2].name"), "Game");
  EXPECT_EQ(Eval("mp_sessions[2].type"), "2");
  EXPECT_EQ(Eval("mp_sessions[2].version"), RoomVersion(jid.substr(0, jid.find('@'))));
  EXPECT_EQ(Eval("mp_sessions[2].description"), "a test");
  // 2 for a room with a password; the nickname test, whose host sets an empty one, expects 0 here.
  EXPECT_EQ(Eval("mp_sessions[2].flags"), "2");
  EXPECT_EQ(Eval("mp_sessions[2].players"), "1");
  EXPECT_EQ(Eval("mp_sessions_jid['" + jid + "']"), "2");
  EXPECT_NE(Eval("built"), "0");
  EXPECT_NE(Eval("mp_sessions[2].updated_at"), "nil");

  // Join gets the same arguments for the wrong and the right password; only this table field
  // differs, so the field is what decides the outcome.
  Lua("mp_sessions[2].password = 'wrong'");
  client->Join(2, "");
  ASSERT_TRUE(Pump({host.get(), client.get()}, [&] { return !Refusals(events[client.get()]).empty(); }));
  EXPECT_EQ(Refusals(events[client.get()]), std::vector<uint16_t>{7});
  EXPECT_FALSE(client->IsConnected());

  // A new back end makes the second attempt and never lists anything itself: entry 2 is still
  // there from `client`. Its own event list starts empty, so the refusal above cannot be mistaken
  // for one of its own.
  auto second = std::make_unique<CLobbyBackend>(Settings("second"));
  ASSERT_TRUE(Pump({second.get()}, [&] { return second->IsReady(); }));
  Lua("mp_sessions[2].password = 'pw'");
  second->Join(2, "");
  ASSERT_TRUE(Pump({host.get(), second.get()}, [&] { return second->IsConnected(); }));
  EXPECT_TRUE(Refusals(events[second.get()]).empty());
  // The room's members now count the host and the newcomer.
  EXPECT_TRUE(Pump({host.get(), second.get()}, [&] { return Eval("mp_sessions[2].players") == "1"; }, 500) ||
              Eval("mp_sessions[2].players") == "1");
  // The log keeps no password.
  std::ifstream log(folder / "second.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // Finding a line that must be there first proves the log was written and read; an empty text
  // would pass the password check below for nothing.
  EXPECT_NE(text.find("Family: 2"), std::string::npos);
  EXPECT_EQ(text.find(">pw<"), std::string::npos);
  std::ifstream hostLog(folder / "host.log");
  const std::string hostText((std::istreambuf_iterator<char>(hostLog)), std::istreambuf_iterator<char>());
  EXPECT_NE(hostText.find("Muc config"), std::string::npos);
  EXPECT_EQ(hostText.find(">pw<"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((folder / "host.log").c_str(), &st), 0);
  // The mask drops the file-type bits, leaving the permissions: read and write for the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LobbyServer, RequiredTlsRefusesAPlainServer) {
  if (!vortan::testing::InPrivateNetwork()) return;
  ASSERT_NO_FATAL_FAILURE(StartServices());
  LobbySettings s = Settings("tls");
  s.requireTls = true;
  CLobbyBackend backend(s);
  // Waiting for the state comes first, because IsReady is also false before the connection has got
  // anywhere.
  EXPECT_TRUE(Pump({&backend}, [&] { return backend.Client().EngineState() == 4; }));
  EXPECT_FALSE(backend.IsReady());
}

TEST_F(LobbyServer, ASeededNicknameClashEntersWithOneAppended) {
  if (!vortan::testing::InPrivateNetwork()) return;
  ASSERT_NO_FATAL_FAILURE(StartServices());
  Lua("mp_sessions = {} mp_sessions_jid = {}");
  auto host = StartHost("");
  ASSERT_TRUE(host);
  auto first = StartLister("first");
  ASSERT_TRUE(first);
  EXPECT_EQ(Eval("mp_sessions[2].flags"), "0");
  auto second = std::make_unique<CLobbyBackend>(Settings("second"));
  ASSERT_TRUE(Pump({second.get()}, [&] { return second->IsReady(); }));
  Lua("mp_sessions[2].password = ''");  // what the connection screen gives
  // Both draw the same nickname.
  vortan::SetRand15Source([] { return 0x1234; });
  first->Join(2, "");
  // The first client has to be in the room before the second asks, or the nickname would not be
  // taken yet.
  ASSERT_TRUE(Pump({host.get(), first.get()}, [&] { return first->IsConnected(); }));
  second->Join(2, "");
  const bool entered = Pump({host.get(), first.get(), second.get()}, [&] { return second->IsConnected(); });
  // The source is global, so the result is kept in `entered` and the source put back before the
  // assertion can leave the test.
  vortan::SetRand15Source(nullptr);
  ASSERT_TRUE(entered);
  // Four draws of 0x1234, each written as four hex digits.
  EXPECT_EQ(first->Nickname(), "1234123412341234");
  EXPECT_EQ(second->Nickname(), "12341234123412341");
  EXPECT_TRUE(Refusals(events[second.get()]).empty());
}

namespace {

// The first connect event's peer, or null when there is none yet, so the same call serves as a
// wait condition and, later, to fetch the peer.
CTransportPeer* Connected(const std::vector<CTransportEvent>& events) {
  for (const CTransportEvent& e : events)
    if (e.m_nKind == CTransportEvent::kConnect) return e.m_pPeer;
  return nullptr;
}

// Copies the payloads of one peer on one channel in order of arrival; the events keep their
// packets, so it can be called again on each round of a wait.
std::vector<std::vector<uint8_t>> Received(const std::vector<CTransportEvent>& events, CTransportPeer* peer,
                                           uint8_t channel) {
  std::vector<std::vector<uint8_t>> out;
  for (const CTransportEvent& e : events)
    if (e.m_nKind == CTransportEvent::kReceive && e.m_pPeer == peer && e.m_nChannel == channel)
      out.push_back(e.m_pPacket->m_bytes);
  return out;
}

}  // namespace

// The parameter says whether the tunnel is forced through the relay.
class LobbyTunnel : public LobbyServer, public ::testing::WithParamInterface<bool> {};

TEST_P(LobbyTunnel, OpensAndCarriesFramesBothWays) {
  if (!vortan::testing::InPrivateNetwork()) return;
  const bool relay = GetParam();
  // Has to come before StartHost, whose Settings call copies the flag.
  forceRelay = relay;
  ASSERT_NO_FATAL_FAILURE(StartServices());
  Lua("mp_sessions = {} mp_sessions_jid = {}");
  auto host = StartHost("");
  ASSERT_TRUE(host);
  auto client = StartLister("client");
  ASSERT_TRUE(client);
  Lua("mp_sessions[2].password = ''");
  client->Join(2, "");
  ASSERT_TRUE(Pump({host.get(), client.get()},
                   [&] { return Connected(events[host.get()]) && Connected(events[client.get()]); }, 8000));
  CTransportPeer* toHost = Connected(events[client.get()]);
  CTransportPeer* toClient = Connected(events[host.get()]);
  char name[16];
  toHost->GetName(name, sizeof name);
  EXPECT_STREQ(name, "jingle");
  // Channel 0 sent first, channel 1 after; a large packet crosses too.
  std::vector<uint8_t> big(3000);
  // The product wraps at 256, so i = 37 gives 259 - 256 = 3. Neighbouring bytes differ, which
  // makes a lost or shifted piece show in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  toHost->Send(std::make_unique<CTransportPacket>(big.data(), big.size(), 0x200), 0);
  const uint8_t control[] = {2, 0};
  toHost->Send(std::make_unique<CTransportPacket>(control, 2, 0x200), 1);
  const uint8_t back[] = {9, 9, 9};
  toClient->Send(std::make_unique<CTransportPacket>(back, 3, 0x200), 0);
  // The counts are compared with exactly 1, so a packet delivered twice before the wait ends fails
  // it too.
  ASSERT_TRUE(Pump({host.get(), client.get()}, [&] {
    return Received(events[host.get()], toClient, 0).size() == 1 && Received(events[host.get()], toClient, 1).size() == 1 &&
           Received(events[client.get()], toHost, 0).size() == 1;
  }));
  EXPECT_EQ(Received(events[host.get()], toClient, 0)[0], big);
  EXPECT_EQ(Received(events[host.get()], toClient, 1)[0], std::vector<uint8_t>(control, control + 2));
  EXPECT_EQ(Received(events[client.get()], toHost, 0)[0], std::vector<uint8_t>(back, back + 3));
  if (relay) {
    // The relay's own log is the proof that it was used; arriving frames alone would look the same
    // over a direct path.
    EXPECT_TRUE(turn->Saw("ALLOCATE processed, success")) << turn->log();
    EXPECT_TRUE(turn->Saw("peer 127.0.0.1")) << turn->log();
  }
  // The host's exit disconnects the client.
  host.reset();
  // Only the client is serviced, as the host is gone. `toHost` is compared as an address and not
  // used as an object.
  EXPECT_TRUE(Pump({client.get()}, [&] {
    for (const CTransportEvent& e : events[client.get()])
      if (e.m_nKind == CTransportEvent::kDisconnect && e.m_pPeer == toHost) return true;
    return false;
  }));
}

INSTANTIATE_TEST_SUITE_P(HostAndRelay, LobbyTunnel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Relay" : "Host"; });

TEST_F(LobbyServer, AClosedRoomKeepsItsMemberAndRefusesNewcomersAndStrangersTunnels) {
  if (!vortan::testing::InPrivateNetwork()) return;
  ASSERT_NO_FATAL_FAILURE(StartServices());
  Lua("mp_sessions = {} mp_sessions_jid = {}");
  auto host = StartHost("");
  ASSERT_TRUE(host);
  auto member = StartLister("member");
  ASSERT_TRUE(member);
  Lua("mp_sessions[2].password = ''");
  member->Join(2, "");
  ASSERT_TRUE(Pump({host.get(), member.get()}, [&] {
    // Besides both tunnel ends, the wait covers the host's grant of membership, so the room is
    // closed only once the member's standing is settled.
    return Connected(events[host.get()]) && Connected(events[member.get()]) && host->Client().MembersGranted() == 1;
  }));
  host->SetOpen(false);
  // StartHost waited for the first configuration; closing the room sends another, which brings the
  // count to 2.
  ASSERT_TRUE(Pump({host.get(), member.get()}, [&] { return host->Client().RoomsConfigured() == 2; }));
  auto newcomer = std::make_unique<CLobbyBackend>(Settings("newcomer"));
  ASSERT_TRUE(Pump({newcomer.get()}, [&] { return newcomer->IsReady(); }));
  newcomer->Join(2, "");
  ASSERT_TRUE(Pump({host.get(), member.get(), newcomer.get()},
                   [&] { return !Refusals(events[newcomer.get()]).empty(); }));
  EXPECT_EQ(Refusals(events[newcomer.get()]), std::vector<uint16_t>{9});  // registration required
  EXPECT_FALSE(newcomer->IsConnected());
  // A stranger's tunnel straight to the host's own JID is refused.
  newcomer->Client().RequestTunnel(host->Client().OwnJid());
  ASSERT_TRUE(Pump({host.get(), member.get(), newcomer.get()}, [&] { return host->Client().RefusedTunnels() == 1; }));
  // The member stays: still in the room, its tunnel still carries packets.
  const uint8_t ping[] = {1, 2};
  Connected(events[member.get()])->Send(std::make_unique<CTransportPacket>(ping, 2, 0x200), 0);
  CTransportPeer* fromMember = Connected(events[host.get()]);
  EXPECT_TRUE(Pump({host.get(), member.get(), newcomer.get()},
                   [&] { return Received(events[host.get()], fromMember, 0).size() == 1; }));
  EXPECT_TRUE(member->IsConnected());
  // Neither the closing nor the two refused attempts may have cost anyone a connection.
  for (CLobbyBackend* b : {host.get(), member.get(), newcomer.get()})
    for (const CTransportEvent& e : events[b]) EXPECT_NE(e.m_nKind, CTransportEvent::kDisconnect);
  int connects = 0;
  // The comparison adds 1 or 0; a total of 1 means the member's tunnel is the only one the host
  // ever reported.
  for (const CTransportEvent& e : events[host.get()]) connects += e.m_nKind == CTransportEvent::kConnect;
  EXPECT_EQ(connects, 1);
}

namespace {
// At namespace scope because the factory lambda captures nothing. It has to be filled before
// SetBackendType, after which the back ends exist.
LobbySettings g_factorySettings;
}  // namespace

TEST_F(LobbyServer, TheTransportJoinsTwoClientsOverTunnelsAndRelaysBetweenThem) {
  if (!vortan::testing::InPrivateNetwork()) return;
  ASSERT_NO_FATAL_FAILURE(StartServices());
  g_factorySettings = Settings("factory");
  // The transport makes its lobby back end through the factory the program
  // installs where it starts.
  SetLobbyBackendFactory(
      []() -> std::unique_ptr<CTransportBackend> { return std::make_unique<CLobbyBackend>(g_factorySettings); });
  Lua("mp_sessions = {{name = 'Game', password = '', description = 'd', flags = 0}} mp_sessions_jid = {}");
  {
    // The inner block destroys the three wrappers before the factory is taken away at the end of
    // the test.
    DPWrapper host, a, b;
    for (DPWrapper* dp : {&host, &a, &b}) dp->SetBackendType(DPWrapper::kLobby);
    ASSERT_NE(dynamic_cast<CLobbyBackend*>(host.Backend()), nullptr);
    // Services each wrapper until it reports nothing more, but at most 64 times, so a busy one
    // cannot keep the others waiting for ever.
    auto pump = [&] {
      for (DPWrapper* dp : {&host, &a, &b})
        for (int i = 0; i < 64 && dp->Service(); ++i) {
        }
    };
    auto until = [&](const std::function<bool()>& done) {
      // About 4 s of sleep in all. Unlike Pump, the condition is tested before the first
      // servicing.
      for (int i = 0; i < 800; ++i) {
        if (done()) return true;
        pump();
        usleep(5000);
      }
      return false;
    };
    ASSERT_TRUE(until([&] { return host.Backend()->IsReady() && a.Backend()->IsReady() && b.Backend()->IsReady(); }));
    ASSERT_EQ(host.Join(1, "p-m-s", 2), DPWrapper::kOk);
    ASSERT_EQ(host.Open(1, 2, "Host"), DPWrapper::kOk);
    int32_t id = 0;
    host.CreatePlayer(id, "Host", nullptr, 0, 1);
    ASSERT_EQ(id, 1);
    // The cast needs no check, since the dynamic_cast above has already shown the type of this
    // back end.
    auto* lobbyHost = static_cast<CLobbyBackend*>(host.Backend());
    ASSERT_TRUE(until([&] { return lobbyHost->Client().RoomsConfigured() > 0; }));
    for (DPWrapper* c : {&a, &b}) EXPECT_EQ(c->Join(-1, "p-m-s", 0), DPWrapper::kOk);
    ASSERT_TRUE(until([&] { return Eval("mp_sessions[2] and mp_sessions[2].sessionIDString") != "nil"; }));
    Lua("mp_sessions[2].password = ''");
    // The host holds ID 1, and the joins run one after the other, so Ana gets 2 and Bo 3. The
    // sends below depend on these numbers.
    EXPECT_EQ(vortan::testing::JoinSessionTwo(a, "p-m-s", 0, "Ana", pump), 2);
    EXPECT_EQ(vortan::testing::JoinSessionTwo(b, "p-m-s", 0, "Bo", pump), 3);
    // Ana's record of Bo may exist before its name arrives, hence the wait for both.
    ASSERT_TRUE(until([&] { return a.Records().size() == 3 && !a.Records()[2].m_sName.empty(); }));
    EXPECT_EQ(host.Records()[2].m_sName, "Bo");
    // A chat line and a game message, relayed by the host from Ana to Bo.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{'h', 'i'}, std::vector<uint8_t>{0xFF, 'C', 42, 7}}) {
      a.SendToPlayer(2, 3, CTransportPacket::kReliable, bytes.data(), bytes.size());
      int32_t sender = 0, receiver = 0;
      uint8_t buffer[16];
      size_t size = 0;
      int32_t answer = DPWrapper::kNothing;
      ASSERT_TRUE(until([&] {
        // Receive takes the buffer's capacity in `size` and returns the packet's length there, so
        // it is set again before every try.
        size = sizeof buffer;
        answer = b.Receive(sender, receiver, buffer, size);
        return answer == DPWrapper::kOk;
      }));
      EXPECT_EQ(sender, 2);
      EXPECT_EQ(receiver, 3);
      EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), bytes);
    }
  }
  // The factory is global; clearing it keeps it from reaching later tests.
  SetLobbyBackendFactory(nullptr);
}
