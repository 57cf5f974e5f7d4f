// Item layers drawn through pictures and other subsystems, on the recording back end: the character items, the action bar, the screens' drawings, bitmap objects and forced tooltips.
#include <algorithm>
#include <set>
#include <vector>

#include "creature/BodyColors.h"
#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "creature/GameSprite.h"
#include "creature/SpritePartyHooks.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/core/AppHost.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/KeyFile.h"
#include "game/ButtonArray.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/GameMenuInputHost.h"
#include "game/PaperDoll.h"
#include "framework/app/VortanKestra.h"
#include "framework/resources/MovieResource.h"
#include "screens/ScreenStandIns.h"
#include "render/image/CVidCell.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "screens/FrameTimes.h"
#include "screens/ScreenInventory.h"
#include "support/ResourceFixtures.h"
#include "ui/CharacterPicture.h"
#include "ui/RecordedQuads.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInputHost.h"
#include "ui/RecordedMenuTest.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

class LayerKestra : public CKestra {
 public:
  LayerKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
};

struct Quad {
  int32_t l, t, r, b;
  uint32_t color;
  bool textured;
};

// A party of one (its member's colours 0..6 are 10..16) shown by the
// active screen, the resource table with the menu pictures.
class MenuLayerTest : public RecordedMenuTest {
 protected:
  void SetUp() override {
    RecordedMenuTest::SetUp();
    if (HasFatalFailure()) return;
    SetWorldScreenActiveQuery([] { return false; });
    CObjectRegistry::ResetStatics();
    game = std::make_unique<CMerGame>();
    member = new CGameSprite;
    int32_t id = -1;
    CObjectRegistry::Add(id, member);
    ASSERT_NE(id, -1);
    for (int i = 0; i < 7; ++i) member->m_colors[i] = uint8_t(10 + i);
    game->m_portraitOrder[0] = id;
    game->m_nPartySize = 1;
    ScreenBaseLinks links;
    links.game = game.get();
    links.inventory = &inventory;
    SetScreenBaseLinks(links);
    kestra.m_pActiveEngine = &screen;
    for (const char* f : {"colgrad.bam", "stonslot.bam"}) {
      std::string name = f;
      name = name.substr(0, name.find('.'));
      for (char& c : name) c = char(std::toupper(c));
      RegisterResource(name.c_str(), 1000, GeneratedFixture("menu-frames", f));
    }
    RegisterResource("PIC", 1, GeneratedFixture("menu-frames", "pic.bmp"));
    RegisterResource("MPALETTE", 1, GeneratedFixture("images", "mpalette.bmp"));
  }
  void TearDown() override {
    kestra.m_pActiveEngine = nullptr;
    SetScreenBaseLinks({});
    game.reset();
    SetWorldScreenActiveQuery(nullptr);
    RecordedMenuTest::TearDown();
  }
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    ForEachRecordedQuad([&](const DrawVertexRecord& a, const DrawVertexRecord& z, const DrawBatch& b) {
      out.push_back({a.x, a.y, z.x, z.y,
                     uint32_t(a.r) | uint32_t(a.g) << 8 | uint32_t(a.b) << 16 | uint32_t(a.a) << 24,
                     drawstate::Texture(b.state) != 0});
    });
    return out;
  }
  // Colours of every vertex recorded since the last reset.
  std::vector<uint32_t> VertexColors() const {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < rec().BatchCount(); ++i) {
      const DrawBatch& b = rec().Batch(i);
      for (int32_t v = b.first; v < b.first + b.count; ++v) {
        const DrawVertexRecord& a = rec().VertexAt(v);
        out.push_back(uint32_t(a.r) | uint32_t(a.g) << 8 | uint32_t(a.b) << 16 | uint32_t(a.a) << 24);
      }
    }
    return out;
  }
  void DrawAll(const char* menu) {
    ASSERT_TRUE(ui::PushMenuByName(menu));
    rec().ResetRecording();
    ui::DrawMenus();
  }

  // Keeps the rectangle the encumbrance item hands the screen.
  struct CountingInventory : CScreenInventory {
    void DrawItemCounts(const CRect& rect) override {
      ++m_nItemCountDraws;
      m_lastItemCountRect = rect;
    }
    uint32_t m_nItemCountDraws = 0;
    CRect m_lastItemCountRect;
  };
  LayerKestra kestra;
  CVortanEngine screen;
  CountingInventory inventory;
  std::unique_ptr<CMerGame> game;
  CGameSprite* member = nullptr;  // the game's registry owns it
};

TEST_F(MenuLayerTest, ColourDisplayCentresItsFrameAndShiftsItWhenNotPressed) {
  DrawColorDisplay(CRect(0, 0, 100, 50), 1, false);
  std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].l, 32);
  EXPECT_EQ(q[0].t, 11);
  EXPECT_EQ(q[0].r, 72);
  EXPECT_EQ(q[0].b, 41);
  rec().ResetRecording();
  DrawColorDisplay(CRect(0, 0, 100, 50), 1, true);
  q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].l, 30);
  EXPECT_EQ(q[0].t, 10);
  // Kinds outside the seven colour bytes draw nothing; so does a party
  // without its member when no creature is being built.
  rec().ResetRecording();
  DrawColorDisplay(CRect(0, 0, 100, 50), 7, false);
  DrawColorDisplay(CRect(0, 0, 100, 50), -1, false);
  game->m_nPartySize = 0;
  DrawColorDisplay(CRect(0, 0, 100, 50), 1, false);
  EXPECT_TRUE(Quads().empty());
}

TEST_F(MenuLayerTest, ColourStripDrawsOneBandPerChoiceAndItsOutline) {
  // Representative colours of our own, one per colour number.
  static uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) table[n] = n * 0x010203u + 0x100000u;
  SetColorTableForTest(table);
  DrawColorChoiceStrip(CRect(100, 100, 430, 160), 6);
  std::vector<uint32_t> colors = VertexColors();
  const uint32_t outline = 0xFF646464u;
  std::set<uint32_t> bands;
  for (uint32_t c : colors)
    if (c != outline) bands.insert(c);
  EXPECT_EQ(bands.size(), 33u);
  EXPECT_NE(std::find(colors.begin(), colors.end(), outline), colors.end());
  // Kind 4 has no list: the outline alone, round the band area.
  rec().ResetRecording();
  DrawColorChoiceStrip(CRect(100, 100, 430, 160), 4);
  colors = VertexColors();
  ASSERT_FALSE(colors.empty());
  for (uint32_t c : colors) EXPECT_EQ(c, outline);
  int32_t top = 10000, bottom = -1;
  for (int32_t i = 0; i < rec().BatchCount(); ++i) {
    const DrawBatch& b = rec().Batch(i);
    for (int32_t v = b.first; v < b.first + b.count; ++v) {
      top = std::min<int32_t>(top, rec().VertexAt(v).y);
      bottom = std::max<int32_t>(bottom, rec().VertexAt(v).y);
    }
  }
  EXPECT_EQ(top, 114);
  EXPECT_EQ(bottom, 146);
  // Nothing without a shown creature.
  rec().ResetRecording();
  game->m_nPartySize = 0;
  DrawColorChoiceStrip(CRect(100, 100, 430, 160), 6);
  EXPECT_TRUE(VertexColors().empty());
  SetColorTableForTest(nullptr);
}

TEST_F(MenuLayerTest, PortraitsOfPartySlotsAndTheDimOfAnUnclickableOne) {
  Run("fontcolors = {}");
  ASSERT_TRUE(Load("menu { name 'P' button { area 10 20 60 90 portrait lua '0' }\n"
                   "  button { area 100 20 60 90 portrait lua '0' clickable lua 'false' }\n"
                   "  button { area 200 20 60 90 portrait lua '6' } }\n"));
  game->m_nPartySize = 1;
  DrawAll("P");
  EXPECT_EQ(member->m_nPortraitDraws, 2u);
  EXPECT_EQ(member->m_lastPortraitRect, CRect(100, 20, 160, 110));
  EXPECT_EQ(member->m_lastPortraitClip, CRect(100, 20, 160, 110));
  EXPECT_EQ(member->m_lastPortraitFlags, 2u);  // selection outline, no hover, not the world screen
  const std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].color, 0xAA000000u);
  EXPECT_EQ(q[0].l, 100);
  // Slot 6 in a party of six is past its last member.
  game->m_nPartySize = 6;
  EXPECT_EQ(vortan::PartyMemberAt(6), nullptr);
  EXPECT_EQ(vortan::PartyMemberAt(0), member);
}

// While character creation is the active screen the character items show
// the creature it builds; on any other screen the selected party member,
// falling back to the built creature only where the item asks for it.
TEST_F(MenuLayerTest, TheCreationScreensCreatureIsShownWhileItIsActive) {
  auto* built = new CGameSprite;  // the game's registry owns it
  int32_t builtId = -1;
  CObjectRegistry::Add(builtId, built);
  ASSERT_NE(builtId, -1);
  {
    CVortanKestra app(0, nullptr);
    EXPECT_EQ(GetAppHost().CreationSpriteId(), -1);
    app.m_pCreateChar = new CScreenCreateChar;
    EXPECT_EQ(GetAppHost().CreationSpriteId(), -1);
    app.m_pCreateChar->m_nSpriteId = builtId;
    EXPECT_EQ(GetAppHost().CreationSpriteId(), builtId);
    app.m_pActiveEngine = app.m_pCreateChar;
    EXPECT_EQ(vortan::ShownCreature(false), built);
    app.m_pActiveEngine = &screen;
    screen.SetSelectedPartySlot(0);
    EXPECT_EQ(vortan::ShownCreature(false), member);
    game->m_nPartySize = 0;  // nobody at the selected slot
    EXPECT_EQ(vortan::ShownCreature(false), nullptr);
    EXPECT_EQ(vortan::ShownCreature(true), built);
    game->m_nPartySize = 1;
    app.m_pActiveEngine = nullptr;  // no screen, no selected slot
    EXPECT_EQ(vortan::ShownCreature(false), nullptr);
    EXPECT_EQ(vortan::ShownCreature(true), built);
  }
  EXPECT_EQ(GetAppHost().CreationSpriteId(), -1);
  EXPECT_EQ(vortan::ShownCreature(true), nullptr);
}

// An edit that takes the keyboard sets the active screen's own Ctrl, Shift
// and Alt states off, through the application's host.
TEST_F(MenuLayerTest, AnEditClearsTheActiveScreensModifierStates) {
  struct KeyScreen : CVortanEngine {
    void SetCtrlKeyState(bool b) override { ctrl = b; }
    void SetShiftKeyState(bool b) override { shift = b; }
    void SetAltKeyState(bool b) override { alt = b; }
    bool ctrl = true, shift = true, alt = true;
  } keys;
  kestra.m_pActiveEngine = &keys;
  ui::MenuInputHost().ClearScreenModifierStates();
  EXPECT_FALSE(keys.ctrl);
  EXPECT_FALSE(keys.shift);
  EXPECT_FALSE(keys.alt);
  kestra.m_pActiveEngine = nullptr;
  ui::MenuInputHost().ClearScreenModifierStates();  // no active screen: nothing to reach
}

TEST_F(MenuLayerTest, ActionBarFallsBackToTheStoneSlotAndAsksForTheIcon) {
  ASSERT_TRUE(Load("menu { name 'B' button { name 'b' area 40 50 30 30 actionbar lua '3' } }\n"));
  DrawAll("B");
  CMerButtonArray& bar = game->GetButtonArray();
  EXPECT_EQ(bar.m_nButtonDraws, 1u);
  EXPECT_EQ(bar.m_lastDrawnButton, 3);
  EXPECT_EQ(bar.m_nIconDraws, 1u);
  std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].l, 40);
  EXPECT_EQ(q[0].t, 50);
  EXPECT_EQ(q[0].r, 60);  // frame 0 is 20 wide
  // Pressed: frame 1 of the stone slot, 24 wide.
  InputState().capture.item = Item("B", "b");
  rec().ResetRecording();
  ui::DrawMenus();
  InputState().capture = UiCapture{};
  q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].r, 64);
  EXPECT_EQ(q[0].b, 74);
}

TEST_F(MenuLayerTest, ScreensDrawTheirCountsMapsAndFrameTimesIntoTheItem) {
  ASSERT_TRUE(Load("menu { name 'S' label { area 1 2 30 40 encumbrance }\n"
                   "  label { area 5 6 70 80 frameTimes } }\n"));
  const uint32_t before = CFrameTimeDisplay::Draws();
  DrawAll("S");
  EXPECT_EQ(inventory.m_nItemCountDraws, 1u);
  EXPECT_EQ(inventory.m_lastItemCountRect, CRect(1, 2, 31, 42));
  EXPECT_EQ(CFrameTimeDisplay::Draws(), before + 1);
  EXPECT_EQ(CFrameTimeDisplay::LastRect(), CRect(5, 6, 75, 86));
}

// Only an object the engine handed to Lua draws; a light userdata, a
// number or another full userdata draw nothing.
TEST_F(MenuLayerTest, BitmapResDrawsOnlyTheEnginesBitmapObjects) {
  lua_pushcfunction(L, [](lua_State* s) {
    PushMenuBitmapObject(s, "PIC");
    return 1;
  });
  lua_setglobal(L, "makePic");
  Run("good = makePic() answer = good");
  ASSERT_TRUE(Load("menu { name 'M' label { area 10 10 50 40 bitmap res 'answer' } }\n"));
  DrawAll("M");
  std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_TRUE(q[0].textured);
  EXPECT_EQ(q[0].l, 10);
  EXPECT_EQ(q[0].r, 60);
  for (const char* other : {"answer = 5", "answer = io and io.stdout or newproxy and newproxy() or {}",
                            "answer = 'PIC'"}) {
    Run(other);
    rec().ResetRecording();
    ui::DrawMenus();
    EXPECT_TRUE(Quads().empty()) << other;
  }
  // A foreign full userdata given the objects' metatable is still refused.
  Run("answer = io.tmpfile() debug.setmetatable(answer, debug.getmetatable(good))");
  rec().ResetRecording();
  ui::DrawMenus();
  EXPECT_TRUE(Quads().empty());
}

TEST_F(MenuLayerTest, NamedBitmapFillsTheItem) {
  ASSERT_TRUE(Load("menu { name 'M' label { area 10 10 50 40 bitmap 'PIC' } label { area 0 0 5 5 bitmap 'NONE' } }\n"));
  DrawAll("M");
  const std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].t, 10);
  EXPECT_EQ(q[0].b, 50);
}

// mos2x2.mos is 128 x 128: in a 200-wide list with rows 20 high it is
// centred across (36..164) and on the row height, cut to each row.
TEST_F(MenuLayerTest, RowBackgroundsAreCentredAndCutToTheirRow) {
  RegisterResource("ROWBG", 1004, GeneratedFixture("images", "mos2x2.mos"));
  Run("rows = { 1, 2 }");
  ASSERT_TRUE(Load("menu { name 'R' list { column { width 100 label { area 0 0 -1 -1 } }"
                   " name 'l' area 0 100 200 100 rowheight 20 table 'rows' rowbackground 'ROWBG' } }"));
  DrawAll("R");
  const std::vector<Quad> q = Quads();
  ASSERT_FALSE(q.empty());
  int32_t l = 10000, t = 10000, r = -1, b = -1;
  for (const Quad& quad : q) {
    EXPECT_TRUE(quad.textured);
    // No quad crosses a row boundary.
    EXPECT_EQ((quad.t - 100) / 20, (quad.b - 101) / 20) << quad.t << " " << quad.b;
    l = std::min(l, quad.l), t = std::min(t, quad.t), r = std::max(r, quad.r), b = std::max(b, quad.b);
  }
  EXPECT_EQ(l, 36);
  EXPECT_EQ(r, 164);
  EXPECT_EQ(t, 100);
  EXPECT_EQ(b, 140);
}

// The body comes from a cell (cells.bam: frame 0 is 2 x 3 at centre (0, 1),
// frame 2 4 x 3 at (2, 1)); the weapon from the PLT "DOLLPLT" of the
// picture fixtures, in colours the test sets; no helmet, no shield.
struct FakeDoll : IPaperDollSource {
  bool GetPaperDollLayer(CVidCell& cell, std::string& name, int32_t code) override {
    asked.push_back(code);
    if (code == 0x00) return GetPlainBody(cell, name);
    if (code != 0x10) return false;
    name = "DOLLPLT";
    cell.SetResRef(CResRef("DOLLBODY"));
    CVidPalette ranged(1);
    std::copy_n(colors, 7, ranged.m_rangeColors);
    cell.SetPalette(ranged);
    return true;
  }
  bool GetPlainBody(CVidCell& cell, std::string& name) override {
    name = "DOLLBODY";
    cell.SetResRef(CResRef("DOLLBODY"));
    return true;
  }
  std::vector<int32_t> asked;
  uint8_t colors[7] = {1, 2, 3, 4, 5, 6, 7};
};

TEST_F(MenuLayerTest, PaperDollLayersFromCellsInTwoHalvesAndFromPltBitmapsMadeOnce) {
  RegisterResource("DOLLBODY", 1000, GeneratedFixture("images", "cells.bam"));
  RegisterResource("DOLLPLT", 6, GeneratedFixture("pictures", "plt.plt"));
  RegisterResource("MPAL256", 1, GeneratedFixture("pictures", "mpal256.bmp"));
  FakeDoll doll;
  SetPaperDollSource(&doll);
  // The plain body alone: frame 0 at the top, frame 2 80 lower, both cut to
  // the doll's 128 x 160 from (100, 50).
  DrawPaperDoll(100, 50, false);
  std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].l, 100);
  EXPECT_EQ(q[0].t, 50);
  EXPECT_EQ(q[0].r, 102);
  EXPECT_EQ(q[0].b, 52);
  EXPECT_EQ(q[1].l, 100);
  EXPECT_EQ(q[1].t, 129);
  EXPECT_EQ(q[1].r, 102);
  EXPECT_EQ(q[1].b, 132);
  EXPECT_TRUE(doll.asked.empty());
  // All layers: the weapon's bitmap (4 x 2) is made once for its colours.
  const uint32_t made = PaperDollBitmapsMade();
  rec().ResetRecording();
  DrawPaperDoll(100, 50, true);
  EXPECT_EQ(doll.asked, (std::vector<int32_t>{0x00, 0x10, 0x30, 0x20}));
  EXPECT_EQ(PaperDollBitmapsMade(), made + 1);
  q = Quads();
  ASSERT_EQ(q.size(), 3u);  // body top, weapon bitmap, body bottom
  EXPECT_EQ(q[1].l, 100);
  EXPECT_EQ(q[1].t, 50);
  EXPECT_EQ(q[1].r, 104);
  EXPECT_EQ(q[1].b, 52);
  EXPECT_EQ(game->m_paperDollCache[1].name, "DOLLPLT");
  DrawPaperDoll(100, 50, true);
  EXPECT_EQ(PaperDollBitmapsMade(), made + 1);
  doll.colors[2] = 9;
  DrawPaperDoll(100, 50, true);
  EXPECT_EQ(PaperDollBitmapsMade(), made + 2);
  EXPECT_EQ(game->m_paperDollCache[1].colors[2], 9);
  // No shown creature: nothing.
  rec().ResetRecording();
  game->m_nPartySize = 0;
  DrawPaperDoll(100, 50, true);
  EXPECT_TRUE(Quads().empty());
  SetPaperDollSource(nullptr);
}

// The menu's paper doll without its layers (`paperdoll` 0) shows the
// shown member's plain body, armour level '1', whatever it wears: the body
// cell is found under that name and drawn in its two halves.
TEST_F(MenuLayerTest, APaperDollWithoutLayersShowsThePlainBodyOfItsAnimation) {
  CGameSpritePartyHooks hooks;
  SetCreaturePartyHooks(&hooks);
  struct Restore {
    ~Restore() { SetCreaturePartyHooks(nullptr); }
  } restore;
  member->m_pAnimation = CreateCreatureAnimation(0x6100, member->m_colors, 0);
  ASSERT_NE(member->m_pAnimation, nullptr);
  member->m_pAnimation->EquipArmor('4', member->m_colors);
  RegisterResource("CHMF1INV", 1000, GeneratedFixture("images", "cells.bam"));
  ASSERT_TRUE(Load("menu { name 'D' label { area 100 50 128 160 paperdoll lua '0' } }\n"
                   "menu { name 'F' label { area 100 50 128 160 paperdoll lua '1' } }\n"));
  DrawAll("D");
  const std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].t, 50);
  EXPECT_EQ(q[1].t, 129);
  // The full doll asks for the body the member wears, which has no cell.
  ui::PopMenuByName("D");
  DrawAll("F");
  EXPECT_TRUE(Quads().empty());
}

// A movie the script API attached: its subtitle area (screen coordinates)
// is filled and the movie screen draws the entries of "movies" for the
// lower-cased name, once per frame. This movie has no stream: it shows no
// frame and counts none ready.
TEST_F(MenuLayerTest, MovieSubtitlesFillTheirAreaAndThePlayerDrawsTheMoviesEntries) {
  CWbmResource movie;
  movie.m_name = "INTRO";
  UiItem item;
  item.kind = kMovie;
  item.width = 100;
  item.height = 50;
  item.currentMovie = &movie;
  item.subtitleX = 10;
  item.subtitleY = 600;
  item.subtitleWidth = 300;
  item.subtitleHeight = 40;
  item.subtitleBackground = 0x80112233u;
  Run("movies = { 'a', { 'intro', 0, 4, 7, 1, 2 }, { 'other', 0, 4, 8, 0, 0 }, { 'intro', 1, 4, 9, 0, 0 } }");
  {
    CVortanKestra app(0, nullptr);
    app.m_pProjector = new CVortanProjector;
    DrawMenuItem(&item, CPoint(20, 30), CRect(20, 30, 100, 50), 255, nullptr);
    const std::vector<MovieSubtitle> drawn{{7, 1, 2}};
    EXPECT_EQ(app.m_pProjector->m_lastSubtitles, drawn);
  }
  const std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].l, 10);
  EXPECT_EQ(q[0].t, 600);
  EXPECT_EQ(q[0].r, 310);
  EXPECT_EQ(q[0].b, 640);
  EXPECT_EQ(q[0].color, 0x80112233u);
  // Without a subtitle area nothing is filled and nobody is asked.
  rec().ResetRecording();
  item.subtitleX = item.subtitleY = item.subtitleWidth = item.subtitleHeight = 0;
  DrawMenuItem(&item, CPoint(20, 30), CRect(20, 30, 100, 50), 255, nullptr);
  EXPECT_TRUE(Quads().empty());
}

}  // namespace
}  // namespace vortan::testing
