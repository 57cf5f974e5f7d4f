// DrawPvrzImage: a whole texture page drawn as one picture, for the objects that show a PVRZ image by itself.
#pragma once

#include "framework/core/Geometry.h"

class CPvrzResource;

namespace vortan {

// Draws the whole page stretched over `dest`, cut to `clip`, as one
// textured quad in white with alpha blending. False (nothing drawn) when
// the page cannot be read or the rectangle lies outside the clip.
bool DrawPvrzImage(CPvrzResource* page, const CRect& dest, const CRect& clip);

}  // namespace vortan
