// Fuzz target: the readers a save slot description runs over another folder's game file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/SaveFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CSaveSlotGameInfo info = vortan::ReadSaveSlotGameInfo(std::span<const uint8_t>(data, size), "CHAPTER");
  if (info.read && !info.versionOk) std::abort();  // a wrong version is never read further
  (void)vortan::SaveSlotName(CString(reinterpret_cast<const char*>(data), int(size < 300 ? size : 300)));
  (void)vortan::IsValidSaveName(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
