// CFile open modes, error causes and status; CFileFind searches; the wildcard mask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/CFile.h"
#include "framework/core/CFileFind.h"
#include "framework/core/Wildcard.h"
#include "support/TempDir.h"

namespace vortan {
namespace {

using testing::TempDir;

// Each row must fail to open and say why. ENOENT alone can't tell a missing file from a missing
// parent folder, so the first two rows share that osError and differ in cause: fileNotFound
// against badPath.
TEST(CFileOpen, ErrorCauses) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "file.txt", "x"));
  std::filesystem::create_directory(dir / "folder");
  struct {
    std::string path;
    uint32_t flags;
    // Expected m_cause, the portable reason; osError below is the errno value kept beside it in
    // m_lOsError.
    int32_t cause;
    int32_t osError;
  } cases[] = {
      {dir / "missing.txt", 0, CFileException::fileNotFound, ENOENT},
      {dir / "no/such/missing.txt", 0, CFileException::badPath, ENOENT},         // parent missing
      {dir / "no/such/new.txt", 0x1001, CFileException::badPath, ENOENT},        // cannot create there
      {dir / "file.txt/inside", 0, CFileException::badPath, ENOTDIR},            // a file as a folder
      {dir / "folder", 0x8000, CFileException::accessDenied, EISDIR},           // a folder is no file
      {std::string("bad\xC0\xAFname"), 0, CFileException::badPath, ENOENT},     // invalid UTF-8
  };
  // A fresh CFile and a fresh record for each row, so a cause left by an earlier row can't make a
  // later one pass.
  for (const auto& c : cases) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
    EXPECT_EQ(e.m_cause, c.cause) << c.path;
    EXPECT_EQ(e.m_lOsError, c.osError) << c.path;
    // The record names the path exactly as the caller gave it, even when its bytes are not valid
    // UTF-8.
    EXPECT_STREQ(e.m_strFileName.GetString(), c.path.c_str());
    EXPECT_FALSE(f.IsOpen());
  }
  CFile f;
  EXPECT_FALSE(f.Open((dir / "missing.txt").c_str(), 0, nullptr)) << "no record: still just false";
}

// One file goes through the open modes in turn, so each step starts from what the step before
// left. Every CFile sits in its own block and is gone before the file is read back.
TEST(CFileOpen, CreateTruncateAndKeep) {
  TempDir dir;
  const std::string path = dir / "save.gam";
  ASSERT_TRUE(testing::WriteFile(path, "0123456789"));
  {
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 0x3001));  // create, no truncate, write
    EXPECT_EQ(f.GetLength(), 10u);
    // The position starts at 0, so "AB" overwrites the first two of the ten bytes and "23456789"
    // survives behind it.
    EXPECT_EQ(f.Write("AB", 2), 2u);
  }
  EXPECT_EQ(testing::ReadFile(path), testing::BytesOf("AB23456789"));
  {
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 0x9011));  // create or truncate
    // The length is already 0 before the first write: the open itself drops the ten old bytes.
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.Write("new", 3), 3u);
  }
  EXPECT_EQ(testing::ReadFile(path), testing::BytesOf("new"));
  {
    CFile f;
    // Nothing is written here; opening alone must bring the file into being.
    ASSERT_TRUE(f.Open((dir / "fresh.bin").c_str(), 0x1001));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "fresh.bin"));
  {
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), 0));
    char c = 'z';
    // A refused write reports 0 bytes instead of throwing, and the read below shows that the
    // contents stayed "new".
    EXPECT_EQ(f.Write(&c, 1), 0u) << "opened for reading";
  }
  EXPECT_EQ(testing::ReadFile(path), testing::BytesOf("new"));
}

// The file has 15 bytes, 8 of header and 7 of payload. The calls depend on each other's position,
// so moving or adding one changes the numbers expected after it.
TEST(CFileIo, ReadSeekLengthAndNames) {
  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "Data/Kestra.KEY", "KEY V1  payload"));
  CFile f;
  // Opened through another case and '\' separators.
  const std::string asked = dir.str() + "\\data\\kestra.key";
  ASSERT_TRUE(f.Open(asked.c_str(), 0x8010));
  char buf[32] = {};
  EXPECT_EQ(f.Read(buf, 0), 0u);
  EXPECT_EQ(f.GetPosition(), 0u) << "a read of 0 bytes touches nothing";
  EXPECT_EQ(f.Read(buf, 8), 8u);
  EXPECT_EQ(std::string(buf, 8), "KEY V1  ");
  EXPECT_EQ(f.GetLength(), 15u);
  EXPECT_EQ(f.GetPosition(), 8u) << "GetLength seeks back";
  // From position 8 just 7 of the 32 bytes asked for are left; the next read starts at the end and
  // gives 0, which is how a caller sees the end of the file.
  EXPECT_EQ(f.Read(buf, 32), 7u) << "short read at the end";
  EXPECT_EQ(f.Read(buf, 32), 0u);
  // The end is 15, so -7 lands on 8, and 2 on from there gives 10.
  EXPECT_EQ(f.Seek(-7, CFile::end), 8u);
  EXPECT_EQ(f.Seek(2, CFile::current), 10u);
  // A target before the start and an unknown origin both return kSeekFailed; neither throws.
  EXPECT_EQ(f.Seek(-1, CFile::begin), CFile::kSeekFailed);
  EXPECT_EQ(f.Seek(0, 7), CFile::kSeekFailed);
  // The separators become '/', but the case stays as asked: "data/kestra.key", not the stored
  // "Data/Kestra.KEY".
  EXPECT_EQ(f.GetFilePath(), CString((dir.str() + "/data/kestra.key").c_str())) << "absolute form of the path as given";
  EXPECT_EQ(f.GetFileName(), CString("kestra.key"));
  EXPECT_TRUE(f.GetFileTitle().IsEmpty());
  EXPECT_EQ(f.GetBufferPtr(0), 0u);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(f.GetFilePath().IsEmpty());
  // After Close, reading and seeking fail through their return values, and the path is forgotten
  // too.
  EXPECT_EQ(f.Read(buf, 4), 0u);
  EXPECT_EQ(f.Seek(0, CFile::begin), CFile::kSeekFailed);
}

TEST(CFileIo, SetLengthCutsAndExtends) {
  TempDir dir;
  const std::string path = dir / "f.bin";
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), 0x1002));
  EXPECT_EQ(f.Write("abcdef", 6), 6u);
  f.SetLength(3);
  EXPECT_EQ(f.GetLength(), 3u);
  // The write left the position at 6, past the new end; after the cut it is 3.
  EXPECT_EQ(f.GetPosition(), 3u);
  // Growing from 3 to 5 fills the gap with zero bytes, not with the "de" that was cut off.
  f.SetLength(5);
  f.Flush();
  f.Close();
  EXPECT_EQ(testing::ReadFile(path), (testing::Bytes{'a', 'b', 'c', 0, 0}));
}

TEST(CFileIo, StatusOpenAndClosed) {
  TempDir dir;
  const std::string path = dir / "status.txt";
  ASSERT_TRUE(testing::WriteFile(path, "12345"));
  CFile f;
  // A path can be set without opening anything. GetStatus then still succeeds, but has just the
  // name to give, with size and time at zero.
  f.SetFilePath("not/opened.txt");
  CFileStatus closed;
  EXPECT_TRUE(f.GetStatus(closed));
  EXPECT_EQ(closed.m_szFullName, CString("not/opened.txt"));
  EXPECT_EQ(closed.m_size, 0u);
  EXPECT_EQ(closed.m_mtime, 0);

  ASSERT_TRUE(f.Open(path.c_str(), 0));
  CFileStatus st;
  ASSERT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 5u);
  EXPECT_EQ(st.m_szFullName, CString(path.c_str()));
  EXPECT_GT(st.m_mtime, 1600000000);
  EXPECT_GT(st.m_ctime, 0);  // creation time, or the last-write time in its place
  EXPECT_GT(st.m_atime, 0);
  // One second of slack between the two times.
  EXPECT_LE(st.m_ctime, st.m_mtime + 1);
  EXPECT_EQ(st.m_attribute, CFileFind::kAttrNormal);
  // The mode changes while f is open, so the second GetStatus has to look at the file again. The
  // read-only attribute replaces kAttrNormal and is not added to it.
  chmod(path.c_str(), 0444);
  ASSERT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_attribute, CFileFind::kAttrReadOnly);
}

TEST(CFileIo, NoAccessHandleAndRemove) {
  TempDir dir;
  const std::string path = dir / "Victim.txt";
  ASSERT_TRUE(testing::WriteFile(path, "x"));
  {
    CFile f;
    // This open succeeds although the handle can neither read nor write: both calls below give 0.
    ASSERT_TRUE(f.Open(path.c_str(), 3));
    char c;
    EXPECT_EQ(f.Read(&c, 1), 0u);
    EXPECT_EQ(f.Write("y", 1), 0u);
  }
  // Remove finds the stored "Victim.txt" through a name in another case.
  CFile::Remove((dir / "VICTIM.TXT").c_str());
  EXPECT_FALSE(std::filesystem::exists(path));
  CFile::Remove((dir / "VICTIM.TXT").c_str());  // missing: ignored
}

// A copy of the search's current entry, taken because the next FindNextFile moves the search on.
struct Found {
  std::string name;
  bool dots;
  bool folder;
};

// Lists a started search to its end. FindNextFile returns false on the last entry while making it
// current, so the entry is stored after every call, whatever the result: two matches give true,
// then false, and two entries. Call it after a successful FindFile; otherwise it still adds one
// entry with no file behind it.
std::vector<Found> Collect(CFileFind& find) {
  std::vector<Found> out;
  bool more = true;
  while (more) {
    more = find.FindNextFile();
    out.push_back({find.GetFileName().GetString(), find.IsDots(), find.MatchesMask(CFileFind::kAttrDirectory)});
  }
  return out;
}

// Keeps the order of the search, so comparing the result also checks the sorting.
std::vector<std::string> Names(const std::vector<Found>& found) {
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.name);
  return names;
}

class FileFindTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running on a half-filled folder.
  void SetUp() override {
    ASSERT_TRUE(testing::WriteFile(dir_ / "a.txt", "aaaa"));
    ASSERT_TRUE(testing::WriteFile(dir_ / "B.TXT", "b"));
    ASSERT_TRUE(testing::WriteFile(dir_ / "README", "r"));
    ASSERT_TRUE(testing::WriteFile(dir_ / "Sub/c.txt", "c"));
  }
  TempDir dir_;
};

TEST_F(FileFindTest, PatternFindsBothCasesOfAnExtension) {
  CFileFind find;
  ASSERT_TRUE(find.FindFile((dir_ / "*.txt").c_str()));
  EXPECT_TRUE(find.GetFileName().IsEmpty()) << "nothing current before the first FindNextFile";
  // True means that another entry follows. B.TXT comes first because entries are in byte order,
  // where 'B' (0x42) is below 'a' (0x61).
  EXPECT_TRUE(find.FindNextFile());
  EXPECT_EQ(find.GetFileName(), CString("B.TXT"));
  EXPECT_FALSE(find.FindNextFile());
  EXPECT_EQ(find.GetFileName(), CString("a.txt")) << "the last entry stays current";
  EXPECT_EQ(find.GetLength(), 4u);
  EXPECT_EQ(find.GetRoot(), CString(dir_.str().c_str()));
  EXPECT_EQ(find.GetFilePath(), CString((dir_ / "a.txt").c_str()));
  EXPECT_EQ(find.GetFileURL(), CString(("file://" + (dir_ / "a.txt")).c_str()));
  EXPECT_EQ(find.GetFileTitle(), CString("a"));
  CString name, ext;
  // The extension keeps its dot, so name and ext joined give the file name back.
  find.GetFileNameAndExtension(name, ext);
  EXPECT_EQ(name, CString("a"));
  EXPECT_EQ(ext, CString(".txt"));
  EXPECT_FALSE(find.FindNextFile()) << "past the end";
  find.Close();
  EXPECT_TRUE(find.GetFileName().IsEmpty());
  EXPECT_FALSE(find.FindNextFile()) << "no search";
}

TEST_F(FileFindTest, StarDotStarListsEverythingWithTheDots) {
  CFileFind find;
  ASSERT_TRUE(find.FindFile((dir_ / "*.*").c_str()));
  auto found = Collect(find);
  // "*.*" also takes names without a dot, such as README and Sub. In byte order '.' precedes the
  // capitals, and these precede "a.txt".
  EXPECT_EQ(Names(found), (std::vector<std::string>{".", "..", "B.TXT", "README", "Sub", "a.txt"}));
  for (const auto& f : found) {
    EXPECT_EQ(f.dots, f.name == "." || f.name == "..") << f.name;
    EXPECT_EQ(f.folder, f.dots || f.name == "Sub") << f.name;
  }
}

TEST_F(FileFindTest, FolderOfThePatternIsResolvedIgnoringCase) {
  CFileFind find;
  ASSERT_TRUE(find.FindFile((dir_.str() + "\\SUB\\*.TXT").c_str()));
  EXPECT_EQ(Names(Collect(find)), (std::vector<std::string>{"c.txt"}));
  // The root carries the stored name "Sub", unlike CFile::GetFilePath, which keeps the case asked
  // for.
  EXPECT_EQ(find.GetRoot(), CString((dir_ / "Sub").c_str()));
  EXPECT_EQ(find.GetFilePath(), CString((dir_ / "Sub/c.txt").c_str()));
}

TEST_F(FileFindTest, FailuresLeaveTheLastError) {
  CFileFind find;
  // Cleared first, so that ENOENT can come from nothing but the call under test.
  errno = 0;
  EXPECT_FALSE(find.FindFile((dir_ / "*.bmp").c_str()));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(find.FindFile((dir_ / "nowhere/*.*").c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(find.FindNextFile());
  EXPECT_FALSE(find.FindFile((dir_ / "").c_str())) << "an empty mask fits nothing";
}

TEST(FileFind, RootOfTheFileSystemAndTheCurrentFolder) {
  CFileFind find;
  ASSERT_TRUE(find.FindFile("/*"));
  EXPECT_EQ(find.GetRoot(), CString("/"));
  find.FindNextFile();
  // The root already ends in '/', so joining must not add a second one.
  EXPECT_EQ(find.GetFilePath(), CString("/") + find.GetFileName());

  TempDir dir;
  ASSERT_TRUE(testing::WriteFile(dir / "only", "x"));
  // The current folder belongs to the whole process. It is put back before the ASSERT on started,
  // since a failing ASSERT returns at once and would leave later tests in a folder that is about
  // to be deleted.
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  bool started = find.FindFile(nullptr);  // "*.*" here
  auto names = started ? Names(Collect(find)) : std::vector<std::string>{};
  std::filesystem::current_path(old);
  ASSERT_TRUE(started);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "only"}));
  // Checked after the current folder has changed back: the root is the absolute path of the folder
  // searched.
  EXPECT_EQ(find.GetRoot(), CString(dir.str().c_str()));
}

// Case is ignored, and '?' counts characters, not bytes. A final ".*" may fit nothing, so "a.*"
// takes "a", but it does not take "ab", where no dot follows the 'a'.
TEST(Wildcard, Masks) {
  struct {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.txt", "a.txt", true},        {"*.txt", "B.TXT", true},        {"*.TXT", "b.txt", true},
      {"*.txt", "a.txt.bak", false},   {"*.txt", "txt", false},         {"*.*", "README", true},
      {"*.*", "a.b.c", true},          {"*", "anything", true},         {"a.*", "a", true},
      {"a.*", "ab", false},            {"?.bmp", "x.bmp", true},        {"?.bmp", "xy.bmp", false},
      {"?.bmp", "\xC3\xA9.bmp", true},  // one character of two bytes
      {"ar*.are", "AR0602.ARE", true}, {"ar*02.are", "AR0602.ARE", true}, {"ar*03.are", "AR0602.ARE", false},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"exact", "EXACT", true},        {"exact", "exactly", false},     {"", "a", false},
      {"*", "", false},
      // A mask is one name: separators fit nothing.
      {"../*", "x", false},            {"sub/*.txt", "a.txt", false},   {"..\\x", "x", false},
      // The dot entries fit only the list-everything masks.
      {"*", "..", true},               {"*.*", ".", true},              {"..", "..", false},
      {".*", "..", false},             {"?.", "..", false},             {"*.", ".", false},
      {".*", ".hidden", true},
  };
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

}  // namespace
}  // namespace vortan
