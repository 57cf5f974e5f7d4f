// The resource object's residency: demand, parse, unload, attach, and name interning.
#include "framework/resources/CResource.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceSources.h"

CResource::~CResource() {
  // Only the table's reset and temporary objects reach here; their user owns
  // the bytes of a temporary object unless it set the owned flag.
  if (m_owned) delete[] m_data;
  dimmUnmapView(m_view);
}

bool CResource::Parse(uint8_t*) { return true; }
void CResource::OnUnload() {}
CResRef CResource::GetResRef() const { return CResRef(m_name); }

uint8_t* CResource::GetData() {
  if (!m_parsed) {
    dimmLoadResourceData(this);
    if (m_data && !m_parsed) m_parsed = Parse(m_data);
  }
  return m_parsed ? m_data : nullptr;
}

const void* CResource::GetBody() {
  GetData();
  return m_parsed ? Body() : nullptr;
}

bool CResource::WriteToFolder(const char* folder) {
  if (!m_data) dimmLoadResourceData(this);
  if (!m_data) return false;
  return dimmWriteResourceFile(folder, m_name, m_type, m_data, m_size);
}

bool CResource::WriteToFolder(const char* folder, const void* bytes, uint32_t size) {
  return dimmWriteResourceFile(folder, m_name, m_type, bytes, size);
}

namespace {

// The free lists of resource objects, 16-byte size classes up to 1 KB
// (larger objects go to the heap as usual). Never destroyed: objects may be
// freed by static destructors after this file's statics. Under
// AddressSanitizer a listed block is poisoned until it is handed out again,
// so a use after free is still caught.
class ObjectPool {
 public:
  static constexpr size_t kStep = 16, kClasses = 64, kAhead = 4;
  void* Take(size_t size) {
    const size_t c = (size + kStep - 1) / kStep;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (!m_free[c].empty()) {
        void* p = m_free[c].back();
        m_free[c].pop_back();
        // A mount takes thousands of blocks in a row, long out of cache by
        // then: the block handed out a few takes from now is asked for, so
        // its miss overlaps the work on this one.
        if (m_free[c].size() > kAhead) __builtin_prefetch(m_free[c][m_free[c].size() - 1 - kAhead], 1);
        ASAN_UNPOISON_MEMORY_REGION(p, c * kStep);
        return p;
      }
    }
    return ::operator new(c * kStep);
  }
  void Give(void* p, size_t size) {
    const size_t c = (size + kStep - 1) / kStep;
    ASAN_POISON_MEMORY_REGION(p, c * kStep);
    std::lock_guard<std::mutex> guard(m_lock);
    m_free[c].push_back(p);
  }

 private:
  std::mutex m_lock;
  std::vector<void*> m_free[kClasses + 1];
};

ObjectPool& Objects() {
  static ObjectPool* pool = new ObjectPool;
  return *pool;
}

}  // namespace

void* CResource::operator new(size_t size) {
  if (size == 0 || size > ObjectPool::kStep * ObjectPool::kClasses) return ::operator new(size);
  return Objects().Take(size);
}

void CResource::operator delete(void* p, size_t size) {
  if (!p) return;
  if (size == 0 || size > ObjectPool::kStep * ObjectPool::kClasses) {
    ::operator delete(p);
    return;
  }
  Objects().Give(p, size);
}

namespace {

// The run's interned names. Texts live in chunks that are never freed, so a
// name never moves. Names of up to 8 bytes (every resource name) are found
// through a flat table keyed by their bytes packed into 64 bits: one probe
// touches one slot and no text, and a name already there costs no
// allocation. Longer texts (paths, archive names) are few and go through a
// hash set of views into the same chunks.
class NamePool {
 public:
  const char* Intern(const char* text, size_t n) {
    if (n == 0) return "";
    if (n <= 8) return InternShort(text, n);
    auto it = m_long.find(std::string_view(text, n));
    if (it != m_long.end()) return it->data();
    const char* stored = Store(text, n);
    m_long.emplace(stored, n);
    return stored;
  }

 private:
  struct Slot {
    uint64_t packed = 0;  // 0: empty (a stored name has a first byte)
    const char* text = nullptr;
  };

 public:
  // Starts loading the slot a short name will probe first (a batch asks for
  // names ahead of the one it interns, so the table's misses overlap).
  void Prefetch(const char* text, size_t n) const {
    if (n == 0 || n > 8 || m_slots.empty()) return;
    uint64_t packed = 0;
    std::memcpy(&packed, text, n);
    __builtin_prefetch(&m_slots[Hash(packed) & (m_slots.size() - 1)]);
  }

 private:
  const char* InternShort(const char* text, size_t n) {
    uint64_t packed = 0;
    std::memcpy(&packed, text, n);
    if (m_slots.empty() || m_used * 2 >= m_slots.size()) Grow();
    size_t mask = m_slots.size() - 1;
    for (size_t i = Hash(packed) & mask;; i = (i + 1) & mask) {
      Slot& slot = m_slots[i];
      if (slot.packed == packed) return slot.text;
      if (slot.packed == 0) {
        slot.packed = packed;
        slot.text = Store(text, n);
        ++m_used;
        return slot.text;
      }
    }
  }

  // Every byte of the name must reach the low bits the mask keeps: names
  // often differ only in their last characters, the high bytes here.
  static size_t Hash(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return size_t(x);
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(old.empty() ? 1024 : old.size() * 2);
    size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
      if (!s.packed) continue;
      size_t i = Hash(s.packed) & mask;
      while (m_slots[i].packed) i = (i + 1) & mask;
      m_slots[i] = s;
    }
  }

  const char* Store(const char* text, size_t n) {
    if (n + 1 > m_left) {
      size_t size = std::max<size_t>(kChunk, n + 1);
      m_chunk = static_cast<char*>(std::malloc(size));
      if (!m_chunk) {
        vortan::LogError("resource names: out of memory for %zu bytes", size);
        vortan::ExitProgram(1);
      }
      m_chunks.push_back(m_chunk);
      m_left = size;
    }
    char* at = m_chunk;
    std::memcpy(at, text, n);
    at[n] = 0;
    m_chunk += n + 1;
    m_left -= n + 1;
    return at;
  }

  static constexpr size_t kChunk = 64 * 1024;
  std::vector<Slot> m_slots;
  size_t m_used = 0;
  std::unordered_set<std::string_view> m_long;
  std::vector<char*> m_chunks;  // kept so the texts stay reachable
  char* m_chunk = nullptr;
  size_t m_left = 0;
};

}  // namespace

// Never destroyed: names must stay valid for static objects torn down after
// this file's statics.
NamePool& Pool() {
  static NamePool* pool = new NamePool;
  return *pool;
}

const char* dimmInternName(const char* text, int length) {
  if (!text) text = "";
  size_t n = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
  return Pool().Intern(text, n);
}

void dimmInternNames(const uint8_t* first, size_t stride, size_t count, int length, const char** out) {
  constexpr size_t kAhead = 16;
  NamePool& pool = Pool();
  auto text = [&](size_t i) { return reinterpret_cast<const char*>(first + i * stride); };
  auto size = [&](size_t i) { return strnlen(text(i), size_t(length)); };
  for (size_t i = 0; i < count && i < kAhead; ++i) pool.Prefetch(text(i), size(i));
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) pool.Prefetch(text(i + kAhead), size(i + kAhead));
    out[i] = pool.Intern(text(i), size(i));
  }
}

void dimmInternNameList(const std::string_view* texts, size_t count, const char** out) {
  constexpr size_t kAhead = 16;
  NamePool& pool = Pool();
  auto size = [&](size_t i) { return strnlen(texts[i].data(), texts[i].size()); };
  for (size_t i = 0; i < count && i < kAhead; ++i) pool.Prefetch(texts[i].data(), size(i));
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) pool.Prefetch(texts[i + kAhead].data(), size(i + kAhead));
    out[i] = pool.Intern(texts[i].data(), size(i));
  }
}

void dimmPrefetchInternedName(const char* text, size_t length) {
  if (text) Pool().Prefetch(text, length);
}

void dimmUnloadResource(CResource* resource) {
  if (!resource || !resource->m_data) return;
  resource->OnUnload();
  if (resource->m_owned) {
    delete[] resource->m_data;
    resource->m_owned = false;
  } else {
    dimmUnmapView(resource->m_view);
  }
  resource->m_data = nullptr;
  resource->m_size = 0;
  resource->m_parsed = false;
}

void dimmAttachData(CResource* resource, uint8_t* bytes, uint32_t size, bool inSaveFolder, bool copy) {
  if (!resource) {
    if (!copy) delete[] bytes;
    return;
  }
  dimmUnloadResource(resource);
  // A mapped view left over from a source that was never made resident.
  dimmUnmapView(resource->m_view);
  uint8_t* data = bytes;
  if (copy && bytes) {
    // Never a zero-length block, so attached data always counts as resident.
    data = new uint8_t[size ? size : 1];
    if (size) std::memcpy(data, bytes, size);
  }
  resource->m_data = data;
  resource->m_size = data ? size : 0;
  resource->m_count = 1;
  resource->m_owned = data != nullptr;
  resource->m_parsed = false;
  resource->m_folderIndex = inSaveFolder ? dimmGetSaveSlot() : -1;
}

void dimmUnloadRenderResources() {
  dimmForEachResource(-1, [](CResource* r) {
    if (r->m_type == 1 || r->m_type == 1004 || r->m_type == 1023 || r->m_type == 1034) dimmUnloadResource(r);
  });
}
