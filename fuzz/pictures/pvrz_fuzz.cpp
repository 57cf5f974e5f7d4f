// Fuzz target: texture pages, decoded through the page cache.
#include "PictureFuzz.h"
#include "framework/resources/PvrzResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  auto pvrz = FuzzResource<CPvrzResource>(data, size, 1028);
  if (pvrz->GetDataCached() && !pvrz->GetTextureData().empty()) {
    volatile uint8_t last = pvrz->GetTextureData().back();
    (void)last;
  }
  return 0;
}
