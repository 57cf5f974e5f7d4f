// The movie draw target in use and the in-memory buffer target.
#include "framework/resources/MovieDraw.h"

#include <cstring>

namespace vortan {

namespace {
MovieBufferTarget& BufferTarget() {
  static MovieBufferTarget* target = new MovieBufferTarget();  // outlives static tear-down
  return *target;
}
MovieDrawTarget* g_target = nullptr;
}  // namespace

// Falls back to the buffer target while none is installed, so callers can use the result without a
// null check.
MovieDrawTarget& TheMovieDrawTarget() { return g_target ? *g_target : BufferTarget(); }
void SetMovieDrawTarget(MovieDrawTarget* target) { g_target = target; }

// Takes the first slot that is not live before growing the list, so numbers of deleted textures
// come back into use. Growing may move the textures, so a pointer from Find must not be kept
// across this call.
int32_t MovieBufferTarget::CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) {
  size_t i = 0;
  while (i < textures.size() && textures[i].live) ++i;
  if (i == textures.size()) textures.emplace_back();
  Texture& t = textures[i];
  t = Texture();
  t.live = true;
  t.luminance = luminance;
  t.hasAlpha = alphaTexture;
  t.filter = filter;
  t.wrap = wrap;
  bound = static_cast<int32_t>(i + 1);
  return bound;
}

const MovieBufferTarget::Texture* MovieBufferTarget::Find(int32_t slot) const {
  if (slot < 1 || static_cast<size_t>(slot) > textures.size()) return nullptr;
  const Texture& t = textures[static_cast<size_t>(slot - 1)];
  return t.live ? &t : nullptr;
}

void MovieBufferTarget::TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) {
  Texture* t = const_cast<Texture*>(Find(bound));
  if (!t || width < 0 || height < 0 || (alpha && !t->hasAlpha)) {
    ++rejectedUploads;
    return;
  }
  size_t bpp = (alpha || t->luminance) ? 1 : 4;
  std::vector<uint8_t>& image = alpha ? t->alpha : t->image;
  // The image is zeroed first, so a null `pixels` reserves a blank image of that size.
  image.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * bpp, 0);
  if (pixels && !image.empty()) std::memcpy(image.data(), pixels, image.size());
  (alpha ? t->alphaWidth : t->width) = width;
  (alpha ? t->alphaHeight : t->height) = height;
}

void MovieBufferTarget::TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) {
  Texture* t = const_cast<Texture*>(Find(bound));
  int32_t tw = t ? (alpha ? t->alphaWidth : t->width) : 0;
  int32_t th = t ? (alpha ? t->alphaHeight : t->height) : 0;
  // The limits are compared by subtraction so that x + w cannot overflow: with tw 64 and x 60, a w
  // of 5 exceeds the 4 texels left and is rejected.
  if (!t || !pixels || x < 0 || y < 0 || w < 0 || h < 0 || x > tw || w > tw - x || y > th || h > th - y) {
    ++rejectedUploads;
    return;
  }
  size_t bpp = (alpha || t->luminance) ? 1 : 4;
  std::vector<uint8_t>& image = alpha ? t->alpha : t->image;
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  // Source rows are tightly packed while target rows are tw texels apart. With tw 8, x 2, y 1 and
  // 4 bytes a pixel, the first row lands at byte (1 * 8 + 2) * 4 = 40.
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(image.data() + (static_cast<size_t>(y + row) * static_cast<size_t>(tw) + static_cast<size_t>(x)) * bpp,
                src + static_cast<size_t>(row) * static_cast<size_t>(w) * bpp, static_cast<size_t>(w) * bpp);
}

void MovieBufferTarget::DeleteTexture(int32_t slot) {
  Texture* t = const_cast<Texture*>(Find(slot));
  // Frees the images and clears `live`. `bound` is left alone, so uploads to a deleted slot count
  // as rejected until another is bound.
  if (t) *t = Texture();
}

}  // namespace vortan
