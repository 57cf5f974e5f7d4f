// Items that show a character: the party portrait, the colour swatch of a body colour and the strip of colours to choose from.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

namespace vortan::ui {

// The creature these items show (the shown creature) and its party come
// from the menu input host (ui/MenuInputHost.h): while character creation
// is the active screen the creature it builds, else the party member at the
// active screen's selected party slot.

// The portrait of party slot `slot` at `position` of `size`, cut by `clip`.
void DrawPartyPortrait(int32_t slot, const CPoint& position, const CPoint& size, const CRect& clip);
// The swatch of body colour `kind` (0..6; other kinds draw nothing) of the
// shown creature: "COLGRAD" frame `pressed` centred in `r`, 2 right and 1
// down when not pressed, its colour range taken from the gradient row of
// the creature's colour. `r` is (left, top, right, bottom).
void DrawColorDisplay(const CRect& r, int32_t kind, bool pressed);
// The colours offered for colour kind `kind`, one band each across `r`
// less 14 pixels at the top and the bottom, and a grey outline round them.
void DrawColorChoiceStrip(const CRect& r, int32_t kind);

// The paper doll of the shown creature with its top-left corner at (x, y),
// cut to 128 x 160: with `full` the four layers the host prepares (body,
// weapon, helmet, shield), else the plain body alone. A layer whose picture
// has a colour-range palette and a PLT of its name is drawn from a bitmap
// made from the PLT in the creature's colours (made again only when the
// name or the colours change, in the cache the host keeps); any other layer
// from its cell, frame 0 at
// the top and frame 2 80 pixels lower.
void DrawPaperDoll(int32_t x, int32_t y, bool full);
// How many layer bitmaps the paper doll has made (each is costly).
uint32_t PaperDollBitmapsMade();

}  // namespace vortan::ui
