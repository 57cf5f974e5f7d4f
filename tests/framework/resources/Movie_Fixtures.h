// Movie test helpers: WebM files from the webm_writer tool, and a movie resource over bytes the test holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/resources/MovieDraw.h"
#include "framework/resources/MovieResource.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Runs the tool with `args` into a file of `dir`; answers the file's bytes
// (empty, with a test failure, when the tool failed).
inline Bytes WriteMovie(const TempDir& dir, const std::string& name, const std::string& args) {
  // The tool is built beside this test: the build tree's tests/fixtures
  // folder is three levels above the test binary's folder.
  const char* bin = std::getenv("VORTAN_BINARY_DIR");
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string root = bin ? std::string(bin) : self.parent_path().parent_path().parent_path().parent_path().string();
  std::string tool = root + "/tests/fixtures/tools/webm_writer/webm_writer";
  std::string path = dir / name;
  std::string command = "'" + tool + "' '" + path + "' " + args;
  int rc = std::system(command.c_str());
  EXPECT_EQ(rc, 0) << command;
  if (rc != 0) return {};
  return ReadFile(path).value_or(Bytes());
}

// A movie resource that plays the given bytes, as the resource manager would
// hand them over, drawn into a buffer target the test can look at.
class MovieUnderTest {
 public:
  explicit MovieUnderTest(Bytes bytes, bool npot = false) : bytes_(std::move(bytes)) {
    target.npot = npot;
    SetMovieDrawTarget(&target);
    movie.m_name = "TESTMOV";
    movie.m_type = 1023;
    movie.m_data = bytes_.data();
    movie.m_size = static_cast<uint32_t>(bytes_.size());
  }
  ~MovieUnderTest() {
    movie.OnUnload();
    movie.m_data = nullptr;
    SetMovieDrawTarget(nullptr);
  }
  bool Parse() { return movie.m_parsed = movie.Parse(movie.m_data); }
  const MovieBufferTarget::Texture* Texture() const { return target.Find(movie.GetTextureSlot()); }
  // Pixel (x, y) of the four-byte frame texture.
  std::vector<int> Pixel(int x, int y) const {
    const MovieBufferTarget::Texture* t = Texture();
    if (!t || t->luminance) return {};
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(t->width) + static_cast<size_t>(x)) * 4;
    return {t->image[at], t->image[at + 1], t->image[at + 2], t->image[at + 3]};
  }

  MovieBufferTarget target;
  CWbmResource movie;

 private:
  Bytes bytes_;
};

// Each channel of `got` within `tolerance` of `want`.
inline ::testing::AssertionResult ColorNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance) {
  if (got.size() < want.size()) return ::testing::AssertionFailure() << "no pixel";
  for (size_t i = 0; i < want.size(); ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "channel " << i << " is " << got[i] << ", expected " << want[i];
  return ::testing::AssertionSuccess();
}

}  // namespace vortan::testing
