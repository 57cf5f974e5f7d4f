// The wire pieces of game-message payloads and the shared layouts.
#include "game/MessagePayload.h"

#include <algorithm>
#include <cstring>

#include "ai/CScript.h"
#include "ai/ScriptObjectSpec.h"
#include "area/objects/AreaObject.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace vortan::payload {

// Turns game state into little-endian payload bytes and back again. The writer pieces append
// fields in a fixed order to one buffer, and the reader pieces consume the same fields in the same
// order, so a change on one side needs its match on the other. Objects cross the wire as a pair of
// owner and remote ID: the registry supplies the pair when writing, and the game's remote-object
// map turns it back into a local ID when reading. The layouts at the end combine these pieces,
// with the target reference first.
bool FindLocal(uint32_t owner, int32_t remote, int32_t& localId) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return false;
  return game->m_remoteObjectMap.Find(owner, remote, localId);
}

// ---- Writer

bool Writer::Reference(int32_t objectId) {
  CAreaObject* object = nullptr;
  // Every check comes before the first write, so after false the caller can still append the (0,
  // -1) pair or drop the payload.
  if (objectId == -1 || CObjectRegistry::Lookup(objectId, object) != CObjectRegistry::kFound || object == nullptr)
    return false;
  m_out.u32le(uint32_t(object->m_remotePlayerId));
  m_out.i32le(object->m_remoteObjectId);
  return true;
}

// Takes eight bytes in both cases, so the fields after it keep their place.
void Writer::ReferenceOrNone(int32_t objectId) {
  if (!Reference(objectId)) None();
}

void Writer::ResNameText(const CResRef& name) {
  const uint8_t* raw = name.GetResRef();
  // A name that fills the field has no zero after it, so the bound of 8 must be tested before
  // raw[n] is read. "SWORD" gives n = 5 and six bytes on the wire.
  uint8_t n = 0;
  while (n < kMaxResNameText && raw[n] != 0) ++n;
  m_out.u8(n);
  m_out.bytes(raw, n);
}

void Writer::StringText(const CString& text) {
  // The cut keeps count and characters in step. Without it a text of 65536 characters would
  // announce 0, and the reader would take its characters for the next fields.
  const size_t n = std::min<size_t>(size_t(text.GetLength()), 0xFFFF);
  m_out.u16le(uint16_t(n));
  m_out.bytes(text.GetString(), n);
}

void Writer::RawResName(const CResRef& name) { m_out.bytes(name.GetResRef(), CResRef::kSize); }

// Goes through the item's file record. A five-letter name gives 1 + 5 + 6 + 2 + 4 = 18 bytes,
// which is kItemFixedSize plus the name.
void Writer::Item(const CItemInstance& item) {
  ItemFileRecord r;
  item.GetFileRecord(r);
  ResNameText(CResRef(r.name));
  m_out.u16le(r.usage[0]);
  m_out.u16le(r.usage[1]);
  m_out.u16le(r.usage[2]);
  m_out.u16le(r.wear);
  m_out.u32le(r.flags);
}

void Writer::Specifier(const CScriptObjectSpec& spec) {
  StringText(spec.m_name);
  m_out.u8(spec.m_EnemyAlly);
  m_out.u8(spec.m_General);
  m_out.u8(spec.m_Race);
  m_out.u8(spec.m_Class);
  m_out.u8(spec.m_Specifics);
  m_out.u8(spec.m_Gender);
  m_out.u8(spec.m_Alignment);
  ReferenceOrNone(spec.m_Instance);
  m_out.bytes(spec.m_Identifiers, sizeof spec.m_Identifiers);
}

// The fixed part adds up to kActionFixedSize: 2 for the ID, 3 x 22 for the specifiers, 12 for the
// numbers, 2 x 2 for the text counts and 8 for the point make 92. A new field must change that
// constant and Reader::Action too.
void Writer::Action(const CScriptAction& action) {
  m_out.u16le(action.m_id);
  Specifier(action.m_actor);
  Specifier(action.m_target);
  Specifier(action.m_target2);
  m_out.i32le(action.m_number1);
  m_out.i32le(action.m_number2);
  m_out.i32le(action.m_number3);
  StringText(action.m_string1);
  StringText(action.m_string2);
  m_out.i32le(action.m_point.x);
  m_out.i32le(action.m_point.y);
}

// ---- Reader

Reader::Reader(std::span<const uint8_t> packet) {
  // subspan needs an offset within the packet, so a shorter one is refused here and every later
  // read fails through m_ok. A packet of exactly three bytes is accepted with an empty payload.
  if (packet.size() < kPacketHeader) {
    m_ok = false;
    return;
  }
  m_in = ByteReader(packet.subspan(kPacketHeader));
}

bool Reader::Required(int32_t& localId) {
  uint32_t owner = 0;
  int32_t remote = 0;
  if (!Pair(owner, remote)) return false;
  // The pair's eight bytes are already consumed here; Fail makes the error stick, so later reads
  // fail as well.
  if (!FindLocal(owner, remote, localId)) return Fail();
  return true;
}

bool Reader::Optional(int32_t& localId) {
  uint32_t owner = 0;
  int32_t remote = 0;
  if (!Pair(owner, remote)) return false;
  // An unknown pair is no error: the fields after it are still read, and -1 is set explicitly
  // whatever the lookup left in localId.
  if (!FindLocal(owner, remote, localId)) localId = -1;
  return true;
}

bool Reader::NoneOrKnown(int32_t& localId) {
  uint32_t owner = 0;
  int32_t remote = 0;
  if (!Pair(owner, remote)) return false;
  // Tested before the map, where the "no object" pair would count as unknown and fail. Both halves
  // must match: (0, 5) is still looked up.
  if (owner == kNoOwner && remote == kNoRemote) {
    localId = -1;
    return true;
  }
  if (!FindLocal(owner, remote, localId)) return Fail();
  return true;
}

bool Reader::ResNameText(CResRef& name) {
  uint8_t n = 0;
  if (!U8(n)) return false;
  // Must precede the copy, since n comes from the packet and bounds the write into field. A count
  // of 9 fails here.
  if (n > kMaxResNameText) return Fail();
  // Zero-filled, so a name shorter than the field ends in zeros.
  uint8_t field[CResRef::kSize] = {};
  if (!Bytes(field, n)) return false;
  name = field;
  return true;
}

bool Reader::StringText(CString& text) {
  uint16_t n = 0;
  if (!U16(n)) return false;
  std::span<const uint8_t> chars;
  if (!Check(m_in.view(chars, n))) return false;
  // The wire carries no terminator, so the length is passed along with the pointer.
  text = CString(reinterpret_cast<const char*>(chars.data()), int(n));
  return true;
}

bool Reader::RawResName(CResRef& name) {
  uint8_t field[CResRef::kSize] = {};
  if (!Bytes(field, sizeof field)) return false;
  name = field;
  return true;
}

bool Reader::Item(CItemInstance*& out) {
  out = nullptr;
  CResRef name;
  uint16_t c0 = 0, c1 = 0, c2 = 0, wear = 0;
  uint32_t flags = 0;
  if (!ResNameText(name) || !U16(c0) || !U16(c1) || !U16(c2) || !U16(wear) || !U32(flags)) return false;
  // Allocated only after every field was read, so a failed read leaves out null and nothing to
  // free.
  out = new CItemInstance(name, c0, c1, c2, wear, flags);
  return true;
}

bool Reader::Specifier(CScriptObjectSpec& spec) {
  // Filled as a local copy: when a later field fails, the caller's specifier keeps its old
  // contents. An instance pair that is neither (0, -1) nor known rejects the whole specifier.
  CScriptObjectSpec s;
  if (!StringText(s.m_name) || !U8(s.m_EnemyAlly) || !U8(s.m_General) || !U8(s.m_Race) || !U8(s.m_Class) ||
      !U8(s.m_Specifics) || !U8(s.m_Gender) || !U8(s.m_Alignment) || !NoneOrKnown(s.m_Instance) ||
      !Bytes(s.m_Identifiers, sizeof s.m_Identifiers))
    return false;
  spec = s;
  return true;
}

bool Reader::Action(CScriptAction& action) {
  // The flag word and the source text are not on the wire: a received
  // action has them as a new one has them.
  CScriptAction a;
  // The chain stops at the first failure, and its order must stay that of Writer::Action.
  if (!U16(a.m_id) || !Specifier(a.m_actor) || !Specifier(a.m_target) || !Specifier(a.m_target2) ||
      !I32(a.m_number1) || !I32(a.m_number2) || !I32(a.m_number3) || !StringText(a.m_string1) ||
      !StringText(a.m_string2) || !I32(a.m_point.x) || !I32(a.m_point.y))
    return false;
  action = a;
  return true;
}

// ---- Shared layouts

namespace {

// The target reference of a layout: false (and nothing written) when the
// writer gives up.
bool Target(Writer& w, int32_t target, bool orNone) {
  if (w.Reference(target)) return true;
  if (!orNone) return false;
  // Reference wrote nothing when it failed, so this pair becomes the first eight bytes.
  w.None();
  return true;
}

// With kOptional the read can succeed with a target of -1, which the caller has to expect.
bool ReadTarget(Reader& r, TargetRule rule, int32_t& target) {
  return rule == TargetRule::kRequired ? r.Required(target) : r.Optional(target);
}

}  // namespace

// An empty result means "send nothing". It can't be confused with a written payload, which has at
// least the eight bytes of the reference.
std::vector<uint8_t> WriteRefOnly(int32_t target, bool orNone) {
  Writer w;
  if (!Target(w, target, orNone)) return {};
  return w.Take();
}

std::vector<uint8_t> WriteRefByte(int32_t target, uint8_t value, bool orNone) {
  Writer w;
  if (!Target(w, target, orNone)) return {};
  w.U8(value);
  return w.Take();
}

std::vector<uint8_t> WriteRefWord(int32_t target, uint16_t value) {
  Writer w;
  if (!Target(w, target, false)) return {};
  w.U16(value);
  return w.Take();
}

std::vector<uint8_t> WriteRefDword(int32_t target, uint32_t value) {
  Writer w;
  if (!Target(w, target, false)) return {};
  w.U32(value);
  return w.Take();
}

// Always 13 bytes when written: 8 for the reference, 4 and 1 for the values.
std::vector<uint8_t> WriteRefDwordByte(int32_t target, uint32_t value, uint8_t value2) {
  Writer w;
  if (!Target(w, target, false)) return {};
  w.U32(value);
  w.U8(value2);
  return w.Take();
}

std::vector<uint8_t> WriteRefTwoDwords(int32_t target, uint32_t first, uint32_t second) {
  Writer w;
  if (!Target(w, target, false)) return {};
  w.U32(first);
  w.U32(second);
  return w.Take();
}

std::vector<uint8_t> WriteRefResName(int32_t target, const CResRef& name) {
  Writer w;
  // The answer can be ignored because orNone is true: an unknown target becomes (0, -1), so this
  // layout never gives up.
  Target(w, target, true);
  w.ResNameText(name);
  return w.Take();
}

// The two references differ: an unknown target drops the whole payload, while an unknown second
// object is sent as (0, -1).
std::vector<uint8_t> WriteRefStringRef(int32_t target, const CString& text, int32_t second) {
  Writer w;
  if (!Target(w, target, false)) return {};
  w.StringText(text);
  w.ReferenceOrNone(second);
  return w.Take();
}

bool ReadRefOnly(std::span<const uint8_t> packet, TargetRule rule, int32_t& target) {
  Reader r(packet);
  // Read into locals first, here and in the readers below, so that a failure leaves the caller's
  // variables as they were.
  int32_t t = -1;
  if (!ReadTarget(r, rule, t)) return false;
  target = t;
  return true;
}

bool ReadRefByte(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint8_t& value) {
  Reader r(packet);
  int32_t t = -1;
  uint8_t v = 0;
  if (!ReadTarget(r, rule, t) || !r.U8(v)) return false;
  target = t, value = v;
  return true;
}

bool ReadRefWord(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint16_t& value) {
  Reader r(packet);
  int32_t t = -1;
  uint16_t v = 0;
  if (!ReadTarget(r, rule, t) || !r.U16(v)) return false;
  target = t, value = v;
  return true;
}

bool ReadRefDword(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint32_t& value) {
  Reader r(packet);
  int32_t t = -1;
  uint32_t v = 0;
  if (!ReadTarget(r, rule, t) || !r.U32(v)) return false;
  target = t, value = v;
  return true;
}

bool ReadRefDwordByte(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint32_t& value,
                      uint8_t& value2) {
  Reader r(packet);
  int32_t t = -1;
  uint32_t v = 0;
  uint8_t v2 = 0;
  if (!ReadTarget(r, rule, t) || !r.U32(v) || !r.U8(v2)) return false;
  target = t, value = v, value2 = v2;
  return true;
}

bool ReadRefTwoDwords(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, uint32_t& first,
                      uint32_t& second) {
  Reader r(packet);
  int32_t t = -1;
  uint32_t a = 0, b = 0;
  if (!ReadTarget(r, rule, t) || !r.U32(a) || !r.U32(b)) return false;
  target = t, first = a, second = b;
  return true;
}

bool ReadRefResName(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, CResRef& name) {
  Reader r(packet);
  int32_t t = -1;
  CResRef n;
  if (!ReadTarget(r, rule, t) || !r.ResNameText(n)) return false;
  target = t, name = n;
  return true;
}

bool ReadRefStringRef(std::span<const uint8_t> packet, TargetRule rule, int32_t& target, CString& text,
                      int32_t& second) {
  Reader r(packet);
  int32_t t = -1, s = -1;
  CString x;
  // The rule covers the target only. The second reference accepts (0, -1) as -1 but fails on any
  // other unknown pair, even with kOptional.
  if (!ReadTarget(r, rule, t) || !r.StringText(x) || !r.NoneOrKnown(s)) return false;
  target = t, text = x, second = s;
  return true;
}

}  // namespace vortan::payload
