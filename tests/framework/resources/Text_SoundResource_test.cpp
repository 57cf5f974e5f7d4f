// Sound resources: RIFF chunk walking, WAVC headers, Ogg Vorbis tones and the PCM they hand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/resources/SoundResource.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;

// A temporary resource over bytes the test keeps.
struct Sound {
  explicit Sound(Bytes b) : bytes(std::move(b)) {
    wav.m_name = "TEST";
    wav.m_data = bytes.data();
    wav.m_size = uint32_t(bytes.size());
    parsed = wav.Parse(wav.m_data);
  }
  ~Sound() { wav.m_data = nullptr; }
  std::vector<int16_t> Pcm() {
    std::vector<int16_t> pcm(wav.GetDataSize() / 2 + 1, 0x5555);
    copied = wav.CopyPcm(reinterpret_cast<uint8_t*>(pcm.data()));
    pcm.pop_back();
    return pcm;
  }
  Bytes bytes;
  CWavResource wav;
  bool parsed = false;
  bool copied = false;
};

Bytes Gen(const vortan::testing::TempDir& dir, std::vector<std::string> args) {
  std::string path = dir / "sound";
  args.insert(args.begin() + 1, path);
  EXPECT_EQ(vortan::testing::RunFixtureGen(args), 0);
  auto bytes = vortan::testing::ReadFile(path);
  return bytes ? *bytes : Bytes();
}

double Rms(const std::vector<int16_t>& pcm) {
  double sum = 0;
  for (int16_t s : pcm) sum += double(s) * s;
  return pcm.empty() ? 0 : std::sqrt(sum / double(pcm.size()));
}

TEST(TextSoundResource, RiffChunkLayouts) {
  vortan::testing::TempDir dir;
  struct Case {
    std::vector<std::string> extra;
    bool parses;
  } cases[] = {
      {{}, true},
      {{"--fmt-after-data"}, true},
      {{"--odd"}, true},  // a 3-byte chunk and its pad byte come first
      {{"--odd", "--fmt-after-data", "--channels", "2"}, true},
      {{"--fmt-size", "3"}, false},
      {{"--fmt-size", "4"}, true},  // the rest of the record reads as zeros
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"wav", "--frames", "1001", "--rate", "8000"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Sound s(Gen(dir, args));
    std::string what = c.extra.empty() ? "plain" : c.extra[0];
    ASSERT_EQ(s.parsed, c.parses) << what;
    if (!c.parses) {
      EXPECT_EQ(s.wav.GetFormat(), nullptr);
      EXPECT_EQ(s.wav.GetDataSize(), 0u);
      continue;
    }
    int channels = c.extra.size() == 4 ? 2 : 1;
    EXPECT_EQ(s.wav.GetDataSize(), 1001u * 2 * channels) << what;
    std::vector<int16_t> pcm = s.Pcm();
    ASSERT_TRUE(s.copied);
    // The first frames of a 440 Hz tone at 8000 Hz, amplitude 12000.
    EXPECT_EQ(pcm[0], 0);
    EXPECT_EQ(pcm[size_t(channels)], int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 / 8000))));
    if (what == "--fmt-size") continue;
    EXPECT_EQ(s.wav.GetFormat()->nSamplesPerSec, 8000u) << what;
    EXPECT_EQ(s.wav.GetFormat()->nChannels, channels) << what;
  }
}

TEST(TextSoundResource, DamagedRiffAndUnknownContainers) {
  vortan::testing::TempDir dir;
  Bytes good = Gen(dir, {"wav", "--frames", "100"});
  // Cut anywhere before the end of the data chunk, the file never parses.
  for (size_t n = 0; n < good.size(); ++n) {
    Sound s(Bytes(good.begin(), good.begin() + long(n)));
    EXPECT_FALSE(s.parsed) << n;
  }
  Bytes grown = good;
  grown[4] = 0xFF;  // a RIFF length beyond the file is bounded by the data
  grown[5] = 0xFF;
  EXPECT_TRUE(Sound(grown).parsed);
  // The chunks end at 8 + the RIFF length: one byte short cuts the data chunk.
  auto withRiffLength = [&](uint32_t length) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(length >> (8 * i));
    return b;
  };
  EXPECT_TRUE(Sound(withRiffLength(uint32_t(good.size() - 8))).parsed);
  EXPECT_FALSE(Sound(withRiffLength(uint32_t(good.size() - 9))).parsed);
  EXPECT_FALSE(Sound(vortan::testing::BytesOf("MThd....")).parsed);
}

TEST(TextSoundResource, WavcHeader) {
  vortan::testing::TempDir dir;
  Sound s(Gen(dir, {"wavc", "--channels", "2", "--bits", "16", "--rate", "22050", "--pcm-size", "8820"}));
  ASSERT_TRUE(s.parsed);
  const WAVEFORMATEX* f = s.wav.GetFormat();
  EXPECT_EQ(f->wFormatTag, 1);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(f->nAvgBytesPerSec, 88200u);
  EXPECT_EQ(s.wav.GetDataSize(), 8820u);
  EXPECT_TRUE(s.wav.m_bACM);
  EXPECT_EQ(s.wav.m_nStoredSize, 64u);
  EXPECT_EQ(s.wav.m_pSamples, s.bytes.data() + 28);

  Bytes v2 = s.bytes;
  std::memcpy(v2.data() + 4, "V2.0", 4);
  EXPECT_FALSE(Sound(v2).parsed);
  Bytes cut(s.bytes.begin(), s.bytes.begin() + 60);  // ACM data runs past the end
  EXPECT_FALSE(Sound(cut).parsed);
  s.wav.OnUnload();
  EXPECT_EQ(s.wav.GetFormat(), nullptr);
}

// A stand-in decoder: takes the whole compressed source in small reads and
// yields 1000 bytes of a ramp, 300 at most per call.
struct FakeAcm {
  static inline std::vector<uint8_t> taken;
  static inline int produced = 0, closed = 0;
  static AcmStream* Open(AcmReadCallback read, void* user, int32_t*, int32_t*, int32_t*) {
    taken.clear();
    uint8_t chunk[5];
    for (int32_t n; (n = read(user, chunk, sizeof chunk)) > 0;) taken.insert(taken.end(), chunk, chunk + n);
    produced = 0;
    static int token;
    return reinterpret_cast<AcmStream*>(&token);
  }
  static int32_t Read(AcmStream*, void* buffer, int32_t bytes) {
    int32_t n = std::min({bytes, int32_t(300), 1000 - produced});
    for (int32_t i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = uint8_t(produced + i);
    produced += n;
    return n;
  }
  static void Close(AcmStream*) { ++closed; }
};

TEST(TextSoundResource, WavcDecodesThroughTheAcmStream) {
  vortan::testing::TempDir dir;
  Sound s(Gen(dir, {"wavc", "--pcm-size", "1200", "--acm-size", "23"}));
  ASSERT_TRUE(s.parsed);
  std::vector<uint8_t> pcm(1200, 0xEE);
  EXPECT_FALSE(s.wav.CopyPcm(pcm.data()));  // no decoder installed
  vortan::AcmDecoder acm;
  acm.open = FakeAcm::Open;
  acm.read = FakeAcm::Read;
  acm.close = FakeAcm::Close;
  vortan::SetAcmDecoder(acm);
  ASSERT_TRUE(s.wav.CopyPcm(pcm.data()));
  EXPECT_EQ(FakeAcm::taken, Bytes(23, 0x97));  // exactly the stored bytes
  EXPECT_EQ(FakeAcm::closed, 1);
  EXPECT_EQ(pcm[999], uint8_t(999));
  EXPECT_EQ(pcm[1000], 0xEE);  // the decoder ran dry first
  vortan::SetAcmDecoder(vortan::AcmDecoder());
}

TEST(TextSoundResource, OggToneDecodesToPcm) {
  vortan::testing::TempDir dir;
  Sound s(Gen(dir, {"ogg", "--rate", "22050", "--seconds", "1", "--freq", "440", "--volume", "0.5"}));
  ASSERT_TRUE(s.parsed);
  EXPECT_TRUE(s.wav.m_bOgg);
  const WAVEFORMATEX* f = s.wav.GetFormat();
  EXPECT_EQ(f->nChannels, 1);
  EXPECT_EQ(f->nSamplesPerSec, 22050u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(s.wav.GetDataSize(), 22050u * 2);
  std::vector<int16_t> pcm = s.Pcm();
  ASSERT_TRUE(s.copied);
  // A sine at half of full scale has an RMS of 0.5 * 32767 / sqrt(2).
  EXPECT_NEAR(Rms(pcm), 0.5 * 32767 / std::sqrt(2.0), 600);

  // Bytes that no longer open as Ogg leave the sound without a format.
  std::fill(s.bytes.begin(), s.bytes.end(), 0);
  std::vector<uint8_t> sink(s.wav.GetDataSize());
  EXPECT_FALSE(s.wav.CopyPcm(sink.data()));
  EXPECT_EQ(s.wav.GetFormat(), nullptr);
  // Parsed again as another container, the Ogg flag goes.
  Bytes riff = Gen(dir, {"wav", "--frames", "10"});
  std::copy(riff.begin(), riff.end(), s.bytes.begin());
  s.wav.m_size = uint32_t(riff.size());
  ASSERT_TRUE(s.wav.Parse(s.bytes.data()));
  EXPECT_FALSE(s.wav.m_bOgg);
  EXPECT_TRUE(s.wav.CopyPcm(sink.data()));

  // Ogg pages cut short never fault; they either fail or give a format.
  Bytes ogg = Gen(dir, {"ogg", "--seconds", "0.3"});
  for (size_t n = 0; n < ogg.size(); n += 97) {
    Sound cut(Bytes(ogg.begin(), ogg.begin() + long(n)));
    if (cut.parsed) cut.Pcm();
  }
}

}  // namespace
