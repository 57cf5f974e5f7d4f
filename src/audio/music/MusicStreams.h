// The stream engine: PCM from file callbacks played through one OpenAL source per stream with a ring of queued buffers, and timed fades.
#pragma once

#include <cstdint>

#include "audio/music/HeardPositions.h"

// Result codes of the stream operations (0 = done); streamErrorText gives
// the module's message for each.
enum StreamError : int32_t {
  kStreamOk = 0,
  kStreamNoContext = 1,
  kStreamNotInitialized = 21,
  kStreamNoSound = 22,
  kStreamFileNotFound = 25,
  kStreamNotPlaying = 27,
  kStreamAlreadyPaused = 28,
  kStreamNoMemory = 31,
  kStreamUnknown = 32,
};

// Stream options (creation) and state bits.
enum : uint32_t {
  kStreamOneShot = 0x1,
  kStreamStreaming = 0x2,
  kStreamDestroyAtEnd = 0x4,
  kStreamSetupOption = 0x10,
};
enum : uint32_t {
  kStreamFlagHeard = 0x2,
  kStreamFlagSetup = 0x20,
  kStreamFlagEnded = 0x80,
};
enum : uint32_t {
  kStreamStateFinished = 0x1,
  kStreamStatePlaying = 0x2,
  kStreamStateFading = 0x4,
  kStreamStatePaused = 0x8,
};
// Events sent to a stream's handler.
constexpr int32_t kStreamEventEnded = 1;
constexpr int32_t kStreamEventFadeDone = 0x4000;

using StreamOpenFn = int32_t (*)(const char* name, int32_t mode);
using StreamCloseFn = void (*)(int32_t handle);
using StreamReadFn = int32_t (*)(int32_t handle, void* buffer, int32_t bytes);
using StreamWriteFn = int32_t (*)(int32_t handle, const void* buffer, int32_t bytes);
using StreamSeekFn = int32_t (*)(int32_t handle, int32_t offset, int32_t whence);
using StreamTellFn = int32_t (*)(int32_t handle);
using StreamSizeFn = int32_t (*)(int32_t handle);
using StreamEventFn = void (*)(void* user, int32_t event);

// What the producer of a stream's data tells the engine while it fills
// buffers: the format of the data, where the next byte comes from (for the
// heard positions), how much of the last read came from the following piece,
// and a log line sink. Null functions fall back to mono at the engine's rate,
// no heard segments and no log.
struct StreamProducerHooks {
  void (*format)(int32_t* channels, int32_t* rate) = nullptr;
  void (*current)(int32_t* song, int32_t* entry, int32_t* offset) = nullptr;
  int32_t (*fromNext)() = nullptr;
  void (*log)(const char* text) = nullptr;
};
void streamSetProducerHooks(const StreamProducerHooks& hooks);

struct MusicStream;

int32_t streamInit(int32_t bufferCount, int32_t bufferSize, int32_t rate);
int32_t streamShutdown();
MusicStream* streamCreate(uint32_t options, uint32_t flags);
int32_t streamSetBuffers(MusicStream* s, int32_t count, int32_t size);
int32_t streamSetCallbacks(MusicStream* s, StreamOpenFn open, StreamCloseFn close, StreamReadFn read,
                           StreamWriteFn write, StreamSeekFn seek, StreamTellFn tell, StreamSizeFn size);
int32_t streamSetDefaultCallbacks(StreamOpenFn open, StreamCloseFn close, StreamReadFn read, StreamWriteFn write,
                                  StreamSeekFn seek, StreamTellFn tell, StreamSizeFn size);
int32_t streamSetEventHandler(MusicStream* s, StreamEventFn handler, void* user);
int32_t streamOpen(MusicStream* s, const char* name);
int32_t streamPlay(MusicStream* s);
int32_t streamPlayFrom(MusicStream* s, int32_t position);
int32_t streamPause(MusicStream* s);
int32_t streamStop(MusicStream* s);
int32_t streamDestroy(MusicStream* s);
bool streamIsPlaying(MusicStream* s);
bool streamIsPaused(MusicStream* s);
int32_t streamSetPosition(MusicStream* s, int32_t position);
// The source's byte offset within its queued buffers.
int32_t streamGetPosition(MusicStream* s);
// Stream bytes heard so far since the last position change: the bytes of
// the buffers already played and unqueued plus the source's byte offset.
int64_t streamGetHeardBytes(MusicStream* s);
const HeardPositions* streamGetHeardPositions(MusicStream* s);
int32_t streamSetVolume(MusicStream* s, int32_t volume);
int32_t streamGetVolume(MusicStream* s);
int32_t streamSetMasterVolume(int32_t volume);
int32_t streamFadeIn(MusicStream* s, int32_t milliseconds, int32_t target);
int32_t streamFadeOut(MusicStream* s, int32_t milliseconds, int32_t target);
void streamCancelFades();
void streamService();
// Advances the fades, once per tick, on the program's replaceable clock.
void MusicUpdate();

uint32_t streamGetState(MusicStream* s);
uint32_t streamGetFlags(MusicStream* s);
uint32_t streamGetSource(MusicStream* s);
int32_t streamGetBufferSize(MusicStream* s);
int32_t streamLastError();
// "sound: " and the code's text; codes outside 0..32 read as 32.
const char* streamErrorText(int32_t code);
