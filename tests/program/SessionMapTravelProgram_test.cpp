// Whole program, two machines in one network namespace of their own: a client asks for a world-map travel, the host
// opens the map on both with the client as the chooser, the client's choice is carried out by the host and then by
// the client, and both programs see the whole party arrive in the chosen area.
#include <gtest/gtest.h>

#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47672;
constexpr int kTravelValue = 3;

// Both machines build the played travel world (members 0 and 1 the host's,
// 2 the client's) and join. The client asks to travel; once its map is
// open it chooses VNTRVB's entrance "Start". Each machine prints the map it
// was shown and, once all three members stand on VNTRVB, that they arrived.
std::string Scene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPort, .timeout = 31, .area = "VNTRVA",
      .globals = "asked = false chosenAt = -1 arrived = false",
      .body = "  local open, mode, chooser = TestHook_MapTravelState()\n"
              "  if open then once(role .. ' map ' .. mode .. ' chooser ' .. chooser) end\n"
              "  if role == 'client' then\n"
              "    if not asked and n == ready + 30 then\n"
              "      asked = true print('client asks ' .. tostring(TestHook_RequestMapTravel(" +
              std::to_string(kTravelValue) +
              ")))\n"
              "    end\n"
              "    if open and chosenAt < 0 then chosenAt = n + 10 end\n"
              "    if n == chosenAt then print('client chose ' .. tostring(TestHook_ChooseMapTravel('VNTRVB', 'Start'))) end\n"
              "  end\n"
              "  if not arrived and TestHook_PartyInArea('VNTRVB') == 3 then\n"
              "    arrived = true TestHook_LogTravellers()\n"
              "    print(role .. ' arrived, map open ' .. tostring(open))\n"
              "  end\n"}
      .Lua();
}

// The lines "Traveller i: ..." after `from` in a log, in order.
std::vector<std::string> Travellers(const std::string& log, size_t from) {
  std::vector<std::string> out;
  for (size_t at = log.find("Traveller ", from); at != std::string::npos; at = log.find("Traveller ", at + 1))
    out.push_back(log.substr(at, log.find('\n', at) - at));
  return out;
}

TEST(SessionMapTravelProgram, AClientsChosenMapTravelTakesBothMachinesToTheNewArea) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return Scene(role); }));
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client arrived", 120000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host arrived", 60000)) << m.Logs();
  const std::string h = m.host().log(), c = m.client().log();
  EXPECT_NE(c.find("LPRINT: client asks true"), std::string::npos) << m.Logs();
  // The host opened the map for travel on both machines, naming the client
  // (player 2) as the one who chooses.
  EXPECT_NE(h.find("LPRINT: host map 1 chooser 2"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("LPRINT: client map 1 chooser 2"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("LPRINT: client chose true"), std::string::npos) << m.Logs();
  // Each carried the travel out and closed its map; each moved its own
  // members, and the other's came in with their updates.
  EXPECT_NE(h.find("World map: 2 members arrived in VNTRVB"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("World map: 1 members arrived in VNTRVB"), std::string::npos) << m.Logs();
  EXPECT_NE(h.find("LPRINT: host arrived, map open false"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("LPRINT: client arrived, map open false"), std::string::npos) << m.Logs();
  const std::vector<std::string> hostLines = Travellers(h, h.find("World map: 2 members"));
  const std::vector<std::string> clientLines = Travellers(c, c.find("World map: 1 members"));
  ASSERT_GE(hostLines.size(), 3u) << m.Logs();
  ASSERT_GE(clientLines.size(), 3u) << m.Logs();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hostLines[size_t(i)].rfind("Traveller " + std::to_string(i) + ": VNTRVB (", 0), 0u) << hostLines[size_t(i)];
    EXPECT_EQ(clientLines[size_t(i)].rfind("Traveller " + std::to_string(i) + ": VNTRVB (", 0), 0u)
        << clientLines[size_t(i)];
  }
}

}  // namespace
}  // namespace vortan::testing
