// The Ogg Vorbis stream: vorbisfile over the music player's mapped file.
#include "audio/acm/OggStream.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <new>

#include "framework/resources/MappedFile.h"

struct OggStream {
  OggVorbis_File file;
  int32_t frameBytes = 2;
  bool open = false;
};

namespace {

size_t Read(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  int64_t n = dimmStreamRead(buffer, int64_t(size), int64_t(count), static_cast<CMappedFile*>(source));
  return n > 0 ? size_t(n) / size : 0;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
  // The mapped file counts in 32 bits; music files stay far below that.
  return MemFileSeek(static_cast<CMappedFile*>(source), int32_t(offset), whence);
}

long Tell(void* source) { return dimmStreamTell(static_cast<CMappedFile*>(source)); }

void Report(int32_t* channels, int32_t* rate, int32_t* size, int32_t c, int32_t r, int32_t n) {
  if (channels) *channels = c;
  if (rate) *rate = r;
  if (size) *size = n;
}

}  // namespace

OggStream* OpenOggStream(AcmReadCallback, CMappedFile* file, int32_t* channels, int32_t* rate, int32_t* size) {
  Report(channels, rate, size, 0, 0, 0);
  if (file == nullptr) return nullptr;
  void* memory = SDL_malloc(sizeof(OggStream));
  if (memory == nullptr) return nullptr;
  auto* s = new (memory) OggStream();
  ov_callbacks cb{};
  cb.read_func = Read;
  cb.seek_func = Seek;
  cb.close_func = nullptr;
  cb.tell_func = Tell;
  if (ov_open_callbacks(file, &s->file, nullptr, 0, cb) != 0) {
    SDL_free(s);
    return nullptr;
  }
  s->open = true;
  const vorbis_info* info = ov_info(&s->file, -1);
  const ogg_int64_t frames = ov_pcm_total(&s->file, -1);
  // Without a format or a total length the player could neither set up its
  // buffers nor know where the song ends.
  const int64_t bytes = info ? int64_t(frames) * info->channels * 2 : -1;
  if (info == nullptr || info->channels <= 0 || info->rate <= 0 || frames < 0 || bytes > INT32_MAX) {
    OggClose(s);
    return nullptr;
  }
  s->frameBytes = info->channels * 2;
  Report(channels, rate, size, info->channels, int32_t(info->rate), int32_t(bytes));
  return s;
}

int32_t OggReadSamples(OggStream* s, void* buffer, int32_t bytes) {
  if (s == nullptr || !s->open || buffer == nullptr || bytes <= 0) return 0;
  auto* out = static_cast<char*>(buffer);
  int32_t done = 0;
  // vorbisfile refuses a request smaller than one frame as invalid, so only
  // whole frames are asked for.
  while (bytes - done >= s->frameBytes) {
    int section = 0;
    const int32_t want = (bytes - done) / s->frameBytes * s->frameBytes;
    long n = ov_read(&s->file, out + done, want, 0, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) {
      ov_clear(&s->file);
      s->open = false;
      return -1;
    }
    done += int32_t(n);
  }
  return done;
}

void OggClose(OggStream* s) {
  if (s == nullptr) return;
  if (s->open) ov_clear(&s->file);
  SDL_free(s);
}
