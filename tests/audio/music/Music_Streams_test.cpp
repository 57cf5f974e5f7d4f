// Stream engine on OpenAL Soft's null driver and a manual clock: fades and their events, volumes, pause and stop codes, priming, refills and the end of the data.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/music/MusicStreams.h"
#include "framework/core/Clock.h"

namespace {

// A producer of `total` bytes of a counting pattern; a read past them gives
// what is left (a short read).
struct Producer {
  // Large enough that a test which leaves it alone never runs out of data.
  static inline int32_t total = 1 << 30;
  // Both the byte count and the read position: Read advances it and Seek overwrites it, so after a
  // seek it is no longer a plain sum of the reads.
  static inline int32_t given = 0;
  static inline int32_t opens = 0;
  static inline int32_t closes = 0;
  // Only the name "missing" fails. The handle 7 is a dummy, since the other callbacks ignore it
  // and share the static position.
  static int32_t Open(const char* name, int32_t) {
    ++opens;
    return std::string(name) == "missing" ? -1 : 7;
  }
  static void Close(int32_t) { ++closes; }
  static int32_t Read(int32_t, void* buffer, int32_t bytes) {
    int32_t n = std::min(bytes, total - given);
    // Two successive bytes share a value (0, 0, 1, 1, ...) and the pattern wraps after 512 bytes.
    for (int32_t i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = uint8_t((given + i) / 2);
    given += n;
    return n;
  }
  static int32_t Seek(int32_t, int32_t offset, int32_t) { return given = offset; }
  static int32_t Tell(int32_t) { return given; }
  // Unrelated to `total`, so the engine can learn of the end from a short read but not from the
  // size.
  static int32_t Size(int32_t) { return 0x7FFFFFFF; }
};

// Static because the handler is a plain function that ignores its user pointer; a test that counts
// events relies on the list being cleared first.
struct Events {
  static inline std::vector<int32_t> seen;
  static void Handler(void*, int32_t event) { seen.push_back(event); }
};

class MusicStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = alcOpenDevice(nullptr);
    ASSERT_NE(device_, nullptr);
    context_ = alcCreateContext(device_, nullptr);
    alcMakeContextCurrent(context_);
    // Fades progress only when a test moves clock_.now and then calls MusicUpdate; playback in the
    // null driver does not follow this clock.
    vortan::SetClock(&clock_);
    clock_.now = 100000;
    // Statics outlive the fixture object, so what an earlier test left in them has to be reset.
    Producer::total = 1 << 30;
    Producer::given = Producer::opens = Producer::closes = 0;
    Events::seen.clear();
    // Needs the context made current above; without one streamInit answers 1.
    ASSERT_EQ(streamInit(4, 32768, 22050), 0);
    streamSetDefaultCallbacks(Producer::Open, Producer::Close, Producer::Read, nullptr, Producer::Seek,
                              Producer::Tell, Producer::Size);
  }
  void TearDown() override {
    // Runs while the context is still current, because the engine's sources and buffers belong to
    // it.
    streamShutdown();
    // The installed clock is a member of this fixture and must not stay referenced after it.
    vortan::SetClock(nullptr);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  // Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
  // returns a value.
  MusicStream* Opened(uint32_t options = kStreamStreaming, int32_t count = 4, int32_t size = 32768) {
    MusicStream* s = streamCreate(options, 0);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(streamSetBuffers(s, count, size), 0);
    EXPECT_EQ(streamSetEventHandler(s, Events::Handler, nullptr), 0);
    EXPECT_EQ(streamOpen(s, "music"), 0);
    return s;
  }
  // Asks OpenAL rather than the engine, so it shows the volume that reached the source. The start
  // value -1 is no legal gain, so a failed query can't pass for a result.
  static float Gain(MusicStream* s) {
    float g = -1;
    alGetSourcef(streamGetSource(s), AL_GAIN, &g);
    return g;
  }
  static ALint Queued(MusicStream* s) {
    ALint n = 0;
    alGetSourcei(streamGetSource(s), AL_BUFFERS_QUEUED, &n);
    return n;
  }
  vortan::ManualClock clock_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
};

TEST_F(MusicStreams, FadeOutHalfWayThenPausedAtItsOldVolume) {
  MusicStream* s = Opened();
  ASSERT_EQ(streamPlay(s), 0);
  ASSERT_EQ(streamFadeOut(s, 1500, 0), 0);
  EXPECT_TRUE(streamGetState(s) & kStreamStateFading);
  // Half of 1500 ms: 32767 - 32767 × 750 / 1500 = 16383.5, cut to 16383.
  clock_.now += 750;
  MusicUpdate();
  EXPECT_EQ(streamGetVolume(s), 16383);
  EXPECT_FLOAT_EQ(Gain(s), 16383.f / 32767.f);
  EXPECT_TRUE(Events::seen.empty());
  clock_.now += 750;
  MusicUpdate();
  EXPECT_TRUE(streamIsPaused(s));
  // The fade's end pauses the stream and puts back the volume from before the fade, so a later
  // resume is not silent.
  EXPECT_EQ(streamGetVolume(s), 32767);
  EXPECT_FALSE(streamGetState(s) & kStreamStateFading);
  EXPECT_EQ(Events::seen, std::vector<int32_t>{kStreamEventFadeDone});
  MusicUpdate();  // the record is gone: no second event
  EXPECT_EQ(Events::seen.size(), 1u);
}

TEST_F(MusicStreams, FadeInStartsTheStreamAndZeroMillisecondsLastOne) {
  MusicStream* s = Opened();
  // The fade runs from the current volume, so starting at 0 gives 20000 × 2500 / 5000 = 10000
  // halfway.
  streamSetVolume(s, 0);
  ASSERT_EQ(streamFadeIn(s, 5000, 20000), 0);
  EXPECT_TRUE(streamIsPlaying(s));  // a fade starts a stream that does not play
  clock_.now += 2500;
  MusicUpdate();
  EXPECT_EQ(streamGetVolume(s), 10000);
  clock_.now += 2500;
  MusicUpdate();
  EXPECT_EQ(streamGetVolume(s), 20000);
  EXPECT_FALSE(streamIsPaused(s));
  EXPECT_EQ(Events::seen.size(), 1u);

  // 0 ms: still at the start volume now, ended a millisecond later.
  ASSERT_EQ(streamFadeOut(s, 0, 0), 0);
  MusicUpdate();
  EXPECT_EQ(streamGetVolume(s), 20000);
  EXPECT_EQ(Events::seen.size(), 1u);
  clock_.now += 1;
  MusicUpdate();
  EXPECT_TRUE(streamIsPaused(s));
  EXPECT_EQ(Events::seen.size(), 2u);

  // A new fade of the same stream replaces the running one; cancelling
  // sends no event.
  streamFadeOut(s, 1000, 0);
  streamFadeOut(s, 4000, 0);
  clock_.now += 2000;
  MusicUpdate();
  // The 4000 ms fade is halfway from 20000 to 0. Had the 1000 ms one survived, it would have ended
  // at this update and sent a third event.
  EXPECT_EQ(streamGetVolume(s), 10000);
  streamCancelFades();
  // Well past the 2000 ms the cancelled fade had left, so it would have ended here if it were
  // still running.
  clock_.now += 5000;
  MusicUpdate();
  EXPECT_EQ(Events::seen.size(), 2u);
  EXPECT_FALSE(streamGetState(s) & kStreamStateFading);
}

TEST_F(MusicStreams, MasterVolumePauseAndStopCodes) {
  MusicStream* s = Opened();
  ASSERT_EQ(streamSetMasterVolume(16384), 0);
  EXPECT_FLOAT_EQ(Gain(s), 16384.f / 32767.f);
  // Above the top volume of 32767: refused with 32, and the earlier master volume stays in force.
  EXPECT_EQ(streamSetMasterVolume(40000), 32);
  EXPECT_EQ(streamLastError(), 32);
  EXPECT_FLOAT_EQ(Gain(s), 16384.f / 32767.f);
  streamSetVolume(s, 16384);  // 16384 × 16384 / 32767 = 8192
  EXPECT_FLOAT_EQ(Gain(s), 8192.f / 32767.f);

  // Code 27 means the stream is not playing; 28, below, that it is already paused.
  EXPECT_EQ(streamPause(s), 27);
  EXPECT_EQ(streamStop(s), 27);
  ASSERT_EQ(streamPlay(s), 0);
  EXPECT_EQ(streamPause(s), 0);
  EXPECT_EQ(streamPause(s), 28);
  EXPECT_TRUE(streamIsPlaying(s));  // pausing does not clear playing
  // Stopping works on a paused stream and clears the paused state along with playing.
  EXPECT_EQ(streamStop(s), 0);
  EXPECT_EQ(streamStop(s), 27);
  EXPECT_FALSE(streamIsPaused(s));
}

TEST_F(MusicStreams, RefusalsAndTexts) {
  EXPECT_EQ(streamPlay(nullptr), 22);
  MusicStream* bare = streamCreate(kStreamStreaming, 0);
  EXPECT_EQ(streamGetFlags(bare) & kStreamFlagHeard, kStreamFlagHeard);
  EXPECT_EQ(streamPlay(bare), 22);  // no source before the open
  EXPECT_EQ(streamFadeOut(bare, 10, 0), 22);
  EXPECT_EQ(streamOpen(bare, "missing"), 25);
  EXPECT_STREQ(streamErrorText(25), "sound: file not found");
  EXPECT_STREQ(streamErrorText(0), "sound: No error");
  EXPECT_STREQ(streamErrorText(19), "sound: SOS invalid DMA IRQ");
  EXPECT_STREQ(streamErrorText(99), "sound: unknown error");
  streamShutdown();
  EXPECT_EQ(streamCreate(0, 0), nullptr);
  EXPECT_EQ(streamLastError(), 21);
  // The master volume can be set with the engine down, while stream calls answer 21. That check
  // comes before the one for a null stream, which gave 22 above.
  EXPECT_EQ(streamSetMasterVolume(100), 0);
  EXPECT_EQ(streamFadeIn(nullptr, 10, 10), 21);
  // Without a current context the engine reports code 1.
  alcMakeContextCurrent(nullptr);
  EXPECT_EQ(streamInit(4, 1024, 22050), 1);
  // TearDown shuts the engine down again and expects the context to be current.
  alcMakeContextCurrent(context_);
}

TEST_F(MusicStreams, PrimingQueuesOneBufferSizePerBufferFromTheRoundedPosition) {
  MusicStream* s = Opened(kStreamStreaming, 3, 1000);
  // 2999 is rounded down to a whole buffer of 1000 bytes, so reading starts at 2000 and ends at
  // 5000.
  ASSERT_EQ(streamPlayFrom(s, 2999), 0);
  EXPECT_EQ(Producer::given, 2000 + 3 * 1000);  // from 2000, three buffers
  EXPECT_EQ(Queued(s), 3);
  EXPECT_FALSE(streamGetFlags(s) & kStreamFlagEnded);
  EXPECT_TRUE(streamGetFlags(s) & kStreamFlagSetup);
}

TEST_F(MusicStreams, AShortReadEndsTheStreamAtTheNextServiceWithOneEvent) {
  struct Case {
    int32_t total;      // bytes the producer has
    uint32_t options;
  } cases[] = {
      {2500, kStreamStreaming},                        // short while priming
      {2500, kStreamStreaming | kStreamDestroyAtEnd},  // and destroyed then
      {9000, kStreamStreaming},                        // short in a refill
  };
  // With 2500 bytes priming reads 1000, 1000 and 500. With 9000 it takes 3000, refills take the
  // rest in full buffers, and the read after them gives 0.
  for (const Case& c : cases) {
    Events::seen.clear();
    Producer::given = 0;
    Producer::total = c.total;
    MusicStream* s = Opened(c.options, 3, 1000);
    ASSERT_EQ(streamPlay(s), 0);
    // The null driver plays in real time: service until the data ends
    // (a 1000-byte buffer lasts about 23 ms).
    for (int i = 0; i < 400 && Events::seen.empty(); ++i) {
      streamService();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Events::seen, std::vector<int32_t>{kStreamEventEnded}) << c.total;
    EXPECT_EQ(Producer::given, c.total);
    // Further services must not repeat the event.
    streamService();
    streamService();
    EXPECT_EQ(Events::seen.size(), 1u);
    if (c.options & kStreamDestroyAtEnd) {
      // The engine destroyed the stream itself, so its old handle gets the same code as a null
      // stream.
      EXPECT_EQ(streamDestroy(s), 22);  // already gone
    } else {
      EXPECT_TRUE(streamGetState(s) & kStreamStateFinished);
      EXPECT_FALSE(streamIsPlaying(s));
      streamDestroy(s);
    }
  }
}

TEST_F(MusicStreams, EndMarkQueuesNothing) {
  // A read answering one byte more than asked carries no data.
  static bool marked;
  marked = false;
  auto read = [](int32_t, void* buffer, int32_t bytes) -> int32_t {
    std::memset(buffer, 0, size_t(bytes));
    if (!marked) {
      marked = true;
      return bytes;
    }
    return bytes + 1;
  };
  MusicStream* s = streamCreate(kStreamStreaming, 0);
  streamSetBuffers(s, 4, 512);
  streamSetCallbacks(s, nullptr, nullptr, read, nullptr, nullptr, nullptr, nullptr);
  streamSetEventHandler(s, Events::Handler, nullptr);
  ASSERT_EQ(streamOpen(s, "x"), 0);
  ASSERT_EQ(streamPlay(s), 0);
  // Priming has four buffers to fill, but the second read answers 513 for 512 and stops it,
  // leaving only the first one queued.
  EXPECT_EQ(Queued(s), 1);
  EXPECT_TRUE(streamGetFlags(s) & kStreamFlagEnded);
  // The ended flag is set during priming, but the event waits for a service. One is enough,
  // without waiting for the queued 512 bytes to play out.
  streamService();
  EXPECT_EQ(Events::seen, std::vector<int32_t>{kStreamEventEnded});
}

}  // namespace
