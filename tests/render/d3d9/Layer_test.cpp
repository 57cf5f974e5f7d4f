// The device and effect layer on its own: library names, effect texts, locks and read-back rules, under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "render/d3d9/D3D9Layer.h"
#include "render/d3d9/D3D9Loader.h"
#include "render/d3d9/D3D9Testing.h"

namespace vortan::testing {
namespace {

using namespace d3d9;

// Covers the loader by itself, with no device: the names a library answers to, the entry points it
// exports and the list of libraries counted as present. That list outlives the test, so it is
// reset at both ends.
TEST(D3D9Loader, NamesAnswerWithoutRegardToCase) {
  ResetPresentLibraries();
  void* device = LoadD3DLibrary("D3D9.DLL");
  ASSERT_NE(device, nullptr);
  EXPECT_NE(FindD3DEntry(device, "Direct3DCreate9"), nullptr);
  // Each library answers for its own entry points only, so the effect compiler is not found
  // through the device library.
  EXPECT_EQ(FindD3DEntry(device, "D3DXCreateEffect"), nullptr);
  void* effects = LoadD3DLibrary("D3DX9_43.dll");
  ASSERT_NE(effects, nullptr);
  EXPECT_NE(FindD3DEntry(effects, "D3DXCreateEffect"), nullptr);
  // Only the names on the present list load, and never anything else.
  for (const char* absent : {"D3DX9_42.dll", "d3d9.so", "D3DX9_43.dll.bak", "", "../d3d9.dll"}) {
    EXPECT_EQ(LoadD3DLibrary(absent), nullptr) << absent;
  }
  // Setting the list replaces it rather than adding to it: D3D9.DLL, which loaded above, now gives
  // null.
  SetPresentLibraries({"d3dx9_42.dll"});
  EXPECT_NE(LoadD3DLibrary("D3DX9_42.DLL"), nullptr);
  EXPECT_EQ(LoadD3DLibrary("D3D9.DLL"), nullptr);
  ResetPresentLibraries();
}

class D3D9Layer : public ::testing::Test {
 protected:
  // Builds a new device for each test. A failed ASSERT here skips the test body, but TearDown
  // still runs.
  void SetUp() override {
    // Nothing here shuts the video subsystem down again, so a later test may find it already
    // running.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    ResetFaults();
    ResetPresentLibraries();
    auto create = reinterpret_cast<Direct3DCreate9Fn>(FindD3DEntry(LoadD3DLibrary("d3d9.dll"), "Direct3DCreate9"));
    createEffect = reinterpret_cast<CreateEffectFn>(FindD3DEntry(LoadD3DLibrary("d3dx9_43.dll"), "D3DXCreateEffect"));
    ASSERT_EQ(create(31), nullptr);  // another SDK version is refused
    d3d = create(kSdkVersion);
    ASSERT_NE(d3d, nullptr);
    // The read-back test relies on this 8 x 4 size for its viewport and its surfaces.
    params.backBufferWidth = 8;
    params.backBufferHeight = 4;
    params.backBufferFormat = kFmtX8R8G8B8;
    params.backBufferCount = 1;
    // The automatic depth buffer is what allows a Clear with kClearZBuffer.
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = kFmtD16;
    ASSERT_EQ(d3d->CreateDevice(0, kDeviceTypeHal, nullptr, kCreateHardwareVertexProcessing, &params, &device), kOk);
  }
  void TearDown() override {
    // The null checks cover a SetUp that stopped early; the device goes before the object that
    // created it.
    if (device) device->Release();
    if (d3d) d3d->Release();
    // A fault set by one test, such as a lowered shader version, must not reach the next.
    ResetFaults();
  }
  // Passes the text with its length, so an empty string arrives as size 0. On success the caller
  // must release the effect.
  HRESULT Effect(const std::string& text, Effect9** out) {
    return createEffect(device, text.data(), uint32_t(text.size()), nullptr, nullptr, 0, nullptr, out, nullptr);
  }

  Direct3D9* d3d = nullptr;
  Device9* device = nullptr;
  CreateEffectFn createEffect = nullptr;
  PresentParameters params;
};

// Shared vertex section: directives go in front of it and a fragment section after it. Used alone
// it is the case without a fragment section.
const char* const kVertex =
    "@vertex\nattribute vec3 aPos;\nuniform vec4 vProjection;\n"
    "void main() { gl_Position = vec4(aPos.xy * vProjection.xy + vProjection.zw, 0.0, 1.0); }\n";

TEST_F(D3D9Layer, EffectTextsAreCheckedAndTheirParametersFound) {
  Effect9* fx = nullptr;
  const std::string good = std::string("@model 2\n@sampler gTex 1\n") + kVertex +
                           "@fragment\nuniform sampler2D gTex;\nuniform bool bUnused;\n"
                           "void main() { gl_FragColor = texture2D(gTex, vec2(0.5)); }\n";
  ASSERT_EQ(Effect(good, &fx), kOk);
  // Handle 0 means that no such parameter exists, so found parameters are compared against it.
  EXPECT_NE(fx->GetParameterByName(0, "vProjection"), 0);
  EXPECT_NE(fx->GetParameterByName(0, "gTex"), 0);
  // Declared but unused by the compiler: still a parameter, as in the text.
  EXPECT_NE(fx->GetParameterByName(0, "bUnused"), 0);
  EXPECT_EQ(fx->GetParameterByName(0, "fMissing"), 0);
  // A texture parameter takes no vector, a vector no texture.
  const float v[4] = {1, 1, 0, 0};
  EXPECT_EQ(fx->SetVector(fx->GetParameterByName(0, "gTex"), v), kErrInvalidCall);
  EXPECT_EQ(fx->SetTexture(fx->GetParameterByName(0, "vProjection"), nullptr), kErrInvalidCall);
  EXPECT_EQ(fx->SetVector(0, v), kErrInvalidCall);
  uint32_t passes = 0;
  EXPECT_EQ(fx->BeginPass(0), kErrInvalidCall);  // before Begin
  ASSERT_EQ(fx->Begin(&passes, 0), kOk);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(fx->BeginPass(0), kOk);
  EXPECT_EQ(fx->EndPass(), kOk);
  EXPECT_EQ(fx->End(), kOk);
  fx->Release();

  struct Case {
    std::string text;
    const char* why;
  };
  // The model 3 text is otherwise complete, so only the version check can refuse it.
  const Case bad[] = {
      {std::string("@model 3\n") + kVertex + "@fragment\nvoid main() { gl_FragColor = vec4(1.0); }\n",
       "needs more than the adapter's model 2"},
      {kVertex, "no fragment section"},
      {std::string("@technique main\n") + kVertex + "@fragment\nvoid main() {}\n", "unknown directive"},
      {std::string(kVertex) + "@fragment\nvoid main() { gl_FragColor = nothing; }\n", "does not compile"},
      {"", "empty"},
  };
  // The low 16 bits, 0x0200, read as version 2.0, which puts "@model 3" out of reach.
  Faults().pixelShaderVersion = 0xFFFF0200u;
  for (const Case& c : bad) {
    // A non-null marker shows that a failed creation itself writes null to the output. It is never
    // dereferenced.
    fx = reinterpret_cast<Effect9*>(1);
    EXPECT_EQ(Effect(c.text, &fx), kErrInvalidCall) << c.why;
    EXPECT_EQ(fx, nullptr) << c.why;
  }
}

TEST_F(D3D9Layer, LocksStayInsideTheirResources) {
  Texture9* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, &tex, nullptr), kOk);
  LockedRect locked;
  // The texture is 4 x 2, and each rectangle breaks one rule: right edge 5 is past 4, left is -1,
  // left and right are both 2 so the width is zero, and bottom 3 is past 2.
  for (const Rect& r : {Rect{0, 0, 5, 2}, Rect{-1, 0, 2, 2}, Rect{2, 1, 2, 2}, Rect{0, 1, 4, 3}}) {
    EXPECT_EQ(tex->LockRect(0, &locked, &r, 0), kErrInvalidCall) << r.left << "," << r.top << "," << r.right;
  }
  // Right and bottom are exclusive, so bottom 2 on a texture 2 high is still inside.
  const Rect inner{1, 1, 3, 2};
  ASSERT_EQ(tex->LockRect(0, &locked, &inner, 0), kOk);
  // The pitch is that of the whole row, 4 texels of 4 bytes, not the 8 bytes of the locked part.
  EXPECT_EQ(locked.pitch, 16);
  EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), kErrInvalidCall);  // already locked
  EXPECT_EQ(tex->UnlockRect(0), kOk);
  EXPECT_EQ(tex->UnlockRect(0), kErrInvalidCall);
  // The count covers one lock: the next call fails, and the one after it succeeds because the
  // failure left nothing locked.
  Faults().failLocks = 1;
  EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), kErrInvalidCall);
  EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), kOk);
  tex->UnlockRect(0);
  tex->Release();
  // Formats the layer has no texture for are refused.
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, kFmtX8R8G8B8, kPoolManaged, &tex, nullptr), kErrInvalidCall);
  EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, kFmtL8, kPoolManaged, &tex, nullptr), kErrInvalidCall);

  VertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, kUsageWriteOnly, 0, kPoolManaged, &vb, nullptr), kOk);
  void* data = nullptr;
  // 32 + 64 = 96 runs past the 64 bytes; below, 32 + 32 ends exactly at the limit and is allowed.
  EXPECT_EQ(vb->Lock(32, 64, &data, 0), kErrInvalidCall);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(vb->Lock(32, 32, &data, 0), kOk);
  EXPECT_EQ(vb->Unlock(), kOk);
  vb->Release();
}

// The back buffer is cleared to a colour and read back through a
// system-memory copy of the same size, top row first.
TEST_F(D3D9Layer, RenderTargetDataIsTopDownAndSizeChecked) {
  ASSERT_EQ(device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0x00102030, 1.0f, 0), kOk);
  // Clear stays within the viewport, so the second clear paints only row 0 red and leaves rows 1
  // to 3 in the first colour.
  const Viewport top{0, 0, 8, 1, 0, 1};
  device->SetViewport(&top);
  ASSERT_EQ(device->Clear(0, nullptr, kClearTarget, 0x00FF0000, 1.0f, 0), kOk);
  Surface9* back = nullptr;
  Surface9* copy = nullptr;
  Surface9* small = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, 0, &back), kOk);
  LockedRect locked;
  // The back buffer refuses a direct lock, which is why the pixels go through a copy.
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), kErrInvalidCall);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, kFmtX8R8G8B8, kPoolSystemMem, &copy, nullptr), kOk);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, kFmtX8R8G8B8, kPoolSystemMem, &small, nullptr), kOk);
  // The heights match, so the width of 4 against 8 is enough for a refusal.
  EXPECT_EQ(device->GetRenderTargetData(back, small), kErrInvalidCall);
  ASSERT_EQ(device->GetRenderTargetData(back, copy), kOk);
  ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), kOk);
  const uint8_t* row0 = static_cast<const uint8_t*>(locked.bits);
  // Rows are stepped by the pitch, since a row may be longer than its pixels.
  const uint8_t* row1 = row0 + locked.pitch;
  EXPECT_EQ(row0[0], 0x00);  // blue, green, red of the top row
  EXPECT_EQ(row0[2], 0xFF);
  // 0x00102030 lies in memory lowest byte first: blue 0x30, green 0x20, red 0x10.
  EXPECT_EQ(row1[0], 0x30);
  EXPECT_EQ(row1[1], 0x20);
  EXPECT_EQ(row1[2], 0x10);
  copy->UnlockRect();
  copy->Release();
  small->Release();
  back->Release();
}

// Walks the whole cycle: the present that loses the device fails, later presents keep failing, and
// only Reset makes the device usable again.
TEST_F(D3D9Layer, LostDeviceNeedsAReset) {
  Faults().loseDeviceAtNextPresent = true;
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kErrDeviceLost);
  // The answer is "not reset" rather than "lost", which tells the caller that Reset may be tried
  // now.
  EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kErrDeviceLost);
  ASSERT_EQ(device->Reset(&params), kOk);
  EXPECT_EQ(device->TestCooperativeLevel(), kOk);
  // Succeeds because the fault fires once and does not outlast the reset.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), kOk);
  EXPECT_STREQ(ErrorName(kErrDeviceLost), "D3DERR_DEVICELOST");
}

}  // namespace
}  // namespace vortan::testing
