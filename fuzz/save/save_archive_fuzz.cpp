// Fuzz target: the save-archive reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "framework/resources/ResourceTypes.h"
#include "framework/resources/SaveArchive.h"

// Feeds the input to ReadSaveArchive with a callback that frees each entry's bytes and answers
// whether the extension maps to a type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::ReadSaveArchive(data, size, "fuzz.sav", [](const char*, const char* extension, uint8_t* bytes, uint32_t) {
    delete[] bytes;
    return dimmTypeFromExtension(extension) != 0;
  });
  return 0;
}
