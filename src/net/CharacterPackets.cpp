// The character packets ('P'): whole characters of a character slot, updates of party members, the fetch and the pushes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "creature/AnimationChange.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/ByteReader.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;

// The record's size on the wire. Writer and reader both add it to the record's position to find
// the image, so it must match what Write() produces.
constexpr size_t kRecordSize = CSavedCharacterRecord::kSize;
constexpr size_t kVariableSize = sizeof(CGameVariable);
// Each party slot has a fixed reference of its own for its received name: slot 0 uses 0xF0000D,
// slot 2 0xF0000F and slot 5 0xF00012.
constexpr uint32_t kNameStrrefBase = 0xF0000D;
constexpr uint32_t kFetchProgressText = 0xF001F4, kPushProgressText = 0xF001F5;
constexpr int32_t kCharacterSlots = 6;
constexpr int32_t kScriptLevel = 4;
constexpr int32_t kCellWidth = 16, kCellHeight = 12;  // a search-map cell

CMerGame* Game() { return vortan::CurrentGameServices().game; }

// Gives null for a slot out of range, an empty slot or an object that is no CGameSprite. The
// request handlers rely on this and pass in slot numbers straight from a packet.
CGameSprite* PartyMember(int32_t slot) {
  const CMerGame* g = Game();
  if (g == nullptr || slot < 0 || slot >= kCharacterSlots) return nullptr;
  return dynamic_cast<CGameSprite*>(vortan::ResolveObject(g->GetPortraitId(slot)));
}

// ---- field writers and readers ----

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first, and bits above the sixteenth are dropped: 0x1234 goes out as 34 12. A slot of
  // -1 would travel as 65535, which ReadReceived refuses.
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

void PutVariable(std::vector<uint8_t>& out, const CGameVariable& v) {
  // The fields go out one by one in a fixed order and not as a memory image, so padding never
  // travels. ReadVariable reads the same order; change both together.
  PutBytes(out, v.m_name, sizeof v.m_name);
  PutU16(out, v.m_type);
  PutU16(out, v.m_reference);
  PutU32(out, v.m_dwValue);
  PutU32(out, uint32_t(v.m_intValue));
  uint64_t bits = 0;
  // The floating-point value travels as its raw eight bytes, low half first, so it arrives bit for
  // bit without any rounding.
  std::memcpy(&bits, &v.m_floatValue, sizeof bits);
  PutU32(out, uint32_t(bits));
  PutU32(out, uint32_t(bits >> 32));
  PutBytes(out, v.m_name2, sizeof v.m_name2);
}
bool ReadVariable(vortan::ByteReader& r, CGameVariable& v) {
  uint32_t lo = 0, hi = 0, value = 0;
  // A false result can leave v half filled. That does no harm, because the callers then drop the
  // whole character.
  if (!r.bytes(v.m_name, sizeof v.m_name) || !r.u16le(v.m_type) || !r.u16le(v.m_reference) || !r.u32le(v.m_dwValue) ||
      !r.u32le(value) || !r.u32le(lo) || !r.u32le(hi) || !r.bytes(v.m_name2, sizeof v.m_name2))
    return false;
  v.m_intValue = int32_t(value);
  const uint64_t bits = uint64_t(hi) << 32 | lo;
  std::memcpy(&v.m_floatValue, &bits, sizeof bits);
  return true;
}

void PutVariables(std::vector<uint8_t>& out, const CGameSprite& c) {
  std::unique_ptr<CGameVariable[]> vars;
  uint16_t count = 0;
  // A creature without a variable table sends a count of 0, which the reader takes as an empty
  // list. Marshal fills both the array and the count.
  if (c.m_pLocalVariables != nullptr) c.m_pLocalVariables->Marshal(vars, count);
  PutU16(out, count);
  for (uint16_t i = 0; i < count; ++i) PutVariable(out, vars[i]);
}

uint32_t NameStrref(const CGameSprite& c) { return c.m_baseStats.U32(CCreatureFileHeader::kLongName); }

void PutNameText(std::vector<uint8_t>& out, const CGameSprite& c) {
  CString text;
  CTalkTable* talk = vortan::ApplicationTalkTable();
  // Only a name that overrides the talk table is sent as text. Otherwise the length is 0, and
  // StoreNameText on the other side leaves the name as the image has it.
  const bool has = talk != nullptr && talk->GetOverrideString(NameStrref(c), text);
  const std::string name = has ? std::string(text.GetString()) : std::string();
  PutU32(out, uint32_t(name.size()));
  PutBytes(out, name.data(), name.size());
}

// The saved record (its image offset the payload offset of the image) and
// the image.
void PutRecordAndImage(std::vector<uint8_t>& out, CGameSprite& c) {
  CSavedCharacterRecord record;
  uint8_t* image = nullptr;
  // FillGameCharacterRecord hands over the image as a new array, which this function owns and
  // deletes at the end. The last argument tells it whether the creature stands in no area.
  c.FillGameCharacterRecord(record, image, c.m_pArea == nullptr);
  // The offset counts from the start of the payload, so `out` must be the whole payload so far and
  // not a separate buffer. In a slot packet 3 bytes come first, the slot and the flag, which gives
  // 3 + kRecordSize.
  record.m_imageOffset = uint32_t(out.size() + kRecordSize);
  // Without an image the size must say 0, or the reader would take the bytes that follow for image
  // data.
  if (image == nullptr) record.m_imageSize = 0;
  const std::vector<uint8_t> bytes = record.Write();
  PutBytes(out, bytes.data(), bytes.size());
  if (image != nullptr) PutBytes(out, image, record.m_imageSize);
  delete[] image;
}

// What both answers carry of a character, read in their order.
struct ReceivedCharacter {
  uint16_t slot = 0;
  uint8_t has = 0;
  // Filled by an update alone, as are the animation, script and overlays; a slot packet leaves
  // these fields at their defaults.
  uint8_t stats[CCreatureStats::kSize] = {};
  std::vector<CGameVariable> variables;
  uint16_t animation = 0;
  std::string script;
  std::vector<int32_t> overlays;
  CSavedCharacterRecord record;
  std::vector<uint8_t> image;
  std::string name;
  uint8_t drawListKind = 0;
};

bool ReadVariables(vortan::ByteReader& r, std::vector<CGameVariable>& out) {
  uint16_t count = 0;
  // The count is checked against the bytes that are left before the vector grows, so a short
  // packet with a large count cannot cause a big allocation. Dividing avoids the overflow a
  // multiplication could have.
  if (!r.u16le(count) || r.remaining() / kVariableSize < count) return false;
  out.resize(count);
  for (CGameVariable& v : out)
    if (!ReadVariable(r, v)) return false;
  return true;
}

// The record, its image where its offset field says (an offset within the
// payload), then the reader past the image.
bool ReadRecordAndImage(vortan::ByteReader& r, const uint8_t* payload, ReceivedCharacter& c) {
  const size_t at = r.pos();
  std::span<const uint8_t> bytes;
  if (!r.view(bytes, kRecordSize) || !c.record.Read(bytes)) return false;
  const size_t imageAt = at + kRecordSize;
  // The offset is compared and not followed: the image must lie directly behind the record. The
  // size is checked before the copy, which keeps both pointers of the assign within the payload.
  if (c.record.m_imageOffset != imageAt || c.record.m_imageSize > r.remaining()) return false;
  c.image.assign(payload + imageAt, payload + imageAt + c.record.m_imageSize);
  return r.skip(c.record.m_imageSize);
}

bool ReadNameAndKind(vortan::ByteReader& r, ReceivedCharacter& c) {
  uint32_t length = 0;
  if (!r.u32le(length) || length > r.remaining()) return false;
  c.name.resize(length);
  // This has to be the last part read, since it asks for nothing to remain. A packet with extra
  // bytes at its end is refused.
  return r.bytes(c.name.data(), length) && r.u8(c.drawListKind) && r.remaining() == 0;
}

bool ReadCharacterSlot(const uint8_t* payload, size_t size, ReceivedCharacter& c) {
  vortan::ByteReader r(payload, size);
  if (!r.u16le(c.slot) || !r.u8(c.has)) return false;
  // With the flag at 0 the packet ends after its three bytes and means that the slot is empty.
  if (c.has == 0) return r.remaining() == 0;
  return ReadRecordAndImage(r, payload, c) && ReadVariables(r, c.variables) && ReadNameAndKind(r, c);
}

bool ReadCharacterUpdate(const uint8_t* payload, size_t size, ReceivedCharacter& c) {
  vortan::ByteReader r(payload, size);
  // The same start as a slot packet but a different order after it: stats, variables, animation,
  // script and overlays come before the record. SendCharacterUpdate writes this order.
  if (!r.u16le(c.slot) || !r.u8(c.has)) return false;
  if (c.has == 0) return r.remaining() == 0;
  uint32_t scriptLength = 0;
  uint16_t overlays = 0;
  if (!r.bytes(c.stats, sizeof c.stats) || !ReadVariables(r, c.variables) || !r.u16le(c.animation) ||
      !r.u32le(scriptLength) || scriptLength > r.remaining())
    return false;
  c.script.resize(scriptLength);
  // Each overlay ID takes four bytes, so the count is held against a quarter of what is left
  // before the vector is sized.
  if (!r.bytes(c.script.data(), scriptLength) || !r.u16le(overlays) || r.remaining() / 4 < overlays) return false;
  c.overlays.resize(overlays);
  for (int32_t& id : c.overlays)
    if (!r.i32le(id)) return false;
  return ReadRecordAndImage(r, payload, c) && ReadNameAndKind(r, c);
}

// A received 'P' 'd' (or, with `update`, 'P' 'u') read whole, its slot one
// of the six; anything else is logged and dropped.
bool ReadReceived(bool update, int32_t slot, const uint8_t* packet, size_t size, ReceivedCharacter& c) {
  // The length test comes first, because size - kHeader would wrap round for a packet shorter than
  // its header.
  const bool read = size >= kHeader && (update ? ReadCharacterUpdate(packet + kHeader, size - kHeader, c)
                                               : ReadCharacterSlot(packet + kHeader, size - kHeader, c));
  // After this test c.slot can index the per-slot arrays. The callers do not check it again.
  if (read && c.slot < kCharacterSlots) return true;
  vortan::LogWarn("Character %s of %u bytes from slot %d dropped", update ? "update" : "slot packet", unsigned(size),
                  int(slot));
  return false;
}

void StoreVariables(CGameSprite& c, std::vector<CGameVariable>& variables) {
  // The table is made on demand. It is not emptied first, so a variable the packet does not
  // mention stays as the image brought it.
  if (c.m_pLocalVariables == nullptr) c.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  for (CGameVariable& v : variables) c.m_pLocalVariables->SetVariable(v);
}

void StoreNameText(CGameSprite& c, int32_t slot, const std::string& text) {
  if (text.empty()) return;
  const uint32_t strref = kNameStrrefBase + uint32_t(slot);
  // The creature is pointed at its slot's own reference, so the override below cannot rename
  // something else that shares its old one. For slot 2 that reference is 0xF0000F.
  if (NameStrref(c) != strref) c.m_baseStats.SetU32(CCreatureFileHeader::kLongName, strref);
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) {
    talk->RemoveOverrideString(strref);
    talk->SetOverrideString(strref, CString(text.c_str()));
  }
}

// Waits for the named player's packet of the pair, answering the other
// machines' requests meanwhile. `resend` runs every 8000 ms without an
// answer and says whether to go on waiting. False when the session ends,
// the player leaves or `resend` gives up.
bool WaitForPacket(CNetMessageHandler& h, const std::string& from, uint8_t subtype, std::vector<uint8_t>& packet,
                   const std::function<bool()>& resend) {
  uint64_t last = vortan::ClockMilliseconds();
  for (;;) {
    CMultiplayerSession* s = ActiveSession();
    // The session is looked up again on every pass, since Update() or a request answered below may
    // have ended it. A player who has left ends the wait at once.
    if (s == nullptr || s->FindPlayerByName(from) < 0) return false;
    s->Update();
    if (s->ReceiveMessageFrom(from, 'P', subtype, packet)) return true;
    // Two machines may be waiting for each other's characters at the same moment. Without this
    // call neither would answer, and both would sit here.
    h.ServiceBlockingRequests();
    if (vortan::ClockMilliseconds() - last >= CNetMessageHandler::kCharacterResendMs) {
      // Without a callback the first timeout ends the wait. With one, the clock starts again after
      // each resend, so the total time is limited only by the callback.
      if (!resend || !resend()) return false;
      last = vortan::ClockMilliseconds();
    }
    vortan::ClockSleep(5);
  }
}

// The level-4 script's name, "None" when the creature has none.
std::string ScriptName(const CGameSprite& c) {
  const CScript* script = c.m_scripts[CScriptedObject::ScriptSlotOfLevel(kScriptLevel)];
  // "None" is sent as an ordinary name. Only an empty script string makes PutBack fall back to the
  // old creature's script.
  return script != nullptr ? std::string(script->m_cResRef.ToString().GetString()) : "None";
}

// A creature built from a received character's image and record, as the
// object packets build a received creature; registered, in no area. Null,
// logged, when the registry takes it not.
CGameSprite* BuildCharacter(CNetMessageHandler& h, CMerGame& g, int32_t position, const ReceivedCharacter& c) {
  // The flag marks what follows as coming from another machine. It has to come down on both ways
  // out of this function.
  h.m_bApplyingRemoteObjects = 1;
  static const uint8_t kEmpty[1] = {0};
  // An empty vector's data() may be null, so the constructor gets a valid one-byte buffer with the
  // size 0 instead.
  auto* creature = new CGameSprite(c.image.empty() ? kEmpty : c.image.data(), uint32_t(c.image.size()), 0,
                                   0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, 0, 0, 0, true);
  // The creature registers itself while it is built. If its ID does not lead back to it, the
  // registry does not hold it, so this function still owns it and deletes it.
  if (creature->m_id == -1 || vortan::ResolveObject(creature->m_id) != creature) {
    h.m_bApplyingRemoteObjects = 0;
    vortan::LogWarn("No room for the received character of slot %d", int(position));
    delete creature;
    return nullptr;
  }
  g.NotifyAllScreens(position, 1);
  // Reading the record can place the creature in an area, so a caller that wants it elsewhere must
  // look at m_pArea afterwards.
  creature->ReadGameCharacterRecord(c.record, true, false);
  h.m_bApplyingRemoteObjects = 0;
  return creature;
}

}  // namespace

bool CNetMessageHandler::RequestCharacterSlot(int32_t slot, bool toHost, int32_t playerSlot) {
  char text[64];
  std::snprintf(text, sizeof text, "character request %d %d %d", int(slot), toHost ? 1 : 0, int(playerSlot));
  // Noted before any check, so a request that is refused below is in the list as well.
  m_sent.push_back(text);
  CMultiplayerSession* s = ActiveSession();
  // The host cannot ask itself; its own copy is the one the others ask for.
  if (s == nullptr || (toHost && s->m_bHosting)) return false;
  const std::string addressee = toHost ? s->GetHostPlayerName() : s->GetPlayerName(playerSlot);
  if (addressee.empty()) return false;
  std::vector<uint8_t> payload;
  PutU16(payload, uint32_t(slot));
  // OnCharacterSlot accepts a character from a player other than the host only if that player was
  // asked for this slot. The note therefore has to stand before the question goes out.
  if (slot >= 0 && slot < kCharacterSlots) m_nCharacterSlotAskedOf[slot] = s->GetPlayerIdByName(addressee);
  if (!s->SendMessage(addressee, 0, 'P', 'D', payload.data(), uint32_t(payload.size()))) return false;
  // A question to another player returns at once and its answer comes in later as an ordinary
  // packet. Only a question to the host waits here.
  if (!toHost) return true;
  std::vector<uint8_t> answer;
  // The callback sends nothing again and just keeps the wait going, so it ends with the answer,
  // the host's leaving or the end of the session.
  if (!WaitForPacket(*this, addressee, 'd', answer, [] { return true; })) return false;
  OnCharacterSlot(s->FindPlayerByName(addressee), answer.data(), answer.size());
  return true;
}

bool CNetMessageHandler::SendCharacterSlot(const std::string& player, int32_t slot, bool withCharacter) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || player.empty()) return false;
  std::vector<uint8_t> payload;
  PutU16(payload, uint32_t(slot));
  CGameSprite* c = withCharacter ? PartyMember(slot) : nullptr;
  // The flag follows what was really found: a slot without a creature sends 0 even when the caller
  // asked for one. The packet is then three bytes long.
  payload.push_back(c != nullptr ? 1 : 0);
  if (c != nullptr) {
    // Record, variables, name, draw list kind: ReadCharacterSlot expects exactly this order, and
    // the kind as the last byte.
    PutRecordAndImage(payload, *c);
    PutVariables(payload, *c);
    PutNameText(payload, *c);
    payload.push_back(c->GetDrawListKind());
  }
  return s->SendMessage(player, 0, 'P', 'd', payload.data(), uint32_t(payload.size()));
}

bool CNetMessageHandler::RequestCharacterUpdate(int32_t slot, int32_t ownerSlot, bool switchScreen) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  const std::string owner = s->GetPlayerName(ownerSlot);
  // No name means nobody sits in that slot, so there is no one to ask.
  if (owner.empty()) return false;
  std::vector<uint8_t> payload;
  PutU16(payload, uint32_t(slot));
  payload.push_back(switchScreen ? 1 : 0);
  // Returns as soon as the question is sent. FetchCharacters does the waiting, and calls this
  // again when an answer is overdue.
  return s->SendMessage(owner, 0, 'P', 'U', payload.data(), uint32_t(payload.size()));
}

bool CNetMessageHandler::SendCharacterUpdate(const std::string& player, int32_t slot, bool withCharacter) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  std::vector<uint8_t> payload;
  PutU16(payload, uint32_t(slot));
  CGameSprite* c = withCharacter ? PartyMember(slot) : nullptr;
  payload.push_back(c != nullptr ? 1 : 0);
  if (c != nullptr) {
    uint8_t stats[CCreatureStats::kSize];
    c->m_derivedStats.Marshal(stats);
    PutBytes(payload, stats, sizeof stats);
    PutVariables(payload, *c);
    // The animation ID goes out as 16 bits, so the mask states openly what PutU16 would drop
    // anyway.
    PutU16(payload, c->m_baseStats.U32(CCreatureFileHeader::kAnimationID) & 0xFFFF);
    const std::string name = ScriptName(*c);
    PutU32(payload, uint32_t(name.size()));
    PutBytes(payload, name.data(), name.size());
    PutU16(payload, uint32_t(c->m_stateOverlays.size()));
    for (const auto& overlay : c->m_stateOverlays) PutU32(payload, uint32_t(overlay.m_id));
    // The image offset is taken from the payload's length at this point. Parts of varying length
    // come before it, so the record cannot be built earlier and inserted later.
    PutRecordAndImage(payload, *c);
    PutNameText(payload, *c);
    payload.push_back(c->GetDrawListKind());
  }
  // An empty player name means everyone in the session. SendPartyCharacters uses this to reach all
  // machines with one message.
  const uint32_t flags = player.empty() ? CMultiplayerSession::kSendToAll : 0;
  return s->SendMessage(player, flags, 'P', 'u', payload.data(), uint32_t(payload.size()));
}

bool CNetMessageHandler::OnCharacterSlotRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  // The exact length makes the two slot bytes at packet[3] and packet[4] certain to be there.
  if (s == nullptr || size != kHeader + 2) return false;
  const int32_t characterSlot = int32_t(packet[3] | packet[4] << 8);
  // An empty slot is answered too, with the flag at 0, so the one who asked is not left waiting.
  return SendCharacterSlot(s->GetPlayerName(slot), characterSlot, PartyMember(characterSlot) != nullptr);
}

bool CNetMessageHandler::OnCharacterUpdateRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || size != kHeader + 3) return false;
  const int32_t characterSlot = int32_t(packet[3] | packet[4] << 8);
  // The switch happens before the character is written out, so the answer holds the state after
  // it. The callback may be unset.
  if (packet[5] != 0 && m_switchToWorldScreen) m_switchToWorldScreen();
  return SendCharacterUpdate(s->GetPlayerName(slot), characterSlot, PartyMember(characterSlot) != nullptr);
}

bool CNetMessageHandler::OnCharacterSlot(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  ReceivedCharacter c;
  if (s == nullptr || g == nullptr || !ReadReceived(false, slot, packet, size, c)) return false;
  // Whole characters come from the host, or from the player this machine
  // asked for that slot.
  const int32_t sender = slot >= 0 && slot < kSlots ? s->GetPlayerId(slot) : 0;
  // The test for sender 0 is needed because 0 is also the value of a slot nobody was asked about;
  // without it an unknown sender would match such a slot.
  if (!FromHost(slot) && (sender == 0 || m_nCharacterSlotAskedOf[c.slot] != sender)) return false;
  // One question admits one answer. A second packet from the same player is refused unless this
  // machine asks again.
  m_nCharacterSlotAskedOf[c.slot] = 0;
  const int32_t position = c.slot;
  if (c.has == 0) {
    g->ClearPortraitSlot(position);
    // The call passes false for toHost although it addresses the host, so it sends the question
    // and returns. This handler therefore never waits inside itself for the answer.
    if (!s->m_bHosting && g->m_sessionSettings.GetCharacterSlotStatus(position) == 1)
      RequestCharacterSlot(position, false, s->FindPlayerSlot(s->GetHostPlayerId(), false));
    // The host alone writes the slot's status, here for an empty slot and below for a filled one.
    if (s->m_bHosting) g->m_sessionSettings.ChangeCharacterSlot(position, 12, true, true);
    return true;
  }
  CGameSprite* creature = BuildCharacter(*this, *g, position, c);
  if (creature == nullptr) return false;
  g->SetPortraitId(position, creature->m_id);
  if (s->m_bHosting) g->m_sessionSettings.ChangeCharacterSlot(position, 11, true, true);
  StoreVariables(*creature, c.variables);
  StoreNameText(*creature, position, c.name);
  creature->SetDrawListKind(c.drawListKind);
  return true;
}

namespace {

// What the rebuild keeps of the party member it replaces.
struct Remembered {
  bool selected = false;
  int32_t remoteId = -1, remoteOwner = 0;
  CResRef resRef;
  CGameArea* area = nullptr;
  CPoint pos;
  int32_t z = 0;
  uint8_t drawListKind = 0;
  POSITION drawListPos = nullptr;
  // A sequence of 10 means there is nothing to restore: PutBack then leaves both sequence and
  // facing alone.
  int16_t sequence = 10, facing = 0, hitPoints = 0;
  uint8_t countedForInfravision = 0;
  std::string script;
};

Remembered Remember(CGameSprite& old) {
  Remembered r;
  r.selected = old.m_bSelected != 0;
  // More than a copy: the old creature is deselected here, while it is still the registered one.
  // OnCharacterUpdate selects its replacement at the end.
  if (r.selected) old.Deselect();
  r.remoteId = old.m_remoteObjectId;
  r.remoteOwner = old.m_remotePlayerId;
  r.resRef = old.m_resRef;
  r.area = old.m_pArea;
  r.pos = old.m_pos;
  r.z = old.m_posZ;
  r.drawListKind = old.GetDrawListKind();
  r.drawListPos = old.GetDrawListPos();
  r.sequence = old.m_nSequence;
  r.facing = old.m_nDirection;
  // Taken from the base stats of the old creature. PutBack uses it to decide whether the member
  // may be moved.
  r.hitPoints = int16_t(old.m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  r.countedForInfravision = old.m_bCountedForInfravision;
  r.script = ScriptName(old);
  return r;
}

// The rebuilt creature where the old one stood, with the old one's script
// when none came, its sequence and facing, and back at its point when the
// placing moved it to another cell.
void PutBack(CNetMessageHandler& h, CGameSprite& c, const Remembered& r, const std::string& script) {
  h.m_bApplyingRemoteObjects = 1;
  c.ReplaceInArea(r.area, r.pos.x, r.pos.y, r.z, r.drawListKind, r.drawListPos, r.countedForInfravision);
  // The received script wins, then the old one's. With both empty the creature keeps whatever its
  // image gave it.
  const std::string name = !script.empty() ? script : r.script;
  if (!name.empty()) c.SetScript(kScriptLevel, new CScript(CResRef(name.c_str()), false));
  h.m_bApplyingRemoteObjects = 0;
  if (r.sequence != 10) {
    uint8_t sequence = uint8_t(r.sequence);
    c.AdjustAttackSequence(sequence);
    c.SetSequence(sequence);
    c.TurnTowards(r.facing);
  }
  // Cells and not points are compared, so a small shift within one cell is left alone. The point
  // (100, 50) lies in cell (6, 4), as 100 / 16 is 6 and 50 / 12 is 4.
  const CPoint cell(r.pos.x / kCellWidth, r.pos.y / kCellHeight);
  // A member that had no hit points left stays where the placing put it.
  if (c.CurrentCell() != cell && r.hitPoints > 0) c.JumpToPoint(r.pos, 1, 1, 0, 0);
}

}  // namespace

bool CNetMessageHandler::OnCharacterUpdate(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  ReceivedCharacter c;
  if (s == nullptr || g == nullptr || !ReadReceived(true, slot, packet, size, c)) return false;
  // An update without a character is valid but changes nothing, unlike a slot packet, where the
  // same flag clears the slot.
  if (c.has == 0) return true;
  // Only the slot's owner, or the host, speaks for a party member.
  const int32_t sender = slot >= 0 && slot < kSlots ? s->GetPlayerId(slot) : 0;
  if (!FromHost(slot) && (sender == 0 || g->m_sessionSettings.GetCharacterSlotOwner(c.slot) != sender)) return false;
  // An empty position has no member to replace: the update has nothing to
  // go under.
  CGameSprite* old = PartyMember(c.slot);
  if (old == nullptr) return true;
  // Nobody overwrites a machine's own characters.
  if (old->m_remotePlayerId == s->m_nLocalPlayerId) return true;
  // A member in an area that is not kept beyond it would be freed by the
  // removal below while the registry still names it.
  if (old->m_pArea != nullptr && old->m_bGlobal == 0) {
    vortan::LogWarn("Character update for slot %d dropped: its member is not kept across areas", int(c.slot));
    return true;
  }
  // Everything needed from the old creature is read before the registry swap below. After that
  // `old` must not be used any more.
  const int32_t memberId = old->m_id;
  const Remembered kept = Remember(*old);
  // The old creature leaves its area before the new one is built, since reading the record may put
  // the new one into the same area.
  if (kept.area != nullptr) old->RemoveFromAreaForReplacement();
  CGameSprite* creature = BuildCharacter(*this, *g, c.slot, c);
  if (creature == nullptr) {
    // On failure the old creature goes back to its place with the values just kept. It never left
    // the registry, so its ID still leads to it.
    if (kept.area != nullptr) {
      m_bApplyingRemoteObjects = 1;
      old->ReplaceInArea(kept.area, kept.pos.x, kept.pos.y, kept.z, kept.drawListKind, kept.drawListPos,
                         kept.countedForInfravision);
      m_bApplyingRemoteObjects = 0;
    }
    return false;
  }
  // Reading the record placed it where the record says when that area is
  // loaded; it goes back where the old one stood instead.
  if (kept.area != nullptr && creature->m_pArea != nullptr) {
    m_bApplyingRemoteObjects = 1;
    creature->RemoveFromAreaForReplacement();
    m_bApplyingRemoteObjects = 0;
  }
  // The rebuilt creature takes the member's ID; the old one goes.
  creature->SetResRef(kept.resRef);
  // Remove uses the temporary ID the creature got when it was built, so it must run before m_id is
  // overwritten below. The member's ID is then pointed at the new creature, and references held by
  // ID go on working.
  CObjectRegistry::Remove(creature->m_id);
  CObjectRegistry::Replace(memberId, creature);
  // Stats, variables and animation from the packet go on top of what the image and the record set,
  // so they have to come after BuildCharacter.
  creature->m_derivedStats.CopyStats(c.stats);
  StoreVariables(*creature, c.variables);
  vortan::ChangeCreatureAnimation(*creature, c.animation, false);
  if (creature->m_pArea != nullptr) creature->JumpToPoint(creature->m_pos, 1, 1, 0, 0);
  // The ID is also kept as the instance in three type records. All of them must agree with m_id,
  // or a search by type would still name the temporary ID.
  creature->m_liveTypeAI.m_Instance = memberId;
  creature->m_fileSpec.m_Instance = memberId;
  creature->m_liveSpec.m_Instance = memberId;
  creature->m_id = memberId;
  creature->m_remoteObjectId = kept.remoteId;
  creature->m_remotePlayerId = kept.remoteOwner;
  // Runs after the IDs are set, so the creature enters the area under the member's ID and not the
  // temporary one.
  if (kept.area != nullptr) PutBack(*this, *creature, kept, c.script);
  if (kept.selected) creature->Select();
  // Cleared first, so an overlay that the image already brought is not there twice.
  creature->m_stateOverlays.clear();
  for (int32_t id : c.overlays) creature->AddStateOverlay(id);
  StoreNameText(*creature, c.slot, c.name);
  // The kind is an argument of AddToArea, so a creature already in an area is taken out and added
  // again to change it. Area, point and height are copied first, because the removal may reset
  // them.
  if (c.drawListKind != creature->GetDrawListKind() && creature->m_pArea != nullptr) {
    CGameArea* area = creature->m_pArea;
    const CPoint pos = creature->m_pos;
    const int32_t z = creature->m_posZ;
    m_bApplyingRemoteObjects = 1;
    creature->RemoveFromArea();
    creature->AddToArea(area, pos, z, c.drawListKind);
    m_bApplyingRemoteObjects = 0;
  }
  creature->SetDrawListKind(c.drawListKind);
  vortan::GetAppHost().OnCharacterChanged(memberId);
  return true;
}

namespace {

// The progress of a fetch or a push in the framework's progress record:
// its text and the shown byte the first time a character travels, the
// units of every slot of the range.
struct Progress {
  CNetMessageHandler& h;
  bool show;
  uint32_t text;
  bool started = false;
  static CPlayerProgressTable* Record() { return vortan::CurrentGameServices().progress; }
  void Begin() {
    // Begin is called for each character that travels, but only the first call sets the text and
    // the shown byte.
    if (!show || started) return;
    started = true;
    if (CPlayerProgressTable* p = Record()) {
      p->m_d = int32_t(text);
      p->m_c = 1;
    }
  }
  void Step() {
    // Counted for skipped slots as well, so a run over all six adds six times the units however
    // many characters travelled.
    if (!show) return;
    if (CPlayerProgressTable* p = Record()) p->m_a += int32_t(CNetMessageHandler::kCharacterProgressUnits);
  }
  void End() {
    // If no character travelled, nothing was shown, and the progress screen is not reset either.
    if (!started) return;
    if (CPlayerProgressTable* p = Record()) p->m_c = 0;
    if (h.m_resetProgressScreen) h.m_resetProgressScreen();
  }
};

}  // namespace

bool CNetMessageHandler::FetchCharacters(bool allSlots, int32_t slot, bool progress, bool switchScreen) {
  char text[64];
  std::snprintf(text, sizeof text, "fetch characters %s %d %d %d", allSlots ? "all" : "slot", int(slot),
                progress ? 1 : 0, switchScreen ? 1 : 0);
  m_sent.push_back(text);
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr) return false;
  Progress shown{*this, progress, kFetchProgressText};
  const int32_t first = allSlots ? 0 : slot, last = allSlots ? kCharacterSlots - 1 : slot;
  for (int32_t c = first; c <= last; ++c) {
    const int32_t ownerSlot = g->m_sessionSettings.GetCharacterSlotOwnerSlot(c);
    // Three cases need no question: an empty slot, one without an owner, and one whose owner is
    // this machine.
    if (PartyMember(c) == nullptr || ownerSlot < 0 || s->GetPlayerId(ownerSlot) == s->m_nLocalPlayerId) {
      shown.Step();
      continue;
    }
    shown.Begin();
    // Name and ID are copied before the wait, because the player may be gone when it ends and the
    // slot could then no longer tell them.
    const std::string owner = s->GetPlayerName(ownerSlot);
    const int32_t ownerId = s->GetPlayerId(ownerSlot);
    RequestCharacterUpdate(c, ownerSlot, switchScreen);
    int32_t misses = 0;
    std::vector<uint8_t> answer;
    const bool answered = WaitForPacket(*this, owner, 'u', answer, [&] {
      CMultiplayerSession* now = ActiveSession();
      if (now == nullptr) return false;
      // Only the host counts misses and removes a silent player; a client goes on asking. The miss
      // that reaches the limit gives up without another question.
      if (now->m_bHosting && ++misses >= kCharacterMisses) {
        vortan::LogWarn("Player %s sent no character for slot %d in %d tries: removed", owner.c_str(), int(c),
                        int(misses));
        now->RemovePlayerWithNotice(ownerId, true);
        return false;
      }
      return RequestCharacterUpdate(c, ownerSlot, switchScreen);
    });
    // The wait may have ended the session, so the old pointer cannot be used any further.
    s = ActiveSession();
    if (s == nullptr) break;
    if (answered) {
      // WaitForPacket took the answer out of the queue, so no installed receiver will see it and
      // it is handed to the handler here.
      OnCharacterUpdate(s->FindPlayerByName(owner), answer.data(), answer.size());
    } else if (!s->m_bHosting) {
      // On a client an owner who left can no longer answer, so the host is asked for its copy.
      // This is skipped when the owner was the host itself.
      const int32_t hostSlot = s->FindPlayerSlot(s->GetHostPlayerId(), false);
      const std::string host = s->GetPlayerName(hostSlot);
      if (hostSlot >= 0 && hostSlot != ownerSlot && RequestCharacterUpdate(c, hostSlot, switchScreen) &&
          WaitForPacket(*this, host, 'u', answer, [&] { return RequestCharacterUpdate(c, hostSlot, switchScreen); }))
        OnCharacterUpdate(s->FindPlayerByName(host), answer.data(), answer.size());
    }
    shown.Step();
  }
  shown.End();
  // True says only that the session still stands. A slot that got no answer does not make the
  // result false.
  return ActiveSession() != nullptr;
}

namespace {

// Each member of the range (every slot, or one) that this machine pushes:
// those it controls, every one on the host; with the push's progress.
// `marks` sets each member's refresh and snapshot flags first.
bool Push(CNetMessageHandler& h, bool allSlots, int32_t slot, bool progress, bool marks,
          const std::function<void(int32_t)>& send) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr) return false;
  Progress shown{h, progress, kPushProgressText};
  const int32_t first = allSlots ? 0 : slot, last = allSlots ? kCharacterSlots - 1 : slot;
  for (int32_t c = first; c <= last; ++c) {
    CGameSprite* member = PartyMember(c);
    if (member != nullptr && marks) {
      // Its next tick refreshes its state and sends its snapshot, so the
      // others see it as saved.
      member->m_bRefreshPending = 1;
      member->m_bSpriteUpdatePending = 1;
    }
    // The host sends each member it holds, also those that other players control; a client sends
    // just its own.
    if (member != nullptr && (member->IsControlledHere() || s->m_bHosting)) {
      shown.Begin();
      send(c);
    }
    shown.Step();
  }
  shown.End();
  // True even when no member was sent, and the results of `send` are not looked at.
  return true;
}

}  // namespace

bool CNetMessageHandler::SendPartyCharacters(bool allSlots, int32_t slot, bool showWaiting) {
  m_sent.push_back((allSlots ? std::string("party characters all") : "party characters slot " + std::to_string(slot)) +
                   (showWaiting ? " waiting" : ""));
  // With an empty name each update goes to all players at once, so one call per member is enough.
  return Push(*this, allSlots, slot, showWaiting, true, [this](int32_t c) { SendCharacterUpdate(std::string(), c, true); });
}

bool CNetMessageHandler::SendCharacterSlots(bool allSlots, int32_t slot, bool progress) {
  return Push(*this, allSlots, slot, progress, false, [this](int32_t c) {
    CMultiplayerSession* s = ActiveSession();
    // The session is looked up for each member, since an earlier send may have ended it; with none
    // the loop does not run.
    for (int32_t p = 0; s != nullptr && p < kSlots; ++p) {
      const std::string name = s->GetPlayerName(p);
      // Slot packets go to one named player at a time, so empty player slots and this machine's
      // own are passed over.
      if (s->GetPlayerId(p) != 0 && s->GetPlayerId(p) != s->m_nLocalPlayerId && !name.empty())
        SendCharacterSlot(name, c, true);
    }
  });
}
