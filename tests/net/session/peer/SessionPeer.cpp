// One machine of a multi-process session test: hosts or joins over ENet, and once every player is there, sends chat
// and game packets, reports what arrives and who leaves, until it is asked to stop (SIGTERM) or its own deadline passes.
//
//   session_peer host|client PORT NAME PLAYERS [SECONDS [RATE [HOST_ADDRESS]]]
//
// Lines on standard output: "players <list>" when every player is there (and
// again whenever the list changes), "chat <from>: <text>", "game <from> <n>",
// "left <name>", "stats ..." at the end. RATE game packets per second go to
// every player once all are there (default 0: a single one each); each
// carries a sequence number and the send time, and the receiver checks the
// sequence per sender (every reliable packet once and in order); with a
// rate a chat line goes out every second too. SIGUSR1 stops the sending
// (what is under way still arrives); at the end "from <name> <count>" tells
// how many game packets came from each sender, in order.
#include <signal.h>
#include <unistd.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/core/Clock.h"
#include "PeerJoin.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"

namespace {

uint64_t NowUs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

std::string PlayerList(const CMultiplayerSession& s) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i)
    if (!s.GetPlayerName(i).empty()) names.push_back(std::to_string(s.GetPlayerId(i)) + s.GetPlayerName(i));
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

int32_t CountPlayers(const CMultiplayerSession& s) {
  int32_t n = 0;
  for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i) n += s.GetPlayerId(i) != 0;
  return n;
}

// A chat line as the handler sends it: two u8-length texts, no marker.
std::vector<uint8_t> ChatPacket(const std::string& name, const std::string& text) {
  std::vector<uint8_t> p;
  p.push_back(uint8_t(name.size()));
  p.insert(p.end(), name.begin(), name.end());
  p.push_back(uint8_t(text.size()));
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

volatile sig_atomic_t g_stop = 0, g_quiet = 0;
void OnStop(int) { g_stop = 1; }
void OnQuiet(int) { g_quiet = 1; }

}  // namespace

int main(int argc, char** argv) {
  vortan::testing::PeerArgs a;
  if (!vortan::testing::ReadPeerArgs(argc, argv,
                                     "session_peer host|client PORT NAME PLAYERS [SECONDS [RATE [HOST_ADDRESS]]]", a))
    return 2;
  const bool hosting = a.hosting;
  const int port = a.port;
  const std::string name = a.name;
  const int32_t players = a.players;
  const int seconds = a.seconds;
  const int rate = argc > 6 ? std::atoi(argv[6]) : 0;
  if (rate < 0 || rate > 1000) {
    std::fprintf(stderr, "session_peer: bad arguments\n");
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGTERM, OnStop);
  signal(SIGUSR1, OnQuiet);
  const std::string hostAddress = argc > 7 ? argv[7] : "127.0.0.1";
  vortan::testing::InstallBaseLua();

  CMultiplayerSession session;
  const uint64_t start = NowUs(), deadline = start + uint64_t(seconds) * 1000000;
  const int joined = vortan::testing::HostOrJoin(session, hosting, port, name, hostAddress, deadline, NowUs);
  if (joined != 0) return joined;

  std::string lastList;
  bool together = false;
  uint32_t sequence = 0;
  uint64_t nextSend = 0, nextChat = 0, sent = 0, received = 0, outOfOrder = 0, chats = 0;
  std::map<std::string, uint32_t> expected;  // the next sequence from each sender
  std::vector<uint64_t> roundTrips;          // microseconds, from the echoes
  std::vector<uint8_t> packet;
  int32_t slot = -1;
  // The list as it stood when the stop came: a stop that arrives while an
  // update runs keeps the list from before it, since the other peers stop
  // at the same moment and their farewells must not count.
  std::string stopList;
  bool stoppedInUpdate = false;
  while (NowUs() < deadline && session.m_bSessionActive && !g_stop) {
    stopList = PlayerList(session);
    session.Update();
    if (g_stop) {
      stoppedInUpdate = true;
      break;
    }
    const std::string list = PlayerList(session);
    if (list != lastList) {
      lastList = list;
      if (CountPlayers(session) >= players) together = true;
      if (together) std::printf("players %s\n", list.c_str());
      if (together && sent == 0) {
        const std::vector<uint8_t> chat = ChatPacket(name, "hello from " + name);
        session.QueueSend("", CMultiplayerSession::kSendToAll | CMultiplayerSession::kSendReliable, chat.data(),
                          uint32_t(chat.size()));
      }
    }
    const uint64_t now = NowUs();
    if (together && rate > 0 && !g_quiet && now >= nextChat) {
      const std::vector<uint8_t> chat = ChatPacket(name, "tick from " + name);
      session.QueueSend("", CMultiplayerSession::kSendToAll | CMultiplayerSession::kSendReliable, chat.data(),
                        uint32_t(chat.size()));
      nextChat = now + 1000000;
    }
    if (together && !g_quiet && (rate > 0 ? now >= nextSend : sent == 0)) {
      // u32 sequence, u64 send time, u8 0 (an original; 1 an echo).
      uint8_t payload[13];
      std::memcpy(payload, &sequence, 4);
      std::memcpy(payload + 4, &now, 8);
      payload[12] = 0;
      ++sequence;
      session.SendMessage("", CMultiplayerSession::kSendToAll, 'C', 145, payload, sizeof payload);
      ++sent;
      nextSend = now + (rate > 0 ? 1000000 / uint64_t(rate) : 0);
    }
    while (session.HasMessage() && session.ReceiveMessage(packet, slot)) {
      if (slot < 0) {
        // The session's own notice: a player left.
        if (!packet.empty() && packet.size() >= size_t(1 + packet[0]))
          std::printf("left %s\n", std::string(packet.begin() + 1, packet.begin() + 1 + packet[0]).c_str());
        continue;
      }
      const std::string from = session.GetPlayerName(slot);
      if (!packet.empty() && packet[0] != 0xFF) {
        const size_t n = packet[0];
        if (packet.size() < 2 + n || packet.size() < 2 + n + packet[1 + n]) continue;
        const std::string shown(packet.begin() + 1, packet.begin() + 1 + long(n));
        const std::string text(packet.begin() + 2 + long(n), packet.begin() + 2 + long(n) + packet[1 + n]);
        if (text.rfind("tick from ", 0) == 0) {
          ++chats;
        } else {
          std::printf("chat %s: %s\n", shown.c_str(), text.c_str());
        }
        continue;
      }
      if (packet.size() != 16 || packet[1] != 'C' || packet[2] != 145) continue;
      uint32_t seq = 0;
      uint64_t when = 0;
      std::memcpy(&seq, packet.data() + 3, 4);
      std::memcpy(&when, packet.data() + 7, 8);
      if (packet[15] == 1) {
        // Our own packet back from `from`: the time since it was sent.
        roundTrips.push_back(NowUs() - when);
        continue;
      }
      ++received;
      if (seq != expected[from]) ++outOfOrder;
      expected[from] = seq + 1;
      if (seq == 0) std::printf("game %s %u\n", from.c_str(), seq);
      // Echo it to its sender only.
      packet[15] = 1;
      session.SendMessage(from, 0, 'C', 145, packet.data() + 3, 13);
    }
    usleep(1000);
  }
  std::sort(roundTrips.begin(), roundTrips.end());
  auto pct = [&](double p) {
    return roundTrips.empty() ? 0.0 : double(roundTrips[size_t(p * double(roundTrips.size() - 1))]) / 1000.0;
  };
  const double elapsed = double(NowUs() - start) / 1e6;
  std::printf("stats sent %llu received %llu disorder %llu chats %llu rate %.1f rtt p50 %.2f p95 %.2f p99 %.2f ms\n",
              (unsigned long long)sent, (unsigned long long)received, (unsigned long long)outOfOrder,
              (unsigned long long)chats, double(received) / elapsed, pct(0.50), pct(0.95), pct(0.99));
  for (const auto& [from, next] : expected) std::printf("from %s %u\n", from.c_str(), next);
  std::printf("final %s\n", (stoppedInUpdate ? stopList : PlayerList(session)).c_str());
  session.Close();
  return 0;
}
