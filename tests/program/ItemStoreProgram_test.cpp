// Whole program, two machines in one network namespace of their own: an item the host gives the client's creature arrives there, and a client's purchase changes the host's stock.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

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
  return "role = '" + role + "'\n"
         "n = 0 started = false ready = -1 said = {}\n"
         "function once(text) if not said[text] then said[text] = true print(text) end end\n"
         "function tick_cucumber()\n"
         "  n = n + 1\n"
         "  if n == 2 then\n"
         "    TestHook_BuildTravelWorld('VNJOIN')\n"
         "    TestHook_ShowWorld()\n"
         "    TestHook_StartWorldTimer()\n"
         "    TestHook_ShowArea('VNTRVA', 0, 0)\n"
         "    started = TestHook_StartTestSession(role, " +
         std::to_string(kPort) +
         ", 30)\n"
         "  end\n"
         "  if not started then return end\n"
         "  TestHook_RunVisibleArea()\n"
         "  local e = TestHook_PumpSession()\n"
         "  if ready < 0 then\n"
         "    if (role == 'host' and TestHook_HasPlayer('Client')) or (role == 'client' and e == 'joined') then\n"
         "      ready = n once(role .. ' ready')\n"
         "      if role == 'host' then once('host shop ' .. TestHook_StoreItemCount('DEMOSHOP', 'DEMOARW')) end\n"
         "    end\n"
         "    return\n"
         "  end\n"
         "  if n == ready + 90 then\n"
         "    if role == 'host' then TestHook_GiveMemberItem(2, 'DEMOARW', 7)\n"
         "    elseif TestHook_TakeStoreItem('DEMOSHOP', 'DEMOARW') then once('client bought') end\n"
         "  end\n"
         "  if n > ready + 90 and n % 10 == 0 then\n"
         "    if TestHook_MemberItemCount(2, 'DEMOARW') > 0 then once(role .. ' member has arrows') end\n"
         "    if role == 'host' then once('host shop ' .. TestHook_StoreItemCount('DEMOSHOP', 'DEMOARW')) end\n"
         "  end\n"
         "end\n";
}

TEST(ItemStoreProgram, AGivenItemReachesTheClientsCreatureAndAClientsPurchaseChangesTheHostsStock) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start(Scene));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host shop 5", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client member has arrows", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client bought", 30000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host shop 4", 30000)) << m.Logs();
}

}  // namespace
}  // namespace vortan::testing
