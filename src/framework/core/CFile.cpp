// CFile over POSIX descriptors: mode flags to open(2) flags, errno to error causes, status from statx.
#include "framework/core/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "framework/core/Paths.h"
#include "framework/core/TextConversion.h"
#include "framework/core/detail/FileAttributes.h"

namespace {

// The ENOENT mapping in CauseFromErrno needs this answer. "a/b.txt" checks "a", a bare "b.txt"
// checks ".", and "/b.txt" checks "/".
bool ParentIsFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Seconds since 1970 through the run time's local-time conversion; a time
// before 1900 (or one the conversion rejects) is unknown.
int64_t LocalSeconds(int64_t utcSeconds) {
  // Zero already stands for an unknown time, so it passes through unconverted.
  if (utcSeconds == 0) return 0;
  time_t t = time_t(utcSeconds);
  struct tm local;
  if (!localtime_r(&t, &local) || local.tm_year < 0) return 0;
  // With -1, mktime decides from the calendar fields whether daylight saving applies, instead of
  // reusing the answer of localtime_r.
  local.tm_isdst = -1;
  time_t back = mktime(&local);
  return back == time_t(-1) ? 0 : int64_t(back);
}

// The path the system receives: valid UTF-8 with '/' separators, resolved
// ignoring case. Invalid UTF-8 becomes the empty path, which opens nothing.
std::string SystemPath(const char* path) {
  // Null gives the empty path too, so callers need to test only for empty.
  if (!path || !vortan::IsValidUtf8(path)) return {};
  return vortan::ResolvePath(path);
}

}  // namespace

// The parent flag matters for ENOENT alone: a missing "data/x.bmp" gives fileNotFound when "data"
// exists and badPath when it does not. Values without a case of their own end as genericException.
int32_t CFileException::CauseFromErrno(int err, bool pathParentExists) {
  switch (err) {
    case 0:
      return none;
    case ENOENT:
      return pathParentExists ? fileNotFound : badPath;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EXDEV:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
      return accessDenied;
    case ENOEXEC:
    case EBADF:
    case EOVERFLOW:
      return invalidFile;
    case EBUSY:
    case ENOTEMPTY:
      return removeCurrentDir;
    case ESPIPE:
      return badSeek;
    case EIO:
    case ENXIO:
    case ENODEV:
      return hardIO;
    case ETXTBSY:
      return sharingViolation;
    case ENOLCK:
    case EDEADLK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    default:
      return genericException;
  }
}

CFile::CFile() = default;

CFile::~CFile() {
  if (m_hFile >= 0 && m_bCloseOnDelete) Close();
}

uint32_t CFile::GetPosition() const {
  if (m_hFile < 0) return 0;
  // A move of zero bytes only reports the offset. A descriptor that cannot seek answers 0 as well,
  // so 0 does not prove the start of a file.
  off_t pos = lseek(m_hFile, 0, SEEK_CUR);
  return pos < 0 ? 0 : uint32_t(pos);
}

// Keeps what follows the last separator or colon: "/a/b.txt" gives "b.txt", and a path ending in a
// separator gives an empty name.
CString CFile::GetFileName() const {
  CString full = GetFilePath();
  const char* s = full.GetString();
  const char* cut = s;
  for (const char* p = s; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') cut = p + 1;
  int len = int(strlen(cut));
  return CString(cut, len > 255 ? 255 : len);
}

CString CFile::GetFileTitle() const { return CString(); }

CString CFile::GetFilePath() const {
  CFileStatus status;
  // The result can be ignored because GetStatus fills in the name before the steps that can fail.
  GetStatus(status);
  return status.m_szFullName;
}

void CFile::SetFilePath(const char* path) { m_strFileName = path; }

// Only the access bits, modeCreate and modeNoTruncate affect the open; share, inherit and type
// bits are accepted without effect.
bool CFile::Open(const char* path, uint32_t flags, CFileException* error) {
  m_bCloseOnDelete = false;
  m_hFile = -1;
  m_strFileName.Empty();

  std::string given = path ? vortan::NormalizeSeparators(path) : std::string();
  std::optional<std::string> absolute = vortan::AbsolutePath(given);
  // Stored before the open is tried, so after a failure GetFilePath still reports the path asked
  // for.
  m_strFileName = absolute ? absolute->c_str() : given.c_str();

  int oflags = O_CLOEXEC;
  // Handles are not passed on to child processes unless asked: the program
  // starts none that would want them, so both choices close on exec.
  switch (flags & accessMask) {
    case modeRead:
      oflags |= O_RDONLY;
      break;
    case modeWrite:
      oflags |= O_WRONLY;
      break;
    case modeReadWrite:
      oflags |= O_RDWR;
      break;
    default:
      oflags |= O_PATH;  // a handle with no access rights
      break;
  }
  // modeWrite with modeCreate empties an existing file; adding modeNoTruncate keeps its content
  // and still creates a missing one. A no-access handle never creates.
  if ((flags & accessMask) != modeNoAccess && (flags & modeCreate)) {
    oflags |= O_CREAT;
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
  }

  std::string target = SystemPath(path);
  int fd = -1;
  // Reported when the path is rejected and open is never called.
  int err = ENOENT;
  if (!target.empty()) {
    do {
      fd = open(target.c_str(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    // Saved at once, since the later calls (fstat, close, and stat in ParentIsFolder) may
    // overwrite errno. It has meaning only when fd is negative.
    err = errno;
    // Opening a folder for reading succeeds here but not where the data came
    // from, and reads from it would fail later; refuse it at the door.
    if (fd >= 0 && !(oflags & O_PATH)) {
      struct stat st;
      if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        fd = -1;
        err = EISDIR;
      }
    }
  }
  if (fd >= 0) {
    m_hFile = fd;
    m_bCloseOnDelete = true;
    return true;
  }
  if (error) {
    error->m_lOsError = err;
    // An empty target means null or invalid UTF-8, or a path that resolved to nothing; it has no
    // parent worth checking.
    error->m_cause = target.empty() ? CFileException::badPath
                                    : CFileException::CauseFromErrno(err, ParentIsFolder(target));
    error->m_strFileName = path;
  }
  return false;
}

uint32_t CFile::Seek(int32_t offset, uint32_t origin) {
  // The origin indexes kWhence below, whose order must match begin, current, end in SeekPosition;
  // larger values are turned away here.
  if (m_hFile < 0 || origin > end) return kSeekFailed;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = lseek(m_hFile, off_t(offset), kWhence[origin]);
  return pos < 0 ? kSeekFailed : uint32_t(pos);
}

void CFile::SetLength(uint32_t length) {
  // ftruncate leaves the file offset alone, so this Seek is what puts it at the new end:
  // SetLength(100) leaves the position at 100.
  Seek(int32_t(length), begin);
  if (m_hFile >= 0) {
    while (ftruncate(m_hFile, off_t(length)) != 0 && errno == EINTR) {
    }
  }
}

uint32_t CFile::GetLength() const {
  if (m_hFile < 0) return 0;
  // The length is found by moving to the end, so the offset is remembered and put back; otherwise
  // the next Read would start at the end.
  off_t here = lseek(m_hFile, 0, SEEK_CUR);
  off_t endPos = lseek(m_hFile, 0, SEEK_END);
  if (here >= 0) lseek(m_hFile, here, SEEK_SET);
  return endPos < 0 ? 0 : uint32_t(endPos);
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
  if (count == 0) return 0;
  if (m_hFile < 0 || !buffer) return 0;
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  // One read may deliver less than asked, so it repeats until count is reached. End of file and an
  // error both stop the loop, and a short result does not tell which occurred.
  while (done < count) {
    ssize_t r = read(m_hFile, out + done, count - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += uint32_t(r);
  }
  return done;
}

uint32_t CFile::Write(const void* buffer, uint32_t count) {
  if (count == 0) return 0;
  if (m_hFile < 0 || !buffer) return 0;
  const auto* in = static_cast<const char*>(buffer);
  uint32_t done = 0;
  // If 1000 of 4096 bytes are taken at first, the next turn writes the remaining 3096 from in +
  // 1000. A result below count means that writing stopped early.
  while (done < count) {
    ssize_t w = write(m_hFile, in + done, count - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += uint32_t(w);
  }
  return done;
}

// This class buffers nothing, so there is no pending data to throw away and closing is enough.
void CFile::Abort() { Close(); }

void CFile::Flush() {
  if (m_hFile >= 0) fsync(m_hFile);
}

// May be called again on a closed object. The name is cleared too, so GetFilePath is empty
// afterwards.
void CFile::Close() {
  if (m_hFile >= 0) close(m_hFile);
  m_hFile = -1;
  m_bCloseOnDelete = false;
  m_strFileName.Empty();
}

uint32_t CFile::GetBufferPtr(uint32_t, uint32_t, void**, void**) { return 0; }

// Without an open file this still succeeds, giving the name and leaving the other fields at their
// defaults; false means that statx failed.
bool CFile::GetStatus(CFileStatus& status) const {
  status = CFileStatus();
  status.m_szFullName = m_strFileName;
  if (m_hFile < 0) return true;

  bool ok = true;
  struct statx sx;
  // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so times and size are
  // right even if the file has been renamed.
  if (statx(m_hFile, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
    status.m_mtime = LocalSeconds(sx.stx_mtime.tv_sec);
    status.m_atime = LocalSeconds(sx.stx_atime.tv_sec);
    // Not every file system records a creation time; where it is absent, m_ctime stays 0 and takes
    // the modification time below.
    if (sx.stx_mask & STATX_BTIME) status.m_ctime = LocalSeconds(sx.stx_btime.tv_sec);
    status.m_size = uint32_t(sx.stx_size);
  } else {
    ok = false;
  }
  if (status.m_ctime == 0) status.m_ctime = status.m_mtime;
  if (status.m_atime == 0) status.m_atime = status.m_mtime;

  // Attributes are looked up by name, not by descriptor. If the name no longer leads to a file,
  // m_attribute stays 0 and the result is unchanged.
  if (!m_strFileName.IsEmpty()) {
    std::string name = SystemPath(m_strFileName.GetString());
    struct stat st;
    if (!name.empty() && stat(name.c_str(), &st) == 0)
      status.m_attribute = vortan::detail::AttributesOf(st, vortan::detail::BaseName(name));
  }
  return ok;
}

void CFile::Remove(const char* path) {
  std::string target = SystemPath(path);
  // unlink removes a symbolic link itself, not the file it points at.
  if (!target.empty()) unlink(target.c_str());
}
