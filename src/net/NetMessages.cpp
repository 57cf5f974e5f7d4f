// The keep-alive's payload and the stand-in bodies of the handler and session settings.
#include "net/NetMessages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/Options.h"
#include "framework/core/Clock.h"
#include "game/MessagePayload.h"
#include "net/NetTransport.h"

void CNetMessageKeepAlive::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.U32(uint32_t(m_callerId));
  payload = w.Take();
}

void CSessionSettings::RemovePlayer(int32_t slot) {
  if (slot >= 0 && slot < kSlots) m_bSlotInUse[slot] = false;
}

void CSessionSettings::CopyDefaultPermissions(int32_t slot) {
  if (slot >= 0 && slot < kSlots) m_bDefaultPermissions[slot] = true;
}

namespace {
bool InSlots(int32_t slot) { return slot >= 0 && slot < CSessionSettings::kSlots; }
}  // namespace

int32_t CSessionSettings::GetCharacterSlotStatus(int32_t slot) const {
  return InSlots(slot) ? m_characterSlotStatus[slot] : 0;
}
int32_t CSessionSettings::GetCharacterSlotOwner(int32_t slot) const {
  return InSlots(slot) ? m_characterSlotOwner[slot] : 0;
}
void CSessionSettings::SetCharacterSlotOwner(int32_t slot, int32_t player) {
  if (InSlots(slot)) m_characterSlotOwner[slot] = player;
}
void CSessionSettings::ChangeCharacterSlot(int32_t slot, int32_t change, int32_t, int32_t) {
  if (InSlots(slot)) m_characterSlotChange[slot] = change;
}
void CSessionSettings::SetCharacterSlotState(int32_t slot, int32_t state, int32_t) {
  if (InSlots(slot)) m_characterSlotStatus[slot] = state;
}

namespace {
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

void CNetMessageHandler::SendProgress(const CPlayerProgressTable& progress) {
  m_sent.push_back(Line("progress %d %d", progress.m_a, progress.m_f));
}
void CNetMessageHandler::SendDifficultyModes(int32_t player) { m_sent.push_back(Line("difficulty %d", player)); }
void CNetMessageHandler::RequestDifficultyModes() { m_sent.push_back("difficulty request"); }
void CNetMessageHandler::ReadClientTimeout() {
  const int32_t seconds = GetOptionInt("Multiplayer", "Client Timeout", kDefaultClientTimeout);
  m_nClientTimeout = (seconds <= 30 || seconds > 9999) ? kDefaultClientTimeout : seconds;
}
void CNetMessageHandler::SendObjectAdded(int32_t id, uint8_t type, const uint8_t*, uint32_t size) {
  m_sent.push_back(Line3("object added %d %d %u", id, type, size));
}
void CNetMessageHandler::SendPartyGather(int32_t x, int32_t y, int32_t range, const char* area, const char* entry) {
  char text[160];
  std::snprintf(text, sizeof text, "party gather %d %d %d %s %s", x, y, range, area ? area : "", entry ? entry : "");
  m_sent.push_back(text);
}
void CNetMessageHandler::SendObjectRemoved(int32_t id) { m_sent.push_back(Line("object removed %d", id)); }
void CNetMessageHandler::SendObjectMapPayload(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("object map %c %d", subtype, int32_t(payload.size())));
}
void CNetMessageHandler::SendLoadResource(const std::vector<uint8_t>& packet) {
  m_sent.push_back(Line("load resource %d", int32_t(packet.size())));
}
bool CNetMessageHandler::RequestResource(const std::string& name, uint32_t type, bool send, bool wait) {
  m_sent.push_back("request " + name + " " + std::to_string(type) + (send ? " send" : "") + (wait ? " wait" : ""));
  if (m_pTransport == nullptr) return false;
  if (send) {
    // Sized first and filled in place: inserting the name's characters after
    // four pushed bytes makes GCC 12 warn of a write past the end
    // (-Wstringop-overflow) that cannot happen.
    std::vector<uint8_t> payload(4 + name.size());
    for (int i = 0; i < 4; ++i) payload[size_t(i)] = uint8_t(type >> (8 * i));
    if (!name.empty()) std::memcpy(payload.data() + 4, name.data(), name.size());
    if (!m_pTransport->Send('R', 'D', payload)) return false;
  }
  if (!wait) return true;
  // The host answers from inside its own waits; give up at the client time-out.
  const uint64_t end = vortan::ClockMilliseconds() + uint64_t(m_nClientTimeout) * 1000;
  while (vortan::ClockMilliseconds() < end) {
    while (std::optional<CNetPacket> p = m_pTransport->Take('R', 'R')) {
      const std::vector<uint8_t>& b = p->payload;
      if (b.size() < 5) continue;
      const uint32_t t = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      if (t == type && std::string(b.begin() + 5, b.end()) == name) return b[4] == 1;
    }
    if (!m_pTransport->Poll(50)) return false;
  }
  return false;
}
void CNetMessageHandler::SendGameTime(uint32_t time, uint8_t jumped) {
  m_sent.push_back(Line("time %u %d", int32_t(time), jumped));
}
void CNetMessageHandler::SendTimeAdvanceRequest(uint32_t ticks) { m_sent.push_back(Line("time request %u", int32_t(ticks))); }
void CNetMessageHandler::SendRemoveFamiliar(const char name[8], uint8_t alignmentIndex, uint8_t levelIndex) {
  char text[64];
  std::snprintf(text, sizeof text, "remove familiar %.8s %d %d", name, alignmentIndex, levelIndex);
  m_sent.push_back(text);
}
namespace {
std::string NoteLine(const char* kind, const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                     uint32_t strref) {
  char head[96];
  std::snprintf(head, sizeof head, "%s %.8s %d %d %u %d ", kind, area ? area : "", x, y, colour, int32_t(strref));
  return std::string(head) + (text ? text : "");
}
}  // namespace
bool CNetMessageHandler::SendMapNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                                     uint32_t strref) {
  m_sent.push_back(NoteLine("map note", area, x, y, text, colour, strref));
  return true;
}
bool CNetMessageHandler::RequestMapNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                                        uint32_t strref) {
  m_sent.push_back(NoteLine("map note request", area, x, y, text, colour, strref));
  return true;
}
bool CNetMessageHandler::SendMapNoteRecord(const char* area, int32_t x, int32_t y, const char* text,
                                           uint32_t colour, uint32_t strref) {
  m_sent.push_back(NoteLine("map note record", area, x, y, text, colour, strref));
  return true;
}
bool CNetMessageHandler::RequestMapNoteRecord(const char* area, int32_t x, int32_t y, const char* text,
                                              uint32_t colour, uint32_t strref) {
  m_sent.push_back(NoteLine("map note record request", area, x, y, text, colour, strref));
  return true;
}
void CNetMessageHandler::SendSessionSettings() { m_sent.push_back("settings"); }
void CNetMessageHandler::SendPartyAdd(const int32_t slots[6], const std::vector<int32_t>& overflow) {
  // Appended piece by piece: GCC 12 sees an overlap (-Wrestrict) in
  // "literal" + std::string that cannot happen.
  std::string text = "party";
  for (int i = 0; i < 6; ++i) text.append(" ").append(std::to_string(slots[i]));
  text.append(" overflow ").append(std::to_string(overflow.size()));
  for (int32_t id : overflow) text.append(" ").append(std::to_string(id));
  m_sent.push_back(text);
}
void CNetMessageHandler::DropPlayer(int32_t slot) { m_sent.push_back(Line("drop %d", slot)); }
void CNetMessageHandler::SendVersionAndSettings(int32_t player, const std::string& version, uint32_t expansion,
                                                int32_t maxFrameRate) {
  m_sent.push_back(Line("version %d ", player) + version + Line(" %d %d", int32_t(expansion), maxFrameRate));
}
void CNetMessageHandler::ForgetPlayer(int32_t player) { m_sent.push_back(Line("forget %d", player)); }
void CNetMessageHandler::RemovePlayer(int32_t player) { m_sent.push_back(Line("remove %d", player)); }

bool CNetMessageHandler::SendJournalPacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("journal %c %d", subtype, int32_t(payload.size())));
  m_journalPackets.emplace_back(subtype, payload);
  return true;
}

bool CNetMessageHandler::SendRestPacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("rest %c %d", subtype, int32_t(payload.size())));
  m_restPackets.emplace_back(subtype, payload);
  return true;
}

bool CNetMessageHandler::SendCharacterPacket(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line("character %c %d", subtype, int32_t(payload.size())));
  m_characterPackets.emplace_back(subtype, payload);
  return true;
}

bool CNetMessageHandler::SendItemSwapPacket(uint8_t subtype, int32_t player, const std::vector<uint8_t>& payload) {
  m_sent.push_back(Line3("item %c %d %u", subtype, player, uint32_t(payload.size())));
  m_itemSwapPackets.emplace_back(subtype, payload);
  return true;
}

void CNetMessageHandler::SendCharacter(bool allSlots, int32_t slot, bool showWaiting) {
  m_sent.push_back((allSlots ? std::string("character all") : Line("character slot %d", slot)) +
                   (showWaiting ? " waiting" : ""));
}
void CNetMessageHandler::TakeOverLeftPlayers() { m_sent.push_back("take over left"); }
void CNetMessageHandler::SendPartyCharacters(bool allSlots, int32_t slot, bool showWaiting) {
  m_sent.push_back((allSlots ? std::string("party characters all") : Line("party characters slot %d", slot)) +
                   (showWaiting ? " waiting" : ""));
}
bool CNetMessageHandler::SendSaveRequest(uint8_t step) {
  m_sent.push_back(std::string("sync request ") + char(step));
  return true;
}
bool CNetMessageHandler::SendSyncSignal(uint8_t kind, uint8_t step) {
  m_sent.push_back(std::string("sync ") + char(kind) + ' ' + char(step));
  return true;
}
void CNetMessageHandler::OnSyncRequest(int32_t slot, const uint8_t* packet, int32_t size) {
  (void)slot;
  if (packet == nullptr || size != 1) return;
  SendSyncSignal('S', packet[0]);
}
