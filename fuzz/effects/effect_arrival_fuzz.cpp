// Fuzzes arrival: each input is a run of entries (a kind byte, seven dice bytes, then a 48-byte record or a 264-byte image) made into effects by the factory, handed to a creature by the add-effect message, then three rebuilds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/ResourceManager.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"

namespace {

CMerGame* g_game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game object installs the message runs and the world timer.
  g_game = new CMerGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_game->m_worldTimer.m_active = data[0] & 1;
  g_game->m_worldTimer.m_gameTime = uint32_t(data[0]) * 977u;
  {
    auto creature = std::make_unique<CGameSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, creature.get());
    if (id < 0) return 0;
    creature->m_id = id;
    creature->m_bActive = (data[0] & 2) == 0;
    size_t at = 1;
    while (at + 8 <= size) {
      const uint8_t kind = data[at];
      for (int i = 0; i < 7; ++i) creature->m_nRandomRolls[i] = data[at + 1 + i];
      at += 8;
      const bool image = (kind & 1) != 0;
      const size_t need = image ? EffectFileRecord::kSize : ItemEffectRecord::kSize;
      if (size - at < need) break;
      CActiveEffect* effect = nullptr;
      if (image) {
        EffectFileRecord record;
        if (!record.Read(data + at, uint32_t(need))) break;
        effect = vortan::CreateEffectFromEffectRecord(record);
      } else {
        ItemEffectRecord record;
        if (!record.Read(data + at, uint32_t(need))) break;
        effect = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), (kind & 2) ? id : -1,
                                                 EffectTargetPoint(), -1);
      }
      at += need;
      if (effect == nullptr) continue;
      // Bit 2 sends the effect to an ID nobody holds: it stays with the
      // message, which destroys it.
      CNetMessageAddEffect message((kind & 4) ? 0x7FFFFFF : id, std::unique_ptr<CActiveEffect>(effect),
                                   uint8_t((kind >> 3) & 1));
      message.Run();
    }
    for (int i = 0; i < 3; ++i) creature->RebuildDerivedStats();
    CObjectRegistry::Remove(id);
  }
  dimmShutdownResources();
  return 0;
}
