// Fuzzes an area's set-up from area-file bytes: the whole-image check, then every section's objects over a small tile layout.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Register(const char* name, int32_t type, const char* file) {
  std::vector<uint8_t> bytes = ReadFile(std::string(VORTAN_FUZZ_RESOURCES) + "/" + file);
  CResource* r = dimmFindResource(CResRef(name), type, true);
  if (r != nullptr && !bytes.empty()) dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
}

CMerGame* g_game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Register("AR0200", 1001, "AR0200.wed");
  Register("AR0200LM", 1, "AR0200LM.bmp");
  Register("AR0200SR", 1, "AR0200SR.bmp");
  // The trap records become waiting projectiles of this PRO.
  Register("P_TRAP", 1021, "P_TRAP.PRO");
  vortan::InstallProjectileSeams();
  g_game = new CMerGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) size = 65536;
  std::vector<uint8_t> copy(data, data + size);  // a read past the end is caught
  g_game->m_worldTimer.m_gameTime = size > 20 ? uint32_t(data[16]) * 1000 : 0;
  {
    CGameArea area(0);
    area.m_resRef = "AR0200";
    area.SetUpFromResource(copy.data(), uint32_t(copy.size()), 1);
  }
  g_game->m_pMasterArea = nullptr;
  g_game->m_controlledCreatures.RemoveAll();
  CObjectRegistry::Reset();
  return 0;
}
