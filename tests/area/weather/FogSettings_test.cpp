// The fog's settings: the row key (area or FOG_TYPE) and the FOGAREA and FOGPT rows as the rules read them, from the demo installation's tables and edge rows.
#include "area/weather/FogSettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "area/weather/FogSolver.h"
#include "game/GameVariables.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"

namespace vortan::testing {
namespace {

class FogSettingsTest : public ::testing::Test {
 protected:
  RulesResources res_;
};

TEST_F(FogSettingsTest, TheKeyIsTheAreaUnlessFogTypeExists) {
  CGameVariableTable globals(16);
  EXPECT_EQ(FogSettingsKey("AR0700", &globals), "AR0700");
  EXPECT_EQ(FogSettingsKey("AR0700", nullptr), "AR0700");
  CGameVariable v;
  v.SetName("FOG_TYPE");
  v.m_intValue = 3;
  globals.SetVariable(v);
  EXPECT_EQ(FogSettingsKey("AR0700", &globals), "3");
  v.m_intValue = -12;
  globals.SetVariable(v);
  EXPECT_EQ(FogSettingsKey("AR0700", &globals), "-12");
}

TEST_F(FogSettingsTest, TheDemoTablesGiveTheDemoAreaItsColoursAndPointSource) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"weatherdemo", dir.str()}), 0);
  AttachFolder(dir / "override");
  CGameRules rules;
  const FogSettings s = ReadFogSettings(rules, "VNDEMO");
  EXPECT_EQ(s.contrast, 0);
  EXPECT_EQ(s.dense, 0xFAC8F0u);  // red low: 240, 200, 250
  EXPECT_EQ(s.thin, 0xFFD2BEu);
  EXPECT_FLOAT_EQ(s.opacity, 0.7f);
  EXPECT_EQ(s.preDisperseSeconds, 30);
  EXPECT_TRUE(s.pointSource);
  EXPECT_EQ(s.x, 500);
  EXPECT_EQ(s.y, 380);
  // A row of FOGPT alone takes FOGAREA's defaults.
  const FogSettings p = ReadFogSettings(rules, "ELSEWHERE");
  EXPECT_TRUE(p.pointSource);
  EXPECT_EQ(p.amount, 30);
  EXPECT_EQ(p.duration, 100);
  EXPECT_EQ(p.x, 600);
  EXPECT_EQ(p.y, 400);
  EXPECT_FLOAT_EQ(p.u, 0.5f);
  EXPECT_FLOAT_EQ(p.v, -0.5f);
  EXPECT_EQ(p.contrast, 85);
  EXPECT_EQ(p.dense, 0xFFFFFFu);
  EXPECT_FALSE(ReadFogSettings(rules, "NOWHERE").pointSource);
}

TEST_F(FogSettingsTest, RowThreeServesEveryAreaUnderFogTypeThree) {
  Attach2DA("FOGAREA", "-1", "CONTRAST INNER_RED INNER_GREEN INNER_BLUE OUTER_RED OUTER_GREEN OUTER_BLUE ALPHA",
            "3 10 1 2 3 4 5 6 0.5\nAR0700 20 9 9 9 9 9 9 0.25\n");
  Attach2DA("FOGPT", "-1", "AMOUNT DURATION X Y U_VEC V_VEC", "3 7 8 -164 -700 1.5 2.5\n");
  CGameRules rules;
  CGameVariableTable globals(16);
  CGameVariable v;
  v.SetName("FOG_TYPE");
  v.m_intValue = 3;
  globals.SetVariable(v);
  const FogSettings s = ReadFogSettings(rules, FogSettingsKey("AR0700", &globals));
  EXPECT_EQ(s.contrast, 10);
  EXPECT_EQ(s.dense, 0x030201u);
  EXPECT_FLOAT_EQ(s.opacity, 0.5f);
  ASSERT_TRUE(s.pointSource);
  CFogSolver f;
  f.SetPointSource(s.amount, s.duration, s.x, s.y, s.u, s.v);
  EXPECT_EQ(f.m_sourceX, 0);  // the grid's origin
  EXPECT_EQ(f.m_sourceY, 0);
}

TEST(FogSolverEdges, FarSourcesAndOddDensitiesStayInRange) {
  // A position near the end of the integers gives a far cell, not an overflow.
  CFogSolver f;
  f.SetPointSource(5, 3, 2147483600, -2147483600, 0, 0);
  EXPECT_EQ(f.m_sourceX, int32_t((int64_t(2147483600) + 164) / 68));
  EXPECT_EQ(f.m_sourceY, int32_t((int64_t(-2147483600) + 700) / 68));
  f.UpdateFog(0);  // cells off the grid are skipped
  // Alpha: negative densities show nothing, huge or not-a-number the cap.
  EXPECT_EQ(CFogSolver::FogAlpha(-3.0f, 0), 0);
  EXPECT_EQ(CFogSolver::FogAlpha(1.0e30f, 0), 200);
  EXPECT_EQ(CFogSolver::FogAlpha(std::nanf(""), 0), 200);
  EXPECT_EQ(CFogSolver::FogAlpha(120.0f, 0), 120);
  // A velocity that is not a number moves the sample to the grid's edge.
  f.m_u.assign(f.m_u.size(), std::nanf(""));
  f.m_v.assign(f.m_v.size(), std::nanf(""));
  CFogSolver::Grid d(f.m_dens.size(), 0.0f), d0(f.m_dens.size(), 7.0f);
  f.FluidAdvect(0, d, d0, f.m_u, f.m_v);
  EXPECT_FLOAT_EQ(d[size_t(CFogSolver::IX(40, 40))], 7.0f);
}

}  // namespace
}  // namespace vortan::testing
