// The resource object's residency: demand, parse, unload, attach, and name interning.
#include "framework/resources/CResource.h"

#include <cstring>
#include <string>
#include <unordered_set>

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

const char* dimmInternName(const char* text, int length) {
  // Node-based, so a stored name never moves for the rest of the run.
  static std::unordered_set<std::string> pool;
  if (!text) text = "";
  size_t n = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
  return pool.emplace(text, n).first->c_str();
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
