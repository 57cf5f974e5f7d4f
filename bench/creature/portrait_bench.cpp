// Six party portraits drawn with their frames, shades, state icons and action icons, against the six portrait bitmap draws alone.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/resources/CResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Shapes.h"
#include "render/image/CVidBitmap.h"

namespace {

// Times six party portraits drawn with all their decorations against the same six bitmaps drawn
// alone. The pictures and icon cells are assembled as file images in memory and registered under
// resource names, so no art files are needed. Each benchmark opens a hidden GL window first, then
// builds the party, and ends every iteration by flushing the draw recorder and waiting for GL. If
// the window cannot be opened, the run is skipped with an error.
constexpr int kPortraits = 6;
constexpr int kIcons = 8;  // state icons per portrait: two rows of four on a 38-pixel image
constexpr int kW = 38, kH = 60;
constexpr int32_t kTypeBmp = 1, kTypeBam = 1000;

// Appends the low n bytes of v, lowest first: Put(b, 54, 4) adds 54, 0, 0, 0.
void Put(std::vector<uint8_t>& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A 24-bit portrait of one colour.
std::vector<uint8_t> Portrait(uint32_t bgr) {
  // Bitmap rows are padded to a multiple of four bytes: 38 pixels take 114 bytes, rounded up to
  // 116, so each row ends with two zero bytes.
  const int pitch = (kW * 3 + 3) & ~3;
  std::vector<uint8_t> b = {'B', 'M'};
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header. The file
  // size comes to 54 + 116 * 60 = 7014.
  Put(b, 54 + pitch * kH, 4), Put(b, 0, 4), Put(b, 54, 4);
  Put(b, 40, 4), Put(b, kW, 4), Put(b, kH, 4), Put(b, 1, 2), Put(b, 24, 2);
  for (int i = 0; i < 6; ++i) Put(b, i == 1 ? pitch * kH : 0, 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) Put(b, bgr, 3);
    for (int x = kW * 3; x < pitch; ++x) b.push_back(0);
  }
  return b;
}

// A cell of `cycles` sequences sharing one uncompressed w x h frame.
std::vector<uint8_t> Cell(int cycles, int w, int h, uint8_t index) {
  // Each offset is the end of the block before it, so the Put calls below must keep this order and
  // these sizes. With two cycles the palette is at 44, the lookup table at 1068 and the pixels at
  // 1070.
  const uint32_t framesAt = 24, paletteAt = framesAt + 12 + 4 * uint32_t(cycles), lookupAt = paletteAt + 1024,
                 dataAt = lookupAt + 2;
  std::vector<uint8_t> b = {'B', 'A', 'M', ' ', 'V', '1', ' ', ' '};
  Put(b, 1, 2), Put(b, uint32_t(cycles), 1), Put(b, 0, 1), Put(b, framesAt, 4), Put(b, paletteAt, 4),
      Put(b, lookupAt, 4);
  // The frame's centre is half its size, and the top bit set in the data offset marks the pixels
  // as uncompressed.
  Put(b, uint32_t(w), 2), Put(b, uint32_t(h), 2), Put(b, uint32_t(w / 2), 2), Put(b, uint32_t(h / 2), 2),
      Put(b, dataAt | 0x80000000u, 4);
  // Each cycle has one frame and starts at lookup entry 0, so all cycle numbers show the same
  // picture.
  for (int c = 0; c < cycles; ++c) Put(b, 1, 2), Put(b, 0, 2);
  for (uint32_t i = 0; i < 256; ++i) Put(b, i | (255 - i) << 8 | (i ^ 0x55) << 16, 4);
  Put(b, 0, 2);
  b.insert(b.end(), size_t(w) * size_t(h), index);
  return b;
}

void Register(const char* name, int32_t type, const std::vector<uint8_t>& bytes) {
  if (CResource* r = dimmFindResource(CResRef(name), type, true))
    dimmAttachData(r, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false, true);
}

// Open stops at the first step that fails, and the destructor releases only what was created, the
// context before its window. It therefore also cleans up after a failed Open.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) return false;
    vortan::SetShaderFolder(VORTAN_SHADER_DIR);
    vortan::SetShaderTextSource(vortan::ShaderTextFromFolder);
    if (!vortan::drawapi::Init(window)) return false;
    DrawViewport(0, 0, 1024, 768);
    DrawOrtho(0, 1024, 768, 0, 0);
    return true;
  }
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

// Six wounded party members, each with eight state icons, attacking with
// the fist (the action icon), selected (the frame).
struct Party {
  Party() {
    static const char* const kNames[kPortraits] = {"BPORT0", "BPORT1", "BPORT2", "BPORT3", "BPORT4", "BPORT5"};
    for (int i = 0; i < kPortraits; ++i) {
      // The pictures stay owned by the party. When the outer vector grows, the inner ones are
      // moved, so the buffers already registered keep their addresses.
      pictures.push_back(Portrait(0x204080u + uint32_t(i) * 0x101010u));
      Register(kNames[i], kTypeBmp, pictures.back());
    }
    states = Cell(255, 13, 13, 40);
    fist = Cell(2, 16, 16, 210);
    Register("STATES", kTypeBam, states);
    Register("IFIST", kTypeBam, fist);
    for (int i = 0; i < kPortraits; ++i) {
      auto c = std::make_unique<CGameSprite>();
      // The header constant counts from the start of the file image while m_bytes begins at
      // kImageOffset, hence the subtraction. The six bytes copied are the whole name without its
      // terminator.
      std::memcpy(c->m_baseStats.m_bytes + CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset,
                  kNames[i], 6);
      c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 12);
      c->m_derivedStats.m_nMaxHitPoints = 30;
      for (int k = 0; k < kIcons; ++k) c->m_stateOverlays.push_back({k, CResRef("STATES"), k + 65});
      c->m_selectedWeapon = CGameSprite::kSlotFist;
      c->m_bAttackInProgress = 1;
      c->m_bSelected = 1;
      creatures.push_back(std::move(c));
      bitmaps.emplace_back(std::make_unique<CVidBitmap>(CResRef(kNames[i]), 24));
    }
  }
  // Portraits are 60 pixels apart and drawn 48 wide, which leaves a gap of 12. The last one starts
  // at x = 308.
  CPoint At(int i) const { return CPoint(8 + 60 * i, 700); }
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint8_t> states, fist;
  std::vector<std::unique_ptr<CGameSprite>> creatures;
  std::vector<std::unique_ptr<CVidBitmap>> bitmaps;
};

const CRect kClip(0, 0, 1024, 768);

void BM_SixPortraitsWithIcons(benchmark::State& state) {
  // Declared before the party so that it is destroyed after it, and the GL context is still there
  // when the bitmaps go.
  Window w;
  if (!w.Open()) {
    state.SkipWithError("no GL window");
    return;
  }
  Party p;
  for (auto _ : state) {
    for (int i = 0; i < kPortraits; ++i)
      p.creatures[size_t(i)]->RenderPortrait(p.At(i), CPoint(48, 66), 0, false, true, kClip, true);
    // Flush submits what was recorded and glFinish waits until GL has completed it, so the time
    // covers the drawing itself and not only the queueing.
    vortan::TheDrawRecorder().Flush();
    glFinish();
  }
  // Checked once after the loop: a run whose first portrait did not draw all eight icons is
  // reported as an error, since its time would not include the icon work.
  if (p.creatures[0]->m_nLastPortraitIcons != kIcons) state.SkipWithError("the state icons were not drawn");
  state.SetItemsProcessed(state.iterations() * kPortraits);
}
BENCHMARK(BM_SixPortraitsWithIcons);

// The baseline: the same six bitmaps drawn into the same image rectangles.
void BM_SixPortraitBitmapsAlone(benchmark::State& state) {
  Window w;
  if (!w.Open()) {
    state.SkipWithError("no GL window");
    return;
  }
  Party p;
  for (auto _ : state) {
    for (int i = 0; i < kPortraits; ++i) {
      const CPoint at = p.At(i);
      // The image sits 4 pixels in and 2 down from the portrait's corner: for i = 1 the corner
      // (68, 700) gives (72, 702) to (110, 762).
      p.bitmaps[size_t(i)]->RenderInRect(CRect(at.x + 4, at.y + 2, at.x + 4 + kW, at.y + 2 + kH), kClip, 0);
    }
    vortan::TheDrawRecorder().Flush();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kPortraits);
}
BENCHMARK(BM_SixPortraitBitmapsAlone);

}  // namespace
