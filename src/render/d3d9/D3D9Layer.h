// The Direct3D-9-shaped device and effect layer: objects, codes and structures the Direct3D back end calls.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace vortan::d3d9 {

// Result codes; negative values are failures.
using HRESULT = int32_t;
inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kErrDeviceLost = -2005530520;
inline constexpr HRESULT kErrDeviceNotReset = -2005530519;
inline constexpr HRESULT kErrInvalidCall = -2005530516;
inline constexpr HRESULT kErrNotAvailable = -2005530518;
inline constexpr HRESULT kErrOutOfVideoMemory = -2005532292;
inline constexpr HRESULT kErrInvalidDevice = -2005530517;
inline constexpr bool Failed(HRESULT hr) { return hr < 0; }
// The error lookup the back end logs with: a short name and a sentence.
const char* ErrorName(HRESULT hr);
const char* ErrorDescription(HRESULT hr);

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
enum Format : uint32_t {
  kFmtUnknown = 0,
  kFmtA8R8G8B8 = 21,
  kFmtX8R8G8B8 = 22,
  kFmtL8 = 50,
  kFmtD16 = 80,
  kFmtDXT1 = FourCC('D', 'X', 'T', '1'),
  kFmtDXT3 = FourCC('D', 'X', 'T', '3'),
  kFmtDXT5 = FourCC('D', 'X', 'T', '5'),
};
enum Pool : uint32_t { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2 };
enum PrimitiveType : uint32_t { kPointList = 1, kLineList = 2, kLineStrip = 3, kTriangleList = 4, kTriangleStrip = 5 };
enum RenderState : uint32_t {
  kRsZEnable = 7,
  kRsZWriteEnable = 14,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsZFunc = 23,
  kRsAlphaBlendEnable = 27,
  kRsScissorTestEnable = 174,
};
enum Blend : uint32_t {
  kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9, kBlendInvDestColor = 10,
};
inline constexpr uint32_t kCullNone = 1;
inline constexpr uint32_t kCmpAlways = 8;
enum SamplerState : uint32_t { kSampAddressU = 1, kSampAddressV = 2, kSampMagFilter = 5, kSampMinFilter = 6 };
inline constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3;
inline constexpr uint32_t kFilterPoint = 1, kFilterLinear = 2;
inline constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;
inline constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20, kCreateHardwareVertexProcessing = 0x40;
inline constexpr uint32_t kUsageWriteOnly = 8;
inline constexpr uint32_t kDeviceTypeHal = 1;
inline constexpr uint32_t kSwapEffectDiscard = 1;
inline constexpr uint32_t kSdkVersion = 32;

struct PresentParameters {
  uint32_t backBufferWidth = 0, backBufferHeight = 0;
  Format backBufferFormat = kFmtUnknown;
  uint32_t backBufferCount = 0;
  uint32_t swapEffect = kSwapEffectDiscard;
  SDL_Window* deviceWindow = nullptr;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  Format autoDepthStencilFormat = kFmtUnknown;
  uint32_t presentationInterval = 0;
};

// Shader versions as 0xFFFF0000 | major << 8 | minor.
struct Caps {
  uint32_t vertexShaderVersion = 0;
  uint32_t pixelShaderVersion = 0;
  uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
};

struct LockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};
struct Rect {
  int32_t left, top, right, bottom;
};
// Origin at the top-left of the render target, as every rectangle here.
struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};
struct SurfaceDesc {
  Format format = kFmtUnknown;
  Pool pool = kPoolDefault;
  uint32_t width = 0, height = 0;
};

enum DeclType : uint8_t { kDeclFloat2 = 1, kDeclFloat3 = 2, kDeclColor = 4, kDeclUnused = 17 };
enum DeclUsage : uint8_t { kUsagePosition = 0, kUsageTexCoord = 5, kUsageColor = 10 };
struct VertexElement {
  uint16_t stream;
  uint16_t offset;
  uint8_t type, method, usage, usageIndex;
};
inline constexpr VertexElement kDeclEnd = {0xFF, 0, kDeclUnused, 0, 0, 0};

class Device9;

// Reference-counted like every object of the layer: Release drops one
// reference and frees the object with the last.
class Unknown {
 public:
  void AddRef() { ++m_refs; }
  uint32_t Release();

 protected:
  virtual ~Unknown() = default;

 private:
  uint32_t m_refs = 1;
};

// A surface: the back buffer of a device or a system-memory copy of it.
class Surface9 : public Unknown {
 public:
  virtual HRESULT GetDesc(SurfaceDesc* desc) = 0;
  virtual HRESULT LockRect(LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// A one-level texture; lock gives the CPU copy, unlock sends it to the device.
class Texture9 : public Unknown {
 public:
  virtual HRESULT LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual HRESULT UnlockRect(uint32_t level) = 0;
  virtual HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
};

class VertexBuffer9 : public Unknown {
 public:
  virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HRESULT Unlock() = 0;
};

class VertexDeclaration9 : public Unknown {};

// The device: one render target with depth, the states and the draw calls.
class Device9 : public Unknown {
 public:
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT Reset(PresentParameters* params) = 0;
  virtual HRESULT Present(const Rect* src, const Rect* dst, SDL_Window* window, const void* dirty) = 0;
  virtual HRESULT GetDeviceCaps(Caps* caps) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                        uint32_t stencil) = 0;
  virtual HRESULT SetRenderState(RenderState state, uint32_t value) = 0;
  virtual HRESULT SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) = 0;
  virtual HRESULT SetTexture(uint32_t stage, Texture9* texture) = 0;
  virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                Pool pool, Texture9** out, void* shared) = 0;
  virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer9** out,
                                     void* shared) = 0;
  virtual HRESULT CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) = 0;
  virtual HRESULT SetVertexDeclaration(VertexDeclaration9* decl) = 0;
  virtual HRESULT SetStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) = 0;
  virtual HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual HRESULT SetViewport(const Viewport* viewport) = 0;
  virtual HRESULT SetScissorRect(const Rect* rect) = 0;
  virtual HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface9** out) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                              Surface9** out, void* shared) = 0;
  virtual HRESULT GetRenderTargetData(Surface9* target, Surface9* dest) = 0;
};

class Direct3D9 : public Unknown {
 public:
  virtual HRESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* caps) = 0;
  virtual HRESULT CreateDevice(uint32_t adapter, uint32_t deviceType, SDL_Window* focus, uint32_t behavior,
                               PresentParameters* params, Device9** out) = 0;
};

// A parameter of an effect; 0 names none.
using EffectHandle = int32_t;

// An effect: one program per pass, parameters by name. Values are kept
// until the pass begins (or CommitChanges), as a device would.
class Effect9 : public Unknown {
 public:
  virtual EffectHandle GetParameterByName(EffectHandle parent, const char* name) = 0;
  virtual HRESULT SetTexture(EffectHandle h, Texture9* texture) = 0;
  virtual HRESULT SetBool(EffectHandle h, bool value) = 0;
  virtual HRESULT SetFloat(EffectHandle h, float value) = 0;
  virtual HRESULT SetVector(EffectHandle h, const float value[4]) = 0;
  virtual HRESULT Begin(uint32_t* passes, uint32_t flags) = 0;
  virtual HRESULT BeginPass(uint32_t pass) = 0;
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT EndPass() = 0;
  virtual HRESULT End() = 0;
};

// The two entry points the libraries export, by their exported names.
using Direct3DCreate9Fn = Direct3D9* (*)(uint32_t sdkVersion);
using CreateEffectFn = HRESULT (*)(Device9* device, const void* data, uint32_t length, const void* defines,
                                   void* include, uint32_t flags, void* pool, Effect9** out, void** errors);

}  // namespace vortan::d3d9
