// The generator's door and region records ("doors"), written once for the whole run, and the object services' recorded lines, for the door and region tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "area/objects/ObjectServices.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

struct DoorFiles {
  DoorFiles() { EXPECT_EQ(RunFixtureGen({"doors", dir.str()}), 0); }
  static const DoorFiles& Get() {
    static const DoorFiles files;
    return files;
  }
  Bytes Read(const std::string& name) const { return ReadFile(dir.path() / name).value_or(Bytes{}); }
  DoorRecord Record(int k) const {
    DoorRecord r;
    EXPECT_TRUE(r.Read(Read("door_" + std::to_string(k) + ".are.bin")));
    return r;
  }
  RegionRecord Region(int k) const {
    RegionRecord r;
    EXPECT_TRUE(r.Read(Read("region_" + std::to_string(k) + ".are.bin")));
    return r;
  }
  TempDir dir;
};

// The lines the services recorded since the last call.
inline std::vector<std::string> Take(IAreaObjectServices& s) {
  std::vector<std::string> out;
  out.swap(s.m_events);
  return out;
}

}  // namespace vortan::testing
