// Fuzz target: a character file of arbitrary bytes imported into a fresh game; an accepted one names a live creature.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/resources/CResource.h"
#include "game/MerGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  {
    CMerGame game;
    CResource* r = dimmFindResource(CResRef("FUZZCHR"), 1018, true);
    if (r == nullptr) return 0;
    dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
    uint8_t code = 0;
    const int32_t id = game.ImportCharacter(CString("FUZZCHR"), &code, 0);
    if (id != 0 && vortan::ResolveCreature(id) == nullptr) std::abort();  // an answer that names nothing
    dimmUnloadResource(r);
    CObjectRegistry::DeleteAll();
    CObjectRegistry::Reset();
  }
  return 0;
}
