// The session's travel packets: area transitions and party travel ('X', 'x'), the party lists ('p') and world-map travel ('m').
#include <string>
#include <vector>

#include "area/AreaObject.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionRecords.h"
#include "game/TransitionsSession.h"
#include "game/TravelScreensSeam.h"
#include "game/WorldScreenSeam.h"
#include "net/MapTravelRecord.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

namespace {

// Moves areas, party and world map together across a session, with the host deciding. A client
// sends a request to the host, which checks the sender and its own state before it acts; area
// transitions and party travel also get a one-byte answer. Clients accept announcements from the
// host's slot alone. Creatures and regions travel as a pair of owner and remote ID, which each
// machine turns back into its own local ID. For the answered requests the client calls the same
// method again until PollClientRequest has collected the answer.
constexpr size_t kHeader = 3;  // 0xFF, type, subtype
constexpr size_t kAreaNameMax = 8;
// Asked is the client's own state while it waits; the host handlers here do not send it. Loaded
// tells the client that its creature goes on its own, and Paused is used for area transitions but
// not for party travel.
constexpr uint8_t kAnswerRefused = 0, kAnswerGranted = 1, kAnswerAsked = 2, kAnswerLoaded = 3, kAnswerPaused = 4;

// An inactive session counts as none. HostSession and ClientSession build on this and exclude each
// other, so a handler that starts with one of them is also limited to that role.
CMultiplayerSession* ActiveSession() {
  CMultiplayerSession* s = vortan::CurrentGameServices().session;
  return s != nullptr && s->m_bSessionActive ? s : nullptr;
}
CMultiplayerSession* HostSession() {
  CMultiplayerSession* s = ActiveSession();
  return s != nullptr && s->m_bHosting ? s : nullptr;
}
CMultiplayerSession* ClientSession() {
  CMultiplayerSession* s = ActiveSession();
  return s != nullptr && !s->m_bHosting ? s : nullptr;
}
// The game object alive now (the application's, or a test's).
CMerGame* Game() { return vortan::GetGame(); }

// A sender slot of another player of the session: its player ID, else 0.
uint32_t OtherPlayer(const CMultiplayerSession& s, int32_t slot) {
  // The slot is checked before the lookup. The result 0 covers a bad slot, an empty slot and the
  // local player, so request handlers need just one test to turn them all away.
  if (slot < 0 || slot >= CNetMessageHandler::kSlots) return 0;
  const int32_t id = s.GetPlayerId(slot);
  return id != 0 && id != s.m_nLocalPlayerId ? uint32_t(id) : 0;
}

// Without a world screen the game counts as not paused.
bool WorldPaused() {
  const vortan::WorldScreenSeam* w = vortan::CurrentGameServices().world;
  return w != nullptr && w->m_bPaused;
}
bool InDialogMode(const CMerGame& g) {
  return g.m_nInteractionMode == CMerGame::kModeWatchedDialog || g.m_nInteractionMode == CMerGame::kModeDialog;
}
// The session's dialog lock as the game object keeps it.
bool DialogLockHeld(const CMerGame& g) { return g.m_bDialogLockHeld != 0; }

// Low byte first: 0x1234 is written as 34 12, matching the u16le read.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// A name no longer than `max`; false when it does not fit.
bool PutName(std::vector<uint8_t>& out, const std::string& name, size_t max) {
  // The length is sent as one byte, so max must not exceed 255. The test comes before the first
  // push, so a name that does not fit adds nothing to the record.
  if (name.size() > max) return false;
  out.push_back(uint8_t(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  return true;
}
bool ReadName(vortan::ByteReader& r, std::string& name, size_t max) {
  uint8_t n = 0;
  // The length is checked against the limit and against the bytes left before the string is
  // resized. With max 8, a length byte of 9 fails even if nine bytes follow.
  if (!r.u8(n) || n > max || n > r.remaining()) return false;
  name.resize(n);
  return r.bytes(name.data(), n);
}

// The pair an object travels as: (0, -1) when it does not resolve.
void PutPair(std::vector<uint8_t>& out, int32_t id) {
  const CAreaObject* o = id == -1 ? nullptr : vortan::ResolveObject(id);
  PutU32(out, o != nullptr ? uint32_t(o->m_remotePlayerId) : 0);
  PutU32(out, o != nullptr ? uint32_t(o->m_remoteObjectId) : 0xFFFFFFFFu);
}
// The reverse of PutPair on the receiving machine: looks up which local object stands for the
// pair, and gives -1 when the map has no entry.
int32_t LocalOf(const CMerGame& g, uint32_t owner, uint32_t remote) {
  int32_t local = -1;
  return g.m_remoteObjectMap.Find(owner, int32_t(remote), local) ? local : -1;
}

bool Broadcast(CMultiplayerSession& s, uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload) {
  return s.SendMessage(std::string(), CMultiplayerSession::kSendToAll, type, subtype, payload.data(),
                       uint32_t(payload.size()));
}
bool ToHost(CMultiplayerSession& s, uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload) {
  const std::string host = s.GetHostPlayerName();
  // Broadcast uses the empty name to reach everyone, so a host or slot without a name must not be
  // sent to. ToSlot follows the same rule.
  return !host.empty() && s.SendMessage(host, 0, type, subtype, payload.data(), uint32_t(payload.size()));
}
bool ToSlot(CMultiplayerSession& s, int32_t slot, uint8_t type, uint8_t subtype, const std::vector<uint8_t>& payload) {
  const std::string name = s.GetPlayerName(slot);
  return !name.empty() && s.SendMessage(name, 0, type, subtype, payload.data(), uint32_t(payload.size()));
}

// A null or too short packet becomes an empty span, which leaves the refusal to the record
// parsers. A packet of 12 bytes gives the 9 bytes from index 3 on.
std::span<const uint8_t> Payload(const uint8_t* packet, size_t size) {
  return packet == nullptr || size < kHeader ? std::span<const uint8_t>() : std::span(packet + kHeader, size - kHeader);
}

// The area name of a record this program moves to: a resource name.
bool AreaNameFits(const std::string& area) { return area.size() <= kAreaNameMax; }

// The client side of a request family: idle, asked, answered.
struct RequestState {
  // References to the handler's own members, so that area transitions and party travel can share
  // PollClientRequest while each keeps its own state between calls.
  uint8_t& pending;
  uint8_t& answered;
  uint8_t& answer;
};

// Steps 3 to 6 of a client's request: one packet per request, the answer
// collected by the next call (from the queue when it waits there).
uint8_t PollClientRequest(CNetMessageHandler& h, CMultiplayerSession& s, RequestState st, uint8_t type,
                          const std::vector<uint8_t>* record) {
  const std::string host = s.GetHostPlayerName();
  // Without a host no answer can come. Clearing the pending flag lets a later call ask again.
  if (host.empty()) {
    st.pending = 0;
    return kAnswerRefused;
  }
  if (!st.pending) {
    // Nothing is pending and there is no record to send. Callers build the record only when no
    // request is pending, so null is normal in the later calls.
    if (record == nullptr) return kAnswerRefused;
    if (!s.SendMessage(host, 0, type, 'R', record->data(), uint32_t(record->size()))) {
      st.pending = 0;
      return kAnswerRefused;
    }
    st.pending = 1;
    st.answered = 0;
    return kAnswerAsked;
  }
  // The answer may already have been stored by the registered receiver; if not, it is looked for
  // in the host's queue. Taking it from there means that a caller can poll without the normal
  // dispatch running in between.
  if (!st.answered) {
    std::vector<uint8_t> packet;
    if (!s.ReceiveMessageFrom(host, type, 'r', packet)) return kAnswerAsked;
    const int32_t slot = s.FindPlayerSlot(s.GetHostPlayerId(), false);
    if (type == 'X') {
      // Handed to the same method the dispatch uses, so a queued answer goes through the same
      // checks and is logged the same way.
      h.OnAreaTransitionAnswer(slot, packet.data(), packet.size());
    } else {
      h.OnPartyTravelAnswer(slot, packet.data(), packet.size());
    }
    // The packet was not accepted as an answer, so the request stays open.
    if (!st.answered) return kAnswerAsked;
  }
  // Both flags are cleared when the answer is handed over, which makes the next call a new
  // request. Typical results: 2 when sent, 2 while waiting, then 1 once granted, after which the
  // cycle starts over.
  st.answered = 0;
  st.pending = 0;
  return st.answer;
}

// Accepts an answer on a client, from the host's slot and with exactly one payload byte, four
// bytes in all. Anything else leaves both outputs untouched.
bool ReadAnswer(int32_t slot, const uint8_t* packet, size_t size, uint8_t& answered, uint8_t& answer) {
  if (ClientSession() == nullptr || !CNetMessageHandler::FromHost(slot) || size != kHeader + 1) return false;
  answer = packet[kHeader];
  answered = 1;
  return true;
}

// The party-move record: x, y, facing, second name, area name.
struct PartyMove {
  int32_t x = 0, y = 0;
  uint16_t facing = 0;
  std::string second, area;
};

void ArmPartyMove(const PartyMove& m) {
  vortan::WorldScreenSeam* w = vortan::CurrentGameServices().world;
  if (w == nullptr) {
    vortan::LogInfo("Session: a party move to %s has no world screen to wait on", m.area.c_str());
    return;
  }
  // There is one place for a pending move, so a later one replaces it. Nothing moves here: the
  // record and its due time are stored with the world screen.
  w->m_pendingPartyMove.armed = 1;
  w->m_pendingPartyMove.due = int64_t(vortan::ClockMilliseconds() + CNetMessageHandler::kPartyMoveDelayMs);
  w->m_pendingPartyMove.x = m.x;
  w->m_pendingPartyMove.y = m.y;
  w->m_pendingPartyMove.facing = m.facing;
  w->m_pendingPartyMove.area = m.area;
  w->m_pendingPartyMove.second = m.second;
}

// Party lists: six portrait pairs, the pool count and its pairs.
std::vector<uint8_t> BuildPartyLists(const CMerGame& g) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) PutPair(out, g.GetPortraitId(i));
  // The count is sent as one byte, so pool members beyond the 255th are left out.
  const int32_t n = std::min<int32_t>(g.m_overflowCharacters.GetSize(), 255);
  out.push_back(uint8_t(n));
  for (int32_t i = 0; i < n; ++i)
    PutPair(out, int32_t(reinterpret_cast<intptr_t>(g.m_overflowCharacters[i])));
  return out;
}
// Turns the pairs into local IDs. An unknown pair stays in its place as -1, so the slot order is
// kept.
bool ReadPartyLists(const CMerGame& g, std::span<const uint8_t> payload, int32_t slots[CMerGame::kPartySlots],
                    std::vector<int32_t>& pool) {
  vortan::ByteReader r(payload.data(), payload.size());
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
    uint32_t owner = 0, remote = 0;
    if (!r.u32le(owner) || !r.u32le(remote)) return false;
    slots[i] = LocalOf(g, owner, remote);
  }
  uint8_t n = 0;
  // The rest must be exactly as long as the count says: a count of 2 needs 16 bytes. This also
  // means that the reads in the loop below cannot run short.
  if (!r.u8(n) || r.remaining() != size_t(n) * 8) return false;
  pool.clear();
  for (uint8_t i = 0; i < n; ++i) {
    uint32_t owner = 0, remote = 0;
    r.u32le(owner);
    r.u32le(remote);
    pool.push_back(LocalOf(g, owner, remote));
  }
  return r.ok();
}

// The executed-travel record of the world map (net/MapTravelRecord.h).
struct MapTravel {
  std::string area, entry;
  uint32_t location = 0, parameter = 0;
  uint16_t entryIndex = 0;
  uint8_t flag = 0;
};
// The initializer is positional, so its order must match the fields of the record type. Location
// and parameter have the same type, and swapping them would still compile.
bool BuildMapTravel(const MapTravel& t, std::vector<uint8_t>& out) {
  return vortan::BuildMapTravelRecord({t.area, t.entry, t.location, t.parameter, t.entryIndex, t.flag}, out);
}
bool ReadMapTravel(std::span<const uint8_t> payload, MapTravel& t) {
  vortan::MapTravelRecord r;
  if (!vortan::ReadMapTravelRecord(payload, r)) return false;
  // The two structs use different names: link becomes location, ticks becomes parameter, direction
  // becomes entryIndex and encounter becomes flag.
  t = {r.area, r.entry, r.link, r.ticks, r.direction, r.encounter};
  return true;
}

// What the world map does with an executed travel on every machine.
void RunMapTravel(const MapTravel& t) {
  CMerGame* g = Game();
  // Without a game object the area and link are not stored, but the screens are still driven.
  if (g != nullptr) {
    g->m_worldMapArea = CResRef(t.area.c_str());
    g->m_nWorldMapLink = int32_t(t.location);
  }
  ITravelScreens& screens = vortan::TravelScreens();
  // The travel is executed first, then the map is closed and the world screen selected, and a
  // flagged travel shows its text last.
  screens.ExecuteTravel(t.area, t.entry, t.entryIndex, t.flag, t.parameter);
  screens.StopWorldMap(true);
  vortan::ScreenHooks(vortan::CurrentGameServices()).SelectWorldScreen();
  if (t.flag != 0) screens.ShowTextWithSound(CNetMessageHandler::kStrTravelFlagged, 5);
}

}  // namespace

// ---- area transitions ('X') ----

bool CNetMessageHandler::SendAreaTransition(int32_t creatureId, int32_t x, int32_t y, uint16_t facing,
                                            const std::string& area, const std::string& second) {
  // Announces a transition as the host. The creature must resolve here, because its owner and
  // remote ID are what the clients use to find their own copy of it.
  CMultiplayerSession* s = HostSession();
  const CGameSprite* c = vortan::ResolveCreature(creatureId);
  if (s == nullptr || c == nullptr) return false;
  CTransitionRecord rec;
  rec.owner = uint32_t(c->m_remotePlayerId);
  rec.remoteId = uint32_t(c->m_remoteObjectId);
  rec.x = uint32_t(x);
  rec.y = uint32_t(y);
  rec.facing = facing;
  rec.entrance = second;
  rec.area = area;
  vortan::SessionWaits().Broadcast('X', 'A', vortan::BuildTransitionRecord(rec));
  return true;
}

uint8_t CNetMessageHandler::RequestAreaTransition(int32_t creatureId, int32_t x, int32_t y, uint16_t facing,
                                                  const std::string& area, const std::string& second) {
  // A null creature makes the full version look it up by ID.
  return RequestAreaTransition(creatureId, nullptr, x, y, facing, area, second);
}

uint8_t CNetMessageHandler::RequestAreaTransition(int32_t creatureId, const CGameSprite* creature, int32_t x,
                                                  int32_t y, uint16_t facing, const std::string& area,
                                                  const std::string& second) {
  // The host decides at once and returns a final answer; a client sends the request and gets
  // kAnswerAsked until the host's answer is in. The caller is expected to call again while it sees
  // that value.
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr) return kAnswerRefused;
  if (s->m_bHosting) {
    uint8_t answer = kAnswerRefused;
    // The pause is tested before the dialog, so a game that is both paused and in a dialog answers
    // Paused, not Refused.
    if (WorldPaused()) {
      answer = kAnswerPaused;
    } else if (InDialogMode(*g) || DialogLockHeld(*g)) {
      answer = kAnswerRefused;
    } else if (g->GetLoadedArea(CResRef(area.c_str())) != nullptr || g->m_bInBlockingWait) {
      // Loaded here, or a transition already waits: the creature moves on
      // its own (a second blocking transition never starts inside one).
      return kAnswerLoaded;  // the pending flag stays as it was
    } else {
      g->TransitionToArea(creatureId, x, y, facing, CString(area.c_str()), CString(second.c_str()));
      answer = kAnswerGranted;
    }
    m_bAreaTransitionPending = 0;
    return answer;
  }
  std::vector<uint8_t> record;
  // While a request is pending the arguments are not looked at: the call collects the answer to
  // the request already sent.
  if (!m_bAreaTransitionPending) {
    // A caller that already holds the creature can pass it in, which saves the lookup by ID.
    const CGameSprite* c = creature != nullptr ? creature : vortan::ResolveCreature(creatureId);
    if (c == nullptr || !AreaNameFits(area)) return kAnswerRefused;
    CTransitionRecord rec;
    rec.owner = uint32_t(c->m_remotePlayerId);
    rec.remoteId = uint32_t(c->m_remoteObjectId);
    rec.x = uint32_t(x);
    rec.y = uint32_t(y);
    rec.facing = facing;
    rec.entrance = second;
    rec.area = area;
    record = vortan::BuildTransitionRecord(rec);
  }
  // An empty record stands for "nothing new to send" and is passed as null.
  return PollClientRequest(*this, *s, {m_bAreaTransitionPending, m_bAreaTransitionAnswered, m_nAreaTransitionAnswer},
                           'X', record.empty() ? nullptr : &record);
}

// Follows the host's decision on a client, so pause and dialog are not tested again. A creature
// unknown here is passed on as -1 and does not stop the transition.
bool CNetMessageHandler::OnAreaTransition(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* g = Game();
  if (ClientSession() == nullptr || g == nullptr || !FromHost(slot)) return false;
  const std::optional<CTransitionRecord> rec = vortan::ParseTransitionRecord(Payload(packet, size));
  if (!rec || !AreaNameFits(rec->area)) {
    vortan::LogWarn("Session: a transition announcement of %u bytes was not readable", unsigned(size));
    return false;
  }
  g->TransitionToArea(LocalOf(*g, rec->owner, rec->remoteId), int32_t(rec->x), int32_t(rec->y), rec->facing,
                      CString(rec->area.c_str()), CString(rec->entrance.c_str()));
  return true;
}

// Once the sender is known to be another player, each request gets an answer, an unreadable one
// included, so that the client's pending flag can be cleared. True means that the request was
// handled, not that it was granted.
bool CNetMessageHandler::OnAreaTransitionRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  CMerGame* g = Game();
  const uint32_t sender = s != nullptr ? OtherPlayer(*s, slot) : 0;
  if (g == nullptr || sender == 0) return false;
  const std::optional<CTransitionRecord> rec = vortan::ParseTransitionRecord(Payload(packet, size));
  uint8_t answer = kAnswerRefused;
  int32_t local = -1;
  if (rec && AreaNameFits(rec->area)) {
    // Ownership is tested twice: the owner named in the record and the owner of the creature found
    // here must both be the sender. The record alone is just what the client claims.
    local = LocalOf(*g, rec->owner, rec->remoteId);
    const CGameSprite* c = vortan::ResolveCreature(local);
    // Only the player who owns the creature may move it.
    const bool owned = c != nullptr && rec->owner == sender && uint32_t(c->m_remotePlayerId) == sender;
    if (!owned) {
      answer = kAnswerRefused;
    } else if (WorldPaused()) {
      answer = kAnswerPaused;
    } else if (!InDialogMode(*g) && !DialogLockHeld(*g)) {
      // An area already loaded needs no transition of the whole game, so the creature moves there
      // by itself.
      const bool loaded = g->GetLoadedArea(CResRef(rec->area.c_str())) != nullptr;
      // Inside a wait the transition would start a second one: the
      // client's creature goes on its own.
      answer = loaded || g->m_bInBlockingWait || m_bServicingRequests ? kAnswerLoaded : kAnswerGranted;
    } else {
      // A dialog normally refuses the request, but while requests are being serviced the creature
      // is still sent on alone.
      answer = m_bServicingRequests ? kAnswerLoaded : kAnswerRefused;
    }
  } else {
    vortan::LogWarn("Session: a transition request of player %u was not readable", unsigned(sender));
  }
  vortan::LogInfo("Session: transition request of player %u answered %u", unsigned(sender), unsigned(answer));
  // Sent before the transition starts, so the client's answer does not depend on how long that
  // takes.
  ToSlot(*s, slot, 'X', 'r', {answer});
  // Kept for every answer, not just grants: a refusal is recorded as "granted X 0".
  vortan::KeepSessionTravelEvent("granted X " + std::to_string(answer));
  if (answer == kAnswerGranted)
    g->TransitionToArea(local, int32_t(rec->x), int32_t(rec->y), rec->facing, CString(rec->area.c_str()),
                        CString(rec->entrance.c_str()));
  return true;
}

bool CNetMessageHandler::OnAreaTransitionAnswer(int32_t slot, const uint8_t* packet, size_t size) {
  // ReadAnswer writes straight into the members that PollClientRequest reads, so the next poll
  // returns this answer.
  if (!ReadAnswer(slot, packet, size, m_bAreaTransitionAnswered, m_nAreaTransitionAnswer)) return false;
  vortan::LogInfo("Session: answer X %u", unsigned(m_nAreaTransitionAnswer));
  vortan::KeepSessionTravelEvent("X " + std::to_string(m_nAreaTransitionAnswer));
  return true;
}

// ---- the delayed party move ('X' 'P') ----

bool CNetMessageHandler::RequestPartyMove(int32_t x, int32_t y, uint16_t facing, const std::string& area,
                                          const std::string& second) {
  m_sent.push_back("party move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(facing) + " " +
                   area + " " + second);
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  if (s->m_bHosting) {
    ArmPartyMove({x, y, facing, second, area});
    return true;
  }
  std::vector<uint8_t> out;
  PutU32(out, uint32_t(x));
  PutU32(out, uint32_t(y));
  PutU16(out, facing);
  // The second name comes before the area name and may use the full range of its length byte. With
  // names of 5 and 6 bytes the record has 10 + 6 + 7 = 23 bytes.
  if (!PutName(out, second, 255) || !PutName(out, area, kAreaNameMax)) return false;
  return ToHost(*s, 'X', 'P', out);
}

// Reads the record in the order RequestPartyMove wrote it and rejects leftover bytes. ArmPartyMove
// is reached only after the whole record was read, so a bad packet cannot replace a move that is
// already waiting.
bool CNetMessageHandler::OnPartyMoveRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  if (s == nullptr || OtherPlayer(*s, slot) == 0) return false;
  const std::span<const uint8_t> payload = Payload(packet, size);
  vortan::ByteReader r(payload.data(), payload.size());
  PartyMove m;
  uint32_t x = 0, y = 0;
  if (!r.u32le(x) || !r.u32le(y) || !r.u16le(m.facing) || !ReadName(r, m.second, 255) ||
      !ReadName(r, m.area, kAreaNameMax) || r.remaining() != 0)
    return false;
  m.x = int32_t(x);
  m.y = int32_t(y);
  ArmPartyMove(m);
  return true;
}

// ---- party travel ('x') ----

bool CNetMessageHandler::SendPartyTravel(int32_t creatureId, int32_t regionId, const std::string& area) {
  CMultiplayerSession* s = HostSession();
  const CAreaObject* leader = vortan::ResolveCreature(creatureId);
  const CAreaObject* region = vortan::ResolveObject(regionId);
  // Leader and region must both resolve here, because both are sent as ID pairs and not as the
  // host's local IDs.
  if (s == nullptr || leader == nullptr || region == nullptr) return false;
  CTravelRecord rec;
  rec.leaderOwner = uint32_t(leader->m_remotePlayerId);
  rec.leaderRemoteId = uint32_t(leader->m_remoteObjectId);
  rec.regionOwner = uint32_t(region->m_remotePlayerId);
  rec.regionRemoteId = uint32_t(region->m_remoteObjectId);
  rec.destination = area;
  vortan::SessionWaits().Broadcast('x', 'A', vortan::BuildTravelRecord(rec));
  return true;
}

// Works like RequestAreaTransition with fewer answers: on the host a pause is refused like a
// dialog, and there is no Loaded result, since the whole party travels together.
uint8_t CNetMessageHandler::RequestPartyTravel(int32_t creatureId, int32_t regionId, const std::string& area) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr) return kAnswerRefused;
  if (s->m_bHosting) {
    // Cleared before the tests, so the flag is down for a refusal as well as for a grant.
    m_bPartyTravelPending = 0;
    if (WorldPaused() || InDialogMode(*g) || DialogLockHeld(*g)) return kAnswerRefused;
    g->TravelPartyToArea(creatureId, regionId, CString(area.c_str()));
    return kAnswerGranted;
  }
  std::vector<uint8_t> record;
  // As with transitions, the record is built only for a new request; later calls pass null and
  // wait for the answer.
  if (!m_bPartyTravelPending) {
    const CAreaObject* leader = vortan::ResolveCreature(creatureId);
    const CAreaObject* region = vortan::ResolveObject(regionId);
    if (leader == nullptr || region == nullptr || !AreaNameFits(area)) return kAnswerRefused;
    CTravelRecord rec;
    rec.leaderOwner = uint32_t(leader->m_remotePlayerId);
    rec.leaderRemoteId = uint32_t(leader->m_remoteObjectId);
    rec.regionOwner = uint32_t(region->m_remotePlayerId);
    rec.regionRemoteId = uint32_t(region->m_remoteObjectId);
    rec.destination = area;
    record = vortan::BuildTravelRecord(rec);
  }
  return PollClientRequest(*this, *s, {m_bPartyTravelPending, m_bPartyTravelAnswered, m_nPartyTravelAnswer}, 'x',
                           record.empty() ? nullptr : &record);
}

// Carries out the host's party travel on a client. Leader and region are translated to local IDs,
// and the destination must fit a resource name.
bool CNetMessageHandler::OnPartyTravel(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* g = Game();
  if (ClientSession() == nullptr || g == nullptr || !FromHost(slot)) return false;
  const std::optional<CTravelRecord> rec = vortan::ParseTravelRecord(Payload(packet, size));
  if (!rec || !AreaNameFits(rec->destination)) return false;
  g->TravelPartyToArea(LocalOf(*g, rec->leaderOwner, rec->leaderRemoteId),
                       LocalOf(*g, rec->regionOwner, rec->regionRemoteId), CString(rec->destination.c_str()));
  return true;
}

// The answer starts as Refused and changes in one place, so an unreadable record, a foreign
// leader, an unknown region and a busy game all end in the same reply below.
bool CNetMessageHandler::OnPartyTravelRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  CMerGame* g = Game();
  const uint32_t sender = s != nullptr ? OtherPlayer(*s, slot) : 0;
  if (g == nullptr || sender == 0) return false;
  const std::optional<CTravelRecord> rec = vortan::ParseTravelRecord(Payload(packet, size));
  uint8_t answer = kAnswerRefused;
  if (rec && AreaNameFits(rec->destination)) {
    const int32_t leader = LocalOf(*g, rec->leaderOwner, rec->leaderRemoteId);
    const int32_t region = LocalOf(*g, rec->regionOwner, rec->regionRemoteId);
    const CGameSprite* c = vortan::ResolveCreature(leader);
    // Only the leader's own player moves the party, through a region known
    // here, with the session's travel permission (its default set, as the
    // host grants it to every player).
    const bool owned = c != nullptr && rec->leaderOwner == sender && uint32_t(c->m_remotePlayerId) == sender &&
                       vortan::ResolveObject(region) != nullptr;
    const bool allowed = owned && !m_bServicingRequests && !WorldPaused() && !InDialogMode(*g) &&
                         g->m_sessionSettings.GetPermission(-1, 1);
    // The grant is sent and recorded before TravelPartyToArea runs, and the early return keeps the
    // refusal below from being sent as well.
    if (!DialogLockHeld(*g) && allowed) {
      answer = kAnswerGranted;
      vortan::LogInfo("Session: party travel request of player %u answered 1", unsigned(sender));
      ToSlot(*s, slot, 'x', 'r', {answer});
      vortan::KeepSessionTravelEvent("granted x 1");
      g->TravelPartyToArea(leader, region, CString(rec->destination.c_str()));
      return true;
    }
  }
  vortan::LogInfo("Session: party travel request of player %u answered %u", unsigned(sender), unsigned(answer));
  ToSlot(*s, slot, 'x', 'r', {answer});
  vortan::KeepSessionTravelEvent("granted x " + std::to_string(answer));
  return true;
}

// Stores the answer for the next RequestPartyTravel call, whether it came through the dispatch or
// from the queue.
bool CNetMessageHandler::OnPartyTravelAnswer(int32_t slot, const uint8_t* packet, size_t size) {
  if (!ReadAnswer(slot, packet, size, m_bPartyTravelAnswered, m_nPartyTravelAnswer)) return false;
  vortan::LogInfo("Session: answer x %u", unsigned(m_nPartyTravelAnswer));
  vortan::KeepSessionTravelEvent("x " + std::to_string(m_nPartyTravelAnswer));
  return true;
}

// ---- party lists ('p') ----

bool CNetMessageHandler::SendPartyLists() {
  m_sent.push_back("party lists");
  CMultiplayerSession* s = HostSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr) return false;
  // The session settings go out first, to everybody, so they are sent ahead of the lists.
  SendSessionSettings(std::string());
  return Broadcast(*s, 'p', 'A', BuildPartyLists(*g));
}

bool CNetMessageHandler::SubmitPartyLists() {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr) return false;
  // The host's lists are announced directly; a client can only propose its own, and the host
  // applies them in OnPartyListsRequest.
  if (s->m_bHosting) return SendPartyLists();
  m_sent.push_back("party lists request");
  return ToHost(*s, 'p', 'R', BuildPartyLists(*g));
}

// The byte decides what clients do with their clock: 0 lets it run again, any other value leaves
// the pause in place.
bool CNetMessageHandler::SendPickPartyEnded(uint8_t keepPaused) {
  CMultiplayerSession* s = HostSession();
  return s != nullptr && Broadcast(*s, 'p', 'P', {keepPaused});
}

bool CNetMessageHandler::OnPartyLists(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* g = Game();
  if (ClientSession() == nullptr || g == nullptr || !FromHost(slot)) return false;
  int32_t slots[CMerGame::kPartySlots] = {};
  std::vector<int32_t> pool;
  // The lists are read into locals first, so a packet of the wrong length leaves the party as it
  // was.
  if (!ReadPartyLists(*g, Payload(packet, size), slots, pool)) {
    vortan::LogWarn("Session: party lists of %u bytes do not fill their packet", unsigned(size));
    return false;
  }
  g->ApplyPartyComposition(slots, int16_t(pool.size()), pool.data());
  ITravelScreens& screens = vortan::TravelScreens();
  // Done after the new party is applied, and only when the selection screen is open.
  if (screens.IsPickPartyMode()) screens.RebuildPickPartyList(int32_t(pool.size()));
  return true;
}

bool CNetMessageHandler::OnPartyListsRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr || OtherPlayer(*s, slot) == 0) return false;
  int32_t slots[CMerGame::kPartySlots] = {};
  std::vector<int32_t> pool;
  if (!ReadPartyLists(*g, Payload(packet, size), slots, pool)) return false;
  // Applied here and announced to everybody, so the host's lists win.
  g->ApplyPartyComposition(slots, int16_t(pool.size()), pool.data());
  return true;
}

// Ends the party selection on a client. If the screen is not open, the packet counts as handled
// and the clock is not touched.
bool CNetMessageHandler::OnPickPartyEnded(int32_t slot, const uint8_t* packet, size_t size) {
  CMerGame* g = Game();
  if (ClientSession() == nullptr || g == nullptr || !FromHost(slot) || size != kHeader + 1) return false;
  ITravelScreens& screens = vortan::TravelScreens();
  if (!screens.IsPickPartyMode()) return true;
  screens.StopPickParty();
  // Zero starts the world timer and lifts the pause; the two belong together, since a running
  // timer with the pause flag still set would give WorldPaused the wrong answer.
  if (packet[kHeader] == 0) {
    g->m_worldTimer.StartTime();
    if (vortan::WorldScreenSeam* w = vortan::CurrentGameServices().world) w->m_bPaused = false;
  }
  return true;
}

// ---- world-map travel ('m') ----

bool CNetMessageHandler::SendMapTravel(uint8_t state, uint32_t playerId, uint32_t value) {
  CMultiplayerSession* s = HostSession();
  if (s == nullptr) return false;
  // Remembers who may choose. OnMapTravelCancelRequest and OnMapTravelWithSaveRequest compare
  // their sender with this ID, and closing the map sets it to 0, which no accepted sender has.
  m_nMapTravelChooser = state != 0 ? playerId : 0;
  std::vector<uint8_t> out{state};
  PutU32(out, playerId);
  PutU32(out, value);
  return Broadcast(*s, 'm', 's', out);
}

// The host does not answer this request directly; it starts the travel or keeps it waiting in
// OnMapTravelRequest.
bool CNetMessageHandler::RequestMapTravel(uint32_t value) {
  CMultiplayerSession* s = ClientSession();
  std::vector<uint8_t> out;
  PutU32(out, value);
  return s != nullptr && ToHost(*s, 'm', 'r', out);
}

bool CNetMessageHandler::RequestMapTravelCancel() {
  CMultiplayerSession* s = ClientSession();
  return s != nullptr && ToHost(*s, 'm', 'c', {});
}

// The role is not tested here, but receivers accept the record from the host's slot alone.
bool CNetMessageHandler::SendMapTravelExecuted(const std::string& area, uint32_t location, const std::string& entry,
                                               uint16_t entryIndex, uint8_t flag, uint32_t parameter) {
  CMultiplayerSession* s = ActiveSession();
  std::vector<uint8_t> out;
  return s != nullptr && BuildMapTravel({area, entry, location, parameter, entryIndex, flag}, out) &&
         Broadcast(*s, 'm', 'a', out);
}

// The same record as an executed travel under another subtype. It goes to everyone, and
// OnMapTravelWithSaveRequest acts on it only on the hosting machine.
bool CNetMessageHandler::RequestMapTravelWithSave(const std::string& area, uint32_t location,
                                                  const std::string& entry, uint16_t entryIndex, uint8_t flag,
                                                  uint32_t parameter) {
  CMultiplayerSession* s = ActiveSession();
  std::vector<uint8_t> out;
  return s != nullptr && BuildMapTravel({area, entry, location, parameter, entryIndex, flag}, out) &&
         Broadcast(*s, 'm', 'Q', out);
}

bool CNetMessageHandler::OnMapTravel(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ClientSession();
  // The exact size check comes before the reader, so the three reads below have all their bytes.
  if (s == nullptr || !FromHost(slot) || size != kHeader + 9) return false;
  vortan::ByteReader r(packet + kHeader, 9);
  uint8_t state = 0;
  uint32_t player = 0, value = 0;
  r.u8(state);
  r.u32le(player);
  r.u32le(value);
  ITravelScreens& screens = vortan::TravelScreens();
  const vortan::GameServices services = vortan::CurrentGameServices();
  // State 0 closes the map. If it is not open there is nothing to do, and the packet still counts
  // as handled.
  if (state == 0) {
    if (!screens.IsWorldMapActive()) return true;
    screens.StopWorldMap(true);
    vortan::ScreenHooks(services).SelectWorldScreen();
    return true;
  }
  if (screens.IsWorldMapActive()) {
    // A map already open in mode 1 is left running, so a repeated announcement does not restart
    // it. In any other mode it is closed and opened again below.
    if (screens.WorldMapMode() == 1) return true;
    screens.StopWorldMap(true);
  }
  // The player the packet names chooses; the others watch.
  screens.StartWorldMap(1, value, player);
  return true;
}

bool CNetMessageHandler::OnMapTravelRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  CMerGame* g = Game();
  const uint32_t sender = s != nullptr ? OtherPlayer(*s, slot) : 0;
  if (g == nullptr || sender == 0 || size != kHeader + 4) return false;
  vortan::ByteReader r(packet + kHeader, 4);
  uint32_t value = 0;
  r.u32le(value);
  ITravelScreens& screens = vortan::TravelScreens();
  // Here a dialog delays the request and does not refuse it, unlike area transitions and party
  // travel.
  const bool allowed = !InDialogMode(*g) && !DialogLockHeld(*g);
  // Never lost: it waits for the world screen to be free.
  if (screens.IsWorldBusy() || !allowed) {
    screens.SetPendingMapTravel(sender, value);
  } else {
    screens.StartMapTravel(sender, value);
  }
  return true;
}

bool CNetMessageHandler::OnMapTravelCancelRequest(int32_t slot, const uint8_t* packet, size_t size) {
  (void)packet;
  CMultiplayerSession* s = HostSession();
  const uint32_t sender = s != nullptr ? OtherPlayer(*s, slot) : 0;
  // Only the player now choosing may cancel. An earlier chooser fails this test once another was
  // announced or the map was closed.
  if (sender == 0 || size != kHeader || sender != m_nMapTravelChooser) return false;
  ITravelScreens& screens = vortan::TravelScreens();
  if (!screens.IsWorldMapActive()) return true;
  // Tells the clients to close their maps and clears the chooser, before the host closes its own
  // map.
  SendMapTravel(0, 0, 0);
  screens.StopWorldMap(true);
  vortan::ScreenHooks(vortan::CurrentGameServices()).SelectWorldScreen();
  return true;
}

// Accepts the record in either role, provided that it came from the host's slot, and then runs the
// same steps as the host does in OnMapTravelWithSaveRequest.
bool CNetMessageHandler::OnMapTravelExecuted(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !FromHost(slot)) return false;
  MapTravel t;
  if (!ReadMapTravel(Payload(packet, size), t)) {
    vortan::LogWarn("Session: an executed travel of %u bytes was not readable", unsigned(size));
    return false;
  }
  RunMapTravel(t);
  return true;
}

bool CNetMessageHandler::OnMapTravelWithSaveRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = HostSession();
  CMerGame* g = Game();
  const uint32_t sender = s != nullptr ? OtherPlayer(*s, slot) : 0;
  // The sender must be the player chosen by the last SendMapTravel; with no chooser the stored ID
  // is 0 and nobody passes.
  if (g == nullptr || sender == 0 || sender != m_nMapTravelChooser) return false;
  MapTravel t;
  // Read before the save, so an unreadable record does not cause one.
  if (!ReadMapTravel(Payload(packet, size), t)) return false;
  g->m_saveName = g->GetSaveSlotName(g->m_bExpansionTables != 0 ? 3 : 0, 0);
  // A failed save is logged and the travel goes on, so the party is not held back by it.
  if (g->SaveGame(1, 0, 1, 0) == 0) vortan::LogWarn("Session: the automatic save before a map travel failed");
  // The host's own travel from here on: its arrival sends every client
  // the executed travel before the party moves.
  RunMapTravel(t);
  return true;
}

// Connects each type and subtype with its method through one table; a new travel packet needs a
// row here. Upper and lower case are different packets: 'R' is a request and 'r' its answer under
// 'X' and 'x', while under 'm' the 'r' is itself a request.
void CNetMessageHandler::InstallTravelReceivers() {
  using Member = bool (CNetMessageHandler::*)(int32_t, const uint8_t*, size_t);
  static const struct {
    char type, subtype;
    Member receiver;
  } kTable[] = {
      {'X', 'A', &CNetMessageHandler::OnAreaTransition},
      {'X', 'R', &CNetMessageHandler::OnAreaTransitionRequest},
      {'X', 'r', &CNetMessageHandler::OnAreaTransitionAnswer},
      {'X', 'P', &CNetMessageHandler::OnPartyMoveRequest},
      {'x', 'A', &CNetMessageHandler::OnPartyTravel},
      {'x', 'R', &CNetMessageHandler::OnPartyTravelRequest},
      {'x', 'r', &CNetMessageHandler::OnPartyTravelAnswer},
      {'p', 'A', &CNetMessageHandler::OnPartyLists},
      {'p', 'R', &CNetMessageHandler::OnPartyListsRequest},
      {'p', 'P', &CNetMessageHandler::OnPickPartyEnded},
      {'m', 's', &CNetMessageHandler::OnMapTravel},
      {'m', 'r', &CNetMessageHandler::OnMapTravelRequest},
      {'m', 'c', &CNetMessageHandler::OnMapTravelCancelRequest},
      {'m', 'a', &CNetMessageHandler::OnMapTravelExecuted},
      {'m', 'Q', &CNetMessageHandler::OnMapTravelWithSaveRequest},
  };
  for (const auto& row : kTable) {
    // Copied into a local so that the lambda can hold the member pointer by value and does not
    // depend on the loop variable.
    const Member receiver = row.receiver;
    SetReceiver(uint8_t(row.type), uint8_t(row.subtype),
                [this, receiver](int32_t slot, const uint8_t* p, size_t n) { return (this->*receiver)(slot, p, n); });
  }
}
