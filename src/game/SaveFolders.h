// Save folders and save slots: the save roots, the save-name check, slot descriptions and what the menus get of them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

struct lua_State;
class CMerGame;

// A picture of a save folder read straight from its file; no data when it
// could not be read.
struct CSavePicture {
  std::vector<uint8_t> data;
  bool HasData() const { return !data.empty(); }
};

// The description of one save slot (owned by the screen that asked).
struct CSaveGameSlot {
  CString fileName;
  CString slotName;
  CSavePicture screenshot;
  CSavePicture portraits[6];
  CResRef portraitName;
  CString characterName;
  uint32_t time = 0;  // ticks
  int32_t chapter = 0;
  CString chapterText;
};

// What a slot takes from a game file's bytes alone (the checked readers
// that BuildSaveSlotInfo runs over another folder's file).
struct CSaveSlotGameInfo {
  bool versionOk = false;  // "V2.0" or "V2.1"
  bool read = false;       // header and first party record were readable
  CResRef portraitName;
  int32_t nameStrref = -1;
  CString recordName;      // the party record's 32-byte name
  uint32_t time = 0;
  int32_t chapter = -1;    // -1: no chapter variable
};

// The store platform's cloud copies as save deletion uses them. The
// default goes to the application's store platform (inert without the
// platform's library); tests install their own.
class ISaveCloud {
 public:
  virtual ~ISaveCloud() = default;
  virtual bool IsActive() const = 0;
  virtual void DeleteCloudSave(const char* name) = 0;
  // Uploads the cloud copy of that name (the pending-save step made it).
  virtual void SyncCloudSave(const char* name) { (void)name; }
};

namespace vortan {

// A save name is one path component: not empty, at most 255 bytes, no '/',
// '\', NUL or control character, neither "." nor "..", and not the name of
// a save being written or set aside beside another.
bool IsValidSaveName(std::string_view name);
// Puts right, in every save root of the game (the campaigns' ones when a
// campaign is set), what saves killed mid-replacement left: each save is
// then its complete new folder or the one it replaced. The program runs it
// at start; the save lists run it over the roots they read.
void RecoverInterruptedSaves(const CMerGame& game);
// The folder name without a leading run of digits and the "-" behind it.
CString SaveSlotName(const CString& folder);
// Reads the slot's fields from a game file; `chapterVariable` names the
// variable that holds the chapter. The creature image of a record naming a
// resource is looked up through `resourceImage` (may be empty).
CSaveSlotGameInfo ReadSaveSlotGameInfo(std::span<const uint8_t> file, const char* chapterVariable);
// The seconds of a file's creation (statx birth time, else the change of
// its contents); -1 when it cannot be asked.
int32_t FileCreationTime(const char* path);

void SetSaveCloud(ISaveCloud* cloud);  // null restores the application's
ISaveCloud& SaveCloud();

}  // namespace vortan
