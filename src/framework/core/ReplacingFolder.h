// Folders written whole: a locked working folder beside the target, synced and put in its place once complete.
#pragma once

#include <string>

namespace vortan {

// One writer of a folder that must never be seen half-written (a saved
// game). Open makes "<target>.saving.XXXXXX" beside the target and holds a
// lock on it while the caller fills it; Commit syncs and reads back every
// file of it and the folder itself, renames it "<target>.saved.XXXXXX" (on
// disk whole: it may now take the target's place), moves the old target
// aside ("<target>.replaced.XXXXXX"), renames the new folder into its place
// and only then removes the old one. Any failure before the new folder is
// in place removes the working folder and leaves the old target as it
// was, byte for byte.
//
// A writer killed at any of those steps leaves names from which
// RecoverReplacedFolders (run by Open for its target, and by the program at
// start for its save roots) rebuilds the target: a complete new folder
// wins (over an old one set aside, or over a target older than itself), a
// half-written one goes, an old one set aside comes back when nothing else
// can take the target's place, and one left aside beside a target goes.
// Folders held locked by a running writer are left alone. The folder holds
// plain files only.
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

// True for the names of the working, complete and set-aside folders of a
// ReplacingFolder: listings of saved games leave them out.
bool IsReplacingFolderName(const std::string& name);

// Finishes or undoes, for every target in `parent`, what writers killed
// mid-replacement left beside it (see ReplacingFolder). Answers how many
// targets it changed (put back, replaced or tidied); a missing parent is
// nothing to do.
int RecoverReplacedFolders(const std::string& parent);

// The steps of a commit, in order, for the test hook below.
enum class ReplacingStep {
  kFilled,      // the caller's files are in the working folder
  kSynced,      // they and the folder are on disk and read back
  kMarked,      // the folder carries its complete name
  kOldAside,    // the old target is set aside; no folder has its name
  kNewInPlace,  // the new folder has the target's name; the old one remains
  kOldRemoved,  // the old one is gone
};

// Test hook: called at each step of every commit (null: none). A test or
// the automation mode stops the program there to see what a kill leaves.
void SetReplacingStepHook(void (*hook)(ReplacingStep step));

}  // namespace vortan
