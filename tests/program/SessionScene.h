// The automation script of one machine of a two-machine session test: it builds a travel world, opens the test session and waits for the other machine, then runs the test's own code every tick.
#pragma once

#include <string>

namespace vortan::testing {

// What a two-machine scene shares. At frame 2 the machine builds the
// travel world (`world` holds the hook's arguments, `afterBuild` runs before
// the world screen shows it), starts the world timer if asked, shows `area`
// at view (0, 0) if named, runs `setUp`, and opens the test session as
// `role` on `port`. From then on every tick runs `beforePump`, pumps the
// session and, until the other machine is in (the host sees the player
// "Client", the client hears "joined"), waits; the tick it comes in sets
// `ready` to the frame, prints "ROLE ready" and runs `onReady`. Every later
// tick runs `body`.
//
// The Lua globals `role`, `n` (the frame), `started`, `ready` and `said`,
// and `once(text)` (prints a text the first time only) are there for the
// test's own code; `globals` adds more on the counters' line, `functions`
// defines the test's helpers.
struct SessionScene {
  std::string role{};
  int port = 0;
  int timeout = 30;
  std::string world = "'VNJOIN', true";
  std::string afterBuild{};
  bool timer = false;
  std::string area{};
  std::string setUp{};
  std::string globals{};
  std::string functions{};
  std::string beforePump{};
  std::string onReady{};
  std::string body{};

  std::string Lua() const {
    std::string s = "role = '" + role + "'\n" + "n = 0 started = false ready = -1 said = {}" +
                    (globals.empty() ? "" : " " + globals) + "\n" +
                    "function once(text) if not said[text] then said[text] = true print(text) end end\n" + functions +
                    "function tick_cucumber()\n"
                    "  n = n + 1\n"
                    "  if n == 2 then\n"
                    "    TestHook_BuildTravelWorld(" + world + ")\n" + afterBuild +
                    "    TestHook_ShowWorld()\n";
    if (timer) s += "    TestHook_StartWorldTimer()\n";
    if (!area.empty()) s += "    TestHook_ShowArea('" + area + "', 0, 0)\n";
    s += setUp + "    started = TestHook_StartTestSession(role, " + std::to_string(port) + ", " +
         std::to_string(timeout) + ")\n" +
         "  end\n"
         "  if not started then return end\n" +
         beforePump +
         "  local e = TestHook_PumpSession()\n"
         "  if ready < 0 then\n"
         "    if (role == 'host' and TestHook_HasPlayer('Client')) or (role == 'client' and e == 'joined') then\n"
         "      ready = n once(role .. ' ready')\n" +
         onReady +
         "    end\n"
         "    return\n"
         "  end\n" +
         body + "end\n";
    return s;
  }
};

}  // namespace vortan::testing
