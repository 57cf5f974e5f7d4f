// Tests of whole-folder writes: the new folder replaces the old one only on commit, failures keep the old one, leftovers of killed writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/core/ReplacingFolder.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    auto bytes = ReadFile(e.path());
    out[e.path().filename().string()] = bytes ? std::string(bytes->begin(), bytes->end()) : "(unreadable)";
  }
  return out;
}

const std::map<std::string, std::string> kOld = {{"a", "old a"}, {"b", "old b"}};

fs::path MakeOld(const fs::path& parent) {
  const fs::path target = parent / "slot";
  fs::create_directories(target);
  for (const auto& [name, text] : kOld) EXPECT_TRUE(WriteFile(target / name, text));
  return target;
}

}  // namespace

TEST(ReplacingFolder, TheNewFolderTakesTheOldOnesPlaceOnlyOnCommit) {
  TempDir dir;
  const fs::path target = MakeOld(dir.path());
  ReplacingFolder f;
  ASSERT_TRUE(f.Open(target.string()));
  ASSERT_EQ(fs::path(f.Path()).parent_path(), dir.path());
  ASSERT_TRUE(WriteFile(fs::path(f.Path()) / "c", std::string("new c")));
  EXPECT_EQ(Contents(target), kOld) << "nothing of the new folder shows before the commit";
  ASSERT_TRUE(f.Commit());
  // The old folder's files went with it; nothing is left beside it.
  EXPECT_EQ(Contents(target), (std::map<std::string, std::string>{{"c", "new c"}}));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"slot"});
  EXPECT_FALSE(f.Commit()) << "a committed writer has nothing more to commit";

  // A first folder of its name.
  ReplacingFolder first;
  ASSERT_TRUE(first.Open((dir.path() / "fresh").string()));
  ASSERT_TRUE(WriteFile(fs::path(first.Path()) / "x", std::string("x")));
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(Contents(dir.path() / "fresh"), (std::map<std::string, std::string>{{"x", "x"}}));
}

// Abandoned, dropped without a commit, or unable to move the old one aside
// (a file stands where the folder belongs): the target stays as it was and
// the working folder goes.
TEST(ReplacingFolder, AWriterThatDoesNotCommitLeavesTheTargetAsItWas) {
  TempDir dir;
  const fs::path target = MakeOld(dir.path());
  {
    ReplacingFolder f;
    ASSERT_TRUE(f.Open(target.string()));
    ASSERT_TRUE(WriteFile(fs::path(f.Path()) / "a", std::string("half")));
    f.Abandon();
    EXPECT_TRUE(f.Path().empty());
  }
  {
    ReplacingFolder f;
    ASSERT_TRUE(f.Open(target.string()));
    ASSERT_TRUE(WriteFile(fs::path(f.Path()) / "a", std::string("half")));
  }
  EXPECT_EQ(Contents(target), kOld);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"slot"});

  const fs::path file = dir / "plain";
  ASSERT_TRUE(WriteFile(file, std::string("a file")));
  ReplacingFolder f;
  ASSERT_TRUE(f.Open(file.string()));
  ASSERT_TRUE(WriteFile(fs::path(f.Path()) / "a", std::string("new")));
  EXPECT_FALSE(f.Commit());
  auto kept = ReadFile(file);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "a file");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"plain", "slot"}));
}

// What killed writers left: a working folder nobody holds goes, one a
// running writer holds stays; an old folder set aside while the target is
// missing is put back, one beside a target goes.
TEST(ReplacingFolder, OpenTidiesWhatKilledWritersLeft) {
  TempDir dir;
  const fs::path target = MakeOld(dir.path());
  ReplacingFolder running;
  ASSERT_TRUE(running.Open(target.string()));
  fs::create_directories(dir.path() / "slot.saving.dead01");
  ASSERT_TRUE(WriteFile(dir.path() / "slot.saving.dead01" / "a", std::string("half")));
  fs::create_directories(dir / "slot.replaced.dead02");
  fs::create_directories(dir / "slot.saving.toolong");  // not a writer's name: kept
  fs::create_directories(dir / "other.saving.dead03");  // another target's: kept
  ReplacingFolder next;
  ASSERT_TRUE(next.Open(target.string()));
  EXPECT_FALSE(fs::exists(dir / "slot.saving.dead01"));
  EXPECT_FALSE(fs::exists(dir / "slot.replaced.dead02"));
  EXPECT_TRUE(fs::exists(running.Path())) << "a running writer's folder stays";
  EXPECT_TRUE(fs::exists(dir / "slot.saving.toolong"));
  EXPECT_TRUE(fs::exists(dir / "other.saving.dead03"));
  EXPECT_EQ(Contents(target), kOld);
  next.Abandon();
  running.Abandon();

  // Stopped between its two renames: the old folder is the save.
  fs::rename(target, dir / "slot.replaced.dead04");
  ReplacingFolder after;
  ASSERT_TRUE(after.Open(target.string()));
  after.Abandon();
  EXPECT_EQ(Contents(target), kOld);
  EXPECT_FALSE(fs::exists(dir / "slot.replaced.dead04"));
}

TEST(ReplacingFolder, TheWritersFolderNamesAreKnown) {
  struct Case {
    const char* name;
    bool writers;
  } cases[] = {
      {"slot.saving.AbC123", true},   {"slot.replaced.x_9Y-z", true}, {"slot", false},
      {"slot.saving.AbC12", false},   {"slot.saving.AbC1234", false}, {".saving.AbC123", false},
      {"slot.savingAbC123", false},   {"slot.replaced.", false},      {"000000001-Demo", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReplacingFolderName(c.name), c.writers) << c.name;
}

}  // namespace vortan::testing
