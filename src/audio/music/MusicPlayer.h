// The music player: songs of playlist entries with crossings and bridges, fed as one endless stream to the stream engine, and its file handle layer.
#pragma once

#include <cstdint>

// Result codes of the control calls.
enum MusicResult : int32_t {
  kMusicOk = 0,
  kMusicNotInitialized = 1,
  kMusicNoSongTable = 2,
  kMusicNoStream = 3,
  kMusicCannotPlay = 5,
};

// Answers whether the named file holds compressed audio (ACM, SFAD-prefixed
// ACM or Ogg Vorbis) rather than raw PCM.
using MusicCompressedTest = bool (*)(const char* name);
using MusicLogHook = void (*)(const char* text);

int32_t musicInit(MusicCompressedTest test);
void musicShutdown();
void setMusicLogHook(MusicLogHook hook);
void setMusicFolder(const char* folder, const char* extension);
int32_t loadPlaylists(const char* const* names, int32_t count);
bool canPlaySong(int32_t song, int32_t entry);
int32_t forceSong(int32_t song, int32_t entry, int32_t offset);
int32_t queueSong(int32_t song, int32_t entry, int32_t offset);
int32_t fadeToSong(int32_t song, int32_t entry, int32_t offset, int32_t milliseconds);
void fadeInMusic(int32_t milliseconds);
int32_t stopMusic();
int32_t stopAtEnd();
void setMusicVolume(int32_t volume);
int32_t getMusicVolume();
int32_t getCurrentSong();
int32_t getCurrentEntry();
int32_t getHeardEntry();
int32_t getHeardOffset();

// The music stream's read callback: decodes the current piece and, when it
// ends, moves on to the next one (crossing, bridge, loop or end). Answers
// `length`, fewer at the end of the data, or length + 1 (silence) after the
// song ended.
int32_t musicRead(int32_t handle, void* buffer, int32_t length);

// Read-only views for the mixer and the tests.
int32_t musicSongCount();
// The song's prefix, entry names, tags and transitions; null/0 outside.
const char* musicSongPrefix(int32_t song);
int32_t musicEntryCount(int32_t song);
const char* musicEntryName(int32_t song, int32_t entry);
const char* musicEntryTag(int32_t song, int32_t entry);
// The entry of `toSong` that follows `entry` when `toSong` is requested
// (the song's own column: its next entry); -1 for none or outside.
int32_t musicTransition(int32_t song, int32_t entry, int32_t toSong);
int32_t musicRequestedSong();
// The path an entry or tag name of a song opens; false when the name cannot
// form a path (a separator, ':' or "..", or too long).
bool musicPiecePath(int32_t song, const char* name, char* out, int32_t size);
struct MusicStream;
MusicStream* musicGetStream();

// The handle layer: files opened through the mapped-file functions and, when
// compressed, decoded (ACM, SFAD-prefixed ACM, Ogg Vorbis) to 16-bit PCM.
// Handles are index + 1; -1 for a failed open.
int32_t audioOpen(const char* name, int32_t mode);
int32_t audioRead(int32_t handle, void* buffer, int32_t bytes);
int32_t audioSeek(int32_t handle, int32_t offset, int32_t whence);
int32_t audioTell(int32_t handle);
void audioClose(int32_t handle);
int32_t audioGetSize(int32_t handle);
int32_t audioGetRate(int32_t handle);
int32_t audioGetChannels(int32_t handle);
