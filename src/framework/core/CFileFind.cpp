// CFileFind over a folder listing read at FindFile and filtered by the wildcard mask.
#include "framework/core/CFileFind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "framework/core/Paths.h"
#include "framework/core/TextConversion.h"
#include "framework/core/Wildcard.h"
#include "framework/core/detail/FileAttributes.h"

// The member initialisers leave the search idle, so there is no current entry until FindFile and
// then FindNextFile have run.
CFileFind::CFileFind() = default;

CFileFind::~CFileFind() { Close(); }

// m_next is one past the current entry. With three entries it runs from 1 to 3 while one is
// current; 0 means FindFile has run but FindNextFile has not.
const CFileFind::Entry* CFileFind::Current() const {
  if (!m_searching || m_next == 0 || m_next > m_entries.size()) return nullptr;
  return &m_entries[m_next - 1];
}

bool CFileFind::FindFile(const char* pattern) {
  // Drops the earlier search first, so a failure below cannot leave its entries reachable.
  Close();
  if (!pattern) pattern = "*.*";
  if (!vortan::IsValidUtf8(pattern)) {
    errno = ENOENT;
    return false;
  }
  std::string given = vortan::NormalizeSeparators(pattern);
  size_t slash = given.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : given.substr(0, slash));
  std::string mask = slash == std::string::npos ? given : given.substr(slash + 1);
  std::string resolved = vortan::ResolvePath(folder);

  DIR* dir = opendir(resolved.c_str());
  if (!dir) return false;  // errno from opendir is the last error
  // Lets fstatat take bare entry names relative to the folder. The descriptor belongs to dir and
  // ends with closedir, so it must not be closed separately.
  int dfd = dirfd(dir);
  while (dirent* e = readdir(dir)) {
    if (!vortan::WildcardMatch(mask, e->d_name)) continue;
    Entry entry;
    entry.name = e->d_name;
    struct stat st;
    // Links count as what they point at; a dangling one as itself.
    if (fstatat(dfd, e->d_name, &st, 0) == 0 || fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.attributes = vortan::detail::AttributesOf(st, entry.name);
      entry.size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    } else {
      // An entry that cannot be examined, perhaps deleted since readdir, is still listed, with
      // size 0.
      entry.attributes = vortan::detail::kAttrNormal;
    }
    m_entries.push_back(std::move(entry));
  }
  closedir(dir);
  if (m_entries.empty()) {
    errno = ENOENT;
    return false;
  }
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  std::optional<std::string> absolute = vortan::AbsolutePath(resolved);
  if (!absolute) {
    // Throws away the entries already collected; errno is set afterwards so that nothing here can
    // replace it.
    Close();
    errno = EINVAL;  // the name cannot be made absolute
    return false;
  }
  // The root is the folder itself: "/" stays "/", other folders lose the
  // trailing separator that AbsolutePath keeps.
  std::string root = *absolute;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  m_strRoot = root.c_str();
  m_searching = true;
  m_next = 0;
  return true;
}

// False comes together with the last entry, not after it: three entries answer true, true, false,
// and a single one answers false at once. m_bGotLast then stops m_next, so the last entry stays
// current.
bool CFileFind::FindNextFile() {
  if (!m_searching) return false;
  if (m_bGotLast) return false;
  ++m_next;
  if (m_next >= m_entries.size()) {
    m_bGotLast = true;
    return false;
  }
  return true;
}

CString CFileFind::GetFileName() const {
  const Entry* e = Current();
  return e ? CString(e->name.data(), int(e->name.size())) : CString();
}

CString CFileFind::GetFilePath() const {
  CString path = m_strRoot;
  int len = path.GetLength();
  // Avoids a doubled separator when the root is "/". Without a current entry the result is the
  // folder with a trailing separator.
  if (len == 0 || (path[len - 1] != '\\' && path[len - 1] != '/')) path += m_chDirSeparator;
  path += GetFileName();
  return path;
}

CString CFileFind::GetFileTitle() const {
  CString name, ext;
  GetFileNameAndExtension(name, ext);
  return name;
}

CString CFileFind::GetFileURL() const { return CString("file://") + GetFilePath(); }

CString CFileFind::GetRoot() const { return m_strRoot; }

void CFileFind::GetFileNameAndExtension(CString& name, CString& extension) const {
  CString full = GetFileName();
  // The last dot decides: "a.tar.gz" gives "a.tar" and ".gz", while ".cfg" gives an empty name and
  // ".cfg".
  int dot = full.ReverseFind('.');
  if (dot < 0) {
    name = full;
    extension.Empty();
  } else {
    name = full.Left(dot);
    extension = full.Mid(dot);
  }
}

bool CFileFind::MatchesMask(uint32_t attributes) const {
  const Entry* e = Current();
  // One shared bit is enough; a mask of 0 matches nothing.
  return e && (e->attributes & attributes) != 0;
}

bool CFileFind::IsDots() const {
  const Entry* e = Current();
  return e && (e->attributes & kAttrDirectory) && (e->name == "." || e->name == "..");
}

uint32_t CFileFind::GetLength() const {
  const Entry* e = Current();
  // A 5 GiB file reports 1073741824, its size less 4 GiB.
  return e ? uint32_t(e->size & 0xFFFFFFFFu) : 0;
}

// m_strRoot is kept, so GetRoot still names the last folder searched successfully.
void CFileFind::CloseContext() {
  m_entries.clear();
  m_next = 0;
  m_searching = false;
  m_bGotLast = false;
}

// Goes through the virtual CloseContext, so a derived class's override runs here too, except
// during destruction, when this class's own version is used.
void CFileFind::Close() { CloseContext(); }
