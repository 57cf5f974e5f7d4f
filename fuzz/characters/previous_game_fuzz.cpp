// Fuzz target: a previous game's file of arbitrary bytes read by the importer; a refused file keeps nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/MerGame.h"
#include "game/PreviousGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CMerGame game;
  CGameImport import;
  if (!import.ReadGameFileBytes(std::span<const uint8_t>(data, size))) {
    if (!import.m_partyRecords.empty() || !import.m_otherRecords.empty() || !import.m_variables.empty()) std::abort();
    return 0;
  }
  delete import.ListPartyNames(true);
  delete import.ListPartyNames(false);
  import.ImportVariables(game, true);
  import.CreatePartyMember(0);
  CObjectRegistry::DeleteAll();
  CObjectRegistry::Reset();
  return 0;
}
