// Whole program on the demo installation, driven by the X pointer: a click on the start area's shop keeper talks, his reply opens his shop on its chooser, the buy/sell panel buys two units of arrows and sells one arrow of a stack of twenty, and the store written back on leaving is the generator's image byte for byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window (vgen/storedemo.py): the
// chooser's first panel button at (20, 640) and Done at (560, 640), 120 x 40;
// the buy/sell panel's rows 300 x 36 from (20, 80) (the store's) and
// (340, 80) (the party's), 40 apart; Buy (20, 330) and Sell (160, 330),
// 120 x 40. WORLD_DIALOG's first reply row (vgen/menus.py).
struct Point {
  int x, y;
};
constexpr Point kPanel0{80, 660}, kDone{620, 660};
constexpr Point StoreRow(int n) { return {170, 98 + 40 * (n - 1)}; }
constexpr Point GroupRow(int n) { return {490, 98 + 40 * (n - 1)}; }
constexpr Point kBuy{80, 350}, kSell{220, 350};
constexpr Point kDialogReply1{512, 543};

// Each "shop: KIND ..." line is printed when it changes: the watched menus,
// the keeper's screen point, the party's gold and, on the buy/sell panel,
// the store's and the party's rows (resource=count, '*' when selected).
// When the store has been left the shop's image goes to IMAGE.
const char* const kScript = R"(
local ticks = 0
local last = {}
local seenStore = false
local function say(kind, text)
  if last[kind] ~= text then
    last[kind] = text
    print('shop: ' .. kind .. ' ' .. text)
  end
end
local watched = {'WORLD_ACTIONBAR', 'WORLD_DIALOG', 'STORE_CHOOSER', 'STORE_BUYSELL'}
local function rows(list, field)
  local out = {}
  for _, r in ipairs(list or {}) do
    out[#out + 1] = tostring(r.item and r.item.res) .. '=' .. tostring(r[field]) .. (r.highlight and '*' or '')
  end
  return table.concat(out, ',')
end
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 1 then
    print('shop: new game ' .. tostring(TestHook_NewGame()))
    TestHook_ShowArea('AR0100', 0, 0)
    TestHook_StartWorldTimer()
  elseif ticks == 5 then
    TestHook_SelectMember(0)
    C:CreateItem('DEMOARW', 20)
    C:AddGold(-100000000)
    C:AddGold(1000)
  end
  if ticks < 6 then return end
  local names = {}
  for _, m in ipairs(watched) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  say('menus', table.concat(names, ','))
  local x, y = TestHook_ScreenPointOf('keeper')
  say('keeper', tostring(x) .. ' ' .. tostring(y))
  say('gold', tostring(e:GetObjectGame():GetPartyGold()))
  if Meridian_IsMenuOnStack('STORE_CHOOSER') then seenStore = true end
  if Meridian_IsMenuOnStack('STORE_BUYSELL') then
    say('stock', rows(store.storeItems, 'count'))
    say('group', rows(store.groupItems, 'numInStock'))
  end
  if seenStore and Meridian_IsMenuOnStack('WORLD_ACTIONBAR') and last.image == nil then
    say('image', tostring(TestHook_WriteStoreImage('VNSHOP', 'IMAGE')))
  end
end
)";

class ShopKeeperProgram : public ::testing::Test {
 protected:
  void Pump() { run.ReadFor(50); }
  std::string Last(const std::string& kind, size_t from = 0) const {
    const std::string log = run.log();
    const std::string key = "LPRINT: shop: " + kind + " ";
    const size_t at = log.rfind(key);
    if (at == std::string::npos || at < from) return "";
    return log.substr(at + key.size(), log.find('\n', at) - at - key.size());
  }
  bool SeenAfter(size_t from, const std::string& kind, std::initializer_list<std::string> texts, int ms) {
    return XServer::WaitUntil(
        [&] {
          Pump();
          const std::string line = Last(kind, from);
          if (line.empty()) return false;
          for (const std::string& t : texts)
            if (line.find(t) == std::string::npos) return false;
          return true;
        },
        ms);
  }
  // Clicks until a "shop: KIND" line after the click holds every text (the
  // first clicks may come before the menu takes input).
  bool ClickUntil(Point p, const std::string& kind, std::initializer_list<std::string> texts) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t from = run.log().size();
      if (!x.Click(window, p.x, p.y)) return false;
      if (SeenAfter(from, kind, texts, 20000)) return true;
    }
    return false;
  }
  int Gold() const { return std::atoi(Last("gold").c_str()); }
  // The 1-based row of the party's list whose entry is `entry`, else 0.
  int GroupRowOf(const std::string& entry) const {
    const std::string line = Last("group") + ",";
    int row = 1;
    for (size_t at = 0, end; (end = line.find(',', at)) != std::string::npos; at = end + 1, ++row)
      if (line.compare(at, end - at, entry) == 0) return row;
    return 0;
  }

  XServer x;
  TempDir install, home;
  ProgramRun run;
  unsigned long window = 0;
};

TEST_F(ShopKeeperProgram, TheKeepersReplyOpensHisShopWhereTwoUnitsAreBoughtAndOneArrowSold) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  const std::string image = install.str() + "/written.sto";
  std::string script = kScript;
  script.replace(script.find("'IMAGE'"), 7, "'" + image + "'");
  std::ofstream(install.str() + "/cucumber.lua") << script;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  window = x.FindWindow("Vortan - ", 90000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(SeenAfter(0, "gold", {"1000"}, 60000)) << run.log();
  ASSERT_TRUE(SeenAfter(0, "menus", {"WORLD_ACTIONBAR"}, 60000)) << run.log();
  Point keeper{-1, -1};
  ASSERT_EQ(std::sscanf(Last("keeper").c_str(), "%d %d", &keeper.x, &keeper.y), 2) << run.log();
  ScreenPicture before;
  ASSERT_TRUE(x.Capture(window, before));

  // The talk: the leader goes to him, his line shows, the first reply opens
  // his shop on the chooser.
  ASSERT_TRUE(ClickUntil({keeper.x, keeper.y - 4}, "menus", {"WORLD_DIALOG"})) << run.log();
  EXPECT_TRUE(run.WaitForLog("Dialog line: Tam the Trader: Welcome, traveller.", 60000)) << run.log();
  ASSERT_TRUE(ClickUntil(kDialogReply1, "menus", {"STORE_CHOOSER"})) << run.log();
  EXPECT_TRUE(run.WaitForLog("Dialog VNKEEPD ends", 60000)) << run.log();
  // The X server shows the chooser: its first panel button and Done, drawn
  // in the button's fill where the area was.
  ScreenPicture shown;
  uint32_t fill = 0;
  EXPECT_TRUE(XServer::WaitUntil(
      [&] {
        if (!x.Capture(window, shown) || shown.width != 1024) return false;
        fill = shown.At(kPanel0.x, kPanel0.y - 15);
        return CountNear(shown, fill, 20, 640, 140, 680, 8) > 1500 && CountNear(shown, fill, 560, 640, 680, 680, 8) > 1500;
      },
      60000))
      << std::hex << fill;
  EXPECT_LT(CountNear(before, fill, 20, 640, 140, 680, 8), 100) << std::hex << fill;

  // Buy/sell: one unit of arrows, twice; each costs the party the unit's price.
  ASSERT_TRUE(ClickUntil(kPanel0, "menus", {"STORE_BUYSELL"})) << run.log();
  ASSERT_TRUE(SeenAfter(0, "stock", {"DEMOARW=20"}, 60000)) << run.log();
  const int gold = Gold();
  ASSERT_TRUE(ClickUntil(StoreRow(1), "stock", {"DEMOARW=20*"})) << run.log();
  ASSERT_TRUE(ClickUntil(kBuy, "stock", {"DEMOARW=19"})) << run.log();
  Pump();
  const int price = gold - Gold();
  EXPECT_GT(price, 0) << run.log();
  ASSERT_TRUE(ClickUntil(StoreRow(1), "stock", {"DEMOARW=19*"})) << run.log();
  ASSERT_TRUE(ClickUntil(kBuy, "stock", {"DEMOARW=18"})) << run.log();
  Pump();
  EXPECT_EQ(Gold(), gold - 2 * price) << run.log();

  // One arrow of the member's stack of twenty is sold; 19 stay.
  const int row = GroupRowOf("DEMOARW=20");
  ASSERT_GT(row, 0) << Last("group");
  ASSERT_TRUE(ClickUntil(GroupRow(row), "group", {"DEMOARW=20*"})) << run.log();
  ASSERT_TRUE(ClickUntil(kSell, "group", {"DEMOARW=19"})) << run.log();
  EXPECT_GT(GroupRowOf("DEMOARW=19"), 0) << Last("group");
  EXPECT_EQ(GroupRowOf("DEMOARW=20"), 0) << Last("group");
  Pump();
  EXPECT_GT(Gold(), gold - 2 * price) << run.log();

  // Done: the world again, and the written store is the generator's image
  // of a shop with 18 units and the arrow sold back to it.
  ASSERT_TRUE(ClickUntil(kDone, "menus", {"WORLD_ACTIONBAR"})) << run.log();
  ASSERT_TRUE(SeenAfter(0, "image", {"true"}, 60000)) << run.log();
  const std::string expected = install.str() + "/expected.sto";
  ASSERT_EQ(RunFixtureGen({"shop-image", expected, "--arrows", "19"}), 0);
  const std::optional<Bytes> written = ReadFile(image), wanted = ReadFile(expected);
  ASSERT_TRUE(written.has_value());
  ASSERT_TRUE(wanted.has_value());
  EXPECT_EQ(*written, *wanted);
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
