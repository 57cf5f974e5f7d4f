// One save and load of the real program's world: a first run plays and saves, a second run in a fresh process loads the save, and both log the world field by field.
#pragma once

#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace vortan::testing {

// What to run. `install` is an installation whose programs run the
// automation mode (the demo installation does); both runs share `home`.
struct SaveRoundTripOptions {
  std::string install;
  std::string home;
  std::string scriptFolder;  // scratch folder for the two runs' scripts
  std::string saveName = "roundtrip";
  // Lua defining `play(tick)`, called from the first frame on, until it
  // answers true; the game is then saved and its world logged.
  std::string play;
  // Lua defining `after_load(tick)`, called on every frame of the second
  // run after the load (tick 1 is the load's own frame) until it answers
  // true; the run then quits. Empty: quit at once.
  std::string afterLoad;
};

struct SaveRoundTripResult {
  bool saved = false;   // the first run said "written"
  bool loaded = false;  // the second run said "loaded"
  std::string firstLog, secondLog;
  // The world when it was saved and when it was loaded: one field a line,
  // sorted (TestHook_LogWorld's lines without their "World: ").
  std::vector<std::string> savedWorld, loadedWorld;
};

// Runs both programs; a run that does not end within its time is killed
// and its log kept. Call under ASSERT_NO_FATAL_FAILURE: a run that cannot
// start fails the test.
SaveRoundTripResult RunSaveRoundTrip(const SaveRoundTripOptions& options);

// The sorted lines of the first TestHook_LogWorld block in `log` at or
// after byte `from`.
std::vector<std::string> WorldLines(const std::string& log, size_t from = 0);

// Every field that differs: lines only the saved world has ("- "), then
// lines only the loaded world has ("+ "); empty when both are the same.
std::string WorldDifferences(const std::vector<std::string>& saved, const std::vector<std::string>& loaded);

// True when some line of `world` contains `text`.
bool HasWorldLine(const std::vector<std::string>& world, const std::string& text);

// The entry names of a save archive, read from its entry headers (the
// streams are not unpacked); empty for a file that is not one.
std::vector<std::string> SaveArchiveEntryNames(const std::string& path);

}  // namespace vortan::testing
