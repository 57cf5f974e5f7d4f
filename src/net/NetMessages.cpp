// The keep-alive's payload and the handler's own bodies: progress, chat, saving, the receiver table, dispatch and the blocking-request service.
#include "net/NetMessages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/Options.h"
#include "framework/core/Clock.h"
#include "game/MessagePayload.h"
#include "framework/core/ByteReader.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/ResourcePackets.h"
#include "net/messages/NetMessageQueue.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <thread>

// The target goes out as a reference the other machines can resolve, the caller as this machine's
// own number. Whatever the payload held before is replaced.
void CNetMessageKeepAlive::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.U32(uint32_t(m_callerId));
  payload = w.Take();
}

namespace {
// Builds one line for m_sent. The text is cut at 95 characters. A format with a single conversion
// leaves b unused, which printf permits. Callers cast unsigned values to int32_t and print them
// with %u, so 4000000000 passes through as a negative number and still reads 4000000000.
std::string Line(const char* format, int32_t a, int32_t b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}
std::string Line3(const char* format, int32_t a, int32_t b, uint32_t c) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}
}  // namespace

// A value out of range falls back to the default instead of the nearest limit: 31 and 9999 are
// kept, while 30 and 20000 both become 200.
void CNetMessageHandler::ReadClientTimeout() {
  const int32_t seconds = GetOptionInt("Multiplayer", "Client Timeout", kDefaultClientTimeout);
  m_nClientTimeout = (seconds <= 30 || seconds > 9999) ? kDefaultClientTimeout : seconds;
}
void CNetMessageHandler::ReadSessionLogOptions() {
  m_bLogSyncDigests = GetOptionInt("Multiplayer", "Log Sync Digests", 0) != 0 ? 1 : 0;
  // The second option lives on the queue, so it is read only when a queue exists; a queue created
  // afterwards keeps its own setting until this runs again.
  if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue)
    queue->m_bLogMessageTimes = GetOptionInt("Multiplayer", "Log Message Times", 0) != 0 ? 1 : 0;
}

void CNetMessageHandler::SendLoadResource(const std::vector<uint8_t>& packet) {
  m_sent.push_back(Line("load resource %d", int32_t(packet.size())));
}
bool CNetMessageHandler::RequestResource(const std::string& name, uint32_t type, bool send, bool wait) {
  // The line is recorded before any test, so a refused request shows up in m_sent too.
  m_sent.push_back("request " + name + " " + std::to_string(type) + (send ? " send" : "") + (wait ? " wait" : ""));
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !session->m_bSessionActive || session->m_bHosting) return false;
  const std::string host = session->GetHostPlayerName();
  if (host.empty() || name.empty() || name.size() > vortan::kResourceNameMax) return false;
  if (send) {
    // Sized first and filled in place: inserting the name's characters after
    // four pushed bytes makes GCC 12 warn of a write past the end
    // (-Wstringop-overflow) that cannot happen.
    std::vector<uint8_t> payload(4 + name.size());
    // The type goes low byte first: 0x12345678 becomes 78 56 34 12. The name follows without
    // terminator or length byte, so its length is the payload size less 4.
    for (int i = 0; i < 4; ++i) payload[size_t(i)] = uint8_t(type >> (8 * i));
    std::memcpy(payload.data() + 4, name.data(), name.size());
    if (!session->SendMessage(host, 0, 'R', 'D', payload.data(), uint32_t(payload.size()))) return false;
  }
  // Without a wait, true means only that the request passed the tests and, when asked for, was
  // sent. It says nothing about the resource having arrived.
  if (!wait) return true;
  // The host answers from inside its own waits; give up at the client time-out.
  const uint64_t end = vortan::ClockMilliseconds() + uint64_t(m_nClientTimeout) * 1000;
  std::vector<uint8_t> b;
  // Compared as resource references, not as strings, so the answer's name is matched by the rules
  // of CResRef.
  const CResRef wanted(name.c_str());
  while (vortan::ClockMilliseconds() < end) {
    session->Update();
    // The host's name was taken before the wait. A session that ended or has another host by now
    // cannot bring the answer asked for, so the wait stops before the time-out.
    if (!session->m_bSessionActive || session->GetHostPlayerName() != host) return false;
    // Looked up on each pass, because updating the session may change who sits in which slot.
    const int32_t hostSlot = session->FindPlayerByName(host);
    // Takes every waiting answer in turn: one left by an earlier request may lie in front of the
    // wanted one and must not hide it.
    while (session->ReceiveMessageFrom(host, 'R', 'R', b)) {
      vortan::ResourceAnswer answer;
      std::string why;
      const bool read = b.size() >= 3 && vortan::ReadResourceAnswer(b.data() + 3, b.size() - 3, answer, why);
      // Answers for other files are served as they would be outside a wait.
      const bool ours = read && answer.type == type && CResRef(answer.name.c_str()) == wanted;
      // The last argument marks the data as the save folder's: false for the answer waited for,
      // true for any other. A packet that could not be read counts as another's and is left for
      // OnResourceData to judge.
      const bool applied = OnResourceData(hostSlot, b.data(), b.size(), !ours);
      // The wait ends with the wanted answer even when it could not be applied; the caller then
      // gets false at once instead of waiting for a second one.
      if (ours) return applied;
    }
    // The host or another client may itself be waiting for something from this machine. Without
    // this call, two machines waiting for each other would both stand still until a time-out.
    ServiceBlockingRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Only the direction to the host is checked against this machine's role. An announcement goes out
// from whoever calls, so callers that must be the host test that themselves.
bool CNetMessageHandler::SendFamilyPacket(uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload,
                                          bool toHost) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !session->m_bSessionActive) return false;
  const auto size = uint32_t(payload.size());
  if (toHost) {
    if (session->m_bHosting) return false;
    return session->SendMessage(session->GetHostPlayerName(), 0, type, subtype, payload.data(), size);
  }
  return session->SendMessage(std::string(), CMultiplayerSession::kSendToAll, type, subtype, payload.data(), size);
}

void CNetMessageHandler::SendGameTime(uint32_t time, uint8_t jumped) {
  m_sent.push_back(Line("time %u %d", int32_t(time), jumped));
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  // Only the hosting role is tested here; SendFamilyPacket turns away a session that is not
  // active. Clients therefore record the line and send nothing.
  if (session == nullptr || !session->m_bHosting) return;
  // Five bytes, the time low byte first: time 0x00012345 with a jump goes as 45 23 01 00 01.
  SendFamilyPacket('T', 't', {uint8_t(time), uint8_t(time >> 8), uint8_t(time >> 16), uint8_t(time >> 24), jumped},
                   false);
}
void CNetMessageHandler::SendTimeAdvanceRequest(uint32_t ticks) {
  m_sent.push_back(Line("time request %u", int32_t(ticks)));
  RequestAdvanceTime(ticks);
}
// Only queues the player. Its objects change hands later, in ProcessDepartedPlayers.
void CNetMessageHandler::ForgetPlayer(int32_t player) {
  m_sent.push_back(Line("forget %d", player));
  AddDepartedPlayer(player);
}

int32_t CNetMessageHandler::AddDepartedPlayer(int32_t player) {
  // Zero marks a free entry, so 0 cannot stand for a player. The list is not searched for the same
  // ID, so a player added twice takes two entries.
  for (int32_t& entry : m_departedPlayerIds) {
    if (entry == 0) {
      entry = player;
      break;
    }
  }
  m_bDepartedPending = 1;
  return 1;
}

int32_t CNetMessageHandler::ProcessDepartedPlayers() {
  if (!m_bDepartedPending) return 1;
  CMerGame* game = vortan::CurrentGameServices().game;
  for (int32_t& entry : m_departedPlayerIds) {
    if (entry == 0) continue;
    // An entry is cleared whether or not there is a game whose map could be changed, so no
    // departure is handled twice.
    if (game != nullptr) game->m_remoteObjectMap.TakeOverPlayerObjects(uint32_t(entry));
    entry = 0;
  }
  m_bDepartedPending = 0;
  return 1;
}

namespace {

// The sender builds a whisper's shown name from these marks and OnChatMessage tests for the same
// opening, so both sides must agree on them. A whisper from A to B is shown as
// ^0xFFFFFFFF[A->B]^-.
constexpr const char* kWhisperOpen = "^0xFFFFFFFF[";
constexpr const char* kWhisperClose = "]^-";

void AppendText(std::vector<uint8_t>& out, const std::string& text) {
  // The length must fit the one byte before the text, so a text of 300 bytes goes as its first
  // 255.
  const size_t n = std::min<size_t>(text.size(), 255);
  out.push_back(uint8_t(n));
  out.insert(out.end(), text.begin(), text.begin() + ptrdiff_t(n));
}

// The pairs every family answers to, by type letter.
const char* SubtypesOf(uint8_t type) {
  // Each character of a list is one subtype, and case counts for both letters: 'b' and 'B' are
  // different families. A type not listed, such as 'C', gets the empty list, so Dispatch refuses
  // its packets. A new pair must be added here before its receiver can run.
  switch (type) {
    case 'A': return "12an";
    case 'B': return "S";
    case 'D': return "CKRr";
    case 'I': return "R";
    case 'J': return "ar";
    case 'K': return "HRS";
    case 'M': return "69DLNSacijlnprsy";
    case 'N': return "AER";
    case 'O': return "ACDPcds";
    case 'P': return "DUdu";
    case 'Q': return "AR";
    case 'R': return "CDRS";
    case 'S': return "RS";
    case 'T': return "ct";
    case 'V': return "s";
    case 'W': return "w";
    case 'X': return "APRr";
    case 'b': return "CGcg";
    case 'c': return "drs";
    case 'j': return "ACDERUcdru";
    case 'k': return "drs";
    case 'm': return "QRacrs";
    case 'p': return "APR";
    case 'q': return "rs";
    case 'r': return "AR";
    case 's': return "PR";
    case 't': return "acr";
    case 'x': return "ARr";
    default: return "";
  }
}

}  // namespace

bool CNetMessageHandler::SendChatMessage(const char* text, bool noName) {
  const std::string line = text != nullptr ? text : "";
  m_lastChat = line;
  m_bLastChatFlag = noName;
  ++m_nChatSent;
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !session->m_bSessionActive) {
    // Outside an active session the typed line is not shown; the player gets this fixed reply
    // under an empty name, and the call still counts as handled.
    if (m_chatSink) m_chatSink("", "You talking to me?");
    return true;
  }
  const std::string own = session->GetPlayerName(session->FindPlayerSlot(session->m_nLocalPlayerId, false));
  std::string addressee, shown, body = line;
  const size_t colon = line.find(':');
  // A whisper needs a known player's name before the first colon. With a player B present,
  // "B:hello" goes to B alone as "hello"; "note: hello" and ":hello" go to everyone unchanged. For
  // a whisper, noName has no effect.
  if (colon != std::string::npos && colon > 0 && session->FindPlayerByName(line.substr(0, colon)) >= 0) {
    addressee = line.substr(0, colon);
    shown = kWhisperOpen + own + "->" + addressee + kWhisperClose;
    body = line.substr(colon + 1);
  } else {
    shown = noName ? std::string() : own;
  }
  // The sender's own log is filled here, before the line is queued.
  if (m_chatSink) m_chatSink(shown, body);
  std::vector<uint8_t> packet;
  AppendText(packet, shown);
  AppendText(packet, body);
  const uint32_t flags = addressee.empty() ? (CMultiplayerSession::kSendReliable | CMultiplayerSession::kSendToAll |
                                              CMultiplayerSession::kSendAnySlot)
                                           : CMultiplayerSession::kSendReliable;
  session->QueueSend(addressee, flags, packet.data(), uint32_t(packet.size()));
  return true;
}

bool CNetMessageHandler::OnChatMessage(int32_t senderSlot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !session->m_bSessionActive || packet == nullptr) return false;
  vortan::ByteReader r(packet, size);
  uint8_t nameSize = 0, textSize = 0;
  std::string name, text;
  // A packet that ends too early is dropped without a line in the log, yet reported as taken.
  // False is kept for having no session or no packet.
  if (!r.u8(nameSize)) return true;
  name.resize(nameSize);
  if (!r.bytes(name.data(), nameSize) || !r.u8(textSize)) return true;
  text.resize(textSize);
  if (!r.bytes(text.data(), textSize)) return true;
  if (senderSlot >= 0) {
    // A player speaks only for itself: a name of another is shown as the
    // sending slot's player.
    const std::string sender = session->GetPlayerName(senderSlot);
    const std::string whisper = kWhisperOpen + sender + "->";
    // With A in the sending slot, the name "B" is replaced by "A", while an empty name and one
    // opening with the whisper form of A stay. A negative slot skips this test altogether.
    if (!name.empty() && name != sender && name.compare(0, whisper.size(), whisper) != 0) name = sender;
  }
  if (m_chatSink) m_chatSink(name, text);
  return true;
}

bool CNetMessageHandler::IsKnownPair(uint8_t type, uint8_t subtype) {
  // Must come before the search: strchr also finds the terminating zero, so subtype 0 would
  // otherwise count as known for every type.
  if (subtype == 0) return false;
  const char* list = SubtypesOf(type);
  return std::strchr(list, char(subtype)) != nullptr;
}

void CNetMessageHandler::SetReceiver(uint8_t type, uint8_t subtype, Receiver receiver) {
  // Type in the high byte, subtype in the low one: 'S' 'R' is 0x5352. FindReceiver must build the
  // key in the same way.
  const uint16_t key = uint16_t(type << 8 | subtype);
  if (receiver) {
    m_receivers[key] = std::move(receiver);
  } else {
    m_receivers.erase(key);
  }
}

// The pointer leads into the map itself. It stays good while other pairs are added or removed, but
// not once its own entry is erased.
const CNetMessageHandler::Receiver* CNetMessageHandler::FindReceiver(uint8_t type, uint8_t subtype) const {
  const auto it = m_receivers.find(uint16_t(type << 8 | subtype));
  return it == m_receivers.end() ? nullptr : &it->second;
}

bool CNetMessageHandler::Dispatch(int32_t senderSlot, const uint8_t* packet, size_t size) {
  // The three header bytes must be there before bytes 1 and 2 are read as type and subtype. Byte 0
  // is not looked at.
  if (packet == nullptr || size < 3 || !IsKnownPair(packet[1], packet[2])) return false;
  const uint8_t type = packet[1], subtype = packet[2];
  // Handled ahead of the table, so a receiver installed for this pair would not be run from here.
  // Unlike the receivers, OnSyncRequest gets the payload without its header.
  if (type == 'S' && subtype == 'R') {
    OnSyncRequest(senderSlot, packet + 3, int32_t(size - 3));
    return true;
  }
  // The stored function is called in place, so a receiver must not replace or remove its own entry
  // while it runs.
  if (const Receiver* receiver = FindReceiver(type, subtype)) return (*receiver)(senderSlot, packet, size);
  // A known pair whose family installed no receiver on this handler.
  ++m_nNullReceived;
  SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "session packet %c %c from slot %d: no receiver yet", type, subtype,
               int(senderSlot));
  return true;
}

bool CNetMessageHandler::ReceiveSpecific(uint8_t type, uint8_t subtype, int32_t& senderSlot,
                                         std::vector<uint8_t>& packet) {
  packet.clear();
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr) return false;
  session->Update();
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    if (session->GetPlayerId(slot) == 0) continue;
    const std::string name = session->GetPlayerName(slot);
    if (!session->HasMessageFrom(name, type, subtype)) continue;
    // A failed read ends the search; later slots are not tried. The sender slot is written only on
    // success, so a caller must not use it after false.
    if (!session->ReceiveMessageFrom(name, type, subtype, packet)) return false;
    senderSlot = slot;
    return true;
  }
  return false;
}

void CNetMessageHandler::ServiceBlockingRequests() {
  static const uint8_t kPairs[][2] = {{'R', 'D'}, {'M', 'D'}, {'P', 'U'}, {'P', 'D'}, {'I', 'R'},
                                      {'D', 'R'}, {'X', 'R'}, {'x', 'R'}, {'M', 'n'}};
  m_bServicingRequests = 1;
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session != nullptr) session->Update();
  // Taking one packet per pair and pass keeps a player who sends many requests from holding up the
  // caller's own wait. What is left over is served on the next pass, in the order of the table.
  for (const auto& pair : kPairs) {
    int32_t slot = -1;
    std::vector<uint8_t> packet;
    // ReceiveSpecific services the session itself; once per pass is enough.
    for (int32_t s = 0; session != nullptr && s < kSlots; ++s) {
      const std::string name = session->GetPlayerName(s);
      if (session->GetPlayerId(s) == 0 || !session->HasMessageFrom(name, pair[0], pair[1])) continue;
      if (session->ReceiveMessageFrom(name, pair[0], pair[1], packet)) slot = s;
      // Stops at the lowest slot that has such a packet, even when reading it failed; the slot
      // then stays -1 and nothing is dispatched for this pair.
      break;
    }
    if (slot >= 0) Dispatch(slot, packet.data(), packet.size());
  }
  m_bServicingRequests = 0;
}
void CNetMessageHandler::RemovePlayer(int32_t player) { m_sent.push_back(Line("remove %d", player)); }

bool CNetMessageHandler::SendJournalPacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("journal %c %d", subtype, int32_t(payload.size())));
  m_journalPackets.emplace_back(subtype, payload);
  // Requests (lower case, and 'E' for an add) go to the host from a client,
  // the host's announcements (upper case) to every client.
  const bool request = subtype == 'E' || (subtype >= 'a' && subtype <= 'z');
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  if (session == nullptr || !session->m_bSessionActive) return false;
  // A request is refused on the host and when no host is known, an announcement on a client. The
  // packet has been recorded by then in either case.
  if (request ? (session->m_bHosting || session->GetHostPlayerName().empty()) : !session->m_bHosting) return false;
  return SendFamilyPacket('j', subtype, payload, request);
}

bool CNetMessageHandler::SendRestPacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("rest %c %d", subtype, int32_t(payload.size())));
  m_restPackets.emplace_back(subtype, payload);
  // The result is dropped: true comes back even when nothing was sent, as for an 'R' on the host
  // itself. Callers cannot learn from it whether the packet left.
  SendFamilyPacket('r', subtype, payload, subtype == 'R');
  return true;
}

bool CNetMessageHandler::SendCharacterPacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("character %c %d", subtype, int32_t(payload.size())));
  m_characterPackets.emplace_back(subtype, payload);
  // Requests (lower case) go to the host, its announcements to everyone.
  SendFamilyPacket('b', subtype, payload, subtype == 'c' || subtype == 'g');
  return true;
}

bool CNetMessageHandler::SendItemSwapPacket(uint8_t subtype, int32_t player, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line3("item %c %d %u", subtype, player, uint32_t(payload.size())));
  m_itemSwapPackets.emplace_back(subtype, payload);
  // To the owning player (the request) or back to the asking one; false
  // when no such player is in an active session.
  CMultiplayerSession* session = vortan::CurrentGameServices().session;
  // Player 0 means no player. The packet is already in m_itemSwapPackets, so the record also holds
  // requests that went nowhere.
  if (session == nullptr || !session->m_bSessionActive || player == 0) return false;
  const std::string name = session->GetPlayerName(session->FindPlayerSlot(player, false));
  return !name.empty() && session->SendMessage(name, 0, 'I', subtype, payload.data(), uint32_t(payload.size()));
}

void CNetMessageHandler::SendCharacter(bool allSlots, int32_t slot, bool showWaiting) {
  // With allSlots the slot number is left out of the line: "character all waiting" against
  // "character slot 2 waiting".
  m_sent.push_back((allSlots ? std::string("character all") : Line("character slot %d", slot)) +
                   (showWaiting ? " waiting" : ""));
  // Waits for each owner's answer, so the call can take long. The result is not passed on, and the
  // screen is not switched.
  FetchCharacters(allSlots, slot, showWaiting, false);
}
void CNetMessageHandler::TakeOverLeftPlayers() { m_sent.push_back("take over left"); }
