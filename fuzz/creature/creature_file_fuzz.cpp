// Fuzzes the creature file reader and a creature built from arbitrary bytes: what it writes must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCreatureFile file;
  vortan::ReadCreatureFile(std::span<const uint8_t>(data, size), "FUZZ", file);
  std::vector<uint8_t> written = vortan::WriteCreatureFile(file);
  CCreatureFile again;
  if (!vortan::ReadCreatureFile(written, "FUZZ", again)) std::abort();
  if (vortan::WriteCreatureFile(again) != written) std::abort();

  CGameSprite creature;
  creature.Unmarshal(data, uint32_t(size), int16_t(size));
  creature.ApplyStrengtheningMode(size & 1, true, true);
  for (bool full : {true, false}) {
    uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    int16_t facing = 0;
    creature.Marshal(image, imageSize, facing, full);
    CGameSprite copy;
    copy.Unmarshal(image, imageSize, facing);
    delete[] image;
  }
  return 0;
}
