// Folders written whole through a locked working folder beside the target, synced and renamed into place.
#include "framework/core/ReplacingFolder.h"

#include "framework/core/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "framework/core/Log.h"

namespace vortan {
namespace {

constexpr char kWorking[] = ".saving.";
constexpr char kAside[] = ".replaced.";
constexpr size_t kUniquePart = 6;  // mkdtemp's XXXXXX

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The folders "<target><marker>XXXXXX" beside the target.
std::vector<std::string> Siblings(const std::string& target, const char* marker) {
  std::vector<std::string> out;
  const std::string prefix = PathNameOf(target) + marker;
  DIR* dir = opendir(PathFolderOf(target).c_str());
  if (dir == nullptr) return out;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix.size() + kUniquePart && name.compare(0, prefix.size(), prefix) == 0)
      out.push_back(PathFolderOf(target) + "/" + name);
  }
  closedir(dir);
  return out;
}

// The folder opened and locked, or -1 when it is no folder or a running
// writer holds it.
int LockFolder(const std::string& path, bool wait) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void Unlock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) LogError("%s: cannot remove it: %s", path.c_str(), ec.message().c_str());
  return !ec;
}

bool SyncDescriptor(int fd, const std::string& path) {
  if (fsync(fd) == 0) return true;
  LogError("%s: cannot be synced to disk: %s", path.c_str(), strerror(errno));
  return false;
}

bool SyncPath(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    LogError("%s: cannot be opened to sync it: %s", path.c_str(), strerror(errno));
    return false;
  }
  const bool ok = SyncDescriptor(fd, path);
  return ::close(fd) == 0 && ok;
}

// Every file of the folder, then the folder itself, on disk.
bool SyncFolder(const std::string& path, int fd) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    LogError("%s: cannot be listed: %s", path.c_str(), strerror(errno));
    return false;
  }
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ok = SyncPath(path + "/" + name) && ok;
  }
  closedir(dir);
  return SyncDescriptor(fd, path) && ok;
}

// What killed writers left beside the target.
void Tidy(const std::string& target) {
  for (const std::string& aside : Siblings(target, kAside)) {
    int fd = LockFolder(aside, false);
    if (fd < 0) continue;
    // Stopped between moving the old folder aside and renaming the new one
    // in: the old one is the save.
    if (!Exists(target) && rename(aside.c_str(), target.c_str()) == 0) {
      LogInfo("%s: put back from %s, where an interrupted write had left it", target.c_str(), aside.c_str());
    } else {
      RemoveTree(aside);
    }
    Unlock(fd);
  }
  for (const std::string& work : Siblings(target, kWorking)) {
    int fd = LockFolder(work, false);
    if (fd < 0) continue;
    RemoveTree(work);
    Unlock(fd);
  }
}

}  // namespace

bool IsReplacingFolderName(const std::string& name) {
  for (const char* marker : {kWorking, kAside}) {
    const size_t length = std::strlen(marker);
    if (name.size() <= length + kUniquePart) continue;
    if (name.compare(name.size() - kUniquePart - length, length, marker) == 0) return true;
  }
  return false;
}

ReplacingFolder::~ReplacingFolder() { Abandon(); }

bool ReplacingFolder::Open(const std::string& target) {
  Abandon();
  target_ = target;
  Tidy(target);
  // A tidying writer of another program may remove the new folder between
  // its creation and its lock; it is then made again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string work = target + kWorking + std::string(kUniquePart, 'X');
    if (mkdtemp(work.data()) == nullptr) {
      LogError("%s: cannot create a folder beside it: %s", target.c_str(), strerror(errno));
      return false;
    }
    int fd = LockFolder(work, true);
    struct stat held {}, named {};
    if (fd >= 0 && fstat(fd, &held) == 0 && lstat(work.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      fchmod(fd, 0755);
      lock_ = fd;
      work_ = work;
      return true;
    }
    Unlock(fd);
  }
  LogError("%s: cannot hold a folder beside it", target.c_str());
  return false;
}

bool ReplacingFolder::Commit() {
  if (work_.empty()) return false;
  if (!SyncFolder(work_, lock_)) {
    LogError("%s: the new folder is not on disk; %s is kept as it was", work_.c_str(), target_.c_str());
    Abandon();
    return false;
  }
  // The old folder goes aside, locked, so that no other writer's tidying
  // takes it for a leftover while the new one is renamed in.
  std::string aside;
  int oldLock = -1;
  if (Exists(target_)) {
    oldLock = LockFolder(target_, true);
    aside = target_ + kAside + std::string(kUniquePart, 'X');
    if (oldLock < 0 || mkdtemp(aside.data()) == nullptr || rename(target_.c_str(), aside.c_str()) != 0) {
      LogError("%s: cannot move it aside: %s; it is kept as it was", target_.c_str(), strerror(errno));
      if (oldLock >= 0 && Exists(aside)) rmdir(aside.c_str());
      Unlock(oldLock);
      Abandon();
      return false;
    }
  }
  if (rename(work_.c_str(), target_.c_str()) != 0) {
    LogError("%s: cannot put the new folder in its place: %s; the old one is kept", target_.c_str(), strerror(errno));
    if (!aside.empty() && rename(aside.c_str(), target_.c_str()) != 0)
      LogError("%s: cannot put it back from %s: %s", target_.c_str(), aside.c_str(), strerror(errno));
    Unlock(oldLock);
    Abandon();
    return false;
  }
  work_.clear();
  // The renames on disk, then the old folder gone: a failure from here on
  // leaves the new folder in place and the old one for the next tidying.
  const bool synced = SyncPath(PathFolderOf(target_));
  if (!aside.empty()) RemoveTree(aside);
  Unlock(oldLock);
  Unlock(lock_);
  if (!synced) LogError("%s: the new folder is in place, its name may not be on disk yet", target_.c_str());
  return true;
}

void ReplacingFolder::Abandon() {
  if (!work_.empty()) RemoveTree(work_);
  work_.clear();
  Unlock(lock_);
}

}  // namespace vortan
