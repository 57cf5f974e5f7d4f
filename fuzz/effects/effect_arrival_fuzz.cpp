// Fuzzes arrival: each input is a run of entries (a kind byte, seven dice bytes, then a 48-byte record or a 264-byte image) made into effects by the factory, handed to a creature (in an area or not) by the add-effect message, then three rebuilds; kind bit 4 alone keeps the opcode to 0..35 (the statistic, damage and death bodies), bit 5 alone to 36..367 (the higher statistic, cure, removal and level bodies), both bits to the protections and the sub-effect makers; bit 6 lets 0..5000 ticks pass after the entry, bit 7 gives the creature a contingency and raises a trigger.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CContingency.h"
#include "framework/resources/ResourceManager.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"

namespace {

CMerGame* g_game = nullptr;
CGameArea* g_area = nullptr;

// The opcodes below 36 whose bodies change statistics, deal damage or kill.
constexpr uint32_t kLowOpcodes = 36;
// The protections, the item restrictions and the bodies that start timed
// sub-effects.
constexpr uint16_t kGuardOpcodes[] = {25,  50,  61,  66,  78,  98,  169, 180, 181, 197, 198,
                                      199, 200, 201, 202, 203, 204, 205, 206, 207, 235, 272};
constexpr uint32_t kGuardCount = sizeof kGuardOpcodes / sizeof kGuardOpcodes[0];

// A contingency from the entry's dice: its condition (a status trigger
// with bit 0x4000), flags and target; then the status test and one raised
// trigger.
void AddContingency(CGameSprite& creature, const uint8_t* dice) {
  CContingency record;
  record.m_condition.m_id = uint16_t(dice[0] | (dice[1] << 8));
  record.m_flags = dice[2];
  record.m_target.SetIdentifiers(dice[3] & 0x7F, 0, 0, 0, 0);
  record.m_spells[0] = "FUZZSPL";
  record.m_effect.m_sourceId = creature.m_id;
  creature.m_derivedStats.m_contingencies.AddTail(record);
  creature.m_derivedStats.m_contingencies256.AddTail(record);
  creature.m_nContingencyDelay = 0;
  creature.m_derivedStats.m_contingencies.CheckTriggers(creature);
  creature.FireContingencies(CScriptTrigger(uint16_t(dice[4]), 0));
  creature.m_derivedStats.m_contingencies256.FireByResourceAtObject(creature, record.m_effect.m_sourceRes, &creature);
}

// The opcodes from 36 up to the last one with a class.
constexpr uint32_t kHighOpcodes = 368 - kLowOpcodes;

// Kind bits 4 and 5 pick the opcode range (see the banner).
uint32_t KeepOpcode(uint32_t opcode, uint8_t kind) {
  switch (kind & 0x30) {
    case 0x10: return opcode % kLowOpcodes;
    case 0x20: return kLowOpcodes + opcode % kHighOpcodes;
    case 0x30: return kGuardOpcodes[opcode % kGuardCount];
    default: return opcode;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game object installs the message runs and the world timer.
  g_game = new CMerGame();
  // The damage and death bodies act only on a creature in an area.
  g_area = new CGameArea(0);
  g_area->m_resRef = "FUZZAR";
  g_area->SetAreaSize(320, 240);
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
    // Living attributes, hit points and a place in the area (mode bit 2).
    for (uint16_t offset = 0x238; offset < 0x23F; ++offset) creature->m_baseStats.SetU8(offset, offset == 0x239 ? 0 : 10);
    creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
    creature->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20);
    // The input owns the creature: leaving the area must not delete it.
    creature->m_bDeleteOnRemove = 0;
    const bool placed = (data[0] & 4) != 0;
    if (placed) creature->AddToArea(g_area, {100, 100}, 0, 0);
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
        record.m_opcode = KeepOpcode(record.m_opcode, kind);
        effect = vortan::CreateEffectFromEffectRecord(record);
      } else {
        ItemEffectRecord record;
        if (!record.Read(data + at, uint32_t(need))) break;
        record.opcode = uint16_t(KeepOpcode(record.opcode, kind));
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
      if (kind & 0x40) {
        const uint32_t ticks = uint32_t(creature->m_nRandomRolls[0] | (creature->m_nRandomRolls[1] << 8)) % 5001u;
        g_game->m_worldTimer.m_gameTime += ticks;
        creature->PassEffectTime(ticks);
        creature->m_deflections.Resolve(*creature);
      }
      if (kind & 0x80) AddContingency(*creature, data + at - need - 7);
    }
    for (int i = 0; i < 3; ++i) creature->RebuildDerivedStats();
    if (placed && creature->m_pArea != nullptr) creature->RemoveFromArea();
    CObjectRegistry::Remove(id);
  }
  dimmShutdownResources();
  return 0;
}
