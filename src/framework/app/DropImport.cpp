// Dropped-file import: the extension tables, the numbered save folders and the unpack.
#include "framework/app/DropImport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "framework/app/Startup.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"

namespace vortan {
namespace {

struct ExtensionTarget {
  const char* extension;
  const char* target;
};

constexpr ExtensionTarget kFolders[] = {
    {".vn1character", "home:/characters"}, {".vn2character", "home:/characters"}, {".kmrcharacter", "home:/characters"},
    {".vn1data", "home:/"},                {".vn2data", "home:/"},                {".kmrdata", "home:/"},
    {".vn1portrait", "home:/portraits"},   {".vn2portrait", "home:/portraits"},   {".kmrportrait", "home:/portraits"},
    {".vn1override", "home:/override"},    {".vn2override", "home:/override"},    {".kmroverride", "home:/override"},
    {".vn1sounds", "home:/sounds"},        {".vn2sounds", "home:/sounds"},        {".kmrsounds", "home:/sounds"},
};

constexpr ExtensionTarget kSaves[] = {
    {".vn1save", "home:/save/%d-%s"},         {".vn2save", "home:/save/%d-%s"},
    {".kmrsave", "home:/save/%d-%s"},         {".trnsave", "home:/trnsave/%d-%s"},
    {".vn1pxsave", "home:/pxsave/%d-%s"},     {".vn2pxsave", "home:/pxsave/%d-%s"},
    {".vn1mpsave", "home:/mpsave/%d-%s"},     {".vn2mpsave", "home:/mpsave/%d-%s"},
    {".kmrmpsave", "home:/mpsave/%d-%s"},     {".vn1mppxsave", "home:/mppxsave/%d-%s"},
    {".vn2mppxsave", "home:/mppxsave/%d-%s"}, {".trnmpsave", "home:/mptrnsave/%d-%s"},
};

// In the second sibling's mode the first sibling's saves are imports.
constexpr ExtensionTarget kImportedSaves[] = {
    {".vn1save", "home:/importsave/%d-%s"},
    {".vn1mpsave", "home:/importsave/%d-%s"},
    {".trnsave", "home:/importsave/%d-%s"},
    {".vn1pxsave", "home:/importpxsave/%d-%s"},
    {".vn1mppxsave", "home:/importpxsave/%d-%s"},
};

template <size_t N>
const char* Lookup(const ExtensionTarget (&table)[N], const std::string& extension) {
  for (const ExtensionTarget& e : table)
    if (extension == e.extension) return e.target;
  return nullptr;
}

std::string NumberedFolder(const char* pattern, int32_t number, const std::string& baseName) {
  // The pattern holds "%d" then "%s"; both are put in by hand so that a base
  // name is never read as a format.
  std::string text = pattern;
  size_t d = text.find("%d");
  text.replace(d, 2, std::to_string(number));
  size_t s = text.find("%s");
  text.replace(s, 2, baseName);
  return text;
}

}  // namespace

const char* DroppedSavePattern(const std::string& extension, int32_t engineMode) {
  if (engineMode == 1)
    if (const char* imported = Lookup(kImportedSaves, extension)) return imported;
  return Lookup(kSaves, extension);
}

const char* DroppedFileFolder(const std::string& extension) { return Lookup(kFolders, extension); }

std::optional<std::string> ChooseNumberedFolder(const char* pattern, const std::string& baseName, int32_t first,
                                                int32_t last) {
  for (int32_t number = first; number <= last; ++number) {
    std::string folder = NumberedFolder(pattern, number, baseName);
    if (!dimmFolderHasFiles((folder + "/*").c_str())) return folder;
  }
  return std::nullopt;
}

}  // namespace vortan

void ImportDroppedFile(const char* path) {
  if (!path) return;
  std::string text = path;
  if (text.size() < 2 || text.find('.', 1) == std::string::npos || text.find('/', 1) == std::string::npos) return;
  size_t dot = text.rfind('.');
  size_t slash = text.rfind('/');
  std::string extension = text.substr(dot);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  std::string baseName = dot > slash ? text.substr(slash + 1, dot - slash - 1) : std::string();

  std::string target;
  bool isSave = false;
  if (const char* pattern = vortan::DroppedSavePattern(extension, vortan::EngineMode())) {
    // The base name becomes part of a folder name: a '\' would be read as a
    // separator and could lead out of the saves folder.
    if (baseName.find('\\') != std::string::npos) {
      vortan::LogError("%s: the file's name cannot name a save folder, not imported", path);
      return;
    }
    auto folder = vortan::ChooseNumberedFolder(pattern, baseName, vortan::kFirstSaveNumber, vortan::kLastSaveNumber);
    if (!folder) {
      vortan::LogError("%s: every save folder number is taken, not imported", path);
      return;
    }
    target = *folder;
    isSave = true;
  } else if (const char* folder = vortan::DroppedFileFolder(extension)) {
    target = folder;
  } else {
    return;
  }
  // A save goes into a folder of its own; when that folder is new, a failed
  // unpack takes it away again, so no half save shows among the saves.
  const bool newSaveFolder = isSave && !std::filesystem::exists(vortan::ResolvePath(dimmResolvePath(target.c_str())));
  // The dropped file may be the user's only copy: it goes only once every
  // entry was unpacked and written whole.
  if (!dimmUnzipToFolder(path, target.c_str())) {
    vortan::LogError("%s: not every entry could be unpacked into %s; the dropped file is kept", path, target.c_str());
    if (newSaveFolder) {
      std::error_code error;
      std::filesystem::remove_all(vortan::ResolvePath(dimmResolvePath(target.c_str())), error);
    }
    return;
  }
  if (!dimmDeleteFile(path)) vortan::LogWarn("%s: imported, but the dropped file cannot be removed", path);
}
