// The sources' writes of whole files, their BIF reads and walks of the resource table.
#include "framework/resources/detail/ResourceBridge_local.h"

#include "framework/core/ReplacingFile.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"

namespace vortan {

// Through a temporary file renamed over the target once it is on disk: a
// write that fails (a full disk, a size limit) keeps the file that was
// there, and every byte goes through the file layer's checked writer.
bool WriteWholeFile(const char* path, const void* bytes, uint32_t size) {
  ReplacingFile file;
  if (!file.Open(path, 0644)) return false;
  if (size > 0 && !file.Write(bytes, size)) {
    file.Abandon();
    return false;
  }
  return file.Commit();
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
