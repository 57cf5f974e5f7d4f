// The item layers drawn from pictures and other subsystems: bitmaps, bitmap objects, mosaics, the action bar, the screens' drawings and the edit text.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

namespace vortan::ui::layers {

// `r` is the item rectangle (x, y, width, height); `clip` the caller's clip
// (left, top, right, bottom).
// The attached movie (when the script API attached one) and its subtitles.
void Movie(UiItem* item, const CRect& r);
void Bitmap(const UiItem* item, const CRect& r, const CRect& clip);
void BitmapObject(const UiItem* item, const CRect& r, const CRect& clip);
void Mosaic(const UiItem* item, const CRect& r, const CRect& clip, int32_t alpha);
void Portrait(const UiItem* item, const CRect& r);
void ActionBar(const UiItem* item, const CRect& r, const CRect& clip, bool pressed);
void Encumbrance(const CRect& r);
void Map(const UiItem* item, const CRect& r);
void FrameTimes(const CRect& r);
// A list row's background mosaic: `list` is the list's rectangle (x, y,
// width, height), (x, y) the row's offset in it, `h` its height; `clip` the
// list's clip (left, top, right, bottom).
void RowBackground(const UiItem* item, const CRect& list, int32_t x, int32_t y, int32_t h, const CRect& clip,
                   int32_t alpha);
// True when a scrollbar func supplied the offset.
bool EditText(UiItem* item, const CRect& r, const CRect& clip, int32_t alpha);

}  // namespace vortan::ui::layers
