// The runs of the spawn-point, static-animation and exploration messages on what they name.
#include "area/SpawnAnimationMessages.h"

#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"

#include "area/objects/AreaAnimation.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Gives null both for an id that resolves to nothing and for an object of another class, so every
// Run built on it quietly does nothing in either case.
template <class T>
T* Target(int32_t id) {
  return dynamic_cast<T*>(vortan::ResolveObject(id));
}

}  // namespace

void CNetMessageSetSpawnPointEnabled::Run() {
  if (auto* point = Target<CAreaSpawnPoint>(m_targetId)) point->GetRecord().enabled = m_value;
}

void CNetMessageSpawnCreatures::Run() {
  if (auto* point = Target<CAreaSpawnPoint>(m_targetId)) point->SpawnAt(CPoint(m_x, m_y));
}

void CNetMessageSetAnimationActive::Run() {
  // The sense is inverted: the message carries "active", the object keeps "frozen". A value of 0
  // sets the bit, any other clears it.
  if (auto* animation = Target<CAreaAnimation>(m_targetId)) animation->SetFlagBit(CAreaAnimation::kFrozen, m_value == 0);
}

void CNetMessageAnimationFlags::Run() {
  auto* animation = Target<CAreaAnimation>(m_targetId);
  if (animation == nullptr) return;
  // Replaces all 16 low flag bits instead of only adding some: 0x0005 sets bits 0 and 2 and clears
  // the other 14. Higher bits are not touched.
  for (uint32_t bit = 0; bit < 16; ++bit) animation->SetFlagBit(1u << bit, (m_flags >> bit) & 1);
}

void CNetMessageSetAnimationSequence::Run() {
  if (auto* animation = Target<CAreaAnimation>(m_targetId)) animation->SetSequence(m_sequence);
}

void CNetMessageSetAnimationPalette::Run() {
  if (auto* animation = Target<CAreaAnimation>(m_targetId))
    animation->SetPaletteBitmap(m_palette.ToString().GetString());
}

// The area's name is the whole payload; no object reference is sent.
void CNetMessageExploreArea::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ResNameText(m_area);
  payload = w.Take();
}

bool CNetMessageExploreArea::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader in(packet);
  // Read into a local first, so a failed read leaves m_area as it was.
  CResRef area;
  if (!in.ResNameText(area)) return false;
  m_area = area;
  // The message acts on an area, not on an object, so both ids are set to -1.
  m_targetId = m_callerId = -1;
  return true;
}

// Area names compare without regard to letter case (the loaded-area
// look-up normalises both).
void CNetMessageExploreArea::Run() {
  CMerGame* game = vortan::GetGame();
  // An area that is not loaded is skipped; nothing here loads it.
  CGameArea* area = game != nullptr ? game->GetLoadedArea(m_area) : nullptr;
  if (area != nullptr) area->m_visionMap.ExploreAll();
}

// ---- Wire forms

namespace pl = vortan::payload;
using pl::TargetRule;

void CNetMessageSetSpawnPointEnabled::Marshal(std::vector<uint8_t>& payload) const {
  // The value travels as a single byte, so only its low 8 bits arrive.
  payload = pl::WriteRefByte(m_targetId, uint8_t(m_value), false);
}

bool CNetMessageSetSpawnPointEnabled::Unmarshal(std::span<const uint8_t> packet) {
  uint8_t value = 0;
  if (!pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, value)) return false;
  // Taken over only after the whole packet has been read. The caller is not part of the wire form
  // and is therefore set to -1.
  m_value = value;
  m_callerId = -1;
  return true;
}

void CNetMessageSpawnCreatures::Marshal(std::vector<uint8_t>& payload) const {
  // The coordinates are widened with their sign: -5 travels as 0xFFFFFFFB, and the cut back to 16
  // bits on reading gives -5 again.
  payload = pl::WriteRefTwoDwords(m_targetId, uint32_t(int32_t(m_x)), uint32_t(int32_t(m_y)));
}

bool CNetMessageSpawnCreatures::Unmarshal(std::span<const uint8_t> packet) {
  uint32_t x = 0, y = 0;
  if (!pl::ReadRefTwoDwords(packet, TargetRule::kRequired, m_targetId, x, y)) return false;
  // Only the low 16 bits are kept, so a sent value outside the int16 range would wrap.
  m_x = int16_t(int32_t(x));
  m_y = int16_t(int32_t(y));
  m_callerId = -1;
  return true;
}

void CNetMessageSetAnimationActive::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, uint8_t(m_value), false);
}

bool CNetMessageSetAnimationActive::Unmarshal(std::span<const uint8_t> packet) {
  uint8_t value = 0;
  if (!pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, value)) return false;
  m_value = value;
  m_callerId = -1;
  return true;
}

void CNetMessageAnimationFlags::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefWord(m_targetId, m_flags);
}

bool CNetMessageAnimationFlags::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_flags)) return false;
  m_callerId = -1;
  return true;
}

void CNetMessageSetAnimationSequence::Marshal(std::vector<uint8_t>& payload) const {
  // Same layout as the animation flags message, a reference and one word; only the message type
  // tells the two apart.
  payload = pl::WriteRefWord(m_targetId, m_sequence);
}

bool CNetMessageSetAnimationSequence::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_sequence)) return false;
  m_callerId = -1;
  return true;
}

void CNetMessageSetAnimationPalette::Marshal(std::vector<uint8_t>& payload) const {
  // Cleared first, so that a target whose reference cannot be written leaves an empty payload and
  // no remains of an earlier one.
  payload.clear();
  pl::Writer w;
  if (!w.Reference(m_targetId)) return;
  w.RawResName(m_palette);
  payload = w.Take();
}

bool CNetMessageSetAnimationPalette::Unmarshal(std::span<const uint8_t> packet) {
  pl::Reader r(packet);
  // Reads in the order Marshal writes, target and then name. Bytes left over after the name make
  // the packet invalid.
  if (!r.Required(m_targetId) || !r.RawResName(m_palette) || !r.AtEnd()) return false;
  m_callerId = -1;
  return true;
}
