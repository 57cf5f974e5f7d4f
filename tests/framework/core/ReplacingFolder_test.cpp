// Tests of whole-folder writes: the new folder replaces the old one only on commit, failures keep the old one, writers killed at each step, the recovery of what they left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// What killed writers left, as Open sees it for its own target: a working
// folder nobody holds goes, one a running writer holds stays; an old folder
// set aside while the target is missing is put back, one beside a target
// goes. Other targets' folders are not Open's business.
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

const std::map<std::string, std::string> kNew = {{"a", "new a"}, {"c", "new c"}};
const std::map<std::string, std::string> kHalf = {{"a", "new a"}};

void Fill(const fs::path& folder, const std::map<std::string, std::string>& files) {
  fs::create_directories(folder);
  for (const auto& [name, text] : files) EXPECT_TRUE(WriteFile(folder / name, text));
}

// Sets a folder's last change, which tells which of two complete folders
// is the newer save.
void Age(const fs::path& folder, int secondsAgo) {
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// Each row: what killed writers left in a save root, and what the root
// holds after the start-up recovery. "slot" is the save; a sibling's name
// says what it is to the writer ("saving": being written, "saved":
// complete, "replaced": the old one set aside).
TEST(ReplacingFolder, RecoveryAtStartLeavesEachSaveWholeOrAsItWas) {
  using Files = std::map<std::string, std::string>;
  struct Sibling {
    const char* name;
    Files files;
    int age = 0;        // seconds since its last change
    bool held = false;  // a running writer holds it
  };
  struct Case {
    const char* what;
    std::vector<Sibling> left;
    std::map<std::string, Files> after;  // every folder of the root afterwards
    int changed;
  } cases[] = {
      {"old aside, new complete: the new one is the save",
       {{"slot.replaced.aaaaaa", kOld, 10}, {"slot.saved.bbbbbb", kNew, 5}}, {{"slot", kNew}}, 1},
      {"old aside, new half-written: the old one comes back",
       {{"slot.replaced.aaaaaa", kOld, 10}, {"slot.saving.bbbbbb", kHalf, 5}}, {{"slot", kOld}}, 1},
      {"only temporaries: a half-written folder and a half-removed old one go",
       {{"slot", kNew, 5}, {"slot.saving.aaaaaa", kHalf}, {"slot.replaced.bbbbbb", kHalf, 10}}, {{"slot", kNew}}, 1},
      {"new complete beside the old save: it takes its place",
       {{"slot", kOld, 10}, {"slot.saved.bbbbbb", kNew, 5}}, {{"slot", kNew}}, 1},
      {"a complete folder older than the save goes",
       {{"slot", kNew, 5}, {"slot.saved.bbbbbb", kOld, 10}}, {{"slot", kNew}}, 1},
      {"of two complete folders the newer wins",
       {{"slot.saved.aaaaaa", kOld, 10}, {"slot.saved.bbbbbb", kNew, 5}, {"slot.replaced.cccccc", kHalf, 20}},
       {{"slot", kNew}}, 1},
      {"an old folder set aside with nothing in its place comes back",
       {{"slot.replaced.aaaaaa", kOld, 10}}, {{"slot", kOld}}, 1},
      {"a running writer's folders are left alone",
       {{"slot", kOld, 10}, {"slot.saving.aaaaaa", kHalf, 0, true}, {"slot.saved.bbbbbb", kNew, 5, true}},
       {{"slot", kOld}, {"slot.saving.aaaaaa", kHalf}, {"slot.saved.bbbbbb", kNew}}, 0},
      {"other saves and names that are no writer's are kept",
       {{"slot", kOld}, {"other", kNew}, {"slot.saving.toolong", kHalf}, {"slot.saved.", kHalf}},
       {{"slot", kOld}, {"other", kNew}, {"slot.saving.toolong", kHalf}, {"slot.saved.", kHalf}}, 0},
      {"every save of the root is put right; a half-written first save leaves none",
       {{"slot.replaced.aaaaaa", kOld, 10}, {"other.saving.bbbbbb", kHalf}, {"third.saved.cccccc", kNew}},
       {{"slot", kOld}, {"third", kNew}}, 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<int> locks;
    for (const Sibling& s : c.left) {
      Fill(dir.path() / s.name, s.files);
      if (s.age > 0) Age(dir.path() / s.name, s.age);
      if (s.held) {
        locks.push_back(::open((dir / s.name).c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_EQ(flock(locks.back(), LOCK_EX), 0) << c.what;
      }
    }
    EXPECT_EQ(RecoverReplacedFolders(dir.str()), c.changed) << c.what;
    std::map<std::string, Files> after;
    for (const std::string& name : Names(dir.path())) after[name] = Contents(dir.path() / name);
    EXPECT_EQ(after, c.after) << c.what;
    for (int fd : locks) ::close(fd);
  }
  EXPECT_EQ(RecoverReplacedFolders("/nonexistent/saves"), 0);
}

ReplacingStep g_killAt = ReplacingStep::kFilled;
void KillAtStep(ReplacingStep step) {
  if (step == g_killAt) raise(SIGKILL);
}

// A writer killed at each step of its commit (and one killed while it
// filled its folder): after the recovery of the next start the save is
// whole, the old one up to the point where the new one is complete on
// disk and the new one from then on, and nothing else is left beside it.
TEST(ReplacingFolder, AWriterKilledAtAnyStepLosesNoSave) {
  struct Case {
    const char* what;
    bool commits;
    ReplacingStep step;
    bool slotMissingBefore;  // what a kill there leaves without recovery
    const std::map<std::string, std::string>* after;
  } cases[] = {
      {"while filling", false, ReplacingStep::kFilled, false, &kOld},
      {"filled", true, ReplacingStep::kFilled, false, &kOld},
      {"synced", true, ReplacingStep::kSynced, false, &kOld},
      {"marked complete", true, ReplacingStep::kMarked, false, &kNew},
      {"old set aside", true, ReplacingStep::kOldAside, true, &kNew},
      {"new in place", true, ReplacingStep::kNewInPlace, false, &kNew},
      {"old removed", true, ReplacingStep::kOldRemoved, false, &kNew},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path target = MakeOld(dir.path());
    Age(target, 10);
    int filled[2];
    ASSERT_EQ(pipe(filled), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(filled[0]);
      g_killAt = c.step;
      SetReplacingStepHook(KillAtStep);
      ReplacingFolder f;
      if (!f.Open(target.string())) _exit(2);
      for (const auto& [name, text] : kNew) {
        if (!WriteFile(fs::path(f.Path()) / name, text)) _exit(3);
        if (!c.commits) {
          // Half of it written: the parent kills it here.
          (void)!write(filled[1], "x", 1);
          pause();
        }
      }
      f.Commit();
      _exit(0);
    }
    close(filled[1]);
    char byte = 0;
    if (!c.commits) {
      ASSERT_EQ(read(filled[0], &byte, 1), 1) << c.what;
      kill(child, SIGKILL);
    }
    close(filled[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.what << " status " << status;
    EXPECT_EQ(!fs::exists(target), c.slotMissingBefore) << c.what;
    RecoverReplacedFolders(dir.str());
    EXPECT_EQ(Contents(target), *c.after) << c.what;
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"slot"}) << c.what;
  }
}

TEST(ReplacingFolder, TheWritersFolderNamesAreKnown) {
  struct Case {
    const char* name;
    bool writers;
  } cases[] = {
      {"slot.saving.AbC123", true},   {"slot.replaced.x_9Y-z", true}, {"slot", false},
      {"slot.saved.AbC123", true},    {"slot.saved.AbC12", false},
      {"slot.saving.AbC12", false},   {"slot.saving.AbC1234", false}, {".saving.AbC123", false},
      {"slot.savingAbC123", false},   {"slot.replaced.", false},      {"000000001-Demo", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReplacingFolderName(c.name), c.writers) << c.name;
}

}  // namespace vortan::testing
