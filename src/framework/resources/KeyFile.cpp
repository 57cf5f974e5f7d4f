// The resource table, the key file and appended keys, and BIF reads of files and tile sets.
#include "framework/resources/KeyFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/AddOnCatalogueSeam.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Containers.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/TextHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceTypes.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/detail/ResourceBridge_local.h"

namespace {

constexpr uint32_t kKeyHeaderSize = 24;
constexpr uint32_t kKeyBifEntrySize = 12;
constexpr uint32_t kKeyResEntrySize = 14;
constexpr uint32_t kBifHeaderSize = 20;
constexpr uint32_t kBifFileEntrySize = 16;
constexpr uint32_t kBifTileEntrySize = 20;
constexpr uint32_t kMaxBifs = 1u << 12;  // what a locator can address
// Field by field: signature and version, two counts, two offsets; file
// length, name offset, name length, flags; name, type, locator; and the BIF's
// header, file entries and tile-set entries.
static_assert(kKeyHeaderSize == 8 + 4 * 4);
static_assert(kKeyBifEntrySize == 4 + 4 + 2 + 2);
static_assert(kKeyResEntrySize == 8 + 2 + 4);
static_assert(kBifHeaderSize == 8 + 4 + 4 + 4);
static_assert(kBifFileEntrySize == 4 + 4 + 4 + 2 + 2);
static_assert(kBifTileEntrySize == 4 + 4 + 4 + 4 + 2 + 2);

struct BifRecord {
  const char* name = "";
  CResFileHandle file;
  CResView tables;
  const uint8_t* fileTable = nullptr;
  const uint8_t* tileTable = nullptr;
  uint32_t fileCount = 0;
  uint32_t tileCount = 0;
  bool unsafeName = false;  // a name that would leave the installation
  bool absent = false;      // a slot a key's entries name but the key does not list
  bool broken = false;      // its tables were refused (logged once)
};

// One row of the sorted table. The name is at most 8 bytes, so its folded
// bytes packed big-endian into 64 bits order exactly as a case-insensitive
// byte comparison (a shorter name, zero-padded, sorts first); searches then
// touch only this contiguous array, not the objects.
struct Slot {
  int32_t type;
  uint64_t key;
  CResource* resource;
};

// Every registered (type, name) pair, for look-ups: open addressing over
// the packed name and the type, so a look-up touches one slot and no object.
// The first registration of a pair is the one found, as a stable sort of the
// table would put it first.
class ResourceIndex {
 public:
  CResource* Find(int32_t type, uint64_t key) const {
    if (m_slots.empty()) return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(type, key) & mask;; i = (i + 1) & mask) {
      const Entry& e = m_slots[i];
      if (!e.resource) return nullptr;
      if (e.key == key && e.type == type) return e.resource;
    }
  }
  // Adds the pair unless it is there already.
  void Add(int32_t type, uint64_t key, CResource* resource) {
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(type, key) & mask;; i = (i + 1) & mask) {
      Entry& e = m_slots[i];
      if (e.resource && e.key == key && e.type == type) return;
      if (!e.resource) {
        e = Entry{key, resource, type};
        ++m_used;
        return;
      }
    }
  }
  void Reserve(size_t count) {
    size_t size = m_slots.empty() ? 1024 : m_slots.size();
    while (count * 2 > size) size *= 2;
    if (size > m_slots.size()) Rehash(size);
  }
  // Starts loading the slot a pair probes first (a long registration asks
  // for pairs ahead of the one it adds, so the misses overlap).
  void Prefetch(int32_t type, uint64_t key) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[Hash(type, key) & (m_slots.size() - 1)]);
  }
  // Keeps the slots' memory: the table is about to be filled again (a reset
  // before a new key), and fresh pages would fault in one by one.
  void Clear() {
    std::fill(m_slots.begin(), m_slots.end(), Entry{});
    m_used = 0;
  }

 private:
  struct Entry {
    uint64_t key = 0;
    CResource* resource = nullptr;  // null: empty
    int32_t type = 0;
  };
  static size_t Hash(int32_t type, uint64_t key) {
    uint64_t x = key ^ (uint64_t(uint32_t(type)) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return size_t(x);
  }
  void Grow() { Rehash(m_slots.empty() ? 1024 : m_slots.size() * 2); }
  void Rehash(size_t size) {
    std::vector<Entry> old;
    old.swap(m_slots);
    m_slots.resize(size);
    const size_t mask = m_slots.size() - 1;
    for (const Entry& e : old) {
      if (!e.resource) continue;
      size_t i = Hash(e.type, e.key) & mask;
      while (m_slots[i].resource) i = (i + 1) & mask;
      m_slots[i] = e;
    }
  }
  std::vector<Entry> m_slots;
  size_t m_used = 0;
};

struct TableState {
  // In (type, name) order once sorted; registrations append and the next
  // walk in order sorts once, so a scan that registers many resources never
  // moves the table per resource.
  std::vector<Slot> resources;
  bool sorted = true;
  ResourceIndex index;
  std::vector<BifRecord> bifs;
  int32_t failedBif = -1;
  // Counts resets: an object found before one may be gone.
  uint64_t generation = 1;
};

// Never destroyed: a static object of a program or test that shuts the
// resources down at exit may run after this file's statics are gone.
TableState& State() {
  static TableState* s = new TableState;
  return *s;
}

inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

uint64_t NameKey(const char* name) {
  uint64_t key = 0;
  int i = 0;
  for (; i < 8 && name[i]; ++i) key = (key << 8) | Fold(uint8_t(name[i]));
  return i == 0 ? 0 : key << (8 * (8 - i));
}

// NameKey of a full 8-byte field, eight bytes at a time: the bytes from the
// first zero on are cleared, ASCII lower case folded, then the bytes turned
// so the first character is the most significant.
uint64_t NameKey8(const char* field) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  uint64_t v;
  std::memcpy(&v, field, 8);
  if (uint64_t zero = (v - kOnes) & ~v & kHigh) {
    // The lowest flagged byte is the first zero byte (flags above it may be
    // false, they are cleared anyway).
    int first = __builtin_ctzll(zero) / 8;
    v = first == 0 ? 0 : v & (~uint64_t(0) >> (64 - 8 * first));
  }
  const uint64_t low7 = v & ~kHigh;
  const uint64_t atLeastA = low7 + kOnes * (0x80 - 'a');
  const uint64_t aboveZ = low7 + kOnes * (0x80 - 'z' - 1);
  const uint64_t lower = atLeastA & ~aboveZ & ~v & kHigh;
  return __builtin_bswap64(v - (lower >> 2));
}
static_assert(sizeof(uint64_t) == 8);

bool SlotLess(const Slot& a, const Slot& b) { return a.type != b.type ? a.type < b.type : a.key < b.key; }

// Before any walk of the table in order.
void SortTable() {
  TableState& s = State();
  if (s.sorted) return;
  std::stable_sort(s.resources.begin(), s.resources.end(), SlotLess);
  s.sorted = true;
}

// Appends a row; the index keeps the pair's first object.
void AddRow(const Slot& slot) {
  TableState& s = State();
  if (!s.resources.empty() && s.sorted && !SlotLess(s.resources.back(), slot)) s.sorted = false;
  s.resources.push_back(slot);
  s.index.Add(slot.type, slot.key, slot.resource);
}

std::vector<Slot>::iterator LowerBound(std::vector<Slot>::iterator first, std::vector<Slot>::iterator last, int32_t type,
                                       uint64_t key) {
  return std::lower_bound(first, last, Slot{type, key, nullptr}, SlotLess);
}

std::vector<Slot>::iterator LowerBound(int32_t type, uint64_t key) {
  auto& t = State().resources;
  return LowerBound(t.begin(), t.end(), type, key);
}


CResource* Find(int32_t type, const char* name) { return State().index.Find(type, NameKey(name)); }

Slot SlotOf(CResource* r) { return Slot{r->m_type, NameKey(r->m_name), r}; }

CResource* NewObject(int32_t type, const char* internedName, uint32_t locator) {
  CResource* r = dimmCreateResObject(type);
  if (!r) return nullptr;
  r->m_name = internedName;
  r->m_type = type;
  r->m_locator = locator;
  r->m_archiveEntry = -1;
  r->m_folderIndex = -1;
  return r;
}

// A key's header and tables, every range checked against the bytes.
struct KeyView {
  uint32_t bifCount = 0, resCount = 0, bifOffset = 0, resOffset = 0;
  std::vector<std::string_view> bifNames;
};

bool ReadKey(const uint8_t* bytes, uint32_t length, const char* what, KeyView& key) {
  vortan::ByteReader r(bytes, length);
  char sig[8];
  r.bytes(sig, 8);
  r.u32le(key.bifCount);
  r.u32le(key.resCount);
  r.u32le(key.bifOffset);
  r.u32le(key.resOffset);
  if (!r.ok()) {
    vortan::LogError("%s: key header truncated (%u bytes)\n", what, length);
    return false;
  }
  if (std::memcmp(sig, "KEY V1  ", 8) != 0) {
    vortan::LogError("%s: not a key file (signature or version)\n", what);
    return false;
  }
  if (key.bifCount == 0 && key.resCount == 0) {
    vortan::LogError("%s: key lists no archives and no resources\n", what);
    return false;
  }
  size_t bifBytes = 0, resBytes = 0;
  if (!vortan::CheckedMul(key.bifCount, kKeyBifEntrySize, bifBytes) || !vortan::RangeInside(key.bifOffset, bifBytes, length)) {
    vortan::LogError("%s: archive table (%u entries at %u) runs past the end of the file\n", what, key.bifCount,
                     key.bifOffset);
    return false;
  }
  if (!vortan::CheckedMul(key.resCount, kKeyResEntrySize, resBytes) || !vortan::RangeInside(key.resOffset, resBytes, length)) {
    vortan::LogError("%s: resource table (%u entries at %u) runs past the end of the file\n", what, key.resCount,
                     key.resOffset);
    return false;
  }
  key.bifNames.reserve(key.bifCount);
  for (uint32_t i = 0; i < key.bifCount; ++i) {
    vortan::ByteReader e = r.sub(key.bifOffset + size_t(i) * kKeyBifEntrySize, kKeyBifEntrySize);
    uint32_t fileLength = 0, nameOffset = 0;
    e.u32le(fileLength);
    e.u32le(nameOffset);
    const void* end = nameOffset < length ? std::memchr(bytes + nameOffset, 0, length - nameOffset) : nullptr;
    if (!end) {
      vortan::LogError("%s: archive %u has no terminated name inside the file\n", what, i);
      return false;
    }
    key.bifNames.emplace_back(reinterpret_cast<const char*>(bytes + nameOffset),
                              static_cast<const uint8_t*>(end) - (bytes + nameOffset));
  }
  return true;
}

struct KeyEntry {
  char name[9];
  int32_t type;
  uint32_t locator;
};

KeyEntry EntryAt(const uint8_t* bytes, uint32_t length, const KeyView& key, uint32_t i) {
  vortan::ByteReader e(bytes, length);
  e = e.sub(key.resOffset + size_t(i) * kKeyResEntrySize, kKeyResEntrySize);
  KeyEntry out{};
  uint16_t type = 0;
  e.bytes(out.name, 8);
  out.name[8] = 0;
  e.u16le(type);
  e.u32le(out.locator);
  out.type = type;
  return out;
}

// Entries naming an archive index their key does not list keep their
// registration, but the index gets an absent placeholder: otherwise they
// would read from whichever archive a later key adds at that index.
void PadBifs(uint32_t first, uint32_t listed, uint32_t highest, const char* what) {
  if (highest < listed) return;
  vortan::LogError("%s: entries name archive %u, the key lists %u; they are missing\n", what, highest, listed);
  BifRecord b;
  b.absent = true;
  while (State().bifs.size() < size_t(first) + highest + 1) State().bifs.push_back(b);
}

uint32_t HighestBif(const uint8_t* bytes, uint32_t length, const KeyView& key) {
  uint32_t highest = 0;
  for (uint32_t i = 0; i < key.resCount; ++i) highest = std::max(highest, LocatorBif(EntryAt(bytes, length, key, i).locator));
  return highest;
}

void AddBifs(const KeyView& key, const char* prefix, const char* what) {
  for (std::string_view n : key.bifNames) {
    BifRecord b;
    std::string name = prefix ? std::string(prefix) + "/" + std::string(n) : std::string(n);
    b.name = dimmInternName(name.c_str());
    // The archive is opened as "install:/" + its name; a name that climbs
    // out of the installation must not reach the file system.
    if (!vortan::IsNameInsideFolder(n)) {
      vortan::LogError("%s: archive name \"%s\" leaves the installation folder; refused\n", what, b.name);
      b.unsafeName = true;
    }
    State().bifs.push_back(b);
  }
}

bool EnsureTables(int32_t index, BifRecord& b) {
  if (b.tables.base) return true;
  if (b.broken) return false;
  CResView head;
  if (!dimmMapView(b.file, 0, kBifHeaderSize, head)) {
    State().failedBif = index;
    return false;
  }
  vortan::ByteReader r(head.Data(), kBifHeaderSize);
  uint32_t offset = 0;
  r.skip(8);
  r.u32le(b.fileCount);
  r.u32le(b.tileCount);
  r.u32le(offset);
  dimmUnmapView(head);
  uint64_t base = std::min<uint64_t>(b.file.baseOffset, b.file.fileLength);
  uint64_t available = b.file.length ? b.file.length : b.file.fileLength - base;
  size_t files = 0, tiles = 0;
  if (!vortan::CheckedMul(b.fileCount, kBifFileEntrySize, files) || !vortan::CheckedMul(b.tileCount, kBifTileEntrySize, tiles) ||
      !vortan::RangeInside(offset, files + tiles, available) || files + tiles > UINT32_MAX) {
    vortan::LogError("%s: entry tables (%u files, %u tile sets at %u) run past the end of the archive\n", b.name,
                     b.fileCount, b.tileCount, offset);
    b.broken = true;
    return false;
  }
  if (!dimmMapRange(b.file, offset, uint32_t(files + tiles), b.tables)) return false;
  b.fileTable = b.tables.Data();
  b.tileTable = b.tables.Data() + files;
  return true;
}

}  // namespace

CResource* dimmFindResource(const CResRef& name, int32_t type, bool create) {
  const uint64_t key = NameKey8(reinterpret_cast<const char*>(name.GetResRef()));
  if (CResource* found = State().index.Find(type, key)) return found;
  if (!create) return nullptr;
  char text[9];
  std::memcpy(text, name.GetResRef(), 8);
  text[8] = 0;
  for (char& c : text) c = char(Fold(uint8_t(c)));
  CResource* r = NewObject(type, dimmInternName(text), 0);
  if (!r) return nullptr;
  AddRow(Slot{type, key, r});
  return r;
}

uint64_t vortan::ResourceTableGeneration() { return State().generation; }

CResource* vortan::FindResourceByName(const char* name, int32_t type) {
  return name ? State().index.Find(type, NameKey(name)) : nullptr;
}

// dimmFindResource(CResRef(name), type, true) without building the
// reference: the key and the upper-case name come from the text itself. An
// interned name that is its own upper-case form is what interning that form
// would answer, so it is taken as it is.
CResource* vortan::FindOrAddResource(const char* name, int32_t type, bool interned) {
  if (!name) name = "";
  const uint64_t key = NameKey(name);
  if (CResource* found = State().index.Find(type, key)) return found;
  char text[9] = {};
  bool same = true;
  size_t n = 0;
  for (; n < 8 && name[n]; ++n) {
    text[n] = char(Fold(uint8_t(name[n])));
    same = same && text[n] == name[n];
  }
  same = same && name[n] == 0;
  CResource* r = NewObject(type, interned && same ? name : dimmInternName(text, int(n)), 0);
  if (!r) return nullptr;
  AddRow(Slot{type, key, r});
  return r;
}

void dimmPrefetchResource(const char* name, int32_t type) {
  if (name) State().index.Prefetch(type, NameKey(name));
}

bool dimmHasResource(const char* name, int32_t type) { return Find(type, vortan::Upper8(name).c_str()) != nullptr; }

int32_t dimmGetResourceLocator(const char* name, int32_t type) {
  CResource* r = Find(type, vortan::Upper8(name).c_str());
  return r ? int32_t(r->m_locator) : -1;
}

void dimmLoadKeyFile(const char* path) {
  CResFileHandle file;
  CResView view;
  if (!dimmResolveLanguagePath(path, file) || !dimmMapView(file, 0, 0, view)) {
    vortan::LogError("can't open kestra.key!!\n");
    dimmCloseFile(file);
    return;
  }
  KeyView key;
  const uint8_t* bytes = view.Data();
  uint32_t length = view.requested;
  if (ReadKey(bytes, length, path, key)) {
    TableState& s = State();
    uint32_t first = uint32_t(s.bifs.size());
    uint32_t highest = HighestBif(bytes, length, key);
    if (first + std::max(key.bifCount, highest + 1) > kMaxBifs) {
      vortan::LogError("%s: %u archives are more than a locator can address\n", path, key.bifCount);
    } else {
      AddBifs(key, nullptr, path);
      PadBifs(first, key.bifCount, highest, path);
      s.resources.reserve(s.resources.size() + key.resCount);
      s.index.Reserve(s.resources.size() + key.resCount);
      // The table's names in one pass first (ReadKey checked the table lies
      // inside the bytes).
      std::vector<const char*> names(key.resCount);
      dimmInternNames(bytes + key.resOffset, kKeyResEntrySize, key.resCount, 8, names.data());
      constexpr uint32_t kAhead = 16;
      for (uint32_t i = 0; i < key.resCount; ++i) {
        if (i + kAhead < key.resCount)
          s.index.Prefetch(EntryAt(bytes, length, key, i + kAhead).type, NameKey(names[i + kAhead]));
        KeyEntry e = EntryAt(bytes, length, key, i);
        e.locator = ((LocatorBif(e.locator) + first) << 20) | (e.locator & 0xFFFFF);
        if (CResource* r = NewObject(e.type, names[i], e.locator)) AddRow(SlotOf(r));
      }
    }
  }
  dimmUnmapView(view);
  dimmCloseFile(file);
}

bool dimmAppendKeyFile(const uint8_t* bytes, uint32_t length) {
  if (!bytes) {
    vortan::LogError("Null data passed to append key file\n");
    return false;
  }
  const char* title = dimmGetArchiveTitle();
  std::string what = std::string(title ? title : "") + "/mod.key";
  KeyView key;
  if (!ReadKey(bytes, length, what.c_str(), key)) return false;
  TableState& s = State();
  uint32_t first = uint32_t(s.bifs.size());
  uint32_t highest = HighestBif(bytes, length, key);
  if (first + std::max(key.bifCount, highest + 1) > kMaxBifs) {
    vortan::LogError("%s: %u archives are more than a locator can address\n", what.c_str(), key.bifCount);
    return false;
  }
  AddBifs(key, title ? title : "", what.c_str());
  PadBifs(first, key.bifCount, highest, what.c_str());
  // A second entry for the same pair in this key updates the first.
  for (uint32_t i = 0; i < key.resCount; ++i) {
    KeyEntry e = EntryAt(bytes, length, key, i);
    std::string name = vortan::Upper8(e.name);
    uint32_t locator = ((LocatorBif(e.locator) + first) << 20) | (e.locator & 0xFFFFF);
    CResource* r = s.index.Find(e.type, NameKey(name.c_str()));
    if (!r) {
      r = NewObject(e.type, dimmInternName(name.c_str()), locator);
      if (!r) continue;
      AddRow(SlotOf(r));
    } else if (r->m_locator != locator || r->m_folderIndex != -1 || r->m_archiveEntry != -1) {
      // The pair now comes from this key's archive: bytes of its old source
      // must not be served.
      dimmUnloadResource(r);
    }
    r->m_archiveEntry = -1;
    r->m_folderIndex = -1;
    r->m_locator = locator;
  }
  return true;
}

uint8_t* dimmReadBifResource(uint32_t locator, uint32_t& size, uint32_t& count, CResView& view) {
  TableState& s = State();
  s.failedBif = -1;
  uint32_t index = LocatorBif(locator);
  if (index >= s.bifs.size()) return nullptr;
  BifRecord& b = s.bifs[index];
  if (b.unsafeName || b.absent) return nullptr;
  if (!b.file.IsOpen()) {
    std::string path = std::string("install:/") + b.name;
    if (!dimmResolveLanguagePath(path.c_str(), b.file)) {
      s.failedBif = int32_t(index);
      return nullptr;
    }
  }
  if (!EnsureTables(int32_t(index), b)) return nullptr;
  uint32_t offset = 0, length = 0, tileCount = 1, tileSize = 0;
  uint32_t t = LocatorTileSet(locator);
  if (t != 0) {
    if (t > b.tileCount) {
      vortan::LogError("%s: tile set %u requested, the archive has %u\n", b.name, t, b.tileCount);
      return nullptr;
    }
    vortan::ByteReader r(b.tileTable + size_t(t - 1) * kBifTileEntrySize, kBifTileEntrySize);
    r.skip(4);
    r.u32le(offset);
    r.u32le(tileCount);
    r.u32le(tileSize);
    size_t total = 0;
    if (!vortan::CheckedMul(tileCount, tileSize, total) || total > UINT32_MAX) {
      vortan::LogError("%s: tile set %u (%u tiles of %u bytes) is too large\n", b.name, t, tileCount, tileSize);
      return nullptr;
    }
    length = uint32_t(total);
  } else {
    uint32_t f = LocatorFile(locator);
    if (f >= b.fileCount) {
      vortan::LogError("%s: file %u requested, the archive has %u\n", b.name, f, b.fileCount);
      return nullptr;
    }
    vortan::ByteReader r(b.fileTable + size_t(f) * kBifFileEntrySize, kBifFileEntrySize);
    r.skip(4);
    r.u32le(offset);
    r.u32le(length);
    tileSize = length;
  }
  CResView v;
  // The range is checked against the archive's length (logged when it runs
  // past); an empty entry is an empty view, not the rest of the file.
  if (!dimmMapRange(b.file, offset, length, v)) return nullptr;
  dimmUnmapView(view);
  view = v;
  size = tileSize;
  count = tileCount;
  return view.Data();
}

int32_t dimmGetFailedBifAddOn() {
  TableState& s = State();
  if (s.failedBif < 0 || size_t(s.failedBif) >= s.bifs.size()) return 0;
  std::string_view name = s.bifs[size_t(s.failedBif)].name;
  // Key names may use either separator.
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  if (slash == std::string_view::npos || dot == std::string_view::npos) return -1;
  std::string title(dot > slash ? name.substr(slash + 1, std::min<size_t>(dot - slash - 1, 63)) : std::string_view());
  const vortan::AddOnCatalogueSeam& catalogue = vortan::GetAddOnCatalogue();
  int32_t found = 0;
  for (int32_t i = 1; i <= catalogue.GetCount(); ++i) {
    const char* entry = catalogue.GetName(i);
    if (entry && title == entry) found = i;
  }
  return found;
}

int32_t dimmGetResourceCount() { return int32_t(State().resources.size()); }

CResource* dimmGetResourceAt(int32_t index) {
  SortTable();
  auto& t = State().resources;
  return (index >= 0 && size_t(index) < t.size()) ? t[size_t(index)].resource : nullptr;
}

void dimmForEachResource(int32_t type, const std::function<void(CResource*)>& visit) {
  SortTable();
  auto& t = State().resources;
  // By index, and each object taken before the visit: a visitor may register
  // further resources, which moves the rows.
  size_t i = type < 0 ? 0 : size_t(LowerBound(type, 0) - t.begin());
  for (; i < t.size() && (type < 0 || t[i].type == type); ++i) visit(t[i].resource);
}

CStringList* dimmListResources(int32_t type, bool (*filter)(const char* name)) {
  CStringList* list = new CStringList(10);
  dimmForEachResource(type < 0 ? 0 : type, [&](CResource* r) {
    if (!filter || filter(r->m_name)) list->AddTail(CString(r->m_name));
  });
  return list;
}

int32_t dimmGetBifCount() { return int32_t(State().bifs.size()); }

const char* dimmGetBifName(int32_t index) {
  auto& b = State().bifs;
  return (index >= 0 && size_t(index) < b.size()) ? b[size_t(index)].name : nullptr;
}

void dimmResetResourceTable() {
  TableState& s = State();
  for (Slot& slot : s.resources) {
    dimmUnloadResource(slot.resource);
    delete slot.resource;
  }
  s.resources.clear();
  s.sorted = true;
  s.index.Clear();
  ++s.generation;
  for (BifRecord& b : s.bifs) {
    dimmUnmapView(b.tables);
    dimmCloseFile(b.file);
  }
  s.bifs.clear();
  s.failedBif = -1;
}
