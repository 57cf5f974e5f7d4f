// Generated fixture folders shared by a test binary, and fixtures registered as resident resources.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The folder the fixture generator wrote for `command`, made once per test
// binary (generating is slow next to the tests that read it). The folders
// outlive the tests on purpose: nothing may judge a test after main returns.
inline const TempDir& GeneratedFixtureDir(const std::string& command) {
  static auto* dirs = new std::map<std::string, std::unique_ptr<TempDir>>;
  auto& dir = (*dirs)[command];
  if (!dir) {
    dir = std::make_unique<TempDir>();
    RunFixtureGen({command, dir->str()});
  }
  return *dir;
}

// One file of that folder; empty, with a test failure, when it is missing.
inline Bytes GeneratedFixture(const std::string& command, const std::string& file) {
  std::optional<Bytes> b = ReadFile(GeneratedFixtureDir(command) / file);
  EXPECT_TRUE(b.has_value()) << command << ": " << file;
  return b.value_or(Bytes{});
}

// Registers `bytes` as the resource (name, type), resident from a copy.
inline CResource* RegisterResource(const char* name, int32_t type, const Bytes& bytes) {
  CResource* r = dimmFindResource(CResRef(name), type, true);
  EXPECT_NE(r, nullptr) << name;
  if (r) dimmAttachData(r, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false, true);
  return r;
}

}  // namespace vortan::testing
