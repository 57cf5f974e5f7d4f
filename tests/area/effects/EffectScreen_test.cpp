// A VVC cell with shadow and light spot, and a static PVRZ image, drawn on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "animation/AnimationScreenSupport.h"
#include "area/AreaTestSupport.h"
#include "area/effects/DirectEffectViewport.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "area/objects/AmbientWorld.h"
#include "area/objects/AreaAnimation.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Palette entry i of the fixture BAMs as 0xRRGGBB.
constexpr uint32_t BamColor(uint32_t i) { return (i ^ 0x55) << 16 | (255 - i) << 8 | i; }

void RegisterVfx() {
  static const struct {
    const char* ext;
    int32_t type;
  } kTypes[] = {{".bam", 1000}, {".vvc", 1019}, {".vef", 1020}, {".pvrz", 1028}};
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("vfx-records").path()))
    for (const auto& t : kTypes)
      if (entry.path().extension().string() == t.ext)
        RegisterResource(entry.path().stem().string().c_str(), t.type, ReadFile(entry.path()).value_or(Bytes{}));
}

class VfxScreen : public AnimationScreen {
 protected:
  VfxScreen() : AnimationScreen("vfxcell", RegisterVfx) {}
  void TearDown() override {
    SetEffectWorld(nullptr);
    SetEffectViewport(nullptr);
    AnimationScreen::TearDown();
  }
};

TEST_P(VfxScreen, GlowShadowAndBodyAtTheComputedRectangle) {
  AreaBuilder b;
  CRecordingEffectWorld world;
  SetEffectWorld(&world);
  const int32_t id = CVEFComposite::Create("GLOW", b.area.get(), CPoint{120, 110}, -1, CPoint{-1, -1}, 0, 0, 0);
  CAreaObject* o = nullptr;
  ASSERT_EQ(CObjectRegistry::Lookup(id, o), CObjectRegistry::kFound);
  auto* c = static_cast<CVEFComposite*>(o);
  CAreaObject* co = nullptr;
  ASSERT_EQ(CObjectRegistry::Lookup(c->m_children.front(), co), CObjectRegistry::kFound);
  auto* cell = static_cast<CVEFVidCell*>(co);
  for (int i = 0; i < 3; ++i) {
    TheDrawRecorder().BeginFrame();
    CDirectEffectViewport view(CRect(0, 0, kW, kH), CPoint(20, 10));
    SetEffectViewport(&view);
    cell->Render(b.area.get(), nullptr);
    SetEffectViewport(nullptr);
    TheDrawRecorder().SwapBuffers();
    SDL_PumpEvents();
  }
  ScreenPicture s;
  unsigned long w = s_server->FindWindow(title_, 5000);
  ASSERT_NE(w, 0ul);
  XServer::WaitUntil([&] { return s_server->Capture(w, s) && s.width >= kW; }, 5000);
  ASSERT_GE(s.width, kW);
  // World (120, 110) is view (100, 100). The glow: an ellipse of half sizes
  // (10, 6) in grey 200 about the anchor; the shadow (4 x 3, centre (0, 0))
  // on the anchor; the body 4 x 3 lifted by z 6.
  EXPECT_EQ(s.At(107, 100), 0xC8C8C8u);
  EXPECT_EQ(s.At(93, 101), 0xC8C8C8u);
  EXPECT_EQ(s.At(100, 105), 0xC8C8C8u);
  EXPECT_EQ(s.At(112, 100), 0u);
  EXPECT_EQ(s.At(100, 108), 0u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(s.At(100 + x, 100 + y), BamColor(x == 0 ? 20 : 2)) << "shadow " << x << "," << y;
      EXPECT_EQ(s.At(100 + x, 94 + y), BamColor(x == 0 ? 20 : 2)) << "body " << x << "," << y;
    }
  EXPECT_EQ(s.At(100, 97), 0xC8C8C8u);  // between body and shadow: the glow
}

// A static animation showing a PVRZ image: the whole page stretched over
// its 16 x 16 rectangle at its place in the view.
TEST_P(VfxScreen, StaticImageFillsItsRectangleInTheView) {
  AreaBuilder b;
  CRecordingAmbientWorld world;
  world.visible = CRect(20, 10, 20 + kW, 10 + kH);
  SetAmbientWorld(&world);
  Bytes record(76, 0);
  std::memcpy(record.data() + 0x28, "PIC8", 4);
  const auto put16 = [&](size_t at, uint32_t v) {
    record[at] = uint8_t(v);
    record[at + 1] = uint8_t(v >> 8);
  };
  put16(0x20, 100);                // x
  put16(0x22, 50);                 // y
  put16(0x24, 0xFFFF);             // every hour
  record[0x26] = 0xFF;
  put16(0x34, 0x1);                // shown
  record[0x35] = 0x80;             // 0x8000: a PVRZ image
  record[0x3E] = 100;              // always starts
  put16(0x48, 16);
  put16(0x4A, 16);
  CAreaAnimation* a = CAreaAnimation::Create(b.area.get(), record);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->IsActive());
  const ScreenPicture s = Present([&] { a->Render(b.area.get(), nullptr); });
  SetAmbientWorld(nullptr);
  ASSERT_GE(s.width, kW);
  // World (100, 50) is view (80, 40); each 4 x 4 quarter of the page
  // covers 8 x 8 pixels.
  EXPECT_EQ(s.At(84, 44), 0xFF0000u);
  EXPECT_EQ(s.At(92, 44), 0x00FF00u);
  EXPECT_EQ(s.At(84, 52), 0x0000FFu);
  EXPECT_EQ(s.At(92, 52), 0xFFFFFFu);
  for (CPoint outside : {CPoint{78, 48}, CPoint{98, 48}, CPoint{88, 38}, CPoint{88, 58}})
    EXPECT_EQ(s.At(outside.x, outside.y), 0u) << outside.x << "," << outside.y;
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, VfxScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
