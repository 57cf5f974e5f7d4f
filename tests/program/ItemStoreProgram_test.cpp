// Whole program, two machines in one network namespace of their own: an item the host gives the client's creature arrives there, and a client's purchase changes the host's stock.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47662;

// One machine's scene: the travel world (members 0 and 1 the host's, 2 the
// client's), joined over the session. Once both are in, the host gives the
// client's member 2 seven arrows and the client buys one piece of the demo
// shop's arrows through the game's store code; each machine prints what it
// sees: the arrows where the member is controlled, the host's stock.
std::string Scene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPort, .world = "'VNJOIN'", .timer = true, .area = "VNTRVA",
      .beforePump = "  TestHook_RunVisibleArea()\n",
      .onReady = "      if role == 'host' then once('host shop ' .. TestHook_StoreItemCount('DEMOSHOP', 'DEMOARW')) end\n",
      .body = "  if n == ready + 90 then\n"
              "    if role == 'host' then TestHook_GiveMemberItem(2, 'DEMOARW', 7)\n"
              "    elseif TestHook_TakeStoreItem('DEMOSHOP', 'DEMOARW') then once('client bought') end\n"
              "  end\n"
              "  if n > ready + 90 and n % 10 == 0 then\n"
              "    if TestHook_MemberItemCount(2, 'DEMOARW') > 0 then once(role .. ' member has arrows') end\n"
              "    if role == 'host' then once('host shop ' .. TestHook_StoreItemCount('DEMOSHOP', 'DEMOARW')) end\n"
              "  end\n"}
      .Lua();
}

TEST(ItemStoreProgram, AGivenItemReachesTheClientsCreatureAndAClientsPurchaseChangesTheHostsStock) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start(Scene));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host shop 5", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client member has arrows", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client bought", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host shop 4", 60000)) << m.Logs();
}

}  // namespace
}  // namespace vortan::testing
