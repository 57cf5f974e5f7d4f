// The benchmarks' demo installation: written by the fixture generator into a folder of the process's own and mounted as the program mounts it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/app/Startup.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/ResourceManager.h"

namespace vortan::bench {

// Makes `dir` (a new temporary folder named after `tag` and the process),
// writes the demo installation into dir/demo with the generator at
// `generator`, then starts a fresh process context on it: Lua, the roots
// (Documents in dir/docs) and the resource manager. False when the
// generator failed (nothing is mounted then).
inline bool MountDemoInstallation(std::filesystem::path& dir, const std::string& tag, const char* generator) {
  namespace fs = std::filesystem;
  dir = fs::temp_directory_path() / ("vortan-" + tag + "-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string command = "python3 '" + std::string(generator) + "' demo '" + (dir / "demo").string() + "' >/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  ResetProcessContext();
  LuaStartup();
  fs::current_path(dir / "demo");
  setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
  ComputeRoots("Bench");
  dimmInitialize();
  return true;
}

}  // namespace vortan::bench
