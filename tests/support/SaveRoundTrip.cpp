// The two-run save and load of the real program and the field-by-field comparison of its logged world.
#include "support/SaveRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// Each run's script is written to its own folder and the program runs to its exit, with the log as
// the only answer read back. RunSaveRoundTrip looks for the marker each script prints, then
// WorldLines collects the world block after it. The save run must come first, because the second
// run loads what it wrote under the shared home. WorldDifferences can then compare the two sorted
// lists.
constexpr char kWorldPrefix[] = "World: ";

// The save name is pasted unescaped into a Lua string literal, so it must hold no quote or
// backslash. `play` is not called again once it has answered true; a save on tick 5 quits on tick
// 8.
std::string FirstScript(const SaveRoundTripOptions& o) {
  return o.play + R"(
local round_trip_ticks = 0
local round_trip_saved = nil
function tick_cucumber()
  round_trip_ticks = round_trip_ticks + 1
  if round_trip_saved == nil then
    if play(round_trip_ticks) then
      print("round trip: saved " .. tostring(TestHook_SaveGame(")" + o.saveName + R"(")))
      TestHook_LogWorld()
      round_trip_saved = round_trip_ticks
    end
  elseif round_trip_ticks >= round_trip_saved + 3 then
    TestHook_Quit()
  end
end
)";
}

// The load comes before `after_load` within tick 1, so the default, which answers true at once,
// still logs the loaded world before quitting.
std::string SecondScript(const SaveRoundTripOptions& o) {
  const std::string afterLoad = o.afterLoad.empty() ? "function after_load(tick) return true end\n" : o.afterLoad;
  return afterLoad + R"(
local round_trip_ticks = 0
function tick_cucumber()
  round_trip_ticks = round_trip_ticks + 1
  if round_trip_ticks == 1 then
    print("round trip: loaded " .. tostring(TestHook_LoadGame(")" + o.saveName + R"(")))
    TestHook_LogWorld()
  end
  if after_load(round_trip_ticks) then TestHook_Quit() end
end
)";
}

std::string Run(const SaveRoundTripOptions& o, const std::string& folder, const std::string& script) {
  fs::create_directories(folder);
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(folder + "/cucumber.lua") << script;
  ProgramRunOptions p;
  p.installFolder = o.install;
  p.home = o.home;
  p.args = {"--set", "Program Options", "Cucumber", "1"};
  p.env.push_back({"CUCUMBER_TEST_ROOT", folder});
  // Each run can be made again as it was (a save of the same name is
  // written over whole): one that ended in the leak checker's own fault is
  // run once more.
  const std::unique_ptr<ProgramRun> run = RunToExit(p, 120000);
  if (run == nullptr) {
    ADD_FAILURE() << "the program did not start";
    return std::string();
  }
  // These checks do not stop the function, so a failed run's log still reaches the caller.
  EXPECT_TRUE(run->exited()) << run->log();
  EXPECT_EQ(run->exitCode(), 0) << run->log();
  return run->log();
}

}  // namespace

SaveRoundTripResult RunSaveRoundTrip(const SaveRoundTripOptions& o) {
  SaveRoundTripResult r;
  r.firstLog = Run(o, o.scriptFolder + "/first", FirstScript(o));
  const size_t saved = r.firstLog.find("LPRINT: round trip: saved ");
  // 26 is the marker's length, so the comparison starts at the printed result.
  r.saved = saved != std::string::npos && r.firstLog.compare(saved + 26, 4, "true") == 0;
  // Searching from the marker skips any world block that `play` logged earlier.
  if (saved != std::string::npos) r.savedWorld = WorldLines(r.firstLog, saved);
  r.secondLog = Run(o, o.scriptFolder + "/second", SecondScript(o));
  const size_t loaded = r.secondLog.find("LPRINT: round trip: loaded ");
  r.loaded = loaded != std::string::npos && r.secondLog.compare(loaded + 27, 4, "true") == 0;
  if (loaded != std::string::npos) r.loadedWorld = WorldLines(r.secondLog, loaded);
  return r;
}

std::vector<std::string> WorldLines(const std::string& log, size_t from) {
  std::vector<std::string> lines;
  size_t at = from;
  while ((at = log.find(kWorldPrefix, at)) != std::string::npos) {
    // A last line without a newline gives npos, which the minimum turns into the end of the log.
    const size_t end = std::min(log.find('\n', at), log.size());
    std::string line = log.substr(at + std::strlen(kWorldPrefix), end - at - std::strlen(kWorldPrefix));
    at = end;
    if (line == "end") break;
    lines.push_back(std::move(line));
  }
  // WorldDifferences needs sorted input for its set_difference calls.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A changed field shows as one "- " and one "+ " line. Duplicates count: a line saved twice but
// loaded once is reported once as gone.
std::string WorldDifferences(const std::vector<std::string>& saved, const std::vector<std::string>& loaded) {
  std::vector<std::string> gone, added;
  std::set_difference(saved.begin(), saved.end(), loaded.begin(), loaded.end(), std::back_inserter(gone));
  std::set_difference(loaded.begin(), loaded.end(), saved.begin(), saved.end(), std::back_inserter(added));
  std::string text;
  for (const std::string& l : gone) text += "- " + l + "\n";
  for (const std::string& l : added) text += "+ " + l + "\n";
  return text;
}

bool HasWorldLine(const std::vector<std::string>& world, const std::string& text) {
  return std::any_of(world.begin(), world.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<std::string> SaveArchiveEntryNames(const std::string& path) {
  std::vector<std::string> names;
  const std::optional<Bytes> file = ReadFile(path);
  if (!file || file->size() < 8 || std::memcmp(file->data(), "SAV V1.0", 8) != 0) return names;
  const Bytes& b = *file;
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  size_t at = 8;
  while (at < b.size()) {
    if (b.size() - at < 4) return {};
    const uint32_t nameLength = u32(at);
    // Widening to size_t keeps a huge name length from wrapping past this check.
    if (nameLength == 0 || b.size() - at - 4 < size_t(nameLength) + 8) return {};
    const char* name = reinterpret_cast<const char*>(b.data() + at + 4);
    names.emplace_back(name, strnlen(name, nameLength));
    // With an entry at 8 and a name length of 10, the packed size is read at 26 and the stream
    // starts at 30.
    const uint32_t packed = u32(at + 4 + nameLength + 4);
    at += 4 + size_t(nameLength) + 8;
    // A truncated entry discards the names already gathered.
    if (b.size() - at < packed) return {};
    at += packed;
  }
  return names;
}

}  // namespace vortan::testing
