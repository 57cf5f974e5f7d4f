// The talk table: TLK look-ups, token expansion, engine strings and the override strings in Lua.
#include "framework/core/CTalkTable.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/core/ByteReader.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/MappedFile.h"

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
constexpr int32_t kOverrideTextType = 1030;
constexpr int32_t kOverrideTableType = 1031;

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

CTalkTable::CTalkTable() : m_tokens(10) {}

CTalkTable::~CTalkTable() {
  if (g_applicationTable == this) g_applicationTable = nullptr;
}

void CTalkTable::OpenTalkTables() {
  C2DATable engine;
  engine.Load(CResRef("ENGINEST"));
  std::vector<uint32_t> strrefs(kEngineStringCount, 0);
  for (int i = 0; i < engine.m_nSizeY && i < kEngineStringCount; ++i)
    strrefs[size_t(i)] = uint32_t(engine.GetIntAt(CPoint(0, i)));
  SetEngineStrings(kFirstEngineStrref, kEngineStringCount, strrefs.data());
  OpenFile(0, "install:/dialog.tlk");
  OpenFile(1, "install:/dialogf.tlk");
}

bool CTalkTable::OpenFile(int index, const char* path) {
  if (index < 0 || index > 1) return false;
  auto file = std::make_shared<CMappedFile>();
  if (file->Open(path) && HasTlkSignature(file->GetData(), file->GetLength())) {
    m_caches[index] = NewTextCache(*file);
    m_files[index] = std::move(file);
    return true;
  }
  if (file->GetData() != nullptr) vortan::LogError("%s: not a talk table (no \"TLK \" signature)", path);
  // The alternate file falls back on the main one; the slots share the
  // object, so neither frees it under the other.
  if (index == 1) {
    m_files[1] = m_files[0];
    m_caches[1] = m_caches[0];
  }
  return false;
}

namespace {

// Shared text records live for the rest of the run (handles anywhere may
// share them), in chunks that are never freed.
void* SharedTextRecord(size_t bytes) {
  static std::mutex* lock = new std::mutex;
  static std::vector<char*>* chunks = new std::vector<char*>;
  static char* at = nullptr;
  static size_t left = 0;
  std::lock_guard<std::mutex> guard(*lock);
  if (bytes > left) {
    const size_t size = std::max<size_t>(bytes, 256 * 1024);
    char* chunk = static_cast<char*>(std::malloc(size));
    if (!chunk) return nullptr;
    chunks->push_back(chunk);
    at = chunk;
    left = size;
  }
  void* out = at;
  at += bytes;
  left -= bytes;
  return out;
}

std::mutex& FillLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

}  // namespace

std::shared_ptr<CTalkTable::TextCache> CTalkTable::NewTextCache(const CMappedFile& file) {
  // One slot per entry the file can hold, whatever its header claims.
  const size_t length = file.GetLength();
  const size_t fit = length > kTlkHeaderSize ? (length - kTlkHeaderSize) / kTlkEntrySize : 0;
  return std::make_shared<TextCache>(std::min<size_t>(vortan::TlkEntryCount(file.GetData(), length), fit));
}

void CTalkTable::SetEngineStrings(uint32_t first, int32_t count, const uint32_t* strrefs) {
  m_nFirstEngineStrref = first;
  if (count < 0 || strrefs == nullptr) count = 0;
  m_engineStrings.assign(strrefs, strrefs + count);
}

const CMappedFile* CTalkTable::SelectedFile() const {
  const CMappedFile* file = m_files[m_nSelectedFile ? 1 : 0].get();
  return file != nullptr && file->GetData() != nullptr ? file : nullptr;
}

bool CTalkTable::Lookup(uint32_t strref, vortan::TalkEntry& out, int plain) {
  // Every way out sets the text; a text is written into the caller's buffer
  // when it is private and large enough, so repeated look-ups into one entry
  // allocate nothing.
  out.sound = vortan::TalkSound();
  if (strref == 0 || strref == 0xFFFFFFFFu) {
    out.text.Empty();
    return true;
  }
  if (m_bOverridesLoaded && LuaOverride(strref, &out.text)) return true;

  uint32_t index = strref & 0xFFFFFF;
  if (index >= m_nFirstEngineStrref && index - m_nFirstEngineStrref < m_engineStrings.size())
    index = m_engineStrings[index - m_nFirstEngineStrref] & 0xFFFFFF;

  const CMappedFile* file = SelectedFile();
  if (file == nullptr) {
    out.text.Empty();
    return false;
  }
  // An entry whose text was made once: no read of the file at all.
  TextCache* cache = m_caches[m_nSelectedFile ? 1 : 0].get();
  TextCache::Entry* cached = cache && index < cache->entries.size() ? &cache->entries[index] : nullptr;
  const bool decorate = m_bStrrefOn && plain == 0;
  if (cached && !decorate && cached->ready.load(std::memory_order_acquire)) {
    out.text.AssignShared(cached->text);
    if (cached->flags & 2) {
      out.sound.resRef = cached->sound;
      out.sound.pitchVariance = cached->pitchVariance;
      out.sound.volumeVariance = cached->volumeVariance;
    }
    return true;
  }
  vortan::TlkRecord entry;
  vortan::TlkResult result = vortan::ReadTlkRecord(file->GetData(), file->GetLength(), index, entry);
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
  if (entry.flags & 1) {
    const char* text = reinterpret_cast<const char*>(entry.text);
    if (entry.flags & 4) {
      ExpandInto(out.text, text, entry.textLength);  // tokens change: never kept
    } else if (cached && entry.textLength <= uint32_t(INT32_MAX) - 16) {
      std::lock_guard<std::mutex> guard(FillLock());
      if (!cached->ready.load(std::memory_order_relaxed)) {
        const int n = int(entry.textLength);
        void* record = n > 0 ? SharedTextRecord(CString::BorrowedSize(n)) : nullptr;
        if (record || n == 0) {
          if (n > 0) cached->text.SetShared(record, text, n);
          cached->sound = entry.sound;
          cached->pitchVariance = entry.pitchVariance;
          cached->volumeVariance = entry.volumeVariance;
          cached->flags = entry.flags;
          cached->ready.store(true, std::memory_order_release);
        }
      }
      if (cached->ready.load(std::memory_order_relaxed))
        out.text = cached->text;
      else
        SetText(out.text, text, entry.textLength);
    } else {
      SetText(out.text, text, entry.textLength);
    }
    if (m_bStrrefOn && plain == 0) {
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
  const CMappedFile* file = SelectedFile();
  if (file == nullptr) return false;
  vortan::TlkRecord entry;
  vortan::TlkResult result = vortan::ReadTlkRecord(file->GetData(), file->GetLength(), strref & 0xFFFFFF, entry);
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

void CTalkTable::ExpandInto(CString& text, const char* s, size_t n) const {
  // One buffer per thread takes every expansion, so it grows once.
  thread_local std::string out;
  out.clear();
  size_t i = 0;
  while (i < n) {
    char c = s[i];
    if (c == '\r') {
      ++i;
    } else if (c == '<') {
      const char* close = static_cast<const char*>(std::memchr(s + i + 1, '>', n - i - 1));
      if (close == nullptr) break;
      const size_t length = size_t(close - (s + i + 1));
      CString value;
      // Token names are short: a terminated copy on the stack serves the map.
      char name[64];
      bool found = false;
      if (length < sizeof name) {
        std::memcpy(name, s + i + 1, length);
        name[length] = 0;
        found = m_tokens.Lookup(name, value);
      } else {
        found = m_tokens.Lookup(CString(s + i + 1, int(length)), value);
      }
      if (found) out.append(value.GetString(), size_t(value.GetLength()));
      i = size_t(close - s) + 1;
    } else if (c == '[') {
      const char* close = static_cast<const char*>(std::memchr(s + i + 1, ']', n - i - 1));
      if (close == nullptr) break;
      i = size_t(close - s) + 1;
    } else if (c == '\\') {
      ++i;
      if (i < n) {
        size_t len = Utf8Length(static_cast<unsigned char>(s[i]), n - i);
        out.append(s + i, len);
        i += len;
      }
    } else {
      size_t len = Utf8Length(static_cast<unsigned char>(c), n - i);
      out.append(s + i, len);
      i += len;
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

void CTalkTable::ReadOverrideStrings() {
  m_nNextOverride = 0;
  if (m_pLua != nullptr) {
    lua_newtable(m_pLua);
    lua_setglobal(m_pLua, kOverrideTable);
  }
  m_bOverridesLoaded = 1;

  CResource* table = dimmFindResource(CResRef("default"), kOverrideTableType, false);
  const uint8_t* data = table ? table->GetData() : nullptr;
  if (data == nullptr) return;
  const uint32_t size = table->m_size;
  if (!HasTlkSignature(data, size)) return;
  const uint8_t* companion = nullptr;
  uint32_t companionSize = 0;
  uint32_t version = size >= 8 ? uint32_t(data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24) : 0;
  if (version < 2) {
    CResource* blocks = dimmFindResource(CResRef("default"), kOverrideTextType, false);
    companion = blocks ? blocks->GetData() : nullptr;
    if (companion == nullptr) return;
    companionSize = blocks->m_size;
  }
  std::vector<vortan::OverrideString> strings;
  int32_t nextFree = 0;
  vortan::ParseOverrideTable(data, size, companion, companionSize, strings, nextFree);
  for (const auto& s : strings) SetOverrideString(s.strref, s.text);
  m_nNextOverride = nextFree;
}

void CTalkTable::BuildOverrideTable() {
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
  std::vector<uint8_t> bytes = block.take();
  CResource* table = dimmFindResource(CResRef("default"), kOverrideTableType, true);
  if (table == nullptr) {
    vortan::LogError("talk table: no override resource \"default\" could be made");
    return;
  }
  dimmAttachData(table, bytes.data(), uint32_t(bytes.size()), false, true);
}

uint32_t CTalkTable::GetOverrideTableSize() {
  BuildOverrideTable();
  CResource* table = dimmFindResource(CResRef("default"), kOverrideTableType, false);
  return table != nullptr && table->GetData() != nullptr ? table->m_size : 0;
}

void CTalkTable::AttachOverrideTable(const uint8_t* data, uint32_t size) {
  CResource* table = dimmFindResource(CResRef("default"), kOverrideTableType, true);
  if (table != nullptr && data != nullptr) dimmAttachData(table, const_cast<uint8_t*>(data), size, false, true);
  ReadOverrideStrings();
}

uint32_t CTalkTable::CopyOverrideTable(uint8_t* buffer, uint32_t maximum) {
  CResource* table = dimmFindResource(CResRef("default"), kOverrideTableType, false);
  const uint8_t* data = table ? table->GetData() : nullptr;
  if (data == nullptr || buffer == nullptr) return 0;
  uint32_t n = table->m_size < maximum ? table->m_size : maximum;
  std::memcpy(buffer, data, n);
  return n;
}
