// A creature's animation made anew for another animation ID, as the animation message and a peer's character update change it.
#pragma once

#include <cstdint>

class CGameSprite;

namespace vortan {

// The animation ID becomes `animation` and the animation is made anew: the
// equipped items' effects off meanwhile (UnequipAllItems(`unequip`)), the
// footprint off the search map around it on an area (never for a flying
// animation). Placing the creature again is the caller's.
void ChangeCreatureAnimation(CGameSprite& c, uint16_t animation, bool unequip);

// The animation object alone made anew for `animation` (the base animation
// ID kept): the items' effects off and on again around it and the footprint
// moved as above. A body lent by an effect arrives this way, so the
// creature can still go back to its own.
void RebuildCreatureAnimation(CGameSprite& c, uint16_t animation);

}  // namespace vortan
