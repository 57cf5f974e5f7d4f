// What the menus ask of their hosts: the absent ones answer as no game and no screens would, installed ones are asked with the item's place and kind.
#include <set>
#include <string>
#include <vector>

#include "framework/core/AppHost.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "support/ResourceFixtures.h"
#include "ui/CharacterPicture.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuStack.h"
#include "ui/RecordedMenuTest.h"
#include "ui/RecordedQuads.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

struct Quad {
  int32_t l, t, r, b;
};

// The screens as the menus see them: every request recorded; the action
// bar draws its button when `drawsButton`.
class RecordingScreenHost : public IMenuScreenHost {
 public:
  void SetCursorPressed(bool p) override { pressed.push_back(p); }
  void ShowPlainCursor() override { ++plainCursor; }
  bool DrawActionButton(const CPoint& at, const CRect&, bool, int32_t index) override {
    buttons.push_back(index);
    buttonAt = at;
    return drawsButton;
  }
  void DrawActionButtonIcon(const CPoint&, const CRect&, bool, int32_t index) override { icons.push_back(index); }
  void DrawInventoryCounts(const CRect& r) override { counts.push_back(r); }
  void DrawMap(int32_t kind, const CRect& r) override { maps.push_back({kind, r}); }
  void DrawFrameTimes(const CRect& r) override { frameTimes.push_back(r); }
  bool HasMovieScreen() override { return false; }

  std::vector<bool> pressed;
  int32_t plainCursor = 0;
  bool drawsButton = false;
  std::vector<int32_t> buttons, icons;
  CPoint buttonAt;
  std::vector<CRect> counts, frameTimes;
  std::vector<std::pair<int32_t, CRect>> maps;
};

// A shown creature whose colours are 10..16, with three colour choices and
// no game (so no master palette and no paper-doll cache).
class CreatureHost : public IMenuInputHost {
 public:
  void DrawPartyPortrait(int32_t slot, const CPoint& position, const CPoint& size, const CRect& clip,
                         bool worldScreen) override {
    portraits.push_back({slot, position, size, clip, worldScreen});
  }
  bool ShownCreatureColors(bool fallback, uint8_t colors[7]) override {
    asked.push_back(fallback);
    for (int i = 0; i < 7; ++i) colors[i] = uint8_t(10 + i);
    return shown;
  }
  std::vector<uint32_t> ColorChoiceColors(int32_t kind) override {
    return kind == 6 ? std::vector<uint32_t>{0x112233, 0x445566, 0x778899} : std::vector<uint32_t>{};
  }
  struct Portrait {
    int32_t slot;
    CPoint position, size;
    CRect clip;
    bool world;
  };
  std::vector<Portrait> portraits;
  std::vector<bool> asked;
  bool shown = true;
};

class MenuHostsTest : public RecordedMenuTest {
 protected:
  void SetUp() override {
    RecordedMenuTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterResource("STONSLOT", 1000, GeneratedFixture("menu-frames", "stonslot.bam"));
    RegisterResource("COLGRAD", 1000, GeneratedFixture("menu-frames", "colgrad.bam"));
    RegisterResource("MPALETTE", 1, GeneratedFixture("images", "mpalette.bmp"));
    Run("fontcolors = {}");
  }
  void TearDown() override {
    SetMenuScreenHost(nullptr);
    SetMenuInputHost(nullptr);
    RecordedMenuTest::TearDown();
  }
  static std::vector<Quad> Quads() {
    std::vector<Quad> out;
    ForEachRecordedQuad(
        [&](const DrawVertexRecord& a, const DrawVertexRecord& z, const DrawBatch&) { out.push_back({a.x, a.y, z.x, z.y}); });
    return out;
  }
  int32_t VertexCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < rec().BatchCount(); ++i) n += rec().Batch(i).count;
    return n;
  }
  void DrawAll(const char* menu) {
    ASSERT_TRUE(PushMenuByName(menu));
    rec().ResetRecording();
    DrawMenus();
  }

};

// Without an application, a game or the screens: no party, no creature, no
// screen draws; the action bar shows its stone slot (frame 0 is 20 wide).
TEST_F(MenuHostsTest, AbsentHostsDrawNoCharacterOrScreenPartsButTheStoneSlot) {
  ASSERT_TRUE(Load("menu { name 'N' button { area 10 20 60 90 portrait lua '0' }\n"
                   "  button { area 100 20 60 90 colordisplay 1 }\n"
                   "  button { area 200 20 60 90 palette 6 }\n"
                   "  label { area 300 20 128 160 paperdoll lua '1' }\n"
                   "  label { area 1 2 30 40 encumbrance } label { area 1 2 30 40 areamap }\n"
                   "  label { area 1 2 30 40 worldmap } label { area 5 6 70 80 frameTimes }\n"
                   "  button { area 40 500 30 30 actionbar lua '3' } }\n"));
  DrawAll("N");
  const std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].l, 40);
  EXPECT_EQ(q[0].t, 500);
  EXPECT_EQ(q[0].r, 60);

  AppHost& app = GetAppHost();
  EXPECT_EQ(app.ActiveScreenKind(), ScreenKind::None);
  EXPECT_EQ(app.CreationSpriteId(), -1);
  app.ClearModifierKeyStates();  // nothing to clear, nothing reached
  EXPECT_FALSE(IsWorldScreenActive());
  IMenuInputHost& host = MenuInputHost();
  EXPECT_FALSE(host.IsTouchUI());
  EXPECT_EQ(host.WindowToVirtual(300, 200), CPoint(300, 200));  // no video object: window = virtual
  EXPECT_EQ(host.VirtualToWindowY(40), 40);
  EXPECT_EQ(host.WindowSize(), CPoint(1024, 768));
  int32_t x = 7, y = 8;
  EXPECT_FALSE(host.AreaViewPosition(x, y));
  EXPECT_EQ(x, 7);
  std::string* name = reinterpret_cast<std::string*>(&x);
  uint8_t* colors = reinterpret_cast<uint8_t*>(&y);
  EXPECT_FALSE(host.PaperDollCache(0, name, colors));
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(colors, nullptr);
}

TEST_F(MenuHostsTest, ScreenPartsAreAskedWithTheItemsRectangleAndKind) {
  RecordingScreenHost screens;
  SetMenuScreenHost(&screens);
  ASSERT_TRUE(Load("menu { name 'S' label { area 1 2 30 40 encumbrance } label { area 3 4 50 60 areamap }\n"
                   "  label { area 5 6 70 80 worldmap } label { area 7 8 90 100 frameTimes }\n"
                   "  button { area 40 500 30 30 actionbar lua '3' } }\n"));
  DrawAll("S");
  EXPECT_EQ(screens.counts, std::vector<CRect>{CRect(1, 2, 31, 42)});
  ASSERT_EQ(screens.maps.size(), 2u);
  EXPECT_EQ(screens.maps[0].first, 1);
  EXPECT_EQ(screens.maps[0].second, CRect(3, 4, 53, 64));
  EXPECT_EQ(screens.maps[1].first, 2);
  EXPECT_EQ(screens.maps[1].second, CRect(5, 6, 75, 86));
  EXPECT_EQ(screens.frameTimes, std::vector<CRect>{CRect(7, 8, 97, 108)});
  EXPECT_EQ(screens.buttons, std::vector<int32_t>{3});
  EXPECT_EQ(screens.buttonAt, CPoint(40, 500));
  EXPECT_EQ(screens.icons, std::vector<int32_t>{3});
  EXPECT_EQ(Quads().size(), 1u);  // the bar drew no button: the stone slot
  // A bar that draws its button leaves the stone slot out; the icon still comes.
  screens.drawsButton = true;
  rec().ResetRecording();
  DrawMenus();
  EXPECT_TRUE(Quads().empty());
  EXPECT_EQ(screens.icons.size(), 2u);
}

// Only a modal push puts the cursor back to the plain pointer.
TEST_F(MenuHostsTest, ModalPushAsksForThePlainCursor) {
  RecordingScreenHost screens;
  SetMenuScreenHost(&screens);
  ASSERT_TRUE(Load("menu { name 'Plain' label { area 0 0 1 1 } }\nmenu { name 'Modal' modal label { area 0 0 1 1 } }\n"));
  PushMenuByName("Plain");
  EXPECT_EQ(screens.plainCursor, 0);
  PushMenuByName("Modal");
  EXPECT_EQ(screens.plainCursor, 1);
}

// The menus' own input host hands the cursor's pressed look to the screens.
TEST_F(MenuHostsTest, TheInputHostsPressedLookGoesToTheScreens) {
  RecordingScreenHost screens;
  SetMenuScreenHost(&screens);
  MenuInputHost().SetCursorPressed(true);
  MenuInputHost().SetCursorPressed(false);
  EXPECT_EQ(screens.pressed, (std::vector<bool>{true, false}));
}

TEST_F(MenuHostsTest, CharacterItemsDrawTheHostsCreature) {
  CreatureHost creature;
  SetMenuInputHost(&creature);
  SetWorldScreenActiveQuery([] { return true; });
  DrawPartyPortrait(2, CPoint(10, 20), CPoint(60, 90), CRect(10, 20, 70, 110));
  SetWorldScreenActiveQuery(nullptr);
  ASSERT_EQ(creature.portraits.size(), 1u);
  EXPECT_EQ(creature.portraits[0].slot, 2);
  EXPECT_EQ(creature.portraits[0].position, CPoint(10, 20));
  EXPECT_EQ(creature.portraits[0].size, CPoint(60, 90));
  EXPECT_EQ(creature.portraits[0].clip, CRect(10, 20, 70, 110));
  EXPECT_TRUE(creature.portraits[0].world);

  // The swatch falls back to the creature being built; the local master
  // palette stands in for the game's.
  DrawColorDisplay(CRect(0, 0, 100, 50), 1, false);
  EXPECT_EQ(creature.asked, std::vector<bool>{true});
  EXPECT_EQ(Quads().size(), 1u);
  // The strip does not fall back: one band per choice (four vertices each)
  // and the outline.
  rec().ResetRecording();
  creature.asked.clear();
  DrawColorChoiceStrip(CRect(100, 100, 430, 160), 6);
  EXPECT_EQ(creature.asked, std::vector<bool>{false});
  std::set<uint32_t> bands;
  for (int32_t i = 0; i < rec().BatchCount(); ++i) {
    const DrawBatch& b = rec().Batch(i);
    for (int32_t v = b.first; v < b.first + b.count; ++v) {
      const DrawVertexRecord& a = rec().VertexAt(v);
      bands.insert(uint32_t(a.r) | uint32_t(a.g) << 8 | uint32_t(a.b) << 16);
    }
  }
  EXPECT_EQ(bands, (std::set<uint32_t>{0x112233, 0x445566, 0x778899, 0x646464}));
  // No shown creature: neither draws.
  creature.shown = false;
  rec().ResetRecording();
  DrawColorDisplay(CRect(0, 0, 100, 50), 1, false);
  DrawColorChoiceStrip(CRect(100, 100, 430, 160), 6);
  EXPECT_EQ(VertexCount(), 0);
  // The paper doll needs the game's cache: without it nothing is asked.
  creature.asked.clear();
  creature.shown = true;
  DrawPaperDoll(100, 50, true);
  EXPECT_EQ(VertexCount(), 0);
  EXPECT_TRUE(creature.asked.empty());
}

}  // namespace
}  // namespace vortan::testing
