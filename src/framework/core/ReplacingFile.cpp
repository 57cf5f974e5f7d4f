// Files written whole through a locked temporary file beside the target, and the write-fault hook.
#include "framework/core/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "framework/core/Log.h"

namespace vortan {

std::string PathFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string PathNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

size_t g_faultBudget = SIZE_MAX;

// How much of `size` may still be written before the injected fault; sets
// errno to ENOSPC when nothing may.
size_t Allowed(size_t size) {
  if (g_faultBudget == SIZE_MAX) return size;
  size_t allowed = size < g_faultBudget ? size : g_faultBudget;
  g_faultBudget -= allowed;
  return allowed;
}

}  // namespace

bool WriteAllToFd(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    size_t chunk = Allowed(size);
    if (chunk == 0) {
      errno = ENOSPC;
      return false;
    }
    ssize_t n = ::write(fd, p, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (size_t(n) < chunk && g_faultBudget != SIZE_MAX) g_faultBudget += chunk - size_t(n);
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool WriteAllToFile(FILE* file, const void* data, size_t size) {
  if (file == nullptr) return false;
  if (size == 0) return true;
  size_t chunk = Allowed(size);
  if (chunk > 0 && fwrite(data, 1, chunk, file) != chunk) return false;
  if (chunk < size) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

void SetWriteFaultAfter(size_t bytes) { g_faultBudget = bytes; }

namespace {

uint64_t Hash(uint64_t hash, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

// The synced file read back whole from the disk: its length must be where
// the writer stopped and, when every byte went through Write(), its bytes
// the ones written. Sets errno to EIO on a mismatch.
bool ReadsBackAsWritten(int fd, uint64_t end, bool hashed, uint64_t hash) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  uint64_t readHash = kReadBackHashStart;
  if (uint64_t(st.st_size) != end || !ReadBackWhole(fd, end, &readHash) || (hashed && readHash != hash)) {
    errno = EIO;
    return false;
  }
  return true;
}

}  // namespace

bool ReadBackWhole(int fd, uint64_t size, uint64_t* hash) {
  uint8_t buffer[1 << 16];
  uint64_t read = 0;
  while (read < size) {
    const ssize_t n = pread(fd, buffer, size_t(std::min<uint64_t>(sizeof buffer, size - read)), off_t(read));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (hash != nullptr) *hash = Hash(*hash, buffer, size_t(n));
    read += uint64_t(n);
  }
  return true;
}

int RemoveStaleTemporaryFiles(const std::string& target) {
  const std::string folder = PathFolderOf(target);
  const std::string prefix = PathNameOf(target) + ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.size() != prefix.size() && name[prefix.size()] != '.') continue;
    std::string path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A writer holds its file locked until it renamed or removed it; one
    // that can be locked belongs to a writer that is gone.
    struct stat held {}, named {};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev && S_ISREG(named.st_mode)) {
      if (unlink(path.c_str()) == 0) ++removed;
    }
    ::close(fd);
  }
  closedir(dir);
  return removed;
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Open(const std::string& target, int mode) {
  Abandon();
  target_ = target;
  failed_ = false;
  written_ = 0;
  hash_ = kReadBackHashStart;
  RemoveStaleTemporaryFiles(target);
  // A cleaner of another program may remove the new file between its
  // creation and its lock; the file is then made again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string temp = target + ".tmp.XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
      LogError("%s: cannot create a temporary file beside it: %s", target.c_str(), strerror(errno));
      return false;
    }
    struct stat held {}, named {};
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && stat(temp.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      fchmod(fd, mode_t(mode));
      fd_ = fd;
      temp_ = temp;
      return true;
    }
    ::close(fd);
  }
  LogError("%s: cannot hold a temporary file beside it", target.c_str());
  return false;
}

FILE* ReplacingFile::Stream() {
  if (stream_ == nullptr && fd_ >= 0) {
    // The stream takes over the descriptor (and with it the lock).
    stream_ = fdopen(fd_, "wb");
  }
  return stream_;
}

bool ReplacingFile::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  bool ok = stream_ != nullptr ? WriteAllToFile(stream_, data, size) : WriteAllToFd(fd_, data, size);
  if (stream_ != nullptr) counted_ += size;
  written_ += size;
  hash_ = Hash(hash_, data, size);
  if (!ok) {
    LogError("%s: write failed: %s", temp_.c_str(), strerror(errno));
    failed_ = true;
  }
  return ok;
}

bool ReplacingFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  uint64_t end = 0;
  if (stream_ != nullptr) {
    // What a stdio writer left in the buffer reaches the disk here; the
    // fault hook sees it as one write.
    long position = ftell(stream_);
    size_t size = position > 0 && size_t(position) > counted_ ? size_t(position) - counted_ : 0;
    if (ok && fflush(stream_) != 0) ok = false;
    if (ok && size > 0 && Allowed(size) < size) {
      errno = ENOSPC;
      ok = false;
    }
    end = position > 0 ? uint64_t(position) : 0;
  } else {
    const off_t position = lseek(fd_, 0, SEEK_CUR);
    end = position > 0 ? uint64_t(position) : 0;
  }
  if (ok && fsync(fd_) != 0) ok = false;
  if (!ok) LogError("%s: writing failed: %s; %s is kept as it was", temp_.c_str(), strerror(errno), target_.c_str());
  // A writer whose every byte went through Write() is checked byte for
  // byte; one that wrote to the stream or descriptor itself, by length.
  if (ok && !ReadsBackAsWritten(fd_, end, written_ == end, hash_)) {
    LogError("%s: does not read back as written: %s; %s is kept as it was", temp_.c_str(), strerror(errno),
             target_.c_str());
    ok = false;
  }
  if (ok && rename(temp_.c_str(), target_.c_str()) != 0) {
    LogError("%s: cannot replace it: %s", target_.c_str(), strerror(errno));
    ok = false;
  }
  if (ok) temp_.clear();
  Abandon();
  return ok;
}

void ReplacingFile::Abandon() {
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  if (stream_ != nullptr) {
    fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  stream_ = nullptr;
  fd_ = -1;
  counted_ = 0;
}

}  // namespace vortan
