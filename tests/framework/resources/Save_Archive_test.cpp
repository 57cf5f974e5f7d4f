// Save archive: round trips through the save slot, an independent reader, truncated and damaged archives, and saves that fail or die midway.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ResourceTestEnv.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/SaveArchive.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using vortan::testing::Bytes;
using vortan::testing::BytesOf;
using vortan::testing::ReadFile;
using vortan::testing::ResourceTestEnv;
using vortan::testing::RunFixtureGen;
using vortan::testing::WriteFile;

class SaveArchive : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dimmInitialize()); }

  CResource* Put(const char* name, int32_t type, const Bytes& data) {
    CResource* r = dimmFindResource(CResRef(name), type, true);
    dimmAttachData(r, const_cast<uint8_t*>(data.data()), uint32_t(data.size()), true, true);
    return r;
  }
  static Bytes Data(const CResource* r) {
    return r && r->m_data ? Bytes(r->m_data, r->m_data + r->m_size) : Bytes();
  }
  std::vector<std::string> SlotNames() {
    std::vector<std::string> names;
    dimmForEachResource(-1, [&](CResource* r) {
      if (r->m_folderIndex == dimmGetSaveSlot()) names.push_back(r->m_name);
    });
    return names;
  }

  ResourceTestEnv env;
};

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(gen());
  return b;
}

// A 1 MB incompressible resource and ten small ones survive a write, a reset
// of the slot and a load byte for byte; an independent reader agrees. The
// game file stays out and a non-resident slot resource is written empty.
TEST_F(SaveArchive, SlotRoundTripsAndAnIndependentReaderAgrees) {
  std::vector<std::pair<std::string, Bytes>> written;
  Bytes big = RandomBytes(1 << 20, 7);
  Put("BIGAREA", 1010, big);
  for (int i = 0; i < 10; ++i) {
    std::string name = "STO" + std::to_string(i);
    Put(name.c_str(), 1014, BytesOf("store " + std::string(size_t(i * 37), char('a' + i))));
  }
  Put("VORTAN", 1013, BytesOf("game file"));
  CResource* cold = Put("COLD", 1010, BytesOf("evicted"));
  dimmUnloadResource(cold);
  ASSERT_EQ(cold->m_folderIndex, dimmGetSaveSlot());

  std::string path = env / "VORTAN.SAV";
  ASSERT_TRUE(dimmWriteSaveArchive(path.c_str()));

  ASSERT_EQ(RunFixtureGen({"savearchive-read", path, env / "unpacked"}), 0);
  std::ifstream listing(env / "unpacked/entries.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(listing, line);) lines.push_back(line);
  // Table order: by type (1010 areas before 1014 stores), then name.
  std::vector<std::string> expected = {"BIGAREA.are 1048576", "COLD.are 0"};
  for (int i = 0; i < 10; ++i) expected.push_back("STO" + std::to_string(i) + ".sto " + std::to_string(6 + i * 37));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(ReadFile(env / "unpacked/BIGAREA.are"), big);

  std::vector<Bytes> before;
  for (int i = 0; i < 10; ++i) before.push_back(Data(dimmFindResource(CResRef(("STO" + std::to_string(i)).c_str()), 1014, false)));
  dimmResetSaveSlot();
  EXPECT_TRUE(SlotNames().empty());
  EXPECT_EQ(Data(dimmFindResource(CResRef("BIGAREA"), 1010, false)), Bytes());

  ASSERT_TRUE(dimmLoadSaveArchive(path.c_str()));
  CResource* area = dimmFindResource(CResRef("BIGAREA"), 1010, false);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Data(area), big);
  EXPECT_TRUE(area->m_owned);
  EXPECT_FALSE(area->m_parsed);
  EXPECT_EQ(area->m_folderIndex, dimmGetSaveSlot());
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Data(dimmFindResource(CResRef(("STO" + std::to_string(i)).c_str()), 1014, false)), before[size_t(i)]) << i;
  EXPECT_EQ(cold->m_size, 0u);
  EXPECT_EQ(cold->m_folderIndex, dimmGetSaveSlot());
}

// Resetting the slot gives a resource back to the folder that holds it and
// leaves resources outside the slot alone.
TEST_F(SaveArchive, ResetReturnsResourcesToTheirFolders) {
  WriteFile(env / "override/INFOLDER.sto", std::string("from the folder"));
  vortan::ClearPathCache();
  dimmScanFolder("*", "*");
  CResource* inFolder = dimmFindResource(CResRef("INFOLDER"), 1014, false);
  ASSERT_NE(inFolder, nullptr);
  Put("INFOLDER", 1014, BytesOf("changed in the game"));
  CResource* outside = dimmFindResource(CResRef("OUTSIDE"), 1014, true);
  dimmAttachData(outside, const_cast<uint8_t*>(BytesOf("not saved").data()), 9, false, true);
  dimmResetSaveSlot();
  EXPECT_NE(inFolder->m_folderIndex, dimmGetSaveSlot());
  const uint8_t* data = dimmLoadResourceData(inFolder);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + inFolder->m_size), BytesOf("from the folder"));
  EXPECT_EQ(Data(outside), BytesOf("not saved"));
}

TEST_F(SaveArchive, EmptySlotWritesTheSignatureOnly) {
  std::string path = env / "empty.sav";
  ASSERT_TRUE(dimmWriteSaveArchive(path.c_str()));
  EXPECT_EQ(ReadFile(path), BytesOf("SAV V1.0"));
  EXPECT_TRUE(dimmLoadSaveArchive(path.c_str()));
  EXPECT_TRUE(SlotNames().empty());
}

// The generator's archive: an area entry becomes a resident, owned, unparsed
// area in the slot. Cut at every length, only the lengths that end on an
// entry boundary read as complete; the others fail cleanly and keep the
// entries before the cut.
TEST_F(SaveArchive, TruncationAtEveryLengthIsRefusedKeepingEarlierEntries) {
  std::string path = env / "gen.sav";
  ASSERT_EQ(RunFixtureGen({"savearchive", path, "AR0100.are=area bytes", "STORE1.sto=store bytes"}), 0);
  Bytes whole = *ReadFile(path);
  ASSERT_EQ(RunFixtureGen({"savearchive", env / "one.sav", "AR0100.are=area bytes"}), 0);
  const size_t firstEnd = ReadFile(env / "one.sav")->size();
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    dimmResetSaveSlot();
    std::string part = env / ("cut" + std::to_string(cut));
    WriteFile(part, Bytes(whole.begin(), whole.begin() + long(cut)));
    bool complete = cut == 8 || cut == whole.size();
    bool ok = dimmLoadSaveArchive(part.c_str());
    if (cut == firstEnd) {
      EXPECT_TRUE(ok) << "cut at the first entry's end";
    } else {
      EXPECT_EQ(ok, complete) << "cut at " << cut;
    }
    bool areaKept = cut >= firstEnd;
    EXPECT_EQ(SlotNames().size(), size_t(areaKept) + size_t(cut == whole.size())) << "cut at " << cut;
  }
  CResource* area = dimmFindResource(CResRef("AR0100"), 1010, false);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Data(area), BytesOf("area bytes"));
  EXPECT_TRUE(area->m_owned);
  EXPECT_FALSE(area->m_parsed);
}

Bytes Entry(const std::string& name, uint32_t nameLength, uint32_t size, uint32_t packed, const Bytes& stream) {
  Bytes b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  u32(nameLength);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  u32(size);
  u32(packed);
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

// Damaged archives: each fails, the slot keeps only what came before.
TEST_F(SaveArchive, DamagedEntriesAreRefused) {
  std::string good = env / "good.sav";
  ASSERT_EQ(RunFixtureGen({"savearchive", good, "FIRST.are=first"}), 0);
  Bytes prefix = *ReadFile(good);
  // A zlib stream of "hello" (level 9) as python writes it.
  std::string hello = env / "hello.sav";
  ASSERT_EQ(RunFixtureGen({"savearchive", hello, "X.are=hello"}), 0);
  Bytes helloBytes = *ReadFile(hello);
  Bytes stream(helloBytes.begin() + 8 + 4 + 6 + 8, helloBytes.end());
  Bytes corrupt = stream;
  corrupt[4] ^= 0x55;

  struct Case {
    const char* what;
    Bytes entry;
  };
  const Case cases[] = {
      {"corrupt stream", Entry("B.are", 6, 5, uint32_t(stream.size()), corrupt)},
      {"longer than declared", Entry("B.are", 6, 4, uint32_t(stream.size()), stream)},
      {"shorter than declared", Entry("B.are", 6, 9, uint32_t(stream.size()), stream)},
      {"beyond the entry cap", Entry("B.are", 6, 0xFFFFFFFFu, uint32_t(stream.size()), stream)},
      {"compressed length past the end", Entry("B.are", 6, 5, 0x7FFFFFFFu, stream)},
      {"name length past the end", Entry("B.are", 0xFFFFFFF0u, 5, uint32_t(stream.size()), stream)},
      {"zero name length", Entry("", 0, 5, uint32_t(stream.size()), stream)},
      {"no extension", Entry("BARE", 5, 5, uint32_t(stream.size()), stream)},
      {"unknown extension", Entry("B.zzq", 6, 5, uint32_t(stream.size()), stream)},
  };
  for (const Case& c : cases) {
    dimmResetSaveSlot();
    Bytes file = prefix;
    file.insert(file.end(), c.entry.begin(), c.entry.end());
    std::string path = env / "damaged.sav";
    WriteFile(path, file);
    EXPECT_FALSE(dimmLoadSaveArchive(path.c_str())) << c.what;
    EXPECT_EQ(SlotNames(), std::vector<std::string>{"FIRST"}) << c.what;
  }

  // Foreign and missing files change nothing.
  dimmResetSaveSlot();
  Bytes foreign = prefix;
  foreign[4] = 'W';
  WriteFile(env / "foreign.sav", foreign);
  EXPECT_FALSE(dimmLoadSaveArchive((env / "foreign.sav").c_str()));
  EXPECT_FALSE(dimmLoadSaveArchive((env / "missing.sav").c_str()));
  EXPECT_TRUE(SlotNames().empty());
}

// An entry's name splits at its last dot; the resource name is upper-cased
// and cut to eight characters. Names up to 256 bytes with their zero load.
TEST_F(SaveArchive, EntryNamesSplitAtTheirLastDot) {
  std::string hello = env / "hello.sav";
  ASSERT_EQ(RunFixtureGen({"savearchive", hello, "X.are=hello"}), 0);
  Bytes helloBytes = *ReadFile(hello);
  Bytes stream(helloBytes.begin() + 8 + 4 + 6 + 8, helloBytes.end());
  const std::string longest = std::string(251, 'q') + ".are";

  struct Case {
    std::string name;
    const char* resource;  // nullptr: refused
    int32_t type;
  };
  const Case cases[] = {
      {"first.second.are", "FIRST.SE", 1010},
      {"longareaname.sto", "LONGAREA", 1014},
      {"eightchr.are", "EIGHTCHR", 1010},
      {longest, "QQQQQQQQ", 1010},
      {"q" + longest, nullptr, 0},
      {".are", nullptr, 0},
      // Path parts in a name longer than a resource name would be cut to
      // another resource's name; a short one is a resource's own name, as
      // the writer packs a bag named so.
      {"../../AR0100.are", nullptr, 0},
      {"save/AR0100.are", nullptr, 0},
      {"../AR0100.are", nullptr, 0},
      {"..\\X.sto", "..\\X", 1014},
      {"a\\b.are", "A\\B", 1010},
      {"C:AR01.are", "C:AR01", 1010},
      {"../AR010.are", "../AR010", 1010},
  };
  for (const Case& c : cases) {
    const bool hasPath = c.name.find_first_of("/\\:") != std::string::npos && c.resource == nullptr;
    vortan::testing::LogCapture log;
    dimmResetSaveSlot();
    Bytes file = BytesOf("SAV V1.0");
    Bytes entry = Entry(c.name, uint32_t(c.name.size() + 1), 5, uint32_t(stream.size()), stream);
    file.insert(file.end(), entry.begin(), entry.end());
    std::string path = env / "names.sav";
    WriteFile(path, file);
    EXPECT_EQ(dimmLoadSaveArchive(path.c_str()), c.resource != nullptr) << c.name;
    EXPECT_EQ(log.Has("names.sav: entry \"" + c.name + "\" is refused: its name holds a path"),
              hasPath)
        << c.name << "\n" << log.All();
    if (!c.resource) {
      EXPECT_TRUE(SlotNames().empty()) << c.name;
      continue;
    }
    EXPECT_EQ(SlotNames(), std::vector<std::string>{c.resource}) << c.name;
    EXPECT_EQ(Data(dimmFindResource(CResRef(c.resource), c.type, false)), BytesOf("hello")) << c.name;
  }
}

// A save that cannot complete leaves the previous archive in place: one that
// fails (the file-size limit refuses the write) and one whose process is
// killed in the middle (the same limit with its default signal).
TEST_F(SaveArchive, FailedOrKilledSaveKeepsThePreviousArchive) {
  std::string path = env / "VORTAN.SAV";
  Put("OLDAREA", 1010, BytesOf("the previous save"));
  ASSERT_TRUE(dimmWriteSaveArchive(path.c_str()));
  Bytes previous = *ReadFile(path);
  dimmResetSaveSlot();
  Put("NEWAREA", 1010, RandomBytes(256 << 10, 3));

  for (bool killed : {false, true}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct rlimit limit = {64 << 10, 64 << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      if (!killed) signal(SIGXFSZ, SIG_IGN);
      _exit(dimmWriteSaveArchive(path.c_str()) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
      // The failed writer removed its temporary file.
      int files = 0;
      for (const auto& e : fs::directory_iterator(env.dir.path())) files += e.path().filename().string().rfind("VORTAN.SAV", 0) == 0;
      EXPECT_EQ(files, 1);
    }
    EXPECT_EQ(ReadFile(path), previous) << (killed ? "killed" : "failed");
  }
  dimmResetSaveSlot();
  ASSERT_TRUE(dimmLoadSaveArchive(path.c_str()));
  EXPECT_EQ(SlotNames(), std::vector<std::string>{"OLDAREA"});

  // A folder that does not exist cannot hold the archive.
  EXPECT_FALSE(dimmWriteSaveArchive((env / "no/such/folder/VORTAN.SAV").c_str()));
}

}  // namespace
