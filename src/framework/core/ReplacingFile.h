// Files written whole: a private temporary file beside the target, renamed over it once complete; the write-fault hook of tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vortan {

// The folder part of a '/' path ("." without one, "/" at the root) and its
// last component.
std::string PathFolderOf(const std::string& path);
std::string PathNameOf(const std::string& path);

// One writer of a file that must never be seen half-written. Open makes
// "<target>.tmp.XXXXXX" beside the target (its own name, so two programs
// writing the same file at once never share a temporary file) and holds a
// lock on it while it is written; Commit syncs it, reads it back from the
// disk and renames it over the target only when what it read is what was
// written (the bytes of Write() and their count; for a stream or descriptor
// writer, the length it wrote). Any failure keeps the old target and
// removes the temporary file. Open first
// removes the temporary files that earlier writers left when they were
// killed (those nobody holds locked), so at most one is ever left behind.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False (logged) when no temporary file can be made.
  bool Open(const std::string& target, int mode = 0644);
  // The temporary file as a stdio stream for writers that want one; the
  // object still owns it.
  FILE* Stream();
  // False (logged) on a write error; the file is then never committed.
  bool Write(const void* data, size_t size);
  // Flushes to disk and renames; false (logged) keeps the old target.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  const std::string& TemporaryPath() const { return temp_; }
  // The temporary file's descriptor for writers that use descriptors (-1
  // when not open); do not close it.
  int Descriptor() const { return fd_; }

 private:
  std::string target_;
  std::string temp_;
  FILE* stream_ = nullptr;
  int fd_ = -1;
  size_t counted_ = 0;  // bytes of Write() already seen by the fault hook
  uint64_t written_ = 0;  // bytes that went through Write()
  uint64_t hash_ = 0;     // their FNV-1a hash, for the read-back
  bool failed_ = false;
};

// Removes "<target>.tmp.*" files (and the older fixed "<target>.tmp") that no
// running writer holds; answers how many it removed.
int RemoveStaleTemporaryFiles(const std::string& target);

// Writes the whole buffer to the descriptor, going on after short writes;
// false with errno set on failure. Every write of whole files in the file
// layer goes through here or ReplacingFile, so tests can fail them.
bool WriteAllToFd(int fd, const void* data, size_t size);
// stdio form of the same (a null file is a failure).
bool WriteAllToFile(FILE* file, const void* data, size_t size);
// Reads the first `size` bytes of the descriptor back from the disk (the
// check a replacement makes before it renames); false with errno set when
// it cannot (EIO when the file ends early). With `hash`, folds the bytes
// read into it (FNV-1a, starting from kReadBackHashStart).
constexpr uint64_t kReadBackHashStart = 1469598103934665603ull;
bool ReadBackWhole(int fd, uint64_t size, uint64_t* hash = nullptr);

// Test hook: from now on the file layer fails writes with ENOSPC once
// `bytes` more bytes have been written, as a full disk would. SIZE_MAX (the
// default) turns it off.
void SetWriteFaultAfter(size_t bytes);

}  // namespace vortan
