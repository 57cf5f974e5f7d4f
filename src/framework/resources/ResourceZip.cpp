// Zip archives through minizip: mounting with the entry table, look-ups, unpacking and packing.
#include "framework/resources/ResourceZip.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Log.h"
#include "framework/core/ReplacingFile.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/detail/ResourceBridge_local.h"
#include "framework/resources/detail/ZipWalk_local.h"

namespace {

// Entries longer than this are skipped while mounting; unpacking reads names
// up to 256 bytes.
constexpr size_t kMaxMountName = 4095;
constexpr size_t kMaxUnzipName = 256;
// No entry is inflated beyond this; larger ones are refused.
constexpr uint64_t kMaxInflated = 512u << 20;

struct Archive {
  const char* name;
  vortan::ArchiveFile file;
};

struct ZipState {
  std::vector<Archive> archives;
  std::vector<CArchiveEntry> entries;
  // Parallel to entries: the object each was registered as, for rescans,
  // valid while the resource table's generation is resourcesGeneration.
  std::vector<CResource*> resources;
  uint64_t resourcesGeneration = 0;
  std::string title;
};

// Never destroyed: the tables outlive every static object that may still
// tear the resource manager down at exit.
ZipState& State() {
  static ZipState* s = new ZipState;
  return *s;
}

// The run's name pool: a name it holds already costs no allocation.
const char* Intern(std::string_view text) { return dimmInternName(text.data(), int(text.size())); }

int CompareNoCase(const char* a, const char* b) {
  if (a == b) return 0;  // interned texts: one pointer, one text
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = ca - 'A' + 'a';
    if (cb >= 'A' && cb <= 'Z') cb = cb - 'A' + 'a';
    if (ca != cb || ca == 0) return int(ca) - int(cb);
  }
}

// Splits "folder/name.ext" at its last '/' and last '.'; false when the last
// '.' is missing or is the name's first character (folder part included).
bool SplitEntryName(std::string_view path, std::string_view& folder, std::string_view& name,
                    std::string_view& ext) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && slash > dot) return false;
  folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  name = path.substr(nameStart, dot - nameStart);
  ext = path.substr(dot + 1);
  return true;
}

int CompareEntry(const CArchiveEntry& a, const char* folder, const char* name, const char* ext) {
  int c = CompareNoCase(a.folder, folder);
  if (c == 0) c = CompareNoCase(a.name, name);
  if (c == 0) c = CompareNoCase(a.extension, ext);
  return c;
}

std::string RemoveAll(std::string text, std::string_view what) {
  for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
  return text;
}

// The path as the table keeps it ("assets/" taken out), split at its last
// '/' and '.'; false (with a warning for offsets past 4 GB) when the entry
// is not kept.
bool CheckEntry(std::string& entryName, uint64_t dataOffset, uint64_t storedSize, uint64_t size, const char* file,
                std::string_view& folder, std::string_view& name, std::string_view& ext) {
  if (entryName.find("assets/") != std::string::npos) entryName = RemoveAll(std::move(entryName), "assets/");
  if (!SplitEntryName(entryName, folder, name, ext)) return false;
  if (dataOffset > UINT32_MAX || storedSize > UINT32_MAX || size > UINT32_MAX) {
    vortan::LogWarn("%s: entry %s lies beyond 4 GB, skipped\n", file, entryName.c_str());
    return false;
  }
  return true;
}

// The folder text of an entry: a BIF of a "dlc" archive lies under the
// archive's title.
bool UnderTitle(std::string_view ext) {
  const std::string& title = State().title;
  return ext == "bif" && !title.empty() && title.find("dlc") != std::string::npos;
}
std::string TitledFolder(std::string_view folder) { return State().title + "/" + std::string(folder); }

// Walks the central directory through minizip; every entry's data offset is
// taken from the position minizip reaches after checking the entry's local
// header. The same walk notes where the first entry named "mod.key" (any
// case) is, so the key is found without a second walk of the directory.
// The mount reads plain archives itself (PlainWalk below, the same answers
// at a fraction of the cost); this walk takes the rest and is the reference
// the tests and the fuzz target hold the other to.
bool CollectEntries(unzFile zip, int32_t archiveIndex, const char* file, std::vector<CArchiveEntry>& out,
                    bool& hasKey, unz64_file_pos& keyAt) {
  std::vector<char> nameBuf(kMaxMountName + 2);
  std::string entryName;
  hasKey = false;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nameBuf.data(), uLong(nameBuf.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      vortan::LogWarn("%s: unreadable central directory entry, archive refused\n", file);
      return false;
    }
    if (!hasKey && strcasecmp(nameBuf.data(), "mod.key") == 0 && unzGetFilePos64(zip, &keyAt) == UNZ_OK) hasKey = true;
    if (info.size_filename > kMaxMountName) continue;
    entryName.assign(nameBuf.data(), info.size_filename);
    if (info.flag & 1) {
      vortan::LogWarn("%s: encrypted entry %s skipped\n", file, entryName.c_str());
      continue;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
      vortan::LogWarn("%s: entry %s uses compression method %lu, skipped\n", file, entryName.c_str(),
                      info.compression_method);
      continue;
    }
    entryName = RemoveAll(std::move(entryName), "assets/");
    std::string_view folder, name, ext;
    if (!SplitEntryName(entryName, folder, name, ext)) continue;
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) {
      vortan::LogWarn("%s: entry %s has a bad local header, skipped\n", file, entryName.c_str());
      continue;
    }
    ZPOS64_T dataOffset = unzGetCurrentFileZStreamPos64(zip);
    unzCloseCurrentFile(zip);
    if (!CheckEntry(entryName, dataOffset, info.compressed_size, info.uncompressed_size, file, folder, name, ext))
      continue;
    out.push_back(CArchiveEntry{archiveIndex, UnderTitle(ext) ? Intern(TitledFolder(folder)) : Intern(folder),
                                Intern(name), Intern(ext), uint32_t(dataOffset), uint32_t(info.compressed_size),
                                uint32_t(info.uncompressed_size), uint32_t(info.crc),
                                uint16_t(info.compression_method)});
  }
  return true;
}

// Reads the current entry of an open zip whole; false on any error (the
// checksum included).
bool ReadCurrent(unzFile zip, uint64_t size, std::vector<uint8_t>& out) {
  if (size > kMaxInflated) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  out.assign(size_t(size), 0);
  size_t got = 0;
  bool ok = true;
  while (got < out.size()) {
    unsigned chunk = unsigned(std::min<size_t>(out.size() - got, 1u << 30));
    int n = unzReadCurrentFile(zip, out.data() + got, chunk);
    if (n <= 0) {
      ok = false;
      break;
    }
    got += size_t(n);
  }
  if (ok) {
    // Data beyond the announced size means the directory lied.
    uint8_t probe;
    if (unzReadCurrentFile(zip, &probe, 1) != 0) ok = false;
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  return ok;
}

// True when an entry name read from an archive stays inside the target
// folder: no absolute name, no drive, no '\', no "." or ".." component.
bool SafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part == ".." || part == ".") return false;
    if (part.empty() && end != name.size()) return false;  // "a//b"
    start = end + 1;
  }
  return true;
}

// The zip reader works over the archive file mapped whole: its many small
// seeks and reads of directory entries and local headers then cost no system
// call each. The descriptor stays open for the mount's own reads of the
// local headers (LocalHeaders below).
struct MappedZip {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t pos = 0;
  int fd = -1;

  MappedZip() = default;
  MappedZip(const MappedZip&) = delete;
  MappedZip& operator=(const MappedZip&) = delete;

  bool Map(const char* path) {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data = static_cast<const uint8_t*>(p);
        size = uint64_t(st.st_size);
      }
    }
    if (!data) {
      ::close(fd);
      fd = -1;
    }
    return data != nullptr;
  }
  ~MappedZip() {
    if (data) ::munmap(const_cast<uint8_t*>(data), size_t(size));
    if (fd >= 0) ::close(fd);
  }
};

// The fixed parts of the local headers, read with pread into one small
// buffer that stays in cache, a run of nearby headers per read. Local
// headers lie one in front of each entry's data, spread over the whole file;
// touching them through the mapping faults in, and later unmaps, a page per
// header or two, which costs as much as reading the whole file. Measured at
// 10,000 entries of 2 KB with cold caches: mapped headers 2.75 ms, these
// reads 2.66 ms, the file read whole 2.95 ms; in the whole mount and scan
// (bench/resources2) these reads gave 1.9 times the whole-file read against
// 2.0 through the mapping (medians of three runs). A read spans
// the following headers while they come in file order, the gap to each is
// small and the buffer holds them; a header far from the last is a read of
// its own, so an archive of large entries reads little more than its
// headers. A header the read does not deliver (the file shrank) is taken
// from the mapping, as before.
class LocalHeaders {
 public:
  static constexpr size_t kFixed = 30;

  LocalHeaders(const MappedZip& z) : m_zip(z), m_buffer(kWindow) {}

  // The kFixed bytes of the header at offsets[k], which the caller has
  // checked to lie inside the file; the offsets after it steer how far one
  // read reaches.
  const uint8_t* At(const uint64_t* offsets, size_t count, size_t k) {
    const uint64_t at = offsets[k];
    if (at >= m_start && at + kFixed <= m_start + m_length) return m_buffer.data() + (at - m_start);
    uint64_t end = at + kFixed;
    for (size_t j = k + 1; j < count; ++j) {
      const uint64_t next = offsets[j];
      if (next < end - kFixed || next > m_zip.size || m_zip.size - next < kFixed) break;
      if ((next > end && next - end > kGap) || next + kFixed - at > kWindow) break;
      end = std::max(end, next + kFixed);
    }
    const ssize_t got = m_zip.fd >= 0 ? ::pread(m_zip.fd, m_buffer.data(), size_t(end - at), off_t(at)) : -1;
    if (got < ssize_t(kFixed)) {
      m_length = 0;
      return m_zip.data + at;
    }
    m_start = at;
    m_length = uint64_t(got);
    return m_buffer.data();
  }

 private:
  // Below malloc's mapping threshold, so the block is reused from mount to
  // mount; copying a gap of up to kGap bytes costs about what a read call
  // does.
  static constexpr size_t kWindow = 64 * 1024;
  static constexpr uint64_t kGap = 8 * 1024;
  const MappedZip& m_zip;
  std::vector<uint8_t> m_buffer;
  uint64_t m_start = 0, m_length = 0;
};

voidpf ZCALLBACK MzOpen(voidpf opaque, const void*, int mode) {
  auto* z = static_cast<MappedZip*>(opaque);
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !z->data) return nullptr;
  z->pos = 0;
  return z;
}
uLong ZCALLBACK MzRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* z = static_cast<MappedZip*>(stream);
  uint64_t n = z->pos < z->size ? std::min<uint64_t>(size, z->size - z->pos) : 0;
  if (n) std::memcpy(buf, z->data + z->pos, size_t(n));
  z->pos += n;
  return uLong(n);
}
uLong ZCALLBACK MzWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK MzTell(voidpf, voidpf stream) { return static_cast<MappedZip*>(stream)->pos; }
long ZCALLBACK MzSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* z = static_cast<MappedZip*>(stream);
  uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? z->pos : z->size;
  if (offset > z->size || base > z->size - offset) return -1;
  z->pos = base + offset;
  return 0;
}
int ZCALLBACK MzClose(voidpf, voidpf) { return 0; }
int ZCALLBACK MzError(voidpf, voidpf) { return 0; }

// Opens the zip reader over `mapped`, which must outlive it.
unzFile OpenMappedZip(const std::string& path, MappedZip& mapped) {
  if (!mapped.Map(path.c_str())) return nullptr;
  zlib_filefunc64_def funcs{MzOpen, MzRead, MzWrite, MzTell, MzSeek, MzClose, MzError, &mapped};
  return unzOpen2_64(path.c_str(), &funcs);
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; }

enum class Walk { kDone, kRefused, kNotPlain };

// The central directory read straight from the mapped file, entry by entry
// as minizip reads it (the same refusals, the same data offsets), without its
// per-entry calls, copies and buffers. It takes only plain archives: no
// zip64 record anywhere minizip would look for one, an end record whose
// directory and entry count agree with what minizip read, no field that
// would need a zip64 extension. Anything else is kNotPlain, before anything
// was logged or kept, and the minizip walk takes the archive.
Walk PlainWalk(const MappedZip& z, unzFile zip, int32_t archiveIndex, const char* file,
               std::vector<CArchiveEntry>& out, bool& hasKey, unz64_file_pos& keyAt) {
  const uint8_t* d = z.data;
  const uint64_t size = z.size;
  if (size < 22) return Walk::kNotPlain;
  // minizip looks for both records in the last 65535 bytes and takes the
  // last end record there.
  const uint64_t lowest = size - std::min<uint64_t>(0xffff, size);
  uint64_t end = 0;
  for (uint64_t p = size - 4 + 1; p-- > lowest;) {
    if (d[p] != 'P' || d[p + 1] != 'K') continue;
    const uint32_t sig = U32(d + p);
    if (sig == 0x07064b50u) return Walk::kNotPlain;
    if (sig == 0x06054b50u && end == 0) end = p;
  }
  if (end == 0 || size - end < 22) return Walk::kNotPlain;
  const uint16_t entries = U16(d + end + 8);
  const uint64_t cdSize = U32(d + end + 12), cdOffset = U32(d + end + 16);
  if (U16(d + end + 4) != 0 || U16(d + end + 6) != 0 || U16(d + end + 10) != entries || end < cdOffset + cdSize)
    return Walk::kNotPlain;
  const uint64_t before = end - (cdOffset + cdSize);
  unz_global_info64 global{};
  unz64_file_pos first{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry != entries ||
      unzGoToFirstFile(zip) != UNZ_OK || unzGetFilePos64(zip, &first) != UNZ_OK ||
      first.pos_in_zip_directory != cdOffset || first.num_of_file != 0)
    return Walk::kNotPlain;

  // The extra field's records are walked as minizip walks them: each record
  // header read, every record but a zip64 one passed over (a zip64 record is
  // read only for fields at their maximum, which never come here). A seek
  // past the end fails the entry; a field read there does not fail in
  // minizip (its end-of-file code equals its success code) but gives values
  // of its own making, so such an archive is left to minizip.
  enum class Extra { kRead, kFailed, kPastEnd };
  auto readExtra = [&](uint64_t at, uint16_t extra) {
    for (uint32_t acc = 0; acc < extra;) {
      if (at > size || size - at < 4) return Extra::kPastEnd;
      const uint16_t id = U16(d + at), length = U16(d + at + 2);
      at += 4;
      if (id != 1) {
        if (length > size - at) return Extra::kFailed;
        at += length;
      }
      acc += 4u + length;
    }
    return Extra::kRead;
  };
  struct Record {
    uint64_t at;  // in the file
    uint64_t pos;  // in the directory, as minizip counts
  };
  std::vector<Record> records;
  records.reserve(entries);
  bool refused = false;
  uint64_t pos = cdOffset;
  for (uint64_t num = 0;; ++num) {
    const uint64_t at = pos + before;
    // The step to the entry reads its fixed part and its extra field.
    if (at <= size && size - at < 46) return Walk::kNotPlain;  // fields read past the end
    bool stepped = at <= size && U32(d + at) == 0x02014b50u;
    uint16_t n = 0, extra = 0, comment = 0;
    if (stepped) {
      if (U32(d + at + 20) == UINT32_MAX || U32(d + at + 24) == UINT32_MAX || U32(d + at + 42) == UINT32_MAX)
        return Walk::kNotPlain;
      n = U16(d + at + 28);
      extra = U16(d + at + 30);
      comment = U16(d + at + 32);
      const uint64_t name = at + 46;
      if (extra != 0 && n > size - name) {
        stepped = false;
      } else if (extra != 0) {
        const Extra e = readExtra(name + n, extra);
        if (e == Extra::kPastEnd) return Walk::kNotPlain;
        stepped = e == Extra::kRead;
      }
      // A local header that is there but cut short would be read past the
      // end as well.
      const uint64_t local = uint64_t(U32(d + at + 42)) + before;
      if (stepped && local <= size && size - local < 30) return Walk::kNotPlain;
    }
    if (!stepped) {
      if (num == 0) return Walk::kNotPlain;  // minizip stepped onto it: not ours to judge
      break;
    }
    // The information call then reads the name into its buffer as well.
    const uint64_t name = at + 46;
    const uint64_t read = std::min<uint64_t>(n, kMaxMountName + 2);
    if (read > size - name) {
      refused = true;
      break;
    }
    records.push_back({at, pos});
    if (entries != 0xffff && num + 1 == entries) break;
    pos += 46u + n + extra + comment;
  }

  // The entries kept, in order; their names are interned together at the
  // end (the pool's misses overlap), the rest is logged as it is found. The
  // texts are views into the mapped directory; a path that had "assets/"
  // taken out lies in `rewritten`, where it does not move.
  struct Kept {
    std::string_view folder, name, ext;
    uint64_t dataOffset;
    const uint8_t* central;
  };
  std::vector<Kept> kept;
  kept.reserve(records.size());
  std::deque<std::string> rewritten;
  std::vector<uint64_t> locals(records.size());
  for (size_t k = 0; k < records.size(); ++k) locals[k] = uint64_t(U32(d + records[k].at + 42)) + before;
  LocalHeaders headers(z);
  for (size_t k = 0; k < records.size(); ++k) {
    const uint8_t* c = d + records[k].at;
    const uint16_t flag = U16(c + 8), method = U16(c + 10), n = U16(c + 28);
    const uint32_t crc = U32(c + 16), stored = U32(c + 20), length = U32(c + 24), local = U32(c + 42);
    const char* name = reinterpret_cast<const char*>(c + 46);
    // The name read as a C string: exactly "mod.key" up to its first zero
    // byte, in any case (a zero among the first seven bytes fails the
    // comparison itself).
    if (!hasKey && (n == 7 || (n > 7 && name[7] == 0)) && strncasecmp(name, "mod.key", 7) == 0) {
      hasKey = true;
      keyAt.pos_in_zip_directory = records[k].pos;
      keyAt.num_of_file = k;
    }
    if (n > kMaxMountName) continue;
    std::string_view path(name, n);
    if (flag & 1) {
      vortan::LogWarn("%s: encrypted entry %s skipped\n", file, std::string(path).c_str());
      continue;
    }
    if (method != 0 && method != Z_DEFLATED) {
      vortan::LogWarn("%s: entry %s uses compression method %lu, skipped\n", file, std::string(path).c_str(),
                      static_cast<unsigned long>(method));
      continue;
    }
    if (path.find("assets/") != std::string_view::npos) {
      rewritten.push_back(RemoveAll(std::string(path), "assets/"));
      path = rewritten.back();
    }
    std::string_view folder, base, ext;
    if (!SplitEntryName(path, folder, base, ext)) continue;
    // The local header, checked as minizip checks it before it reads.
    const uint64_t l = uint64_t(local) + before;
    const uint8_t* h = l <= size && size - l >= 30 ? headers.At(locals.data(), locals.size(), k) : nullptr;
    const bool coherent =
        h && U32(h) == 0x04034b50u && U16(h + 8) == method &&
        ((U16(h + 6) & 8) || (U32(h + 14) == crc && (U32(h + 18) == UINT32_MAX || U32(h + 18) == stored) &&
                              (U32(h + 22) == UINT32_MAX || U32(h + 22) == length))) &&
        U16(h + 26) == n;
    if (!coherent) {
      vortan::LogWarn("%s: entry %s has a bad local header, skipped\n", file, std::string(path).c_str());
      continue;
    }
    const uint64_t dataOffset = uint64_t(local) + 30 + U16(h + 26) + U16(h + 28) + before;
    // Sizes are 32-bit fields here; only the offset can lie beyond 4 GB.
    if (dataOffset > UINT32_MAX) {
      vortan::LogWarn("%s: entry %s lies beyond 4 GB, skipped\n", file, std::string(path).c_str());
      continue;
    }
    kept.push_back(Kept{folder, base, ext, dataOffset, c});
  }
  // Folders and extensions repeat from entry to entry: only a change is
  // interned; names go through the pool in one batch.
  std::vector<std::string_view> names(kept.size());
  for (size_t k = 0; k < kept.size(); ++k) names[k] = kept[k].name;
  std::vector<const char*> interned(kept.size());
  dimmInternNameList(names.data(), names.size(), interned.data());
  std::string_view lastFolder, lastExt;
  const char* folderName = nullptr;
  const char* extName = nullptr;
  out.reserve(out.size() + kept.size());
  for (size_t k = 0; k < kept.size(); ++k) {
    const Kept& e = kept[k];
    const char* folder = nullptr;
    if (UnderTitle(e.ext)) {
      folder = Intern(TitledFolder(e.folder));
    } else {
      if (!folderName || e.folder != lastFolder) folderName = Intern(e.folder), lastFolder = e.folder;
      folder = folderName;
    }
    if (!extName || e.ext != lastExt) extName = Intern(e.ext), lastExt = e.ext;
    out.push_back(CArchiveEntry{archiveIndex, folder, interned[k], extName, uint32_t(e.dataOffset),
                                U32(e.central + 20), U32(e.central + 24), U32(e.central + 16), U16(e.central + 10)});
  }
  if (refused) {
    vortan::LogWarn("%s: unreadable central directory entry, archive refused\n", file);
    return Walk::kRefused;
  }
  return Walk::kDone;
}

// Through a temporary file beside it: an unpacked file that replaces one
// of a save is read back before it does, and a failure keeps the old one.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  vortan::ReplacingFile out;
  if (!out.Open(path, 0644)) return false;
  if (!bytes.empty() && !out.Write(bytes.data(), bytes.size())) return false;
  return out.Commit();
}

}  // namespace

vortan::detail::ZipListing vortan::detail::ListZipEntries(const char* resolvedPath, int32_t index, bool allowOwnWalk) {
  ZipListing out;
  MappedZip mapped;
  unzFile zip = OpenMappedZip(resolvedPath, mapped);
  if (!zip) return out;
  out.opened = true;
  unz64_file_pos keyAt{};
  const Walk walk = allowOwnWalk ? PlainWalk(mapped, zip, index, resolvedPath, out.entries, out.hasKey, keyAt)
                                 : Walk::kNotPlain;
  out.ownWalk = walk != Walk::kNotPlain;
  out.listed = walk == Walk::kNotPlain ? CollectEntries(zip, index, resolvedPath, out.entries, out.hasKey, keyAt)
                                       : walk == Walk::kDone;
  out.keyPos = keyAt.pos_in_zip_directory;
  out.keyNum = keyAt.num_of_file;
  unzClose(zip);
  return out;
}

void dimmMountArchive(const char* path, const char* fileName, bool setTitle) {
  ZipState& s = State();
  if (!path || !fileName) return;
  if (setTitle) {
    std::string_view f(fileName);
    s.title = std::string(f.substr(0, f.find('.')));
  }
  std::string resolved = vortan::ResolvePath(dimmResolvePath(path));
  MappedZip mapped;
  unzFile zip = OpenMappedZip(resolved, mapped);
  if (!zip) return;
  std::vector<CArchiveEntry> found;
  int32_t index = int32_t(s.archives.size());
  bool hasKey = false;
  unz64_file_pos keyAt{};
  const Walk walk = PlainWalk(mapped, zip, index, resolved.c_str(), found, hasKey, keyAt);
  const bool listed =
      walk == Walk::kNotPlain ? CollectEntries(zip, index, resolved.c_str(), found, hasKey, keyAt) : walk == Walk::kDone;
  if (!listed) {
    unzClose(zip);
    return;
  }
  const char* name = Intern(fileName);
  vortan::LogInfo("mounting archive: %s\n", name);
  vortan::ArchiveFile file;
  if (!vortan::OpenArchiveFile(resolved.c_str(), file)) {
    // The entries name this archive's index; without its record they would
    // point at whichever archive is mounted next, so they are dropped.
    vortan::LogWarn("%s: archive file cannot be opened, its %zu entries are dropped\n", resolved.c_str(),
                    found.size());
    unzClose(zip);
    return;
  }
  uint64_t length = vortan::ArchiveFileLength(file);
  size_t kept = 0;
  for (CArchiveEntry& e : found) {
    if (!vortan::RangeInside64(e.dataOffset, e.storedSize, length)) {
      vortan::LogWarn("%s: entry %s/%s.%s runs past the end of the file, skipped\n", resolved.c_str(), e.folder,
                      e.name, e.extension);
      continue;
    }
    found[kept++] = e;
  }
  found.resize(kept);

  if (hasKey && unzGoToFilePos64(zip, &keyAt) == UNZ_OK) {
    unz_file_info64 info;
    std::vector<uint8_t> key;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        ReadCurrent(zip, info.uncompressed_size, key) && !key.empty()) {
      vortan::AppendKeyFile(key.data(), key.size());
    } else {
      vortan::LogWarn("%s: mod.key cannot be read, skipped\n", resolved.c_str());
    }
  }
  s.entries.insert(s.entries.end(), found.begin(), found.end());
  s.archives.push_back(Archive{name, std::move(file)});
  unzClose(zip);
}

const char* dimmGetArchiveTitle() { return State().title.c_str(); }

namespace {

// The first eight bytes of a text, folded as CompareNoCase folds them and
// packed big-endian (a shorter text zero-padded): two keys order as the two
// texts' first eight bytes do, a text ending first sorting first.
uint64_t FoldedPrefix(const char* text) {
  uint64_t key = 0;
  int k = 0;
  for (; k < 8 && text[k]; ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    key = key << 8 | c;
  }
  return k == 0 ? 0 : key << (8 * (8 - k));  // an empty name: no shift by 64
}

// Ranks of the distinct texts among `texts` (interned pointers) in
// CompareNoCase order, texts equal but for case sharing their rank; the
// answer is parallel to `texts`. Folders and extensions repeat from entry to
// entry, so few distinct texts are compared.
std::vector<uint32_t> TextRanks(const std::vector<const char*>& texts) {
  std::vector<const char*> distinct;
  for (const char* t : texts)
    if (distinct.empty() || distinct.back() != t) distinct.push_back(t);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::vector<const char*> ordered(distinct);
  std::sort(ordered.begin(), ordered.end(), [](const char* a, const char* b) { return CompareNoCase(a, b) < 0; });
  // rankOf[i]: the rank of distinct[i].
  std::vector<uint32_t> rankOf(distinct.size());
  uint32_t rank = 0;
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (i > 0 && CompareNoCase(ordered[i - 1], ordered[i]) != 0) ++rank;
    rankOf[size_t(std::lower_bound(distinct.begin(), distinct.end(), ordered[i]) - distinct.begin())] = rank;
  }
  std::vector<uint32_t> out(texts.size());
  const char* last = nullptr;
  uint32_t lastRank = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] != last || i == 0) {
      last = texts[i];
      lastRank = rankOf[size_t(std::lower_bound(distinct.begin(), distinct.end(), last) - distinct.begin())];
    }
    out[i] = lastRank;
  }
  return out;
}

}  // namespace

// The table is ordered by (folder, name, extension), each case-insensitive,
// entries that compare equal keeping their order. Comparing the texts
// themselves made up most of the mount's sort (a dozen comparisons per
// entry, each a walk of two texts), so each entry gets a key of integers
// that orders the same way: the ranks of its folder and extension among the
// distinct folders and extensions, and its name's first eight folded bytes
// (resource names have no more). The keys are sorted by their bytes, least
// significant first, each pass a stable counting sort and passes whose byte
// never varies left out; only a run of entries whose folder and name prefix
// tie while one of the names is longer is then ordered by the whole texts.
void dimmSortArchiveEntries() {
  auto& entries = State().entries;
  const size_t n = entries.size();
  if (n < 2) return;
  std::vector<const char*> texts(n);
  for (size_t i = 0; i < n; ++i) texts[i] = entries[i].folder;
  const std::vector<uint32_t> folderRank = TextRanks(texts);
  for (size_t i = 0; i < n; ++i) texts[i] = entries[i].extension;
  const std::vector<uint32_t> extRank = TextRanks(texts);
  std::vector<uint64_t> prefix(n);
  std::vector<uint8_t> longName(n);
  bool anyLong = false;
  for (size_t i = 0; i < n; ++i) {
    prefix[i] = FoldedPrefix(entries[i].name);
    longName[i] = strnlen(entries[i].name, 9) > 8;
    anyLong = anyLong || longName[i];
  }
  const auto less = [&](uint32_t a, uint32_t b) {
    if (folderRank[a] != folderRank[b]) return folderRank[a] < folderRank[b];
    if (prefix[a] != prefix[b]) return prefix[a] < prefix[b];
    if (longName[a] || longName[b]) {
      const int c = CompareNoCase(entries[a].name, entries[b].name);
      if (c != 0) return c < 0;
    }
    return extRank[a] < extRank[b];
  };
  // Packers mostly write a folder's entries in order: one pass finds that.
  bool sorted = true;
  for (uint32_t i = 1; i < n && sorted; ++i) sorted = !less(i, i - 1);
  if (sorted) return;

  // Each entry's key as 16 bytes, least significant first: 0-3 the
  // extension rank, 4-11 the name prefix, 12-15 the folder rank. One pass
  // counts the values of every byte, then each byte that varies gets its
  // stable counting pass.
  struct Key {
    uint64_t low, high;
    uint8_t Byte(int b) const { return uint8_t((b < 8 ? low : high) >> (8 * (b & 7))); }
  };
  std::vector<Key> keys(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] = Key{uint64_t(extRank[i]) | prefix[i] << 32, prefix[i] >> 32 | uint64_t(folderRank[i]) << 32};
  std::vector<std::array<uint32_t, 257>> counts(16);
  for (const Key& k : keys)
    for (int b = 0; b < 16; ++b) ++counts[size_t(b)][size_t(k.Byte(b)) + 1];
  std::vector<uint32_t> order(n), spare(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  for (int b = 0; b < 16; ++b) {
    std::array<uint32_t, 257>& count = counts[size_t(b)];
    if (std::find(count.begin() + 1, count.end(), uint32_t(n)) != count.end()) continue;  // one value throughout
    for (size_t v = 1; v < 257; ++v) count[v] += count[v - 1];
    for (uint32_t i : order) spare[count[keys[i].Byte(b)]++] = i;
    order.swap(spare);
  }
  if (anyLong) {
    for (size_t first = 0; first < n;) {
      size_t last = first + 1;
      bool tieWithLong = longName[order[first]];
      while (last < n && folderRank[order[last]] == folderRank[order[first]] &&
             prefix[order[last]] == prefix[order[first]]) {
        tieWithLong = tieWithLong || longName[order[last]];
        ++last;
      }
      if (tieWithLong && last - first > 1) std::stable_sort(order.begin() + long(first), order.begin() + long(last), less);
      first = last;
    }
  }
  std::vector<CArchiveEntry> ordered;
  ordered.reserve(n);
  for (uint32_t i : order) ordered.push_back(entries[i]);
  entries.swap(ordered);
  State().resources.clear();
}

const CArchiveEntry* dimmFindArchiveEntry(const char* path) {
  if (!path) return nullptr;
  std::string_view p(path);
  size_t dot = p.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return nullptr;
  std::string_view folder, name, ext;
  if (!SplitEntryName(p, folder, name, ext)) return nullptr;
  std::string f(folder), n(name), e(ext);
  const auto& entries = State().entries;
  auto it = std::lower_bound(entries.begin(), entries.end(), 0, [&](const CArchiveEntry& a, int) {
    return CompareEntry(a, f.c_str(), n.c_str(), e.c_str()) < 0;
  });
  if (it == entries.end() || CompareEntry(*it, f.c_str(), n.c_str(), e.c_str()) != 0) return nullptr;
  return &*it;
}

bool dimmFindArchiveEntryRange(const char* folder, const char* name, const char* extension, int32_t& first,
                               int32_t& last) {
  first = last = -1;
  if (!folder || !name || !extension) return false;
  bool anyName = std::strcmp(name, "*") == 0;
  bool anyExt = anyName || std::strcmp(extension, "*") == 0;
  // Sorted by (folder, name, extension): a wildcard makes the key a prefix.
  auto cmp = [&](const CArchiveEntry& a) {
    int c = CompareNoCase(a.folder, folder);
    if (c != 0 || anyName) return c;
    c = CompareNoCase(a.name, name);
    if (c != 0 || anyExt) return c;
    return CompareNoCase(a.extension, extension);
  };
  const auto& entries = State().entries;
  auto lo = std::partition_point(entries.begin(), entries.end(), [&](const CArchiveEntry& a) { return cmp(a) < 0; });
  auto hi = std::partition_point(lo, entries.end(), [&](const CArchiveEntry& a) { return cmp(a) == 0; });
  if (lo == hi) return false;
  first = int32_t(lo - entries.begin());
  last = int32_t(hi - entries.begin()) - 1;
  return true;
}

CResource** vortan::ArchiveEntryResources() {
  ZipState& s = State();
  const uint64_t generation = vortan::ResourceTableGeneration();
  if (s.resourcesGeneration != generation || s.resources.size() != s.entries.size()) {
    s.resources.assign(s.entries.size(), nullptr);
    s.resourcesGeneration = generation;
  }
  return s.resources.data();
}

int32_t dimmGetArchiveEntryCount() { return int32_t(State().entries.size()); }

const CArchiveEntry* dimmGetArchiveEntry(int32_t index) {
  const auto& e = State().entries;
  return index >= 0 && size_t(index) < e.size() ? &e[size_t(index)] : nullptr;
}

int32_t dimmGetArchiveCount() { return int32_t(State().archives.size()); }

const char* dimmGetArchiveName(int32_t index) {
  const auto& a = State().archives;
  return index >= 0 && size_t(index) < a.size() ? a[size_t(index)].name : nullptr;
}

vortan::ArchiveFile* vortan::GetArchiveFile(int32_t index) {
  auto& a = State().archives;
  return index >= 0 && size_t(index) < a.size() ? &a[size_t(index)].file : nullptr;
}

uint8_t* dimmReadArchiveEntry(int32_t index, uint32_t& size) {
  size = 0;
  const CArchiveEntry* e = dimmGetArchiveEntry(index);
  if (!e) return nullptr;
  vortan::ArchiveFile* file = vortan::GetArchiveFile(e->archiveIndex);
  if (!file) return nullptr;
  std::vector<uint8_t> raw;
  if (!vortan::ReadArchiveBytes(*file, e->dataOffset, e->storedSize, raw)) return nullptr;
  const char* archive = dimmGetArchiveName(e->archiveIndex);
  if (e->method == 0) {
    auto* out = new uint8_t[raw.empty() ? 1 : raw.size()];
    if (!raw.empty()) std::memcpy(out, raw.data(), raw.size());
    size = uint32_t(raw.size());
    return out;
  }
  if (e->uncompressedSize > kMaxInflated) {
    vortan::LogWarn("%s: entry %s/%s.%s would inflate to %u bytes, refused\n", archive, e->folder, e->name,
                    e->extension, e->uncompressedSize);
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> out(new uint8_t[e->uncompressedSize ? e->uncompressedSize : 1]);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return nullptr;
  z.next_in = raw.data();
  z.avail_in = uInt(raw.size());
  z.next_out = out.get();
  z.avail_out = uInt(e->uncompressedSize);
  int rc = inflate(&z, Z_FINISH);
  uLong produced = z.total_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || produced != e->uncompressedSize ||
      crc32(crc32(0, nullptr, 0), out.get(), uInt(produced)) != e->crc) {
    vortan::LogWarn("%s: entry %s/%s.%s does not inflate to its recorded size and checksum\n", archive, e->folder,
                    e->name, e->extension);
    return nullptr;
  }
  size = e->uncompressedSize;
  return out.release();
}

bool dimmUnzipToFolder(const char* zipPath, const char* targetFolder) {
  if (!zipPath || !targetFolder) return false;
  std::string resolved = vortan::ResolvePath(dimmResolvePath(zipPath));
  MappedZip mapped;
  unzFile zip = OpenMappedZip(resolved, mapped);
  if (!zip) return false;
  std::string target = dimmResolvePath(targetFolder);
  vortan::CreateDirectories(target.c_str());
  // Every entry must land: one skipped or unwritten entry makes the whole
  // unpack a failure, so a caller never takes a partial copy for the file.
  bool complete = true;
  char nameBuf[kMaxUnzipName + 1];
  unz_global_info64 global{};
  const bool empty = unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry == 0;
  int rc = empty ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(zip);
  for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nameBuf, sizeof nameBuf, nullptr, 0, nullptr, 0) != UNZ_OK) {
      vortan::LogError("%s: an entry of the directory cannot be read\n", resolved.c_str());
      complete = false;
      break;
    }
    if (info.size_filename > kMaxUnzipName) {
      vortan::LogWarn("%s: an entry's name is too long, skipped\n", resolved.c_str());
      complete = false;
      continue;
    }
    std::string name(nameBuf, info.size_filename);
    bool folder = info.uncompressed_size == 0 && !name.empty() && (name.back() == '/' || name.back() == '\\');
    std::string checked = name;
    if (folder) checked.pop_back();
    if (!SafeRelativeName(checked)) {
      vortan::LogWarn("%s: entry %s would leave the target folder, skipped\n", resolved.c_str(), name.c_str());
      complete = false;
      continue;
    }
    std::string out = target + "/" + checked;
    if (folder) {
      if (!vortan::CreateDirectories(out.c_str())) {
        vortan::LogError("%s: cannot make the folder %s\n", resolved.c_str(), out.c_str());
        complete = false;
      }
      continue;
    }
    vortan::LogInfo("File: %s\n", name.c_str());
    // Archives need not hold folder entries (the packer writes none), so the
    // folders along an entry's checked name are made here.
    size_t slash = out.rfind('/');
    if (slash != std::string::npos && !vortan::IsFolder(out.substr(0, slash)) &&
        !vortan::CreateDirectories(out.substr(0, slash).c_str())) {
      vortan::LogError("%s: cannot make the folder of %s\n", resolved.c_str(), name.c_str());
      complete = false;
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!ReadCurrent(zip, info.uncompressed_size, bytes)) {
      vortan::LogWarn("%s: entry %s cannot be unpacked, skipped\n", resolved.c_str(), name.c_str());
      complete = false;
      continue;
    }
    if (!WriteWhole(out, bytes)) {
      vortan::LogError("%s: cannot write %s: %s\n", resolved.c_str(), out.c_str(), std::strerror(errno));
      complete = false;
    }
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE && complete) {
    vortan::LogError("%s: the archive's directory is damaged\n", resolved.c_str());
    complete = false;
  }
  unzClose(zip);
  dimmScanFolder("*", "*");
  return complete;
}

namespace {

// One level of dimmZipFolder; `zip` is opened lazily by the top level.
bool ZipLevel(const std::string& source, const std::string& zipPath, const std::string& prefix, const char* pattern,
              int method, int level, zipFile& zip, bool top) {
  std::vector<vortan::FolderItem> items;
  std::string search = source + "/" + (pattern && *pattern ? pattern : "*");
  vortan::ListFolder(search.c_str(), items);
  if (top) {
    if (items.empty()) return true;
    zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
      vortan::LogError("%s: cannot create the zip file\n", zipPath.c_str());
      return false;
    }
  }
  bool ok = true;
  for (const vortan::FolderItem& item : items) {
    if (item.name == "." || item.name == "..") continue;
    std::string entry = prefix.empty() ? item.name : prefix + "/" + item.name;
    std::string full = source + "/" + item.name;
    if (item.isFolder) {
      if (!ZipLevel(full, zipPath, entry, pattern, method, level, zip, false)) ok = false;
      continue;
    }
    if (item.size == 0) continue;
    std::vector<uint8_t> bytes;
    if (!vortan::ReadWholeFile(full.c_str(), bytes)) {
      vortan::LogError("%s: cannot read %s for the zip\n", zipPath.c_str(), full.c_str());
      ok = false;
      continue;
    }
    zip_fileinfo zi{};
    bool large = bytes.size() >= 0xFFFFFFFFu;
    if (zipOpenNewFileInZip64(zip, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method, level,
                              large ? 1 : 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      vortan::LogError("%s: cannot write the entry %s\n", zipPath.c_str(), entry.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool dimmZipFolder(const char* sourceFolder, const char* zipPath, const char* prefix, const char* pattern, int method,
                   int level, void* writer) {
  if (!sourceFolder || !zipPath) return false;
  std::string source = dimmResolvePath(sourceFolder);
  std::string target = dimmResolvePath(zipPath);
  bool top = !prefix || !*prefix;
  zipFile zip = static_cast<zipFile>(writer);
  // The archive of the top level is made beside the target and replaces it
  // only once it is whole: a kill or a full disk keeps the earlier copy.
  vortan::ReplacingFile out;
  const bool replacing = top && !zip;
  if (replacing && !out.Open(target, 0644)) return false;
  const std::string made = replacing ? out.TemporaryPath() : target;
  bool ok = ZipLevel(source, made, top ? std::string() : std::string(prefix), pattern, method, level, zip, top);
  if (top && zip) {
    if (zipClose(zip, "") != ZIP_OK) {
      vortan::LogError("%s: cannot finish the zip file\n", target.c_str());
      ok = false;
    }
  }
  if (!replacing) return ok;
  // An empty folder makes no archive, and the target stays as it was.
  if (!ok || !zip) return ok;
  // The zip writer wrote through the path: the temporary file's length is
  // where it stopped.
  lseek(out.Descriptor(), 0, SEEK_END);
  return out.Commit();
}

void dimmResetArchives() {
  ZipState& s = State();
  for (Archive& a : s.archives) vortan::CloseArchiveFile(a.file);
  s.archives.clear();
  s.entries.clear();
  s.resources.clear();
  s.title.clear();
}
