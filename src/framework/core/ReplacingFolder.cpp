// Folders written whole through a locked working folder beside the target, synced, marked complete and renamed into place; recovery of interrupted replacements.
#include "framework/core/ReplacingFolder.h"

#include "framework/core/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "framework/core/Log.h"

namespace vortan {
namespace {

constexpr char kWorking[] = ".saving.";
constexpr char kComplete[] = ".saved.";
constexpr char kAside[] = ".replaced.";
constexpr size_t kUniquePart = 6;  // mkdtemp's XXXXXX

void (*g_stepHook)(ReplacingStep) = nullptr;

void Step(ReplacingStep step) {
  if (g_stepHook != nullptr) g_stepHook(step);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The target a writer's folder name belongs to ("slot" of
// "slot.saved.AbC123"), with the marker it carries; empty for other names.
std::string TargetOf(const std::string& name, const char** marker) {
  for (const char* m : {kWorking, kComplete, kAside}) {
    const size_t length = std::strlen(m);
    if (name.size() <= length + kUniquePart) continue;
    const size_t at = name.size() - kUniquePart - length;
    if (name.compare(at, length, m) != 0) continue;
    if (marker != nullptr) *marker = m;
    return name.substr(0, at);
  }
  return std::string();
}

// A folder beside the target, held locked while it is looked at.
struct Held {
  std::string path;
  int fd = -1;
  timespec changed{};  // the last change of its contents
};

bool Newer(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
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

// The folders "<target><marker>XXXXXX" beside the target that no running
// writer holds, each locked, newest first.
std::vector<Held> Siblings(const std::string& target, const char* marker) {
  std::vector<Held> out;
  const std::string folder = PathFolderOf(target);
  const std::string want = PathNameOf(target);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return out;
  while (dirent* entry = readdir(dir)) {
    const char* found = nullptr;
    const std::string name = entry->d_name;
    if (TargetOf(name, &found) != want || found != marker) continue;
    Held held;
    held.path = folder + "/" + name;
    held.fd = LockFolder(held.path, false);
    struct stat st {};
    if (held.fd < 0) continue;
    if (fstat(held.fd, &st) == 0) held.changed = st.st_mtim;
    out.push_back(held);
  }
  closedir(dir);
  std::sort(out.begin(), out.end(), [](const Held& a, const Held& b) {
    return Newer(a.changed, b.changed) || (!Newer(b.changed, a.changed) && a.path > b.path);
  });
  return out;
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

// A file on disk and read back whole from it: every byte its length
// promises can be read.
bool SyncAndReadBack(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    LogError("%s: cannot be opened to sync it: %s", path.c_str(), strerror(errno));
    return false;
  }
  bool ok = SyncDescriptor(fd, path);
  struct stat st {};
  if (ok && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    LogError("%s: is no plain file of a saved folder", path.c_str());
    ok = false;
  }
  if (ok && !ReadBackWhole(fd, uint64_t(st.st_size))) {
    LogError("%s: cannot be read back: %s", path.c_str(), errno == EIO ? "it ends early" : strerror(errno));
    ok = false;
  }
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
    ok = SyncAndReadBack(path + "/" + name) && ok;
  }
  closedir(dir);
  return SyncDescriptor(fd, path) && ok;
}

void RemoveAll(std::vector<Held>& folders) {
  for (Held& h : folders) {
    RemoveTree(h.path);
    Unlock(h.fd);
  }
  folders.clear();
}

// What killed writers left beside the target; true when anything changed.
bool Recover(const std::string& target) {
  std::vector<Held> working = Siblings(target, kWorking);
  std::vector<Held> complete = Siblings(target, kComplete);
  std::vector<Held> aside = Siblings(target, kAside);
  const bool changed = !working.empty() || !complete.empty() || !aside.empty();
  // Never finished: the target, or an older folder below, is the save.
  RemoveAll(working);

  // A complete new folder is the newest save unless the target changed
  // after it (a writer of another program that finished later).
  if (!complete.empty()) {
    Held newest = complete.front();
    complete.erase(complete.begin());
    RemoveAll(complete);
    struct stat st {};
    bool take = true;
    if (lstat(target.c_str(), &st) == 0) {
      int held = LockFolder(target, false);
      Held old;
      old.path = target + kAside + std::string(kUniquePart, 'X');
      take = held >= 0 && !Newer(st.st_mtim, newest.changed) && mkdtemp(old.path.data()) != nullptr;
      if (take && rename(target.c_str(), old.path.c_str()) != 0) {
        LogError("%s: cannot move it aside for %s: %s", target.c_str(), newest.path.c_str(), strerror(errno));
        rmdir(old.path.c_str());
        take = false;
      }
      if (take) {
        old.fd = held;
        aside.insert(aside.begin(), old);
      } else {
        Unlock(held);
      }
    }
    if (take && rename(newest.path.c_str(), target.c_str()) == 0) {
      LogInfo("%s: put in place from %s, which an interrupted write had finished", target.c_str(),
              newest.path.c_str());
    } else if (take) {
      LogError("%s: cannot put %s in its place: %s", target.c_str(), newest.path.c_str(), strerror(errno));
    } else {
      RemoveTree(newest.path);
    }
    Unlock(newest.fd);
  }

  // No new folder took the target's place: the newest old one comes back.
  if (!aside.empty() && !Exists(target)) {
    Held back = aside.front();
    aside.erase(aside.begin());
    if (rename(back.path.c_str(), target.c_str()) == 0) {
      LogInfo("%s: put back from %s, where an interrupted write had left it", target.c_str(), back.path.c_str());
    } else {
      LogError("%s: cannot put it back from %s: %s", target.c_str(), back.path.c_str(), strerror(errno));
    }
    Unlock(back.fd);
  }
  RemoveAll(aside);
  if (changed) SyncPath(PathFolderOf(target));
  return changed;
}

}  // namespace

bool IsReplacingFolderName(const std::string& name) { return !TargetOf(name, nullptr).empty(); }

int RecoverReplacedFolders(const std::string& parent) {
  std::set<std::string> targets;
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return 0;
  while (dirent* entry = readdir(dir)) {
    const std::string target = TargetOf(entry->d_name, nullptr);
    if (!target.empty()) targets.insert(target);
  }
  closedir(dir);
  int changed = 0;
  for (const std::string& target : targets)
    if (Recover(parent + "/" + target)) ++changed;
  return changed;
}

void SetReplacingStepHook(void (*hook)(ReplacingStep step)) { g_stepHook = hook; }

ReplacingFolder::~ReplacingFolder() { Abandon(); }

bool ReplacingFolder::Open(const std::string& target) {
  Abandon();
  target_ = target;
  Recover(target);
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
  Step(ReplacingStep::kFilled);
  if (!SyncFolder(work_, lock_)) {
    LogError("%s: the new folder is not on disk; %s is kept as it was", work_.c_str(), target_.c_str());
    Abandon();
    return false;
  }
  Step(ReplacingStep::kSynced);
  // From its complete name on, a kill no longer loses the new folder: the
  // next start puts it in place.
  const std::string marked = target_ + kComplete + work_.substr(work_.size() - kUniquePart);
  if (rename(work_.c_str(), marked.c_str()) != 0) {
    LogError("%s: cannot mark it complete: %s; %s is kept as it was", work_.c_str(), strerror(errno),
             target_.c_str());
    Abandon();
    return false;
  }
  work_ = marked;
  SyncPath(PathFolderOf(target_));
  Step(ReplacingStep::kMarked);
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
  Step(ReplacingStep::kOldAside);
  if (rename(work_.c_str(), target_.c_str()) != 0) {
    LogError("%s: cannot put the new folder in its place: %s; the old one is kept", target_.c_str(), strerror(errno));
    if (!aside.empty() && rename(aside.c_str(), target_.c_str()) != 0)
      LogError("%s: cannot put it back from %s: %s", target_.c_str(), aside.c_str(), strerror(errno));
    Unlock(oldLock);
    Abandon();
    return false;
  }
  work_.clear();
  Step(ReplacingStep::kNewInPlace);
  // The renames on disk, then the old folder gone: a failure from here on
  // leaves the new folder in place and the old one for the next tidying.
  const bool synced = SyncPath(PathFolderOf(target_));
  if (!aside.empty()) RemoveTree(aside);
  Unlock(oldLock);
  Unlock(lock_);
  Step(ReplacingStep::kOldRemoved);
  if (!synced) LogError("%s: the new folder is in place, its name may not be on disk yet", target_.c_str());
  return true;
}

void ReplacingFolder::Abandon() {
  if (!work_.empty()) RemoveTree(work_);
  work_.clear();
  Unlock(lock_);
}

}  // namespace vortan
