// Fuzz target: PNG resources through the image decoder.
#include "PictureFuzz.h"
#include "framework/resources/PngResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  FuzzResource<CPngResource>(data, size, 1035);
  return 0;
}
