// What a creature shows beside its body: portrait icons and texts, tooltips, edge arrows, the weapon button and the area-map marker.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/CreatureOrders.h"
#include "game/GameServices.h"
#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "screens/EngineLinks.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CTalkTable.h"
#include "screens/GameCursor.h"
#include "support/LuaScope.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A w x h BMP of `bits` per pixel (24 and 16 filled grey, 8 with a grey palette).
Bytes Bmp(int w, int h, int bits) {
  const int pitch = ((w * bits / 8) + 3) & ~3;
  const int paletteBytes = bits == 8 ? 1024 : 0;
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  b.push_back('B'), b.push_back('M');
  put(54 + paletteBytes + pitch * h, 4), put(0, 4), put(54 + paletteBytes, 4);
  put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(bits, 2), put(0, 4), put(pitch * h, 4), put(0, 4), put(0, 4),
      put(bits == 8 ? 256 : 0, 4), put(0, 4);
  for (int i = 0; i < paletteBytes / 4; ++i) put(uint32_t(i) * 0x010101u, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < pitch; ++x) b.push_back(0x80);
  return b;
}

// An animation whose placed rectangle is a fixed one around the position.
class PlacedAnimation : public TestAnimation {
 public:
  void GetPlacedRect(CRect& out, const CPoint& p, const CPoint&, int32_t, int32_t, int32_t) override {
    out = CRect(p.x + rect.left, p.y + rect.top, p.x + rect.right, p.y + rect.bottom);
  }
  CRect rect;
};

struct OverlayWorld : CreatureWorld {
  OverlayWorld() {
    services.cursor = &cursor;
    SetGameServicesForTest(&services);
    c = Make(200, 200, 2);
    c->m_revealCountdown = 10;
    c->m_baseStats.SetU16(F::kHitPoints, 30);
    c->m_derivedStats.m_nMaxHitPoints = 50;
  }
  ~OverlayWorld() { SetGameServicesForTest(nullptr); }
  CGameCursor cursor;
  GameServices services;
  TestCreature* c = nullptr;
};

TEST(CreatureOverlays, ElevenStateIconsFillRowsOfFourFourAndThreeFromTheBottom) {
  static const Bytes portrait = Bmp(60, 80, 24);
  RegisterResource("PORTW60", 1, portrait);
  OverlayWorld w;
  w.c->m_baseStats.SetU32(F::kPortraitSmall, 0);
  std::memcpy(w.c->m_baseStats.m_bytes + F::kPortraitSmall - F::kImageOffset, "PORTW60", 7);
  for (int i = 0; i < 11; ++i) w.c->m_stateOverlays.push_back({i, CResRef("STATES"), i + 65});
  w.c->RenderPortrait(CPoint(0, 0), CPoint(70, 86), 0, false, false, CRect(0, 0, 70, 86), false);
  ASSERT_EQ(w.c->m_lastPortraitImage, CResRef("PORTW60"));
  ASSERT_EQ(w.c->m_nLastPortraitIcons, 11);
  const auto& r = w.c->m_lastPortraitIconRects;
  // The image sits at (4, 2)..(64, 82): rows at y 69, 56 and 43.
  const int rows[11] = {69, 69, 69, 69, 56, 56, 56, 56, 43, 43, 43};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(r[size_t(i)].top, rows[i]) << i;
    EXPECT_EQ(r[size_t(i)].left, 4 + 13 * (i % 4)) << i;
  }
  // The dead show no icons.
  w.c->m_baseStats.SetU16(F::kHitPoints, 0);
  w.c->RenderPortrait(CPoint(0, 0), CPoint(70, 86), 0, false, false, CRect(0, 0, 70, 86), false);
  EXPECT_EQ(w.c->m_nLastPortraitIcons, 0);
}

TEST(CreatureOverlays, PortraitsOfOtherDepthsFallBackAndHiddenHitPointsRead) {
  static const Bytes deep16 = Bmp(20, 20, 16), deep8 = Bmp(20, 20, 8);
  RegisterResource("PORT16", 1, deep16);
  RegisterResource("PORT8", 1, deep8);
  OverlayWorld w;
  auto use = [&](const char* name) {
    std::memset(w.c->m_baseStats.m_bytes + F::kPortraitSmall - F::kImageOffset, 0, 8);
    std::memcpy(w.c->m_baseStats.m_bytes + F::kPortraitSmall - F::kImageOffset, name, std::strlen(name));
    w.c->RenderPortrait(CPoint(0, 0), CPoint(70, 86), 0, false, false, CRect(0, 0, 70, 86), false);
    return w.c->m_lastPortraitImage;
  };
  EXPECT_EQ(use("PORT8"), CResRef("PORT8"));
  EXPECT_EQ(use("PORT16"), CResRef());  // "NOPORTLS", not registered here
  EXPECT_EQ(use("NOSUCH"), CResRef());
  EXPECT_EQ(w.c->m_lastPortraitText, CString("30/50"));
  w.c->m_baseStats.SetU32(F::kFlags, 0x1000);
  use("PORT8");
  EXPECT_EQ(w.c->m_lastPortraitText, CString("-/-"));
  // The portrait tooltip then holds only the name.
  w.c->m_baseStats.SetU32(F::kLongName, 0xFFFFFFFF);
  w.c->m_sName = "Ash";
  CString tip;
  w.c->GetPortraitTooltip(tip);
  EXPECT_EQ(tip, CString("Ash"));
  w.c->m_baseStats.SetU32(F::kFlags, 0);
  w.c->GetPortraitTooltip(tip);
  EXPECT_EQ(tip, CString("Ash\n30/50"));
}

TEST(CreatureOverlays, HoverTooltipDescribesHealthOfTheHostileOnly) {
  OverlayWorld w;
  auto tooltip = [&](uint8_t ea, int hp) {
    w.c->m_liveTypeAI.m_EnemyAlly = ea;
    w.c->m_baseStats.SetU16(F::kHitPoints, uint16_t(hp));
    w.c->m_baseStats.SetU32(F::kShortName, 0xFFFFFFFF);
    w.c->m_sName = "Wolf";
    w.c->m_derivedStats.SetStat(1, 50);
    w.c->SetHoverToolTip();
    return std::string(w.cursor.m_toolTipText.GetString());
  };
  // The engine strings have no texts here (no talk table): the choice shows
  // in the strref taken.
  tooltip(255, 30);  // 60 %
  EXPECT_EQ(w.c->m_nLastHealthStrref, 0xF0001Bu);
  EXPECT_EQ(tooltip(128, 30), "Wolf");  // neutral: the name alone
  EXPECT_EQ(w.c->m_nLastHealthStrref, 0u);
  const std::pair<int, uint32_t> health[] = {{50, 0xF0001D}, {40, 0xF00019}, {13, 0xF00018}, {12, 0xF00017},
                                             {0, 0xF0001A}};
  for (const auto& [hp, strref] : health) {
    tooltip(255, hp);
    EXPECT_EQ(w.c->m_nLastHealthStrref, strref) << hp;
  }
  EXPECT_EQ(w.cursor.m_nToolTipStrref, -1);
  // A party member shows its numbers with its name strref.
  ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
  w.c->m_baseStats.SetU16(F::kHitPoints, 30);
  w.c->m_baseStats.SetU32(F::kLongName, 77);
  w.c->m_liveTypeAI.m_EnemyAlly = 2;
  w.c->SetHoverToolTip();
  EXPECT_EQ(w.cursor.m_nToolTipStrref, 77);
  EXPECT_EQ(std::string(w.cursor.m_toolTipText.GetString()), "30/50");
}

TEST(CreatureOverlays, EdgeArrowsKeepOutOfTheSidebars) {
  ScopedLuaState lua;
  OverlayWorld w;
  CRecordingDrawViewport& view = w.b.area->m_ownDrawViewport;
  view.m_rect = CRect(0, 0, 400, 300);
  view.m_view = CPoint(100, 100);
  view.m_fZoom = 1.0f;
  w.c->m_nEdgeMarkerCountdown = 10;
  auto arrow = [&](int x, int y) {
    w.c->m_pos = CPoint(x, y);
    w.c->m_nLastArrowDirection = -1;
    w.c->DrawForcedOffscreenMarker(w.b.area.get(), nullptr);
    return w.c->m_nLastArrowDirection;
  };
  w.c->anim->m_ellipseRect = CRect(-10, -10, 10, 10);
  EXPECT_EQ(arrow(150, 200), -1);  // in view
  EXPECT_EQ(arrow(50, 200), 4);    // left of the view
  EXPECT_EQ(arrow(50, 50), 3);
  EXPECT_EQ(arrow(50, 500), 5);
  EXPECT_EQ(arrow(600, 200), 0);
  EXPECT_EQ(arrow(300, 50), 2);
  EXPECT_EQ(arrow(300, 500), 6);
  // Both sidebars shown: 80 pixels of each side are covered.
  luaL_dostring(LuaState(), "sidebarVisible = {LEFT = 1, RIGHT = 1}");
  EXPECT_EQ(arrow(150, 200), 4);
  EXPECT_EQ(w.c->m_lastArrow, CPoint(80, 200 - 100));
  EXPECT_EQ(arrow(450, 200), 0);
  // A field that is no number, or the table being something else, is off.
  luaL_dostring(LuaState(), "sidebarVisible = {LEFT = 'yes'}");
  EXPECT_EQ(arrow(150, 200), -1);
  luaL_dostring(LuaState(), "sidebarVisible = 7");
  EXPECT_EQ(arrow(150, 200), -1);
  luaL_dostring(LuaState(), "sidebarVisible = nil");
  // A placed rectangle that shares one pixel column with the view: none.
  auto* placed = new PlacedAnimation();
  delete w.c->m_pAnimation;
  w.c->m_pAnimation = w.c->anim = placed;
  placed->rect = CRect(-38, -40, 2, 0);  // x 61..100 at x = 99
  EXPECT_EQ(arrow(99, 200), -1);
  placed->rect = CRect(-39, -40, 1, 0);  // x 60..99: clear of the view
  EXPECT_EQ(arrow(99, 200), 4);
}

TEST(CreatureOverlays, LocatorLevelTwoBlinksOnlyWhileFlashing) {
  ScopedLuaState lua;
  OverlayWorld w;
  CRecordingDrawViewport& view = w.b.area->m_ownDrawViewport;
  view.m_rect = CRect(0, 0, 400, 300);
  view.m_view = CPoint(1000, 1000);
  ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
  w.game.m_options.m_nLocatorFeedbackLevel = 2;
  w.c->DrawOffscreenMarker(w.b.area.get(), nullptr);
  EXPECT_EQ(w.c->m_nArrowsDrawn, 0u);
  w.c->m_bFlashMarker = 1;
  w.c->m_nFlashTicks = 5;
  // The frame counter's phase decides: ten frames on, ten off. Without an
  // application the counter stands at 0, an "off" frame.
  w.c->DrawOffscreenMarker(w.b.area.get(), nullptr);
  EXPECT_EQ(w.c->m_nArrowsDrawn, 0u);
  w.game.m_options.m_nLocatorFeedbackLevel = 4;
  w.c->DrawOffscreenMarker(w.b.area.get(), nullptr);
  EXPECT_EQ(w.c->m_nArrowsDrawn, 1u);
  w.game.m_options.m_nLocatorFeedbackLevel = 1;
  w.c->DrawOffscreenMarker(w.b.area.get(), nullptr);
  EXPECT_EQ(w.c->m_nArrowsDrawn, 1u);
}

TEST(CreatureOverlays, AttackShowsTheFistUntilTheTargetIsGoneAndItemSlotsComeChecked) {
  OverlayWorld w;
  w.b.area->m_ownDrawViewport.m_rect = CRect(0, 0, 400, 300);
  RecordingCreatureOrders().Reset();
  TestCreature* target = w.Make(260, 200, 255);
  CScriptObjectSpec spec;
  spec.m_Instance = target->m_id;
  w.c->AppendAction(CScriptAction(3, spec, 0, 0, 0));
  w.c->m_selectedWeapon = CGameSprite::kSlotFist;
  w.c->DrawActionDisplay();
  EXPECT_EQ(w.c->m_lastActionIcons, std::vector<CResRef>{CResRef("IFIST")});
  // The target leaves the registry: neither icon nor line.
  target->RemoveFromArea();
  CObjectRegistry::Remove(target->m_id);
  w.c->DrawActionDisplay();
  EXPECT_TRUE(w.c->m_lastActionIcons.empty());
  // Item uses name their slot in number 1: slots outside 0..38 show nothing
  // (and read nothing).
  w.c->ClearActions(0);
  for (int32_t slot : {-1, 39, 1000000}) w.c->AppendAction(CScriptAction(34, CPoint(0, 0), slot, 0));
  w.c->DrawActionDisplay();
  EXPECT_TRUE(w.c->m_lastActionIcons.empty());
  // Cursor icons: 25 at the chain point, 139 with its target.
  w.c->ClearActions(0);
  w.c->AppendAction(CScriptAction(25, CPoint(0, 0), 0, 0));
  w.c->DrawActionDisplay();
  EXPECT_EQ(w.c->m_lastActionIcons, std::vector<CResRef>{CResRef("CURSORS")});
  RecordingCreatureOrders().Reset();
}

TEST(CreatureOverlays, TheChosenMembersFrameColourPulsesOverTwentyFrames) {
  OverlayWorld w;
  GameServices services = w.services;
  services.game = &w.game;
  SetGameServicesForTest(&services);
  CFixedCreatureDrawWorld draw;
  SetCreatureDrawWorld(&draw);
  TestAppHost host;
  ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
  const int16_t slot = int16_t(w.game.GetPortraitSlot(w.c->m_id));
  host.selectedSlot = slot;
  EXPECT_EQ(w.c->GetPortraitFrameColor(), 0x00FA00u);  // selected, not chosen: steady
  host.chosenSlot = slot;
  // Black, the colour, white, the colour again, black: the marker's pulse.
  const std::pair<uint32_t, uint32_t> frames[] = {
      {0, 0x000000}, {5, 0x00FA00}, {10, 0xFFFFFF}, {15, 0x00FA00}, {20, 0x000000}, {7, 0x66FC66}};
  for (const auto& [frame, colour] : frames) {
    draw.frame = frame;
    EXPECT_EQ(w.c->GetPortraitFrameColor(), colour) << frame;
  }
  SetCreatureDrawWorld(nullptr);
}

TEST(CreatureOverlays, WeaponButtonStartsEmpty) {
  OverlayWorld w;
  CButtonData b;
  w.c->GetSelectedWeaponButton(b);
  EXPECT_EQ(b.m_icon, CResRef("NOICON"));
  EXPECT_EQ(b.m_slot, 10);
  EXPECT_EQ(b.m_tooltip, -1);
}

}  // namespace
}  // namespace vortan::testing
