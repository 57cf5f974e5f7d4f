// The wire layouts and runs of the creature's look, movement-stop and presence messages.
#include "creature/AppearanceMessages.h"

#include "ai/DialogMessages.h"
#include "animation/CreatureAnimation.h"
#include "area/objects/AreaAmbientSound.h"
#include "area/objects/AreaAnimation.h"
#include "creature/AnimationChange.h"
#include "creature/ColorLists.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSpriteEquipment.h"

namespace pl = vortan::payload;
using pl::Reader;
using pl::TargetRule;
using pl::Writer;

namespace {

// Each message packs its fields into a payload in Marshal, reads them back in Unmarshal and acts
// on the live object in Run. A target reference comes first in each layout, and the reader must
// take the fields in the order the writer put them. Unmarshal answers false when a field cannot be
// read. Run looks its target up anew and does nothing when none is found, so a message may arrive
// after its object has gone. Stop and jump share the helpers that drop the path and flag a
// snapshot.
constexpr uint32_t kColorRangeSize = 2;
constexpr uint32_t kColorEffectSize = 12;

// The stop's steps, shared with the jump: path and search dropped,
// walking turned to ready.
void StopWalking(CGameSprite& c) {
  // The found path and the search for one are separate, and both must go: a search left running
  // could still bring a path to a creature that was told to stop.
  c.ClearPath();
  c.CancelPathSearch();
  // Only sequence 10 is replaced; a creature showing any other sequence keeps it through a stop or
  // a jump.
  if (c.m_nSequence == 10) c.SetSequence(7);
}

// The machine that controls the creature sends its snapshot next update.
void SnapshotDue(CGameSprite& c) {
  // A copy controlled on another machine leaves the flag alone, so a single machine answers for
  // the creature's state.
  if (c.IsControlledHere()) c.m_bSpriteUpdatePending = 1;
}

}  // namespace

// ---- 3 animation

void CNetMessageSpriteAnimation::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefWord(m_targetId, m_animation);
}

bool CNetMessageSpriteAnimation::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_animation));
}

void CNetMessageSpriteAnimation::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  // The new animation must be in place before the jump. The jump goes to the creature's own
  // position, so it stays where it was but is placed again with the new animation.
  vortan::RebuildCreatureAnimation(*c, m_animation);
  c->JumpToPoint(c->m_pos, 1, 1, 0, 0);
}

// ---- 4 turn

void CNetMessageSpriteTurn::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefWord(m_targetId, m_nDirection);
}

bool CNetMessageSpriteTurn::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_nDirection));
}

void CNetMessageSpriteTurn::Run() {
  // The mask keeps the direction in 0..15 whatever the packet held: 18 becomes 2 and 16 becomes 0.
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->TurnTowards(int16_t(m_nDirection & 0xF));
}

// ---- 9 the seven colours and the apply flag

void CNetMessageSpriteColors::Marshal(std::vector<uint8_t>& payload) const {
  // The payload is emptied first and filled only at the end, so a reference that cannot be written
  // leaves it empty rather than half built.
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.Bytes(m_colors, sizeof m_colors);
  w.U8(m_bApplied ? 1 : 0);
  payload = w.Take();
}

// Everything is read into locals first, so a packet that is too short leaves the message's fields
// as they were. Any non-zero apply byte counts as true.
bool CNetMessageSpriteColors::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t colors[7] = {};
  uint8_t apply = 0;
  if (!in.Required(t) || !in.Bytes(colors, sizeof colors) || !in.U8(apply)) return false;
  ReceivedTarget(t);
  for (int i = 0; i < 7; ++i) m_colors[i] = colors[i];
  m_bApplied = apply != 0;
  return true;
}

void CNetMessageSpriteColors::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  // The creature's own colours are stored even when it has no animation, so a later re-apply
  // message finds them there.
  for (uint8_t i = 0; i < 7; ++i) c->m_colors[i] = m_colors[i];
  // Without the flag the animation keeps its colours until the next
  // colour application.
  if (m_bApplied && c->m_pAnimation != nullptr)
    for (uint8_t i = 0; i < 7; ++i) c->m_pAnimation->SetColorRange(i, m_colors[i]);
}

// ---- 10 re-applied colours

void CNetMessageSpriteApplyColors::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, false);
}

bool CNetMessageSpriteApplyColors::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefOnly(packet, TargetRule::kRequired, m_targetId));
}

// The message carries no colours: it takes those the creature holds now, so a colour message that
// is to show through it must have run before.
void CNetMessageSpriteApplyColors::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr || c->m_pAnimation == nullptr) return;
  for (uint8_t i = 0; i < 7; ++i) c->m_pAnimation->SetColorRange(i, c->m_colors[i]);
  // Range 7 takes the byte that follows the seven colours in the
  // creature's colour block.
  c->m_pAnimation->SetColorRange(7, c->m_baseStats.U8(CCreatureFileHeader::kColors + 7));
  // The reset comes last, after all eight ranges have their base colours.
  c->m_pAnimation->ResetAllRangeColors();
}

// ---- 11 colour ranges and colour effects

void CNetMessageSpriteColorEffects::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  // Both list lengths travel as 32-bit byte counts. The larger entry size, 12, bounds both lists,
  // so neither multiplication below can overflow.
  if (m_bytes.size() > UINT32_MAX / kColorEffectSize || m_colours.size() > UINT32_MAX / kColorEffectSize) return;
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(uint32_t(m_bytes.size()) * kColorRangeSize);
  for (const CByteEntry& e : m_bytes) {
    w.U8(e.key);
    w.U8(e.value);
  }
  // The byte count assumes three 32-bit words in each entry; a change to the entry must change
  // kColorEffectSize too, or the reader loses its place.
  w.U32(uint32_t(m_colours.size()) * kColorEffectSize);
  for (const CColourEntry& e : m_colours)
    for (uint32_t word : e.words) w.U32(word);
  payload = w.Take();
}

bool CNetMessageSpriteColorEffects::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint32_t l1 = 0, l2 = 0;
  // The length is compared with the bytes left before it sizes the vector, so a false length is
  // refused without a large allocation.
  if (!in.Required(t) || !in.U32(l1) || l1 > in.Remaining()) return false;
  std::vector<CByteEntry> bytes(l1 / kColorRangeSize);
  for (CByteEntry& e : bytes)
    if (!in.U8(e.key) || !in.U8(e.value)) return false;
  // A length that is no multiple of the entry size leaves its tail unread.
  uint8_t skip = 0;
  // The odd byte must be consumed because the second length follows it: a length of 5 gives two
  // entries and one skipped byte.
  for (uint32_t i = 0; i < l1 % kColorRangeSize; ++i)
    if (!in.U8(skip)) return false;
  if (!in.U32(l2) || l2 > in.Remaining()) return false;
  // Nothing is read after this list, so its tail needs no skipping: a length of 30 gives two
  // entries and leaves 6 bytes.
  std::vector<CColourEntry> colours(l2 / kColorEffectSize);
  for (CColourEntry& e : colours)
    for (uint32_t& word : e.words)
      if (!in.U32(word)) return false;
  // The fields change only from here on, when both lists have been read in full.
  ReceivedTarget(t);
  m_bytes = std::move(bytes);
  m_colours = std::move(colours);
  return true;
}

void CNetMessageSpriteColorEffects::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr || c->m_pAnimation == nullptr) return;
  // Both list classes are rebuilt from plain bytes, so the entries are flattened again in the
  // order they had in the packet. The ranges are applied before the effects.
  std::vector<uint8_t> flat;
  for (const CByteEntry& e : m_bytes) {
    flat.push_back(e.key);
    flat.push_back(e.value);
  }
  CColorRangeList ranges;
  ranges.Rebuild(flat.data(), uint32_t(flat.size()));
  ranges.ApplyTo(*c);
  flat.clear();
  // Each word is laid out low byte first: 0x11223344 becomes 44, 33, 22, 11.
  for (const CColourEntry& e : m_colours)
    for (uint32_t word : e.words)
      for (int b = 0; b < 4; ++b) flat.push_back(uint8_t(word >> (8 * b)));
  CColorEffectList effects;
  effects.Rebuild(flat.data(), uint32_t(flat.size()));
  effects.ApplyTo(*c);
}

// ---- 20 stop

void CNetMessageSpriteStop::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, false);
}

bool CNetMessageSpriteStop::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefOnly(packet, TargetRule::kRequired, m_targetId));
}

void CNetMessageSpriteStop::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  // Walking ends before the snapshot is flagged, so the state that goes out is the stopped one.
  StopWalking(*c);
  SnapshotDue(*c);
}

// ---- 127 jump

void CNetMessageSpriteJump::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefTwoDwords(m_targetId, uint32_t(m_point.x), uint32_t(m_point.y));
}

bool CNetMessageSpriteJump::Unmarshal(std::span<const uint8_t> packet) {
  uint32_t x = 0, y = 0;
  if (!pl::ReadRefTwoDwords(packet, TargetRule::kRequired, m_targetId, x, y)) return false;
  m_callerId = -1;
  // The coordinates travel as unsigned words and are turned back here, so -1 goes out as
  // 0xFFFFFFFF and returns as -1.
  m_point = CPoint(int32_t(x), int32_t(y));
  return true;
}

void CNetMessageSpriteJump::Run() {
  // This run resolves m_targetId, the field its Unmarshal fills; the other runs here resolve
  // m_target.
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  // The old path is dropped before the move, since it led from the place the creature is leaving.
  StopWalking(*c);
  c->JumpToPoint(m_point, 1, 0, 0, 0);
  SnapshotDue(*c);
}

// ---- 32 sound-set event: kind, then the two flags as 1 or 0

void CNetMessageSpriteSoundEvent::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U8(m_event);
  // Only the exact value 1 is sent as 1; a flag holding 2 goes out as 0. Unmarshal keeps the
  // received bytes unchanged.
  w.U8(m_first == 1 ? 1 : 0);
  w.U8(m_second == 1 ? 1 : 0);
  payload = w.Take();
}

bool CNetMessageSpriteSoundEvent::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t event = 0, first = 0, second = 0;
  if (!in.Required(t) || !in.U8(event) || !in.U8(first) || !in.U8(second)) return false;
  m_targetId = m_target = t;
  m_callerId = m_caller = -1;
  m_event = event;
  m_first = first;
  m_second = second;
  return true;
}

// ---- 38 update mask

void CNetMessageSetUpdateMask::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_mask, false);
}

bool CNetMessageSetUpdateMask::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_mask));
}

// ---- 37 shown

void CNetMessageSetObjectShown::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, m_nValue);
}

bool CNetMessageSetObjectShown::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefDword(packet, TargetRule::kRequired, m_targetId, m_nValue));
}

void CNetMessageSetObjectShown::Run() {
  CAreaObject* o = vortan::ResolveObject(m_target);
  if (o == nullptr) return;
  // The type code picks the case and the cast then confirms the class, so an object whose class
  // does not match its code is left untouched.
  switch (o->GetObjectType()) {
    case CAreaObject::kTypeCreature:
      if (auto* c = dynamic_cast<CGameSprite*>(o)) {
        // The schedule is brought up to date first so that the message's value has the last word.
        // A creature looks at the whole value: 0x10000 shows it, while the same value hides a
        // static animation.
        c->UpdateScheduleVisibility();
        c->SetShown(m_nValue != 0);
      }
      break;
    case CAreaObject::kTypeAnimation:
      if (auto* a = dynamic_cast<CAreaAnimation*>(o)) {
        // Only the low 16 bits count for a static animation.
        a->SetShownBit((m_nValue & 0xFFFF) != 0);
      }
      break;
    case CAreaObject::kTypeAmbientSound:
      if (auto* s = dynamic_cast<CAreaAmbientSound*>(o)) s->SetActive(m_nValue != 0);
      break;
    default: break;
  }
}

// ---- 69 mark

void CNetMessageSpriteMark::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefOnly(m_targetId, true);
}

bool CNetMessageSpriteMark::Unmarshal(std::span<const uint8_t> packet) {
  // This is the only message here read with the optional target rule; Run still checks that a
  // creature was found.
  return Received(pl::ReadRefOnly(packet, TargetRule::kOptional, m_targetId));
}

void CNetMessageSpriteMark::Run() {
  // The message can only set the mark, so running it twice changes nothing more.
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_bLeavingArea = 1;
}

// ---- 108 active

void CNetMessageSpriteActive::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, m_nActive);
}

bool CNetMessageSpriteActive::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefDword(packet, TargetRule::kRequired, m_targetId, m_nActive));
}

void CNetMessageSpriteActive::Run() {
  // Any non-zero value means active; the number itself is not kept.
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->SetActive(m_nActive != 0);
}

// ---- 121 selectable

void CNetMessageSpriteSelectable::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_nSelectable, false);
}

bool CNetMessageSpriteSelectable::Unmarshal(std::span<const uint8_t> packet) {
  return Received(pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_nSelectable));
}

void CNetMessageSpriteSelectable::Run() {
  // The byte is stored as received, not reduced to 0 or 1 as the active flag is.
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_bSelectable = m_nSelectable;
}
