// The movie draw target over the draw interface's texture calls and immediate-mode strip.
#include "render/draw/MovieDrawAdapter.h"

#include <vector>

#include "render/draw/DrawInterface.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace vortan {

MovieDrawAdapter& TheMovieDrawAdapter() {
  static MovieDrawAdapter adapter;
  return adapter;
}

bool MovieDrawAdapter::SupportsNPOTTextures() { return DrawSupportsNPOTTextures(); }

bool MovieDrawAdapter::WantsBlueFirst() {
  const CVideo* video = vortan::ProcessVideo();
  // Blue first is the video object's default order too.
  return !video || video->m_nBlueShift == 0;
}

int32_t MovieDrawAdapter::CreateTexture(int32_t filter, bool luminance, int32_t wrap, bool alphaTexture) {
  return DrawCreateTexture(filter, luminance, wrap, alphaTexture);
}

void MovieDrawAdapter::BindTexture(int32_t slot) {
  m_bound = slot;
  DrawBindTexture(slot);
}

const void* MovieDrawAdapter::AlphaInSlotFormat(int32_t w, int32_t h, const void* pixels) {
  const bool luminance =
      m_bound > 0 && m_bound < DrawRecorder::kSlotCount && TheDrawRecorder().Slot(m_bound).luminance;
  if (!pixels || luminance || w <= 0 || h <= 0) return pixels;
  // A movie's alpha image has one byte a pixel; the alpha texture of an RGBA
  // slot takes four, of which the device reads the alpha.
  const size_t count = size_t(w) * size_t(h);
  m_alpha.resize(count * 4);
  const uint8_t* in = static_cast<const uint8_t*>(pixels);
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < 4; ++c) m_alpha[i * 4 + c] = in[i];
  }
  return m_alpha.data();
}

void MovieDrawAdapter::TexImage2D(int32_t width, int32_t height, const void* pixels, bool alpha) {
  DrawTexImage2D(width, height, alpha ? AlphaInSlotFormat(width, height, pixels) : pixels, alpha);
}

void MovieDrawAdapter::TexSubImage2D(int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels, bool alpha) {
  DrawTexSubImage2D(x, y, w, h, alpha ? AlphaInSlotFormat(w, h, pixels) : pixels, alpha);
}

void MovieDrawAdapter::DeleteTexture(int32_t slot) { drawapi::DeleteTexture(slot); }

void MovieDrawAdapter::DrawQuad(const MovieQuad& q) {
  DrawPushState();
  DrawBindTexture(q.slot);
  DrawSetColor(0xFFFFFFFF);
  DrawEnable(kDrawBlend);
  DrawEnable(kDrawTexture2D);
  if (q.program != 0) DrawSetProgram(q.program);
  if (q.blend) {
    DrawBlendFunc(q.blendSrc, q.blendDst);
  } else {
    DrawDisable(kDrawBlend);
  }
  DrawBegin(kDrawTriangleStrip);
  DrawTexCoord(q.u0, q.v0);
  DrawVertex(q.left, q.top);
  DrawTexCoord(q.u1, q.v0);
  DrawVertex(q.right, q.top);
  DrawTexCoord(q.u0, q.v1);
  DrawVertex(q.left, q.bottom);
  DrawTexCoord(q.u1, q.v1);
  DrawVertex(q.right, q.bottom);
  DrawEnd();
  DrawPopState();
}

}  // namespace vortan
