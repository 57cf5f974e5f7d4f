// Mapped views over file descriptors, the mapped stream object and the folder and file operations.
#include "framework/resources/MappedFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/Wildcard.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/detail/ResourceBridge_local.h"

namespace {

// A zero-length view still answers a valid pointer, so "resident" stays
// "data is not null" for empty resources too.
uint8_t g_emptyView[1];

// Asks the system once, on the first call, and keeps the answer. The value must be the true page
// size, because mmap refuses a file offset that is not a multiple of it.
uint64_t PageSize() {
  static const uint64_t page = [] {
    long p = sysconf(_SC_PAGESIZE);
    return p > 0 ? uint64_t(p) : uint64_t(4096);
  }();
  return page;
}

// Ranges up to this size are read, larger ones mapped (see the README for
// the measurement behind the figure).
constexpr uint64_t kReadLimit = 1024 * 1024;

// pread until every byte is in; false on an error or an early end of file
// (the file shrank since it was opened).
bool ReadFully(int fd, uint8_t* out, size_t length, uint64_t at) {
  // At an early end of file pread answers 0 and leaves errno alone. Clearing it first lets
  // dimmMapView tell that case (errno 0, logged as EIO) from a real read error.
  errno = 0;
  while (length > 0) {
    ssize_t n = pread(fd, out, length, off_t(at));
    // A signal that arrives before any byte was read is no failure; the same range is simply asked
    // for again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    length -= size_t(n);
    at += uint64_t(n);
  }
  return true;
}

// Splits "folder/mask" at its last separator; a bare mask searches ".".
void SplitPattern(const std::string& pattern, std::string& folder, std::string& mask) {
  size_t cut = pattern.find_last_of("/\\");
  if (cut == std::string::npos) {
    folder = ".";
    mask = pattern;
  } else {
    // A separator at index 0 means the root folder; substr(0, 0) would give an empty name that
    // opendir cannot open.
    folder = cut == 0 ? "/" : pattern.substr(0, cut);
    mask = pattern.substr(cut + 1);
  }
}

// Entries of `folder` matching `mask` ("." and ".." included when the mask
// lets them through).
// `resolved`, when given, is a folder ResolvePath already answered; a
// pattern whose folder part is that text is not resolved again (resolving is
// idempotent, and each pass stats every component of a missing folder).
void Search(const std::string& pattern, std::vector<vortan::FolderItem>& out, bool withDots,
            const std::string* resolved = nullptr) {
  std::string folder, mask;
  SplitPattern(pattern, folder, mask);
  if (!resolved || folder != *resolved) folder = vortan::ResolvePath(folder);
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened adds nothing and reports nothing, so callers see it exactly
  // like a folder without matches.
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    bool dots = name == "." || name == "..";
    if (dots && !withDots) continue;
    if (!vortan::WildcardMatch(mask, name)) continue;
    struct stat st;
    vortan::FolderItem item;
    item.name = name;
    // stat follows symbolic links, so a link to a folder counts as a folder. An entry whose stat
    // fails, such as a dangling link, is still listed, with the folder flag and size a new
    // FolderItem starts with.
    if (stat((folder + "/" + name).c_str(), &st) == 0) {
      item.isFolder = S_ISDIR(st.st_mode);
      item.size = uint64_t(st.st_size);
    }
    out.push_back(std::move(item));
  }
  closedir(dir);
}

}  // namespace

bool dimmOpenMappedFile(const char* path, CResFileHandle& out) {
  // Overwrites the record without closing what it held, so a caller reusing a record must call
  // dimmCloseFile first. Every failure below therefore leaves a record that is not open.
  out = CResFileHandle{};
  if (!path || !*path) return false;
  std::string real = vortan::ResolvePath(path);
  int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Opening a folder read-only succeeds on POSIX systems, so the type has to be tested here; pipes
  // and devices are turned away as well, since they have no fixed length to map.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    vortan::LogError("[CreateFileMapping] %s %d\n", real.c_str(), errno ? errno : EISDIR);
    close(fd);
    return false;
  }
  out.fd = fd;
  out.fileLength = uint64_t(st.st_size);
  // The record keeps a bare pointer and `real` ends with this function, hence the interned copy.
  // Base offset and length stay 0, which marks the descriptor as the record's own to close.
  out.name = dimmInternName(real.c_str());
  return true;
}

bool dimmMapView(const CResFileHandle& file, uint32_t offset, uint32_t length, CResView& out) {
  // The old view is forgotten, not released; the caller unmaps it beforehand.
  out = CResView{};
  if (!file.IsOpen()) return false;
  // The bytes the record may hand out: the archive entry's range, or the
  // whole file.
  uint64_t recordStart = file.baseOffset;
  // A record length of 0 stands for everything from the base offset to the end of the file. If the
  // base lies past the end this gives 0 instead of wrapping around, and the next test refuses it.
  uint64_t recordLength = file.length ? file.length : (file.fileLength > recordStart ? file.fileLength - recordStart : 0);
  // The start is compared first, so the subtraction after it cannot wrap below zero.
  if (recordStart > file.fileLength || recordLength > file.fileLength - recordStart) {
    vortan::LogError("[MapViewOfFile] %d: %s: record range outside its file\n", EINVAL, file.name);
    return false;
  }
  // Without the min, an offset past the end would wrap to a huge count. With a 100-byte record and
  // length 0, offset 40 wants 60 bytes, offset 100 wants none, and offset 130 also comes to 0 but
  // is refused just below.
  uint64_t wanted = length ? length : recordLength - std::min<uint64_t>(offset, recordLength);
  if (offset > recordLength || wanted > recordLength - offset) {
    vortan::LogError("[MapViewOfFile] %d: %s: range %u+%llu outside its %llu bytes\n", EINVAL, file.name, offset,
                     (unsigned long long)wanted, (unsigned long long)recordLength);
    return false;
  }
  // The fields of CResView are 32 bits wide, so a larger count would be cut when stored.
  if (wanted > UINT32_MAX) {
    vortan::LogError("[MapViewOfFile] %d: %s: %llu bytes is too large a view\n", EFBIG, file.name,
                     (unsigned long long)wanted);
    return false;
  }
  uint64_t start = recordStart + offset;
  // mmap rejects a length of 0, so an empty range gets the static byte instead. `requested` stays
  // 0, which tells readers that no byte may be touched.
  if (wanted == 0) {
    out.base = g_emptyView;
    return true;
  }
  if (file.memory) {
    // An inflated entry: a private copy behaves like a copy-on-write view.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size_t(wanted)));
    if (!copy) return false;
    // The block is const and held through a shared pointer, so other records may see it; the copy
    // lets a parser write freely. `start` already includes the base offset.
    std::memcpy(copy, file.memory->data() + start, size_t(wanted));
    out.base = copy;
    out.mapped = uint32_t(wanted);
    out.requested = uint32_t(wanted);
    out.heap = true;
    return true;
  }
  if (wanted <= kReadLimit) {
    // Small ranges are read into a heap block: one pread costs less than
    // mapping, faulting in and unmapping a private view, and the bytes are
    // just as private and writable.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size_t(wanted)));
    if (!copy) return false;
    if (!ReadFully(file.fd, copy, size_t(wanted), start)) {
      vortan::LogError("[MapViewOfFile] %d: %s: short read of %llu bytes at %llu\n", errno ? errno : EIO, file.name,
                       (unsigned long long)wanted, (unsigned long long)start);
      std::free(copy);
      return false;
    }
    out.base = copy;
    out.mapped = uint32_t(wanted);
    out.requested = uint32_t(wanted);
    out.heap = true;
    return true;
  }
  uint64_t page = PageSize();
  // The mapping has to begin on a page boundary, so it starts at or before the wanted bytes and
  // `offset` makes up the difference. With 4096-byte pages, 2000000 bytes wanted at 5000 give
  // alignedStart 4096, offset 904 and, in a long enough file, end 2007040.
  uint64_t alignedStart = start / page * page;
  uint64_t end = (start + wanted + page - 1) / page * page;
  if (end > file.fileLength) end = file.fileLength;
  // MAP_PRIVATE is what allows PROT_WRITE on a descriptor opened read-only: a written page becomes
  // this process's own copy and never reaches the file.
  void* p = mmap(nullptr, size_t(end - alignedStart), PROT_READ | PROT_WRITE, MAP_PRIVATE, file.fd, off_t(alignedStart));
  if (p == MAP_FAILED) {
    vortan::LogError("[MapViewOfFile] %d: %s\n", errno, file.name);
    return false;
  }
  out.base = static_cast<uint8_t*>(p);
  out.offset = uint32_t(start - alignedStart);
  out.mapped = uint32_t(end - alignedStart);
  out.requested = uint32_t(wanted);
  return true;
}

bool dimmMapRange(const CResFileHandle& file, uint32_t offset, uint32_t length, CResView& out) {
  // In dimmMapView a length of 0 means "the rest", so only non-zero lengths may be passed on; zero
  // is handled here.
  if (length != 0) return dimmMapView(file, offset, length, out);
  out = CResView{};
  if (!file.IsOpen()) return false;
  uint64_t recordLength = file.length ? file.length : (file.fileLength > file.baseOffset ? file.fileLength - file.baseOffset : 0);
  // An offset equal to the length is accepted: in a 100-byte record, offset 100 gives an empty
  // view and 101 is refused.
  if (offset > recordLength) {
    vortan::LogError("[MapViewOfFile] %d: %s: offset %u outside its %llu bytes\n", EINVAL, file.name, offset,
                     (unsigned long long)recordLength);
    return false;
  }
  out.base = g_emptyView;
  return true;
}

void dimmUnmapView(CResView& view) {
  // The static byte behind empty views came from neither malloc nor mmap, so it must reach neither
  // free nor munmap. Both need the original base, not Data(), which may point inside the first
  // page.
  if (view.base && view.base != g_emptyView) {
    if (view.heap)
      std::free(view.base);
    else
      munmap(view.base, view.mapped);
  }
  // Clearing the view makes a second call do nothing instead of releasing the same memory twice.
  view = CResView{};
}

void dimmCloseFile(CResFileHandle& file) {
  // A shared record borrows the archive's descriptor; closing it here would break the other
  // entries of that archive. Resetting the record also drops its hold on a memory block.
  if (!file.IsShared() && file.fd >= 0) close(file.fd);
  file = CResFileHandle{};
}

// The mapped stream object.

bool CMappedFile::Open(const char* path) {
  // Releases the previous file first, because the calls below overwrite both records without
  // freeing them. An empty file opens successfully and has length 0.
  Close();
  if (!dimmResolveLanguagePath(path, m_file)) return false;
  if (!dimmMapView(m_file, 0, 0, m_view)) {
    dimmCloseFile(m_file);
    return false;
  }
  m_position = 0;
  return true;
}

void CMappedFile::Close() {
  dimmUnmapView(m_view);
  dimmCloseFile(m_file);
  m_position = 0;
}

int CMappedFile::Seek(int32_t offset, int whence) {
  // Unsigned arithmetic: the position is not limited, and wrapping is not
  // undefined behaviour.
  uint32_t base = whence == 1 ? uint32_t(m_position) : whence == 2 ? m_view.requested : 0;
  m_position = int32_t(base + uint32_t(offset));
  return 0;
}

int32_t CMappedFile::Read(void* buffer, int32_t bytes) {
  // The position may be negative or past the end after a Seek, so both are tested before the
  // subtraction below, which would otherwise wrap.
  if (bytes < 1 || !buffer || m_position < 0 || uint32_t(m_position) >= m_view.requested) return 0;
  uint32_t n = std::min<uint32_t>(uint32_t(bytes), m_view.requested - uint32_t(m_position));
  std::memcpy(buffer, m_view.Data() + m_position, n);
  m_position += int32_t(n);
  return int32_t(n);
}

// Unlike fgets it never signals the end with null: at the end, or at a negative position, the
// buffer holds an empty string. A line longer than size - 1 bytes continues with the next call.
char* CMappedFile::ReadLine(char* buffer, int size) {
  if (!buffer || size < 1) return buffer;
  int n = 0;
  if (m_position >= 0) {
    const uint8_t* data = m_view.Data();
    uint32_t pos = uint32_t(m_position);
    while (n < size - 1 && pos < m_view.requested) {
      char c = char(data[pos++]);
      buffer[n++] = c;
      if (c == '\n') break;
    }
  }
  buffer[n] = 0;
  m_position += n;
  return buffer;
}

// The caller owns the stream and gives it back through dimmStreamClose, whose delete releases view
// and file.
CMappedFile* dimmStreamOpen(const char* path) {
  CMappedFile* f = new CMappedFile;
  if (!f->Open(path)) {
    delete f;
    return nullptr;
  }
  return f;
}

int dimmStreamClose(CMappedFile* stream) {
  delete stream;
  return 0;
}

int64_t dimmStreamRead(void* buffer, int64_t size, int64_t count, CMappedFile* stream) {
  // The factor below 1 is itself the answer, size being tested first: size 4 with count -2 gives
  // -2.
  if (size < 1 || count < 1) return size < 1 ? size : count;
  // Dividing keeps the test itself from overflowing and ensures the product fits the int32_t cast.
  // The result counts bytes, not items as fread does.
  if (!stream || size > INT32_MAX / count) return 0;
  return stream->Read(buffer, int32_t(size * count));
}

int MemFileSeek(CMappedFile* stream, int32_t offset, int whence) { return stream ? stream->Seek(offset, whence) : 0; }
int32_t dimmStreamTell(CMappedFile* stream) { return stream ? stream->GetPosition() : 0; }
char* dimmStreamReadLine(char* buffer, int size, CMappedFile* stream) {
  if (!stream) {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }
  return stream->ReadLine(buffer, size);
}

// Folder and file operations.

bool dimmCreateDirectories(const char* path) { return vortan::CreateDirectories(dimmResolvePath(path ? path : "")); }

bool dimmDeleteFile(const char* path) {
  std::string real = dimmResolvedPath(path);
  struct stat st;
  if (stat(real.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) chmod(real.c_str(), st.st_mode | S_IWUSR);
  if (unlink(real.c_str()) == 0) return true;
  // errno is still the one unlink set. Counting a missing file as deleted lets dimmDeleteFolder
  // carry on when a listed file has vanished meanwhile.
  return errno == ENOENT;
}

bool dimmFolderHasFiles(const char* pattern) {
  std::vector<vortan::FolderItem> items;
  Search(dimmResolvedPath(pattern), items, false);
  for (const auto& i : items)
    if (!i.isFolder) return true;
  return false;
}

bool dimmFolderHasSubfolders(const char* pattern) {
  std::vector<vortan::FolderItem> items;
  Search(dimmResolvedPath(pattern), items, true);
  for (const auto& i : items)
    if (i.isFolder) return true;
  return false;
}

bool dimmDeleteFolder(const char* path) {
  std::string real = dimmResolvedPath(path);
  std::vector<vortan::FolderItem> items;
  Search(real + "/*.*", items, false);
  for (const auto& i : items) {
    if (i.isFolder) continue;
    if (!dimmDeleteFile((real + "/" + i.name).c_str())) return false;
  }
  // rmdir removes only an empty folder, so a skipped sub-folder, or a file the mask did not match,
  // makes this answer false. The files deleted by then stay deleted.
  return rmdir(real.c_str()) == 0;
}

// The calls the sources and zip code reach this file through.

bool vortan::OpenArchiveFile(const char* resolvedPath, ArchiveFile& out) { return dimmOpenMappedFile(resolvedPath, out); }
uint64_t vortan::ArchiveFileLength(const ArchiveFile& file) { return file.fileLength; }
void vortan::CloseArchiveFile(ArchiveFile& file) { dimmCloseFile(file); }

bool vortan::ReadArchiveBytes(const ArchiveFile& file, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
  out.clear();
  // Offsets count from the start of the file or memory block; the record's base offset is not
  // added. The range test comes before the sums and the allocation that rely on it.
  if (!file.IsOpen() || !RangeInside64(offset, size, file.fileLength) || size > SIZE_MAX) return false;
  if (file.memory) {
    out.assign(file.memory->begin() + long(offset), file.memory->begin() + long(offset + size));
    return true;
  }
  out.resize(size_t(size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(file.fd, out.data() + done, out.size() - done, off_t(offset + done));
    // 0 means the file ended early. The partly filled buffer is emptied, so `out` holds either the
    // full range or nothing.
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      out.clear();
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool vortan::CreateDirectories(const char* path) {
  if (!path || !*path) return false;
  std::string work = NormalizeSeparators(path);
  // Existing components are matched ignoring case, so the data's own
  // spelling of a folder finds the folder that is already there.
  work = ResolvePath(work);
  // Trying mkdir first and looking only on EEXIST also copes with a folder another process creates
  // at the same moment. A plain file of that name is a failure.
  auto makeOne = [](const std::string& p) {
    if (mkdir(p.c_str(), 0755) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  // Starting at 1 skips a leading '/', and doubled separators are passed over: "/a//b/c" makes
  // "/a", then "/a//b", and the last line makes the whole path.
  for (size_t i = 1; i < work.size(); ++i)
    if (work[i] == '/' && work[i - 1] != '/' && !makeOne(work.substr(0, i))) return false;
  while (work.size() > 1 && work.back() == '/') work.pop_back();
  return makeOne(work);
}

void vortan::ListFolder(const char* pattern, std::vector<FolderItem>& out) {
  out.clear();
  Search(NormalizeSeparators(pattern ? pattern : ""), out, false);
}

void vortan::ListResolvedFolder(const std::string& resolvedFolder, const std::string& pattern,
                                std::vector<FolderItem>& out) {
  out.clear();
  Search(NormalizeSeparators(pattern), out, false, &resolvedFolder);
}

bool vortan::ReadWholeFile(const char* path, std::vector<uint8_t>& out) {
  out.clear();
  CResFileHandle f;
  if (!dimmOpenMappedFile(path, f)) return false;
  bool ok = ReadArchiveBytes(f, 0, f.fileLength, out);
  dimmCloseFile(f);
  return ok;
}

bool vortan::AppendKeyFile(const uint8_t* bytes, size_t length) {
  // The key parser takes a 32-bit length; a larger one would be cut by the cast, so it is refused.
  if (length > UINT32_MAX) return false;
  return dimmAppendKeyFile(bytes, uint32_t(length));
}
