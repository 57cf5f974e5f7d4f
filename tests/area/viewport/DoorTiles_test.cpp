// A door's tile state in a real window: applying it changes the pixels of its tile cells and nothing else, read back and on the X server.
#include <gtest/gtest.h>

#include "area/objects/WedDoorTileState.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportScreen.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/Video.h"
#include "render/image/PixelBlocks.h"
#include "render/image/ScreenSupport.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

class DoorTilesOnScreen : public ViewportScreen {
 protected:
  std::vector<uint32_t> Frame() {
    vortan::drawapi::BeginFrame();
    EXPECT_EQ(m->Render(&video), 1);
    return Read();
  }
};

// The generator's door layout: 4 x 2 tiles, door "DOOR01" over cells 1
// and 5, whose closed tiles are 8 (red) and 9 (green).
TEST_F(DoorTilesOnScreen, OpeningChangesExactlyTheDoorsTileCells) {
  keep.push_back(GeneratedFixture("doors", "DOORT.tis"));
  RegisterResource("DOORT", 1003, keep.back());
  keep.push_back(GeneratedFixture("doors", "doors.wed"));
  auto* wed = dynamic_cast<CWedResource*>(RegisterResource("DOORW", 1001, keep.back()));
  ASSERT_TRUE(Open(wed));
  CWedDoorTileState door;
  door.Init(wed, "DOOR01", nullptr, CWedDoorTileState::kClosed);
  ASSERT_EQ(door.m_doorIndex, 0);
  door.Apply(m.get());
  const auto closed = Frame();
  EXPECT_EQ(At(closed, 64 + 10, 10), Rgb(0xC0, 0, 0)) << "cell 1 shows its closed tile";
  EXPECT_EQ(At(closed, 64 + 10, 64 + 10), Rgb(0, 0xC0, 0)) << "cell 5 shows its closed tile";
  door.m_wanted = CWedDoorTileState::kOpen;
  door.Apply(m.get());
  const auto open = Frame();
  // Every pixel that changed lies in cell 1 or 5, and every pixel of
  // those cells changed.
  int outside = 0, unchanged = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool inDoor = x / 64 == 1;
      const bool changed = At(closed, x, y) != At(open, x, y);
      if (changed && !inDoor) ++outside;
      if (!changed && inDoor) ++unchanged;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(unchanged, 0);
  EXPECT_EQ(At(open, 64 + 10, 10), Rgb(0x30, 0x40, 0x50)) << "cell 1's own tile";
  // On the X server.
  vortan::drawapi::BeginFrame();
  m->Render(&video);
  vortan::drawapi::SwapBuffers();
  int wrong = -1;
  for (int attempt = 0; attempt < 50 && wrong != 0; ++attempt) {
    SDL_Delay(20);
    const auto dump = ReadDump(PrivateDisplay::Get().DumpPath(), 0, 0, kW, kH);
    if (dump.size() != size_t(kW) * kH) continue;
    wrong = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) wrong += At(dump, x, y) != At(open, x, y);
  }
  EXPECT_EQ(wrong, 0) << "the X server shows the open door";
}

// A block standing in cell 5, drawn through the effect surface with the
// walls cut out of it: the door's closed polygon, the triangle (64, 64),
// (128, 64), (128, 128), hides its upper right half until the door opens.
TEST_F(DoorTilesOnScreen, ABlockBehindTheClosedPolygonAppearsWhenTheDoorOpens) {
  keep.push_back(GeneratedFixture("doors", "DOORT.tis"));
  RegisterResource("DOORT", 1003, keep.back());
  keep.push_back(GeneratedFixture("doors", "doorwalls.wed"));
  auto* wed = dynamic_cast<CWedResource*>(RegisterResource("DOORWW", 1001, keep.back()));
  ASSERT_TRUE(Open(wed));
  CWedDoorTileState door;
  door.Init(wed, "DOOR01", nullptr, CWedDoorTileState::kClosed);
  door.Apply(m.get());
  constexpr uint32_t kBlock = 0xFF2080E0;
  auto frame = [&]() {
    vortan::drawapi::BeginFrame();
    EXPECT_EQ(m->Render(&video), 1);
    const CRect block(0, 0, 64, 64);
    const CPoint at(96, 127), centre(32, 63);  // the block covers (64, 64)-(128, 128)
    m->LockFxSurface(block, 0, at, centre);
    EXPECT_EQ(m->BeginFxSurface(block, 0), 1);
    CompositionSurface& surface = TheSurface();
    for (int y = 0; y < 64; ++y) std::fill_n(surface.pixels + int64_t(y) * (surface.pitch / 4), 64, kBlock);
    // The cut fills the walls at the world point reference + position:
    // with the reference -position the block's world rectangle is the clip.
    const auto cut = m->RenderWallOcclusion(at.x, at.y, 0, CPoint(-at.x, -at.y), CRect(64, 64, 128, 128), false, 0);
    EXPECT_EQ(cut.size(), 1u) << "one door polygon cuts at a time";
    m->BltFxSurface(0, nullptr, at);
    m->BltFrameToViewport(block, at.x, at.y, centre.x, centre.y, 0);
  };
  // Pixels well inside the triangle, and well inside the other half.
  auto count = [&](const std::vector<uint32_t>& shot, bool upperRight) {
    int n = 0;
    for (int y = 68; y < 124; ++y)
      for (int x = 68; x < 124; ++x) {
        const int dx = x - 64, dy = y - 64;
        if (upperRight ? dx > dy + 3 : dy > dx + 3) n += At(shot, x, y) == Rgb(0x20, 0x80, 0xE0);
      }
    return n;
  };
  frame();
  const auto closed = Read();
  EXPECT_EQ(count(closed, true), 0) << "the closed door hides the block's upper right half";
  EXPECT_GT(count(closed, false), 1000) << "the lower left half shows";
  door.m_wanted = CWedDoorTileState::kOpen;
  door.Apply(m.get());
  frame();
  const auto open = Read();
  EXPECT_GT(count(open, true), 1000) << "the open door shows the block";
  // On the X server.
  frame();
  vortan::drawapi::SwapBuffers();
  int wrong = -1;
  for (int attempt = 0; attempt < 50 && wrong != 0; ++attempt) {
    SDL_Delay(20);
    const auto dump = ReadDump(PrivateDisplay::Get().DumpPath(), 0, 0, kW, kH);
    if (dump.size() != size_t(kW) * kH) continue;
    wrong = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) wrong += At(dump, x, y) != At(open, x, y);
  }
  EXPECT_EQ(wrong, 0) << "the X server shows the block behind the open door";
}

}  // namespace
}  // namespace vortan::testing
