// CAreaBurst: the visible spread of an exploding area projectile: rays over a quarter-ellipse fan placing burst animations, and an optional own animation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "area/objects/AreaObject.h"
#include "audio/Sound.h"
#include "render/image/CVidCell.h"

// Rays leave the centre one step per update over the radius, placing edge
// and inner animations on the cells they reach (at most one per coverage
// cell and update), and stop at walls. Twenty kinds fix the sounds, IDs,
// spacing and own animation. Object type 0x70.
class CAreaBurst : public CAreaObject {
 public:
  static constexpr uint8_t kMoving = 0, kPlaced = 1, kStopped = 2;
  static constexpr int32_t kMaxHalfSize = 512;
  static constexpr uint16_t kDefaultSpacing = 24;

  struct Ray {
    int64_t y = 0, x = 0;  // 1/1024 pixel, y scaled by 4/3, from the centre
    int32_t vy = 0, vx = 0;
  };

  // The projectile's further constructor arguments of other callers are
  // accepted by the overload below and unused.
  CAreaBurst(int32_t kind, uint16_t sourceValue, const uint8_t colors[7], int32_t radius, int32_t speed,
             uint8_t stopRule, uint32_t projectileValue, int16_t baseParameter, bool cone, uint16_t coneWidth,
             const CPoint& coneAim);
  ~CAreaBurst() override = default;

  void SetAnimation(const std::string& name, bool usePalette);
  void PlaySound(const std::string& name);
  void SetHitFlags(uint32_t flags);
  // The projectile's spacing a x 16 / b; a result of 0 (b = 0 included) is 24.
  void SetSpacingFromProjectile(int32_t a, int32_t b);
  bool PlaceInArea(CGameArea* area, const CPoint& point, int32_t z, uint8_t list);
  void Update() override;
  void Render(CGameArea* area, void* target) override;
  void RemoveFromArea() override { RemoveAndDestroy(); }

  uint8_t m_spawnTable[16];
  uint8_t m_rayTable[16];
  uint16_t m_edgeId = 0, m_innerId = 0;
  uint8_t m_colors[7] = {};
  uint16_t m_spacing = kDefaultSpacing;
  std::unique_ptr<CVidCell> m_anim;
  std::string m_animName;  // as set (the cell holds only a name that exists)
  bool m_animPalette = false;
  std::string m_paletteBitmap;
  int16_t m_baseParameter = 0;
  int32_t m_radius = 1;
  uint8_t m_speed = 1;
  uint8_t m_stepsLeft = 1;
  uint8_t m_stopRule = 1;
  int32_t m_halfSize = 0;
  std::vector<uint8_t> m_grid;
  int32_t m_raysA = 0, m_raysB = 0;
  std::vector<Ray> m_rays;
  std::vector<uint8_t> m_rayStates;
  CSound m_sound;
  std::string m_soundName;
  std::string m_areaSound;
  bool m_centre = false, m_multiply = false, m_brightest = false, m_edgeOn = true, m_innerOn = true,
       m_random = false, m_hitFlag1 = false, m_hitFlag20 = false;
  bool m_cone = false;
  uint16_t m_coneWidth = 0;
  CPoint m_coneAim{0, 0};
  uint16_t m_sourceValue = 0;
  bool m_noBaseParameter = false;
  bool m_drawFlagBit = false;

 private:
  void ApplyKind(int32_t kind, bool use3d);
  bool InCone(const CPoint& point) const;
  void Place(bool inner, int64_t x, int64_t y, int32_t vx, int32_t vy, int32_t parameter, bool centre);
  bool AnimationRunning();
};
