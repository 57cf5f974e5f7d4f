// The visual-effect messages as another machine runs them: a composite made on a named area, a creature's child removed by name.
#pragma once

#include "game/EffectNetMessages.h"
#include "net/AreaObjectMessages.h"

using CNetMessageRemoveVisualEffect = CNetMessageDetachVisualCell;

// Posted for the other players (the composite's own machine has made the
// effect already). Running it finds the loaded area of that name and makes
// the effect there, not following and at the resource's own speed; an area
// not loaded here makes nothing.
class CAreaMessageCreateVisualEffect : public CNetMessageCreateVisualEffect {
 public:
  using CNetMessageCreateVisualEffect::CNetMessageCreateVisualEffect;
  void Run() override;
};

// Running it looks the target up; a creature with an attached composite
// loses its child of that name and origin kind (1 VVC, 2 BAM). Anything
// else is left alone.
class CAreaMessageRemoveVisualEffect : public CNetMessageRemoveVisualEffect {
 public:
  using CNetMessageRemoveVisualEffect::CNetMessageRemoveVisualEffect;
  void Run() override;
};
