// The talk table: TLK look-ups, token expansion, engine strings and the override strings in Lua.
#include "framework/core/CTalkTable.h"

#include <lua.hpp>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace {

constexpr const char* kOverrideTable = "OverrideStrings";
constexpr size_t kTlkHeaderSize = 18;
constexpr size_t kTlkEntrySize = 26;
constexpr size_t kOverrideHeaderSize = 20;
constexpr size_t kOverrideEntrySize = 8;
constexpr size_t kOldOverrideEntrySize = 28;
constexpr size_t kOldBlockSize = 524;  // 8 bytes, 512 text bytes, next offset
constexpr size_t kOldBlockText = 512;
constexpr uint32_t kLastCountedOverride = 0xF0000D;

bool HasTlkSignature(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 4 && std::memcmp(data, "TLK ", 4) == 0;
}

// Byte length of the UTF-8 character that begins with `lead`, at least 1 and
// never past the end of the text.
size_t Utf8Length(unsigned char lead, size_t left) {
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  return n < left ? n : left;
}

}  // namespace

namespace vortan {

uint32_t TlkEntryCount(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  uint32_t count = 0;
  r.seek(10);
  r.u32le(count);
  return r.ok() ? count : 0;
}

TlkResult ReadTlkRecord(const uint8_t* data, size_t size, uint32_t index, TlkRecord& out) {
  out = TlkRecord();
  ByteReader file(data, size);
  uint32_t count = 0, textArea = 0;
  file.seek(10);
  file.u32le(count);
  file.u32le(textArea);
  if (!file.ok() || index >= count) return TlkResult::kBeyondCount;
  size_t offset = 0;
  if (!CheckedMul(index, kTlkEntrySize, offset) || offset > SIZE_MAX - kTlkHeaderSize) return TlkResult::kBadEntry;
  ByteReader e = file.sub(kTlkHeaderSize + offset, kTlkEntrySize);
  uint8_t name[8];
  uint32_t textOffset = 0, textLength = 0;
  e.u16le(out.flags);
  e.bytes(name, 8);
  e.i32le(out.volumeVariance);
  e.i32le(out.pitchVariance);
  e.u32le(textOffset);
  e.u32le(textLength);
  if (!e.ok()) {
    out = TlkRecord();
    return TlkResult::kBadEntry;
  }
  out.sound = CResRef(name);
  if (out.flags & 1) {
    uint64_t start = uint64_t(textArea) + textOffset;
    if (!RangeInside(size_t(start), textLength, size)) {
      out.flags &= uint16_t(~1u);
      return TlkResult::kBadEntry;
    }
    out.text = data + start;
    out.textLength = textLength;
  }
  return TlkResult::kOk;
}

bool ParseOverrideTable(const uint8_t* data, size_t size, const uint8_t* companion, size_t companionSize,
                        std::vector<OverrideString>& out, int32_t& nextFree) {
  out.clear();
  nextFree = 0;
  if (!HasTlkSignature(data, size)) return false;
  ByteReader r(data, size);
  uint32_t version = 0, count = 0;
  r.seek(4);
  r.u32le(version);
  r.seek(12);
  r.u32le(count);
  if (!r.ok()) return false;

  if (version < 2) {
    if (companion == nullptr) return true;
    // A chain can name any block, itself or an earlier one included: it can
    // visit no more distinct blocks than the data holds, so that many steps
    // end even a looping chain.
    const size_t maxBlocks = companionSize / kOldBlockSize;
    ByteReader blocks(companion, companionSize);
    for (uint32_t i = 0; i < count; ++i) {
      ByteReader e = r.sub(kOverrideHeaderSize + size_t(i) * kOldOverrideEntrySize, kOldOverrideEntrySize);
      uint32_t strref = 0, first = 0;
      e.u32le(strref);
      e.seek(24);
      e.u32le(first);
      if (!e.ok()) break;  // entries past the data
      std::string joined;
      uint32_t block = first;
      for (size_t step = 0; step < maxBlocks && block != 0xFFFFFFFFu; ++step) {
        ByteReader b = blocks.sub(block, kOldBlockSize);
        std::span<const uint8_t> text;
        uint32_t next = 0;
        b.seek(8);
        b.view(text, kOldBlockText);
        b.u32le(next);
        if (!b.ok()) break;
        joined.append(reinterpret_cast<const char*>(text.data()), text.size());
        if (next == block) break;
        block = next;
      }
      size_t zero = joined.find('\0');
      if (zero != std::string::npos) joined.resize(zero);
      while (!joined.empty() && (joined.back() == ' ' || (joined.back() >= '\t' && joined.back() <= '\r')))
        joined.pop_back();
      out.push_back({strref, CString(joined.data(), int(joined.size()))});
    }
    return true;
  }

  for (uint32_t i = 0; i < count; ++i) {
    ByteReader e = r.sub(kOverrideHeaderSize + size_t(i) * kOverrideEntrySize, kOverrideEntrySize);
    uint32_t strref = 0, textOffset = 0;
    e.u32le(strref);
    e.u32le(textOffset);
    if (!e.ok()) break;
    uint64_t start = uint64_t(kOverrideHeaderSize) + textOffset;
    if (start >= size) continue;
    const uint8_t* text = data + start;
    const void* zero = std::memchr(text, 0, size - size_t(start));
    // A text that runs off the end of the data is not taken half.
    if (zero == nullptr) continue;
    out.push_back({strref, CString(reinterpret_cast<const char*>(text), int(static_cast<const uint8_t*>(zero) - text))});
    if (strref >= CTalkTable::kFirstOverrideStrref) {
      if (strref < kLastCountedOverride) {
        int32_t n = int32_t(strref - (CTalkTable::kFirstOverrideStrref - 1));
        if (n > nextFree) nextFree = n;
      } else {
        ++nextFree;
      }
    }
  }
  return true;
}

}  // namespace vortan

namespace {
CTalkTable* g_applicationTable = nullptr;
}  // namespace

namespace vortan {
void SetApplicationTalkTable(CTalkTable* table) { g_applicationTable = table; }
CTalkTable* ApplicationTalkTable() { return g_applicationTable; }
}  // namespace vortan

CString GetStrrefText(uint32_t strref) {
  vortan::TalkEntry entry;
  if (g_applicationTable != nullptr) g_applicationTable->Lookup(strref, entry, 0);
  return entry.text;
}

bool CTalkTable::SetFile(int index, std::shared_ptr<const vortan::TalkFileBytes> file, const char* name) {
  if (index < 0 || index > 1) return false;
  if (file != nullptr && HasTlkSignature(file->Data(), file->Size())) {
    m_caches[index] = NewTextCache(*file);
    m_files[index] = std::move(file);
    UpdateQuickSlots();
    return true;
  }
  if (file != nullptr && file->Data() != nullptr)
    vortan::LogError("%s: not a talk table (no \"TLK \" signature)", name != nullptr ? name : "(unnamed)");
  // The alternate file falls back on the main one; the slots share the
  // object, so neither frees it under the other.
  if (index == 1) {
    m_files[1] = m_files[0];
    m_caches[1] = m_caches[0];
    UpdateQuickSlots();
  }
  return false;
}

namespace {

// The kept records live for the rest of the run (handles anywhere may share
// their texts) in one reserved range of addresses that is never freed, whose
// pages fault in as records are made. A handle whose text lies in the range
// holds a shared record, which a look-up lets go of without reading it; an
// entry names its record by its offset in the range. Once the range is full
// (or could not be reserved), entries are no longer kept and look-ups read
// the file.
constexpr size_t kArenaBytes = size_t(1) << 30;
constexpr size_t kArenaStart = 16;  // offset 0 names no record

struct Arena {
  uintptr_t base = 0, end = 0;
};

const Arena& SharedArena() {
  static const Arena arena = [] {
    void* p = mmap(nullptr, kArenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return Arena();
    return Arena{reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + kArenaBytes};
  }();
  return arena;
}

// A buffer of this thread's that a look-up took back from its caller's
// entry when a plain text replaced a private one, kept for the next text
// with tokens: entries that go from one kind to the other then neither free
// nor allocate.
CString& SpareBuffer() {
  thread_local CString spare;
  return spare;
}

// The characters of the empty string, which a kept text the caller held
// gives way to.
const char* EmptyChars() {
  static const char* const empty = CString().GetString();
  return empty;
}

// `bytes` (a multiple of 4) of the range, 4-byte aligned; null when full.
// Plain texts fill the range from its start; what a look-up reads (the
// records of entries with sounds or tokens) fills its last quarter, so those
// records lie close together and stay in the cache, and one that fits a
// cache line never straddles two (a look-up then waits on one line, not
// two). The caller holds the fill lock.
constexpr uintptr_t kLine = 64;
char* ArenaRecord(size_t bytes, bool read, bool lineStart = false) {
  const Arena& arena = SharedArena();
  static uintptr_t plainAt = arena.base + kArenaStart;
  static uintptr_t readAt = arena.base + kArenaBytes / 4 * 3;
  uintptr_t& at = read ? readAt : plainAt;
  const uintptr_t end = read ? arena.end : arena.base + kArenaBytes / 4 * 3;
  if (arena.base == 0 || at > end) return nullptr;
  uintptr_t start = at;
  if (read && (lineStart ? start % kLine != 0 : bytes <= kLine && (start % kLine) + bytes > kLine))
    start = (start | (kLine - 1)) + 1;
  if (start > end || bytes > end - start) return nullptr;
  at = start + bytes;
  return reinterpret_cast<char*>(start);
}

// A kept entry's word: the offset of its record in the range, which is a
// multiple of 4, with bit 0 set for a plain text (the offset is then its
// characters'; 1 alone is the empty text) and bit 1 for any other entry
// (the offset is then its record's: KeptEntry, then the sound when the entry
// has one, then the prepared form of a text with tokens).
constexpr uint32_t kWordPlain = 1, kWordRecord = 2;

struct KeptEntry {
  uint32_t flags;  // the file's
  // With tokens, the byte count of the prepared form that follows; else the
  // offset of a plain text's characters. 0 for no text.
  uint32_t text;
};
// The sound part of a record.
struct KeptSound {
  CResRef resRef;
  int32_t pitchVariance, volumeVariance;
};
static_assert(sizeof(KeptEntry) == 8 && sizeof(KeptSound) == 16 && alignof(KeptSound) <= 4,
              "kept records are 4-byte aligned words");
constexpr size_t kStringHeader = 12;  // the string record's header in front of its characters

std::mutex& FillLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// The prepared form of a text with tokens: pieces, each a 32-bit word of
// (length << 1 | is-token) and its bytes; a token's word is followed by the
// name's hash in the token map and the name by a zero byte (neither
// counted), so the map finds it in place without hashing it again. The walk is
// the expansion's own, so carriage returns, notes in brackets, escapes and a
// markup left open at the end are resolved once, here.
void Prepare(const char* s, size_t n, std::string& out) {
  out.clear();
  size_t pieceAt = std::string::npos;  // the open literal piece's header
  auto literal = [&](const char* bytes, size_t len) {
    if (pieceAt == std::string::npos) {
      pieceAt = out.size();
      out.append(4, '\0');
    }
    out.append(bytes, len);
  };
  auto close = [&] {
    if (pieceAt == std::string::npos) return;
    const uint32_t word = uint32_t(out.size() - pieceAt - 4) << 1;
    std::memcpy(&out[pieceAt], &word, 4);
    pieceAt = std::string::npos;
  };
  size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (c == '\r') {
      ++i;
    } else if (c == '<') {
      const char* end = static_cast<const char*>(std::memchr(s + i + 1, '>', n - i - 1));
      if (end == nullptr) break;
      close();
      const size_t length = size_t(end - (s + i + 1));
      const uint32_t word = uint32_t(length) << 1 | 1u;
      out.append(reinterpret_cast<const char*>(&word), 4);
      const size_t nameAt = out.size() + 4;
      out.append(4, '\0');
      out.append(s + i + 1, length);
      out.push_back('\0');
      // The map's key stops at a zero byte, as the hash does.
      const uint32_t hash = CMapStringToString::HashKey(out.data() + nameAt);
      std::memcpy(&out[nameAt - 4], &hash, 4);
      i = size_t(end - s) + 1;
    } else if (c == '[') {
      const char* end = static_cast<const char*>(std::memchr(s + i + 1, ']', n - i - 1));
      if (end == nullptr) break;
      i = size_t(end - s) + 1;
    } else if (c == '\\') {
      ++i;
      if (i < n) {
        const size_t len = Utf8Length(static_cast<unsigned char>(s[i]), n - i);
        literal(s + i, len);
        i += len;
      }
    } else {
      const size_t len = Utf8Length(static_cast<unsigned char>(c), n - i);
      literal(s + i, len);
      i += len;
    }
  }
  close();
}

// The record of a token name that kept texts share, made once per name:
// its hash in the token map, its characters and a zero byte; its offset in
// the range, 0 when the range is full. A look-up reads the name of each of
// its tokens, so the few names in use stay in the cache instead of being
// read from each entry's record; the record starts a cache line and ends
// well past the name, since string comparisons read ahead in wide blocks and
// would otherwise reach into a line of cold records. The caller holds the
// fill lock.
uint32_t InternName(std::string_view name, uint32_t hash) {
  static auto* const names = new std::unordered_map<std::string, uint32_t>;
  if (auto it = names->find(std::string(name)); it != names->end()) return it->second;
  const size_t bytes = (4 + name.size() + 1 + kLine / 2 + kLine - 1) & ~(kLine - 1);
  char* record = ArenaRecord(bytes, true, true);
  if (record == nullptr) return 0;
  std::memcpy(record, &hash, 4);
  std::memcpy(record + 4, name.data(), name.size());
  record[4 + name.size()] = '\0';
  const uint32_t at = uint32_t(reinterpret_cast<uintptr_t>(record) - SharedArena().base);
  names->emplace(std::string(name), at);
  return at;
}

// The kept form of a prepared text: the same pieces, each token's name and
// hash replaced by the offset of its shared record (InternName). False when
// the range is full.
bool KeepNames(const std::string& prepared, std::string& out) {
  out.clear();
  const char* p = prepared.data();
  const size_t n = prepared.size();
  for (size_t i = 0; i + 4 <= n;) {
    uint32_t word = 0;
    std::memcpy(&word, p + i, 4);
    const size_t length = word >> 1;
    if (word & 1) {
      uint32_t hash = 0;
      std::memcpy(&hash, p + i + 4, 4);
      const uint32_t at = InternName(std::string_view(p + i + 8, length), hash);
      if (at == 0) return false;
      out.append(p + i, 4);
      out.append(reinterpret_cast<const char*>(&at), 4);
      i += 8 + length + 1;
    } else {
      out.append(p + i, 4 + length);
      i += 4 + length;
    }
  }
  return true;
}

// The text of a prepared form without tokens, which no token value can
// change: its one literal piece, line ends at the end dropped.
bool ConstantText(const std::string& prepared, std::string_view& text) {
  text = {};
  if (prepared.empty()) return true;
  uint32_t word = 0;
  std::memcpy(&word, prepared.data(), 4);
  if ((word & 1) || 4 + size_t(word >> 1) != prepared.size()) return false;
  text = std::string_view(prepared.data() + 4, word >> 1);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return true;
}

}  // namespace

CTalkTable::CTalkTable() : m_tokens(10) {
  const Arena& arena = SharedArena();
  m_arenaBase = arena.base;
  m_arenaBytes = arena.end - arena.base;
}

CTalkTable::~CTalkTable() {
  if (g_applicationTable == this) g_applicationTable = nullptr;
}

void CTalkTable::UpdateQuickSlots() {
  TextCache* cache = m_caches[m_nSelectedFile ? 1 : 0].get();
  const bool quick = cache != nullptr && !m_bOverridesLoaded && !m_bStrrefOn;
  m_quickSlots = quick ? cache->entries.data() : nullptr;
  m_nQuickSlots = quick ? uint32_t(cache->entries.size()) : 0;
}

std::shared_ptr<CTalkTable::TextCache> CTalkTable::NewTextCache(const vortan::TalkFileBytes& file) {
  // One slot per entry the file can hold, whatever its header claims.
  const size_t length = file.Size();
  const size_t fit = length > kTlkHeaderSize ? (length - kTlkHeaderSize) / kTlkEntrySize : 0;
  return std::make_shared<TextCache>(std::min<size_t>(vortan::TlkEntryCount(file.Data(), length), fit));
}

bool CTalkTable::FillEntry(std::atomic<uint32_t>& slot, const vortan::TlkRecord& entry) {
  if ((entry.flags & 1) && entry.textLength > uint32_t(INT32_MAX) - 16) return false;
  std::lock_guard<std::mutex> guard(FillLock());
  if (slot.load(std::memory_order_relaxed) != 0) return true;
  const char* bytes = nullptr;
  size_t n = 0;
  uint32_t flags = entry.flags;
  bool tokens = (flags & 5) == 5;
  if (flags & 1) {
    bytes = reinterpret_cast<const char*>(entry.text);
    n = entry.textLength;
    thread_local std::string prepared, kept;
    if (tokens) {
      Prepare(bytes, n, prepared);
      std::string_view constant;
      if (ConstantText(prepared, constant)) {
        // Kept as the plain text it always expands to.
        tokens = false;
        flags &= ~4u;
        bytes = constant.data();
        n = constant.size();
      } else {
        if (!KeepNames(prepared, kept)) return false;
        bytes = kept.data();
        n = kept.size();
      }
    }
    if (n > uint32_t(INT32_MAX) - 16) return false;
  }
  const size_t textBytes = n > 0 ? (tokens ? (n + 3) & ~size_t(3) : CString::BorrowedSize(int(n))) : 0;
  const uintptr_t base = SharedArena().base;
  // A plain text, its record handed out as it stands.
  char* plainText = nullptr;
  if (textBytes && !tokens) {
    char* record = ArenaRecord(textBytes, false);
    if (record == nullptr) return false;
    CString text;
    text.SetShared(record, bytes, int(n));
    plainText = record + kStringHeader;
  }
  if (!(flags & 6)) {
    slot.store(plainText ? uint32_t(reinterpret_cast<uintptr_t>(plainText) - base) | kWordPlain : kWordPlain,
               std::memory_order_release);
    return true;
  }
  const size_t soundBytes = (flags & 2) ? sizeof(KeptSound) : 0;
  char* record = ArenaRecord(sizeof(KeptEntry) + soundBytes + (tokens ? textBytes : 0), true);
  if (record == nullptr) return false;
  const uint32_t text = plainText ? uint32_t(reinterpret_cast<uintptr_t>(plainText) - base)
                          : tokens ? uint32_t(n)
                                   : 0u;
  const KeptEntry keptEntry{flags, text};
  std::memcpy(record, &keptEntry, sizeof keptEntry);
  if (soundBytes) new (record + sizeof keptEntry) KeptSound{entry.sound, entry.pitchVariance, entry.volumeVariance};
  if (tokens && n) std::memcpy(record + sizeof keptEntry + soundBytes, bytes, n);
  slot.store(uint32_t(reinterpret_cast<uintptr_t>(record) - base) | kWordRecord, std::memory_order_release);
  return true;
}

bool CTalkTable::TakeKeptSlow(CString& text, const char* chars) {
  // A private buffer the handle held (an earlier text with tokens) is kept
  // for the next one rather than freed.
  if (text.IsSoleOwner()) SpareBuffer().Swap(text);
  text.AssignSharedChars(chars);
  return true;
}

bool CTalkTable::HandOut(uint32_t word, vortan::TalkEntry& out) const {
  const char* const base = reinterpret_cast<const char*>(m_arenaBase);
  const char* at = base + (word & ~3u);
  if (word & kWordPlain) return TakeKept(out.text, word == kWordPlain ? EmptyChars() : at);
  KeptEntry kept;
  std::memcpy(&kept, at, sizeof kept);
  at += sizeof kept;
  if (kept.flags & 2) {
    const KeptSound* sound = reinterpret_cast<const KeptSound*>(at);
    out.sound.resRef = sound->resRef;
    out.sound.pitchVariance = sound->pitchVariance;
    out.sound.volumeVariance = sound->volumeVariance;
    at += sizeof(KeptSound);
  }
  if ((kept.flags & 5) != 5 || kept.text == 0)
    return TakeKept(out.text, kept.text == 0 ? EmptyChars() : base + kept.text);
  if (InArena(out.text.GetString())) out.text.ReplaceSharedChars(EmptyChars());
  ExpandPrepared(out.text, at, kept.text, base);
  return true;
}

void CTalkTable::SetEngineStrings(uint32_t first, int32_t count, const uint32_t* strrefs) {
  m_nFirstEngineStrref = first;
  if (count < 0 || strrefs == nullptr) count = 0;
  m_engineStrings.assign(strrefs, strrefs + count);
}

const vortan::TalkFileBytes* CTalkTable::SelectedFile() const {
  const vortan::TalkFileBytes* file = m_files[m_nSelectedFile ? 1 : 0].get();
  return file != nullptr && file->Data() != nullptr ? file : nullptr;
}

bool CTalkTable::Lookup(uint32_t strref, vortan::TalkEntry& out, int plain) {
  // The common case, an entry made ready earlier while nothing else can
  // decide the look-up, costs the slot's load and a few stores; every other
  // case is the walk of LookupSlow. No sound yet, field by field (a whole
  // new sound record built on the stack and copied over would be read back
  // before its stores have settled); the empty name is eight zero bytes.
  static_assert(std::is_trivially_copyable_v<CResRef> && sizeof(CResRef) == sizeof(uint64_t));
  const uint64_t noName = 0;
  std::memcpy(static_cast<void*>(&out.sound.resRef), &noName, sizeof noName);
  out.sound.pitchVariance = 0;
  out.sound.volumeVariance = 0;
  uint32_t index = strref & 0xFFFFFF;
  if (index - m_nFirstEngineStrref < m_engineStrings.size())
    index = m_engineStrings[index - m_nFirstEngineStrref] & 0xFFFFFF;
  // 0 and -1 are never looked up (strref - 1 wraps them past the test).
  if (index < m_nQuickSlots && strref - 1 < 0xFFFFFFFEu) {
    const uint32_t word = m_quickSlots[index].load(std::memory_order_acquire);
    // A plain text, the most common entry, is handed out right here.
    if ((word & kWordPlain) && word != kWordPlain)
      return TakeKept(out.text, reinterpret_cast<const char*>(m_arenaBase) + (word & ~3u));
    if (word != 0) return HandOut(word, out);
  }
  return LookupSlow(strref, out, plain);
}

bool CTalkTable::LookupSlow(uint32_t strref, vortan::TalkEntry& out, int plain) {
  // Every way out sets the text; a text is written into the caller's buffer
  // when it is private and large enough, so repeated look-ups into one entry
  // allocate nothing. A kept text the caller still holds from an earlier
  // look-up needs no release: it is let go without reading its record.
  if (InArena(out.text.GetString())) out.text.ReplaceSharedChars(EmptyChars());
  if (strref == 0 || strref == 0xFFFFFFFFu) {
    out.text.Empty();
    return true;
  }
  if (m_bOverridesLoaded && LuaOverride(strref, &out.text)) return true;

  uint32_t index = strref & 0xFFFFFF;
  if (index >= m_nFirstEngineStrref && index - m_nFirstEngineStrref < m_engineStrings.size())
    index = m_engineStrings[index - m_nFirstEngineStrref] & 0xFFFFFF;

  // An entry made ready once: no read of the file at all (a slot's cache
  // is there only beside an open file).
  TextCache* cache = m_caches[m_nSelectedFile ? 1 : 0].get();
  std::atomic<uint32_t>* slot = cache && index < cache->entries.size() ? &cache->entries[index] : nullptr;
  const bool decorate = m_bStrrefOn && plain == 0;
  // While strrefs show (decorated texts, "NOTEXT"), the walk below.
  if (slot && !m_bStrrefOn) {
    if (const uint32_t word = slot->load(std::memory_order_acquire)) return HandOut(word, out);
  }
  const vortan::TalkFileBytes* file = SelectedFile();
  if (file == nullptr) {
    out.text.Empty();
    return false;
  }
  vortan::TlkRecord entry;
  vortan::TlkResult result = vortan::ReadTlkRecord(file->Data(), file->Size(), index, entry);
  if (result == vortan::TlkResult::kBeyondCount) {
    out.text.Format("Invalid: %ld", long(index));
    return false;
  }
  if (entry.flags & 2) {
    out.sound.resRef = entry.sound;
    out.sound.pitchVariance = entry.pitchVariance;
    out.sound.volumeVariance = entry.volumeVariance;
  }
  if (result == vortan::TlkResult::kBadEntry) {
    out.text.Empty();
    vortan::LogWarn("talk table: entry %u or its text lies outside the file", index);
    return false;
  }
  const bool kept = slot && FillEntry(*slot, entry);
  if (entry.flags & 1) {
    const char* text = reinterpret_cast<const char*>(entry.text);
    if (kept) HandOut(slot->load(std::memory_order_acquire), out);
    else if (entry.flags & 4) ExpandInto(out.text, text, entry.textLength);
    else SetText(out.text, text, entry.textLength);
    if (decorate) {
      CString decorated;
      decorated.Format("%ld : %s", long(index), out.text.GetString());
      out.text = decorated;
    }
  } else if (m_bStrrefOn) {
    out.text.Format("%ld : NOTEXT", long(index));
  } else {
    out.text.Empty();
  }
  return true;
}

bool CTalkTable::LookupSound(uint32_t strref, vortan::TalkSound& sound) {
  const vortan::TalkFileBytes* file = SelectedFile();
  if (file == nullptr) return false;
  vortan::TlkRecord entry;
  vortan::TlkResult result = vortan::ReadTlkRecord(file->Data(), file->Size(), strref & 0xFFFFFF, entry);
  if (result == vortan::TlkResult::kBeyondCount) return false;
  sound = vortan::TalkSound();
  if (entry.flags & 2) {
    sound.resRef = entry.sound;
    sound.pitchVariance = entry.pitchVariance;
    sound.volumeVariance = entry.volumeVariance;
  }
  return true;
}

void CTalkTable::ExpandTokens(CString& text, uint16_t flags) const {
  if (!(flags & 4)) return;
  // The source is this very string: expand from a copy of the handle.
  const CString source = text;
  ExpandInto(text, source.GetString(), size_t(source.GetLength()));
}

void CTalkTable::SetText(CString& text, const char* bytes, size_t n) {
  if (n == 0) {
    text.Empty();
    return;
  }
  std::memcpy(text.GetBufferSetLength(int(n)), bytes, n);
}

namespace {

// The value of a token piece whose bytes after its word start at `bytes`,
// in the prepared form (`names` null: the hash and the name in place) or
// the kept one (the offset of the name's record from `names`); `step` is
// what the piece takes after its word.
inline const CString* TokenValue(const CMapStringToString& tokens, const char* bytes, size_t length,
                                 const char* names, size_t& step) {
  uint32_t hash = 0;
  if (names == nullptr) {
    std::memcpy(&hash, bytes, 4);
    step = 4 + length + 1;
    return tokens.PLookup(bytes + 4, hash);
  }
  uint32_t at = 0;
  std::memcpy(&at, bytes, 4);
  std::memcpy(&hash, names + at, 4);
  step = 4;
  return tokens.PLookup(names + at + 4, hash);
}

}  // namespace

void CTalkTable::ExpandInto(CString& text, const char* s, size_t n) const {
  thread_local std::string prepared;
  Prepare(s, n, prepared);
  ExpandPrepared(text, prepared.data(), prepared.size(), nullptr);
}

void CTalkTable::ExpandPrepared(CString& text, const char* p, size_t n, const char* names) const {
  // The pieces are found first (each token's value looked up once), then
  // copied into one buffer of their total length: the caller's own when it
  // is private and large enough, else the buffer a plain text displaced
  // earlier. A text of many pieces goes through a buffer of the thread's.
  struct Piece {
    const char* bytes;
    size_t length;
  };
  constexpr size_t kMostPieces = 16;
  Piece pieces[kMostPieces];
  size_t count = 0, total = 0;
  bool many = false;
  for (size_t i = 0; i + 4 <= n;) {
    uint32_t word = 0;
    std::memcpy(&word, p + i, 4);
    const size_t length = word >> 1;
    const char* bytes = p + i + 4;
    Piece piece{bytes, length};
    if (word & 1) {
      size_t step = 0;
      const CString* value = TokenValue(m_tokens, bytes, length, names, step);
      piece = value ? Piece{value->GetString(), size_t(value->GetLength())} : Piece{nullptr, 0};
      i += 4 + step;
    } else {
      i += 4 + length;
    }
    if (piece.length == 0) continue;
    if (count == kMostPieces) {
      many = true;
      break;
    }
    pieces[count++] = piece;
    total += piece.length;
  }
  if (many || total > size_t(INT32_MAX) / 2) {
    ExpandPreparedLong(text, p, n, names);
    return;
  }
  // Line ends at the end are dropped.
  while (count > 0) {
    Piece& last = pieces[count - 1];
    while (last.length > 0 && last.bytes[last.length - 1] == '\n') --last.length, --total;
    if (last.length > 0) break;
    --count;
  }
  if (total == 0) {
    text.Empty();
    return;
  }
  if (text.GetAllocLength() == 0) {
    if (CString& spare = SpareBuffer(); spare.IsSoleOwner()) text.Swap(spare);
  }
  char* to = text.GetBufferSetLength(int(total));
  for (size_t k = 0; k < count; ++k) {
    std::memcpy(to, pieces[k].bytes, pieces[k].length);
    to += pieces[k].length;
  }
}

void CTalkTable::ExpandPreparedLong(CString& text, const char* p, size_t n, const char* names) const {
  // One buffer per thread takes every expansion, so it grows once.
  thread_local std::string out;
  out.clear();
  for (size_t i = 0; i + 4 <= n;) {
    uint32_t word = 0;
    std::memcpy(&word, p + i, 4);
    const size_t length = word >> 1;
    const char* bytes = p + i + 4;
    if (word & 1) {
      size_t step = 0;
      if (const CString* value = TokenValue(m_tokens, bytes, length, names, step))
        out.append(value->GetString(), size_t(value->GetLength()));
      i += 4 + step;
    } else {
      out.append(bytes, length);
      i += 4 + length;
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  SetText(text, out.data(), out.size());
}

// Pushes OverrideStrings (or nil); the caller pops it.
static bool PushOverrideTable(lua_State* L) {
  lua_getglobal(L, kOverrideTable);
  return lua_istable(L, -1);
}

bool CTalkTable::LuaOverride(uint32_t strref, CString* text) {
  if (m_pLua == nullptr) return false;
  lua_State* L = m_pLua;
  bool found = false;
  if (PushOverrideTable(L)) {
    lua_pushnumber(L, lua_Number(strref));
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
      size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);
      if (text) *text = CString(s, int(len));
      found = true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

bool CTalkTable::GetOverrideString(uint32_t strref, CString& text) {
  if (!m_bOverridesLoaded) return false;
  return LuaOverride(strref, &text);
}

void CTalkTable::SetOverrideString(uint32_t strref, const CString& text) {
  if (strref == 0xFFFFFFFFu || m_pLua == nullptr) return;
  lua_State* L = m_pLua;
  if (!PushOverrideTable(L)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, kOverrideTable);
  }
  lua_pushnumber(L, lua_Number(strref));
  lua_pushlstring(L, text.GetString(), size_t(text.GetLength()));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

uint32_t CTalkTable::AddOverrideString(const CString& text) {
  uint32_t strref = kFirstOverrideStrref + uint32_t(m_nNextOverride);
  SetOverrideString(strref, text);
  ++m_nNextOverride;
  return strref;
}

void CTalkTable::RemoveOverrideString(uint32_t strref) {
  if (strref == 0xFFFFFFFFu || m_pLua == nullptr) return;
  lua_State* L = m_pLua;
  if (PushOverrideTable(L)) {
    lua_pushnumber(L, lua_Number(strref));
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

bool CTalkTable::OverrideTableNeedsCompanion(const uint8_t* data, uint32_t size) {
  if (!HasTlkSignature(data, size)) return false;
  uint32_t version = size >= 8 ? uint32_t(data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24) : 0;
  return version < 2;
}

void CTalkTable::ReadOverrideStrings(const uint8_t* data, uint32_t size, const uint8_t* companion,
                                     uint32_t companionSize) {
  m_nNextOverride = 0;
  if (m_pLua != nullptr) {
    lua_newtable(m_pLua);
    lua_setglobal(m_pLua, kOverrideTable);
  }
  m_bOverridesLoaded = 1;
  UpdateQuickSlots();

  if (data == nullptr) return;
  if (!HasTlkSignature(data, size)) return;
  if (OverrideTableNeedsCompanion(data, size)) {
    if (companion == nullptr) return;
  } else {
    companion = nullptr;
    companionSize = 0;
  }
  std::vector<vortan::OverrideString> strings;
  int32_t nextFree = 0;
  vortan::ParseOverrideTable(data, size, companion, companionSize, strings, nextFree);
  for (const auto& s : strings) SetOverrideString(s.strref, s.text);
  m_nNextOverride = nextFree;
}

std::vector<uint8_t> CTalkTable::BuildOverrideTableBytes() {
  // One walk fills the entries and the texts side by side, so the sizes
  // written are the sizes counted whatever the table holds.
  vortan::ByteWriter entries, texts;
  std::vector<uint32_t> textStarts;
  uint32_t count = 0;
  if (m_pLua != nullptr) {
    lua_State* L = m_pLua;
    if (PushOverrideTable(L)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        int vt = lua_type(L, -1);
        if (lua_type(L, -2) == LUA_TNUMBER && (vt == LUA_TSTRING || vt == LUA_TNUMBER)) {
          lua_pushvalue(L, -1);  // tolstring on a copy keeps lua_next's key intact
          size_t len = 0;
          const char* s = lua_tolstring(L, -1, &len);
          entries.u32le(uint32_t(int64_t(lua_tonumber(L, -3))));
          entries.u32le(uint32_t(0));  // patched once the entry area's size is known
          textStarts.push_back(uint32_t(texts.size()));
          texts.bytes(s, len);
          texts.u8(0);
          ++count;
          lua_pop(L, 1);
        }
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  vortan::ByteWriter block;
  block.bytes("TLK ", 4);
  block.u32le(2);
  block.u32le(0);
  block.u32le(count);
  block.u32le(uint32_t(kOverrideHeaderSize));
  std::vector<uint8_t> e = entries.take();
  const uint32_t textBase = uint32_t(e.size());
  // Each text offset counts from the end of the header.
  std::vector<uint8_t> t = texts.take();
  for (size_t i = 0; i < count; ++i) {
    uint32_t off = textBase + textStarts[i];
    for (int b = 0; b < 4; ++b) e[i * 8 + 4 + size_t(b)] = uint8_t(off >> (8 * b));
  }
  block.bytes(e.data(), e.size());
  block.bytes(t.data(), t.size());
  return block.take();
}
