// The stream engine: streams, buffer priming and refills on one OpenAL source each, volumes, fades and their events.
#include "audio/music/MusicStreams.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "framework/core/Clock.h"

// Plays 16-bit PCM streams through one OpenAL source each, reading data through replaceable file
// callbacks. A stream is created, opened (which makes its source and buffers), then played:
// setting the position primes the buffers, and streamService refills those already played while
// MusicUpdate moves the fades. Both must be called regularly, since nothing here runs by itself.
// Live streams form a linked list, which is searched after event handlers run because a handler
// may destroy streams. Producer hooks supply the format and the song position of each read, so
// that the bytes heard can be traced back to a song entry.
struct MusicStream {
  StreamOpenFn open = nullptr;
  StreamCloseFn close = nullptr;
  StreamReadFn read = nullptr;
  StreamWriteFn write = nullptr;
  StreamSeekFn seek = nullptr;
  StreamTellFn tell = nullptr;
  StreamSizeFn size = nullptr;
  // -1 means nothing is open. A one-shot stream returns to -1 once its data has been read into a
  // buffer.
  int32_t handle = -1;
  // Scratch space for Refill, one buffer size long. One is enough for all the buffers because
  // alBufferData copies the bytes.
  std::vector<uint8_t> refill;
  ALuint source = 0;
  std::vector<ALuint> buffers;
  int32_t nextBuffer = 0;
  uint32_t flags = 0;
  uint32_t state = 0;
  uint32_t options = 0;
  // The volume asked for, 0 to 32767, before the master volume is applied to it.
  int32_t volume = 32767;
  int32_t dataSize = 0;
  int32_t bufferCount = 4;
  int32_t bufferSize = 32768;
  int32_t rate = 22050;
  ALenum format = AL_FORMAT_MONO16;
  StreamEventFn handler = nullptr;
  void* user = nullptr;
  MusicStream* next = nullptr;
  MusicStream* prev = nullptr;
  HeardPositions heard;
  // Set after the first priming. A one-shot stream has closed its handle by then, so later
  // position changes move only the source's offset and read nothing.
  bool primed = false;
  int64_t queuedTotal = 0;    // stream bytes queued since the last position change
  int64_t unqueuedBytes = 0;  // of those, the bytes of buffers played and unqueued
  // Byte count of each queued buffer, oldest first. Reads can be short, so the amount played
  // cannot be worked out from bufferSize.
  std::deque<int32_t> queuedSizes;
};

namespace {

// A linear volume change that ends at `end` on the millisecond clock. The stream pointer is not
// owned, and streamDestroy removes the entry before it frees the stream.
struct Fade {
  MusicStream* stream = nullptr;
  uint64_t end = 0;
  int32_t target = 0;
  int32_t start = 0;
  int32_t duration = 1;
  int32_t mode = 1;  // 1 out, 2 in
};

bool g_initialized = false;
bool g_fadesEnabled = false;
int32_t g_defaultCount = 4;
int32_t g_defaultSize = 32768;
int32_t g_rate = 22050;
int32_t g_master = 32767;
// Overwritten by each call that ends in Result, successes included, and also by the calls
// MusicUpdate and streamService make internally. Read it directly after the call in question.
int32_t g_lastError = 0;
MusicStream* g_streams = nullptr;
// Holds at most one fade for a stream: StreamFade reuses an existing entry.
std::vector<Fade> g_fades;
StreamProducerHooks g_hooks;

int32_t FileOpen(const char* name, int32_t) { return name ? ::open(name, O_RDONLY | O_CLOEXEC) : -1; }
void FileClose(int32_t h) {
  if (h >= 0) ::close(h);
}
// A failed read answers 0, which FillBuffer takes as the end of the data.
int32_t FileRead(int32_t h, void* buffer, int32_t bytes) {
  ssize_t n = bytes > 0 ? ::read(h, buffer, size_t(bytes)) : 0;
  return n < 0 ? 0 : int32_t(n);
}
int32_t FileWrite(int32_t h, const void* buffer, int32_t bytes) {
  ssize_t n = bytes > 0 ? ::write(h, buffer, size_t(bytes)) : 0;
  return n < 0 ? 0 : int32_t(n);
}
int32_t FileSeek(int32_t h, int32_t offset, int32_t whence) {
  return int32_t(::lseek(h, offset, whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET));
}
int32_t FileTell(int32_t h) { return int32_t(::lseek(h, 0, SEEK_CUR)); }
// Sizes above INT32_MAX are cut to it so that they fit the callback's type; a failed fstat gives
// 0.
int32_t FileSize(int32_t h) {
  struct stat st {};
  return fstat(h, &st) == 0 ? int32_t(std::min<off_t>(st.st_size, INT32_MAX)) : 0;
}

// Copied into each stream by streamCreate, so a later change of the defaults reaches new streams
// but not existing ones.
struct Defaults {
  StreamOpenFn open = FileOpen;
  StreamCloseFn close = FileClose;
  StreamReadFn read = FileRead;
  StreamWriteFn write = FileWrite;
  StreamSeekFn seek = FileSeek;
  StreamTellFn tell = FileTell;
  StreamSizeFn size = FileSize;
} g_defaults;

int32_t Result(int32_t code) {
  g_lastError = code;
  return code;
}

// 21 before streamInit, 22 for no stream, 22 for one without a source when
// the operation needs it; 0 otherwise.
int32_t Check(MusicStream* s, bool needSource) {
  if (!g_initialized) return kStreamNotInitialized;
  if (s == nullptr || (needSource && s->source == 0)) return kStreamNoSound;
  return kStreamOk;
}

// Compares addresses without looking inside `s`, so it can be asked about a stream that has
// already been deleted.
bool Listed(MusicStream* s) {
  for (MusicStream* p = g_streams; p; p = p->next)
    if (p == s) return true;
  return false;
}

// Scales the stream volume by the master volume. With both at 16384 the result is 16384 * 16384 /
// 32767 = 8192, a gain of about 0.25.
void ApplyGain(MusicStream* s) {
  if (s->source == 0) return;
  int32_t v = std::min(int32_t(int64_t(g_master) * s->volume / 32767), int32_t(32767));
  alSourcef(s->source, AL_GAIN, float(v) / 32767.0f);
}

void Log(const char* text) {
  if (g_hooks.log) g_hooks.log(text);
}

// Fills one buffer from the handle and queues it, with the heard segments of
// the bytes it holds. Answers false when the data ended with this read.
bool FillBuffer(MusicStream* s, ALuint buffer, uint8_t* data, int32_t want) {
  int32_t song = -1, entry = -1, offset = 0;
  // Asked before the read, because the read moves the producer on. This is the place where the
  // first byte of the buffer belongs.
  if (g_hooks.current) g_hooks.current(&song, &entry, &offset);
  const int32_t n = s->read ? s->read(s->handle, data, want) : 0;
  // A count above the request is the producer's end mark: it carries no
  // data, so nothing is queued for it.
  if (n <= 0 || n > want) return false;
  alBufferData(buffer, s->format, data, n, s->rate);
  alSourceQueueBuffers(s->source, 1, &buffer);
  // The part of this read that came from the following piece. It is clamped to the bytes read, so
  // neither segment below can get a negative length.
  const int32_t fromNext = g_hooks.fromNext ? std::clamp(g_hooks.fromNext(), 0, n) : 0;
  if (g_hooks.current) {
    s->heard.Add({song, entry, s->queuedTotal, n - fromNext, offset});
    if (fromNext > 0) {
      // A read that crosses into the next piece gives two segments. With n = 32768 and fromNext =
      // 8192, the old piece gets 24576 bytes and the new one starts at queuedTotal + 24576. The
      // hook now reports the place after the read, so 8192 is taken off again to reach the new
      // piece's start.
      int32_t song2 = -1, entry2 = -1, offset2 = 0;
      g_hooks.current(&song2, &entry2, &offset2);
      s->heard.Add({song2, entry2, s->queuedTotal + (n - fromNext), fromNext, int64_t(offset2) - fromNext});
    }
  }
  s->queuedTotal += n;
  s->queuedSizes.push_back(n);
  // A short read is queued and still reports the end, so the caller must not take false to mean
  // that the buffer is empty.
  return n == want;
}

// Called once per priming, before any buffer is filled. Refills keep the same format, as OpenAL
// requires of the buffers in one queue. Any channel count other than 2 is treated as mono, and a
// rate of 0 or less falls back to the engine's rate.
void ReadFormat(MusicStream* s) {
  int32_t channels = 1, rate = g_rate;
  if (g_hooks.format) g_hooks.format(&channels, &rate);
  s->format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  s->rate = rate > 0 ? rate : g_rate;
}

// Fills the buffers in order until one read falls short. It expects an empty queue and a handle
// already at the right place, which streamSetPosition arranges.
void Prime(MusicStream* s) {
  s->dataSize = s->size ? s->size(s->handle) : 0;
  const bool streaming = (s->options & kStreamStreaming) != 0;
  // A streaming stream primes each buffer with one buffer size; a one-shot
  // stream reads its whole data into the first.
  int32_t readSize = streaming ? s->bufferSize : std::max(s->dataSize, 0);
  if (!streaming) s->options |= kStreamOneShot;
  ReadFormat(s);
  std::vector<uint8_t> temp(size_t(std::max(readSize, 1)));
  for (s->nextBuffer = 0; s->nextBuffer < int32_t(s->buffers.size()); ++s->nextBuffer) {
    if (readSize == 0 || !FillBuffer(s, s->buffers[size_t(s->nextBuffer)], temp.data(), readSize)) {
      // For a one-shot stream a failed fill is normal: the first buffer took everything and the
      // second read finds nothing. It counts as ended only if there was no data at all.
      if (streaming || readSize == 0) s->flags |= kStreamFlagEnded;
      break;
    }
  }
  if (s->options & kStreamOneShot) {
    if (s->close && s->handle >= 0) s->close(s->handle);
    s->handle = -1;
  }
  if (streaming) {
    s->refill.assign(size_t(s->bufferSize), 0);
    s->flags |= kStreamFlagSetup;
  }
  s->primed = true;
}

// The source has to be stopped before its queue can be detached, and the buffers must be free
// before Prime writes to them again. The byte counts restart at 0 because heard positions are
// measured from the last position change.
void DetachAll(MusicStream* s) {
  alSourceStop(s->source);
  alSourcei(s->source, AL_BUFFER, 0);
  s->queuedSizes.clear();
  s->queuedTotal = 0;
  s->unqueuedBytes = 0;
}

// Takes back each played buffer, refills it and puts it at the end of the queue. It stops at the
// first read that reports the end.
void Refill(MusicStream* s) {
  ALint processed = 0;
  alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !(s->flags & kStreamFlagEnded)) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(s->source, 1, &buffer);
    if (!s->queuedSizes.empty()) {
      // Unqueuing lowers the source's byte offset by this buffer's size. Adding the same amount
      // here keeps streamGetHeardBytes from jumping back.
      s->unqueuedBytes += s->queuedSizes.front();
      s->queuedSizes.pop_front();
    }
    if (!FillBuffer(s, buffer, s->refill.data(), s->bufferSize)) s->flags |= kStreamFlagEnded;
  }
  ALint playing = 0, queued = 0;
  alGetSourcei(s->source, AL_SOURCE_STATE, &playing);
  alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
  // A source that ran out of buffers stops by itself and needs a new start. The state is tested
  // first because alSourcePlay on a playing source would rewind it to the start of its queue.
  if (playing != AL_PLAYING && queued > 0) alSourcePlay(s->source);
  s->heard.DropBefore(streamGetHeardBytes(s));
}

void CancelFadeOf(MusicStream* s) {
  g_fades.erase(std::remove_if(g_fades.begin(), g_fades.end(), [&](const Fade& f) { return f.stream == s; }),
                g_fades.end());
  s->state &= ~kStreamStateFading;
}

// Starts a fade or replaces the stream's running one. The new fade begins at the current volume,
// so a change of direction halfway makes no jump.
int32_t StreamFade(MusicStream* s, int32_t ms, int32_t target, int32_t mode) {
  if (!g_initialized || !g_fadesEnabled) return Result(kStreamNotInitialized);
  if (int32_t c = Check(s, true)) return Result(c);
  Fade* fade = nullptr;
  for (Fade& f : g_fades)
    if (f.stream == s) fade = &f;
  if (fade == nullptr) {
    g_fades.insert(g_fades.begin(), Fade{});
    fade = &g_fades.front();
  }
  fade->stream = s;
  fade->mode = mode;
  fade->target = std::clamp(target, 0, 32767);
  fade->start = streamGetVolume(s);
  // At least 1 ms, because MusicUpdate divides by the duration.
  fade->duration = std::max(ms, 1);
  fade->end = vortan::ClockMilliseconds() + uint64_t(fade->duration);
  s->state |= kStreamStateFading;
  // A stopped stream starts from position 0. A paused one still has its playing bit set and is not
  // started here.
  if (!(s->state & kStreamStatePlaying)) streamPlay(s);
  return Result(kStreamOk);
}

}  // namespace

void streamSetProducerHooks(const StreamProducerHooks& hooks) { g_hooks = hooks; }

int32_t streamInit(int32_t bufferCount, int32_t bufferSize, int32_t rate) {
  g_defaultCount = std::clamp(bufferCount, 1, 64);
  // Two bytes is one 16-bit mono sample, the smallest buffer that can hold sound.
  g_defaultSize = std::max(bufferSize, 2);
  g_rate = rate;
  g_initialized = true;
  g_fadesEnabled = true;
  g_streams = nullptr;
  g_master = 32767;
  // Tested last, so a kStreamNoContext answer still leaves the engine initialized and its defaults
  // set.
  if (alcGetCurrentContext() == nullptr) return Result(kStreamNoContext);
  return Result(kStreamOk);
}

// Each streamDestroy unlinks the head of the list, which ends the loop. g_initialized must stay
// true until then: streamDestroy refuses to work without it, and the loop would never finish.
int32_t streamShutdown() {
  while (g_streams) streamDestroy(g_streams);
  g_fades.clear();
  g_fades.shrink_to_fit();
  g_initialized = false;
  return Result(kStreamOk);
}

MusicStream* streamCreate(uint32_t options, uint32_t flags) {
  if (!g_initialized) {
    Result(kStreamNotInitialized);
    return nullptr;
  }
  auto* s = new MusicStream();
  s->open = g_defaults.open;
  s->close = g_defaults.close;
  s->read = g_defaults.read;
  s->write = g_defaults.write;
  s->seek = g_defaults.seek;
  s->tell = g_defaults.tell;
  s->size = g_defaults.size;
  s->flags = flags | kStreamFlagHeard;
  if (options & kStreamSetupOption) s->flags |= kStreamFlagSetup;
  s->options = options;
  s->bufferCount = g_defaultCount;
  s->bufferSize = g_defaultSize;
  s->rate = g_rate;
  s->next = g_streams;
  if (g_streams) g_streams->prev = s;
  g_streams = s;
  Result(kStreamOk);
  return s;
}

int32_t streamSetBuffers(MusicStream* s, int32_t count, int32_t size) {
  if (int32_t c = Check(s, false)) return Result(c);
  // The buffers exist from the open on; their count is fixed then.
  if (count < 1 || count > 64 || size < 2 || s->source != 0) return Result(kStreamUnknown);
  s->bufferCount = count;
  s->bufferSize = size;
  return Result(kStreamOk);
}

// A null argument keeps the callback already set, so a caller can replace just some of them.
int32_t streamSetCallbacks(MusicStream* s, StreamOpenFn open, StreamCloseFn close, StreamReadFn read,
                           StreamWriteFn write, StreamSeekFn seek, StreamTellFn tell, StreamSizeFn size) {
  if (int32_t c = Check(s, false)) return Result(c);
  if (open) s->open = open;
  if (close) s->close = close;
  if (read) s->read = read;
  if (write) s->write = write;
  if (seek) s->seek = seek;
  if (tell) s->tell = tell;
  if (size) s->size = size;
  return Result(kStreamOk);
}

int32_t streamSetDefaultCallbacks(StreamOpenFn open, StreamCloseFn close, StreamReadFn read, StreamWriteFn write,
                                  StreamSeekFn seek, StreamTellFn tell, StreamSizeFn size) {
  if (open) g_defaults.open = open;
  if (close) g_defaults.close = close;
  if (read) g_defaults.read = read;
  if (write) g_defaults.write = write;
  if (seek) g_defaults.seek = seek;
  if (tell) g_defaults.tell = tell;
  if (size) g_defaults.size = size;
  return Result(kStreamOk);
}

int32_t streamSetEventHandler(MusicStream* s, StreamEventFn handler, void* user) {
  if (int32_t c = Check(s, false)) return Result(c);
  s->handler = handler;
  s->user = user;
  return Result(kStreamOk);
}

// Source and buffers are made on the first open and reused by later ones, each of which closes the
// previous handle first.
int32_t streamOpen(MusicStream* s, const char* name) {
  if (int32_t c = Check(s, false)) return Result(c);
  if (s->source == 0) {
    // Clears any older error, so that the check below sees only the result of alGenSources.
    alGetError();
    alGenSources(1, &s->source);
    if (alGetError() != AL_NO_ERROR) s->source = 0;
    if (s->source == 0) return Result(kStreamNoSound);
    // Placed at the listener's own position, so the music does not change when the listener moves.
    alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s->source, AL_POSITION, 0.f, 0.f, 0.f);
    s->buffers.assign(size_t(s->bufferCount), 0);
    alGenBuffers(ALsizei(s->buffers.size()), s->buffers.data());
  }
  if (s->handle >= 0 && s->close) s->close(s->handle);
  s->handle = s->open ? s->open(name ? name : "", 0x8000) : -1;
  if (s->handle == -1) return Result(kStreamFileNotFound);
  return Result(kStreamOk);
}

// A streaming stream is emptied and primed again from the new place; a primed one-shot only moves
// inside its buffer. The source is left stopped after a new priming: streamPlayFrom starts it, or
// the next Refill does if the stream was already playing.
int32_t streamSetPosition(MusicStream* s, int32_t position) {
  if (int32_t c = Check(s, true)) return Result(c);
  if (!(s->options & kStreamStreaming) && s->primed) {
    alSourcei(s->source, AL_BYTE_OFFSET, std::max(position, 0));
    return Result(kStreamOk);
  }
  if (s->options & kStreamStreaming) {
    char line[64];
    std::snprintf(line, sizeof line, "Set Position %d\n", position);
    Log(line);
    s->dataSize = s->size ? s->size(s->handle) : 0;
    // Rounded down to a whole buffer: with 32768-byte buffers, position 70000 becomes 65536.
    const int32_t start = std::max(position, 0) / s->bufferSize * s->bufferSize;
    if (s->seek) s->seek(s->handle, start, 0);
  }
  s->flags &= ~kStreamFlagEnded;
  s->state &= ~kStreamStateFinished;
  s->heard.Clear();
  DetachAll(s);
  Prime(s);
  return Result(kStreamOk);
}

int32_t streamPlayFrom(MusicStream* s, int32_t position) {
  if (int32_t c = Check(s, true)) return Result(c);
  streamSetPosition(s, std::max(position, 0));
  // Opening does not set the gain, so a volume chosen before the open reaches the source here.
  ApplyGain(s);
  alSourcePlay(s->source);
  s->state = (s->state | kStreamStatePlaying) & ~(kStreamStatePaused | kStreamStateFinished);
  return Result(kStreamOk);
}

int32_t streamPlay(MusicStream* s) { return streamPlayFrom(s, 0); }

int32_t streamPause(MusicStream* s) {
  if (int32_t c = Check(s, true)) return Result(c);
  if (!(s->state & kStreamStatePlaying)) return Result(kStreamNotPlaying);
  if (s->state & kStreamStatePaused) return Result(kStreamAlreadyPaused);
  alSourcePause(s->source);
  // The playing bit stays set, so a paused stream answers true to both streamIsPlaying and
  // streamIsPaused. streamService skips it, which keeps Refill from starting the source again.
  s->state |= kStreamStatePaused;
  return Result(kStreamOk);
}

int32_t streamStop(MusicStream* s) {
  if (int32_t c = Check(s, true)) return Result(c);
  if (!(s->state & kStreamStatePlaying)) return Result(kStreamNotPlaying);
  alSourceStop(s->source);
  s->state &= ~(kStreamStatePlaying | kStreamStatePaused);
  return Result(kStreamOk);
}

// Check does not look inside `s` when no source is needed, so a pointer to a stream already
// destroyed gets as far as Listed and is turned down there.
int32_t streamDestroy(MusicStream* s) {
  if (int32_t c = Check(s, false)) return Result(c);
  if (!Listed(s)) return Result(kStreamNoSound);
  if (s->source) alSourceStop(s->source);
  if (s->handle >= 0 && s->close) s->close(s->handle);
  s->handle = -1;
  if (s->source) {
    // The buffers must leave the source before alDeleteBuffers, which fails for buffers still in
    // use.
    alSourcei(s->source, AL_BUFFER, 0);
    alDeleteSources(1, &s->source);
  }
  if (!s->buffers.empty()) alDeleteBuffers(ALsizei(s->buffers.size()), s->buffers.data());
  // MusicUpdate uses the stream pointers of its fades without testing them, so the fade has to go
  // before the delete.
  CancelFadeOf(s);
  if (s->prev) s->prev->next = s->next;
  else g_streams = s->next;
  if (s->next) s->next->prev = s->prev;
  delete s;
  return Result(kStreamOk);
}

bool streamIsPlaying(MusicStream* s) { return s && (s->state & kStreamStatePlaying); }
bool streamIsPaused(MusicStream* s) { return s && (s->state & kStreamStatePaused); }

// Counted from the start of the oldest buffer still in the queue, not from the start of the
// stream's data.
int32_t streamGetPosition(MusicStream* s) {
  if (Check(s, true)) return 0;
  ALint offset = 0;
  alGetSourcei(s->source, AL_BYTE_OFFSET, &offset);
  return offset;
}

int64_t streamGetHeardBytes(MusicStream* s) {
  if (Check(s, true)) return 0;
  return s->unqueuedBytes + streamGetPosition(s);
}

const HeardPositions* streamGetHeardPositions(MusicStream* s) { return s ? &s->heard : nullptr; }

int32_t streamSetVolume(MusicStream* s, int32_t volume) {
  if (int32_t c = Check(s, false)) return Result(c);
  s->volume = std::clamp(volume, 0, 32767);
  ApplyGain(s);
  return Result(kStreamOk);
}

// Reads the gain back from the source. A difference of up to 20 from the stored volume is put down
// to rounding, and the stored value is answered.
int32_t streamGetVolume(MusicStream* s) {
  if (Check(s, false)) return 0;
  if (s->source == 0) return s->volume;
  float gain = 0;
  alGetSourcef(s->source, AL_GAIN, &gain);
  const int32_t heard = int32_t(gain * 32767.0f);
  return std::abs(heard - s->volume) > 20 ? heard : s->volume;
}

// Values out of range are refused here, whereas streamSetVolume clamps them.
int32_t streamSetMasterVolume(int32_t volume) {
  if (volume < 0 || volume > 32767) return Result(kStreamUnknown);
  g_master = volume;
  for (MusicStream* s = g_streams; s; s = s->next) ApplyGain(s);
  return Result(kStreamOk);
}

int32_t streamFadeIn(MusicStream* s, int32_t ms, int32_t target) { return StreamFade(s, ms, target, 2); }
int32_t streamFadeOut(MusicStream* s, int32_t ms, int32_t target) { return StreamFade(s, ms, target, 1); }

// Volumes stay where the last tick left them, and no fade event is sent.
void streamCancelFades() {
  for (Fade& f : g_fades) f.stream->state &= ~kStreamStateFading;
  g_fades.clear();
}

void streamService() {
  if (!g_initialized) return;
  // Works on a copy of the list, because handlers may create or destroy streams during the loop.
  std::vector<MusicStream*> streams;
  for (MusicStream* s = g_streams; s; s = s->next) streams.push_back(s);
  for (MusicStream* s : streams) {
    // A handler called for an earlier stream may have destroyed this one.
    if (!Listed(s)) continue;
    if (s->source == 0) continue;
    if (!(s->state & kStreamStatePlaying) || (s->state & kStreamStatePaused)) continue;
    if (s->state & kStreamStateFinished) continue;
    if (s->flags & kStreamFlagEnded) {
      StreamEventFn handler = s->handler;
      // Cleared before the call, so the end is reported once; a stream played again needs its
      // handler set anew. A stream still listed after the call is destroyed or stopped, whatever
      // the handler did.
      s->handler = nullptr;
      if (handler) handler(s->user, kStreamEventEnded);
      if (!Listed(s)) continue;
      if (s->options & kStreamDestroyAtEnd) {
        streamDestroy(s);
      } else {
        // Keeps the stream out of later passes until streamSetPosition clears the bit.
        s->state |= kStreamStateFinished;
        streamStop(s);
      }
      continue;
    }
    if (s->options & kStreamStreaming) Refill(s);
  }
}

void MusicUpdate() {
  if (!g_initialized || g_fades.empty()) return;
  const uint64_t now = vortan::ClockMilliseconds();
  std::vector<Fade> ended;
  for (const Fade& f : g_fades) {
    const int64_t remaining = int64_t(f.end) - int64_t(now);
    if (remaining > 0) {
      // Interpolates by the time left: from 32767 to 0 over 1000 ms, 250 ms before the end gives
      // 32767 * 250 / 1000 = 8191. The 64-bit product matters for fades longer than about 65
      // seconds.
      streamSetVolume(f.stream, f.target + int32_t(int64_t(f.start - f.target) * remaining / f.duration));
    } else {
      ended.push_back(f);
    }
  }
  // All finished fades are removed before any handler runs, so a fade that a handler starts on the
  // same stream is not erased along with the old one.
  for (const Fade& f : ended) CancelFadeOf(f.stream);
  for (const Fade& f : ended) {
    MusicStream* s = f.stream;
    // An earlier handler may have destroyed this stream.
    if (!Listed(s)) continue;
    if (f.mode == 1 && f.target == 0) {
      // Paused at its old volume, so that it plays at it when started again.
      streamPause(s);
      streamSetVolume(s, f.start);
    } else {
      // The last tick before the end leaves the volume short of the target.
      streamSetVolume(s, f.target);
    }
    if (s->handler) s->handler(s->user, kStreamEventFadeDone);
  }
}

uint32_t streamGetState(MusicStream* s) { return s ? s->state : 0; }
uint32_t streamGetFlags(MusicStream* s) { return s ? s->flags : 0; }
uint32_t streamGetSource(MusicStream* s) { return s ? s->source : 0; }
int32_t streamGetBufferSize(MusicStream* s) { return s ? s->bufferSize : 0; }
int32_t streamLastError() { return g_lastError; }

// The code is the index into the table, and anything outside 0 to 32 gets the last text.
const char* streamErrorText(int32_t code) {
  static const char* const kTexts[33] = {
      "sound: No error",
      "sound: SOS driver not loaded",
      "sound: SOS invalid pointer",
      "sound: SOS detect initialized",
      "sound: SOS fail on file open",
      "sound: SOS memory fail",
      "sound: SOS invalid driver ID",
      "sound: SOS no driver found",
      "sound: SOS detection failure",
      "sound: SOS driver loaded",
      "sound: SOS invalid handle",
      "sound: SOS no handles",
      "sound: SOS paused",
      "sound: SOS not paused",
      "sound: SOS invalid data",
      "sound: SOS drv file fail",
      "sound: SOS invalid port",
      "sound: SOS invalid IRQ",
      "sound: SOS invalid DMA",
      "sound: SOS invalid DMA IRQ",
      "sound: no device",
      "sound: not initialized",
      "sound: no sound",
      "sound: function not supported",
      "sound: no buffers available",
      "sound: file not found",
      "sound: already playing",
      "sound: not playing",
      "sound: already paused",
      "sound: not paused",
      "sound: invalid handle",
      "sound: no memory available",
      "sound: unknown error",
  };
  return kTexts[code >= 0 && code <= 32 ? code : 32];
}
