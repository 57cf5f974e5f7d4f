// Case-insensitive path resolution, names kept inside folders, absolute paths and the Documents folder.
#include "framework/core/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace vortan {
namespace {

using testing::ScopedEnv;
using testing::ScopedHome;
using testing::TempDir;

// Components that exist take their stored spelling; from the first missing one on, the rest stays
// as given. So "data/nope/x.bmp" becomes "Data/nope/x.bmp". "." and ".." are kept in the result,
// not folded as AbsolutePath does.
TEST(ResolvePath, MatchesEachComponentIgnoringCase) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "Data/Override/AR0602.ARE", "area"));
  const std::string stored = dir / "Data/Override/AR0602.ARE";
  const std::string root = dir.str();
  struct {
    std::string asked, expected;
  } cases[] = {
      {stored, stored},                                                   // exact: unchanged
      {root + "/data/override/ar0602.are", stored},                       // every component
      {root + "\\data\\OVERRIDE\\Ar0602.are", stored},                    // '\' separates
      {root + "/data//override/ar0602.are", stored},                      // repeated separators
      {root + "/data/override/new.bmp", root + "/Data/Override/new.bmp"}, // missing tail kept as given
      {root + "/data/nope/x.bmp", root + "/Data/nope/x.bmp"},
      {root + "/data/override/", root + "/Data/Override/"},
      {root + "/data/./override/../override/ar0602.are", root + "/Data/./Override/../Override/AR0602.ARE"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.asked), c.expected) << c.asked;
  EXPECT_EQ(ResolvePath(""), "");
}

TEST(ResolvePath, RelativePathsResolveFromTheCurrentFolder) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "Data/Kestra.Key", "k"));
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string got = ResolvePath("data\\kestra.key");
  // Put back before the check, and before dir goes out of scope with the process still inside it.
  std::filesystem::current_path(old);
  // A relative path stays relative; the current folder is searched but not put in front.
  EXPECT_EQ(got, "Data/Kestra.Key");
}

// The first lookup sees A.BMP alone and keeps "b.bmp" as given. A listing reused without noticing
// the change would give that answer again after B.BMP appears, and would still give B.BMP after
// its removal.
TEST(ResolvePath, SeesEntriesAddedAfterAListingWasCached) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "Override/A.BMP", "a"));
  EXPECT_EQ(ResolvePath(dir / "override/b.bmp"), dir / "Override/b.bmp");  // lists Override
  ASSERT_TRUE(testing::WriteFile(dir / "Override/B.BMP", "b"));
  EXPECT_EQ(ResolvePath(dir / "override/b.bmp"), dir / "Override/B.BMP");
  std::filesystem::remove(dir / "Override/B.BMP");
  EXPECT_EQ(ResolvePath(dir / "override/b.bmp"), dir / "Override/b.bmp");
}

TEST(ResolvePath, NamesThatDifferOnlyInCasePickTheFirstInByteOrder) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "a.txt", "lower"));
  ASSERT_TRUE(testing::WriteFile(dir / "A.TXT", "upper"));
  // "a.Txt" equals neither stored name, so byte order decides: 'A' (0x41) comes before 'a' (0x61).
  EXPECT_EQ(ResolvePath(dir / "a.Txt"), dir / "A.TXT");
  // An exact name wins, although A.TXT sorts first.
  EXPECT_EQ(ResolvePath(dir / "a.txt"), dir / "a.txt");
}

TEST(ResolveInside, RefusesNamesThatLeaveTheFolder) {
  TempDir dir;
  // "secret" really exists beside Save, so "../secret" is refused for leaving the folder and not
  // for being missing.
  ASSERT_TRUE(testing::WriteFile(dir / "Save/Sub/File.TXT", "x"));
  ASSERT_TRUE(testing::WriteFile(dir / "secret", "x"));
  const std::string folder = dir / "Save";
  // "sub/../../secret" goes down one level and up two, which ends outside. Both functions must
  // agree on every name, with either separator.
  for (const char* bad : {"..", "../secret", "sub/../../secret", "..\\secret", "sub\\..\\..\\secret", "/etc/passwd",
                          "\\etc\\passwd", ""}) {
    EXPECT_FALSE(ResolveInside(folder, bad).has_value()) << bad;
    EXPECT_FALSE(IsNameInsideFolder(bad)) << bad;
  }
  EXPECT_EQ(ResolveInside(folder, "sub\\file.txt"), dir / "Save/Sub/File.TXT");
  // A trailing '/' on the folder is not doubled, and a file that doesn't exist yet is accepted,
  // its name kept as given.
  EXPECT_EQ(ResolveInside(folder + "/", "sub/new.txt"), dir / "Save/Sub/new.txt");
  EXPECT_TRUE(IsNameInsideFolder("..name/x..y"));  // dots inside a name are fine
}

// Works on the text alone: these paths need not exist. In the first, ".." takes back "b" and the
// empty component vanishes; at the root ".." has nothing to take back; a trailing separator is
// kept.
TEST(AbsolutePath, FoldsDotsLexically) {
  auto cwd = std::filesystem::current_path().string();
  EXPECT_EQ(AbsolutePath("/a/./b/../c//d"), "/a/c/d");
  EXPECT_EQ(AbsolutePath("/../.."), "/");
  EXPECT_EQ(AbsolutePath("\\x\\y\\"), "/x/y/");
  EXPECT_EQ(AbsolutePath("rel/file"), cwd + "/rel/file");
}

TEST(Documents, FromUserDirsThenHome) {
  // The last of several entries wins, and \" stands for a quote inside the value. "$HOMEWORK/x"
  // must not be read as $HOME followed by "WORK/x", so it falls back to Documents.
  struct Case {
    const char* userDirs;  // null: no file
    const char* expectedRelative;
  } cases[] = {
      {nullptr, "Documents"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n", "My Papers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n", "New"},
      {"XDG_DOCUMENTS_DIR=\"relative/path\"\n", "Documents"},  // neither allowed form
      {"XDG_DOCUMENTS_DIR=\"$HOME/Quote\\\"d\"\n", "Quote\"d"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", "Documents"},
  };
  for (const Case& c : cases) {
    // A new home for each row, so neither the settings file nor the folder made by an earlier row
    // carries over.
    ScopedHome home;
    if (c.userDirs) {
      ASSERT_TRUE(testing::WriteFile(home.dir() / ".config/user-dirs.dirs", std::string(c.userDirs)));
    }
    std::string expected = home.dir() / c.expectedRelative;
    EXPECT_EQ(DocumentsFolder(), expected) << (c.userDirs ? c.userDirs : "(no file)");
    EXPECT_TRUE(std::filesystem::is_directory(expected)) << "created";
  }
}

TEST(Documents, AbsoluteEntriesAndTheEnvironment) {
  ScopedHome home;
  std::string elsewhere = home.dir() / "other/place/Docs";
  ASSERT_TRUE(testing::WriteFile(home.dir() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + elsewhere + "/\"\n"));
  // The entry ends in '/', the result does not.
  EXPECT_EQ(DocumentsFolder(), elsewhere);
  EXPECT_TRUE(std::filesystem::is_directory(elsewhere)) << "created with its parents";

  std::string fromEnv = home.dir() / "env docs";
  // The file's entry is still there, so this shows that the environment variable goes before it.
  ScopedEnv env("XDG_DOCUMENTS_DIR", fromEnv);
  EXPECT_EQ(DocumentsFolder(), fromEnv);
}

TEST(Documents, EmptyWhenTheFolderCannotBeMade) {
  ScopedHome home;
  // A plain file holds the name, so the folder can't be made; the caller gets an empty string
  // instead of a path that is no folder.
  ASSERT_TRUE(testing::WriteFile(home.dir() / "Documents", "a file in the way"));
  EXPECT_EQ(DocumentsFolder(), "");
}

}  // namespace
}  // namespace vortan
