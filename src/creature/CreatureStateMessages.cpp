// The wire layouts of the creature's state messages and the runs of those that had none.
#include "creature/CreatureStateMessages.h"

#include <cstring>

#include "ai/DialogMessages.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "game/FeedbackMessages.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageClearPendingTravel.h"
#include "net/NetMessageSetDialog.h"

namespace pl = vortan::payload;
using pl::Reader;
using pl::TargetRule;
using pl::Writer;

namespace {

// Packs, unpacks and applies small messages that each change one thing about one creature. Marshal
// writes the target reference first and then the fields; Unmarshal reads them in the same order
// and returns false when the packet does not fit; Run looks the creature up by id and does nothing
// if there is none. Layouts read field by field go into locals and reach the members only after
// the whole packet has parsed, so a rejected packet leaves those messages unchanged. Order and
// width of the fields are a contract between sender and receiver, so both halves must be changed
// together.
constexpr int32_t kSoundSetEntries = 100;
constexpr uint32_t kRecordSize = 16;  // u32 kind, flags, mask, level
constexpr uint32_t kIdentitySize = 7;

}  // namespace

// ---- 92 conversation break

void CNetMessageInterruptDialog::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_flag, false);
}

bool CNetMessageInterruptDialog::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_flag));
}

// ---- 39 reply countdown

void CNetMessageSetSpriteCountdown::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefWord(m_targetId, m_nValue);
}

bool CNetMessageSetSpriteCountdown::Unmarshal(std::span<const uint8_t> packet) {
  // Set before the packet is read, so the caller is -1 even when the read fails.
  m_callerId = -1;
  return pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_nValue);
}

// ---- 40 pending interaction: target, kind, partner ((0, -1) for none)

void CNetMessageSetSpriteInteraction::Marshal(std::vector<uint8_t>& payload) const {
  // The payload is emptied first and filled only at the end, so a target that cannot be written
  // leaves it empty rather than half built.
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(m_nKind);
  w.ReferenceOrNone(m_attacker);
  payload = w.Take();
}

bool CNetMessageSetSpriteInteraction::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1, partner = -1;
  uint32_t kind = 0;
  // The reads run left to right and stop at the first failure, which keeps each one at the right
  // position. Target and partner follow different rules: an interaction without a partner is
  // valid, one without a target is not.
  if (!in.Required(t) || !in.U32(kind) || !in.NoneOrKnown(partner)) return false;
  ReceivedTarget(t);
  m_nKind = kind;
  m_attacker = partner;
  return true;
}

// ---- 41 face a point

void CNetMessageFacePoint::Marshal(std::vector<uint8_t>& payload) const {
  // The coordinates travel as unsigned words with the same bits: -5 goes out as 0xFFFFFFFB and is
  // cast back to -5 on arrival.
  payload = pl::WriteRefTwoDwords(m_targetId, uint32_t(m_point.x), uint32_t(m_point.y));
}

bool CNetMessageFacePoint::Unmarshal(std::span<const uint8_t> packet) {
  int32_t t = -1;
  uint32_t x = 0, y = 0;
  if (!pl::ReadRefTwoDwords(packet, TargetRule::kRequired, t, x, y)) return false;
  ReceivedTarget(t);
  m_point = CPoint(int32_t(x), int32_t(y));
  return true;
}

// ---- 44 reaction value

void CNetMessageSetReputationReaction::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefWord(m_targetId, m_value);
}

bool CNetMessageSetReputationReaction::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_value)) return false;
  // The read helper fills just m_targetId and the value, so the other ids are set here: the target
  // is copied, while source and caller become -1.
  m_target = m_targetId;
  m_source = m_callerId = -1;
  return true;
}

// ---- 48 saved action value

void CNetMessageSetSpriteSavedValue::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, uint32_t(m_value));
}

bool CNetMessageSetSpriteSavedValue::Unmarshal(std::span<const uint8_t> packet) {
  uint32_t v = 0;
  if (!pl::ReadRefDword(packet, TargetRule::kRequired, m_targetId, v)) return false;
  // Both target members must agree after a read, because some runs resolve m_target and others
  // m_targetId.
  m_target = m_targetId;
  m_caller = m_callerId = -1;
  m_value = int32_t(v);
  return true;
}

void CNetMessageSetSpriteSavedValue::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->m_nSavedActionValue = uint32_t(m_value);
}

// ---- 50 sequence

void CNetMessageSetSequence::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_sequence, false);
}

bool CNetMessageSetSequence::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_sequence));
}

// ---- 58, 61 bumped mark

void CNetMessageSetSpriteBumped::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, false);
}

bool CNetMessageSetSpriteBumped::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefOnly(packet, TargetRule::kRequired, m_targetId));
}

// Setting and clearing the mark are two message types, so the target is the whole content and no
// on or off byte is sent.
void CNetMessageClearSpriteBumped::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, false);
}

bool CNetMessageClearSpriteBumped::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefOnly(packet, TargetRule::kRequired, m_targetId));
}

// ---- 64 script state byte

void CNetMessageSetSpriteStateByte::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, m_nValue);
}

bool CNetMessageSetSpriteStateByte::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefDword(packet, TargetRule::kRequired, m_targetId, m_nValue));
}

void CNetMessageSetSpriteStateByte::Run() {
  // The full 32 bits travel, but the creature keeps the low byte: 0x1FF is stored as 0xFF.
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nScriptStateByte = uint8_t(m_nValue & 0xFF);
}

// ---- 65 play a sound-set entry

void CNetMessagePlaySoundSetEntry::Marshal(std::vector<uint8_t>& payload) const {
  // A negative entry goes out as a large unsigned number. -1 becomes 0xFFFFFFFF, which fails the
  // receiver's test against 100 and turns into -1 again.
  payload = pl::WriteRefDwordByte(m_targetId, uint32_t(m_event), m_flag);
}

bool CNetMessagePlaySoundSetEntry::Unmarshal(std::span<const uint8_t> packet) {
  uint32_t entry = 0;
  if (!pl::ReadRefDwordByte(packet, TargetRule::kRequired, m_targetId, entry, m_flag)) return false;
  m_creature = m_targetId;
  m_callerId = -1;
  // Entries past the set play nothing; the index stays out of int range games.
  m_event = entry < uint32_t(kSoundSetEntries) ? int32_t(entry) : -1;
  return true;
}

void CNetMessagePlaySoundSetEntry::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  // The range is tested here as well, so a message filled in by its constructor gets the same
  // treatment as a received one.
  if (c == nullptr || m_event < 0 || m_event >= kSoundSetEntries) return;
  c->PlaySoundSetEntry(m_event, m_flag != 0);
}

// ---- 66 vision observer (its run is the state refresh's, GameSpriteState.cpp)

void CNetMessageSetVisionObserver::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_on, false);
}

bool CNetMessageSetVisionObserver::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_on));
}

// ---- 67 visual state flags

void CNetMessageSetSpriteVisualFlag::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(m_code);
  w.U8(m_on);
  payload = w.Take();
}

bool CNetMessageSetSpriteVisualFlag::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t code = 0, on = 0;
  if (!in.Required(t) || !in.U8(code) || !in.U8(on)) return false;
  ReceivedTarget(t);
  m_code = code;
  m_on = on;
  return true;
}

void CNetMessageSetSpriteVisualFlag::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  // An overlay whose flag was off starts its animation from the beginning.
  auto restart = [&](CGameSprite::Overlay which, uint8_t& flag, bool stopSound) {
    // The old flag decides about the rewind, so it has to be tested before m_on is stored in it.
    // Sending 1 to an overlay that is already on lets its animation run on undisturbed.
    if (flag == 0) {
      CVidCell& cell = c->OverlayCell(which);
      cell.SequenceSet(0);
      cell.FrameSet(0);
    }
    // The creature has one overlay sound object, so this stops whatever it is playing, both when
    // an overlay goes on and when it goes off.
    if (stopSound) c->m_overlaySound.Stop();
    flag = m_on;
  };
  // Changes one bit of the derived state word and keeps the others. A nonzero m_on counts as on.
  auto liveBit = [&](uint32_t bit) {
    if (m_on) c->m_derivedStats.m_nState |= bit;
    else c->m_derivedStats.m_nState &= ~bit;
  };
  switch (m_code) {
    case 0:
      c->m_bBlur = m_on;
      if (m_on) c->UpdateAnimationOffset();
      break;
    case 1: restart(CGameSprite::kEntangle, c->m_bEntangleOverlay, false); break;
    case 2:
      c->m_bShimmer = m_on;
      liveBit(0x10);
      break;
    // The byte is stored as it is, so this selector carries a number: 3 stays 3 and is not reduced
    // to on or off.
    case 3: c->m_nMirrorImages = m_on; break;
    case 4: restart(CGameSprite::kSanctuary, c->m_bSanctuaryOverlay, true); break;
    case 5: restart(CGameSprite::kMinorGlobe, c->m_bMinorGlobeOverlay, true); break;
    case 6: restart(CGameSprite::kShield, c->m_bShieldOverlay, true); break;
    case 7: restart(CGameSprite::kWeb, c->m_bWebOverlay, false); break;
    case 8: restart(CGameSprite::kGrease, c->m_bGreaseOverlay, false); break;
    case 9:
      c->m_bShimmer = m_on;  // the same byte as selector 2
      // Selectors 2 and 9 share m_bShimmer but have separate state bits. The byte shows whichever
      // message ran last, while 0x10 and 0x400000 can be set independently.
      liveBit(0x400000);
      break;
    // Unmarshal accepts any code, so an unknown one ends here without effect.
    default: break;
  }
}

// ---- 68 dialog resource name

void CNetMessageSetDialogResRef::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefResName(m_targetId, CResRef(m_dialog));
}

bool CNetMessageSetDialogResRef::Unmarshal(std::span<const uint8_t> packet) {
  CResRef name;
  if (!pl::ReadRefResName(packet, TargetRule::kOptional, m_targetId, name)) return false;
  m_target = m_targetId;
  m_callerId = -1;
  m_dialog = name.ToString();
  // Trailing white space would otherwise become part of the string handed to SetDialogResRef.
  m_dialog.TrimRight();
  return true;
}

void CNetMessageSetDialogResRef::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->SetDialogResRef(m_dialog);
}

// ---- 82 alert byte (the leaving mark)

void CNetMessageClearSpriteAlert::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, true);
}

bool CNetMessageClearSpriteAlert::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefOnly(packet, TargetRule::kOptional, m_targetId)) return false;
  m_target = m_targetId;
  m_caller = m_callerId = -1;
  return true;
}

void CNetMessageClearSpriteAlert::Run() {
  // The message has no value field; its arrival alone means that the byte goes to 0.
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->m_bLeavingArea = 0;
}

// ---- 91 dialog mark: target, in-dialog flag, u16 dialog kind

void CNetMessageSetDialogMark::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(m_flag);
  // Only the low 16 bits of the role travel, so a role has to fit in them to arrive unchanged.
  w.U16(uint16_t(m_role));
  payload = w.Take();
}

bool CNetMessageSetDialogMark::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t flag = 0;
  uint16_t kind = 0;
  if (!in.Required(t) || !in.U8(flag) || !in.U16(kind)) return false;
  ReceivedTarget(t);
  m_flag = flag;
  m_role = kind;
  return true;
}

// ---- 98 store mark

void CNetMessageSetStoreMark::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_nValue, false);
}

bool CNetMessageSetStoreMark::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_nValue));
}

void CNetMessageSetStoreMark::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nStoreMark = m_nValue;
}

// ---- 112 sound-set entry: target, u8 entry, u32 string reference

void CNetMessageSetSoundSetEntry::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(m_nEntry);
  w.U32(m_nStrref);
  payload = w.Take();
}

bool CNetMessageSetSoundSetEntry::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t entry = 0;
  uint32_t strref = 0;
  if (!in.Required(t) || !in.U8(entry) || !in.U32(strref)) return false;
  ReceivedTarget(t);
  m_nEntry = entry;
  m_nStrref = strref;
  return true;
}

void CNetMessageSetSoundSetEntry::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  // The entry is a byte and can be as high as 255, while the set has 100 places. Without this test
  // the write below would aim past the end of the set.
  if (c == nullptr || m_nEntry >= kSoundSetEntries) return;
  // The references are four bytes each, so entry 3 lies 12 bytes after the start of the set.
  c->m_baseStats.SetU32(CCreatureFileHeader::kSoundSet + size_t(m_nEntry) * 4, m_nStrref);
  // The cached strings cover the selection and action ranges only.
  int32_t start = 0, count = 0;
  CGameSprite::GetSpeechRange(12, start, count);
  // The range includes its start and excludes start plus count: a start of 20 with a count of 3
  // covers entries 20, 21 and 22.
  bool refetch = m_nEntry >= start && m_nEntry < start + count;
  // This call overwrites start and count, so the verdict on the first range must already be held
  // in refetch.
  CGameSprite::GetSpeechRange(21, start, count);
  if (start != 0 && m_nEntry < start + count) refetch = true;
  // Has to follow the write to the base record, so that the strings are fetched with the new
  // reference in place.
  if (refetch) c->FetchSoundSetStrings();
}

// ---- 114 the 16-byte records: target, u32 byte count, the records

void CNetMessageSetSpriteEffectRecords::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  // The byte count has to fit in 32 bits. At 16 bytes a record the limit is 268435455 records; a
  // longer list leaves the payload empty.
  if (m_list.size() > (UINT32_MAX / kRecordSize)) return;
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(uint32_t(m_list.size()) * kRecordSize);
  for (const CWeaponDescriptor& d : m_list) {
    // The fields are written one by one, so padding in the structure never reaches the wire. The
    // kind takes 32 bits here and is cut to its low 16 on arrival.
    w.U32(d.kind);
    w.U32(d.flags);
    w.U32(d.mask);
    w.U32(d.level);
  }
  payload = w.Take();
}

bool CNetMessageSetSpriteEffectRecords::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint32_t bytes = 0;
  if (!in.Required(t) || !in.U32(bytes)) return false;
  // A count past the payload rejects the message; a partial record is ignored.
  if (bytes > in.Remaining()) return false;
  // The division rounds down: 40 bytes give two records, and the last 8 bytes are left unread.
  std::vector<CWeaponDescriptor> list(bytes / kRecordSize);
  for (CWeaponDescriptor& d : list) {
    uint32_t kind = 0;
    if (!in.U32(kind) || !in.U32(d.flags) || !in.U32(d.mask) || !in.U32(d.level)) return false;
    d.kind = uint16_t(kind);
  }
  ReceivedTarget(t);
  m_list = std::move(list);
  return true;
}

void CNetMessageSetSpriteEffectRecords::Run() {
  // The received list replaces the creature's weapon immunities as a whole; nothing is merged. It
  // is moved out of the message, so anything that still needs it, Marshal included, has to come
  // before the run.
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_derivedStats.m_weaponImmunities = std::move(m_list);
}

// ---- 115 remembered area

void CNetMessageSetSpriteSavedArea::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefResName(m_targetId, m_area);
}

bool CNetMessageSetSpriteSavedArea::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefResName(packet, TargetRule::kOptional, m_targetId, m_area));
}

// ---- 117, 118 the two base-record names

template <uint8_t S, int32_t C>
void CSpriteBaseNameMessage<S, C>::Marshal(std::vector<uint8_t>& payload) const {
  // The base class depends on the template arguments, so its members are found only through
  // this->.
  payload = pl::WriteRefResName(this->m_targetId, m_name);
}

template <uint8_t S, int32_t C>
bool CSpriteBaseNameMessage<S, C>::Unmarshal(std::span<const uint8_t> packet) {
  return this->Received(pl::ReadRefResName(packet, TargetRule::kOptional, this->m_targetId, m_name));
}

template <uint8_t S, int32_t C>
void CSpriteBaseNameMessage<S, C>::Run() {
  CGameSprite* c = vortan::ResolveCreature(this->m_target);
  if (c == nullptr) return;
  const size_t field = S == 117 ? CCreatureFileHeader::kPortraitSmall : CCreatureFileHeader::kPortraitLarge;
  // The field constants count from the start of the header, while m_bytes begins at kImageOffset.
  // The difference is therefore the index into the array.
  m_name.CopyTo(&c->m_baseStats.m_bytes[field - CCreatureFileHeader::kImageOffset]);
}

// The method bodies are visible in this source file alone, so each subtype used elsewhere must be
// instantiated here or the program will not link.
template class CSpriteBaseNameMessage<117, 5>;
template class CSpriteBaseNameMessage<118, 3>;

// ---- 128 identity list: target, i16 count, seven identity bytes each

void CNetMessageSetSpriteIdentityList::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  // The receiver reads the count as a signed 16-bit number. 32768 entries would arrive as -32768
  // and be refused, so such a list is not sent at all.
  if (m_list.size() > 0x7FFF) return;
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U16(uint16_t(m_list.size()));
  for (const CObjectSpecEntry& e : m_list) {
    const CScriptObjectSpec& s = e.spec;
    // The order of these bytes must match the constructor arguments in Unmarshal. The instance id
    // is left out.
    const uint8_t b[kIdentitySize] = {s.m_EnemyAlly, s.m_General,  s.m_Race,     s.m_Class,
                                      s.m_Specifics, s.m_Gender,   s.m_Alignment};
    w.Bytes(b, kIdentitySize);
  }
  payload = w.Take();
}

bool CNetMessageSetSpriteIdentityList::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint16_t raw = 0;
  if (!in.Required(t) || !in.U16(raw)) return false;
  const int32_t count = int16_t(raw);
  // The sign is tested first, because a negative count would become a huge size_t in the
  // multiplication. A count of 3 needs 21 bytes; more than that is accepted and the rest ignored.
  if (count < 0 || size_t(count) * kIdentitySize > in.Remaining()) return false;
  CObjectSpecList list(static_cast<size_t>(count));
  for (CObjectSpecEntry& e : list) {
    uint8_t b[kIdentitySize] = {};
    if (!in.Bytes(b, kIdentitySize)) return false;
    // The last argument does not come from the packet, so each received identity has -1 there
    // whatever the sender's entry held.
    e.spec = CScriptObjectSpec(b[0], b[1], b[2], b[3], b[4], b[5], b[6], -1);
  }
  ReceivedTarget(t);
  m_list = std::move(list);
  return true;
}
