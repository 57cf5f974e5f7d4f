// The shared world events decided by the host: world time 'T', weather 'W', text screens 't', resting 'r' and the party's reform 'q'.
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>

#include "area/AreaWeatherFacts.h"
#include "area/weather/AreaWeather.h"
#include "game/ChapterScreens.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/RestScreensSeam.h"
#include "game/WorldEventScreens.h"
#include "game/WorldScreenSeam.h"
#include "framework/core/Log.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;
using vortan::net_local::Hosting;
using vortan::net_local::Client;

constexpr size_t kNameMax = 8;  // a resource name

// Looked up afresh on each call; the result can be null, so the receivers below test it before
// use.
CMerGame* Game() { return vortan::CurrentGameServices().game; }

// Appends the low byte first whatever the machine's byte order, so 0x01020304 goes out as 04 03 02
// 01. U32At must stay its exact mirror.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Reads four bytes with no bounds check of its own; callers rely on TakeAnnouncement or
// TakeRequest having fixed the packet size first. The casts come before the shifts so that a high
// byte is never shifted into an int's sign bit.
uint32_t U32At(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// An announcement: on a client, from the host's slot, of exactly `payload`
// bytes after the header.
bool TakeAnnouncement(int32_t slot, const uint8_t* packet, size_t size, size_t payload) {
  if (!Client() || packet == nullptr) return false;
  if (!CNetMessageHandler::FromHost(slot)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "world event %c %c from slot %d, not the host: dropped", packet[1],
                packet[2], int(slot));
    return false;
  }
  // Demanding the exact size, not just a minimum, is what lets the receivers read their payload at
  // fixed offsets without further checks.
  if (size != kHeader + payload) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "world event %c %c of %u bytes: dropped", packet[1], packet[2],
                unsigned(size));
    return false;
  }
  return true;
}

// A request: on the host, from another player's slot, of exactly `payload`
// bytes after the header.
bool TakeRequest(int32_t slot, const uint8_t* packet, size_t size, size_t payload) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting || packet == nullptr) return false;
  // The range test must come first, since the slot is then used for the player id lookup. An id of
  // 0 or the host's own id is refused, so a request counts only when it comes from a slot held by
  // somebody else.
  if (slot < 0 || slot >= CNetMessageHandler::kSlots || s->GetPlayerId(slot) == 0 ||
      s->GetPlayerId(slot) == s->m_nLocalPlayerId) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "world event request %c %c from slot %d: dropped", packet[1],
                packet[2], int(slot));
    return false;
  }
  if (size != kHeader + payload) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "world event request %c %c of %u bytes: dropped", packet[1],
                packet[2], unsigned(size));
    return false;
  }
  return true;
}

// A u8-length name that fills the payload exactly, at most 8 characters and
// without a NUL.
bool ReadName(const uint8_t* packet, size_t size, std::string& name) {
  // The length byte may be read only once the packet is known to hold it.
  if (size < kHeader + 1) return false;
  const size_t n = packet[kHeader];
  // The length byte can claim up to 255, so it is capped before it is compared with the real size.
  // A 3-letter name needs a packet of exactly kHeader + 4 bytes: the length and three characters.
  if (n > kNameMax || size != kHeader + 1 + n) return false;
  name.assign(reinterpret_cast<const char*>(packet) + kHeader + 1, n);
  // The name is later handed on through c_str(), where an embedded NUL would cut it short. On this
  // failure the output string has already been overwritten, so callers must go by the result.
  return name.find('\0') == std::string::npos;
}
// Cuts the name to kNameMax, since ReadName refuses anything longer: a 10-character name travels
// as a length of 8 and its first 8 characters. An empty name becomes a single zero byte, which
// ReadName accepts.
std::vector<uint8_t> NamePayload(const std::string& name) {
  const size_t n = std::min(name.size(), kNameMax);
  std::vector<uint8_t> p{uint8_t(n)};
  p.insert(p.end(), name.begin(), name.begin() + ptrdiff_t(n));
  return p;
}

}  // namespace

// ---- world time ----

bool CNetMessageHandler::RequestAdvanceTime(uint32_t ticks) {
  std::vector<uint8_t> p;
  PutU32(p, ticks);
  return Client() && SendFamilyPacket('T', 'c', p, true);
}

// The payload is the time in four bytes followed by one byte that is nonzero for a jump.
bool CNetMessageHandler::OnGameTime(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* game = Game();
  CMultiplayerSession* s = ActiveSession();
  if (game == nullptr || !TakeAnnouncement(slot, packet, size, 5)) return false;
  // Within the tolerance the clock is left alone: handled all the same.
  const uint32_t time = U32At(packet + kHeader);
  if (game->m_worldTimer.OnTimeBroadcast(s->GetPlayerId(slot), time, packet[kHeader + 4]))
    vortan::LogInfo("World events: world time %u from the host%s", time, packet[kHeader + 4] != 0 ? ", a jump" : "");
  return true;
}

bool CNetMessageHandler::OnAdvanceTimeRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* game = Game();
  CMultiplayerSession* s = ActiveSession();
  if (game == nullptr || !TakeRequest(slot, packet, size, 4)) return false;
  // The session pointer needs no test here because TakeRequest has already refused a null session.
  // The asking player is passed on by id, not by slot.
  return game->m_worldTimer.OnAdvanceRequest(s->GetPlayerId(slot), U32At(packet + kHeader));
}

// ---- weather ----

bool CNetMessageHandler::SendWeather(uint16_t packed) {
  // Noted before the hosting check, so m_sent also gets an entry when nothing goes out.
  m_sent.push_back("weather " + std::to_string(packed));
  return Hosting() && SendFamilyPacket('W', 'w', {uint8_t(packed), uint8_t(packed >> 8)}, false);
}

bool CNetMessageHandler::OnWeather(int32_t slot, const uint8_t* packet, size_t size) {
  if (!TakeAnnouncement(slot, packet, size, 2)) return false;
  const vortan::GameServices g = vortan::CurrentGameServices();
  if (g.world == nullptr || g.world->m_pWeather == nullptr || g.game == nullptr) return false;
  // Low byte first, as SendWeather splits it: the bytes 02 01 give 0x0102.
  const uint16_t word = uint16_t(packet[kHeader] | packet[kHeader + 1] << 8);
  // Only the packed word comes from the host; the area facts and the game time passed with it are
  // this client's own.
  const WeatherAreaFacts facts = WeatherFactsOf(g.game->GetVisibleArea());
  g.world->m_pWeather->ReceiveState(&facts, g.world->m_pWeatherView, g.game->m_worldTimer.m_gameTime, word);
  return true;
}

// ---- text screens ----

bool CNetMessageHandler::SendTextScreen(const std::string& name) {
  return Hosting() && SendFamilyPacket('t', 'a', NamePayload(name), false);
}
bool CNetMessageHandler::SendTextScreenDone() { return Hosting() && SendFamilyPacket('t', 'c', {}, false); }

bool CNetMessageHandler::OnTextScreen(int32_t slot, const uint8_t* packet, size_t size) {
  std::string name;
  // The name's length varies, so the expected payload is taken from the packet itself and the size
  // test passes for any payload of at least one byte. Without a payload it expects 1 and fails.
  // The real length check is left to ReadName.
  if (!TakeAnnouncement(slot, packet, size, size > kHeader ? size - kHeader : 1)) return false;
  if (!ReadName(packet, size, name)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "world event t a: the text screen's name is unreadable: dropped");
    return false;
  }
  // An empty name holds nothing to show: the host only waits for our step.
  if (name.empty()) return SendSyncSignal('S', '1');
  vortan::ChapterScreens().ShowTextScreen(name.c_str(), false);
  return true;
}

bool CNetMessageHandler::OnTextScreenDone(int32_t slot, const uint8_t* packet, size_t size) {
  if (!TakeAnnouncement(slot, packet, size, 0)) return false;
  vortan::WorldEventScreens().EndTextScreen();
  return true;
}

// ---- resting ----

bool CNetMessageHandler::SendRest(uint8_t dream, uint32_t hours, uint8_t inn, uint8_t movie, uint32_t cost) {
  // The payload is 11 bytes, the size OnRest insists on: dream, four of hours, inn, movie, four of
  // cost. A field added here must change that number too.
  if (!Hosting()) return false;
  std::vector<uint8_t> p{dream};
  PutU32(p, hours);
  p.push_back(inn);
  p.push_back(movie);
  PutU32(p, cost);
  return SendRestPacket('A', p);
}

// Same layout as SendRest without the leading dream byte, so 10 bytes: hours at offset 0, inn at
// 4, movie at 5, cost at 6. OnRestRequest reads by these offsets.
bool CNetMessageHandler::RequestRest(uint32_t hours, uint8_t inn, uint8_t movie, uint32_t cost) {
  if (!Client()) return false;
  std::vector<uint8_t> p;
  PutU32(p, hours);
  p.push_back(inn);
  p.push_back(movie);
  PutU32(p, cost);
  return SendRestPacket('R', p);
}

// The result tells whether the game applied the rest, so a well-formed announcement can still
// return false.
bool CNetMessageHandler::OnRest(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* game = Game();
  if (game == nullptr || !TakeAnnouncement(slot, packet, size, 11)) return false;
  const bool rested = game->OnRestAnnounced(packet + kHeader, size - kHeader);
  vortan::LogInfo("World events: the host's rest %s", rested ? "applied" : "not applied");
  return rested;
}

// True means the request was accepted, which includes one that is only stored to be carried out
// later.
bool CNetMessageHandler::OnRestRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* game = Game();
  if (game == nullptr || !TakeRequest(slot, packet, size, 10)) return false;
  // The host checks the rest as the asking player's own button does, with
  // that player's rest permission: a client that skipped its check gets
  // nothing from asking.
  const bool mayRest = game->m_sessionSettings.GetPermission(slot, 6);
  const uint8_t* p = packet + kHeader;
  bool taken = false;
  if (!vortan::WorldRequestCarriedOutNow(*game)) {
    // A dialog or a busy world screen would fail the rest checks only for
    // now: the request waits (the permission is the asker's for good).
    taken = mayRest;
    if (taken) vortan::RestScreens().SetPendingRest(0xFF, U32At(p), p[4] != 0, p[5] != 0, U32At(p + 6));
  } else {
    taken = game->OnRestRequest(p, size - kHeader, mayRest);
  }
  // These stay at FFFFFFFF in the log line when the request was taken, since no check is then run.
  uint32_t reason = 0xFFFFFFFF, saveReason = 0xFFFFFFFF;
  if (!taken) {
    // Both checks run only to fill in the reasons for the log; their results do not change the
    // refusal.
    game->CanRest(reason, false, mayRest);
    game->CanSaveGame(saveReason, true, false, true);
  }
  vortan::LogInfo("World events: rest request of slot %d %s (permission %d, reason %08X, save check %08X)", int(slot),
                  taken ? "taken" : "refused", mayRest ? 1 : 0, reason, saveReason);
  return taken;
}

// ---- reform party ----

bool CNetMessageHandler::SendReformParty() {
  m_sent.push_back("reform party");
  return Hosting() && SendFamilyPacket('q', 's', {1}, false);
}
bool CNetMessageHandler::RequestReformParty() {
  m_sent.push_back("reform party request");
  return Client() && SendFamilyPacket('q', 'r', {}, true);
}

// The payload byte is required by the size check but its value is not read.
bool CNetMessageHandler::OnReformParty(int32_t slot, const uint8_t* packet, size_t size) {
  if (!TakeAnnouncement(slot, packet, size, 1)) return false;
  vortan::WorldEventScreens().StartPickParty();
  return true;
}

bool CNetMessageHandler::OnReformPartyRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* game = Game();
  if (game == nullptr || !TakeRequest(slot, packet, size, 0)) return false;
  // The same permission index that OnRestRequest looks up, tested before the request can start or
  // be stored.
  if (!game->m_sessionSettings.GetPermission(slot, 6)) {
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "reform party request of slot %d without the permission", int(slot));
    return false;
  }
  // As with resting, a request that cannot be carried out now is kept pending, and the asker's
  // packet counts as handled either way.
  if (vortan::WorldRequestCarriedOutNow(*game)) vortan::WorldEventScreens().StartReformParty();
  else vortan::WorldEventScreens().SetPendingReformParty();
  return true;
}

// Ties each type and subtype to its receiver. The letters are case-sensitive and must match the
// send methods: 'T' 'c' asks to advance time, while 't' 'c' ends a text screen.
void CNetMessageHandler::InstallWorldEventReceivers() {
  const struct {
    uint8_t type, subtype;
    bool (CNetMessageHandler::*receiver)(int32_t, const uint8_t*, size_t);
  } pairs[] = {
      {'T', 't', &CNetMessageHandler::OnGameTime},     {'T', 'c', &CNetMessageHandler::OnAdvanceTimeRequest},
      {'W', 'w', &CNetMessageHandler::OnWeather},      {'t', 'a', &CNetMessageHandler::OnTextScreen},
      {'t', 'c', &CNetMessageHandler::OnTextScreenDone}, {'r', 'A', &CNetMessageHandler::OnRest},
      {'r', 'R', &CNetMessageHandler::OnRestRequest},  {'q', 's', &CNetMessageHandler::OnReformParty},
      {'q', 'r', &CNetMessageHandler::OnReformPartyRequest},
  };
  for (const auto& p : pairs) {
    // Copied out so the lambda captures the member pointer by value and does not depend on the
    // local table. It also captures a plain this, so the handler must outlive the receivers it
    // installs.
    const auto receiver = p.receiver;
    SetReceiver(p.type, p.subtype,
                [this, receiver](int32_t slot, const uint8_t* packet, size_t size) { return (this->*receiver)(slot, packet, size); });
  }
}
