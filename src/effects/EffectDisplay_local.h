// The visual-state, glow, display and form-change effect classes (EffectDisplay.cpp, EffectFormChange.cpp).
#pragma once

#include "effects/EffectClasses_local.h"

// Each of these classes has only its own ApplyEffect: what it shows is
// made fresh at every pass over the lists.
#define VORTAN_DISPLAY_EFFECT(Class)                     \
  class Class : public CActiveEffect {                   \
   public:                                               \
    VORTAN_EFFECT_CONSTRUCTOR(Class)                     \
    uint32_t ApplyEffect(CGameSprite& creature) override; \
  };

// 138 animation sequence, 139 floating text, 140 casting glow, 141 spell-hit
// visual, 142 state overlay, 152 movie, 170 blood and impact visual, 174
// sound, 215 visual effect.
VORTAN_DISPLAY_EFFECT(CEffect138)
VORTAN_DISPLAY_EFFECT(CEffect139)
VORTAN_DISPLAY_EFFECT(CEffect140)
VORTAN_DISPLAY_EFFECT(CEffect141)
VORTAN_DISPLAY_EFFECT(CEffect142)
VORTAN_DISPLAY_EFFECT(CEffect152)
VORTAN_DISPLAY_EFFECT(CEffect170)
VORTAN_DISPLAY_EFFECT(CEffect174)
VORTAN_DISPLAY_EFFECT(CEffect215)
// The visual states held while the effect runs: 153 sanctuary (with its
// glow), 154 entangle, 155 minor globe, 156 shield, 157 web, 158 grease;
// 159 the image count.
VORTAN_DISPLAY_EFFECT(CEffect153)
VORTAN_DISPLAY_EFFECT(CEffect154)
VORTAN_DISPLAY_EFFECT(CEffect155)
VORTAN_DISPLAY_EFFECT(CEffect156)
VORTAN_DISPLAY_EFFECT(CEffect157)
VORTAN_DISPLAY_EFFECT(CEffect158)
VORTAN_DISPLAY_EFFECT(CEffect159)

#undef VORTAN_DISPLAY_EFFECT

// Opcode 135, the form change: the creature takes the animation and colours
// of the creature file in the resource and, with parameter 2 = 0, its main
// statistics, with casting and several action-bar buttons disabled; the
// form is made again at every rebuild. An empty resource ends the form
// changes of the same parameter 2. Leaving, the creature is asked to
// rebuild its own animation.
class CEffect135 : public CActiveEffect {
 public:
  VORTAN_EFFECT_CONSTRUCTOR(CEffect135)
  uint32_t ApplyEffect(CGameSprite& creature) override;
  void OnRemove(CGameSprite& creature) override;

 private:
  void EndFormChanges(CGameSprite& creature);
};
