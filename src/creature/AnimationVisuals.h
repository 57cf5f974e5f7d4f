// CCreatureAnimationVisual (falling debris) and CCreatureAnimationBurstVisual (type 0x60, a sliding effect animation): short-lived area pictures drawn with a creature animation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "animation/CreatureAnimation.h"
#include "area/objects/AreaObject.h"
#include "audio/Sound.h"

class IAnimationViewport;
struct BurstAnimationRequest;

namespace vortan {

// The terrain cost table both visuals use: 5 everywhere but codes 0, 10 and
// 13 (255, impassable).
void FillAnimationVisualCosts(uint8_t (&table)[16]);
// The cost of the search-map cell under a world point through `table`. A
// point outside the area (or an object without one) counts as a wall: the
// visuals move freely and may leave it.
uint8_t AnimationVisualCellCost(CGameArea* area, const CPoint& point, const uint8_t* table, uint16_t& terrain);
// Whether the vision-map cell under a point has an observer bit now; a
// point outside the area is never seen.
bool AnimationVisualSeen(CGameArea* area, const CPoint& point);

}  // namespace vortan

// One flying, falling, bouncing piece of debris. It lives in its area's draw
// list; once it lies still its linger count runs down and it removes itself
// (and is deleted) at 0.
class CCreatureAnimationVisual : public CAreaObject {
 public:
  // Makes, registers and places a piece; null when the registry refuses it
  // (the piece is then deleted) or there is no area.
  static CCreatureAnimationVisual* Create(uint16_t animationId, const uint8_t* colors, const std::string& sound,
                                          CGameArea* area, const CPoint& pos, const CPoint& velocity, int32_t z,
                                          int32_t verticalSpeed, uint8_t linger, uint8_t fadeThreshold);
  ~CCreatureAnimationVisual() override;

  void Update() override;
  void Render(CGameArea* area, void* target) override;
  // Draws through a viewport whose world rectangle is `view`.
  void Render(IAnimationViewport& viewport, const CRect& view);
  // The base removal, out of the registry and deleted.
  void RemoveFromArea() override { RemoveAndDestroy(); }
  // The fade flag the next drawing passes.
  bool Fading() const { return m_lingerCount < m_fadeThreshold; }

  uint8_t m_costTable[16];
  std::unique_ptr<CCreatureAnimation> m_animation;
  CSound m_sound;
  int32_t m_active = 1;
  int32_t m_velocityX = 0, m_velocityY = 0;
  int32_t m_verticalSpeed = 0;
  uint8_t m_bouncesLeft = 3;
  uint8_t m_lingerCount = 0;
  uint8_t m_fadeThreshold = 0;
  std::string m_soundName;  // empty: silent

 private:
  CCreatureAnimationVisual(uint16_t animationId, const uint8_t* colors, const std::string& sound, CGameArea* area,
                           const CPoint& velocity, int32_t verticalSpeed, uint8_t linger, uint8_t fadeThreshold);
};

// An effect animation that slides over the area with a fixed-point velocity
// and ends with its lifetime, with its animation's sequence (lifetime 0), at
// a wall (wall mode 1) or never (lifetime 65535: permanent). Bursts and
// projectiles place them. Area-object type 0x60.
class CCreatureAnimationBurstVisual : public CAreaObject {
 public:
  static constexpr uint16_t kPermanent = 65535;
  static constexpr uint8_t kWallBounce = 0, kWallVanish = 1;

  // Makes, registers and places a visual at (x >> 10, y >> 10); null when
  // the registry refuses it (it is then deleted) or there is no area.
  static CCreatureAnimationBurstVisual* Create(uint16_t animationId, uint16_t creatorValue, const uint8_t* colors,
                                               const std::string& sound, CGameArea* area, int32_t fixedX,
                                               int32_t fixedY, int32_t z, int32_t velocityX, int32_t velocityY,
                                               uint16_t lifetime, uint8_t fadeThreshold, uint8_t wallMode,
                                               bool playSound, uint8_t listType);
  // A still, permanent visual showing one animation at `pos`, facing
  // `direction`, in `sequence`: what the automation mode places. Without an
  // area it is registered but on no area (whoever shows it steps and draws
  // it). Null when the ID makes no animation or the registry refuses it
  // (the visual is then deleted).
  static CCreatureAnimationBurstVisual* CreateStanding(uint16_t animationId, const uint8_t* colors, CGameArea* area,
                                                       const CPoint& pos, uint16_t direction, int16_t sequence,
                                                       uint8_t listType);
  ~CCreatureAnimationBurstVisual() override;

  void Update() override;
  void Render(CGameArea* area, void* target) override;
  void Render(IAnimationViewport& viewport, const CRect& view);
  // A permanent visual survives a time jump; any other leaves (and is deleted).
  bool AdvanceTime(uint32_t ticks) override;
  void RemoveFromArea() override { RemoveAndDestroy(); }
  // The hover text: none (-1) and true when permanent, else "you cannot
  // save now" and false.
  bool GetHoverText(uint32_t& strref) const;
  bool Fading() const { return m_lifetime < m_fadeThreshold; }

  uint8_t m_costTable[16];
  std::unique_ptr<CCreatureAnimation> m_animation;
  CSound m_sound;
  int32_t m_active = 1;
  int32_t m_fixedX = 0, m_fixedY = 0;
  int32_t m_velocityX = 0, m_velocityY = 0;
  uint16_t m_lifetime = 0;
  uint8_t m_fadeThreshold = 0;
  uint8_t m_wallMode = kWallBounce;
  int32_t m_permanent = 0;
  int32_t m_permanentCopy = 0;
  uint16_t m_creatorValue = 0;
  std::string m_soundName;  // empty: silent

 private:
  CCreatureAnimationBurstVisual(uint16_t animationId, uint16_t creatorValue, const uint8_t* colors,
                                const std::string& sound, CGameArea* area, int32_t fixedX, int32_t fixedY,
                                int32_t velocityX, int32_t velocityY, uint16_t lifetime, uint8_t fadeThreshold,
                                uint8_t wallMode, uint8_t listType);
};

namespace vortan {

// A burst's placed animation as a burst visual on `area`: lifetime = the
// request's parameter (so -1 is permanent), wall mode = its stop rule, the
// centre flag plays the looping sound, draw list 0; brightest and multiply
// blend as the burst has them. Answers the visual (null: none made).
CCreatureAnimationBurstVisual* PlaceBurstVisual(CGameArea* area, const BurstAnimationRequest& request);

}  // namespace vortan
