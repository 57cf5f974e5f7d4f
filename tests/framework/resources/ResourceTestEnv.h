// A test's private installation folder for the resource table tests: the process runs inside it, and every table, folder and archive is reset around the test.
#pragma once

#include <filesystem>
#include <string>

#include "framework/core/Paths.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "support/TempDir.h"

namespace vortan::testing {

class ResourceTestEnv {
 public:
  ResourceTestEnv() : docs_("XDG_DOCUMENTS_DIR", (dir / "docs")), oldCwd_(std::filesystem::current_path()) {
    dimmShutdownResources();
    std::filesystem::create_directories(dir.path() / "docs");
    std::filesystem::current_path(dir.path());
    ClearPathCache();
    dimmSetRoots();
  }
  ~ResourceTestEnv() {
    dimmShutdownResources();
    std::filesystem::current_path(oldCwd_);
  }
  std::string operator/(const std::string& relative) const { return dir / relative; }

  TempDir dir;

 private:
  ScopedEnv docs_;
  std::filesystem::path oldCwd_;
};

}  // namespace vortan::testing
