// Effects that change how a creature looks or show a sign over it: tints of kinds 0 and 2, sparkles, the alignment reveal and exploring the area.
#include <cstdint>
#include <memory>

#include "animation/CreatureAnimation.h"
#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"
#include "area/effects/Sparkles.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectItemsVisuals_local.h"
#include "effects/EffectShared_local.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"

namespace {

constexpr uint32_t kAllLocations = 255;
constexpr uint32_t kTextColour = 0xBED7D7;

CColourEntry TintRecord(uint8_t kind, uint8_t location, uint32_t colour) {
  CColourEntry entry;
  entry.words[0] = uint32_t(kind) | uint32_t(location) << 8;
  entry.words[1] = colour;
  entry.words[2] = 1;
  return entry;
}

// The alignment reveal's rows by the second parameter: the alignments it
// fires for (low nibble), the pulse colour, sound and feedback line.
struct RevealRow {
  uint8_t alignment;
  uint32_t colour;
  const char* sound;
  uint32_t text;
};
constexpr RevealRow kReveal[] = {
    {0x3, 0xFF00, "EFF_M35A", 0xF00021},
    {0x2, 0xFF800000, "EFF_M37", 0xF00024},
    {0x1, 0xFF0000, "ACT_08", 0xF00022},
};

}  // namespace

uint32_t CEffectTint::ApplyEffect(CGameSprite& c) {
  c.m_bColourEffectsChanged = 1;
  const uint8_t kind = m_opcode == 51 ? 0 : 2;
  const uint32_t colour = uint32_t(int32_t(m_param1) >> 8);
  CCreatureAnimation* animation = c.m_pAnimation;
  auto& tints = c.m_derivedStats.m_colourEntries;
  if (m_param2 == kAllLocations) {
    if (animation != nullptr) animation->SetColorEffectAll(kind, colour, 1);
    for (uint8_t group = 0; group < 4; ++group)
      for (uint8_t range = 0; range < 7; ++range) tints.push_back(TintRecord(kind, uint8_t(group << 4 | range), colour));
    return 1;
  }
  // An image whose word 0x9C is 9 takes the second group for the third,
  // and keeps the moved location.
  if (m_reserved9C == 9 && (m_param2 & 0xF0) == 0x10) m_param2 = (m_param2 & 0x0F) | 0x20;
  const uint8_t location = uint8_t(m_param2);
  // The animation's range tables end at group 3, range 6; a location past
  // them is recorded as it came but not drawn.
  if (animation != nullptr && (location & 0x0F) <= 6 && (location >> 4) <= 3)
    animation->SetColorEffect(kind, location, colour, 1);
  tints.push_back(TintRecord(kind, location, colour));
  return 1;
}

uint32_t CEffect41::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (c.m_pArea == nullptr) return 1;
  uint16_t mode = 0, lifetime = 0;
  if (m_param2 == 1) {
    mode = CSparkleEffect::kModeDirectional, lifetime = 25;
  } else if (m_param2 == 3) {
    mode = CSparkleEffect::kModeFountain;
    lifetime = uint16_t(m_duration - vortan::GetWorldTimer().m_gameTime);
  } else {
    return 1;
  }
  CRect frame;
  CPoint reference;
  if (c.m_pAnimation != nullptr) c.m_pAnimation->GetFrameRect(frame, reference, c.m_posZ);
  const uint16_t height = uint16_t((int64_t(frame.bottom) - frame.top) * 8 / 10);
  auto* sparkle = new CSparkleEffect(int32_t(m_param1 & 0xFFFF), mode, lifetime);
  if (m_param2 == 1) sparkle->m_aim = m_sourcePoint;
  sparkle->Place(c.m_pArea, CPoint(c.m_pos.x, c.m_pos.y + 1), height, 0);
  return 1;
}

uint32_t CEffect115::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (m_param2 >= std::size(kReveal)) return 1;
  const RevealRow& row = kReveal[m_param2];
  const uint8_t alignment = c.m_liveTypeAI.m_Alignment;
  const bool fires = (alignment & 0x0F) == row.alignment && alignment >= 0x10 && alignment <= 0x3F;
  if (!fires) return 1;
  ItemEffectRecord record;
  InitItemEffectRecord(record, 50);
  record.param1 = row.colour;
  record.param2 = 0x1E0000;
  record.SetTimingWord(0);
  record.duration = 0;
  record.probability1 = 100;
  record.probability2 = 0;
  c.AddEffect(CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1), 1, false,
              true);
  PlaySound(CResRef(row.sound), c);
  if ((vortan::detail::EffectOptions().m_nEffectTextLevel & 8) != 0)
    c.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(c.GetNameStrRef()), row.text,
                                                              vortan::NameColor(c.m_colors[2]), kTextColour, -1, c.m_id,
                                                              c.m_id));
  return 1;
}

uint32_t CEffect117::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (c.m_pArea != nullptr) c.PostMessage(std::make_unique<CNetMessageExploreArea>(c.m_pArea->m_resRef, c.m_id, c.m_id));
  return 1;
}
