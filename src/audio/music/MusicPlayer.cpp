// The music player: playlists, file names, the handle layer, the control calls and the stream's read callback with its crossings.
#include "audio/music/MusicPlayer.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AcmSeam.h"
#include "audio/acm/OggStream.h"
#include "audio/music/MusicStreams.h"
#include "framework/core/Log.h"
#include "framework/resources/MappedFile.h"

namespace {

// ---- handle layer -------------------------------------------------------

enum : uint32_t { kHandleUsed = 1, kHandleCompressed = 2, kHandleOgg = 4 };

// One open file. Flags of 0 mark a free slot. A compressed file has either acm or ogg set, and its
// size and position count decoded bytes; for a raw file they count file bytes, and rate and
// channels stay 0.
struct Handle {
  uint32_t flags = 0;
  CMappedFile* file = nullptr;
  AcmStream* acm = nullptr;
  OggStream* ogg = nullptr;
  std::vector<uint8_t> prefix;
  size_t prefixRead = 0;
  int32_t size = 0;
  int32_t rate = 0;
  int32_t channels = 0;
  int32_t position = 0;
  std::string name;
};

// A handle is its slot's index plus one, so 0 can mean no handle. Opening a file may grow the
// vector and move its elements, so a Handle pointer must not be kept across audioOpen.
std::vector<Handle> g_handles;
// The damaged files already logged: the player tries a piece again at every
// read and plays a song's pieces in a loop, and one line per file is enough.
std::vector<std::string> g_reportedFiles;

void ReportFile(const std::string& name, const char* what) {
  for (const std::string& n : g_reportedFiles)
    if (n == name) return;
  g_reportedFiles.push_back(name);
  vortan::LogWarn("music: %s: %s", name.c_str(), what);
}

bool DefaultCompressedTest(const char* name) {
  // Files are taken as raw PCM unless the mixer installs its own test; the
  // copy with the "raw" extension is what such a name would be called.
  std::string copy = name ? name : "";
  size_t dot = copy.rfind('.');
  if (dot != std::string::npos) copy = copy.substr(0, dot + 1) + "raw";
  (void)copy;
  return false;
}

MusicCompressedTest g_compressedTest = DefaultCompressedTest;

// Handle 1 is slot 0. Numbers out of range and closed slots give null, which the audio calls turn
// into a harmless 0.
Handle* Get(int32_t handle) {
  if (handle < 1 || size_t(handle) > g_handles.size()) return nullptr;
  Handle* h = &g_handles[size_t(handle) - 1];
  return (h->flags & kHandleUsed) ? h : nullptr;
}

int32_t FileRead(void* user, void* buffer, int32_t bytes) {
  return static_cast<CMappedFile*>(user)->Read(buffer, bytes);
}

// Leaves the file open, because OpenDecoder calls this to start again on the same file. Clearing
// both pointers allows repeated calls.
void CloseDecoder(Handle& h) {
  AcmClose(h.acm);
  OggClose(h.ogg);
  h.acm = nullptr;
  h.ogg = nullptr;
}

// Recognises the data at the file's start and opens its decoder; null, or
// what is wrong with the file.
const char* OpenDecoder(Handle& h) {
  // audioSeek comes here to rewind a handle that is already decoding, so the decoder, the prefix
  // and the file position all start over.
  CloseDecoder(h);
  h.prefix.clear();
  h.prefixRead = 0;
  h.flags &= ~kHandleOgg;
  MemFileSeek(h.file, 0, 0);
  uint8_t tag[4] = {};
  const int32_t got = h.file->Read(tag, 4);
  int32_t channels = 0, rate = 0, size = 0;
  if (got == 4 && std::memcmp(tag, "OggS", 4) == 0) {
    // The Ogg stream opens at the file's current position, which the tag read has moved by four
    // bytes.
    MemFileSeek(h.file, 0, 0);
    h.ogg = OpenOggStream(nullptr, h.file, &channels, &rate, &size);
    if (h.ogg == nullptr) return "not an Ogg Vorbis stream with a format and a length";
    h.flags |= kHandleOgg;
  } else {
    if (got == 4 && std::memcmp(tag, "SFAD", 4) == 0) {
      uint8_t be[4] = {};
      if (h.file->Read(be, 4) != 4) return "the prefix block's length is cut off";
      // The length is stored high byte first: the bytes 0, 0, 1, 0 give 256. The ACM data begins
      // right after the prefix block.
      const uint32_t n = uint32_t(be[0]) << 24 | uint32_t(be[1]) << 16 | uint32_t(be[2]) << 8 | be[3];
      const uint32_t left = h.file->GetLength() - uint32_t(h.file->GetPosition());
      // A length from the file is never allocated beyond the bytes there.
      if (n > left) return "the prefix block runs past the file's end";
      h.prefix.resize(n);
      if (n && h.file->Read(h.prefix.data(), int32_t(n)) != int32_t(n)) return "the prefix block cannot be read";
    } else {
      // The four bytes read as a tag already belong to the ACM header.
      MemFileSeek(h.file, 0, 0);
    }
    h.acm = AudioStreamOpen(FileRead, h.file, &channels, &rate, &size);
    if (h.acm == nullptr) return "not ACM data, or an ACM header with blocks the decoder refuses";
    // The ACM decoder reports 16-bit samples while a handle's size is in bytes. Doubling in 64
    // bits lets 1,500,000,000 samples stop at INT32_MAX instead of overflowing.
    size = int32_t(std::min<int64_t>(int64_t(size) * 2, INT32_MAX));
  }
  h.channels = channels;
  h.rate = rate;
  h.size = size;
  h.position = 0;
  return nullptr;
}

// Returns the bytes decoded and leaves h.position alone; the callers, audioRead and Discard, add
// the count themselves. The damage check below needs the position from before this read.
int32_t DecodeInto(Handle& h, uint8_t* out, int32_t bytes) {
  int32_t n = 0;
  if (h.ogg) n = std::max(OggReadSamples(h.ogg, out, bytes), 0);  // an error ends the piece
  else if (h.acm) n = AcmReadSamples(h.acm, out, bytes);
  // Data that ends before the length its header gives is damaged: the
  // decoder met bytes it cannot decode, and the piece ends there.
  if (n < bytes && int64_t(h.position) + n < h.size) {
    char what[96];
    std::snprintf(what, sizeof what, "the data cannot be decoded past byte %d of %d; the piece ends there",
                  int(h.position + n), int(h.size));
    ReportFile(h.name, what);
  }
  // The prefix overwrites the first decoded bytes and does not lengthen the piece. With a prefix
  // of 1000 bytes and reads of 600, the first read is replaced whole and the second in its first
  // 400 bytes.
  if (h.prefixRead < h.prefix.size() && n > 0) {
    size_t k = std::min(h.prefix.size() - h.prefixRead, size_t(n));
    std::memcpy(out, h.prefix.data() + h.prefixRead, k);
    h.prefixRead += k;
  }
  return n;
}

// Moves forward by decoding and throwing the result away, since a decoder is only read in sequence
// here. Going through DecodeInto also keeps the prefix in step. The position can stop short of the
// target when the data ends.
void Discard(Handle& h, int32_t target, int32_t piece) {
  std::vector<uint8_t> sink(static_cast<size_t>(piece));
  while (h.position < target) {
    int32_t n = DecodeInto(h, sink.data(), std::min(piece, target - h.position));
    if (n <= 0) break;
    h.position += n;
  }
}

// ---- player state -------------------------------------------------------

struct Song {
  // Up to seven characters and the closing zero. It names the song's folder, starts its file names
  // and is the key by which other songs' transition lists refer to it.
  char prefix[8] = {};
  std::string path;
  // The row is the entry that has just played, the column the song to go to, and the value the
  // entry to continue with there, or -1 for no direct way.
  std::vector<int8_t> transitions;  // entryCount × songCount
  // Tells musicRead how to leave an entry that has no transition to the requested song: empty to
  // play on, "none" to jump, "end" to finish, or else the name of a bridge piece.
  std::vector<std::string> tags;
  std::vector<std::string> entries;
  int32_t entryCount = 0;
};

bool g_initialized = false;
// Holds one element more than g_songCount. The index g_songCount is an empty song that stands for
// the end of music.
std::vector<Song> g_songs;
int32_t g_songCount = 0;
int32_t g_currentSong = -1;
// Besides real entries, -1 means a bridge piece is playing and -2 that the music has ended.
int32_t g_currentEntry = 0;
int32_t g_decoder = 0;
MusicStream* g_stream = nullptr;
int32_t g_musicVolume = 32767;
// What the end of a fade brings: a song number is forced, -1 stops the music, -2 belongs to a fade
// in and does nothing further, and -3 means no fade is pending.
int32_t g_pendingSong = -3;
int32_t g_fadeEntry = 0, g_fadeOffset = 0;
// What musicRead aims for at the next change of piece. The entry and offset are used only after a
// bridge, and -1 means not given.
int32_t g_requestedSong = 0, g_requestedEntry = -1, g_requestedOffset = -1;
// How many bytes at the end of the last read came from the following piece. The stream engine asks
// for it through ProducerFromNext.
int32_t g_lastReadFromNext = 0;
std::string g_folder;
std::string g_extension = "acm";
MusicLogHook g_log = nullptr;

// A nominal handle for the stream engine. The music callbacks ignore it and work on g_decoder,
// which changes from piece to piece within one stream.
constexpr int32_t kMusicHandle = 1;
constexpr int32_t kBufferCount = 4;
constexpr int32_t kBufferSize = 32768;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Nothing is formatted without a hook; longer texts are cut at 511 characters.
void Log(const char* format, ...) {
  if (g_log == nullptr) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_log(text);
}

// Names come from playlist files and become parts of paths. A separator, a colon or two dots in a
// row could lead out of the music folder, so such names are refused.
bool UnsafeName(const std::string& name) {
  return name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

bool SongHasEntries(int32_t song) {
  return song >= 0 && song < g_songCount && g_songs[size_t(song)].entryCount > 0;
}

// Every index into entries or tags passes this test first. It also rejects the special entries -1
// and -2 and the empty song at g_songCount.
bool EntryInside(int32_t song, int32_t entry) {
  return SongHasEntries(song) && entry >= 0 && entry < g_songs[size_t(song)].entryCount;
}

// With three songs, entry 2 going to song 1 is at index 2 * 3 + 1 = 7. Arguments out of range give
// -1, the same as no transition.
int32_t Transition(int32_t song, int32_t entry, int32_t to) {
  if (!EntryInside(song, entry) || to < 0 || to >= g_songCount) return -1;
  return g_songs[size_t(song)].transitions[size_t(entry) * size_t(g_songCount) + size_t(to)];
}

bool PiecePath(int32_t song, const std::string& name, std::string& out) {
  if (song < 0 || song >= g_songCount || name.empty() || UnsafeName(name)) return false;
  const char* p = g_songs[size_t(song)].prefix;
  char path[256];
  // With the folder "music/", the prefix "abc" and the extension "acm", the name "d1" becomes
  // "music/abc/abcd1.acm". A name starting with "spc" lies directly in the folder: "spc1" becomes
  // "music/spc1.acm".
  int n = strncasecmp(name.c_str(), "spc", 3) == 0
              ? std::snprintf(path, sizeof path, "%s%s.%s", g_folder.c_str(), name.c_str(), g_extension.c_str())
              : std::snprintf(path, sizeof path, "%s%s/%s%s.%s", g_folder.c_str(), p, p, name.c_str(),
                              g_extension.c_str());
  // A path that does not fit is refused, since a cut one could name another file.
  if (n < 0 || n >= int(sizeof path)) return false;
  out = path;
  return true;
}

// Turns audioOpen's -1 into 0, the value that means no decoder in g_decoder.
int32_t OpenPiece(int32_t song, const std::string& name) {
  std::string path;
  if (!PiecePath(song, name, path)) return 0;
  int32_t h = audioOpen(path.c_str(), 0x8000);
  return h > 0 ? h : 0;
}

void CloseCurrentDecoder() {
  if (g_decoder) audioClose(g_decoder);
  g_decoder = 0;
}

// ---- playlists ----------------------------------------------------------

// The next line that is not a comment, cut at its line end and without its
// leading white space; false at the end of the file.
bool NextLine(CMappedFile* f, std::string& line) {
  char buf[256];
  while (f->GetPosition() < int32_t(f->GetLength())) {
    dimmStreamReadLine(buf, sizeof buf, f);
    buf[strcspn(buf, "\n")] = 0;
    buf[strcspn(buf, "\r")] = 0;
    const char* p = buf;
    while (*p && std::isspace(uint8_t(*p))) ++p;
    // Only comment lines are skipped. An empty line is returned as such, and the callers take it
    // as the end of the entries.
    if (*p == '#') continue;
    line = p;
    return true;
  }
  return false;
}

// Splits at spaces only and ignores repeated ones; a tab stays part of its word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The first of two passes over a song file: the prefix line, the count line, then one line per
// entry starting with its name. Transitions wait for the second pass because they may name entries
// of songs not yet read.
void ReadSongEntries(Song& song, const std::string& name) {
  CMappedFile* f = dimmStreamOpen(song.path.c_str());
  if (f == nullptr) {
    // "none" is how the song list marks a row without a song: no file is
    // meant, so its absence says nothing.
    if (name == "none") return;
    vortan::LogWarn("music: %s: the song's file %s cannot be opened; the song stays empty", name.c_str(),
                    song.path.c_str());
    return;
  }
  std::string line;
  std::string prefix = NextLine(f, line) ? Lower(line).substr(0, 7) : "";
  std::string countText;
  const bool haveCount = NextLine(f, countText);
  char* end = nullptr;
  long count = haveCount ? std::strtol(countText.c_str(), &end, 10) : 0;
  // strtol gives 0 both for "0" and for text without a number; only the end pointer tells them
  // apart.
  const bool countRead = haveCount && end != countText.c_str();
  if (!prefix.empty() && !UnsafeName(prefix) && !countRead) {
    vortan::LogWarn("music: %s: the line after the prefix, \"%s\", is no entry count; the song stays empty",
                    name.c_str(), countText.c_str());
    count = 0;
  } else if (prefix.empty() || UnsafeName(prefix)) {
    vortan::LogWarn("music: %s: the song's prefix \"%s\" cannot name its folder", name.c_str(), prefix.c_str());
    count = 0;
  } else if (count < 0 || count > 127) {
    // Transitions are signed bytes: more entries than that cannot be named.
    vortan::LogWarn("music: %s: %ld entries is outside 0..127; the song stays empty", name.c_str(), count);
    count = 0;
  }
  std::snprintf(song.prefix, sizeof song.prefix, "%s", prefix.c_str());
  for (long e = 0; e < count && NextLine(f, line); ++e) {
    std::string entry = Lower(line);
    entry = entry.substr(0, entry.find(' '));
    if (entry.empty()) break;
    // Names are kept to seven characters, and FindEntry cuts what it looks for in the same way.
    // Both must change together.
    song.entries.push_back(entry.substr(0, 7));
  }
  // The names actually read decide, not the announced count: a file that announces 5 entries and
  // lists 3 has 3.
  song.entryCount = int32_t(song.entries.size());
  if (song.entryCount < count) {
    vortan::LogWarn("music: %s: %d of the %ld entries the song announces are there; it plays those", name.c_str(),
                    int(song.entryCount), count);
  }
  dimmStreamClose(f);
}

// Ignores case, and the first of two equal names wins. An unknown name gives -1, which the
// transition table stores as no transition.
int32_t FindEntry(const Song& song, const std::string& name) {
  for (int32_t i = 0; i < song.entryCount; ++i)
    if (strcasecmp(song.entries[size_t(i)].c_str(), name.substr(0, 7).c_str()) == 0) return i;
  return -1;
}

// The second pass over the song file, run once every song has its prefix and entries. Each entry
// line holds the entry's name followed by pairs of a key and a value.
void ReadSongTransitions(int32_t s) {
  Song& song = g_songs[size_t(s)];
  song.transitions.assign(size_t(song.entryCount) * size_t(g_songCount), -1);
  song.tags.assign(size_t(song.entryCount), "");
  CMappedFile* f = dimmStreamOpen(song.path.c_str());
  if (f == nullptr) return;
  std::string line;
  // Steps over the prefix and count lines.
  NextLine(f, line);
  NextLine(f, line);
  for (int32_t e = 0; e < song.entryCount && NextLine(f, line); ++e) {
    std::vector<std::string> words = Words(line);
    if (words.empty()) break;
    int8_t* row = &song.transitions[size_t(e) * size_t(g_songCount)];
    // Three entries get the successors 1, 2 and 0. A later pair with the song's own prefix as its
    // key replaces this.
    row[s] = int8_t(e + 1 < song.entryCount ? e + 1 : 0);  // the last entry loops to the first
    // In "a1 xyz b2 @tag end" the pairs are xyz with b2 and @tag with end. A last key without a
    // value is ignored.
    for (size_t w = 1; w + 1 < words.size(); w += 2) {
      const std::string& key = words[w];
      const std::string& value = words[w + 1];
      if (strcasecmp(key.c_str(), "@tag") == 0) {
        song.tags[size_t(e)] = value.substr(0, 7);
        // musicRead tries the transition before the tag. With the successor left in place, a
        // request for the song already playing would carry it past its end.
        if (strcasecmp(value.c_str(), "end") == 0) row[s] = -1;
        continue;
      }
      if (key[0] == '@') continue;
      for (int32_t t = 0; t < g_songCount; ++t) {
        const Song& to = g_songs[size_t(t)];
        // Songs without a prefix cannot be named. When two songs share one, only the first
        // receives the transition.
        if (to.prefix[0] == 0 || strcasecmp(key.c_str(), to.prefix) != 0) continue;
        const bool none = strcasecmp(value.c_str(), "none") == 0 || strcasecmp(value.c_str(), "end") == 0;
        row[t] = int8_t(none ? -1 : FindEntry(to, value));
        break;
      }
    }
  }
  dimmStreamClose(f);
}

// ---- the music stream ---------------------------------------------------

int32_t StreamOpen(const char*, int32_t) { return kMusicHandle; }
// PlaySong destroys the old stream after forceSong may have opened the new piece, so closing a
// stream must leave g_decoder alone.
void StreamClose(int32_t) {}
int32_t StreamWrite(int32_t, const void*, int32_t) { return 0; }
int32_t StreamSeek(int32_t, int32_t offset, int32_t) { return audioSeek(g_decoder, offset, 0); }
int32_t StreamTell(int32_t) { return audioTell(g_decoder); }
// A stream runs on through many pieces and has no length known ahead, so the largest value is
// given.
int32_t StreamSize(int32_t) { return 2147483647; }
void MusicEvent(void* user, int32_t event);

// Replaces any running stream with a new one. It leaves g_decoder as it is: a piece already opened
// is used, and otherwise musicRead opens the current entry at its first read.
void PlaySong(int32_t song, int32_t entry, int32_t offset) {
  if (g_stream) streamDestroy(g_stream);
  g_stream = streamCreate(kStreamStreaming | kStreamDestroyAtEnd, 0);
  // musicRead takes its piece from these, so they must be set before the stream starts to play.
  g_currentSong = g_requestedSong = song;
  g_currentEntry = entry;
  if (g_stream == nullptr) return;
  streamSetBuffers(g_stream, kBufferCount, kBufferSize);
  streamSetCallbacks(g_stream, StreamOpen, StreamClose, musicRead, StreamWrite, StreamSeek, StreamTell, StreamSize);
  streamSetEventHandler(g_stream, MusicEvent, &g_stream);
  if (streamOpen(g_stream, "empty") != 0) {
    streamDestroy(g_stream);
    g_stream = nullptr;
    return;
  }
  streamSetVolume(g_stream, g_musicVolume);
  streamPlayFrom(g_stream, offset);
}

// The song ends: silence for the rest of this read, then the end mark.
int32_t EndSong(uint8_t* out, int32_t n, int32_t length) {
  // Entry -2 makes the next musicRead return the end mark. This read still returns n, the bytes
  // that really came from the piece.
  g_currentSong = g_songCount;
  g_currentEntry = -2;
  std::memset(out + n, 0, size_t(length - n));
  return n;
}

// Fills a read after a change of piece. If the old piece gave 20000 of 32768 bytes, up to 12768
// come from the new one and are noted as such. Anything still missing is silence, which the
// returned count leaves out.
int32_t ReadRest(uint8_t* out, int32_t n, int32_t length) {
  int32_t m = g_decoder ? audioRead(g_decoder, out + n, length - n) : 0;
  if (m < length - n) std::memset(out + n + m, 0, size_t(length - n - m));
  g_lastReadFromNext = m;
  return n + m;
}

}  // namespace

// Feeds the stream from the open piece. When that piece runs short, it picks the next one from the
// bridge state, the transition table or the tag, in that order, and fills the rest of the buffer
// from it, so pieces join without a gap.
int32_t musicRead(int32_t, void* buffer, int32_t length) {
  auto* out = static_cast<uint8_t*>(buffer);
  g_lastReadFromNext = 0;
  if (length <= 0) return 0;
  if (g_currentEntry == -2) {
    std::memset(out, 0, size_t(length));
    // One more than was asked for, a count no real read gives, serves as the end mark.
    return length + 1;
  }
  if (g_decoder == 0) {
    if (!SongHasEntries(g_currentSong)) return 0;
    if (g_currentEntry == -1) {
      // A bridge that could not be opened counts as played.
    } else {
      if (!EntryInside(g_currentSong, g_currentEntry)) return 0;
      // Reached when a stream starts without an open piece, or when the last attempt to open this
      // one failed.
      g_decoder = OpenPiece(g_currentSong, g_songs[size_t(g_currentSong)].entries[size_t(g_currentEntry)]);
      if (g_decoder == 0) {
        // Silence for this read; the file is tried again at the next.
        std::memset(out, 0, size_t(length));
        return length;
      }
    }
  }
  int32_t n = g_decoder ? audioRead(g_decoder, out, length) : 0;
  // A piece that ends exactly with the buffer is noticed only at the next read, which then gets 0
  // bytes and changes piece with n at 0.
  if (n == length) return n;
  CloseCurrentDecoder();
  if (!SongHasEntries(g_currentSong)) return n;
  int32_t song = -1, entry = -1;
  bool seek = false;
  const int32_t cur = g_currentSong, ent = g_currentEntry;
  if (ent == -1) {
    // The bridge has finished, so the requested song begins, at its first entry if none was given.
    song = g_requestedSong;
    entry = std::max(g_requestedEntry, 0);
    seek = true;
  } else if (g_requestedSong != g_songCount && Transition(cur, ent, g_requestedSong) != -1) {
    // The entry has a direct way to the requested song. Ordinary play also comes through here:
    // with the playing song itself requested, entry 0 of three leads to entry 1.
    song = g_requestedSong;
    entry = Transition(cur, ent, g_requestedSong);
  } else {
    const std::string& tag = EntryInside(cur, ent) ? g_songs[size_t(cur)].tags[size_t(ent)] : std::string();
    if (tag.empty()) {
      // Without a tag the song goes on through its own entries until it reaches one that offers a
      // way out.
      song = cur;
      entry = Transition(cur, ent, cur);
    } else if (strcasecmp(tag.c_str(), "none") == 0) {
      // After stopAtEnd the requested song is g_songCount, which has no entries, so the check
      // further down ends the music.
      song = g_requestedSong;
      entry = 0;
    } else if (strcasecmp(tag.c_str(), "end") == 0) {
      return EndSong(out, n, length);
    } else {
      // The bridge lies in the old song's folder and must be opened under cur. Entry -1 then tells
      // the next change of piece that a bridge was playing, while g_currentSong already names the
      // requested song.
      g_decoder = OpenPiece(cur, tag);
      g_currentEntry = -1;
      g_currentSong = g_requestedSong;
      streamCancelFades();
      return ReadRest(out, n, length);
    }
  }
  g_currentSong = song;
  g_currentEntry = entry;
  // No next piece, or one outside its song: the music ends.
  if (!EntryInside(song, entry)) return EndSong(out, n, length);
  g_decoder = OpenPiece(song, g_songs[size_t(song)].entries[size_t(entry)]);
  // The offset is rounded down to a whole buffer: 100000 becomes 3 * 32768 = 98304.
  if (seek && g_requestedOffset >= 0) {
    // After a bridge the requested song plays on from its entry and offset.
    if (g_decoder) audioSeek(g_decoder, g_requestedOffset / kBufferSize * kBufferSize, 0);
    // Used up here, so that a later bridge does not start from the same place again.
    g_requestedEntry = g_requestedOffset = -1;
  }
  return ReadRest(out, n, length);
}

namespace {

void MusicEvent(void*, int32_t event) {
  if (event == kStreamEventFadeDone) {
    // Copied first because forceSong and stopMusic reset g_pendingSong.
    const int32_t pending = g_pendingSong;
    if (pending >= 0) {
      forceSong(pending, g_fadeEntry, g_fadeOffset);
      // forceSong can return without making a new stream, so the volume is set again on whichever
      // stream is left after the fade.
      if (g_stream) streamSetVolume(g_stream, g_musicVolume);
    } else if (pending == -1) {
      stopMusic();
    }
    g_pendingSong = -3;
  } else if (event == kStreamEventEnded) {
    // The engine destroys the stream after this event.
    g_stream = nullptr;
    // g_decoder may still be open at this point; forceSong and queueSong close it before they
    // start another stream.
    g_currentSong = -1;
    g_pendingSong = -3;
  }
}

// Leaves both values untouched when no piece is open.
void ProducerFormat(int32_t* channels, int32_t* rate) {
  if (Handle* h = Get(g_decoder)) {
    *channels = h->channels;
    *rate = h->rate;
  }
}

// The offset is how far the piece has been decoded, not how far it has been heard.
void ProducerCurrent(int32_t* song, int32_t* entry, int32_t* offset) {
  *song = g_currentSong;
  *entry = g_currentEntry;
  *offset = g_decoder ? audioTell(g_decoder) : 0;
}

int32_t ProducerFromNext() { return g_lastReadFromNext; }

void ProducerLog(const char* text) {
  if (g_log) g_log(text);
}

}  // namespace

// ---- handle layer -----------------------------------------------------

int32_t audioOpen(const char* name, int32_t mode) {
  if (name == nullptr) return -1;
  // Mode bits as the stream engine passes them; the mapped file reads only.
  (void)mode;
  CMappedFile* file = dimmStreamOpen(name);
  if (file == nullptr) return -1;
  size_t index = 0;
  while (index < g_handles.size() && (g_handles[index].flags & kHandleUsed)) ++index;
  // Closed slots are used again first, so a handle's number may later name a different file.
  if (index == g_handles.size()) g_handles.emplace_back();
  Handle& h = g_handles[index];
  h = Handle();
  h.flags = kHandleUsed;
  h.file = file;
  h.name = name;
  if (g_compressedTest(name)) {
    h.flags |= kHandleCompressed;
    // On failure the file is closed and the slot freed, so the caller has nothing to clean up
    // after -1.
    if (const char* wrong = OpenDecoder(h)) {
      ReportFile(name, wrong);
      CloseDecoder(h);
      dimmStreamClose(file);
      h = Handle();
      return -1;
    }
  } else {
    h.size = int32_t(file->GetLength());
  }
  return int32_t(index + 1);
}

int32_t audioRead(int32_t handle, void* buffer, int32_t bytes) {
  Handle* h = Get(handle);
  if (h == nullptr || h->file == nullptr || buffer == nullptr || bytes <= 0) return 0;
  int32_t n = 0;
  if (h->flags & kHandleCompressed) {
    // A handle whose rewind failed in audioSeek stays open without a decoder and reads as empty.
    if (h->acm == nullptr && h->ogg == nullptr) return 0;
    n = DecodeInto(*h, static_cast<uint8_t*>(buffer), bytes);
  } else {
    n = h->file->Read(buffer, bytes);
  }
  h->position += n;
  return n;
}

int32_t audioSeek(int32_t handle, int32_t offset, int32_t whence) {
  Log("audioSeek: %d %d %d\n", handle, offset, whence);
  Handle* h = Get(handle);
  if (h == nullptr) return 0;
  // Whence 1 counts from the position, 2 from the end and anything else from the start. From
  // position 4096, an offset of -10000 gives -5904, which the clamp turns into 0.
  int64_t target = whence == 1 ? int64_t(h->position) + offset : whence == 2 ? int64_t(h->size) + offset : offset;
  target = std::clamp<int64_t>(target, 0, INT32_MAX);
  if (!(h->flags & kHandleCompressed)) {
    MemFileSeek(h->file, int32_t(target), 0);
    h->position = int32_t(target);
    return h->position;
  }
  if (target == h->position) return h->position;  // nothing to decode again
  if (target > h->position) {
    Discard(*h, int32_t(target), 1024);
  } else {
    // Backwards: decode again from the start.
    if (OpenDecoder(*h) != nullptr) {
      // The handle stays valid, but without a decoder.
      CloseDecoder(*h);
      h->position = 0;
      return 0;
    }
    // OpenDecoder has set the position to 0, so going back from 50000 to 20000 decodes the first
    // 20000 bytes again.
    Discard(*h, int32_t(target), 4096);
  }
  return h->position;
}

int32_t audioTell(int32_t handle) {
  Handle* h = Get(handle);
  return h ? h->position : 0;
}

void audioClose(int32_t handle) {
  Handle* h = Get(handle);
  if (h == nullptr) return;
  // The decoder reads through the mapped file, so it is closed before the file.
  CloseDecoder(*h);
  dimmStreamClose(h->file);
  *h = Handle();
}

int32_t audioGetSize(int32_t handle) {
  Handle* h = Get(handle);
  return h ? h->size : 0;
}
int32_t audioGetRate(int32_t handle) {
  Handle* h = Get(handle);
  return h ? h->rate : 0;
}
int32_t audioGetChannels(int32_t handle) {
  Handle* h = Get(handle);
  return h ? h->channels : 0;
}

// ---- control ----------------------------------------------------------

int32_t musicInit(MusicCompressedTest test) {
  // A null test keeps the one already installed.
  if (test) g_compressedTest = test;
  streamSetDefaultCallbacks(
      audioOpen, audioClose, audioRead, nullptr, audioSeek, audioTell, audioGetSize);
  StreamProducerHooks hooks;
  hooks.format = ProducerFormat;
  hooks.current = ProducerCurrent;
  hooks.fromNext = ProducerFromNext;
  hooks.log = ProducerLog;
  streamSetProducerHooks(hooks);
  g_initialized = true;
  g_currentSong = -1;
  g_stream = nullptr;
  g_reportedFiles.clear();
  return kMusicOk;
}

void musicShutdown() {
  if (!g_initialized) return;
  g_initialized = false;
  // The stream goes first, because its read callback uses the decoder, the songs and the handles
  // released below.
  if (g_stream) streamDestroy(g_stream);
  g_stream = nullptr;
  CloseCurrentDecoder();
  g_songs.clear();
  g_songCount = 0;
  // Closes handles that callers left open; free slots are passed over.
  for (size_t i = 0; i < g_handles.size(); ++i) audioClose(int32_t(i + 1));
  g_handles.clear();
  g_reportedFiles.clear();
  g_compressedTest = DefaultCompressedTest;
  streamSetProducerHooks(StreamProducerHooks());
}

void setMusicLogHook(MusicLogHook hook) { g_log = hook; }

void setMusicFolder(const char* folder, const char* extension) {
  g_folder = std::string(folder ? folder : "").substr(0, 254);
  // File names are appended directly, so the folder has to end in a separator.
  if (g_folder.empty() || (g_folder.back() != '/' && g_folder.back() != '\\')) g_folder += '/';
  g_extension = std::string(extension ? extension : "").substr(0, 15);
}

int32_t loadPlaylists(const char* const* names, int32_t count) {
  if (!g_initialized) return kMusicNotInitialized;
  count = std::clamp(count, 0, 10000);
  // Song numbers are positions in the given list. A skipped name leaves an empty song behind, so
  // the numbers after it do not shift.
  g_songs.assign(size_t(count) + 1, Song());
  g_songCount = count;
  g_currentSong = -1;
  g_currentEntry = 0;
  g_requestedSong = 0;
  g_requestedEntry = g_requestedOffset = -1;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = Lower(names && names[i] ? names[i] : "");
    Song& song = g_songs[size_t(i)];
    if (name.empty() || UnsafeName(name)) continue;
    song.path = g_folder + name;
    ReadSongEntries(song, name);
  }
  for (int32_t s = 0; s < count; ++s)
    if (g_songs[size_t(s)].entryCount > 0) ReadSongTransitions(s);
  return kMusicOk;
}

// Opens the piece for real and closes it again, so a file that exists but cannot be decoded also
// counts as unplayable.
bool canPlaySong(int32_t song, int32_t entry) {
  if (!g_initialized || !EntryInside(song, entry)) return false;
  int32_t h = OpenPiece(song, g_songs[size_t(song)].entries[size_t(entry)]);
  if (h == 0) return false;
  audioClose(h);
  return true;
}

// Switches at once, without waiting for the piece to end and without a transition or bridge.
int32_t forceSong(int32_t song, int32_t entry, int32_t offset) {
  Log("forceSong(%d, %d, %d)\n", song, entry, offset);
  g_lastReadFromNext = 0;
  g_pendingSong = -3;
  if (!g_initialized) return kMusicNotInitialized;
  if (!EntryInside(song, entry)) return kMusicCannotPlay;
  if (g_stream) {
    g_currentSong = g_requestedSong = song;
    g_currentEntry = entry;
    g_requestedEntry = g_requestedOffset = -1;
    CloseCurrentDecoder();
    // Opened before PlaySong so that a missing file can be reported. By then the current song and
    // entry already name the new piece, and a stream still running tries to open it at its next
    // read.
    g_decoder = OpenPiece(song, g_songs[size_t(song)].entries[size_t(entry)]);
    if (g_decoder == 0) return kMusicCannotPlay;
  } else {
    // A decoder left from a stream that ran out belongs to another piece.
    CloseCurrentDecoder();
  }
  PlaySong(song, entry, offset);
  return kMusicOk;
}

// With a stream running this only records the wish; musicRead acts on it when the current piece
// ends.
int32_t queueSong(int32_t song, int32_t entry, int32_t offset) {
  if (!g_initialized) return kMusicNotInitialized;
  g_requestedSong = song;
  g_requestedEntry = entry;
  g_requestedOffset = offset;
  // A song equal to g_songCount is allowed and asks for no further song. Below the range becomes
  // song 0, above it g_songCount.
  if (song < 0 || song > g_songCount) {
    g_requestedSong = song < 0 ? 0 : g_songCount;
    g_requestedEntry = g_requestedOffset = -1;
  }
  if (g_stream == nullptr) {
    CloseCurrentDecoder();
    PlaySong(g_requestedSong, 0, 0);
  }
  return kMusicOk;
}

int32_t fadeToSong(int32_t song, int32_t entry, int32_t offset, int32_t milliseconds) {
  if (g_stream == nullptr) return forceSong(song, entry, offset);
  // A negative song skips the check, since -1 asks for a fade into silence.
  if (song >= 0 && !EntryInside(song, entry)) return kMusicCannotPlay;
  g_pendingSong = song;
  // -1 stands for stopping and must not become the song musicRead aims for.
  if (song != -1) g_requestedSong = song;
  g_fadeEntry = entry;
  g_fadeOffset = offset;
  // The old music plays on during the fade; MusicEvent makes the change when the fade is done.
  streamFadeOut(g_stream, milliseconds, 0);
  return kMusicOk;
}

void fadeInMusic(int32_t milliseconds) {
  if (g_stream == nullptr) return;
  streamSetVolume(g_stream, 0);
  streamFadeIn(g_stream, milliseconds, g_musicVolume);
  // Also drops a song or stop that waited for an earlier fade, so the end of this one changes
  // nothing.
  g_pendingSong = -2;
}

int32_t stopMusic() {
  if (!g_initialized) return kMusicNotInitialized;
  if (g_stream == nullptr) return kMusicNoStream;
  CloseCurrentDecoder();
  g_pendingSong = -3;
  streamPause(g_stream);
  streamDestroy(g_stream);
  g_stream = nullptr;
  g_currentSong = -1;
  g_currentEntry = 0;
  g_requestedSong = 0;
  g_requestedEntry = g_requestedOffset = -1;
  return kMusicOk;
}

// Music does not stop at once: it runs until an entry's tag or a missing successor ends it, so a
// song whose entries loop without tags keeps playing.
int32_t stopAtEnd() { return queueSong(g_songCount, 0, 0); }

// Kept even without a stream; PlaySong gives it to the next one.
void setMusicVolume(int32_t volume) {
  g_musicVolume = std::clamp(volume, 0, 32767);
  if (g_stream) streamSetVolume(g_stream, g_musicVolume);
}

int32_t getMusicVolume() { return g_musicVolume; }
int32_t getCurrentSong() { return g_currentSong; }
int32_t getCurrentEntry() { return g_currentEntry; }

int32_t getHeardEntry() {
  if (g_stream == nullptr) return -1;
  // The stream is decoded ahead of the speaker, so g_currentEntry may name a piece not yet
  // audible. The byte now heard is looked up instead.
  const HeardSegment* seg = streamGetHeardPositions(g_stream)->Find(streamGetHeardBytes(g_stream));
  return seg ? seg->entry : -1;
}

int32_t getHeardOffset() {
  if (g_stream == nullptr) return 0;
  const int64_t p = streamGetHeardBytes(g_stream);
  const HeardSegment* seg = streamGetHeardPositions(g_stream)->Find(p);
  // For a segment starting at 65536 with offset 4096, the heard byte 70000 gives 4096 + 4464 =
  // 8560.
  return seg ? int32_t(seg->offset + (p - seg->start)) : -1;
}

int32_t musicSongCount() { return g_songCount; }
const char* musicSongPrefix(int32_t song) {
  // The pointer is into the song table and does not outlive the next loadPlaylists or
  // musicShutdown.
  return song >= 0 && song < g_songCount ? g_songs[size_t(song)].prefix : nullptr;
}
int32_t musicEntryCount(int32_t song) { return song >= 0 && song < g_songCount ? g_songs[size_t(song)].entryCount : 0; }
const char* musicEntryName(int32_t song, int32_t entry) {
  return EntryInside(song, entry) ? g_songs[size_t(song)].entries[size_t(entry)].c_str() : nullptr;
}
const char* musicEntryTag(int32_t song, int32_t entry) {
  return EntryInside(song, entry) ? g_songs[size_t(song)].tags[size_t(entry)].c_str() : nullptr;
}
int32_t musicTransition(int32_t song, int32_t entry, int32_t toSong) { return Transition(song, entry, toSong); }
int32_t musicRequestedSong() { return g_requestedSong; }
bool musicPiecePath(int32_t song, const char* name, char* out, int32_t size) {
  std::string path;
  // The path must fit together with its closing zero; otherwise out is left unwritten.
  if (!name || !out || size <= 0 || !PiecePath(song, name, path) || int32_t(path.size()) >= size) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}
MusicStream* musicGetStream() { return g_stream; }
