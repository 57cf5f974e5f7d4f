// Resource sources: roots, the folder list, scans, the source choice, the installation-file opener, the language switch and the writers.
#include "framework/resources/ResourceSources.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/core/TextConversion.h"
#include "framework/core/TextHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceTypes.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/detail/ResourceBridge_local.h"
#include "framework/resources/detail/ResourceSources_local.h"

namespace {

constexpr size_t kLanguageSize = 16;

struct SourcesState {
  char language[kLanguageSize] = "en_US";
  const char* movies = "movies";
  std::vector<CResourceFolder> folders;
  int32_t saveSlot = -1;
};

// Never destroyed: the tables outlive every static object that may still
// tear the resource manager down at exit.
SourcesState& State() {
  static SourcesState* s = new SourcesState;
  return *s;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Moves a resource to (folder, entry), dropping resident bytes of its old
// source so the next demand reads the new one.
void Attach(CResource* res, int32_t folder, int32_t entry) {
  if (!res) return;
  if (res->m_folderIndex != folder || res->m_archiveEntry != entry) {
    dimmUnloadResource(res);
    res->m_folderIndex = folder;
    res->m_archiveEntry = entry;
  }
}

// Fills a handle record for an archive entry: a stored entry shares the
// archive's descriptor; a deflated one cannot be mapped as it lies, so the
// record carries its inflated bytes.
bool OpenArchiveEntry(const std::string& path, CResFileHandle& out) {
  const CArchiveEntry* e = dimmFindArchiveEntry(path.c_str());
  if (!e) return false;
  vortan::ArchiveFile* file = vortan::GetArchiveFile(e->archiveIndex);
  if (!file) return false;
  out = CResFileHandle{};
  if (e->method == 0 && e->storedSize != 0) {
    out.fd = file->fd;
    out.fileLength = file->fileLength;
    out.baseOffset = e->dataOffset;
    out.length = e->storedSize;
    return true;
  }
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes(dimmReadArchiveEntry(int32_t(e - dimmGetArchiveEntry(0)), size));
  if (!bytes) return false;
  out.memory = std::make_shared<const std::vector<uint8_t>>(bytes.get(), bytes.get() + size);
  out.fileLength = size;
  return true;
}

bool OpenLoose(const char* path, CResFileHandle& out) { return dimmOpenMappedFile(dimmResolvedPath(path).c_str(), out); }

}  // namespace

void dimmSetRoots() { vortan::ComputeRoots(vortan::GetResourceServices().ApplicationName()); }

const char* dimmResolvePath(const char* path) {
  if (!path) return "";
  const char* out = nullptr;
  // A root that could not be determined is empty; its paths then name files
  // under the current folder, so the "/" after the prefix goes with it (kept,
  // it would name the file system's root).
  auto rooted = [](const std::string& root, const char* rest) {
    return root.empty() ? FormatTemp("%s", rest + 1) : FormatTemp("%s%s", root.c_str(), rest);
  };
  if (StartsWith(path, "home:/"))
    out = rooted(vortan::HomeRoot(), path + 5);
  else if (StartsWith(path, "install:/"))
    out = rooted(vortan::InstallRoot(), path + 8);
  else
    return path;
  // A path too long for the ring resolves to nothing rather than to the
  // unrooted text, which would name a file in the current folder.
  return out ? out : "";
}

std::string dimmResolvedPath(const char* path) { return vortan::ResolvePath(dimmResolvePath(path)); }

CResourceFolder dimmGetSearchFolder(int32_t index) {
  const auto& f = State().folders;
  if (index < 0 || size_t(index) >= f.size()) return CResourceFolder{};
  return f[size_t(index)];
}

int32_t dimmGetSearchFolderCount() { return int32_t(State().folders.size()); }
int32_t dimmGetSaveSlot() { return State().saveSlot; }
const char* dimmGetLanguage() { return State().language; }
const char* dimmGetMoviesFolder() { return State().movies; }

bool dimmIsSafeResourceName(const char* name) {
  if (!name || !*name) return false;
  std::string_view n(name);
  return n.find_first_of("/\\:") == std::string_view::npos && n.find("..") == std::string_view::npos;
}

void dimmScanFolder(const char* name, const char* extension) {
  SourcesState& s = State();
  if (!name || !extension) return;
  std::vector<vortan::FolderItem> items;
  for (size_t i = 0; i < s.folders.size(); ++i) {
    const CResourceFolder& folder = s.folders[i];
    int32_t index = int32_t(i);
    if (folder.id >= 0) s.saveSlot = index;
    if (folder.path.IsEmpty()) continue;
    std::string resolved = dimmResolvedPath(folder.path);
    vortan::LogInfo("scanning:(%d) %s\n", index, resolved.c_str());
    items.clear();
    vortan::ListResolvedFolder(resolved, resolved + "/" + name + "." + extension, items);
    for (const vortan::FolderItem& item : items) {
      if (item.isFolder) continue;
      size_t dot = item.name.rfind('.');
      std::string_view title(item.name), ext;
      if (dot != std::string::npos) {
        title = std::string_view(item.name).substr(0, dot);
        ext = std::string_view(item.name).substr(dot + 1);
      }
      int32_t type = dimmTypeFromExtension(std::string(ext).c_str());
      if (type == 0 || title.empty()) continue;
      Attach(dimmFindResource(CResRef(vortan::Upper8(title).c_str()), type, true), index, -1);
    }
    std::string_view path(folder.path.GetString());
    if (!StartsWithNoCase(path, "install:/")) continue;
    std::string archiveFolder(path.substr(9));
    int32_t first, last;
    if (!dimmFindArchiveEntryRange(archiveFolder.c_str(), name, extension, first, last)) continue;
    // Entries of one folder mostly share their extension (one interned
    // text): its type is looked up once per change. An entry a scan has
    // registered before keeps its object (rescans skip the look-up).
    // Entries ahead are prepared so that their cache misses overlap this
    // one's work: kAhead entries ahead the object a known entry has, or the
    // table slot of an unknown one, is asked for; kNear entries ahead that
    // slot has arrived, and the object it names is asked for, or for a pair
    // not registered yet the name pool's slot its registration will read.
    constexpr int32_t kAhead = 16, kNear = 8;
    CResource** known = vortan::ArchiveEntryResources();
    struct TypeCache {
      const char* ext = nullptr;
      int32_t type = 0;
      int32_t operator()(const char* e) {
        if (e != ext) ext = e, type = dimmTypeFromExtension(e);
        return type;
      }
    } typeOf, typeAhead, typeNear;
    const auto prepareFar = [&](int32_t k) {
      if (CResource* r = known[k]) {
        __builtin_prefetch(&r->m_folderIndex);
        return;
      }
      const CArchiveEntry* e = dimmGetArchiveEntry(k);
      dimmPrefetchResource(e->name, typeAhead(e->extension));
    };
    const auto prepareNear = [&](int32_t k) {
      if (known[k]) return;
      const CArchiveEntry* e = dimmGetArchiveEntry(k);
      const int32_t type = typeNear(e->extension);
      if (type == 0 || !*e->name) return;
      if (CResource* r = vortan::FindResourceByName(e->name, type)) {
        __builtin_prefetch(&r->m_folderIndex);
      } else {
        char upper[8];
        size_t n = 0;
        bool same = true;
        for (; n < 8 && e->name[n]; ++n) {
          const char c = e->name[n];
          upper[n] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
          same = same && upper[n] == c;
        }
        // A name already in upper case is registered as it is.
        if (!same || e->name[n] != 0) dimmPrefetchInternedName(upper, n);
      }
    };
    for (int32_t k = first; k <= last && k < first + kAhead; ++k) prepareFar(k);
    for (int32_t k = first; k <= last && k < first + kNear; ++k) prepareNear(k);
    for (int32_t k = first; k <= last; ++k) {
      if (k + kAhead <= last) prepareFar(k + kAhead);
      if (k + kNear <= last) prepareNear(k + kNear);
      CResource* r = known[k];
      if (!r) {
        const CArchiveEntry* e = dimmGetArchiveEntry(k);
        int32_t type = typeOf(e->extension);
        if (type == 0 || !*e->name) continue;
        r = known[k] = vortan::FindOrAddResource(e->name, type, true);
      }
      Attach(r, index, k);
    }
  }
}

bool dimmLoadLooseFile(CResource* resource, const char* path, int32_t folderIndex, bool inSaveSlot) {
  if (!resource || !path) return false;
  std::vector<uint8_t> bytes;
  std::string real = dimmResolvedPath(path);
  if (!vortan::ReadWholeFile(real.c_str(), bytes)) return false;
  if (bytes.size() > UINT32_MAX) {
    vortan::LogWarn("%s: file larger than 4 GB, not read\n", real.c_str());
    return false;
  }
  auto* block = new uint8_t[bytes.empty() ? 1 : bytes.size()];
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  dimmAttachData(resource, block, uint32_t(bytes.size()), inSaveSlot, false);
  if (!inSaveSlot) resource->m_folderIndex = folderIndex;
  return true;
}

const uint8_t* dimmLoadResourceData(CResource* resource) {
  if (!resource) return nullptr;
  if (resource->m_data) return resource->m_data;
  int32_t entry = resource->m_archiveEntry;
  int32_t folder = resource->m_folderIndex;
  if (entry == -1 && folder != -1) {
    CResourceFolder f = dimmGetSearchFolder(folder);
    // The save slot has no files: its resources exist only as attached data.
    if (f.path.IsEmpty()) return nullptr;
    const char* name = resource->m_name;
    if (!dimmIsSafeResourceName(name)) {
      vortan::LogWarn("resource name '%s' cannot form a file name, not read\n", name ? name : "");
      return nullptr;
    }
    std::string path = std::string(f.path.GetString()) + "/" + name + "." +
                       dimmExtensionFromType(resource->m_type);
    dimmLoadLooseFile(resource, path.c_str(), folder, false);
    return resource->m_data;
  }
  if (entry == -1) return vortan::ReadFromBif(resource);
  const CArchiveEntry* e = dimmGetArchiveEntry(entry);
  if (!e) return nullptr;
  if (e->method == 0 && e->storedSize != 0) {
    vortan::ArchiveFile* file = vortan::GetArchiveFile(e->archiveIndex);
    if (!file) return nullptr;
    CResFileHandle entryFile;
    entryFile.fd = file->fd;
    entryFile.fileLength = file->fileLength;
    entryFile.baseOffset = e->dataOffset;
    entryFile.length = e->storedSize;
    dimmUnloadResource(resource);
    if (!dimmMapView(entryFile, 0, e->storedSize, resource->m_view)) return nullptr;
    resource->m_data = resource->m_view.Data();
    resource->m_size = e->storedSize;
    resource->m_count = 1;
    resource->m_owned = false;
    return resource->m_data;
  }
  uint32_t size = 0;
  uint8_t* bytes = dimmReadArchiveEntry(entry, size);
  if (!bytes) return nullptr;
  dimmAttachData(resource, bytes, size, false, false);
  resource->m_folderIndex = folder;
  resource->m_archiveEntry = entry;
  return resource->m_data;
}

bool dimmResolveLanguagePath(const char* path, CResFileHandle& out) {
  if (!path) return false;
  if (!StartsWithNoCase(path, "install:/")) return OpenLoose(path, out);
  const std::string rest = vortan::NormalizeSeparators(path + 9);
  const std::string lang = State().language;
  if (OpenArchiveEntry("lang/" + lang + "/" + rest, out)) return true;
  if (OpenArchiveEntry("lang/en_US/" + rest, out)) return true;
  if (OpenLoose(("home:/lang/" + lang + "/" + rest).c_str(), out)) return true;
  if (OpenLoose(("install:/lang/" + lang + "/" + rest).c_str(), out)) return true;
  if (OpenLoose(("install:/lang/en_US/" + rest).c_str(), out)) return true;
  if (OpenArchiveEntry(rest, out)) return true;
  if (OpenLoose(("home:/dlc/" + rest).c_str(), out)) return true;
  return OpenLoose(path, out);
}

void dimmSetLanguage(const char* code) {
  SourcesState& s = State();
  // The code names folders; one from a script must not lead out of "lang".
  if (!dimmIsSafeResourceName(code)) {
    vortan::LogError("language code '%s' cannot name a folder, language unchanged\n", code ? code : "");
    return;
  }
  vortan::SetLanguageCode(code);
  for (size_t i = s.folders.size(); i-- > 0;) {
    CResourceFolder& f = s.folders[i];
    switch (f.id) {
      case 1: f.path.Format("install:/lang/%s/override", s.language); break;
      case 4: f.path.Format("install:/lang/%s/fonts", s.language); break;
      case 6: f.path.Format("install:/lang/%s/sounds", s.language); break;
      case 11: f.path.Format("install:/lang/%s/%s", s.language, s.movies); break;
      default: break;
    }
  }
  vortan::ForEachResource(4, [](CResource* r) {
    if (r->m_data) dimmUnloadResource(r);
  });
  dimmScanFolder("*", "*");
  s.folders.shrink_to_fit();
  vortan::SortFolders();
}

namespace {

// Shared front of the writers: the file path, or empty (logged) when the
// name or type cannot form one.
std::string ResourceFilePath(const char* folder, const char* name, int32_t type, const char*& ext) {
  ext = dimmExtensionFromType(type);
  if (!folder || !dimmIsSafeResourceName(name)) {
    vortan::LogError("resource file '%s' in %s: the name cannot form a file name\n", name ? name : "",
                     folder ? folder : "");
    return {};
  }
  if (!ext || !*ext) {
    vortan::LogError("resource file %s in %s: type %d has no extension\n", name, folder, type);
    return {};
  }
  return std::string(folder) + "/" + name + "." + ext;
}

bool WriteFileBytes(const char* folder, const std::string& path, const void* bytes, uint32_t size) {
  if (!vortan::CreateDirectories(dimmResolvedPath(folder).c_str())) {
    vortan::LogError("%s: cannot create the folder\n", dimmResolvedPath(folder).c_str());
    return false;
  }
  std::string real = dimmResolvedPath(path.c_str());
  if (!vortan::WriteWholeFile(real.c_str(), bytes, size)) {
    vortan::LogError("%s: cannot write the file\n", real.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool dimmWriteResourceFile(const char* folder, const char* name, int32_t type, const void* bytes, uint32_t size) {
  const char* ext = nullptr;
  std::string path = ResourceFilePath(folder, name, type, ext);
  if (path.empty()) return false;
  bool ok = WriteFileBytes(folder, path, bytes, size);
  dimmScanFolder(name, ext);
  return ok;
}

bool dimmReplaceResourceFile(const char* folder, const char* name, int32_t type, const void* bytes,
                             uint32_t size) {
  const char* ext = nullptr;
  std::string path = ResourceFilePath(folder, name, type, ext);
  if (path.empty()) return false;
  bool ok = WriteFileBytes(folder, path, bytes, size);
  CResRef ref(name);
  vortan::ForEachResource(type, [&](CResource* r) {
    if (!*name || ref == r->m_name) dimmUnloadResource(r);
  });
  dimmScanFolder(name, ext);
  return ok;
}

bool dimmDeleteResourceFile(const char* folder, const char* name, int32_t type) {
  const char* ext = nullptr;
  std::string path = ResourceFilePath(folder, name, type, ext);
  if (path.empty()) return false;
  vortan::CreateDirectories(dimmResolvedPath(folder).c_str());
  dimmDeleteFile(path.c_str());
  return true;
}

// ---- start-up's access to the list (ResourceSources_local.h) ----

void vortan::ClearFolders() {
  State().folders.clear();
  State().folders.reserve(32);
  State().saveSlot = -1;
}

void vortan::AddFolder(const char* path, int32_t id) {
  CResourceFolder f;
  f.path = path;
  f.id = id;
  State().folders.push_back(f);
}

void vortan::SortFolders() {
  auto& f = State().folders;
  std::stable_sort(f.begin(), f.end(), [](const CResourceFolder& a, const CResourceFolder& b) { return a.id < b.id; });
}

void vortan::SetLanguageCode(const char* code) {
  SourcesState& s = State();
  std::strncpy(s.language, code ? code : "", kLanguageSize - 1);
  s.language[kLanguageSize - 1] = 0;
}

void vortan::ChooseMoviesFolder() {
#if defined(__x86_64__) || defined(__i386__)
  State().movies = __builtin_cpu_supports("sse3") ? "movies" : "movies/lo";
#else
  State().movies = "movies";
#endif
}

void vortan::ResetSources() {
  SourcesState& s = State();
  s.folders.clear();
  s.saveSlot = -1;
  SetLanguageCode("en_US");
}

