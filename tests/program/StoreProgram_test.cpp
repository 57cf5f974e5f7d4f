// Whole program on the demo installation: the first member trades in the keeper's shop through the store screen's menus: three units with gold for two are refused, two are bought, one arrow of a stack of twenty is sold, and the store is written back on leaving.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

const char* const kScene =
      "local ticks = 0\n"
      "function tick_cucumber()\n"
      "  ticks = ticks + 1\n"
      "  if ticks == 1 then\n"
      "    print(\"shop: new game \" .. tostring(TestHook_NewGame()))\n"
      "    TestHook_ShowArea(\"AR0100\", 0, 0)\n"
      "    TestHook_StartWorldTimer()\n"
      "  elseif ticks == 5 then\n"
      "    TestHook_SelectMember(0)\n"
      "    C:CreateItem(\"DEMOARW\", 20)\n"
      "    C:AddGold(-100000000)\n"
      "  elseif ticks == 10 then\n"
      "    Meridian_OpenInventoryContainer(\"VNSHOP\")\n"
      "    storeOpenPanel(0)\n"
      "    local row = store.storeItems[1]\n"
      "    C:AddGold(2 * row.value)\n"
      "    storeScreen:SelectStoreItem(0, true)\n"
      "    storeScreen:SetStoreItemCount(0, 3)\n"
      "    storeScreen:OnBuyItemButtonClick()\n"
      "    print(\"shop: after three \" .. tostring(store.storeItems[1].count))\n"
      "    storeScreen:SelectStoreItem(0, true)\n"
      "    storeScreen:SetStoreItemCount(0, 2)\n"
      "    storeScreen:OnBuyItemButtonClick()\n"
      "    print(\"shop: after two \" .. tostring(store.storeItems[1].count))\n"
      "    for i, g in ipairs(store.groupItems) do print(\"shop: group \" .. i .. \" \" .. tostring(g.item and g.item.res) .. \" \" .. tostring(g.numInStock)) end\n"
      "  elseif ticks == 12 then\n"
      "    for i, g in ipairs(store.groupItems) do\n"
      "      if g.numInStock == 20 then storeScreen:SelectGroupItem(i - 1, true) end\n"
      "    end\n"
      "    storeScreen:OnSellItemButtonClick()\n"
      "    for i, g in ipairs(store.groupItems) do print(\"shop: group after \" .. i .. \" \" .. tostring(g.item and g.item.res) .. \" \" .. tostring(g.numInStock)) end\n"
      "    storeLeave()\n"
      "    print(\"shop: written \" .. TestHook_StoreItemCount(\"VNSHOP\", \"DEMOARW\"))\n"
      "    TestHook_Quit()\n"
      "  end\n"
      "end\n";

TEST(StoreProgram, TheShopRefusesWhatTheGoldCannotPaySellsOneArrowOfTwentyAndIsWrittenBack) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  std::ofstream(install.str() + "/cucumber.lua") << kScene;
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.Wait(240000)) << run.log();
  const std::string log = run.log();
  EXPECT_EQ(run.exitCode(), 0);
  // The shop's 20 units of ten arrows: three cost more than the gold, two do not.
  EXPECT_NE(log.find("LPRINT: shop: after three 20"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: shop: after two 18"), std::string::npos) << log;
  // The member's stack of 20 gives one arrow; the two bought units lie in slots of their own.
  EXPECT_NE(log.find("LPRINT: shop: group 1 DEMOARW 20"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: shop: group after 1 DEMOARW 19"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: shop: group after 2 DEMOARW 10"), std::string::npos) << log;
  // Left through Done: the written store holds the 18 units and the sold arrow.
  EXPECT_NE(log.find("LPRINT: shop: written 19"), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
