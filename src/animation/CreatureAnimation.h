// CCreatureAnimation: the equipment layers of a creature's animation that items change.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

// The animation of one creature as far as equipment shows on it: armour,
// headgear, shield and weapon layers, each drawn in the creature's seven
// colour indices. The animation subsystem derives its animation classes
// from this; the base draws nothing and keeps nothing.
class CCreatureAnimation {
 public:
  CCreatureAnimation() = default;
  virtual ~CCreatureAnimation();
  CCreatureAnimation(const CCreatureAnimation&) = delete;
  CCreatureAnimation& operator=(const CCreatureAnimation&) = delete;

  // '1' is the plain body.
  virtual void SetArmorCode(char level, const uint8_t* colors);
  // An empty code removes the layer.
  virtual void SetHeadgearCode(const CString& code, const uint8_t* colors);
  virtual void SetShieldCode(const CString& code, const uint8_t* colors);
  // Flag 0x400 marks the off-hand weapon; `melee` points to the three
  // overhand, backhand and thrust percentages.
  virtual void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t itemFlags, const uint16_t* melee);
};
