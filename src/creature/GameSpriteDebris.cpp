// CGameSprite's chunked death (pieces of debris flying apart) and damage visuals (a particle spray or a blood hit).
#include <algorithm>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "area/effects/Sparkles.h"
#include "creature/AnimationVisuals.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"

namespace {

// Scales a 15-bit random number to 0..n-1, with 0 for n of 0 or less. With n = 7, a roll of 16384
// gives 114688 >> 15 = 3, and the top roll 32767 gives 6.
int32_t Draw(int32_t n) { return n <= 0 ? 0 : int32_t((uint32_t(vortan::Rand15() & 0x7FFF) * uint32_t(n)) >> 15); }

struct ChunkKind {
  uint8_t colour;
  uint16_t animation;
};
// Indexed by the kind argument of ExplodeIntoChunks. Row 3 changes colour and animation like the
// others, but no branch spawns pieces for it.
constexpr ChunkKind kChunkKinds[4] = {{0x47, 0x100}, {0x48, 0x100}, {0x46, 0x230}, {0x48, 0x100}};
constexpr uint16_t kHeapPieces[7] = {0x210, 0x200, 0x200, 0x220, 0x220, 0x240, 0x240};

}  // namespace

// Turns the creature itself into a chunk, then throws further pieces from its position. The height
// is read from the old animation, so that has to happen before the animation is replaced.
void CGameSprite::ExplodeIntoChunks(uint8_t kind) {
  using F = CCreatureFileHeader;
  CRect frame;
  CPoint reference;
  if (m_pAnimation != nullptr) m_pAnimation->GetFrameRect(frame, reference, m_posZ);
  const int32_t h = reference.y;
  m_posZ = -(h / 2);
  m_bNonCharacterAnimation = 1;
  m_nFallSpeed = (Draw(3) + 1) * m_nBouncesLeft;
  // The height and fall speed set above stay in force on this return. The kind test also keeps the
  // table index in range.
  if (m_pArea == nullptr || kind > 3) return;
  const ChunkKind& k = kChunkKinds[kind];
  for (int i = 0; i < 7; ++i) {
    m_colors[i] = k.colour;
    m_baseStats.SetU8(F::kColors + size_t(i), k.colour);
  }
  m_baseStats.SetU16(F::kAnimationID, k.animation);
  delete m_pAnimation;
  m_pAnimation = CreateCreatureAnimation(k.animation, m_colors, 0);
  // The item fields hold the raw animation pointer, which still names the deleted animation until
  // this call.
  SyncItemFields();
  auto piece = [this, h](uint16_t animation) {
    const CPoint velocity(Draw(7) - 3, Draw(7) - 3);
    // For h = 50 this is -10 - Draw(30), so -10 to -39; the max stops tall creatures at -452.
    const int32_t z = std::max(-452, -(h / 5) - Draw(3 * h / 5));
    CCreatureAnimationVisual::Create(animation, m_colors, std::string(), m_pArea, m_pos, velocity, z,
                                     (Draw(3) + 1) * m_nBouncesLeft, 128, 32);
  };
  if (kind == 0 || kind == 1) {
    // Between 10 and 25 pieces.
    const int32_t count = Draw(16) + 10;
    for (int32_t i = 0; i < count; ++i) piece(0x100);
  } else if (kind == 2) {
    for (uint16_t a : kHeapPieces) piece(a);
    AddDamageVisual(0, 0, 7);
  }
}

void CGameSprite::AddDamageVisual(int32_t, int16_t direction, int16_t kind) {
  if (kind != 7) {
    AddBloodEffect(0, uint8_t(kind), 0);
    return;
  }
  CRect frame;
  CPoint reference;
  if (m_pAnimation != nullptr) m_pAnimation->GetFrameRect(frame, reference, m_posZ);
  const int32_t height = frame.bottom - frame.top;
  m_particleFields.emplace_back(
      new CParticleField(m_pArea, m_pos.x, m_pos.y, 5 * height / 10, uint16_t(direction), uint16_t(kind), height));
}
