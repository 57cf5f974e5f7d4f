// Folders written whole: a locked working folder beside the target, synced and put in its place once complete.
#pragma once

#include <string>

namespace vortan {

// One writer of a folder that must never be seen half-written (a saved
// game). Open makes "<target>.saving.XXXXXX" beside the target and holds a
// lock on it while the caller fills it; Commit syncs every file of it and
// the folder itself, moves the old target aside ("<target>.replaced.XXXXXX",
// locked), renames the new folder into its place and only then removes the
// old one. Any failure before the new folder is in place removes the
// working folder and leaves the old target as it was, byte for byte.
//
// Open also tidies up after writers that were killed: their unlocked
// working folders go, an old folder left aside while no target exists (a
// writer stopped between its two renames) is put back, and one left aside
// beside a target (stopped before removing it) is removed. Folders held
// locked by a running writer are left alone. The folder holds plain files
// only.
class ReplacingFolder {
 public:
  ReplacingFolder() = default;
  ~ReplacingFolder();
  ReplacingFolder(const ReplacingFolder&) = delete;
  ReplacingFolder& operator=(const ReplacingFolder&) = delete;

  // `target` is a resolved path whose parent exists or can be made. False
  // (logged) when no working folder can be made.
  bool Open(const std::string& target);
  // The working folder to write into (empty when not open).
  const std::string& Path() const { return work_; }
  // False (logged) when a file or the folder cannot be synced or the new
  // folder cannot be put in place; the old target is then kept.
  bool Commit();
  // Removes the working folder with its files; the target stays as it was.
  void Abandon();

 private:
  std::string target_;
  std::string work_;
  int lock_ = -1;  // the working folder, held locked while it is written
};

// True for the names of the working and set-aside folders of a
// ReplacingFolder: listings of saved games leave them out.
bool IsReplacingFolderName(const std::string& name);

}  // namespace vortan
