// Area objects drawing themselves through the viewport in a real window: a highlighted container's outline changes pixels only within its box, read back and on the X server.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "area/objects/ObjectServices.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/MeridianAreaDraw.h"
#include "area/viewport/ViewportScreen.h"
#include "game/MerGame.h"
#include "render/image/ScreenSupport.h"

namespace vortan::testing {
namespace {

struct HighlightServices : IAreaObjectServices {
  HighlightServices() { SetAreaObjectServices(this); }
  ~HighlightServices() override { SetAreaObjectServices(nullptr); }
  bool HighlightRequested() override { return true; }
  bool ShowTriggersOnTab() override { return false; }  // the outline alone
};

class ObjectOutlinesOnScreen : public ViewportScreen {};

TEST_F(ObjectOutlinesOnScreen, AHighlightedContainerIsOutlinedInsideItsBoxOnly) {
  keep.push_back(GeneratedFixture("doors", "DOORT.tis"));
  RegisterResource("DOORT", 1003, keep.back());
  keep.push_back(GeneratedFixture("doors", "doors.wed"));
  auto* wed = dynamic_cast<CWedResource*>(RegisterResource("DOORW", 1001, keep.back()));
  ASSERT_TRUE(Open(wed));
  HighlightServices services;
  CMerGame game;
  AreaBuilder b(256, 128);
  CMeridianAreaDraw draw(*m, *b.area);
  b.area->m_pDrawViewport = &draw;
  CGameContainer* chest = b.Container(60, 60);
  chest->m_containerType = 2;
  chest->m_bounds = CRect(30, 30, 91, 91);
  chest->m_outline = {{30, 30}, {90, 30}, {90, 90}, {30, 90}};

  vortan::drawapi::BeginFrame();
  ASSERT_EQ(m->Render(&video), 1);
  const auto tiles = Read();
  vortan::drawapi::BeginFrame();
  ASSERT_EQ(m->Render(&video), 1);
  chest->Render(b.area.get(), nullptr);
  const auto outlined = Read();
  int outside = 0, edge = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool changed = At(tiles, x, y) != At(outlined, x, y);
      if (changed && (x < 29 || x > 90 || y < 29 || y > 90)) ++outside;
      if (changed && (y == 30 || y == 90)) ++edge;
    }
  // Line ends may fall a pixel short of the box's left edge.
  EXPECT_EQ(outside, 0);
  EXPECT_GE(edge, 2 * 55) << "the outline runs along the top and bottom";
  EXPECT_NE(At(tiles, 60, 30), At(outlined, 60, 30));

  // On the X server: what the program read back.
  vortan::drawapi::BeginFrame();
  m->Render(&video);
  chest->Render(b.area.get(), nullptr);
  vortan::drawapi::SwapBuffers();
  int wrong = -1;
  for (int attempt = 0; attempt < 50 && wrong != 0; ++attempt) {
    SDL_Delay(20);
    const auto dump = ReadDump(PrivateDisplay::Get().DumpPath(), 0, 0, kW, kH);
    if (dump.size() != size_t(kW) * kH) continue;
    wrong = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) wrong += At(dump, x, y) != At(outlined, x, y);
  }
  EXPECT_EQ(wrong, 0) << "the X server shows the outlined container";
  b.area->m_pDrawViewport = &b.area->m_ownDrawViewport;
}

}  // namespace
}  // namespace vortan::testing
