// Reads the input as a key file (the in-memory key of a mounted archive and the installation's key file), then looks up every entry it registered.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::string p = "/tmp/key_reader_fuzz." + std::to_string(getpid()) + ".key";
    // The file goes when the run ends, so that replays leave nothing behind.
    static std::string file = p;
    std::atexit([] { std::remove(file.c_str()); });
    return p;
  }();
  dimmAppendKeyFile(data, uint32_t(size));
  volatile uint32_t sink = 0;
  for (int32_t i = 0; i < dimmGetResourceCount(); ++i) {
    CResource* r = dimmGetResourceAt(i);
    sink = sink + uint32_t(dimmGetResourceLocator(r->m_name, r->m_type));
  }
  for (int32_t b = 0; b < dimmGetBifCount(); ++b) sink = sink + uint8_t(dimmGetBifName(b)[0]);
  dimmResetResourceTable();

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  dimmLoadKeyFile(path.c_str());
  for (int32_t i = 0; i < dimmGetResourceCount(); ++i) sink = sink + uint8_t(dimmGetResourceAt(i)->m_name[0]);
  dimmResetResourceTable();
  return 0;
}
