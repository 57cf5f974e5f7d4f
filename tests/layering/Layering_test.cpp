// The source tree keeps its layers; and the check finds what breaks them in a small tree of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "layering/Layering.h"

namespace vortan::layering {
namespace {

namespace fs = std::filesystem;

// Opens in binary so the bytes arrive unchanged on each platform. A file that cannot be opened
// gives an empty string and no error, so a missing layers.txt shows up only in the checks made on
// the parsed table.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ends each line with a newline, so two lists can be compared as one string. Order, duplicates and
// missing entries then all count, and a failure prints both lists in full.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(Layering, TheSourceTreeIncludesNoHigherLayerAndItsReadmesNameWhatTheyUse) {
  const fs::path src = fs::path(VORTAN_TEST_SOURCE_DIR) / "src";
  std::vector<std::string> errors;
  const LayerTable table = ParseLayerTable(Read(src / "layers.txt"), errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
  // Fatal, unlike the check before it: with an empty table the loop below would report each
  // library folder in turn and bury the cause.
  ASSERT_FALSE(table.folders.empty());
  // Every library folder of the tree has its layer.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    // A folder counts as a library when it holds its own CMakeLists.txt. The one directly in src
    // is passed over, since its relative folder would be "." and not a library's path.
    if (e.path().filename() != "CMakeLists.txt" || e.path().parent_path() == src) continue;
    // The generic form has forward slashes on every platform, as the table's paths do:
    // src/net/lobby/CMakeLists.txt gives "net/lobby".
    const std::string folder = fs::relative(e.path().parent_path(), src).generic_string();
    // The longest prefix is enough here, so a nested folder without an entry of its own passes on
    // its parent's layer.
    EXPECT_NE(FolderOf(table, folder), nullptr) << folder << " has no layer in src/layers.txt";
  }
  const std::vector<std::string> violations = FindViolations(src, table);
  EXPECT_TRUE(violations.empty()) << violations.size() << " lines break the layers:\n" << Joined(violations);
}

TEST(Layering, TheCheckFindsUpwardIncludesWrongLayerLinesAndUnnamedUses) {
  const fs::path fixture = fs::path(VORTAN_TEST_SOURCE_DIR) / "tests/layering/fixture";
  std::vector<std::string> errors;
  const LayerTable table = ParseLayerTable(Read(fixture / "layers.txt"), errors);
  ASSERT_TRUE(errors.empty()) << Joined(errors);
  // The order is part of the expectation: upward includes first, then the README lines. The line
  // numbers point into the fixture's files, so a line added there above an include must be
  // followed here. The include at low/Up.h:4 appears twice because it breaks two rules.
  const std::vector<std::string> expected = {
      "low/Up.h:4: includes high/Top.h (layer 2, high) from layer 0 (low)",
      "mid/Denied.cpp:2: includes high/sub/Sub.h (layer 2, high/sub) from layer 1 (mid)",
      "low/README.md:3: says layer 1, the layer table says 0 (low)",
      "low/README.md: \"Uses:\" does not name high (included at low/Up.h:4)",
      "mid/README.md:3: says layer 2, the layer table says 1 (mid)",
  };
  EXPECT_EQ(Joined(FindViolations(fixture, table)), Joined(expected));
}

TEST(Layering, TheTableTakesLayersAndAllowancesAndReportsAnythingElse) {
  std::vector<std::string> errors;
  const LayerTable table = ParseLayerTable(
      "# a comment\n"
      "layer 0 base: a a/b\n"
      "\n"
      "layer 3 top: c\n"
      "allow a/x.cpp -> c: a reason\n"
      "allow a/y.cpp -> c\n"
      "layers 4 wrong: d\n",
      errors);
  // One layer line may name several folders: "a a/b" gives two entries, so "c" stands at index 2.
  // The assertion is fatal because the next lines index the vector.
  ASSERT_EQ(table.folders.size(), 3u);
  EXPECT_EQ(table.folders[2].path, "c");
  EXPECT_EQ(table.folders[2].layer, 3);
  ASSERT_EQ(table.allowed.size(), 1u);
  EXPECT_EQ(table.allowed[0].file, "a/x.cpp");
  EXPECT_EQ(table.allowed[0].folder, "c");
  // An allowance without its reason is refused, as is any other line.
  EXPECT_EQ(Joined(errors),
            "layer table line 6: not a layer or an allowance: allow a/y.cpp -> c\n"
            "layer table line 7: not a layer or an allowance: layers 4 wrong: d\n");
  // The longest folder wins, and a folder's name is no prefix of another's.
  ASSERT_NE(FolderOf(table, "a/b/f.h"), nullptr);
  EXPECT_EQ(FolderOf(table, "a/b/f.h")->path, "a/b");
  EXPECT_EQ(FolderOf(table, "a/f.h")->path, "a");
  EXPECT_EQ(FolderOf(table, "ab/f.h"), nullptr);
}

}  // namespace
}  // namespace vortan::layering
