// A private installation folder for the music fuzz targets: the roots are set inside it once.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/resources/ResourceSources.h"

inline const std::string& FuzzInstallDir(const char* name) {
  static const std::string dir = [name] {
    std::string d = std::string("/tmp/") + name + "." + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    mkdir((d + "/music").c_str(), 0700);
    char old[4096];
    if (getcwd(old, sizeof old) && chdir(d.c_str()) == 0) {
      dimmSetRoots();
      if (chdir(old) != 0) return d;
    }
    return d;
  }();
  return dir;
}

inline bool FuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}
