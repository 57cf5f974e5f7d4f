// Fuzz target: a game file of arbitrary bytes read into a fresh game; a refused file changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "area/GameArea.h"
#include "game/GameFileReader.h"
#include "game/MerGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);
  const bool valid = vortan::CheckGameFile(file);
  {
    CMerGame game;
    const bool read = game.ReadGameFile(file.data(), uint32_t(file.size()), true);
    if (!valid && (read || game.m_nPartyGold != 0 || game.m_nPartySize != 0 || !game.m_keptCreatures.IsEmpty()))
      std::abort();  // a refused file reached the game
    // The read creatures belong to the registry; they go with this game.
    for (CGameArea*& area : game.m_gameAreas) {
      delete area;
      area = nullptr;
    }
    CObjectRegistry::Reset();
  }
  return 0;
}
