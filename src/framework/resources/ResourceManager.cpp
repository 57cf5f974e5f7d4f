// The resource manager's start-up in its fixed order.
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/Paths.h"
#include "framework/core/TextConversion.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceServices.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/detail/ResourceBridge_local.h"
#include "framework/resources/detail/ResourceSources_local.h"

namespace {

// dimmInitialize runs the helpers here in a fixed order, each relying on what earlier steps left
// in the shared folder list, the mounted archives and the options behind ResourceServices. Folders
// come first, then the key file and archives, and only then the language, because an archive can
// supply one. The chosen language may add folders of its own, so the list is sorted and scanned
// again before the translation, script and menu are looked up.
constexpr int kFontValueSize = 32;

// Older font choices are replaced by their successors; values are compared as
// read into a 32-byte buffer.
void FixFontOptions(vortan::ResourceServices& svc) {
  static const char* const kDefaults[][2] = {
      {"ko_KR", "NANUM"}, {"zh_CN", "SIMSUN"}, {"ja_JP", "MEIRYO"}, {"ru_RU", "PTSERIF"}, {"uk_UA", "PERMIAN"}};
  // Only absent options are filled in, so a player's own choice survives this loop.
  for (const auto& d : kDefaults)
    if (!svc.GetOption("Fonts", d[0])) svc.SetOption("Fonts", d[0], d[1]);
  static const char* const kReplace[][3] = {
      {"ru_RU", "PERMIAN", "PTSERIF"}, {"ko_KR", "UNBOM", "NANUM"}, {"ja_JP", "MSGOTHIC", "MEIRYO"}};
  // The match is per language: "PERMIAN" is replaced for ru_RU but stays the default for uk_UA.
  for (const auto& r : kReplace) {
    // 31 characters and a closing zero fill the 32 bytes, so a longer value is cut before it is
    // compared.
    std::string value = svc.GetOption("Fonts", r[0]).value_or("").substr(0, kFontValueSize - 1);
    if (value == r[1]) svc.SetOption("Fonts", r[0], r[2]);
  }
}

void BuildFolderList(vortan::ResourceServices& svc) {
  const std::string movies = dimmGetMoviesFolder();
  // The number is the folder's place in the sorted list, and a later place takes precedence. Ids
  // 1, 4, 6 and 11 are left free for the language folders that dimmInitialize adds.
  vortan::ClearFolders();
  vortan::AddFolder("", 999);
  vortan::AddFolder("home:/movies", 17);
  vortan::AddFolder("home:/characters", 16);
  vortan::AddFolder("home:/portraits", 15);
  vortan::AddFolder("home:/sounds", 14);
  vortan::AddFolder("home:/scripts", 13);
  vortan::AddFolder("home:/override", 12);
  vortan::AddFolder(("install:/lang/en_US/" + movies).c_str(), 10);
  vortan::AddFolder(("install:/" + movies).c_str(), 9);
  vortan::AddFolder("install:/characters", 8);
  vortan::AddFolder("install:/portraits", 7);
  vortan::AddFolder("install:/lang/en_US/sounds", 5);
  vortan::AddFolder("install:/sounds", 3);
  vortan::AddFolder("install:/scripts", 2);
  vortan::AddFolder("install:/override", 0);
  // Option-defined folders are numbered from 20 in the order they are enumerated, which puts them
  // above the game's own folders. A value made only of slashes is trimmed to nothing and uses up
  // no id.
  int32_t id = 20;
  svc.EnumOptionsSection("OVERRIDES", [&](const std::string&, const std::string& value) {
    std::string path = value;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    if (!path.empty()) vortan::AddFolder(path.c_str(), id++);
  });
  vortan::SortFolders();
}

// An archive waiting to be mounted. The title is the file name without its last extension; it is
// the sort key and, for workshop archives, the name of the option that switches it off.
struct FoundArchive {
  std::string fileName, path, title;
};

void MountArchives(vortan::ResourceServices& svc) {
  // Patterns are handled in this order, and titles are sorted within one pattern only.
  static const char* const kPatterns[] = {"home:/*.zip", "install:/*.zip", "install:/dlc/*.zip",
                                          "install:/workshop/*.mod"};
  for (const char* pattern : kPatterns) {
    bool workshop = std::strcmp(pattern, "install:/workshop/*.mod") == 0;
    std::string resolved = dimmResolvedPath(pattern);
    std::string folder = resolved.substr(0, resolved.rfind('/'));
    std::vector<vortan::FolderItem> items;
    vortan::ListFolder(resolved.c_str(), items);
    std::vector<FoundArchive> found;
    for (const vortan::FolderItem& item : items) {
      if (item.isFolder) continue;
      std::string title = item.name.substr(0, item.name.rfind('.'));
      if (workshop) {
        std::string enabled = svc.GetOption("Workshop Enabled", title).value_or("1");
        // A missing option counts as "1", so workshop archives are on by default. Text that does
        // not start with a number reads as 0 and switches the archive off.
        if (std::atoi(enabled.c_str()) == 0) continue;
      }
      found.push_back(FoundArchive{item.name, vortan::ResolvePath(folder) + "/" + item.name, title});
    }
    // Byte order of the titles, so "B..." mounts before "a...".
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundArchive& a, const FoundArchive& b) { return a.title < b.title; });
    for (const FoundArchive& a : found) dimmMountArchive(a.path.c_str(), a.fileName.c_str(), true);
  }
}

void DiscoverLanguages(vortan::ResourceServices& svc) {
  std::string langRoot = dimmResolvedPath("install:/lang");
  std::vector<vortan::FolderItem> items;
  vortan::ListResolvedFolder(langRoot, langRoot + "/*.*", items);
  for (const vortan::FolderItem& item : items) {
    if (!item.isFolder) continue;
    std::vector<vortan::FolderItem> tlk;
    vortan::ListFolder((langRoot + "/" + item.name + "/dialog.tlk").c_str(), tlk);
    // The entry must be a file; a folder named dialog.tlk does not make a language.
    if (std::any_of(tlk.begin(), tlk.end(), [](const vortan::FolderItem& f) { return !f.isFolder; }))
      svc.SetLanguageVisible(item.name);
  }
  for (int32_t k = 0, n = dimmGetArchiveEntryCount(); k < n; ++k) {
    const CArchiveEntry* e = dimmGetArchiveEntry(k);
    std::string_view folder(e->folder);
    if (folder.substr(0, 5) != "lang/" || std::strncmp(e->name, "dialog", 6) != 0) continue;
    // The prefix test guarantees at least five characters, so the subtraction cannot wrap.
    // "lang/de_DE" gives "de_DE".
    std::string code(folder.substr(folder.size() - 5));
    // The code will name folders: one that could leave "lang" is not offered.
    if (!dimmIsSafeResourceName(code.c_str())) continue;
    // A language may already be known from disk or from another archive entry.
    if (!svc.IsLanguageVisible(code)) svc.SetLanguageVisible(code);
  }
}

void ChooseLanguage(vortan::ResourceServices& svc) {
  char locale[16];
  GetLocaleName(locale, sizeof locale);
  // An options file that has the code only under the older key is read the
  // same (see GetLanguageOption); the code goes back under the current key.
  std::optional<std::string> chosen = svc.GetOption(kLanguageSection, kLanguageKey);
  if (!chosen) chosen = svc.GetOption(kLanguageKey, kLanguageSection);
  // The stored option wins over the system locale, and either is cut to 15 characters.
  std::string code = chosen.value_or(locale).substr(0, 15);
  // Needs DiscoverLanguages to have run, because a language not yet marked visible falls back to
  // en_US here.
  if (!dimmIsSafeResourceName(code.c_str()) || !svc.IsLanguageVisible(code)) code = "en_US";
  vortan::SetLanguageCode(code.c_str());
  // Written back even after a fallback, so a stored language that is no longer available is
  // replaced in the options too.
  svc.SetOption(kLanguageSection, kLanguageKey, dimmGetLanguage());
}

}  // namespace

bool dimmInitialize() {
  vortan::ResourceServices& svc = vortan::GetResourceServices();
  dimmSetRoots();
  if (!vortan::HomeRoot().empty()) dimmCreateDirectories(vortan::HomeRoot().c_str());
  FixFontOptions(svc);
  // Must precede BuildFolderList, which puts the movies folder's name into two of its paths.
  vortan::ChooseMoviesFolder();
  BuildFolderList(svc);

  dimmLoadKeyFile("install:/kestra.key");
  dimmScanFolder("*", "*");
  svc.RefreshWorkshopItems();
  MountArchives(svc);
  dimmSortArchiveEntries();
  dimmScanFolder("*", "*");

  DiscoverLanguages(svc);
  ChooseLanguage(svc);
  const std::string lang = dimmGetLanguage();
  // The en_US movies and sounds are already listed at 10 and 5. Another language's go in at 11 and
  // 6, just above them, so its files win and en_US fills the gaps.
  if (strcasecmp(lang.c_str(), "en_US") != 0) {
    const std::string movies = dimmGetMoviesFolder();
    vortan::AddFolder(("install:/lang/" + lang + "/" + movies).c_str(), 11);
    vortan::AddFolder(("install:/lang/" + lang + "/sounds").c_str(), 6);
    vortan::AddFolder(("install:/lang/" + lang + "/fonts").c_str(), 4);
    vortan::AddFolder(("install:/lang/" + lang + "/override").c_str(), 1);
    // Sorted again so that the language folders take their place by id and
    // the save slot stays last, the source of highest precedence.
    vortan::SortFolders();
  }
  dimmScanFolder("*", "*");

  // Without an "L_" resource for the language, the translation file is set to none instead of to a
  // name that cannot be found.
  bool translated = dimmFindResource(CResRef(("L_" + lang).c_str()), 1033, false) != nullptr;
  svc.SetTranslationFile(translated ? std::optional<std::string>(lang) : std::nullopt);
  svc.RegisterUiApi();
  svc.RunLuaFile("includes");
  if (CResource* menu = dimmFindResource(CResRef("UI"), 1032, false)) {
    // A menu error is logged but does not stop the start-up, which still answers true.
    if (std::optional<std::string> error = svc.LoadMenuFile(menu)) vortan::LogError("Error loading menu: %s", error->c_str());
  }
  return true;
}

// Takes things down in the reverse of the order they were built: archives, then the resource
// table, then the sources.
void dimmShutdownResources() {
  dimmResetArchives();
  dimmResetResourceTable();
  vortan::ResetSources();
}
