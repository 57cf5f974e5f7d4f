// Save roots, reserved slot names with rotation, the save lists, slot descriptions for the menus and save deletion.
#include "game/SaveFolders.h"

#include <fcntl.h>
#include <lua.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <strings.h>

#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ByteReader.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ReplacingFolder.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "game/GameFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"

namespace fs = std::filesystem;

namespace {

// Finds, describes, names and deletes saves, each of which is a folder with a VORTAN.gam inside.
// GetSaveFolder turns a mode into a root, and mode 0 follows the current session and campaign, so
// the same save name can mean another folder once these change. The list methods scan roots
// through ScanSaveRoot, and BuildSaveSlotInfo then reads one folder into a slot that
// PushSaveSlotInfo hands to Lua. Names are tested by IsValidSaveName before a slot is built, a
// time is read or a folder is deleted. Reserved names come from the SAVENAME table, and some of
// them rotate by file time.
constexpr const char* kSibling = "home:/../Vortan's Reach - Renewal Cut";
constexpr size_t kMaxFileRead = 64u << 20;  // no game file or picture comes near it

// The whole file, capped; empty when it cannot be read.
// The path's components are matched ignoring case where the exact name is
// missing: the save writes "VORTAN.bmp" and "PORTRT0.bmp", the slot asks
// for "Vortan.BMP" and "PORTRT0.BMP".
std::vector<uint8_t> ReadWhole(const std::string& name) {
  const std::string path = dimmResolvedPath(name.c_str());
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxFileRead) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> out;
  out.resize(static_cast<size_t>(size));
  // A short read gives an empty result too, so callers never see part of a file.
  if (!in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()))) return {};
  return out;
}

// Holds no state and looks up the current services on each call, so the single static instance in
// SaveCloud keeps working when the services change.
class ApplicationCloud : public ISaveCloud {
 public:
  bool IsActive() const override {
    return vortan::ScreenHooks(vortan::CurrentGameServices()).IsCloudSaveEnabled();
  }
  void DeleteCloudSave(const char* name) override {
    vortan::ScreenHooks(vortan::CurrentGameServices()).DeleteCloudSave(name);
  }
  void SyncCloudSave(const char* name) override {
    vortan::ScreenHooks(vortan::CurrentGameServices()).SyncCloudSave(name);
  }
};

// Borrowed, not owned: whoever sets it must keep it alive until it is replaced. Null selects the
// application's own cloud.
ISaveCloud* g_cloud = nullptr;

}  // namespace

namespace vortan {

// The name becomes one path component below a save root, so separators and the two dot names are
// refused. Callers must test before they join the name to a path.
bool IsValidSaveName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The unsigned type matters: as signed characters, the bytes of UTF-8 letters would be negative,
  // fall below 0x20 and be refused.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  // Such a folder would be taken for the leftover of a killed save.
  return !IsReplacingFolderName(std::string(name));
}

// Drops leading digits only when a dash follows: "000000012-Camp" becomes "Camp", while "12 Camp"
// and "2024" stay whole. A name that starts with a dash loses just that dash.
CString SaveSlotName(const CString& folder) {
  const char* s = folder.GetString();
  size_t i = 0;
  while (s[i] >= '0' && s[i] <= '9') ++i;
  if (s[i] == '-') return CString(s + i + 1);
  return folder;
}

// Reports in two steps. versionOk says the format is known; read is set at the very end, once the
// first party record was found. A file that passes the first and fails the second is damaged
// rather than foreign, and BuildSaveSlotInfo treats the two differently.
CSaveSlotGameInfo ReadSaveSlotGameInfo(std::span<const uint8_t> file, const char* chapterVariable) {
  CSaveSlotGameInfo info;
  // The version text occupies bytes 4 to 7, so anything shorter cannot be judged.
  if (file.size() < 8) return info;
  info.versionOk = std::memcmp(file.data() + 4, "V2.0", 4) == 0 || std::memcmp(file.data() + 4, "V2.1", 4) == 0;
  if (!info.versionOk) return info;
  CGameFileHeader h;
  if (!h.Read(file) || h.m_partyCount == 0 || !RangeInside(h.m_partyOffset, CSavedCharacterRecord::kSize, file.size()))
    return info;
  const std::span<const uint8_t> recordBytes = file.subspan(h.m_partyOffset, CSavedCharacterRecord::kSize);
  CSavedCharacterRecord record;
  if (!record.Read(recordBytes)) return info;
  // A record naming a resource builds its creature from that resource.
  std::span<const uint8_t> image;
  // An empty name or a leading '*' means the creature is stored inside the save itself. If neither
  // source gives an image, the span stays empty, the reads below fail and the name falls back to
  // the record's.
  if (record.m_resRef[0] == 0 || record.m_resRef[0] == '*') {
    if (RangeInside(record.m_imageOffset, record.m_imageSize, file.size()))
      image = file.subspan(record.m_imageOffset, record.m_imageSize);
  } else if (CResource* res = dimmFindResource(CResRef(record.m_resRef), 1009, false)) {
    if (res->GetData() != nullptr) image = std::span<const uint8_t>(res->m_data, res->m_size);
  }
  ByteReader img(image);
  ByteReader strrefAt = img.sub(0x08, 4);
  int32_t strref = -1;
  if (strrefAt.i32le(strref)) info.nameStrref = strref;
  ByteReader portraitAt = img.sub(0x34, 8);
  uint8_t portrait[8] = {};
  if (portraitAt.bytes(portrait, 8)) info.portraitName = CResRef(portrait);
  // The name field may fill all 32 bytes without a closing zero, so its length is bounded.
  info.recordName = CString(reinterpret_cast<const char*>(record.m_name), int(strnlen(
                                                                                 reinterpret_cast<const char*>(record.m_name), 32)));
  uint32_t started = 0;
  ByteReader startedAt(recordBytes.subspan(0xF0, 4));
  startedAt.u32le(started);
  // The saved time is scaled by 15 before the record's start is taken off: 1000 with a start of
  // 3000 gives 12000.
  info.time = 15 * h.m_gameTime - started;
  // The chapter variable: the last record of that name wins.
  size_t bytes = 0;
  // The product is checked for overflow first; a huge count could otherwise wrap to a small size
  // and pass the range test.
  if (h.m_variablesCount != 0 && CheckedMul(h.m_variablesCount, 84, bytes) &&
      RangeInside(h.m_variablesOffset, bytes, file.size())) {
    for (uint32_t i = 0; i < h.m_variablesCount; ++i) {
      const uint8_t* v = file.data() + h.m_variablesOffset + 84 * size_t(i);
      // One byte more than the field and zeroed, so a name of full length still ends.
      char name[33] = {};
      std::memcpy(name, v, 32);
      if (strcasecmp(name, chapterVariable) != 0) continue;
      info.chapter = int32_t(uint32_t(v[40]) | uint32_t(v[41]) << 8 | uint32_t(v[42]) << 16 | uint32_t(v[43]) << 24);
    }
  }
  info.read = true;
  return info;
}

// Prefers the time the file was born, then its last change, as not every file system records a
// birth time. Gives -1 when the file cannot be examined, which the slot rotation reads as a
// missing save.
int32_t FileCreationTime(const char* path) {
  struct statx sx {};
  if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    // The call can succeed without a birth time, so the returned mask has to be tested before the
    // field is used.
    if (sx.stx_mask & STATX_BTIME) return int32_t(uint32_t(sx.stx_btime.tv_sec));
    return int32_t(uint32_t(sx.stx_mtime.tv_sec));
  }
  struct stat st {};
  if (stat(path, &st) != 0) return -1;
  return int32_t(uint32_t(st.st_mtime));
}

void RecoverInterruptedSaves(const CMerGame& game) {
  // Modes 1 to 5 are the game's own roots; 6 and 7 belong to another
  // installation, whose saves are only read.
  for (int32_t mode = 1; mode <= 5; ++mode) {
    const CString root = game.GetSaveFolder(mode);
    // Some modes have no root, such as mode 3 under a set campaign.
    if (root.IsEmpty()) continue;
    const int changed = RecoverReplacedFolders(dimmResolvedPath(root));
    if (changed > 0) LogInfo("%s: %d interrupted saves put right", root.GetString(), changed);
  }
}

void SetSaveCloud(ISaveCloud* cloud) { g_cloud = cloud; }

ISaveCloud& SaveCloud() {
  static ApplicationCloud application;
  return g_cloud != nullptr ? *g_cloud : application;
}

}  // namespace vortan

// Gives an empty string for a mode without a root, and callers that loop over modes skip it. Mode
// 0 is settled first: outside a session it becomes 1 or 4, inside one 2, 3 or 5.
CString CMerGame::GetSaveFolder(int32_t mode) const {
  if (mode == 0) {
    if (!vortan::SessionActive(vortan::CurrentGameServices()))
      mode = m_bArenaCampaign ? 4 : 1;
    else if (m_bArenaGame)
      mode = 3;
    else
      mode = m_bArenaCampaign ? 5 : 2;
  }
  // A set campaign takes its folder from the table: a cell "save" gives "home:/save" alone and
  // "home:/mpsave" in a session. Modes 1 and 4 then share one folder, as do 2 and 5. Only this
  // branch knows modes 6 and 7.
  if (m_bCampaignSet) {
    const C2DATable* table = GetCampaignTable();
    const CString cell = table ? table->GetAt(CString("SAVE_DIR"), CString(m_activeCampaignName.c_str())) : CString();
    switch (mode) {
      case 1:
      case 4:
        return CString("home:/") + cell;
      case 2:
      case 5:
        return CString("home:/mp") + cell;
      case 6:
        return CString(kSibling) + "/save";
      case 7:
        return CString(kSibling) + "/mpsave";
      default:
        return CString();
    }
  }
  switch (mode) {
    case 1:
      return "home:/save";
    case 2:
      return "home:/mpsave";
    case 3:
      return "home:/arenas";
    case 4:
      return "home:/pxsave";
    case 5:
      return "home:/mppxsave";
    default:
      return CString();
  }
}

CString CMerGame::GetCurrentSavePath() const { return GetSaveFolder(0) + "/" + m_saveName; }

bool CMerGame::SaveFolderHasGame(const CString& name, int32_t mode) const {
  return dimmFolderHasFiles(GetSaveFolder(mode) + "/" + name + "/VORTAN.gam");
}

// Returns -1 both for an unusable name and for a missing file. The time is that of VORTAN.gam, not
// of its folder.
int32_t CMerGame::GetSaveFileTime(const CString& name) const {
  if (!vortan::IsValidSaveName(name.GetString())) return -1;
  const std::string path = dimmResolvedPath(GetSaveFolder(0) + "/" + name + "/VORTAN.gam");
  return vortan::FileCreationTime(path.c_str());
}

namespace {

// Column 0 holds the name's string number, column 1 the first row of the rotating group and column
// 2 the number of slots in it. The point takes the column first, then the row.
int32_t SaveNameCell(const CMerGame& game, int32_t kind, int32_t column) {
  return game.m_rules.Table(RuleTable::SAVENAME).GetIntAt(CPoint(column, kind));
}

}  // namespace

// Picks the slot to overwrite. With first row 6 and times 500, 300, 400 it gives row 7; on a tie
// the earlier row stays.
int32_t CMerGame::ChooseOldestSaveSlot(int32_t kind) const {
  const int32_t first = SaveNameCell(*this, kind, 1);
  const int32_t count = SaveNameCell(*this, kind, 2);
  // Rotation 0 asks for the plain name of a row. Any other value could lead back into this choice
  // and recurse.
  int32_t best = GetSaveFileTime(GetSaveSlotName(first, 0));
  int32_t choice = first;
  if (count < 2) return first;
  for (int32_t i = 1; i < count; ++i) {
    if (best == -1) return choice;  // a missing save is used first
    const int32_t t = GetSaveFileTime(GetSaveSlotName(first + i, 0));
    if (t < best) {
      best = t;
      choice = first + i;
    }
  }
  return choice;
}

// A missing slot counts as -1 and so never beats an existing one. If all are missing the first row
// is returned, so the result does not prove that a save exists.
int32_t CMerGame::ChooseNewestSaveSlot(int32_t kind) const {
  const int32_t first = SaveNameCell(*this, kind, 1);
  const int32_t count = SaveNameCell(*this, kind, 2);
  int32_t best = GetSaveFileTime(GetSaveSlotName(first, 0));
  int32_t choice = first;
  for (int32_t i = 1; i < count; ++i) {
    const int32_t t = GetSaveFileTime(GetSaveSlotName(first + i, 0));
    if (t > best) {
      best = t;
      choice = first + i;
    }
  }
  return choice;
}

// Rotation 1 takes the oldest slot of the group, 2 the newest, and 0 the row itself; only kinds 1
// and 4 rotate. Kinds 2 and 5 get the local date instead, so a later save gets a name of its own.
CString CMerGame::GetSaveSlotName(int32_t kind, int32_t rotation) const {
  if (kind == 1 || kind == 4) {
    if (rotation == 1) kind = ChooseOldestSaveSlot(kind);
    if (rotation == 2) kind = ChooseNewestSaveSlot(kind);
  }
  CString text = GetStrrefText(uint32_t(SaveNameCell(*this, kind, 0)));
  if (kind == 2 || kind == 5) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char date[64] = {};
    asctime_r(&local, date);
    // asctime_r ends its text with a newline, which IsValidSaveName would refuse, so it is
    // removed. The result looks like "Name - Sun Sep 16 01-03-52 1973".
    std::string out = std::string(text.GetString()) + " - " + date;
    std::replace(out.begin(), out.end(), ':', '-');
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }), out.end());
    text = out.c_str();
  }
  return text;
}

// Compares with the bare texts of the table, ignoring case. A dated name carries more than its
// row's text and therefore counts as a regular save.
bool CMerGame::IsReservedSaveName(const CString& name) const {
  const C2DATable& t = m_rules.Table(RuleTable::SAVENAME);
  for (int32_t row = 0; row < t.m_nSizeY; ++row) {
    const CString text = GetStrrefText(uint32_t(t.GetIntAt(CPoint(0, row))));
    if (text.CompareNoCase(name) == 0) return true;
  }
  return false;
}

namespace {

// The save folders of one root: each folder holding "VORTAN.gam" that
// `keep` accepts, inserted with regular saves first in ascending order
// (case-insensitive) and reserved names after them as found.
template <typename Keep>
void ScanSaveRoot(const CMerGame& game, const CString& root, bool prefixFolder, Keep keep, std::vector<CString>& out,
                  size_t& regular) {
  const std::string folder = dimmResolvedPath(root);
  std::error_code ec;
  std::vector<std::string> names;
  // The error code form keeps a missing root from throwing; it just adds no names.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  for (const std::string& name : names) {
    // The folder of a save being written, or an old one set aside, is no
    // save of its own.
    if (vortan::IsReplacingFolderName(name)) continue;
    const std::string path = folder + "/" + name;
    if (!fs::exists(path + "/VORTAN.gam", ec) || !keep(path)) continue;
    const CString text = prefixFolder ? root + "/" + name.c_str() : CString(name.c_str());
    // The test takes the bare folder name, since a text with the root in front would match no
    // reserved name.
    if (game.IsReservedSaveName(CString(name.c_str()))) {
      out.push_back(text);
      continue;
    }
    // Only the first `regular` entries are sorted, and the search must not run into the reserved
    // names behind them. With Alpha, Camp and one reserved name, "Bear" goes to position 1 and
    // `regular` becomes 3. The caller keeps the counter across roots, so several roots merge into
    // one sorted block.
    size_t at = 0;
    while (at < regular && out[at].CompareNoCase(text) <= 0) ++at;
    out.insert(out.begin() + std::ptrdiff_t(at), text);
    ++regular;
  }
}

bool HasExpansionMark(const std::string& path) {
  std::error_code ec;
  return fs::exists(path + "/CRXTEMP.bmp", ec);
}

}  // namespace

std::vector<CString> CMerGame::ListSaveGames(bool prefixFolder, bool bothRoots, bool ignored, bool dropExpansion,
                                             bool dropPlain, bool siblingRoots) {
  (void)ignored;
  // Mode 0 lists the root in use now; both roots means the single and session folders, whatever is
  // running.
  std::vector<int32_t> modes = bothRoots ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{0};
  if (siblingRoots) modes.insert(modes.end(), {6, 7});
  const int32_t filter = GetOptionInt("Game Options", "Filter Games", 1);
  // The option is read anew for each list and copied into m_options, which is why listing is not
  // const.
  m_options.m_bFilterGames = filter;
  auto keep = [&](const std::string& path) {
    if (filter == 0) return true;
    // The two drop flags cancel each other: with both set, or neither, every save stays.
    if (dropExpansion && !dropPlain) return !HasExpansionMark(path);
    if (!dropExpansion && dropPlain) return HasExpansionMark(path);
    return true;
  };
  std::vector<CString> out;
  size_t regular = 0;
  for (int32_t mode : modes) {
    const CString root = GetSaveFolder(mode);
    if (root.IsEmpty()) continue;
    // A save of the game's own roots that a killed write left set aside is
    // listed under its name again.
    if (mode < 6) vortan::RecoverReplacedFolders(dimmResolvedPath(root));
    ScanSaveRoot(*this, root, prefixFolder, keep, out, regular);
  }
  return out;
}

// The first matching case decides: expansion, arena campaign, named campaign, then the engine
// mode. If none matches the list is empty. Entries carry their root, because the same name can
// occur in several roots.
std::vector<CString> CMerGame::ListImportSaves() {
  const CString sibling(kSibling);
  std::vector<CString> roots;
  bool dropExpansion = false;
  const int32_t mode = vortan::EngineMode();
  if (m_bExpansion) {
    roots = {"home:/save", "home:/mpsave"};
    dropExpansion = true;
  } else if (m_bArenaCampaign) {
    if (mode == 1)
      roots = {sibling + "/pxsave", sibling + "/mppxsave", "home:/importpxsave"};
    else
      roots = {"home:/pxsave", "home:/mppxsave"};
  } else if (!m_activeCampaignName.empty()) {
    roots = {"home:/save", "home:/mpsave"};
  } else if (mode == 1) {
    roots = {sibling + "/save", sibling + "/trnsave", "home:/importsave"};
    if (vortan::SessionActive(vortan::CurrentGameServices()))
      roots.insert(roots.end(), {sibling + "/mpsave", sibling + "/mptrnsave"});
    dropExpansion = true;
  } else if (mode == 2) {
    roots = {"home:/save", "home:/mpsave"};
  }
  auto keep = [&](const std::string& path) { return !dropExpansion || !HasExpansionMark(path); };
  std::vector<CString> out;
  size_t regular = 0;
  for (const CString& root : roots) {
    if (root.IsEmpty()) break;
    ScanSaveRoot(*this, root, true, keep, out, regular);
  }
  return out;
}

// Null means an unusable name or an unknown version. A missing or damaged game file still yields a
// slot, with pictures but without texts, so the save remains visible in a menu.
std::unique_ptr<CSaveGameSlot> CMerGame::BuildSaveSlotInfo(const CString& name, const CString& path,
                                                           bool useFullPath) const {
  if (!vortan::IsValidSaveName(name.GetString())) {
    vortan::LogWarn("Save slot \"%s\": not a save name; no slot", name.GetString());
    return nullptr;
  }
  auto slot = std::make_unique<CSaveGameSlot>();
  slot->fileName = useFullPath ? path : name;
  slot->slotName = vortan::SaveSlotName(name);
  const std::string folder = dimmResolvedPath(path);
  const std::vector<uint8_t> file = ReadWhole(folder + "/VORTAN.gam");
  if (!file.empty()) {
    const char* variable = m_bArenaCampaign ? "ASH_VAULTS" : "CHAPTER";
    const CSaveSlotGameInfo info = vortan::ReadSaveSlotGameInfo(file, variable);
    if (!info.versionOk) return nullptr;
    if (info.read) {
      slot->portraitName = info.portraitName;
      // -1 marks a creature without a name string; the name kept in the party record is used then.
      slot->characterName = info.nameStrref == -1 ? info.recordName : GetStrrefText(uint32_t(info.nameStrref));
      slot->time = info.time;
      // A negative chapter is raised to 0 before it is used to look up a title.
      slot->chapter = std::max<int32_t>(info.chapter, 0);
      slot->chapterText = GetChapterTitle(slot->chapter, " -");
    } else {
      vortan::LogWarn("Save slot \"%s\": its game file is damaged; the slot has no texts", name.GetString());
    }
  }
  slot->screenshot.data = ReadWhole(folder + "/Vortan.BMP");
  for (int i = 0; i < 6; ++i) slot->portraits[i].data = ReadWhole(folder + "/PORTRT" + std::to_string(i) + ".BMP");
  return slot;
}

// In the arena campaign the title is built from a fixed text, so chapter 3 with " -" ends in "3
// -". Elsewhere the suffix is ignored, and the first number in table CHPTXT3 names the string. A
// missing or empty table gives an empty title.
CString CMerGame::GetChapterTitle(int32_t chapter, const char* arenaSuffix) const {
  if (m_bArenaCampaign) {
    char text[256];
    snprintf(text, sizeof text, "%s %d%s", GetStrrefText(0xF004C1).GetString(), chapter, arenaSuffix);
    return CString(text);
  }
  char table[24];  // room for any chapter number, so the name is never cut
  snprintf(table, sizeof table, "CHPTXT%d", chapter);
  CResRef power;
  std::unique_ptr<CSwitchNumberList> list = m_rules.ResolveSwitchTable(CResRef(table), 1, 2, 10, power);
  if (list && !list->IsEmpty()) return GetStrrefText(uint32_t(CSwitchNumberList::Number(list->GetHead())));
  return CString();
}

// Leaves one new table on top of the Lua stack. Each helper pushes a value, which puts the table
// at -2, and lua_setfield pops the value again.
void CMerGame::PushSaveSlotInfo(lua_State* L, const CSaveGameSlot& slot, int32_t index) const {
  lua_newtable(L);
  auto text = [L](const char* key, const CString& value) {
    lua_pushstring(L, value.GetString());
    lua_setfield(L, -2, key);
  };
  auto number = [L](const char* key, double value) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
  };
  auto picture = [L](const char* key, const CSavePicture& p) {
    // Lua gets a bare pointer into the slot and does not own it, so the slot must outlive every
    // use of the table.
    lua_pushlightuserdata(L, const_cast<CSavePicture*>(&p));
    lua_setfield(L, -2, key);
  };
  text("fileName", slot.fileName);
  text("slotName", slot.slotName);
  text("sName", slot.characterName);
  picture("screenshot", slot.screenshot);
  number("hasScreenShot", slot.screenshot.HasData() ? 1 : 0);
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    picture(("portrait" + n).c_str(), slot.portraits[i]);
    number(("hasPortrait" + n).c_str(), slot.portraits[i].HasData() ? 1 : 0);
  }
  CString when;
  CTimerWorld::FormatDateTime(slot.time, 0xF0007C, when);
  text("time", when);
  text("chapter", slot.chapterText);
  number("slotIndex", index);
  number("fileTime", GetSaveFileTime(slot.fileName));
}

// The local folder goes first, and if that fails the cloud copy is left alone. Once it is gone the
// result is true, whatever becomes of the cloud files.
bool CMerGame::DeleteSave(const CString& name) {
  if (!vortan::IsValidSaveName(name.GetString())) {
    vortan::LogWarn("Delete save \"%s\": not a save name; nothing deleted", name.GetString());
    return false;
  }
  if (!dimmDeleteFolder(GetSaveFolder(0) + "/" + name)) return false;
  ISaveCloud& cloud = vortan::SaveCloud();
  if (m_options.m_bCloudSaves && cloud.IsActive()) {
    const CString cloudName = GetCloudSavePrefix() + name;
    cloud.DeleteCloudSave(cloudName.GetString());
    dimmDeleteFile(CString("home:/cloudsave/") + cloudName + ".cloud");
    dimmDeleteFile(CString("home:/cloudsave/") + cloudName + ".meta");
  }
  return true;
}

// Uses the last part of the current root with its slash, so "home:/mpsave" gives "/mpsave_". Saves
// of the same name in different roots thus get different cloud names.
CString CMerGame::GetCloudSavePrefix() const {
  const std::string root = GetSaveFolder(0).GetString();
  const size_t slash = root.find_last_of('/');
  return CString((slash == std::string::npos ? root : root.substr(slash)).c_str()) + "_";
}

void CMerGame::LogSaveList(bool details) {
  const CString root = GetSaveFolder(0);
  const std::vector<CString> names = ListSaveGames(false, false, false, false, false, false);
  vortan::LogInfo("Saved games in %s: %d", root.GetString(), int32_t(names.size()));
  for (const CString& name : names) {
    if (!details) {
      vortan::LogInfo("Saved game: %s", name.GetString());
      continue;
    }
    // The detailed form builds a whole slot per save, reading its game file and all pictures, and
    // frees it before the next one.
    const std::unique_ptr<CSaveGameSlot> slot = BuildSaveSlotInfo(name, root + "/" + name, false);
    if (slot == nullptr) {
      vortan::LogInfo("Saved game: %s (another version)", name.GetString());
      continue;
    }
    vortan::LogInfo("Saved game: %s, slot \"%s\", %s, chapter %d \"%s\", %u ticks%s", name.GetString(),
                    slot->slotName.GetString(), slot->characterName.GetString(), slot->chapter,
                    slot->chapterText.GetString(), slot->time, slot->screenshot.HasData() ? ", screenshot" : "");
  }
}
