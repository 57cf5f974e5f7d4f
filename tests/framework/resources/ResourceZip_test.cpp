// Zip archives: mounting rules, entry look-ups, reading entries, damaged archives, unpacking and packing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/Paths.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceZip.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using vortan::testing::Bytes;
using vortan::testing::BytesOf;
using vortan::testing::ReadFile;
using vortan::testing::RunFixtureGen;
using vortan::testing::TempDir;
using vortan::testing::WriteFile;

namespace {

// Builds small archives with the fixture generator, mounts them and compares the resulting entry
// table with values worked out by hand or with the standard library. The table is shared by the
// whole process, so each test begins and ends with dimmShutdownResources, and a test that calls it
// midway goes on from an empty table. The usual path is MakeZip, dimmMountArchive,
// dimmSortArchiveEntries, then a look-up whose entry goes to Read. Look-ups come after the sort
// that follows the last mount; keep that order when adding cases. The unpacking and packing tests
// work on the disk and use mounting only to inspect what was packed.
class ZipTest : public ::testing::Test {
 protected:
  // The shutdown comes first because an earlier test in the same process may have left archives
  // mounted, which would upset the exact entry counts below.
  void SetUp() override {
    dimmShutdownResources();
    vortan::ClearPathCache();
  }
  // GoogleTest runs this before the fixture's members are destroyed, so the archives are unmounted
  // while dir still exists.
  void TearDown() override { dimmShutdownResources(); }

  // Each argument is either an option or an entry written as path=body, and the command and output
  // path are put in front of them. The check is EXPECT because a fatal ASSERT cannot be used in a
  // function that returns a value, so the path comes back even if the generator failed.
  std::string MakeZip(const std::string& file, std::vector<std::string> args) {
    std::string path = dir / file;
    args.insert(args.begin(), {"zip", path});
    EXPECT_EQ(RunFixtureGen(args), 0);
    return path;
  }

  // Turns an entry into its bytes as text, with a marker for a null entry and another for a
  // refused read, so one EXPECT_EQ covers look-up and reading and tells the two failures apart.
  std::string Read(const CArchiveEntry* e) {
    if (!e) return "<no entry>";
    uint32_t size = 0;
    // The reader takes an index, which is found by subtracting the table's first entry from the
    // pointer. The pointer must therefore belong to the table as it stands now, not to a copy. The
    // unique_ptr takes over the returned array and frees it.
    std::unique_ptr<uint8_t[]> bytes(dimmReadArchiveEntry(int32_t(e - dimmGetArchiveEntry(0)), size));
    return bytes ? std::string(reinterpret_cast<char*>(bytes.get()), size) : "<unreadable>";
  }

  TempDir dir;
};

TEST_F(ZipTest, MountingSplitsNamesAndAppliesTheAssetsAndDlcRules) {
  // Both archives hold the same six entries, so differences between them come from the mount name
  // alone. Three of the six register, which gives the 2 x 3 = 6 expected after both mounts.
  std::vector<std::string> entries = {"assets/override/PICTURE.bmp=pic", "data/x.bif=b1", "noext=n",
                                      ".hidden=h",   "top.2da=t",        "a.b/c=dot-in-folder"};
  std::string plain = MakeZip("plain.zip", entries);
  std::string dlc = MakeZip("mydlc.pack.zip", entries);
  dimmMountArchive(plain.c_str(), "plain.zip", true);
  EXPECT_STREQ(dimmGetArchiveTitle(), "plain");
  dimmMountArchive(dlc.c_str(), "mydlc.pack.zip", true);
  // The title is the name up to its first dot, not its last: "mydlc.pack.zip" gives "mydlc". It
  // now belongs to the archive mounted second.
  EXPECT_STREQ(dimmGetArchiveTitle(), "mydlc");
  dimmSortArchiveEntries();

  // Each archive registers picture, bif and top: no extension, a leading dot
  // and a '.' only in the folder are not entries.
  EXPECT_EQ(dimmGetArchiveEntryCount(), 6);
  EXPECT_EQ(dimmGetArchiveCount(), 2);
  // The look-up ignores case in folder, name and extension. The entry was packed under
  // "assets/override", so finding it under "override" shows that the leading "assets/" was
  // dropped, while the name keeps the capitals it was packed with.
  const CArchiveEntry* pic = dimmFindArchiveEntry("Override/picture.BMP");
  ASSERT_NE(pic, nullptr);
  EXPECT_STREQ(pic->folder, "override");
  EXPECT_STREQ(pic->name, "PICTURE");
  EXPECT_STREQ(pic->extension, "bmp");
  EXPECT_EQ(Read(pic), "pic");
  EXPECT_EQ(Read(dimmFindArchiveEntry("top.2da")), "t");

  // Only the archive whose title holds "dlc" files its BIF under the title.
  const CArchiveEntry* plainBif = dimmFindArchiveEntry("data/x.bif");
  const CArchiveEntry* dlcBif = dimmFindArchiveEntry("mydlc/data/x.bif");
  ASSERT_NE(plainBif, nullptr);
  ASSERT_NE(dlcBif, nullptr);
  // Sorting mixes the entries of both archives, so archiveIndex is what leads an entry back to the
  // archive it came from.
  EXPECT_STREQ(dimmGetArchiveName(plainBif->archiveIndex), "plain.zip");
  EXPECT_STREQ(dimmGetArchiveName(dlcBif->archiveIndex), "mydlc.pack.zip");
  EXPECT_EQ(dimmFindArchiveEntry("noext"), nullptr);
  EXPECT_EQ(dimmFindArchiveEntry(".hidden"), nullptr);
}

TEST_F(ZipTest, RangeSearchHonoursWildcards) {
  // "OVERRIDE/c.bmp" must count as part of "override", and "overrideX/a.tot" must not: folders are
  // compared whole with case ignored, not by prefix. That makes four matches for the first case.
  std::string zip = MakeZip("r.zip", {"override/b.tot=1", "override/a.tot=2", "override/a.2da=3", "OVERRIDE/c.bmp=4",
                                      "other/a.tot=5", "overrideX/a.tot=6"});
  dimmMountArchive(zip.c_str(), "r.zip", true);
  dimmSortArchiveEntries();
  struct Case {
    const char *folder, *name, *ext;
    int count;
  } cases[] = {
      {"override", "*", "*", 4}, {"override", "a", "*", 2}, {"override", "A", "TOT", 1},
      {"override", "z", "*", 0}, {"other", "*", "*", 1},    {"", "*", "*", 0},
  };
  for (const Case& c : cases) {
    int32_t first = -1, last = -1;
    bool found = dimmFindArchiveEntryRange(c.folder, c.name, c.ext, first, last);
    EXPECT_EQ(found, c.count > 0) << c.folder << "/" << c.name << "." << c.ext;
    // Both ends of the range are inclusive, hence the + 1: four matches starting at index 1 would
    // end at 4. When nothing is found, first and last are not consulted.
    EXPECT_EQ(found ? last - first + 1 : 0, c.count) << c.folder << "/" << c.name << "." << c.ext;
    for (int32_t k = first; found && k <= last; ++k)
      EXPECT_EQ(strcasecmp(dimmGetArchiveEntry(k)->folder, c.folder), 0);
  }
}

// The table's order is that of a stable sort by (folder, name, extension),
// each compared byte by byte with ASCII case folded: names that differ only
// past eight bytes or in case, folders that differ in case, bytes between
// 'Z' and 'a', an empty name, and the same entry in two archives (the first mounted stays
// first, so it is the one found).
TEST_F(ZipTest, SortFollowsFoldedTextsAndKeepsMountOrderForEqualEntries) {
  // The bodies are serial numbers, so the text read back later tells which of several equal names
  // a look-up chose.
  std::string first = MakeZip("first.zip", {"override/LongName12.tot=1", "override/longname1.tot=2",
                                            "override/LONGNAME12.2da=3", "override/b.tot=4", "Override/B.TOT=5",
                                            "override/abcdefgh.tot=6", "override/abcdefghi.tot=7",
                                            "override/ABCDEFGH.2da=8", "override/abcdefghX.tot=9",
                                            "override/a_.tot=10", "override/aZ.tot=11", "z.tot=12", "Data/x.bif=13",
                                            "data/w.bif=14", "override/zeta.tot=15", "override/a.tot=16",
                                            "override/.tot=22"});
  std::string second = MakeZip("second.zip", {"override/b.tot=17", "OVERRIDE/A.TOT=18", "override/abcdefgh.tot=19",
                                              "override/longname12.tot=20", "data/X.BIF=21"});
  dimmMountArchive(first.c_str(), "first.zip", true);
  dimmMountArchive(second.c_str(), "second.zip", true);
  std::vector<CArchiveEntry> mounted;
  // The copies keep the order before sorting, which the stable sort below needs in order to settle
  // ties in favour of the entry mounted first.
  for (int32_t k = 0; k < dimmGetArchiveEntryCount(); ++k) mounted.push_back(*dimmGetArchiveEntry(k));
  // 17 entries from the first archive and 5 from the second. "override/.tot" is among them with an
  // empty name, although a leading dot without a folder keeps an entry out, as ".hidden" shows in
  // the mounting test.
  ASSERT_EQ(mounted.size(), 22u);
  // Folding must go to lower case, because '_' (0x5F) lies between 'Z' (0x5A) and 'z' (0x7A). "aZ"
  // is compared as "az" and comes after "a_"; folding to upper case would put it before. Only
  // ASCII letters are changed, whatever the locale.
  const auto folded = [](const char* text) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
  };
  std::vector<CArchiveEntry> expected = mounted;
  std::stable_sort(expected.begin(), expected.end(), [&](const CArchiveEntry& a, const CArchiveEntry& b) {
    return std::make_tuple(folded(a.folder), folded(a.name), folded(a.extension)) <
           std::make_tuple(folded(b.folder), folded(b.name), folded(b.extension));
  });
  dimmSortArchiveEntries();
  ASSERT_EQ(dimmGetArchiveEntryCount(), 22);
  for (size_t k = 0; k < expected.size(); ++k) {
    const CArchiveEntry* e = dimmGetArchiveEntry(int32_t(k));
    EXPECT_EQ(std::string(e->folder) + "/" + e->name + "." + e->extension + "@" + std::to_string(e->archiveIndex),
              std::string(expected[k].folder) + "/" + expected[k].name + "." + expected[k].extension + "@" +
                  std::to_string(expected[k].archiveIndex))
        << "position " << k;
    // The data offset identifies the exact entry, so two equal entries that changed places would
    // be noticed.
    EXPECT_EQ(e->dataOffset, expected[k].dataOffset) << "position " << k;
  }
  // Three entries fold to this path: bodies 4 and 5 in the first archive and 17 in the second. The
  // look-up must return the earliest, not just any match.
  EXPECT_EQ(Read(dimmFindArchiveEntry("override/B.tot")), "4");
  EXPECT_EQ(Read(dimmFindArchiveEntry("override/a.tot")), "16");
  EXPECT_EQ(Read(dimmFindArchiveEntry("override/longname12.TOT")), "1");
  // Sorting a sorted table changes nothing.
  dimmSortArchiveEntries();
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(dimmGetArchiveEntry(int32_t(k))->dataOffset, expected[k].dataOffset) << "position " << k;
}

TEST_F(ZipTest, DeflatedEntriesAreInflatedAndChecked) {
  std::string text(5000, 'q');
  std::string zip = MakeZip("d.zip", {"--method", "deflate", "big.txt=" + text, "small.txt=abc"});
  dimmMountArchive(zip.c_str(), "d.zip", true);
  dimmSortArchiveEntries();
  const CArchiveEntry* big = dimmFindArchiveEntry("big.txt");
  ASSERT_NE(big, nullptr);
  // 8 is the zip format's number for deflate, 0 the one for stored data.
  EXPECT_EQ(big->method, 8);
  EXPECT_LT(big->storedSize, 5000u);
  EXPECT_EQ(Read(big), text);

  // A flipped byte of the compressed data: the checksum refuses it.
  dimmShutdownResources();
  auto bytes = *ReadFile(zip);
  bytes[big->dataOffset + big->storedSize / 2] ^= 0x55;
  std::string bad = dir / "bad.zip";
  WriteFile(bad, bytes);
  dimmMountArchive(bad.c_str(), "bad.zip", true);
  dimmSortArchiveEntries();
  // Only the entry's data was damaged, so the archive still mounts and the entry is still found.
  // The error appears when the entry is read, and the next check shows that its neighbour is
  // unaffected.
  EXPECT_EQ(Read(dimmFindArchiveEntry("big.txt")), "<unreadable>");
  EXPECT_EQ(Read(dimmFindArchiveEntry("small.txt")), "abc");
}

TEST_F(ZipTest, ArchiveWithModKeyAppendsItsResources) {
  std::string zip = MakeZip("kdlc.zip", {"--modkey", "data/mod.bif", "--modres", "MODRES.tot=mod bytes"});
  dimmMountArchive(zip.c_str(), "kdlc.zip", true);
  dimmSortArchiveEntries();
  ASSERT_EQ(dimmGetBifCount(), 1);
  // The appended BIF is named under the title, where the dlc rule filed it.
  EXPECT_STREQ(dimmGetBifName(0), "kdlc/data/mod.bif");
  EXPECT_NE(dimmFindArchiveEntry("kdlc/data/mod.bif"), nullptr);
  EXPECT_TRUE(dimmHasResource("MODRES", 1030));
}

// Covers a file without any zip structure and a path that does not exist. Neither may leave an
// archive or an entry behind.
TEST_F(ZipTest, UnreadableArchiveAddsNothing) {
  std::string junk = dir / "junk.zip";
  WriteFile(junk, BytesOf("this is not a zip"));
  dimmMountArchive(junk.c_str(), "junk.zip", true);
  dimmMountArchive((dir / "missing.zip").c_str(), "missing.zip", true);
  EXPECT_EQ(dimmGetArchiveCount(), 0);
  EXPECT_EQ(dimmGetArchiveEntryCount(), 0);
}

// Every length of a truncated archive and every flipped byte must mount (or
// not) and read without a fault; whatever was registered stays inside the
// file.
TEST_F(ZipTest, TruncatedAndFlippedArchivesNeverReadOutside) {
  std::string good = MakeZip("g.zip", {"--modkey", "data/m.bif", "--modres", "MR.tot=modded", "override/a.tot=aaaa",
                                       "b.2da=bb"});
  std::string deflated = MakeZip("gd.zip", {"--method", "deflate", "override/a.tot=aaaaaaaaaaaaaaaaaaaaaaaaaaaa"});
  for (const std::string& source : {good, deflated}) {
    Bytes original = *ReadFile(source);
    std::vector<Bytes> variants;
    // Starts at length 0, an empty file, and stops one byte short of the whole. With the flips
    // below, an archive of N bytes yields 2N variants.
    for (size_t len = 0; len < original.size(); ++len) variants.emplace_back(original.begin(), original.begin() + len);
    for (size_t i = 0; i < original.size(); ++i) {
      Bytes flipped = original;
      flipped[i] ^= 0xFF;
      variants.push_back(std::move(flipped));
    }
    std::string path = dir / "variant.zip";
    for (const Bytes& v : variants) {
      WriteFile(path, v);
      dimmMountArchive(path.c_str(), "variant.zip", true);
      dimmSortArchiveEntries();
      for (int32_t k = 0; k < dimmGetArchiveEntryCount(); ++k) {
        const CArchiveEntry* e = dimmGetArchiveEntry(k);
        // Widening before the addition keeps the sum from wrapping: in 32 bits 0xFFFFFFF0 + 0x20
        // would become 0x10 and pass the check.
        ASSERT_LE(uint64_t(e->dataOffset) + e->storedSize, v.size());
        uint32_t size = 0;
        std::unique_ptr<uint8_t[]> bytes(dimmReadArchiveEntry(k, size));
        // A refused read is a valid outcome for a damaged entry. If bytes are returned, their
        // count must match the entry: the stored size for method 0, the uncompressed size
        // otherwise.
        if (bytes) {
          EXPECT_EQ(size, e->method == 0 ? e->storedSize : e->uncompressedSize);
        }
      }
      // Without this the next variant would be added to the entries of this one, and the check
      // against v.size() would measure old entries against the wrong file.
      dimmShutdownResources();
    }
  }
}

TEST_F(ZipTest, UnzipStaysInsideTheTargetFolder) {
  // The first five entries must be skipped: a parent step, an absolute path, a parent step written
  // with backslashes, a drive letter and a "." component. "sub/=" is a folder entry with no body.
  std::string zip = MakeZip("u.zip", {"../escape.txt=x", "/abs.txt=x", "a\\..\\b.txt=x", "C:/drive.txt=x",
                                      "sub/./dot.txt=x", "sub/=", "sub/ok.txt=inside", "nodir/lost.txt=z",
                                      "top.txt=t"});
  std::string target = dir / "out/deeper";
  // Entries were skipped, so the unpack is not complete; what is safe lands.
  EXPECT_FALSE(dimmUnzipToFolder(zip.c_str(), target.c_str()));
  EXPECT_EQ(*ReadFile(target + "/sub/ok.txt"), BytesOf("inside"));
  EXPECT_EQ(*ReadFile(target + "/top.txt"), BytesOf("t"));
  // An entry's folder is made even without a folder entry.
  EXPECT_EQ(*ReadFile(target + "/nodir/lost.txt"), BytesOf("z"));
  EXPECT_FALSE(fs::exists(dir / "out/escape.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
  std::vector<std::string> names;
  // Lists from "out", one level above the target, so a file that climbed out through ".." would
  // appear as an extra name. The names are sorted because directory iteration has no fixed order.
  for (const auto& e : fs::recursive_directory_iterator(dir / "out")) names.push_back(e.path().lexically_relative(dir / "out").string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"deeper", "deeper/nodir", "deeper/nodir/lost.txt", "deeper/sub",
                                              "deeper/sub/ok.txt", "deeper/top.txt"}));

  EXPECT_FALSE(dimmUnzipToFolder((dir / "none.zip").c_str(), target.c_str()));
}

TEST_F(ZipTest, ZipFolderRoundTripLeavesOutEmptyFilesAndFolders) {
  std::string src = dir / "src";
  WriteFile(src + "/one.txt", BytesOf("first"));
  WriteFile(src + "/sub/two.tot", BytesOf("second"));
  WriteFile(src + "/sub/deep/three.tot", BytesOf("third"));
  WriteFile(src + "/empty.txt", Bytes{});
  fs::create_directories(src + "/emptydir");
  // Runs the round trip once stored and once deflated. The unpacked folder "back0" is used again
  // at the end of the test.
  for (int method : {0, 8}) {
    std::string zip = dir / ("packed" + std::to_string(method) + ".zip");
    ASSERT_TRUE(dimmZipFolder(src.c_str(), zip.c_str(), "", nullptr, method, -1, nullptr));
    dimmMountArchive(zip.c_str(), "packed.zip", true);
    dimmSortArchiveEntries();
    // Four files and an empty folder went in; "empty.txt" and "emptydir" are left out, which
    // leaves three entries.
    EXPECT_EQ(dimmGetArchiveEntryCount(), 3);
    EXPECT_EQ(Read(dimmFindArchiveEntry("one.txt")), "first");
    EXPECT_EQ(Read(dimmFindArchiveEntry("sub/two.tot")), "second");
    EXPECT_EQ(Read(dimmFindArchiveEntry("sub/deep/three.tot")), "third");
    EXPECT_EQ(dimmFindArchiveEntry("sub/deep/three.tot")->method, method);
    // The next pass also expects exactly three entries, so this archive must be unmounted first or
    // the count would reach six.
    dimmShutdownResources();

    std::string back = dir / ("back" + std::to_string(method));
    ASSERT_TRUE(dimmUnzipToFolder(zip.c_str(), back.c_str()));
    EXPECT_EQ(*ReadFile(back + "/sub/deep/three.tot"), BytesOf("third"));
    EXPECT_FALSE(fs::exists(back + "/empty.txt"));
    EXPECT_FALSE(fs::exists(back + "/emptydir"));
  }
  // The pattern limits what is packed at every level.
  std::string only = dir / "only.zip";
  ASSERT_TRUE(dimmZipFolder(src.c_str(), only.c_str(), "", "*.txt", 0, -1, nullptr));
  dimmMountArchive(only.c_str(), "only.zip", true);
  dimmSortArchiveEntries();
  // "empty.txt" matches the pattern too but is left out for being empty, so "one.txt" is the only
  // entry.
  EXPECT_EQ(dimmGetArchiveEntryCount(), 1);
  EXPECT_NE(dimmFindArchiveEntry("one.txt"), nullptr);

  // A zip that cannot be created is reported.
  EXPECT_FALSE(dimmZipFolder(src.c_str(), (dir / "no/such/folder/x.zip").c_str(), "", nullptr, 0, -1, nullptr));

  // Packed again over the older archive, and unpacked again over the
  // older files: each is made beside its target and replaces it whole,
  // leaving nothing of its making there.
  dimmShutdownResources();
  ASSERT_TRUE(dimmZipFolder(src.c_str(), only.c_str(), "", nullptr, 0, -1, nullptr));
  ASSERT_TRUE(dimmUnzipToFolder(only.c_str(), (dir / "back0").c_str()));
  // directory_iterator does not descend into subfolders, so each folder to be searched for
  // leftover ".tmp." names is listed by itself.
  for (const std::string& folder : {dir.str(), dir / "back0/sub", dir / "back0/sub/deep"})
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
  dimmMountArchive(only.c_str(), "only.zip", true);
  dimmSortArchiveEntries();
  // The older archive at this path held one entry, so a count of three shows that the new one took
  // its place.
  EXPECT_EQ(dimmGetArchiveEntryCount(), 3);
  EXPECT_NE(dimmFindArchiveEntry("sub/deep/three.tot"), nullptr);
  EXPECT_EQ(*ReadFile(dir / "back0/sub/deep/three.tot"), BytesOf("third"));
}

}  // namespace
