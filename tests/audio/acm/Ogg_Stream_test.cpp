// Ogg Vorbis stream over a mapped file: its size, its output against vorbisfile alone, and damaged pages.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/acm/OggStream.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;
using vortan::testing::ResourceTestEnv;

// Leaves the generated file in the environment's folder, where the tests open it again through
// "install:/", and answers its bytes. A file that can't be read gives empty Bytes.
Bytes MakeOgg(const ResourceTestEnv& env, const std::string& name, std::vector<std::string> extra) {
  std::vector<std::string> args = {"ogg", env / name};
  args.insert(args.end(), extra.begin(), extra.end());
  EXPECT_EQ(vortan::testing::RunFixtureGen(args), 0);
  return vortan::testing::ReadFile(env / name).value_or(Bytes());
}

// What vorbisfile gives on its own, from the file.
std::vector<uint8_t> Reference(const std::string& path) {
  OggVorbis_File vf;
  std::vector<uint8_t> out;
  // A failed open answers an empty vector, and vf then needs no ov_clear.
  if (ov_fopen(path.c_str(), &vf) != 0) return out;
  char buf[4096];
  int section = 0;
  // The arguments ask for little-endian, 2-byte, signed samples. Zero at the end and a negative
  // error both stop the loop.
  for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;) out.insert(out.end(), buf, buf + n);
  ov_clear(&vf);
  return out;
}

TEST(OggStream, SizeAndOutputEqualVorbisfile) {
  ResourceTestEnv env;
  for (int channels : {1, 2}) {
    MakeOgg(env, "t.ogg", {"--channels", std::to_string(channels), "--seconds", "0.7", "--rate", "22050"});
    CMappedFile* file = dimmStreamOpen("install:/t.ogg");
    ASSERT_NE(file, nullptr);
    int32_t ch = 0, rate = 0, size = 0;
    OggStream* s = OpenOggStream(nullptr, file, &ch, &rate, &size);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ch, channels);
    EXPECT_EQ(rate, 22050);
    std::vector<uint8_t> ref = Reference(env / "t.ogg");
    // 0.7 s of frames, each channels × 2 bytes.
    EXPECT_EQ(size, int32_t(15435 * channels * 2));
    // 0.7 × 22050 = 15435 frames, so mono gives 30870 bytes and stereo 61740.
    EXPECT_EQ(size_t(size), ref.size());
    std::vector<uint8_t> out;
    // 3001 is odd, so requests don't line up with 2-byte samples or 4-byte stereo frames; the
    // joined pieces must still equal the reference.
    std::vector<uint8_t> buf(3001);
    for (int32_t n; (n = OggReadSamples(s, buf.data(), 3001)) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
    EXPECT_EQ(out, ref);
    EXPECT_EQ(OggReadSamples(s, buf.data(), 100), 0);
    // The stream reads from the mapped file, so it is closed first.
    OggClose(s);
    dimmStreamClose(file);
  }
}

TEST(OggStream, NotOggAndDamagedPages) {
  ResourceTestEnv env;
  ASSERT_TRUE(vortan::testing::WriteFile(env / "junk.ogg", Bytes(5000, 0x41)));
  CMappedFile* junk = dimmStreamOpen("install:/junk.ogg");
  // Nonzero starting values show that a refused open itself writes the zeros.
  int32_t ch = 7, rate = 7, size = 7;
  EXPECT_EQ(OpenOggStream(nullptr, junk, &ch, &rate, &size), nullptr);
  EXPECT_EQ(ch + rate + size, 0);
  EXPECT_EQ(OpenOggStream(nullptr, nullptr, &ch, &rate, &size), nullptr);
  dimmStreamClose(junk);

  // A page in the middle loses its checksum: the hole is a decoding error.
  Bytes ogg = MakeOgg(env, "d.ogg", {"--seconds", "6", "--channels", "2"});
  std::vector<size_t> pages;
  // Each page begins with the capture pattern "OggS"; the bound keeps the 4-byte compare inside
  // the data.
  for (size_t i = 0; i + 4 <= ogg.size(); ++i)
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) pages.push_back(i);
  ASSERT_GE(pages.size(), 4u);  // two header pages, then audio
  Bytes damaged = ogg;
  // A page header has 27 fixed bytes, so byte 40 lies in the segment table or the body, both
  // covered by the checksum. XOR with 0xFF is sure to change it. The header pages stay intact, so
  // the open below still succeeds.
  damaged[pages[3] + 40] ^= 0xFF;
  ASSERT_TRUE(vortan::testing::WriteFile(env / "d.ogg", damaged));
  CMappedFile* file = dimmStreamOpen("install:/d.ogg");
  OggStream* s = OpenOggStream(nullptr, file, &ch, &rate, &size);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> buf(4096);
  int32_t n = 0;
  int32_t total = 0;
  while ((n = OggReadSamples(s, buf.data(), 4096)) > 0) total += n;
  // The loop also stops on 0, so this tells the decoding error apart from a normal end.
  EXPECT_EQ(n, -1);
  EXPECT_LT(total, size);
  EXPECT_EQ(OggReadSamples(s, buf.data(), 4096), 0);  // cleared: nothing more
  OggClose(s);
  dimmStreamClose(file);
}

}  // namespace
