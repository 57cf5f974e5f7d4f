// CNetMessageSpriteVisualState: a creature's visual state (0..9) switched on every machine.
#pragma once

// The message is the creature core's visual-flag message (subtype 67): the
// target creature, the state byte and its value. Running it switches the
// state: 0 blur, 1 entangle, 2 and 9 the shimmer with the live-state bits
// 0x10 and 0x400000, 3 the image count, 4..8 the overlays (sanctuary, minor
// globe, shield, web, grease).
#include "creature/CreatureMessages.h"

using CNetMessageSpriteVisualState = CNetMessageSetSpriteVisualFlag;
