// Direct3D 9 back end: library loading, device start-up, effects, the flush, frames, lost devices and read-back.
#include "render/draw/D3D9Backend.h"

#ifdef VORTAN_D3D9_LAYER

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "framework/core/MessageBox.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CResRef.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/TextResource.h"
#include "render/d3d9/D3D9Loader.h"

namespace vortan {

using namespace d3d9;

namespace {

// Recorded draw batches are turned into Direct3D 9 calls here. D3D9Init loads the libraries and
// creates the device, vertex buffer, declaration and effects; a frame then runs BeginFlush,
// ApplyBatch for its batches, EndFlush and Present. ApplyBatch sends mostly the state marked as
// changed, so the remembered texture size and sampler values must match what the effect and device
// hold, and SetScreenSize clears them after a device reset. Between flushes the vertex buffer is
// kept locked, with m_vertexData as the sign of it, and it must be unlocked before drawing or
// resetting.
constexpr int32_t kEffectResourceType = 1029;

// Effect names by slot: shader model 2, then 3 and above.
const char* const kEffectNames[D3D9Backend::kEffectCount][2] = {
    {"dxdraw2", "dxdraw"},     {"dxtone2", "dxtone"},     {"dxsofte2", "dxsoften"},
    {"dxyuv2", "dxyuv"},       {"dxyuvgr2", "dxyuvgry"},  {"dxsprit2", "dxsprite"},
    {"dxfont2", "dxfont"},     {"dxselec2", "dxselect"},  {"dxseam2", "dxseam"}};

// D3D9LoadEffect stores the handle of name i at index i, and ApplyBatch reads it back by
// enumerator, so this order must match the parameter enum.
const char* const kParamNames[D3D9Backend::kParamCount] = {
    "gDiffuseTexture", "gAlphaTexture", "bAlphaTextureExists", "vProjection", "vTexCoordScale",
    "vColorTone",      "fSpriteBlurAmount", "fScreenHeight",   "bHalfTexelOffset"};

// Blend codes of the state word to the device's factors.
const uint32_t kBlendFactors[10] = {kBlendZero,         kBlendOne,         kBlendDestColor, kBlendSrcColor,
                                    kBlendInvDestColor, kBlendInvSrcColor, kBlendSrcAlpha,  kBlendInvSrcAlpha,
                                    kBlendDestAlpha,    kBlendInvDestAlpha};
// Indexed by the state word's primitive field; the count formula in ApplyBatch assumes the same
// order.
const PrimitiveType kPrimitives[4] = {kPointList, kLineList, kTriangleList, kTriangleStrip};

// The tone vectors the OpenGL programs also receive; tone fields 3 and up
// name programs without a tone.
void ToneVector(uint32_t tone, float out[4]) {
  static const float kTones[3][4] = {{1, 1, 1, 0}, {1, 1, 1, 1}, {1.2f, 1.0f, 0.8f, 1.0f}};
  // A tone of 3 or more falls back to row 0 instead of reading past the table.
  std::memcpy(out, kTones[tone < 3 ? tone : 0], sizeof(float) * 4);
}

// The vertex as the declaration below reads it.
struct DeviceVertex {
  float x, y, z;
  // Blue comes first because a Direct3D colour is a 32-bit ARGB value, stored low byte first.
  uint8_t b, g, r, a;
  float u, v, refU, refV;
};
// Three floats, four colour bytes and four floats make 12 + 4 + 16 = 32 bytes. A change here must
// also be made in kVertexBytes and the declaration offsets.
static_assert(sizeof(DeviceVertex) == D3D9Backend::kVertexBytes);
static_assert(offsetof(DeviceVertex, b) == 12 && offsetof(DeviceVertex, u) == 16 && offsetof(DeviceVertex, refU) == 24);

const VertexElement kDeclaration[] = {{0, 0, kDeclFloat3, 0, kUsagePosition, 0},
                                      {0, 12, kDeclColor, 0, kUsageColor, 0},
                                      {0, 16, kDeclFloat2, 0, kUsageTexCoord, 0},
                                      {0, 24, kDeclFloat2, 0, kUsageTexCoord, 1},
                                      kDeclEnd};

// Null selects EffectTextDefault.
ShaderTextSource g_effectSource = nullptr;

bool EffectTextDefault(const char* name, std::string& text) {
  CResource* res = dimmFindResource(CResRef(name), kEffectResourceType, false);
  // The resource wins; the folder is tried only when the resource is missing or cannot be read.
  return (res && ReadResourceText(res, text)) || ShaderTextFromFolder(name, text);
}

}  // namespace

// The source is consulted each time an effect is created, so a change shows at the next load or
// device reset, not in effects already built.
void SetEffectTextSource(ShaderTextSource source) { g_effectSource = source; }

// A back end destroyed at process exit after the video subsystem closed
// leaves its device alone: no GL context could be made current for it.
D3D9Backend::~D3D9Backend() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) ReleaseResources();
}

void D3D9Backend::LogFailure(HRESULT hr) {
  LogError("Error: %s error description: %s\n", ErrorName(hr), ErrorDescription(hr));
}

bool D3D9Backend::D3D9Init(SDL_Window* window) {
  // A second start-up replaces the first device rather than leaking it.
  ReleaseResources();
  m_effectLibraryName.clear();
  m_window = window;
  m_d3dLibrary = LoadD3DLibrary("D3D9.DLL");
  if (!m_d3dLibrary) {
    LogError("Direct3D: D3D9.DLL is not on this machine");
    return false;
  }
  // The newest effect library that exports the effect compiler wins.
  for (int n = 50; n >= 1 && !m_createEffect; --n) {
    char name[32];
    // Two digits are printed, so the names run from D3DX9_50.dll down to D3DX9_01.dll. The loop
    // also depends on ReleaseResources having nulled m_createEffect; otherwise a second start-up
    // would skip the search.
    std::snprintf(name, sizeof name, "D3DX9_%02d.dll", n);
    void* lib = LoadD3DLibrary(name);
    if (!lib) continue;
    if (void* entry = FindD3DEntry(lib, "D3DXCreateEffect")) {
      m_effectLibrary = lib;
      m_effectLibraryName = name;
      m_createEffect = reinterpret_cast<CreateEffectFn>(entry);
    } else {
      FreeD3DLibrary(lib);
    }
  }
  auto create = reinterpret_cast<Direct3DCreate9Fn>(FindD3DEntry(m_d3dLibrary, "Direct3DCreate9"));
  if (!create) {
    LogError("Direct3D: D3D9.DLL has no Direct3DCreate9");
    return false;
  }
  m_d3d = create(kSdkVersion);
  if (!m_d3d) {
    LogError("Direct3D: the Direct3D object could not be created");
    return false;
  }
  m_params = PresentParameters();
  m_params.backBufferWidth = 800;
  m_params.backBufferHeight = 600;
  m_params.backBufferFormat = kFmtX8R8G8B8;
  m_params.backBufferCount = 3;
  m_params.swapEffect = kSwapEffectDiscard;
  m_params.deviceWindow = window;
  m_params.windowed = true;
  m_params.enableAutoDepthStencil = true;
  m_params.autoDepthStencilFormat = kFmtD16;
  m_params.presentationInterval = 0;
  HRESULT hr = m_d3d->CreateDevice(0, kDeviceTypeHal, window, kCreateHardwareVertexProcessing, &m_params, &m_device);
  if (Failed(hr)) {
    // Software vertex processing is the second chance for a device that refuses the hardware kind.
    hr = m_d3d->CreateDevice(0, kDeviceTypeHal, window, kCreateSoftwareVertexProcessing, &m_params, &m_device);
  }
  if (Failed(hr) || !m_device) {
    ShowMessageBox("", "Unable to create D3D Device! Game will exit!");
    if (m_device) m_device->Release();
    m_device = nullptr;
    return false;
  }
  SetOptionString("Graphics", "version", "DirectX 9.0c");
  // ReleaseResources has already released these textures; this drops the empty entries.
  m_textures.clear();
  // The recorder clears its slot table and creates the streaming textures
  // with the white corner once this returns.
  hr = m_device->CreateVertexBuffer(kVertexBufferBytes, kUsageWriteOnly, 0, kPoolManaged, &m_vertexBuffer, nullptr);
  // Not fatal: LockVertices and ApplyBatch test for a missing buffer, so start-up continues but
  // batches are not drawn.
  if (Failed(hr)) LogFailure(hr);
  CreateDeclaration();
  D3D9LoadEffects();
  SetRenderDefaults();
  ResetSamplerCache();
  m_effect = 0;
  // No real texture has size -1, so the first textured batch sends its scale.
  m_lastTexW = m_lastTexH = -1;
  m_needReset = false;
  m_stateLost = false;
  // A width of 0 means no viewport has been set yet; ApplyBatch and SetScreenSize both test for
  // that.
  m_viewport = d3d9::Viewport{0, 0, 0, 0, 0.0f, 1.0f};
  m_hasScissor = false;
  LockVertices();
  return true;
}

// Also called after a device reset, hence the release of the previous declaration.
void D3D9Backend::CreateDeclaration() {
  if (m_declaration) m_declaration->Release();
  m_declaration = nullptr;
  HRESULT hr = m_device->CreateVertexDeclaration(kDeclaration, &m_declaration);
  if (Failed(hr)) LogFailure(hr);
  else m_device->SetVertexDeclaration(m_declaration);
}

void D3D9Backend::SetRenderDefaults() {
  m_device->SetRenderState(kRsCullMode, kCullNone);
  m_device->SetRenderState(kRsZEnable, 1);
  m_device->SetRenderState(kRsZWriteEnable, 1);
  // Each depth test passes, so draw order alone decides what ends up on top.
  m_device->SetRenderState(kRsZFunc, kCmpAlways);
  m_device->SetRenderState(kRsScissorTestEnable, 0);
}

void D3D9Backend::ResetSamplerCache() {
  for (auto& sampler : m_samplerCache) {
    // -1 marks a value as unknown, which makes the next D3D9SetSamplerStates call send it.
    for (int32_t& v : sampler) v = -1;
  }
}

void D3D9Backend::LockVertices() {
  // Cleared first so that a failed lock leaves null, which other methods take to mean there is
  // nothing to unlock.
  m_vertexData = nullptr;
  if (!m_vertexBuffer) return;
  void* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer.
  HRESULT hr = m_vertexBuffer->Lock(0, 0, &data, 0);
  if (Failed(hr)) LogFailure(hr);
  else m_vertexData = static_cast<uint8_t*>(data);
}

void D3D9Backend::D3D9LoadEffects() {
  Caps caps;
  m_device->GetDeviceCaps(&caps);
  // The second byte is the major version: 0x0200 gives 2 and picks the first column of
  // kEffectNames, 0x0300 the second.
  const uint32_t major = (caps.pixelShaderVersion >> 8) & 0xFF;
  if (major < 2) {
    ShowMessageBox(ApplicationName(), "This game requires at least shader model 2 to run.  Exiting.\n");
    ExitProgram(1);
  }
  const int column = major == 2 ? 0 : 1;
  for (int32_t slot = 0; slot < kEffectCount; ++slot) {
    if (!D3D9LoadEffect(slot, kEffectNames[slot][column])) {
      ShowMessageBox(ApplicationName(), "Could not compile DirectX shaders.\n");
      ExitProgram(1);
    }
  }
}

bool D3D9Backend::D3D9LoadEffect(int32_t slot, const char* name) {
  Effect9* effect = D3D9CreateEffect(name);
  // The old effect is released only after the new one exists, so a failure leaves the slot as it
  // was.
  if (!effect) return false;
  EffectSlot& e = m_effects[slot];
  if (e.effect) e.effect->Release();
  e.effect = effect;
  // Handles belong to this one effect and must be fetched again whenever it is replaced. A name
  // the effect lacks gives 0, which ApplyBatch tests before setting it.
  for (int i = 0; i < kParamCount; ++i) e.handle[i] = effect->GetParameterByName(0, kParamNames[i]);
  return true;
}

// The caller owns the returned effect and must release it; null means the reason has been logged.
Effect9* D3D9Backend::D3D9CreateEffect(const char* name) {
  if (!m_createEffect) {
    LogError("Direct3D: no effect library to build %s with", name);
    return nullptr;
  }
  std::string text;
  ShaderTextSource source = g_effectSource ? g_effectSource : EffectTextDefault;
  if (!source(name, text)) {
    LogError("Direct3D: the effect text %s is missing", name);
    return nullptr;
  }
  Effect9* effect = nullptr;
  HRESULT hr = m_createEffect(m_device, text.data(), uint32_t(text.size()), nullptr, nullptr, 0, nullptr, &effect,
                              nullptr);
  if (Failed(hr)) {
    LogError("Direct3D: the effect %s could not be created", name);
    return nullptr;
  }
  return effect;
}

void D3D9Backend::D3D9ReleaseEffects() {
  for (EffectSlot& e : m_effects) {
    if (e.effect) e.effect->Release();
    // Handles are cleared with the effect, so none outlives the object it came from.
    e = EffectSlot();
  }
}

void D3D9Backend::D3D9SetSamplerStates(uint32_t sampler, const DrawTextureSlot& slot) {
  if (sampler > 1) return;
  // Any wrap code other than 0x2901 clamps, and any filter code other than 0x2601 samples the
  // nearest point.
  const int32_t address = slot.wrap == 0x2901 ? int32_t(kAddressWrap) : int32_t(kAddressClamp);
  const int32_t filter = slot.filter == 0x2601 ? int32_t(kFilterLinear) : int32_t(kFilterPoint);
  const SamplerState states[4] = {kSampAddressU, kSampAddressV, kSampMagFilter, kSampMinFilter};
  const int32_t values[4] = {address, address, filter, filter};
  for (int i = 0; i < 4; ++i) {
    // The cache holds only while sampler states are set through here; after a device reset it must
    // go through ResetSamplerCache.
    if (m_samplerCache[sampler][i] == values[i]) continue;
    m_samplerCache[sampler][i] = values[i];
    m_device->SetSamplerState(sampler, states[i], uint32_t(values[i]));
  }
}

void D3D9Backend::BeginFlush(const DrawFrameView&) {
  if (!m_device) return;
  // The device must not draw from a buffer that is still locked.
  if (m_vertexBuffer && m_vertexData) m_vertexBuffer->Unlock();
  m_vertexData = nullptr;
  // A scene stays open across several flushes until Present closes it, so it is begun only once
  // per frame.
  if (!m_inScene && !Failed(m_device->BeginScene())) m_inScene = true;
}

// The bits in changed say which fields of batch.state differ from what was last sent. A caller
// that leaves one out keeps the old device state.
void D3D9Backend::ApplyBatch(const DrawFrameView& frame, const DrawBatch& batch, uint32_t changed) {
  using namespace drawstate;
  if (!m_device) return;
  const uint32_t state = batch.state;
  if (changed & kScissorBit) m_device->SetRenderState(kRsScissorTestEnable, (state & kScissorBit) ? 1 : 0);
  if (changed & kBlendBit) m_device->SetRenderState(kRsAlphaBlendEnable, (state & kBlendBit) ? 1 : 0);
  if (changed & (kSrcMask | kDstMask)) {
    // Codes of 10 and above have no table entry and count as one.
    m_device->SetRenderState(kRsSrcBlend, SrcFactor(state) < 10 ? kBlendFactors[SrcFactor(state)] : kBlendOne);
    m_device->SetRenderState(kRsDestBlend, DstFactor(state) < 10 ? kBlendFactors[DstFactor(state)] : kBlendOne);
  }
  int32_t slotIndex = int32_t(drawstate::Program(state));
  // An unknown or unloaded program draws with slot 0; if that is empty as well, the batch is
  // dropped.
  if (slotIndex >= kEffectCount || !m_effects[slotIndex].effect) slotIndex = 0;
  EffectSlot& e = m_effects[slotIndex];
  Effect9* fx = e.effect;
  if (!fx) return;
  if (e.handle[fScreenHeight]) fx->SetFloat(e.handle[fScreenHeight], float(m_params.backBufferHeight));
  if (changed & kProgramMask) {
    m_effect = slotIndex;
    if (e.handle[fSpriteBlurAmount]) fx->SetFloat(e.handle[fSpriteBlurAmount], frame.spriteBlurAmount);
    // Projection, tone and texture live in each effect's own parameters, so a newly selected
    // effect may hold stale values and has to receive them again.
    changed |= kProjectionMask | kToneMask | kTextureMask;
    // Each effect keeps its own parameters: the new one has no size yet.
    m_lastTexW = m_lastTexH = -1;
  }
  if ((changed & kToneMask) && e.handle[vColorTone]) {
    float tone[4];
    ToneVector(Tone(state), tone);
    fx->SetVector(e.handle[vColorTone], tone);
  }
  if ((changed & kProjectionMask) && e.handle[vProjection]) {
    const DrawProjection& p = frame.projections[Projection(state)];
    const float v[4] = {p.sx, p.sy, p.ox, p.oy};
    fx->SetVector(e.handle[vProjection], v);
  }
  DrawTextureSlot& slot = frame.slots[Texture(state)];
  if (changed & kTextureMask) {
    TextureEntry* t = Entry(slot);
    if (t && t->main) {
      if ((slot.width != m_lastTexW || slot.height != m_lastTexH) && slot.width > 0 && slot.height > 0) {
        m_lastTexW = slot.width;
        m_lastTexH = slot.height;
        // Turns texel coordinates into the 0 to 1 range: a 256 by 128 texture gives 0.00390625 and
        // 0.0078125.
        const float scale[4] = {1.0f / float(slot.width), 1.0f / float(slot.height), 1, 1};
        if (e.handle[vTexCoordScale]) fx->SetVector(e.handle[vTexCoordScale], scale);
      }
      if (t->alpha) {
        if (e.handle[gAlphaTexture]) fx->SetTexture(e.handle[gAlphaTexture], t->alpha);
        if (e.handle[bAlphaTextureExists]) fx->SetBool(e.handle[bAlphaTextureExists], true);
        m_device->SetTexture(0, t->alpha);
        D3D9SetSamplerStates(1, slot);
      } else if (e.handle[bAlphaTextureExists]) {
        // Only the flag is switched off; the effect keeps the alpha texture it was last given.
        fx->SetBool(e.handle[bAlphaTextureExists], false);
      }
      if (e.handle[gDiffuseTexture]) fx->SetTexture(e.handle[gDiffuseTexture], t->main);
      m_device->SetTexture(0, t->main);
      D3D9SetSamplerStates(0, slot);
    } else {
      // A slot without an image (its creation failed) shows nothing of
      // another one that happened to be bound before.
      if (e.handle[gDiffuseTexture]) fx->SetTexture(e.handle[gDiffuseTexture], nullptr);
      if (e.handle[gAlphaTexture]) fx->SetTexture(e.handle[gAlphaTexture], nullptr);
      if (e.handle[bAlphaTextureExists]) fx->SetBool(e.handle[bAlphaTextureExists], false);
      m_device->SetTexture(0, nullptr);
    }
  }
  // Sent with each batch whatever the changed bits say, because it follows the slot's filter,
  // which is not part of the state word.
  if (e.handle[bHalfTexelOffset]) fx->SetBool(e.handle[bHalfTexelOffset], slot.filter == 0x2601);

  // A negative count is a request to clear the frame, not a draw.
  if (batch.count < 0) {
    // The device clears only inside its viewport; the frame's clear covers
    // the bars around a centred picture too.
    const d3d9::Viewport whole{0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    // With an 800 by 600 back buffer, a viewport of 600 by 600 at x 100 counts as narrowed; one
    // that was never set has width 0 and does not.
    const bool narrowed = m_viewport.width > 0 && (m_viewport.x != 0 || m_viewport.y != 0 ||
                                                  m_viewport.width != whole.width || m_viewport.height != whole.height);
    if (narrowed) m_device->SetViewport(&whole);
    m_device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0, 1.0f, 0);
    if (narrowed) m_device->SetViewport(&m_viewport);
    return;
  }
  if (batch.count == 0 || !m_vertexBuffer) return;
  const uint32_t primitive = Primitive(state);
  const uint32_t n = uint32_t(batch.count);
  // Leftover vertices are ignored: 7 vertices make 7 points, 3 lines, 2 list triangles or 5 strip
  // triangles. The strip case guards against unsigned wrap below 2.
  const uint32_t count = primitive == 0 ? n : primitive == 1 ? n / 2 : primitive == 2 ? n / 3 : (n >= 2 ? n - 2 : 0);
  if (count == 0) return;
  // The batch's vertices go to the device buffer in its own layout.
  void* data = nullptr;
  // Only this batch's range is locked: first 4 and 6 vertices give offset 128 and size 192 at 32
  // bytes each.
  HRESULT hr = m_vertexBuffer->Lock(uint32_t(batch.first) * kVertexBytes, n * kVertexBytes, &data, 0);
  // Leaving here is harmless to the pass protocol, since the effect has not begun yet.
  if (Failed(hr)) {
    LogFailure(hr);
    return;
  }
  auto* out = static_cast<DeviceVertex*>(data);
  for (uint32_t i = 0; i < n; ++i) {
    const DrawVertexRecord& v = frame.vertices[size_t(batch.first) + i];
    // Positions carry a constant depth of 0.5, inside the viewport's 0 to 1 range; layering comes
    // from batch order.
    out[i] = DeviceVertex{float(v.x), float(v.y), 0.5f, v.b, v.g, v.r, v.a,
                          float(v.u), float(v.v), float(v.refU), float(v.refV)};
  }
  m_vertexBuffer->Unlock();
  uint32_t passes = 0;
  // Effect parameters must be set before this point, because BeginPass is what sends them and no
  // CommitChanges follows.
  if (Failed(fx->Begin(&passes, 0))) return;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    fx->BeginPass(pass);
    // The stream offset stays 0 because DrawPrimitive already starts at batch.first, the same
    // index the lock offset was computed from.
    m_device->SetStreamSource(0, m_vertexBuffer, 0, kVertexBytes);
    hr = m_device->DrawPrimitive(kPrimitives[primitive], uint32_t(batch.first), count);
    if (Failed(hr)) LogFailure(hr);
    fx->EndPass();
  }
  fx->End();
}

// Locks the buffer again, so m_vertexData is a new pointer after each flush and the earlier one
// must not be kept.
void D3D9Backend::EndFlush() { LockVertices(); }

void D3D9Backend::Present() {
  if (!m_device) return;
  // The scene has to be closed before the frame is presented.
  if (m_inScene) m_device->EndScene();
  m_inScene = false;
  const HRESULT hr = m_device->Present(nullptr, nullptr, nullptr, nullptr);
  if (hr == kErrDeviceLost || (m_params.windowed && (hr == kErrInvalidDevice || hr == kErrInvalidCall))) {
    // Without this flag SetScreenSize would return early, since the size and mode passed to it are
    // the current ones.
    m_needReset = true;
    SetScreenSize(int32_t(m_params.backBufferWidth), int32_t(m_params.backBufferHeight), !m_params.windowed);
  }
  m_device->SetRenderState(kRsScissorTestEnable, 0);
}

void D3D9Backend::SetScreenSize(int32_t width, int32_t height, bool fullScreen) {
  if (!m_device || width <= 0 || height <= 0) return;
  // An unchanged size and mode cost nothing unless a reset is pending.
  if (uint32_t(width) == m_params.backBufferWidth && uint32_t(height) == m_params.backBufferHeight &&
      m_params.windowed == !fullScreen && !m_needReset)
    return;
  // Needed before Reset; LockVertices at the end takes a new lock. The buffer itself is in the
  // managed pool, which survives a device reset.
  if (m_vertexBuffer && m_vertexData) m_vertexBuffer->Unlock();
  m_vertexData = nullptr;
  m_params.backBufferWidth = uint32_t(width);
  m_params.backBufferHeight = uint32_t(height);
  m_params.windowed = !fullScreen;
  // Effects are released before the reset and built again from their texts after it, so all effect
  // pointers and handles change here.
  D3D9ReleaseEffects();
  const HRESULT hr = m_device->Reset(&m_params);
  if (Failed(hr)) {
    LogError("Direct3D: the device reset to %u x %u (%s) failed", m_params.backBufferWidth,
             m_params.backBufferHeight, fullScreen ? "full screen" : "windowed");
    LogFailure(hr);
  }
  // A reset ends any open scene, so the next BeginFlush must begin a new one.
  m_inScene = false;
  D3D9LoadEffects();
  SetRenderDefaults();
  CreateDeclaration();
  // The device forgot every state: the next batch must send them all.
  m_effect = 0;
  m_lastTexW = m_lastTexH = -1;
  ResetSamplerCache();
  // The viewport and scissor the frame uses are the caller's; a reset
  // device holds neither. Whoever changes the size sets new ones next.
  if (m_viewport.width > 0 && m_viewport.y + m_viewport.height <= m_params.backBufferHeight &&
      m_viewport.x + m_viewport.width <= m_params.backBufferWidth)
    m_device->SetViewport(&m_viewport);
  // Skipped until Scissor has been called once, as m_scissor holds nothing useful before that.
  if (m_hasScissor) m_device->SetScissorRect(&m_scissor);
  m_needReset = false;
  // The recorder must send every state again before the next draw.
  m_stateLost = true;
  LockVertices();
}

bool D3D9Backend::IsDeviceReady() { return m_device && !Failed(m_device->TestCooperativeLevel()); }

// Children go before the device and the device before the Direct3D object. Pointers are nulled
// along the way, so a repeated call, as from D3D9Init and later the destructor, finds nothing left
// to release.
void D3D9Backend::ReleaseResources() {
  for (TextureEntry& t : m_textures) {
    if (t.main) t.main->Release();
    if (t.alpha) t.alpha->Release();
    t = TextureEntry();
  }
  if (m_vertexBuffer) {
    if (m_vertexData) m_vertexBuffer->Unlock();
    m_vertexBuffer->Release();
  }
  m_vertexBuffer = nullptr;
  m_vertexData = nullptr;
  if (m_declaration) m_declaration->Release();
  m_declaration = nullptr;
  D3D9ReleaseEffects();
  if (m_device) {
    // The device's stages and stream hold references of their own.
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetVertexDeclaration(nullptr);
    m_device->Release();
  }
  m_device = nullptr;
  if (m_d3d) m_d3d->Release();
  m_d3d = nullptr;
  // Makes the next D3D9Init search for an effect library again.
  m_createEffect = nullptr;
  m_inScene = false;
}

// The back buffer is copied to a system memory surface, which can then be locked. Each step runs
// only if the earlier ones succeeded, so hr ends up with the first failure. The buffer must hold w
// * h * 4 bytes.
bool D3D9Backend::ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer) {
  if (!m_device || !buffer) return false;
  Surface9* back = nullptr;
  Surface9* copy = nullptr;
  SurfaceDesc desc;
  HRESULT hr = m_device->GetBackBuffer(0, 0, 0, &back);
  if (!Failed(hr)) hr = back->GetDesc(&desc);
  if (!Failed(hr)) hr = m_device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolSystemMem,
                                                              &copy, nullptr);
  if (!Failed(hr)) hr = m_device->GetRenderTargetData(back, copy);
  LockedRect locked;
  const int32_t H = int32_t(desc.height);
  // Flips the rows: with H 600, y 10 and h 20 the rectangle spans rows 570 to 590.
  const Rect rect{x, H - y - h, x + w, H - y};
  if (!Failed(hr)) hr = copy->LockRect(&locked, &rect, 0);
  if (!Failed(hr)) {
    auto* out = static_cast<uint8_t*>(buffer);
    // Locked rows run top-down; the caller's rows bottom-up, as R, G, B, A.
    for (int32_t i = 0; i < h; ++i) {
      const uint8_t* src = static_cast<const uint8_t*>(locked.bits) + size_t(i) * size_t(locked.pitch);
      // The top locked row goes to the last output row: for h 20, row 0 is written to row 19.
      uint8_t* dst = out + size_t(h - 1 - i) * size_t(w) * 4;
      for (int32_t px = 0; px < w; ++px) {
        // Source pixels are stored blue, green, red, so the first and third bytes change places.
        dst[px * 4 + 0] = src[px * 4 + 2];
        dst[px * 4 + 1] = src[px * 4 + 1];
        dst[px * 4 + 2] = src[px * 4 + 0];
        dst[px * 4 + 3] = 0xFF;  // the back buffer has no alpha
      }
    }
    copy->UnlockRect();
  } else {
    LogFailure(hr);
  }
  // Reached on failure too; whatever was obtained before the failing step is released here.
  if (copy) copy->Release();
  if (back) back->Release();
  return !Failed(hr);
}

// The draw interface's viewport counts rows from the bottom, as its scissor
// does; the device counts them from the top.
void D3D9Backend::Viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  // With a back buffer 600 high, y 40 and h 500 give a top of 60.
  const int32_t top = int32_t(m_params.backBufferHeight) - y - h;
  // Negative values are refused before the casts to unsigned, which would turn them into huge
  // ones. The previous viewport then stays in force.
  if (!m_device || x < 0 || top < 0 || w < 0 || h < 0) return;
  const d3d9::Viewport v{uint32_t(x), uint32_t(top), uint32_t(w), uint32_t(h), 0.0f, 1.0f};
  // Remembered so that ApplyBatch can restore it after a full clear and SetScreenSize after a
  // reset.
  m_viewport = v;
  m_device->SetViewport(&v);
}

void D3D9Backend::Scissor(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!m_device) return;
  const int32_t H = int32_t(m_params.backBufferHeight);
  // With H 600, y 100 and h 200 the rectangle runs from row 300 to row 500. Unlike Viewport,
  // nothing is range-checked here.
  const Rect r{x, H - y - h, x + w, H - y};
  // Kept for SetScreenSize, which hands it to the device again after a reset.
  m_scissor = r;
  m_hasScissor = true;
  m_device->SetScissorRect(&r);
}

}  // namespace vortan

#endif  // VORTAN_D3D9_LAYER
