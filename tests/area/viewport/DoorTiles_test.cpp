// A door's tile state in a real window: applying it changes the pixels of its tile cells and nothing else, read back and on the X server.
#include <gtest/gtest.h>

#include "area/objects/WedDoorTileState.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportScreen.h"
#include "framework/app/Options.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/Video.h"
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

}  // namespace
}  // namespace vortan::testing
