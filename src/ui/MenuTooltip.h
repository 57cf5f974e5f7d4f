// Framed boxes from the frame-style table, the tooltip box and its placement, item tooltips and the end-of-frame tooltip pass.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

namespace vortan::ui {

// One frame style: nine source rectangles (x, y, width, height in the
// style's own texture units) in the order top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left, centre; the texture size those
// units refer to; the texture page; bit 0 of the flags repeats the edges
// instead of stretching them, bit 1 insets the centre by a quarter of the
// edge thicknesses.
struct UiFrameStyle {
  struct Piece {
    int32_t x, y, w, h;
  };
  Piece pieces[9];
  int32_t textureWidth, textureHeight;
  const char* resource;
  uint32_t flags;
};
enum UiFramePiece : int32_t {
  kPieceTopLeft, kPieceTop, kPieceTopRight, kPieceRight, kPieceBottomRight, kPieceBottom, kPieceBottomLeft,
  kPieceLeft, kPieceCentre
};
inline constexpr int32_t kFrameStyleCount = 6;
inline constexpr int32_t kTooltipFrameStyle = 5;
// The style of that index; any index outside 0..5 is style 0.
const UiFrameStyle& FrameStyle(int32_t index);

// A framed box of `style` over (x, y, width, height) at `alpha`, every
// piece cut by the clip (x, y, width, height). 0 when nothing was drawn (the
// style's texture page does not load).
int32_t DrawFrameBox(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha, int32_t clipX,
                     int32_t clipY, int32_t clipWidth, int32_t clipHeight);

// Where a tooltip box of w x h opens. Placements: 1 centred below the
// anchor, 2 right of it at its top, 3 centred above it, any other at the
// pointer; boxes that would leave the bounds fall back. Both rectangles are
// (left, top, right, bottom).
CPoint PlaceTooltip(int32_t pointerX, int32_t pointerY, int32_t w, int32_t h, int32_t placement, const CRect& anchor,
                    const CRect& bounds);
// The tooltip box with `text` (style 5 frame, the "TOOLTIP" font). The
// tooltip sound plays when the tooltip state holds another stored text than
// the last sounded one. Nothing for an empty text.
void DrawTooltip(int32_t pointerX, int32_t pointerY, const char* text, int32_t placement, const CRect& anchor,
                 const CRect& bounds, int32_t alpha);
// The item's tooltip beside its rectangle (x, y, width, height), on the
// left when it would pass the screen's right edge.
void DrawItemTooltip(UiItem* item, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha);
// How often the tooltip sound was started (tests read it; the sound itself
// needs a running mixer).
uint32_t TooltipSoundStarts();

// The hovered item's tooltip text in storage that keeps its address while
// the same item shows the same text, so the sound test can compare stored
// texts rather than contents.
const char* StoreHoveredTooltip(const UiValue* source, const char* text);

}  // namespace vortan::ui
