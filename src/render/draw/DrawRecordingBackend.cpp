// The recording back end's bookkeeping.
#include "render/draw/DrawRecordingBackend.h"

namespace vortan {

bool DrawRecordingBackend::CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) {
  if (liveTextures >= textureLimit) return false;
  slot.texture = nextName++;
  slot.alphaTexture = alphaTexture ? nextName++ : 0;
  ++liveTextures;
  return true;
}

void DrawRecordingBackend::ReleaseTextureObjects(DrawTextureSlot& slot) {
  released.push_back(slot.texture);
  slot.texture = slot.alphaTexture = 0;
  --liveTextures;
}

void DrawRecordingBackend::TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void*, bool alpha) {
  uploads.push_back({alpha ? slot.alphaTexture : slot.texture, 0, 0, width, height, alpha, false});
}

void DrawRecordingBackend::TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h,
                                       const void*, bool alpha) {
  uploads.push_back({alpha ? slot.alphaTexture : slot.texture, x, y, w, h, alpha, false});
}

void DrawRecordingBackend::CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t,
                                              uint32_t, const void*) {
  uploads.push_back({slot.texture, 0, 0, width, height, false, true});
}

void DrawRecordingBackend::ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) {
  if (changed & (drawstate::kTextureMask | drawstate::kProgramMask)) {
    bound = frame.slots[drawstate::Texture(batch.state)].texture;
    ++textureBinds;
  }
  calls.push_back({batch.count < 0 ? Call::kClear : Call::kDraw, batch.state, batch.first, batch.count, bound, changed});
}

int32_t DrawRecordingBackend::DrawCalls() const {
  int32_t n = 0;
  for (const Call& c : calls) n += c.kind == Call::kDraw ? 1 : 0;
  return n;
}

void DrawRecordingBackend::Clear() {
  calls.clear();
  uploads.clear();
  released.clear();
  textureBinds = flushes = presents = 0;
}

}  // namespace vortan
