// Fuzzes summoning from arbitrary tables: a header of the effect's numbers (which summoning, parameters, special, dice, timing) and the rest of the input as the 2DA the effect names; each summoning must end, whatever the table's rows, and leave nothing behind but its creatures, which the input then takes away.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/Summoning.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "../FuzzReader.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

CMerGame* g_game = nullptr;
CGameArea* g_area = nullptr;
std::vector<uint8_t> g_creature;

// The smallest creature file: a header whose sections are all empty.
std::vector<uint8_t> CreatureImage() {
  std::vector<uint8_t> image(0x2D4, 0);
  const char signature[] = "CRE V1.0";
  for (int i = 0; i < 8; ++i) image[size_t(i)] = uint8_t(signature[i]);
  image[0x24] = 8;  // hit points
  image[0x26] = 8;
  for (size_t offset = 0x238; offset < 0x23F; ++offset) image[offset] = offset == 0x239 ? 0 : 10;
  image[0x275] = 6;  // gender: an ordinary summon
  return image;
}

void Attach(const char* name, int32_t type, const uint8_t* bytes, size_t size) {
  CResource* r = dimmFindResource(CResRef(name), type, true);
  if (r != nullptr) dimmAttachData(r, const_cast<uint8_t*>(bytes), uint32_t(size), false, true);
}

// Every object the summoning left on the area but the summoner.
void ClearArea(int32_t keep) {
  std::set<int32_t> ids;
  for (int k = 0; k < CGameArea::kLayers; ++k)
    for (CObjectIdList* list : {&g_area->m_layers[k], &g_area->m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;) ids.insert(list->GetNext(p));
  for (int32_t id : ids) {
    if (id == keep) continue;
    CAreaObject* o = vortan::ResolveObject(id);
    if (auto* projectile = dynamic_cast<CProjectileBase*>(o)) projectile->RemoveAndDelete();
    else if (o != nullptr) o->RemoveFromArea();
  }
  g_game->m_controlledCreatures.RemoveAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_game = new CMerGame();
  g_area = new CGameArea(0);
  g_area->m_resRef = "FUZZAR";
  g_area->SetAreaSize(320, 240);
  g_game->m_gameAreas[0] = g_area;
  g_creature = CreatureImage();
  Attach("FUZZCRE", 1009, g_creature.data(), g_creature.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::fuzz::Reader in{data, size};
  const uint8_t which = in.U8();
  const uint32_t param1 = uint32_t(int32_t(int16_t(in.U16())));
  const uint32_t param2 = in.U8();
  const uint32_t special = in.U8();
  const uint32_t diceCount = in.U8() % 16, diceSides = in.U8();
  const uint8_t flags = in.U8();
  const size_t header = in.at;
  if (size > header) Attach("FUZZTAB", 1012, data + header, size - header);
  vortan::SeedRand15(which);
  g_game->m_worldTimer.m_gameTime = 1000;

  auto summoner = std::make_unique<CGameSprite>();
  int32_t id = -1;
  CObjectRegistry::Add(id, summoner.get());
  if (id < 0) return 0;
  summoner->m_id = id;
  summoner->m_bDeleteOnRemove = 0;
  summoner->m_liveTypeAI.m_EnemyAlly = flags & 0x80 ? 255 : 2;
  for (uint16_t offset = 0x238; offset < 0x23F; ++offset) summoner->m_baseStats.SetU8(offset, offset == 0x239 ? 0 : 10);
  summoner->AddToArea(g_area, {100, 100}, 0, 0);

  static const uint16_t kOpcodes[] = {67, 127, 331, 127};
  std::unique_ptr<CActiveEffect> effect(vortan::NewEffect(kOpcodes[which % 4]));
  effect->m_param1 = param1;
  effect->m_param2 = param2;
  effect->m_special |= special;
  effect->m_diceCount = diceCount;
  effect->m_diceSides = diceSides;
  effect->m_timing = flags & 1 ? CActiveEffect::kTimingPermanent : CActiveEffect::kTimingAbsolute;
  effect->m_duration = 1000 + 150;
  effect->m_targetPoint = CPoint(int32_t(flags & 0x7E) * 3, 120);
  if (flags & 0x40) effect->m_resource2 = "SPSUMGTE";
  // The table, or (for 67) the creature, the input names.
  effect->m_resource = size > header ? ((which % 4) == 0 ? "FUZZCRE" : "FUZZTAB") : "";

  if ((which % 4) == 3) {
    // The objects' form: a container on the area owns the effect.
    auto* box = new CGameContainer();
    int32_t boxId = -1;
    CObjectRegistry::Add(boxId, box);
    box->m_id = boxId;
    box->AddToArea(g_area, {200, 150}, 0, 0);
    vortan::SummonCreaturesFromTable(*effect, *box);
    box->RemoveFromArea();
    if (CObjectRegistry::Remove(boxId) == CObjectRegistry::kFound) delete box;
  } else {
    effect->ApplyEffect(*summoner);
  }
  ClearArea(id);
  summoner->RemoveFromArea();
  CObjectRegistry::Remove(id);
  return 0;
}
