// Area-map notes between the machines ('A'): the host's announcements of a note and of a note record, the clients' requests of them.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <SDL.h>

#include "area/MapNotes.h"
#include "framework/core/ByteReader.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;

// Carries map notes and note records between host and clients as four subtypes of family 'A', all
// with one payload layout, so BuildNote and ParseNote must change together. A public sender logs a
// line in m_sent, then SendNote checks this machine's role, builds the payload and passes it on.
// On arrival, the receivers set by InstallMapNoteReceivers go through TakeNote, which checks the
// sender, parses the packet and finds the loaded area's note list. The matching method of that
// list then does the work.
constexpr size_t kNameMax = 8;  // an area's resource name

struct NotePayload {
  std::string area;
  uint16_t x = 0, y = 0;
  std::string text;
  uint32_t colour = 0;
  uint32_t strref = 0;
};

std::string NoteLine(const char* kind, const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                     uint32_t strref) {
  char head[96];
  // With the longest kind used here (23 characters) this comes to at most 80 characters and the
  // terminator, so head holds it. The text is appended outside the buffer because its length has
  // no limit. The strref prints signed, so 0xFFFFFFFF shows as -1.
  std::snprintf(head, sizeof head, "%s %.8s %d %d %u %d ", kind, area ? area : "", x, y, colour, int32_t(strref));
  return std::string(head) + (text ? text : "");
}

// 17 + a + t bytes; empty for a name longer than a resource name.
std::vector<uint8_t> BuildNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                               uint32_t strref) {
  // Looks one byte past the limit, so a nine-character name counts as 9 and is refused instead of
  // being cut to 8.
  const size_t a = area != nullptr ? strnlen(area, kNameMax + 1) : 0;
  if (a == 0 || a > kNameMax) return {};
  const size_t t = text != nullptr ? std::strlen(text) : 0;
  vortan::ByteWriter w;
  w.u8(uint8_t(a));
  w.bytes(area, a);
  // Only the low 16 bits of each coordinate travel, and the receiver reads them unsigned: -1
  // arrives as 65535.
  w.u16le(uint16_t(x));
  w.u16le(uint16_t(y));
  w.u32le(uint32_t(t));
  w.bytes(text, t);
  w.u32le(colour);
  w.u32le(strref);
  return w.take();
}

// Through the checked reader: a name of 1 to 8 bytes, a text that fits what
// is there, neither holding a zero byte, and nothing after the strref.
bool ParseNote(const uint8_t* packet, size_t size, NotePayload& out) {
  if (packet == nullptr || size < kHeader) return false;
  vortan::ByteReader r(packet + kHeader, size - kHeader);
  uint8_t a = 0;
  uint32_t t = 0;
  NotePayload n;
  // The length is checked against both the limit and the bytes left before it sizes the string.
  if (!r.u8(a) || a == 0 || a > kNameMax || r.remaining() < a) return false;
  n.area.resize(a);
  r.bytes(n.area.data(), a);
  // The results of these two reads are not tested here; the ok() check at the end covers them.
  r.u16le(n.x);
  r.u16le(n.y);
  // Comparing with the bytes left before the resize keeps a false length from causing a huge
  // allocation.
  if (!r.u32le(t) || t > r.remaining()) return false;
  n.text.resize(t);
  r.bytes(n.text.data(), t);
  r.u32le(n.colour);
  r.u32le(n.strref);
  if (!r.ok() || r.remaining() != 0) return false;
  // The handlers pass both strings on through c_str(), which would silently cut them at a zero
  // byte.
  if (n.area.find('\0') != std::string::npos || n.text.find('\0') != std::string::npos) return false;
  // The caller's note is written only here, so a refused packet leaves it unchanged.
  out = std::move(n);
  return true;
}

bool SendNote(uint8_t subtype, bool toHost, const char* area, int32_t x, int32_t y, const char* text,
              uint32_t colour, uint32_t strref, CNetMessageHandler& handler) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  // A request needs a client that knows its host's name; an announcement needs the host itself.
  // Otherwise nothing is sent and nothing is logged here.
  if (toHost ? (s->m_bHosting || s->GetHostPlayerName().empty()) : !s->m_bHosting) return false;
  const std::vector<uint8_t> payload = BuildNote(area, x, y, text, colour, strref);
  // A built payload has at least 18 bytes, even with no text, so empty can only mean a refused
  // name.
  if (payload.empty()) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "map note for area \"%s\": not a resource name, not sent",
                area != nullptr ? area : "");
    return false;
  }
  return handler.SendFamilyPacket('A', subtype, payload, toHost);
}

// The note list a received packet applies to: announcements on a client
// from the host's slot, requests on the host from another player, for a
// loaded area. Null (logged) for anything else.
CMapNoteList* TakeNote(int32_t slot, const uint8_t* packet, size_t size, bool announcement, NotePayload& note) {
  CMultiplayerSession* s = ActiveSession();
  // Leaves without a log line. It must come first, because the warnings below read packet[2].
  if (s == nullptr || packet == nullptr || size < kHeader) return nullptr;
  if (announcement) {
    if (s->m_bHosting || !CNetMessageHandler::FromHost(slot)) {
      SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "map note %c from slot %d, not the host: dropped", packet[2],
                  int(slot));
      return nullptr;
    }
  } else if (!s->m_bHosting || slot < 0 || slot >= CNetMessageHandler::kSlots || s->GetPlayerId(slot) == 0 ||
             s->GetPlayerId(slot) == s->m_nLocalPlayerId) {
    // The slot's range is tested before GetPlayerId uses it. An id of 0 and the local player's own
    // id are both refused.
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "map note request %c from slot %d: dropped", packet[2], int(slot));
    return nullptr;
  }
  if (!ParseNote(packet, size, note)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "map note %c of %u bytes: not readable, dropped", packet[2],
                unsigned(size));
    return nullptr;
  }
  // A well-formed note for an area that is not loaded is a normal case, so it is logged as
  // information and not as a warning.
  CMapNoteList* notes = CMapNoteList::FindLoadedAreaNotes(CResRef(note.area.c_str()));
  if (notes == nullptr)
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "map note %c for area %s, not loaded here: dropped", packet[2],
                note.area.c_str());
  return notes;
}

}  // namespace

bool CNetMessageHandler::SendMapNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                                     uint32_t strref) {
  // Recorded before the send is tried, so m_sent also holds notes that SendNote then refuses. The
  // other three senders do the same.
  m_sent.push_back(NoteLine("map note", area, x, y, text, colour, strref));
  return SendNote('a', false, area, x, y, text, colour, strref, *this);
}
bool CNetMessageHandler::RequestMapNote(const char* area, int32_t x, int32_t y, const char* text, uint32_t colour,
                                        uint32_t strref) {
  m_sent.push_back(NoteLine("map note request", area, x, y, text, colour, strref));
  // The true flag makes this a request: SendNote then insists on a client and sends towards the
  // host.
  return SendNote('n', true, area, x, y, text, colour, strref, *this);
}
bool CNetMessageHandler::SendMapNoteRecord(const char* area, int32_t x, int32_t y, const char* text,
                                           uint32_t colour, uint32_t strref) {
  m_sent.push_back(NoteLine("map note record", area, x, y, text, colour, strref));
  return SendNote('2', false, area, x, y, text, colour, strref, *this);
}
bool CNetMessageHandler::RequestMapNoteRecord(const char* area, int32_t x, int32_t y, const char* text,
                                              uint32_t colour, uint32_t strref) {
  m_sent.push_back(NoteLine("map note record request", area, x, y, text, colour, strref));
  return SendNote('1', true, area, x, y, text, colour, strref, *this);
}

bool CNetMessageHandler::OnMapNote(int32_t slot, const uint8_t* packet, size_t size) {
  NotePayload n;
  CMapNoteList* notes = TakeNote(slot, packet, size, true, n);
  if (notes == nullptr) return false;
  // The list looks at the area name again as a CResRef; the text reaches it whole because
  // ParseNote refused zero bytes.
  notes->OnMapNote(CResRef(n.area.c_str()), n.x, n.y, CString(n.text.c_str()), n.colour, n.strref);
  return true;
}

bool CNetMessageHandler::OnMapNoteRequest(int32_t slot, const uint8_t* packet, size_t size) {
  NotePayload n;
  CMapNoteList* notes = TakeNote(slot, packet, size, false, n);
  if (notes == nullptr) return false;
  notes->OnMapNoteRequest(CResRef(n.area.c_str()), n.x, n.y, CString(n.text.c_str()), n.colour, n.strref);
  return true;
}

bool CNetMessageHandler::OnMapNoteRecord(int32_t slot, const uint8_t* packet, size_t size) {
  NotePayload n;
  CMapNoteList* notes = TakeNote(slot, packet, size, true, n);
  if (notes == nullptr) return false;
  // A record packet carries the text like the others, but the list is not given it here.
  notes->OnMapNoteRecord(CResRef(n.area.c_str()), n.x, n.y, n.colour, n.strref);
  return true;
}

bool CNetMessageHandler::OnMapNoteRecordRequest(int32_t slot, const uint8_t* packet, size_t size) {
  NotePayload n;
  CMapNoteList* notes = TakeNote(slot, packet, size, false, n);
  if (notes == nullptr) return false;
  notes->OnMapNoteRecordRequest(CResRef(n.area.c_str()), n.x, n.y, n.colour, n.strref);
  return true;
}

void CNetMessageHandler::InstallMapNoteReceivers() {
  using Member = bool (CNetMessageHandler::*)(int32_t, const uint8_t*, size_t);
  // These subtypes must stay the same as those the four senders pass to SendNote.
  static const struct {
    char subtype;
    Member receiver;
  } kTable[] = {
      {'a', &CNetMessageHandler::OnMapNote},
      {'n', &CNetMessageHandler::OnMapNoteRequest},
      {'2', &CNetMessageHandler::OnMapNoteRecord},
      {'1', &CNetMessageHandler::OnMapNoteRecordRequest},
  };
  for (const auto& row : kTable) {
    const Member receiver = row.receiver;
    // The lambda holds this handler's address, so an installed receiver must not be called after
    // the handler is gone. It copies the member pointer and so does not depend on the loop's row.
    SetReceiver('A', uint8_t(row.subtype),
                [this, receiver](int32_t slot, const uint8_t* p, size_t n) { return (this->*receiver)(slot, p, n); });
  }
}
