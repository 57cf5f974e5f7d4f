// A temporary folder of the fuzz run's own: made once, removed when the run ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzTempFolder() {
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortan-fuzz-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    auto* path = new std::string(made != nullptr ? made : "");
    std::atexit([] {
      std::error_code error;
      if (!FuzzTempFolder().empty()) std::filesystem::remove_all(FuzzTempFolder(), error);
    });
    return path;
  }();
  return *folder;
}
