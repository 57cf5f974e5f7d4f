// The colour lists' copies, flat forms and application to a creature's animation.
#include "creature/ColorLists.h"

#include "animation/CreatureAnimation.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"

// Copies, flattens, rebuilds and applies the two kinds of colour record. Flatten and Rebuild must
// agree on field order and size, or the bytes are read back wrongly. Rebuild adds to what the list
// already holds. The self-assignment test matters because clearing first would empty the source
// too.
CColorEffectList& CColorEffectList::operator=(const CColorEffectList& other) {
  if (this == &other) return *this;
  m_records.clear();
  m_records.insert(m_records.end(), other.m_records.begin(), other.m_records.end());
  return *this;
}

std::vector<uint8_t> CColorEffectList::Flatten() const {
  vortan::ByteWriter w;
  w.reserve(m_records.size() * CColorEffect::kSize);
  for (const CColorEffect& r : m_records) {
    w.u8(r.kind);
    w.u8(r.range);
    w.bytes(r.spare, 2);
    w.u32le(r.color);
    w.i32le(r.strength);
  }
  return w.take();
}

void CColorEffectList::Rebuild(const uint8_t* data, uint32_t size) {
  vortan::ByteReader in(data, size);
  // Counts whole records only: 30 bytes give two, and the last 6 are not read.
  for (uint32_t i = 0; i < size / CColorEffect::kSize; ++i) {
    CColorEffect r;
    in.u8(r.kind);
    in.u8(r.range);
    in.bytes(r.spare, 2);
    in.u32le(r.color);
    in.i32le(r.strength);
    m_records.push_back(r);
  }
}

void CColorEffectList::ApplyTo(CGameSprite& creature) const {
  CCreatureAnimation* anim = creature.m_pAnimation;
  if (anim == nullptr) return;
  // Resetting first keeps effects that have left the list from staying on the animation.
  anim->ResetAllRangeColors();
  for (const CColorEffect& r : m_records) anim->SetColorEffect(r.kind, r.range, r.color, r.strength);
}

CColorRangeList& CColorRangeList::operator=(const CColorRangeList& other) {
  if (this == &other) return *this;
  m_records.clear();
  m_records.insert(m_records.end(), other.m_records.begin(), other.m_records.end());
  return *this;
}

std::vector<uint8_t> CColorRangeList::Flatten() const {
  std::vector<uint8_t> out;
  out.reserve(m_records.size() * CColorRange::kSize);
  for (const CColorRange& r : m_records) {
    out.push_back(r.range);
    out.push_back(r.color);
  }
  return out;
}

void CColorRangeList::Rebuild(const uint8_t* data, uint32_t size) {
  if (data == nullptr) return;
  // Adding to i, rather than subtracting from the unsigned size, keeps sizes 0 and 1 from wrapping
  // round; 5 bytes give two records.
  for (uint32_t i = 0; i + CColorRange::kSize <= size; i += CColorRange::kSize)
    m_records.push_back(CColorRange{data[i], data[i + 1]});
}

void CColorRangeList::ApplyTo(CGameSprite& creature) const {
  CCreatureAnimation* anim = creature.m_pAnimation;
  if (anim == nullptr) return;
  // The base colours must go first, or they would overwrite the records' ranges.
  for (uint8_t i = 0; i < 7; ++i) anim->SetColorRange(i, creature.m_colors[i]);
  for (const CColorRange& r : m_records) anim->SetColorRange(r.range, r.color);
}
