// The Direct3D 9 back end: device start-up, effects, the flush through effect passes, presenting and read-back.
#pragma once

#ifdef VORTAN_D3D9_LAYER

#include <string>
#include <vector>

#include "render/d3d9/D3D9Layer.h"
#include "render/draw/DrawBackend.h"
#include "render/draw/GLBackend.h"

namespace vortan {

// Replaces where effect texts come from (the same signature as the program
// texts). Null restores the default: the type-1029 resource of that name,
// else the shader folder's "<name>.glsl", where installations keep them.
void SetEffectTextSource(ShaderTextSource source);

// Carries out the recorder's flushes on a Direct3D 9 device with effects.
// The device and effect libraries are found by name at start-up, so the
// program starts without them when another back end is chosen.
class D3D9Backend : public DrawBackend {
 public:
  enum Param { gDiffuseTexture, gAlphaTexture, bAlphaTextureExists, vProjection, vTexCoordScale, vColorTone,
               fSpriteBlurAmount, fScreenHeight, bHalfTexelOffset, kParamCount };
  struct EffectSlot {
    d3d9::Effect9* effect = nullptr;
    d3d9::EffectHandle handle[kParamCount] = {};
  };
  static constexpr int32_t kEffectCount = 9;
  static constexpr uint32_t kVertexBytes = 32;
  static constexpr uint32_t kVertexBufferBytes = 64u * 1024u * 1024u;

  ~D3D9Backend() override;
  int32_t Id() const override { return 1; }
  bool Init(SDL_Window* window) override { return D3D9Init(window); }
  void SetScreenSize(int32_t width, int32_t height, bool fullScreen) override;
  bool IsDeviceReady() override;
  void ReleaseResources() override;
  bool SupportsNPOT() const override { return true; }
  bool CreateTextureObjects(DrawTextureSlot& slot, bool alphaTexture) override;
  void ReleaseTextureObjects(DrawTextureSlot& slot) override;
  void TexImage(DrawTextureSlot& slot, int32_t width, int32_t height, const void* pixels, bool alpha) override;
  void TexSubImage(DrawTextureSlot& slot, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                   bool alpha) override;
  void CompressedTexImage(DrawTextureSlot& slot, int32_t width, int32_t height, int32_t format, uint32_t size,
                          const void* data) override;
  void BeginFlush(const DrawFrameView& frame) override;
  void ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) override;
  void EndFlush() override;
  void Present() override;
  bool ReleasesDeletedBeforePresent() const override { return true; }
  bool TakeStateLoss() override {
    const bool lost = m_stateLost;
    m_stateLost = false;
    return lost;
  }
  bool ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) override;
  // The device's read-back never clears the frame.
  bool ReadFrame(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) override {
    return ReadPixels(x, y, w, h, buffer);
  }
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void Scissor(int32_t x, int32_t y, int32_t w, int32_t h) override;

  bool D3D9Init(SDL_Window* window);
  // Ends the program (message box, exit code 1) when the adapter's shader
  // model is below 2 or an effect cannot be built.
  void D3D9LoadEffects();
  bool D3D9LoadEffect(int32_t slot, const char* name);
  d3d9::Effect9* D3D9CreateEffect(const char* name);
  void D3D9ReleaseEffects();
  void D3D9SetSamplerStates(uint32_t sampler, const DrawTextureSlot& slot);

  // Facts for the tests.
  const std::string& EffectLibraryName() const { return m_effectLibraryName; }
  const EffectSlot& Effect(int32_t slot) const { return m_effects[slot]; }
  d3d9::Device9* Device() const { return m_device; }
  bool ResetPending() const { return m_needReset; }

 private:
  struct TextureEntry {
    d3d9::Texture9* main = nullptr;
    d3d9::Texture9* alpha = nullptr;
    bool used = false;
  };
  TextureEntry* Entry(const DrawTextureSlot& slot);
  void LogFailure(d3d9::HRESULT hr);
  void SetRenderDefaults();
  void CreateDeclaration();
  void LockVertices();
  void ResetSamplerCache();

  SDL_Window* m_window = nullptr;
  void* m_d3dLibrary = nullptr;
  void* m_effectLibrary = nullptr;
  std::string m_effectLibraryName;
  d3d9::CreateEffectFn m_createEffect = nullptr;
  d3d9::Direct3D9* m_d3d = nullptr;
  d3d9::Device9* m_device = nullptr;
  d3d9::PresentParameters m_params;
  d3d9::VertexBuffer9* m_vertexBuffer = nullptr;
  d3d9::VertexDeclaration9* m_declaration = nullptr;
  uint8_t* m_vertexData = nullptr;  // the locked buffer between flushes
  EffectSlot m_effects[kEffectCount];
  std::vector<TextureEntry> m_textures;
  int32_t m_samplerCache[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
  bool m_needReset = false;
  bool m_stateLost = false;
  bool m_inScene = false;
  // The last viewport and scissor given (device rows from the top), sent
  // again after a reset; width 0 while none was given.
  d3d9::Viewport m_viewport = {0, 0, 0, 0, 0.0f, 1.0f};
  d3d9::Rect m_scissor = {0, 0, 0, 0};
  bool m_hasScissor = false;
  int32_t m_effect = 0;
  int32_t m_lastTexW = -1, m_lastTexH = -1;
};

}  // namespace vortan

#endif  // VORTAN_D3D9_LAYER
