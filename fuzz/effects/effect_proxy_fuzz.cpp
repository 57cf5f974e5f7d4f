// Fuzzes EFF files that name one another through the proxies: byte 0 picks the proxy in the list (bits 0..1: 177, 182, 183; bit 2 takes the ring off), the rest is up to four whole EFF files FZ0..FZ3; the proxy names FZ0, and the creature rebuilds three times, then loses its proxies and what they apply.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

CMerGame* g_game = nullptr;

constexpr size_t kFileSize = CEffectRef::kFileSize;
constexpr int kFiles = 4;
const char* const kNames[kFiles] = {"FZ0", "FZ1", "FZ2", "FZ3"};

// A ring (item type 1) without abilities or effects, for 182 and 183.
uint8_t g_ring[0x72] = {};
void BuildRing() {
  std::memcpy(g_ring, "ITM V1  ", 8);
  g_ring[0x1C] = 1;
  g_ring[0x64] = 0x72;
  g_ring[0x6A] = 0x72;
}

void Attach(const char* name, int32_t type, const uint8_t* data, size_t size) {
  CResource* r = dimmFindResource(CResRef(name), type, true);
  dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(size), false, true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_game = new CMerGame();
  BuildRing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  size_t at = 1;
  for (int k = 0; k < kFiles && at < size; ++k) {
    const size_t n = size - at < kFileSize ? size - at : kFileSize;
    Attach(kNames[k], CEffectRef::kResourceType, data + at, n);
    at += n;
  }
  Attach("FZRING", CItemInstance::kResourceType, g_ring, sizeof g_ring);
  {
    auto creature = std::make_unique<CGameSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, creature.get());
    if (id < 0) return 0;
    creature->m_id = id;
    if ((pick & 4) == 0) creature->m_equipment[7] = std::make_unique<CItemInstance>(CResRef("FZRING"), 0, 0, 0, 0, 0);
    static const uint16_t kProxies[4] = {177, 182, 183, 177};
    CActiveEffect* proxy = vortan::NewEffect(kProxies[pick & 3]);
    proxy->m_duration = 1000;
    proxy->m_param2 = proxy->m_opcode == 183 ? 1 : 2;
    proxy->m_resource = proxy->m_opcode == 182 ? CResRef("FZRING") : CResRef("FZ0");
    proxy->m_resource2 = CResRef("FZ0");
    creature->m_timedEffects.AddTail(proxy);
    for (int i = 0; i < 3; ++i) creature->RebuildDerivedStats();
    // The removal looks into the proxies' files and runs their removal.
    CEffectRef first{CResRef("FZ0")};
    std::unique_ptr<CActiveEffect> named(first.CreateEffect());
    if (named != nullptr) creature->m_timedEffects.RemoveByOpcode(*creature, named->m_opcode);
    creature->m_timedEffects.RemoveByOpcode(*creature, 177);
    CObjectRegistry::Remove(id);
  }
  dimmShutdownResources();
  return 0;
}
