// The resource object: the base of every resource class, its resident data, unloading and attaching, and the holder of one fixed type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/resources/MappedFile.h"

// One registered (name, type) pair. The object lives until the process ends;
// what comes and goes is its resident data. It becomes resident on demand
// from the source the resource manager chose (loose file, archive entry or
// BIF), is parsed when it becomes resident, and is parsed again on the next
// demand when the last parse failed. There is no reference count: resident
// data stays until an explicit unload.
class CResource {
 public:
  CResource() = default;
  virtual ~CResource();
  CResource(const CResource&) = delete;
  CResource& operator=(const CResource&) = delete;

  // Resource objects come and go by the tens of thousands when a key is
  // mounted again: their memory stays on free lists by size, so a new
  // mount reuses warm pages instead of faulting fresh ones in.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  // Validates the resident bytes and sets the class's own pointers into them;
  // the answer becomes the parsed flag.
  virtual bool Parse(uint8_t* data);
  // Drops what Parse built.
  virtual void OnUnload();
  // The name as a resource name.
  virtual CResRef GetResRef() const;

  // Makes the bytes resident and parsed; answers them, or null when they
  // cannot be made resident or do not parse (they then stay resident).
  uint8_t* GetData();
  void EnsureParsed() { GetData(); }
  // GetData, then the class's body pointer (the text of a text resource, the
  // body of a binary resource...); null when not parsed.
  const void* GetBody();
  virtual const void* Body() const { return nullptr; }

  // Writes the resource's data (or the given bytes) to "<folder>/<name>.<ext>".
  bool WriteToFolder(const char* folder);
  bool WriteToFolder(const char* folder, const void* bytes, uint32_t size);

  uint32_t GetLocator() const { return m_locator; }

  // Fields, public because the resource manager's readers fill them.
  const char* m_name = "";  // interned: valid for the whole run
  int32_t m_type = 0;
  CResView m_view;
  uint32_t m_locator = 0;
  int32_t m_archiveEntry = -1;
  int32_t m_folderIndex = -1;
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;   // for a BIF tile set: the size of one tile
  uint32_t m_count = 0;  // for a BIF tile set: the number of tiles
  bool m_owned = false;  // m_data is a heap block (new uint8_t[]) freed on unload
  bool m_parsed = false;
};

// Interns a name (at most `length` bytes, stopping at a zero byte) for the
// whole run; equal names share storage. Never null.
const char* dimmInternName(const char* text, int length = -1);
// Interns `count` names of at most `length` bytes that lie `stride` bytes
// apart (the name fields of a table of records) into out[0..count); the same
// as one dimmInternName call each, faster for long tables.
void dimmInternNames(const uint8_t* first, size_t stride, size_t count, int length, const char** out);
// The same for `count` texts anywhere (each whole, up to a zero byte).
void dimmInternNameList(const std::string_view* texts, size_t count, const char** out);
// Starts loading what interning a text of up to 8 bytes will look at first
// (a caller that interns names in a loop asks for those a few steps ahead,
// so their cache misses overlap); longer texts are ignored.
void dimmPrefetchInternedName(const char* text, size_t length);

// Drops the resident data: OnUnload, then frees owned data or unmaps the
// view; data, size and parsed are cleared. Nothing for null or non-resident.
void dimmUnloadResource(CResource* resource);

// Unloads, then gives the resource `bytes`: a new copy when `copy`, else the
// block itself (allocated with new uint8_t[], now owned by the resource). The
// folder index becomes the save slot when `inSaveFolder`, else -1. The next
// GetData parses the new bytes.
void dimmAttachData(CResource* resource, uint8_t* bytes, uint32_t size, bool inSaveFolder, bool copy);

// Unloads every resident resource of types 1, 1004, 1023 and 1034 (the
// renderer was reset and their textures or decoders are gone).
void dimmUnloadRenderResources();

// Keeps the resource of one fixed type named by a field. Setting a name finds
// the registered resource without loading it; the previous resource stays
// registered and resident.
template <int32_t Type>
class CResourceHolder {
 public:
  void SetResRef(const CResRef& name);
  uint8_t* GetData() { return m_resource ? m_resource->GetData() : nullptr; }
  uint32_t GetDataSize() { return (m_resource && m_resource->GetData()) ? m_resource->m_size : 0; }
  CResource* GetResource() const { return m_resource; }
  const CResRef& GetResRef() const { return m_name; }

 private:
  CResource* m_resource = nullptr;
  CResRef m_name;
};

CResource* dimmFindResource(const CResRef& name, int32_t type, bool create);
// Starts loading the table slot a look-up of (name, type) reads first; a
// long registration asks ahead so that its misses overlap. Changes nothing.
void dimmPrefetchResource(const char* name, int32_t type);

namespace vortan {
// Points a held name and resource at `name`: the registered resource of
// `type`, found without loading it. Releasing the previous one keeps it
// registered and resident: holders never unload. An unknown name leaves
// both empty, so the same name can be tried again.
inline void RebindResource(const CResRef& name, int32_t type, CResRef& heldName, CResource*& held) {
  if (name == heldName) return;
  held = nullptr;
  heldName = CResRef();
  if (!name.IsValid()) return;
  held = dimmFindResource(name, type, false);
  if (held) heldName = name;
}
}  // namespace vortan

template <int32_t Type>
void CResourceHolder<Type>::SetResRef(const CResRef& name) {
  vortan::RebindResource(name, Type, m_name, m_resource);
}
