// The sources' writes of whole files, their BIF reads and walks of the resource table.
#include "framework/resources/detail/ResourceBridge_local.h"

#include "framework/core/CFile.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"

namespace vortan {

bool WriteWholeFile(const char* path, const void* bytes, uint32_t size) {
  CFile file;
  if (!file.Open(path, 0x9001)) return false;
  bool ok = size == 0 || file.Write(bytes, size) == size;
  file.Close();
  return ok;
}

const uint8_t* ReadFromBif(CResource* resource) {
  uint32_t size = 0, count = 0;
  dimmUnloadResource(resource);
  uint8_t* data = dimmReadBifResource(resource->m_locator, size, count, resource->m_view);
  if (!data) return nullptr;
  resource->m_data = data;
  resource->m_size = size;
  resource->m_count = count;
  resource->m_owned = false;
  return data;
}

void ForEachResource(int32_t type, const std::function<void(CResource*)>& visit) {
  dimmForEachResource(type, visit);
}

}  // namespace vortan
