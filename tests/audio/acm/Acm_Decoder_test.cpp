// ACM decoder: the generator's streams decode to the PCM its own synthesis predicts, and damaged headers and data end cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AcmSeam.h"
#include "framework/resources/SoundResource.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;
using vortan::testing::TempDir;

struct Generated {
  Bytes acm;
  std::vector<int16_t> pcm;
};

// Runs the generator's ACM encoder; the PCM file is what decoding must give.
Generated Gen(const TempDir& dir, std::vector<std::string> args) {
  static int n = 0;
  std::string acm = dir / ("s" + std::to_string(n) + ".acm");
  std::string pcm = dir / ("s" + std::to_string(n++) + ".pcm");
  args.insert(args.begin(), {"acm", acm, "--pcm", pcm});
  EXPECT_EQ(vortan::testing::RunFixtureGen(args), 0);
  Generated g;
  g.acm = vortan::testing::ReadFile(acm).value_or(Bytes());
  Bytes raw = vortan::testing::ReadFile(pcm).value_or(Bytes());
  g.pcm.resize(raw.size() / 2);
  if (!raw.empty()) std::memcpy(g.pcm.data(), raw.data(), g.pcm.size() * 2);
  return g;
}

// Compressed bytes handed out in pieces no larger than `chunk`, as a file
// reader might.
struct Source {
  const Bytes* data;
  size_t pos = 0;
  int32_t chunk = 512;
  static int32_t Read(void* user, void* buffer, int32_t bytes) {
    auto* s = static_cast<Source*>(user);
    size_t n = std::min({size_t(bytes), size_t(s->chunk), s->data->size() - s->pos});
    if (n) std::memcpy(buffer, s->data->data() + s->pos, n);
    s->pos += n;
    return int32_t(n);
  }
};

struct Decoder {
  explicit Decoder(const Bytes& data, int32_t chunk = 512) : source{&data, 0, chunk} {
    stream = AudioStreamOpen(Source::Read, &source, &channels, &rate, &samples);
  }
  ~Decoder() { AcmClose(stream); }
  // Reads in requests of `request` bytes until a read answers less.
  std::vector<int16_t> ReadAll(int32_t request = 4096) {
    std::vector<int16_t> out;
    std::vector<uint8_t> buf(size_t(request) + 2);
    for (;;) {
      int32_t n = AcmReadSamples(stream, buf.data(), request);
      EXPECT_EQ(n % 2, 0);
      size_t at = out.size();
      out.resize(at + size_t(n) / 2);
      if (n) std::memcpy(out.data() + at, buf.data(), size_t(n));
      if (n < request - 1) break;
    }
    return out;
  }
  Source source;
  AcmStream* stream = nullptr;
  int32_t channels = -1, rate = -1, samples = -1;
};

// The index of the first differing sample, or -1.
long Mismatch(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  if (a.size() != b.size()) return long(std::min(a.size(), b.size()));
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return long(i);
  return -1;
}

TEST(AcmDecoder, HeaderSignatureAndRefusedShapes) {
  TempDir dir;
  Generated g = Gen(dir, {"--level", "2", "--rows", "8", "--channels", "2", "--rate", "11025"});
  {
    Decoder d(g.acm);
    ASSERT_NE(d.stream, nullptr);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 11025);
    EXPECT_EQ(size_t(d.samples), g.pcm.size());
  }
  struct Case {
    const char* what;
    void (*spoil)(Bytes&);
  } cases[] = {
      {"signature byte 0", [](Bytes& b) { b[0] = 0x98; }},
      {"signature byte 2", [](Bytes& b) { b[2] = 0x02; }},
      {"signature high part", [](Bytes& b) { b[3] = 0x02; }},
      // Bytes 12 and 13 hold the level (4 bits) and the rows (12 bits).
      {"no rows while samples remain", [](Bytes& b) { b[12] &= 0x0F, b[13] = 0; }},
      {"2^27 values a block", [](Bytes& b) { b[12] = 0xFF, b[13] = 0xFF; }},
  };
  for (const Case& c : cases) {
    Bytes bad = g.acm;
    c.spoil(bad);
    Decoder d(bad);
    EXPECT_EQ(d.stream, nullptr) << c.what;
    EXPECT_EQ(d.channels, 0) << c.what;
    EXPECT_EQ(d.rate, 0) << c.what;
    EXPECT_EQ(d.samples, 0) << c.what;
    uint8_t out[8];
    EXPECT_EQ(AcmReadSamples(d.stream, out, 8), 0);
  }
  EXPECT_FALSE(AcmAmplitudeTableAllocated());
  Bytes empty;
  Decoder none(empty);  // no bytes at all read as zeros: not the signature
  EXPECT_EQ(none.stream, nullptr);
}

TEST(AcmDecoder, LevelZeroIsTheSourcePcm) {
  TempDir dir;
  Generated g = Gen(dir, {"--level", "0", "--rows", "37", "--tone", "440", "--seconds", "0.1"});
  ASSERT_GT(g.pcm.size(), 2000u);
  Decoder d(g.acm, 100);
  EXPECT_EQ(Mismatch(d.ReadAll(333 * 2), g.pcm), -1);
}

// Every valid code appears in every level's file (column 0 carries a tone);
// the grids run over several blocks, so the transform's carried values and
// the table rebuilt for each block's power are exercised too.
TEST(AcmDecoder, EveryCodeAtEveryLevelMatchesTheEncodersSynthesis) {
  TempDir dir;
  struct Case {
    int level, rows;
  } cases[] = {{1, 9}, {2, 7}, {3, 16}, {4, 5}, {5, 3}, {6, 20}, {7, 30}, {7, 14}, {7, 1}};
  for (const Case& c : cases) {
    Generated g = Gen(dir, {"--level", std::to_string(c.level), "--rows", std::to_string(c.rows), "--seed",
                            std::to_string(c.level * 100 + c.rows)});
    ASSERT_FALSE(g.pcm.empty());
    Decoder d(g.acm, 177);
    ASSERT_NE(d.stream, nullptr);
    EXPECT_EQ(Mismatch(d.ReadAll(1000), g.pcm), -1) << "level " << c.level << " rows " << c.rows;
  }
}

// At high levels full-scale coefficients make the transform's sums outgrow
// 32 bits; they wrap (the generator's synthesis wraps the same way) instead
// of overflowing signed integers, which the sanitizer would stop.
TEST(AcmDecoder, TransformSumsWrapInThirtyTwoBits) {
  TempDir dir;
  for (const char* level : {"7", "12"}) {
    Generated g = Gen(dir, {"--level", level, "--rows", "3", "--blocks", "2", "--loud"});
    Decoder d(g.acm);
    EXPECT_EQ(Mismatch(d.ReadAll(), g.pcm), -1) << level;
  }
}

TEST(AcmDecoder, InvalidCodesEndTheDataWithWhatWasWritten) {
  TempDir dir;
  for (int code : {1, 2, 25, 28, 30, 31}) {
    Generated g = Gen(dir, {"--level", "3", "--rows", "6", "--blocks", "5", "--bad-code", std::to_string(code),
                            "--bad-block", "2"});
    ASSERT_EQ(g.pcm.size(), 2u * 6 * 8) << code;  // the two blocks before the bad one
    Decoder d(g.acm);
    EXPECT_EQ(Mismatch(d.ReadAll(10000), g.pcm), -1) << code;
    uint8_t more[64];
    EXPECT_EQ(AcmReadSamples(d.stream, more, 64), 0) << code;  // ended for good
  }
}

TEST(AcmDecoder, SampleCountCutsTheLastBlock) {
  TempDir dir;
  // 4 blocks of 5 rows × 4 columns = 80 values; the header says 73.
  Generated g = Gen(dir, {"--level", "2", "--rows", "5", "--blocks", "4", "--samples", "73"});
  ASSERT_EQ(g.pcm.size(), 73u);
  Decoder d(g.acm);
  EXPECT_EQ(d.samples, 73);
  uint8_t buf[400];
  EXPECT_EQ(AcmReadSamples(d.stream, buf, 400), 146);
  EXPECT_EQ(std::memcmp(buf, g.pcm.data(), 146), 0);
  EXPECT_EQ(AcmReadSamples(d.stream, buf, 400), 0);
  // An odd request writes whole samples and leaves the last byte alone.
  Decoder odd(g.acm);
  std::memset(buf, 0xAB, sizeof buf);
  EXPECT_EQ(AcmReadSamples(odd.stream, buf, 7), 6);
  EXPECT_EQ(buf[6], 0xAB);
  EXPECT_EQ(AcmReadSamples(odd.stream, buf, 1), 0);
  EXPECT_EQ(std::memcmp(buf, g.pcm.data(), 6), 0);
}

TEST(AcmDecoder, DataCutShortDecodesOnFromZeros) {
  TempDir dir;
  Generated whole = Gen(dir, {"--level", "4", "--rows", "6", "--blocks", "3", "--zero-tail", "4"});
  Generated cut = Gen(dir, {"--level", "4", "--rows", "6", "--blocks", "3", "--zero-tail", "4", "--cut"});
  ASSERT_LT(cut.acm.size() + 20, whole.acm.size());
  ASSERT_EQ(cut.pcm.size(), 7u * 6 * 16);
  Decoder d(cut.acm, 64);
  EXPECT_EQ(d.samples, int32_t(cut.pcm.size()));
  EXPECT_EQ(Mismatch(d.ReadAll(), cut.pcm), -1);
}

TEST(AcmDecoder, TwoDecodersReadInTurnShareTheTable) {
  TempDir dir;
  Generated a = Gen(dir, {"--level", "5", "--rows", "9", "--seed", "7"});
  Generated b = Gen(dir, {"--level", "3", "--rows", "11", "--seed", "8"});
  EXPECT_FALSE(AcmAmplitudeTableAllocated());
  auto* da = new Decoder(a.acm);
  auto* db = new Decoder(b.acm);
  ASSERT_TRUE(da->stream && db->stream);
  EXPECT_TRUE(AcmAmplitudeTableAllocated());
  std::vector<int16_t> outA, outB;
  // Small alternating requests make each decoder unpack blocks between the
  // other's, each with its own power and step.
  for (bool moreA = true, moreB = true; moreA || moreB;) {
    int16_t buf[50];
    int32_t n = AcmReadSamples(da->stream, buf, 100);
    outA.insert(outA.end(), buf, buf + n / 2);
    moreA = n > 0;
    n = AcmReadSamples(db->stream, buf, 62);
    outB.insert(outB.end(), buf, buf + n / 2);
    moreB = n > 0;
  }
  EXPECT_EQ(Mismatch(outA, a.pcm), -1);
  EXPECT_EQ(Mismatch(outB, b.pcm), -1);
  delete da;
  EXPECT_TRUE(AcmAmplitudeTableAllocated());
  delete db;
  EXPECT_FALSE(AcmAmplitudeTableAllocated());
}

// Allocation failures at every step of the open report zeros and leak
// nothing (the sanitizer checks the leaks).
TEST(AcmDecoder, FailedAllocationsFailTheOpen) {
  TempDir dir;
  Generated g = Gen(dir, {"--level", "3", "--rows", "4"});
  static int budget = 0;
  auto alloc = [](size_t bytes) -> void* { return budget-- > 0 ? std::malloc(bytes) : nullptr; };
  // State, input, two wrap buffers, block buffer, shared table: six.
  for (int allowed = 0; allowed <= 6; ++allowed) {
    budget = allowed;
    AcmSetAllocator(alloc, std::free);
    Decoder d(g.acm);
    ASSERT_EQ(d.stream != nullptr, allowed == 6) << allowed;
    if (d.stream == nullptr) EXPECT_EQ(d.samples, 0);
    else EXPECT_EQ(Mismatch(d.ReadAll(), g.pcm), -1);
  }
  AcmSetAllocator(nullptr, nullptr);
  EXPECT_FALSE(AcmAmplitudeTableAllocated());
}

TEST(AcmDecoder, WavcDecodesThroughCopyPcm) {
  TempDir dir;
  Generated g = Gen(dir, {"--level", "6", "--rows", "12", "--channels", "2"});
  std::string acm = dir / "w.acm";
  ASSERT_TRUE(vortan::testing::WriteFile(acm, g.acm));
  std::string wavcPath = dir / "w.wav";
  ASSERT_EQ(vortan::testing::RunFixtureGen({"acm-wavc", wavcPath, acm, "--channels", "2"}), 0);
  Bytes bytes = vortan::testing::ReadFile(wavcPath).value_or(Bytes());
  vortan::SetAcmDecoder({AudioStreamOpen, AcmReadSamples, AudioStreamClose});
  CWavResource wav;
  wav.m_name = "ACMTEST";
  wav.m_data = bytes.data();
  wav.m_size = uint32_t(bytes.size());
  ASSERT_TRUE(wav.Parse(wav.m_data));
  ASSERT_EQ(wav.GetDataSize(), g.pcm.size() * 2);
  std::vector<int16_t> pcm(g.pcm.size() + 1, 0x5555);
  EXPECT_TRUE(wav.CopyPcm(reinterpret_cast<uint8_t*>(pcm.data())));
  EXPECT_EQ(pcm.back(), 0x5555);
  pcm.pop_back();
  EXPECT_EQ(Mismatch(pcm, g.pcm), -1);
  wav.m_data = nullptr;
  vortan::SetAcmDecoder(vortan::AcmDecoder());
  EXPECT_FALSE(AcmAmplitudeTableAllocated());
}

}  // namespace

namespace {

// Every cut of a valid file past its header opens and never yields more than
// the header's count, zeros standing in for the missing bytes; the blocks a
// cut leaves whole decode as before. Flipped header bits never fault (the
// reads are capped: a count can reach billions of samples).
TEST(AcmDecoder, EveryTruncationAndHeaderBitFlip) {
  TempDir dir;
  Generated g = Gen(dir, {"--level", "3", "--rows", "5", "--blocks", "4"});
  const size_t blockValues = 5 * 8;
  for (size_t n = 0; n < g.acm.size(); ++n) {
    Bytes cut(g.acm.begin(), g.acm.begin() + long(n));
    Decoder d(cut);
    // Below 14 bytes the header itself is cut: the signature fails, or the
    // count is partial (and no rows are left, which is refused).
    if (n < 14) continue;
    ASSERT_NE(d.stream, nullptr) << n;
    // A cut inside a column code can make an invalid one of its real low
    // bits and the zeros after them, which ends the data early.
    EXPECT_LE(d.ReadAll().size(), g.pcm.size()) << n;
  }
  {
    // Without its last byte only the last block can differ.
    Bytes last(g.acm.begin(), g.acm.end() - 1);
    Decoder d(last);
    std::vector<int16_t> out = d.ReadAll();
    ASSERT_GE(out.size(), 3 * blockValues);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(3 * blockValues), g.pcm.begin()));
  }
  for (size_t byte = 0; byte < 14; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes flipped = g.acm;
      flipped[byte] ^= uint8_t(1 << bit);
      Decoder d(flipped);
      if (d.stream == nullptr) continue;
      std::vector<uint8_t> buf(8192);
      for (int i = 0; i < 64 && AcmReadSamples(d.stream, buf.data(), 8192) > 0; ++i) {
      }
    }
  }
  EXPECT_FALSE(AcmAmplitudeTableAllocated());
}

}  // namespace
