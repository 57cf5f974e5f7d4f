// Fuzzes the area projectile's rebuild: a PRO file (its first 0x24C bytes), a 28-byte area record whose name the file is registered under, and effect images, through CProjectileArea::CreateFromResRef.
#include <cstddef>
#include <cstdint>
#include <span>

#include "area/GameArea.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {
// The game and area are built once and serve every input, so each run deletes the projectile it
// made and empties the area's pending lists. The input is cut in order into PRO file, record and
// images, and the file is registered before the rebuild.
CMerGame* g_game = nullptr;
CGameArea* g_area = nullptr;
constexpr size_t kProSize = 0x24C, kRecordSize = 28;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_game = new CMerGame();
  g_area = new CGameArea(0);
  g_area->m_resRef = "FUZZAR";
  g_area->SetAreaSize(320, 240);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t proSize = size < kProSize ? size : kProSize;
  // A 700-byte input gives 588 bytes of PRO, 28 of record and 84 of images; a short one leaves the
  // later spans empty.
  std::span<const uint8_t> rest(data + proSize, size - proSize);
  std::span<const uint8_t> record = rest.subspan(0, rest.size() < kRecordSize ? rest.size() : kRecordSize);
  std::span<const uint8_t> images = rest.subspan(record.size());
  // A shorter record has no file registered for it but still goes to the rebuild.
  if (record.size() == kRecordSize) {
    uint8_t name[CResRef::kSize];
    for (size_t i = 0; i < sizeof name; ++i) name[i] = record[i];
    const CResRef ref(name);
    if (ref.IsValid()) {
      CResource* r = dimmFindResource(ref, 1021, true);
      if (r != nullptr) dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(proSize), false, true);
    }
  }
  // The last byte also belongs to whichever piece ends the input; times 8 it gives 0 to 2040.
  const uint32_t away = size > 0 ? uint32_t(data[size - 1]) * 8u : 0;
  if (CProjectileArea* p = CProjectileArea::CreateFromResRef(g_area, record, images, away)) {
    uint32_t why = 0;
    (void)p->CanSaveGame(why, 0, 0);
    p->RemoveAndDelete();
  }
  for (auto& list : g_area->m_pendingAdd) list.RemoveAll();
  return 0;
}
