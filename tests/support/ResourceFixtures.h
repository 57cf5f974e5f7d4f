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
// binary (generating is slow next to the tests that read it); the folders
// go when the process exits.
inline const TempDir& GeneratedFixtureDir(const std::string& command) {
  static auto* dirs = new std::map<std::string, TempDir*>;
  auto& dir = (*dirs)[command];
  if (!dir) {
    dir = &LastingTempDir();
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

// A 16-bit mono 22050 Hz WAV of `ms` milliseconds: a square tone of
// `period` samples at +/- `amplitude`.
inline Bytes SquareToneWav(uint32_t ms, uint32_t period, int16_t amplitude) {
  const uint32_t bytes = 22050 * 2 * ms / 1000;
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + bytes, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(bytes, 4);
  for (uint32_t i = 0; i < bytes / 2; ++i)
    put(uint32_t(int16_t(i % period < period / 2 ? amplitude : -amplitude)) & 0xFFFF, 2);
  return b;
}

// Registers `bytes` as the resource (name, type), resident from a copy.
inline CResource* RegisterResource(const char* name, int32_t type, const Bytes& bytes) {
  CResource* r = dimmFindResource(CResRef(name), type, true);
  EXPECT_NE(r, nullptr) << name;
  if (r) dimmAttachData(r, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false, true);
  return r;
}

// One record the generator writes from a JSON description ("itm", "spl",
// "sto", ...), registered as the resource (name, type); null, with a test
// failure, when the generator fails.
inline CResource* RegisterGeneratedRecord(const char* name, int32_t type, const std::string& command,
                                          const std::string& json) {
  TempDir dir;
  const std::string out = dir / "record";
  EXPECT_EQ(RunFixtureGen({command, out, "--json", json}), 0) << name;
  std::optional<Bytes> bytes = ReadFile(out);
  if (!bytes) return nullptr;
  return RegisterResource(name, type, *bytes);
}

}  // namespace vortan::testing
