// Internal checks of TrueType data shared by the font manager's files.
#pragma once

#include <cstdint>

#include "framework/resources/FontResource.h"

struct CFontObject;

namespace vortan {
// True when the glyph's outline (and every component of a composite, at most
// 8 deep) lies inside its own glyph data.
bool GlyphOutlineIsSound(const CFontObject& font, int32_t glyph, int32_t depth = 0);
}  // namespace vortan
