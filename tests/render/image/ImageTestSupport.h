// Shared helpers of the image-layer tests: the generated fixtures registered as named resources, and a palette-free screen format.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "render/image/ImageEnv.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

inline const TempDir& ImageFixtureDir() { return GeneratedFixtureDir("images"); }
inline Bytes ImageFixture(const std::string& file) { return GeneratedFixture("images", file); }
inline CResource* RegisterFixture(const char* name, int32_t type, const std::string& file) {
  return RegisterResource(name, type, ImageFixture(file));
}

// Tests that register resources start and end with an empty table and the
// default screen colours (BGRA order: red in bits 16-23).
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dimmResetResourceTable();
    SetFallbackScreenColors(ScreenColors());
  }
  void TearDown() override {
    dimmResetResourceTable();
    SetFallbackScreenColors(ScreenColors());
  }
};

// A screen pixel (red in bits 16-23) of the default format.
constexpr uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace vortan::testing
