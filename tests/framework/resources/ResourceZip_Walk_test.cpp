// The mount's own reading of a zip directory against minizip's walk: the same entries, key, refusals and log lines, over whole, cut and damaged archives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Paths.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/detail/ZipWalk_local.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using vortan::detail::ListZipEntries;
using vortan::detail::ZipListing;
using vortan::testing::Bytes;
using vortan::testing::LogCapture;
using vortan::testing::ReadFile;
using vortan::testing::RunFixtureGen;
using vortan::testing::TempDir;
using vortan::testing::WriteFile;

namespace {

struct Listed {
  ZipListing listing;
  std::vector<std::string> lines;
};

Listed List(const std::string& path, bool own) {
  LogCapture capture;
  Listed out{ListZipEntries(path.c_str(), 3, own), {}};
  out.lines = capture.lines;
  return out;
}

// Both readings agree in everything the mount goes on to use.
void ExpectSame(const Listed& own, const Listed& reference, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(own.listing.opened, reference.listing.opened);
  EXPECT_EQ(own.listing.listed, reference.listing.listed);
  EXPECT_EQ(own.listing.hasKey, reference.listing.hasKey);
  if (own.listing.hasKey && reference.listing.hasKey) {
    EXPECT_EQ(own.listing.keyPos, reference.listing.keyPos);
    EXPECT_EQ(own.listing.keyNum, reference.listing.keyNum);
  }
  EXPECT_EQ(own.lines, reference.lines);
  ASSERT_EQ(own.listing.entries.size(), reference.listing.entries.size());
  for (size_t k = 0; k < own.listing.entries.size(); ++k) {
    const CArchiveEntry& a = own.listing.entries[k];
    const CArchiveEntry& b = reference.listing.entries[k];
    EXPECT_EQ(a.archiveIndex, b.archiveIndex);
    EXPECT_STREQ(a.folder, b.folder);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.extension, b.extension);
    EXPECT_EQ(a.dataOffset, b.dataOffset);
    EXPECT_EQ(a.storedSize, b.storedSize);
    EXPECT_EQ(a.uncompressedSize, b.uncompressedSize);
    EXPECT_EQ(a.crc, b.crc);
    EXPECT_EQ(a.method, b.method);
  }
}

class ZipWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dimmShutdownResources();
    vortan::ClearPathCache();
  }
  void TearDown() override { dimmShutdownResources(); }

  Bytes MakeZip(std::vector<std::string> args) {
    const std::string path = dir / "made.zip";
    args.insert(args.begin(), {"zip", path});
    EXPECT_EQ(RunFixtureGen(args), 0);
    return ReadFile(path).value_or(Bytes());
  }

  TempDir dir;
};

TEST_F(ZipWalkTest, OwnWalkAgreesWithMinizipOnWholeCutAndDamagedArchives) {
  // A "dlc" title files BIFs under it; entries stored and deflated, a key,
  // "assets/" paths, names without a dot, encrypted and unknown-method
  // entries (made by flipping their flag and method bytes below).
  dimmMountArchive((dir / "none.zip").c_str(), "moddlc.zip", true);
  const std::vector<Bytes> sources = {
      MakeZip({"--modkey", "data/m.bif", "--modres", "MR.tot=modded", "assets/override/a.tot=aaaa", "b.2da=bb",
               "noext=n"}),
      MakeZip({"--method", "deflate", "override/a.tot=aaaaaaaaaaaaaaaaaaaaaaaaaaaa", "override/b.tot=bbbbbbbbbbbb"}),
  };
  const std::string path = dir / "variant.zip";
  size_t ownWalks = 0, variants = 0;
  auto check = [&](const Bytes& v, const std::string& what) {
    WriteFile(path, v);
    const Listed own = List(path, true), reference = List(path, false);
    ExpectSame(own, reference, what);
    ownWalks += own.listing.ownWalk;
    ++variants;
    return own.listing.ownWalk;
  };
  for (const Bytes& original : sources) {
    // The whole archive, and behind a prefix as a self-extracting one has.
    ASSERT_TRUE(check(original, "whole"));
    Bytes prefixed(37 + original.size(), 0x5A);
    std::memcpy(prefixed.data() + 37, original.data(), original.size());
    ASSERT_TRUE(check(prefixed, "prefixed"));
    for (size_t len = 0; len < original.size(); ++len)
      check(Bytes(original.begin(), original.begin() + len), "cut at " + std::to_string(len));
    for (size_t i = 0; i < original.size(); ++i)
      for (const uint8_t mask : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x08), uint8_t(0x80)}) {
        Bytes flipped = original;
        flipped[i] ^= mask;
        check(flipped, "byte " + std::to_string(i) + " ^ " + std::to_string(mask));
      }
  }
  // Most damage leaves a plain archive the own walk reads; the comparison
  // must not have passed by falling back every time.
  EXPECT_GT(ownWalks * 2, variants);
}

// Local headers far apart (entries larger than one read spans), many in a
// row, and a directory that lists them against file order: the walk's reads
// of the headers give what minizip's seeks give.
TEST_F(ZipWalkTest, OwnWalkAgreesOnLargeEntriesAndDirectoriesOutOfFileOrder) {
  const fs::path src = dir / "src";
  fs::create_directories(src / "override");
  for (int i = 0; i < 300; ++i) {
    // Mostly small entries, every fiftieth far larger than a read's span.
    const size_t size = i % 50 == 7 ? 300000 + size_t(i) : 1500 + size_t(i % 13) * 100;
    Bytes body(size);
    for (size_t k = 0; k < size; ++k) body[k] = uint8_t(i * 7 + k);
    WriteFile(src / "override" / ("E" + std::to_string(i) + ".tot"), body);
  }
  const std::string made = dir / "many.zip";
  ASSERT_TRUE(dimmZipFolder(src.c_str(), made.c_str()));
  const Bytes original = ReadFile(made).value_or(Bytes());
  ASSERT_GT(original.size(), 22u);
  const auto u16 = [&](size_t at) { return size_t(original[at] | original[at + 1] << 8); };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const size_t end = original.size() - 22;
  ASSERT_EQ(u32(end), 0x06054b50u);
  const size_t count = u16(end + 10), cd = u32(end + 16);
  ASSERT_EQ(count, 300u);
  std::vector<Bytes> records;
  for (size_t at = cd, k = 0; k < count; ++k) {
    const size_t length = 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    records.emplace_back(original.begin() + long(at), original.begin() + long(at + length));
    at += length;
  }
  // The same records in reverse, then every other one swapped with the next.
  Bytes reversed(original.begin(), original.begin() + long(cd));
  for (auto r = records.rbegin(); r != records.rend(); ++r) reversed.insert(reversed.end(), r->begin(), r->end());
  reversed.insert(reversed.end(), original.begin() + long(end), original.end());
  Bytes swapped(original.begin(), original.begin() + long(cd));
  for (size_t k = 0; k < count; ++k) {
    const Bytes& r = records[k % 2 == 0 && k + 1 < count ? k + 1 : k % 2 == 1 ? k - 1 : k];
    swapped.insert(swapped.end(), r.begin(), r.end());
  }
  swapped.insert(swapped.end(), original.begin() + long(end), original.end());
  const std::string path = dir / "variant.zip";
  for (const auto& [bytes, what] : {std::pair{&original, "file order"}, {&reversed, "reversed"}, {&swapped, "swapped"}}) {
    WriteFile(path, *bytes);
    const Listed own = List(path, true), reference = List(path, false);
    EXPECT_TRUE(own.listing.ownWalk) << what;
    EXPECT_EQ(own.listing.entries.size(), 300u) << what;
    ExpectSame(own, reference, what);
  }
}

}  // namespace
