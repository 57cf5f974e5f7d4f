// Selection markers and the circle layers: nesting, the colour rules, the hover pulse, feedback levels, health bars and a layer leaving its area.
#include "creature/CircleLayer.h"

#include <gtest/gtest.h>

#include "creature/CreatureDrawSupport.h"

using namespace vortan::testing;

namespace {

// Draws creatures through a DrawWorld whose draw member holds both the inputs (frame,
// milliseconds, feedback level, tint, combat) and the recorded circles and strips. Colours come
// from updating a creature's selection marker and reading m_rgbColor; visibility comes from
// counting what was recorded. Those records pile up until a test clears them, so the circle counts
// are running totals. Colours are packed with red in the low byte, which is why 0x2000FF means
// (255, 0, 32).
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct CircleTest : ::testing::Test {
  DrawWorld w;
};

TEST_F(CircleTest, NestedSelectKeepsTheSelectedStyle) {
  CSelectionMarker m;
  // SetVisible(0) goes one level deeper and SetVisible(1) comes one back. The depth runs 1, 2, 1,
  // 0, 0, and the call returns 1 only once it is at 0.
  EXPECT_EQ(m.SetVisible(0), 0);
  EXPECT_EQ(m.SetVisible(0), 0);
  EXPECT_EQ(m.SetVisible(1), 0);
  EXPECT_EQ(m.SetVisible(1), 1);
  EXPECT_EQ(m.SetVisible(1), 1);  // never below depth 0
  EXPECT_EQ(m.m_nSelectDepth, 0);
  DrawnCreature c;
  EXPECT_EQ(c.m_destinationMarker.m_bPlain, 0);
}

TEST_F(CircleTest, ColourRules) {
  w.draw.colorCircles = true;
  w.draw.colours[7] = Rgb(255, 0, 0);
  DrawnCreature* c = w.MakeDrawn(100, 100, 2);
  c->m_colors[2] = 7;
  auto colour = [&] {
    c->m_selectionMarker.Update(*c);
    return c->m_selectionMarker.m_rgbColor;
  };
  c->m_bSelected = 1;
  // Selection lifts the zero channels to 76, about 30 % of 255; without it the red drops to 204,
  // which is 80 %.
  EXPECT_EQ(colour(), Rgb(255, 76, 76));
  c->m_bSelected = 0;
  EXPECT_EQ(colour(), Rgb(204, 0, 0));
  c->GetLiveStats().m_nState = 0x04;  // out of control, whatever its selection
  EXPECT_EQ(colour(), CSelectionMarker::kYellow);
  c->m_bSelected = 1;
  EXPECT_EQ(colour(), CSelectionMarker::kYellow);
  c->GetLiveStats().m_nState = 0;
  w.draw.colorCircles = false;
  EXPECT_EQ(colour(), CSelectionMarker::kGreen);
  // The countdown outranks the green of a selected creature and also switches the pulse on.
  c->m_nHighlightCountdown = 3;
  EXPECT_EQ(colour(), CSelectionMarker::kWhite);
  EXPECT_EQ(c->m_selectionMarker.m_bPulse, 1);
  c->m_nHighlightCountdown = 0;
  struct Side {
    uint8_t ea;
    uint32_t colour;
  } sides[] = {{29, CSelectionMarker::kPaleCyan}, {28, CSelectionMarker::kRed}, {128, CSelectionMarker::kPaleCyan},
               {253, CSelectionMarker::kBlueViolet}, {201, CSelectionMarker::kDarkGreen},
               {202, CSelectionMarker::kPaleCyan}, {255, CSelectionMarker::kRed}};
  // The last row leaves the creature at 255, so the tint check below starts from red.
  for (const Side& s : sides) {
    c->m_liveTypeAI.m_EnemyAlly = s.ea;
    EXPECT_EQ(colour(), s.colour) << int(s.ea);
  }
  // Under the first global tint the circle is grey.
  w.draw.tint1 = true;
  EXPECT_EQ(colour(), Rgb(71, 71, 71));  // red (255, 0, 32): (255 + 32) >> 2
}

TEST_F(CircleTest, HoverPulseRunsTwentyFrames) {
  DrawnCreature* c = w.MakeDrawn(100, 100, 255);  // red 0x2000FF: (255, 0, 32)
  w.b.area->m_nHoveredObject = c->m_id;
  // The colour depends on the frame alone, so frames may be asked out of order. It climbs from
  // black to the circle's own colour in five frames and to white in five more, then goes back the
  // same way.
  auto at = [&](uint32_t frame) {
    w.draw.frame = frame;
    c->m_selectionMarker.Update(*c);
    return c->m_selectionMarker.m_rgbColor;
  };
  EXPECT_EQ(at(0), 0u);
  EXPECT_EQ(at(5), CSelectionMarker::kRed);
  EXPECT_EQ(at(10), 0xFFFFFFu);
  EXPECT_EQ(at(15), CSelectionMarker::kRed);
  EXPECT_EQ(at(20), 0u);
  // Integer division: green is 255 * 2 / 5 = 102, blue is 32 + 223 * 2 / 5 = 32 + 89 = 121.
  EXPECT_EQ(at(7), Rgb(255, 102, 121));  // halfway up: c + (255 - c) * 2 / 5
}

TEST_F(CircleTest, FeedbackLevelThreeHidesAnUnhoveredEnemy) {
  w.draw.feedbackLevel = 3;
  DrawnCreature* enemy = w.MakeDrawn(100, 100, 255);
  enemy->controllable = false;
  enemy->DrawSelectionCircle();
  EXPECT_TRUE(w.draw.circles.empty());
  w.b.area->m_nHoveredObject = enemy->m_id;
  enemy->DrawSelectionCircle();
  ASSERT_EQ(w.draw.circles.size(), 1u);
  EXPECT_EQ(w.draw.circles[0].width, 24);
  EXPECT_EQ(w.draw.circles[0].height, 12);
  // Hover is cleared first, so the highlight countdown alone accounts for the second circle.
  w.b.area->m_nHoveredObject = -1;
  enemy->m_nHighlightCountdown = 5;
  enemy->DrawSelectionCircle();
  EXPECT_EQ(w.draw.circles.size(), 2u);
  // Level 6 always; a dead creature never.
  enemy->m_nHighlightCountdown = 0;
  w.draw.feedbackLevel = 6;
  enemy->DrawSelectionCircle();
  EXPECT_EQ(w.draw.circles.size(), 3u);
  // The level is still 6, so only the dead state can keep the total at 3.
  enemy->m_baseStats.SetU32(CCreatureFileHeader::kState, 0x800);
  enemy->DrawSelectionCircle();
  EXPECT_EQ(w.draw.circles.size(), 3u);
}

TEST_F(CircleTest, HealthBars) {
  w.draw.combat = true;
  DrawnCreature* c = w.MakeDrawn(100, 100, 2);
  c->GetLiveStats().SetStat(1, 100);
  // Gives the number of lit segments, or -1 when no full bar was drawn. A bar is ten strips, two
  // to a segment, and the odd ones carry the fill; 0x88000000 marks an unlit one.
  auto lit = [&](int16_t hp) {
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp));
    w.draw.strips.clear();
    c->DrawHealthBar();
    if (w.draw.strips.size() != 10) return -1;
    int n = 0;
    for (size_t s = 1; s < 10; s += 2) n += w.draw.strips[s].colours[0] != 0x88000000u;
    return n;
  };
  EXPECT_EQ(lit(100), 5);
  // The results fit rounding to the nearest of five segments: 24 % is 1.2, giving 1, and 50 % is
  // 2.5, giving 3.
  EXPECT_EQ(lit(24), 1);
  EXPECT_EQ(lit(50), 3);
  EXPECT_EQ(lit(0), -1);
  // At 24 % the one segment pulses with the clock.
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 24);
  // At 0 ms the sine is 0, so this colour is the baseline for the peak sampled next.
  w.draw.ms = 0;
  w.draw.strips.clear();
  c->DrawHealthBar();
  const uint32_t calm = w.draw.strips[1].colours[0];
  w.draw.ms = 157;  // sin(1.57) ~ 1
  w.draw.strips.clear();
  c->DrawHealthBar();
  EXPECT_NE(w.draw.strips[1].colours[0], calm);
  // A neutral that never had a remembered object shows none; nor out of combat.
  DrawnCreature* neutral = w.MakeDrawn(150, 100, 128);
  neutral->GetLiveStats().SetStat(1, 10);
  neutral->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  w.draw.strips.clear();
  neutral->DrawHealthBar();
  EXPECT_TRUE(w.draw.strips.empty());
  // Nothing else changes between the two draws, so the remembered object alone brings the bar out.
  neutral->m_recordedObject10 = CScriptObjectSpec::ANYONE;
  neutral->DrawHealthBar();
  EXPECT_EQ(w.draw.strips.size(), 10u);
  w.draw.combat = false;
  w.draw.strips.clear();
  neutral->DrawHealthBar();
  EXPECT_TRUE(w.draw.strips.empty());
  // Hidden hit points.
  w.draw.combat = true;
  // Combat is on and the remembered object is still set, so only this flag can suppress the bar.
  neutral->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x1000);
  EXPECT_TRUE(neutral->HasHiddenHitPoints());
  neutral->DrawHealthBar();
  EXPECT_TRUE(w.draw.strips.empty());
}

TEST_F(CircleTest, LayersDrawTheirCreaturesAndLeaveCleanly) {
  DrawnCreature* c = w.MakeDrawn(100, 100, 2);
  CGameArea* area = w.b.area.get();
  ASSERT_NE(area->m_pOverlays[0], nullptr);
  area->m_pOverlays[0]->Render(area, nullptr);
  EXPECT_EQ(w.draw.circles.size(), 1u);
  // With its reveal countdown at 0 the creature is skipped, and the total stays at 1.
  c->m_revealCountdown = 0;
  area->m_pOverlays[0]->Render(area, nullptr);
  EXPECT_EQ(w.draw.circles.size(), 1u);
  // Either layer leaving takes the area's pointer to it along.
  for (int i = 0; i < 2; ++i) {
    // Pointer and ID are read before the removal, which resets both of the area's slots and takes
    // the ID out of the registry.
    CCircleLayer* layer = area->m_pOverlays[i];
    const int32_t id = layer->m_id;
    layer->RemoveFromArea();
    EXPECT_EQ(area->m_pOverlays[i], nullptr);
    EXPECT_EQ(area->m_overlayIds[i], -1);
    CAreaObject* o = nullptr;
    EXPECT_NE(CObjectRegistry::Lookup(id, o), CObjectRegistry::kFound);
  }
  // Both overlay slots are null here, so the call has to cope with missing layers.
  area->AddToCircleLayers(c->m_id);  // nothing left to reach
  // A layer placed again registers itself.
  auto* layer = new CCircleLayer(false);
  layer->AddToArea(area, CPoint(-1, -1), 0, 1);
  EXPECT_NE(layer->m_id, -1);
  EXPECT_EQ(layer->m_pArea, area);
  layer->RemoveFromArea();
}

}  // namespace
