// ProFileRecord: the PRO resource (type 1021) read field by field through the checked reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "framework/core/CResRef.h"

// The fields of a projectile file that the projectile kinds read. A file is
// read only as far as its kind needs: kind 1 its header (0x58 bytes), kind 2
// the animation section too (0x158), kind 3 the area section as well
// (0x24C). A file shorter than its kind reads, or of another kind, gives no
// record: the reader never hands out a partly read file.
struct ProFileRecord {
  static constexpr uint32_t kResourceType = 1021;
  static constexpr uint32_t kPlainSize = 0x58, kAnimatedSize = 0x158, kAreaSize = 0x24C;

  uint16_t kind = 0;  // 1 plain, 2 travelling with animation, 3 area
  uint16_t speed = 0;
  uint32_t flags = 0;
  CResRef fireSound, impactSound, visual;
  uint16_t sparkColour = 0;
  uint16_t secondarySpeed = 0;
  uint32_t extendedFlags = 0;
  uint32_t strref = 0;
  uint32_t glowColour = 0;
  uint16_t glowSpeed = 0;
  uint16_t screenShake = 0;
  uint16_t check1Value = 0, check1Row = 0, check2Value = 0, check2Row = 0;
  CResRef resource4, resource5;
  uint32_t bounceCount = 0;

  // Animation section (kinds 2 and 3).
  uint32_t animationFlags = 0;
  CResRef animation, shadow;
  uint8_t animationSequence = 0, shadowSequence = 0;
  uint16_t lightIntensity = 0;
  int16_t lightWidth = 0, lightHeight = 0;
  CResRef paletteBitmap;
  uint8_t rangeColours[7] = {};
  uint8_t smokePeriod = 0;
  uint8_t smokeColours[7] = {};
  uint8_t facings = 0;
  uint16_t smokeAnimation = 0;
  CResRef trails[3];
  uint16_t trailPeriods[3] = {};
  uint32_t trailWord = 0;

  // Area section (kind 3).
  uint16_t areaFlags = 0;
  uint16_t rayCount = 0;
  uint16_t triggerRadius = 0, effectRadius = 0;
  CResRef detonationSound;
  uint16_t pulseInterval = 0;
  uint16_t puffAnimation = 0;
  uint16_t secondaryProjectile = 0;
  uint8_t triggerCount = 0;
  uint8_t burstKind = 0;
  uint8_t burstColour = 0;
  uint16_t childType = 0;
  CResRef secondaryAnimation;
  uint16_t coneAngle = 0;
  CResRef detonation2, detonation3, detonation1;
  uint32_t areaFlags2 = 0;
  uint16_t budgetDice = 0, budgetSides = 0;
  uint16_t burstNumerator = 0, burstDivisor = 0;

  // The bytes a file of the kind must hold; 0 for a kind that makes nothing.
  static uint32_t SizeOfKind(uint16_t kind);
  // The whole file (from its signature on); none for a file of 8 bytes or
  // fewer, a kind other than 1..3, or a file shorter than its kind reads.
  static std::optional<ProFileRecord> Read(std::span<const uint8_t> file);
};

namespace vortan {
// Demands the PRO resource and reads it; a missing, short or unknown-kind
// file gives none and one log line naming it (a name that is not listed at
// all stays silent: the caller decides what that means).
std::optional<ProFileRecord> LoadProjectileFile(const CResRef& name);
}  // namespace vortan
