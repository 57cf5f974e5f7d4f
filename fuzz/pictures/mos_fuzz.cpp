// Fuzz target: mosaics, composing the whole version-1 picture.
#include <vector>

#include "PictureFuzz.h"
#include "framework/resources/MosResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  auto mos = FuzzResource<CMosResource>(data, size, 1004);
  std::vector<uint32_t> image;
  mos->BuildImage(16, 8, 0, image);
  mos->GetWidth();
  return 0;
}
