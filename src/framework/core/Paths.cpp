// Case-insensitive path resolution with cached folder listings, lexical absolute paths, and the Documents folder.
#include "framework/core/Paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/Log.h"

namespace vortan {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// One folder's entries by folded name. The folder's identity and
// modification time tell when the listing is stale: creating, removing or
// renaming an entry changes the folder's time.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::unordered_map<std::string, std::string> byFolded;
};

// Data trees have a bounded number of folders; the cap only guards against a
// caller walking a whole disk.
constexpr size_t kMaxCachedFolders = 4096;

std::unordered_map<std::string, Listing>& Cache() {
  static std::unordered_map<std::string, Listing> cache;
  return cache;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

const Listing* ListFolder(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto& cache = Cache();
  auto it = cache.find(folder);
  if (it != cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim))
    return &it->second;

  DIR* dir = opendir(folder.c_str());
  if (!dir) return nullptr;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());

  if (it == cache.end() && cache.size() >= kMaxCachedFolders) cache.clear();
  Listing& l = cache[folder];
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  l.mtime = st.st_mtim;
  l.byFolded.clear();
  for (auto& n : names) l.byFolded.emplace(FoldCase(n), n);  // first in byte order stays
  return &l;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home && *home == '/') return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
  return {};
}

std::string StripTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: lines of KEY="value", where value is
// "$HOME/..." or an absolute path, with '\' escaping the next character.
std::string DocumentsFromUserDirs(const std::string& home) {
  std::string config;
  const char* xdgConfig = getenv("XDG_CONFIG_HOME");
  if (xdgConfig && *xdgConfig == '/')
    config = xdgConfig;
  else if (!home.empty())
    config = home + "/.config";
  else
    return {};
  std::ifstream in(config + "/user-dirs.dirs");
  if (!in) return {};
  return DocumentsFromUserDirsText(in, home);
}

}  // namespace

std::string DocumentsFromUserDirsText(std::istream& in, const std::string& home) {
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] == '#') continue;
    static const char kKey[] = "XDG_DOCUMENTS_DIR";
    if (line.compare(p, sizeof kKey - 1, kKey) != 0) continue;
    p += sizeof kKey - 1;
    p = line.find_first_not_of(" \t", p);
    if (p == std::string::npos || line[p] != '=') continue;
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || line[p] != '"') continue;
    std::string value;
    bool closed = false;
    for (size_t i = p + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value.push_back(line[++i]);
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value.push_back(line[i]);
      }
    }
    if (!closed) continue;
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;  // neither form the file allows
    }
    found = value;  // the last assignment counts, as in a shell
  }
  return found.empty() ? found : StripTrailingSlashes(found);
}

namespace {

// Leaves errno describing the failure when it answers false.
bool MakeFolders(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  int err = errno;
  if (err == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;  // made meanwhile
  errno = err;
  return false;
}

}  // namespace

std::string NormalizeSeparators(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ResolvePath(std::string_view path) {
  std::string given = NormalizeSeparators(path);
  if (given.empty() || Exists(given)) return given;

  bool absolute = given[0] == '/';
  bool trailing = given.size() > 1 && given.back() == '/';
  std::vector<std::string_view> parts = SplitComponents(given);
  std::string out = absolute ? "/" : "";
  auto join = [&](std::string_view c) {
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(c);
  };
  // When the folder of the last component exists as written, so does every
  // folder on the way to it, and the walk would keep each component as it
  // is: only the last one is matched. This spares a stat per component of
  // each missing file or folder, which start-up asks for by the dozen.
  size_t first = 0;
  if (parts.size() > 1) {
    std::string folder = out;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      if (!folder.empty() && folder.back() != '/') folder.push_back('/');
      folder.append(parts[i]);
    }
    if (Exists(folder)) {
      out = std::move(folder);
      first = parts.size() - 1;
    }
  }
  for (size_t i = first; i < parts.size(); ++i) {
    std::string_view c = parts[i];
    std::string parent = out.empty() ? "." : out;
    size_t before = out.size();
    join(c);
    if (c == "." || c == ".." || Exists(out)) continue;
    const Listing* listing = ListFolder(parent);
    const std::string* real = nullptr;
    if (listing) {
      auto hit = listing->byFolded.find(FoldCase(c));
      if (hit != listing->byFolded.end()) real = &hit->second;
    }
    if (!real) {
      // Nothing further can exist; the rest stays as given.
      for (size_t k = i + 1; k < parts.size(); ++k) join(parts[k]);
      break;
    }
    out.resize(before);
    join(*real);
  }
  if (trailing) out.push_back('/');
  return out;
}

bool IsNameInsideFolder(std::string_view name) {
  std::string n = NormalizeSeparators(name);
  if (n.empty() || n[0] == '/') return false;
  for (std::string_view c : SplitComponents(n))
    if (c == "..") return false;
  return !SplitComponents(n).empty();
}

std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name) {
  if (!IsNameInsideFolder(name)) {
    LogWarn("%.*s: refused name \"%.*s\" (empty, absolute or climbing out with \"..\")", int(folder.size()), folder.data(),
            int(name.size()), name.data());
    return std::nullopt;
  }
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined.push_back('/');
  joined.append(name);
  return ResolvePath(joined);
}

void ClearPathCache() { Cache().clear(); }

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> AbsolutePath(std::string_view path) {
  std::string p = NormalizeSeparators(path);
  std::string base;
  if (p.empty() || p[0] != '/') {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return std::nullopt;
    base = buf;
  }
  std::vector<std::string_view> stack;
  std::vector<std::string_view> baseParts = SplitComponents(base);
  std::vector<std::string_view> parts = SplitComponents(p);
  for (auto* list : {&baseParts, &parts}) {
    for (std::string_view c : *list) {
      if (c == ".") continue;
      if (c == "..") {
        if (!stack.empty()) stack.pop_back();
        continue;
      }
      stack.push_back(c);
    }
  }
  std::string out;
  for (std::string_view c : stack) {
    out.push_back('/');
    out.append(c);
  }
  if (out.empty()) out.push_back('/');
  // A pattern or folder name given with a trailing separator keeps it.
  if (!p.empty() && p.back() == '/' && out.back() != '/') out.push_back('/');
  return out;
}

std::string DocumentsFolder() {
  std::string home = HomeFolder();
  std::string docs;
  const char* env = getenv("XDG_DOCUMENTS_DIR");
  if (env && *env == '/') docs = StripTrailingSlashes(env);
  if (docs.empty()) docs = DocumentsFromUserDirs(home);
  if (docs.empty()) {
    if (home.empty()) {
      LogError("Documents folder: no home folder (HOME is not set and the user has no entry)");
      return {};
    }
    docs = StripTrailingSlashes(home) + "/Documents";
  }
  if (!MakeFolders(docs)) {
    LogError("%s: cannot create the Documents folder (%s)", docs.c_str(), strerror(errno));
    return {};
  }
  return docs;
}

}  // namespace vortan
