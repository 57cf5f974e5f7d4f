// A back end that records what a flush asks of the device, for tests and headless measurement.
#pragma once

#include <vector>

#include "render/draw/DrawBackend.h"

namespace vortan {

// Answers every device request and writes down the draw calls, clears,
// texture binds and image uploads, so that the recorder's batching can be
// checked without a device.
class DrawRecordingBackend : public DrawBackend {
 public:
  struct Call {
    enum Kind { kDraw, kClear } kind;
    uint32_t state;
    int32_t first, count;
    uint32_t texture;  // device name bound for the call
    uint32_t changed;  // state bits the recorder asked to apply
  };
  struct Upload {
    uint32_t texture;
    int32_t x, y, w, h;
    bool alpha;
    bool compressed;
  };

  int32_t Id() const override { return 0; }
  bool Init(SDL_Window*) override { return true; }
  void SetScreenSize(int32_t, int32_t, bool) override {}
  bool SupportsNPOT() const override { return npot; }
  bool CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) override;
  void ReleaseTextureObjects(DrawTextureSlot& slot) override;
  void TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void* pixels, bool alpha) override;
  void TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h, const void*,
                   bool alpha) override;
  void CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t, uint32_t,
                          const void*) override;
  void BeginFlush(const DrawFrameView&) override { ++flushes; }
  void ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) override;
  void Present() override { ++presents; }
  bool ReadPixels(int32_t, int32_t, int32_t, int32_t, void*) override { return true; }
  bool ReadFrame(int32_t, int32_t, int32_t, int32_t, void*) override { return true; }
  void Viewport(int32_t, int32_t, int32_t, int32_t) override {}
  void Scissor(int32_t, int32_t, int32_t, int32_t) override {}

  int32_t DrawCalls() const;
  void Clear();

  bool npot = true;
  std::vector<Call> calls;
  std::vector<Upload> uploads;
  std::vector<uint32_t> released;
  int32_t textureBinds = 0;
  int32_t flushes = 0;
  int32_t presents = 0;
  uint32_t nextName = 1;
  uint32_t bound = 0;
  int32_t liveTextures = 0;
  int32_t textureLimit = 1 << 30;
};

}  // namespace vortan
