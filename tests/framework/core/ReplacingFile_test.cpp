// Tests of whole-file writes: two writers at once, a full disk, and the temporary files of writers that are gone.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

#include "framework/core/ReplacingFile.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& path) {
  auto bytes = ReadFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(missing)");
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReplacingFile, TwoWritersAtOnceEachKeepTheirOwnFile) {
  TempDir dir;
  const std::string target = dir / "file";
  ASSERT_TRUE(WriteFile(target, std::string("old")));
  ReplacingFile a, b;
  ASSERT_TRUE(a.Open(target));
  ASSERT_TRUE(b.Open(target));  // its clean-up must spare a's file: a holds it
  EXPECT_NE(a.TemporaryPath(), b.TemporaryPath());
  EXPECT_TRUE(fs::exists(a.TemporaryPath()));
  ASSERT_TRUE(a.Write("from a", 6));
  ASSERT_TRUE(fputs("from b", b.Stream()) >= 0);
  EXPECT_EQ(Text(target), "old");
  EXPECT_TRUE(b.Commit());
  EXPECT_EQ(Text(target), "from b");
  EXPECT_TRUE(a.Commit());
  EXPECT_EQ(Text(target), "from a");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"file"});
}

TEST(ReplacingFile, AFullDiskKeepsTheOldFile) {
  TempDir dir;
  const std::string target = dir / "file";
  ASSERT_TRUE(WriteFile(target, std::string("old")));
  for (bool stream : {false, true}) {
    for (size_t room : {size_t(0), size_t(3)}) {
      ReplacingFile f;
      ASSERT_TRUE(f.Open(target));
      SetWriteFaultAfter(room);
      if (stream) {
        fputs("new contents", f.Stream());  // stdio buffers it: the disk fills at the commit
      } else {
        EXPECT_FALSE(f.Write("new contents", 12));
      }
      EXPECT_FALSE(f.Commit());
      SetWriteFaultAfter(SIZE_MAX);
      EXPECT_EQ(Text(target), "old") << stream << " " << room;
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"file"});
    }
  }
  // A descriptor writer of the file layer fails the same way.
  int fd = ::open((dir / "plain").c_str(), O_WRONLY | O_CREAT, 0644);
  SetWriteFaultAfter(2);
  EXPECT_FALSE(WriteAllToFd(fd, "abcd", 4));
  EXPECT_EQ(errno, ENOSPC);
  SetWriteFaultAfter(SIZE_MAX);
  ::close(fd);
  EXPECT_EQ(Text(dir / "plain"), "ab");
}

// The commit reads the synced file back: bytes that are not what went
// through Write(), or a length other than where the writer stopped, keep
// the old file.
TEST(ReplacingFile, AFileThatDoesNotReadBackAsWrittenKeepsTheOldOne) {
  TempDir dir;
  const std::string target = dir / "file";
  struct Case {
    const char* what;
    void (*meddle)(int fd);
    bool commits;
    const char* after;
  } cases[] = {
      {"as written", [](int) {}, true, "abcdef"},
      {"a byte changed behind the writer", [](int fd) { (void)!pwrite(fd, "X", 1, 2); }, false, "old"},
      {"cut short", [](int fd) { (void)!ftruncate(fd, 2); }, false, "old"},
      {"grown past its end", [](int fd) { (void)!pwrite(fd, "gh", 2, 6); }, false, "old"},
      {"more written straight to the descriptor: checked by length", [](int fd) { (void)!write(fd, "gh", 2); },
       true, "abcdefgh"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(target, std::string("old")));
    ReplacingFile f;
    ASSERT_TRUE(f.Open(target));
    ASSERT_TRUE(f.Write("abcdef", 6));
    c.meddle(f.Descriptor());
    EXPECT_EQ(f.Commit(), c.commits) << c.what;
    EXPECT_EQ(Text(target), c.after) << c.what;
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"file"}) << c.what;
  }
}

TEST(ReplacingFile, OnlyTheFilesOfGoneWritersAreRemoved) {
  TempDir dir;
  const std::string target = dir / "file";
  for (const char* name : {"file.tmp", "file.tmp.abc123", "file.tmp.held", "file.tmpx", "other.tmp.1"}) {
    ASSERT_TRUE(WriteFile(dir / name, std::string("x")));
  }
  int held = ::open((dir / "file.tmp.held").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(RemoveStaleTemporaryFiles(target), 2);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"file.tmp.held", "file.tmpx", "other.tmp.1"}));
  ::close(held);
  EXPECT_EQ(RemoveStaleTemporaryFiles(target), 1);
}

}  // namespace
}  // namespace vortan::testing
