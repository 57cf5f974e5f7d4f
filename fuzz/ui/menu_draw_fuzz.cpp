// Fuzz target: one menu item drawn on the recording back end with areas, pads, settings, progress, frame styles, counts, scrolling, tooltips and slider positions taken from the input.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "MenuFuzzLua.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "ui/MenuDraw.h"
#include "framework/core/LuaSandbox.h"
#include "ui/MenuBuilder.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/MenuMouse.h"
#include "ui/MenuScroll.h"
#include "ui/MenuTable.h"
#include "ui/MenuTooltip.h"

using namespace vortan::ui;

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  // Within +-2^22, the range of the menu text's numbers.
  int32_t Number() {
    int32_t n = int32_t(Next()) | (int32_t(Next()) << 8) | (int32_t(Next() & 0x3f) << 16);
    return (Next() & 1) ? -n : n;
  }
  int32_t Small() { return int32_t(int8_t(Next())); }
  // Any 32-bit number, as the menu text's area numbers can be.
  int32_t Wide() {
    uint32_t n = uint32_t(Next()) | uint32_t(Next()) << 8 | uint32_t(Next()) << 16 | uint32_t(Next()) << 24;
    return int32_t(n);
  }
};

// Slider positions: plain, with extra or no values, not compiling, raising,
// answering a text, and (at the table's end) raw bytes of the input.
const char* const kPositions[] = {"pos", "pos, pos", "", "(", "error('x')", "'abc'", "'3'", "nil", "{}", "pos + 0.5"};
constexpr size_t kPositionCount = sizeof kPositions / sizeof kPositions[0];

// A one-frame BAM V1 of 16 x 8 pixels for the slider's knob.
std::vector<uint8_t> KnobBam() {
  std::vector<uint8_t> bam;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bam.push_back(uint8_t(v >> (8 * i)));
  };
  const uint32_t frames = 24, palette = frames + 12 + 4, lookup = palette + 1024, data = lookup + 2;
  for (char c : std::string_view("BAM V1  ")) bam.push_back(uint8_t(c));
  put(1, 2);  // frames
  put(1, 1);  // cycles
  put(0, 1);  // the transparent index
  put(frames, 4);
  put(palette, 4);
  put(lookup, 4);
  put(16, 2);
  put(8, 2);
  put(0, 2);
  put(0, 2);
  put(data | 0x80000000u, 4);  // not run-length packed
  put(1, 2);                   // the cycle: one frame from lookup entry 0
  put(0, 2);
  for (uint32_t i = 0; i < 256; ++i) put(0xFF000000u | i * 0x010101u, 4);
  put(0, 2);
  for (int i = 0; i < 16 * 8; ++i) bam.push_back(uint8_t(1 + i));
  return bam;
}

// A frame page of the given size: DXT1, every block one colour.
std::vector<uint8_t> FramePage(uint32_t side) {
  std::vector<uint8_t> pvr(0x34, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&pvr[at], &v, 4); };
  put32(0, 0x03525650);
  put32(8, 7);  // DXT1
  put32(24, side);
  put32(28, side);
  put32(32, 1);
  put32(36, 1);
  put32(40, 1);
  put32(44, 1);
  for (uint32_t b = 0; b < (side / 4) * (side / 4); ++b) {
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    pvr.insert(pvr.end(), block, block + 8);
  }
  uLongf packed = compressBound(uLong(pvr.size()));
  std::vector<uint8_t> out(4 + packed);
  const uint32_t length = uint32_t(pvr.size());
  std::memcpy(out.data(), &length, 4);
  compress2(out.data() + 4, &packed, pvr.data(), uLong(pvr.size()), 9);
  out.resize(4 + packed);
  return out;
}

std::vector<uint8_t>& Page(int i) {
  static std::vector<uint8_t> pages[2] = {FramePage(64), FramePage(128)};
  return pages[i];
}

vortan::DrawRecordingBackend g_device;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORTAN_HEADLESS", "1", 1);
  SDL_LogSetOutputFunction(vortan::fuzzing::QuietLog, nullptr);
  g_nVirtualWidth = 1024;
  g_nVirtualHeight = 768;
  vortan::TheDrawRecorder().SetBackend(&g_device);
  vortan::TheDrawRecorder().Init(nullptr);
  dimmResetResourceTable();
  // Pages of the style's own size and of half or twice it (scaled sources).
  const char* const names[] = {"BOX1", "BOX2", "BOX3", "BOX4", "BOX5", "BOX8"};
  for (int i = 0; i < 6; ++i) {
    std::vector<uint8_t>& page = Page(i % 2);
    CResource* r = dimmFindResource(CResRef(names[i]), 1028, true);
    if (r) dimmAttachData(r, page.data(), uint32_t(page.size()), false, true);
  }
  static std::vector<uint8_t> knob = KnobBam();
  if (CResource* r = dimmFindResource(CResRef("KNOB"), 1000, true)) {
    dimmAttachData(r, knob.data(), uint32_t(knob.size()), false, true);
  }
  SetWorldScreenActiveQuery([] { return false; });
  // Menu Lua runs under the script budget; an input's endless loop ends soon.
  vortan::SetScriptBudgetMs(50);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::fuzzing::CappedLua cap;
  lua_State* L = vortan::fuzzing::NewCappedLua(cap);
  if (!L) return 0;
  SetMenuLua(L);
  InputState() = UiInputState{};
  Bytes b{data, size};
  UiValue values[12];
  UiMenu menu;
  menu.name = "FUZZ";
  UiItem item;
  item.menu = &menu;
  item.kind = b.Next() % 12;
  // Held as the reader holds the menu text's areas.
  item.x = b.Wide();
  item.y = b.Wide();
  item.width = b.Wide();
  item.height = b.Wide();
  HoldItemArea(item);
  item.padLeft = b.Small();
  item.padTop = b.Small();
  item.padRight = b.Small();
  item.padBottom = b.Small();
  auto value = [&](int i) {
    values[i].number = b.Number();
    return &values[i];
  };
  const uint8_t layers = b.Next(), more = b.Next();
  if (layers & 1) item.fill = value(0);
  if (layers & 2) item.rectangle = b.Small();
  if (layers & 4) item.rectangleOpacity = value(1);
  if (layers & 8) {
    item.progressBar = value(2);
    item.progressBarColor = value(3);
    if (more & 1) item.progressBarFullColor = value(4);
  }
  if (layers & 16) item.settings = value(5);
  if (layers & 32) item.opacity = value(6);
  if (layers & 64) item.glow = value(7);
  if (layers & 128) {
    item.tooltip = &values[8];
    values[8].kind = kValueString;
    values[8].text = "tip";
    item.tooltipPosition = b.Small();
    if (more & 2) item.tooltipForce = value(9);
    item.tooltipForceTop = more & 4;
  }
  if (more & 8) {
    item.scrollbar = "SB";
    item.clunkyScroll = b.Small();
    item.scrollOffset = b.Number();
    item.contentHeight = b.Number();
    item.scrollDirection = b.Small() % 2;
    item.respectConstraints = b.Next() & 1;
  }
  if (more & 16) {
    item.icon = &values[10];
    values[10].kind = kValueString;
    values[10].text = "ICON";
    item.count = value(11);
  }
  UiInputState& input = InputState();
  input.tooltip.mayShow = more & 32;
  UiValue knob;
  std::string rawPosition;
  const uint8_t slider = b.Next();
  if (slider & 1) {
    knob.kind = kValueString;
    knob.text = "KNOB";
    item.bam = &knob;
    const size_t choice = (slider >> 1) % (kPositionCount + 1);
    if (choice < kPositionCount) {
      item.position = kPositions[choice];
    } else {
      for (uint8_t n = b.Next() % 16; n > 0; --n) rawPosition.push_back(char(b.Next()));
      item.position = rawPosition.c_str();
    }
    lua_pushinteger(L, b.Small());
    lua_setglobal(L, "pos");
  }
  input.tooltip.pointerX = b.Number();
  input.tooltip.pointerY = b.Number();
  const CPoint origin(b.Number(), b.Number());
  const CRect clip(b.Number(), b.Number(), b.Number(), b.Number());
  DrawMenuItem(&item, origin, clip, b.Next(), &menu);
  if (more & 64) {
    PressScrollbar(&item, origin, CPoint(b.Number(), b.Number()));
    input.capture.item = &item;
    DragScrollItem(&item, CPoint(b.Number(), b.Number()));
    ScrollItemBy(&item, float(b.Small() * 60));
  }
  if (item.position && (slider & 0x80)) SetSliderFromPoint(&item, origin, b.Number());
  DrawPendingTooltips();
  ::DrawBorderBox(b.Small(), b.Number(), b.Number(), b.Number() % 4096, b.Number() % 4096, b.Next(), b.Number(),
                  b.Number(), b.Number(), b.Number());
  vortan::TheDrawRecorder().ResetRecording();
  InputState() = UiInputState{};
  SetMenuLua(nullptr);
  lua_close(L);
  return 0;
}
