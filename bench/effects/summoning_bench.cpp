// Summoning 20 creatures from a table (placement, sides, arrival effects, unsummon effects, messages) against building the same 20 creatures from their file, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kCreatures = 20;

// The smallest creature file, an ordinary summon (gender 6).
std::vector<uint8_t> CreatureImage() {
  std::vector<uint8_t> image(0x2D4, 0);
  const char signature[] = "CRE V1.0";
  // Copies eight characters and leaves out the literal's closing null.
  for (int i = 0; i < 8; ++i) image[size_t(i)] = uint8_t(signature[i]);
  image[0x24] = image[0x26] = 8;
  for (size_t offset = 0x238; offset < 0x23F; ++offset) image[offset] = offset == 0x239 ? 0 : 10;
  image[0x270] = 128;
  image[0x275] = 6;
  return image;
}

// The row must name BENCHCRE, the resource to which Arena attaches the creature image.
const char kTable[] = "2DA V1.0\n*\nCREATURE KIND CLOSING\n0 BENCHCRE SPMONSUM *\n";

struct Arena {
  Arena() : image(CreatureImage()) {
    CResource* r = dimmFindResource(CResRef("BENCHCRE"), 1009, true);
    dimmAttachData(r, image.data(), uint32_t(image.size()), false, true);
    CResource* t = dimmFindResource(CResRef("BENCHTAB"), 1012, true);
    // sizeof counts the terminating null, so one is taken off and the resource holds the text
    // alone.
    dimmAttachData(t, reinterpret_cast<uint8_t*>(const_cast<char*>(kTable)), uint32_t(sizeof kTable - 1), false, true);
    game.m_worldTimer.m_active = 0;
    area.m_resRef = "BENCHAR";
    area.SetAreaSize(1600, 1200);
    game.m_gameAreas[0] = &area;
    CObjectRegistry::Add(id, &summoner);
    summoner.m_id = id;
    // The summoner is a member of Arena, not a heap object, so leaving the area must not delete
    // it.
    summoner.m_bDeleteOnRemove = 0;
    summoner.m_liveTypeAI.m_EnemyAlly = 2;
    summoner.AddToArea(&area, {800, 600}, 0, 0);
  }
  ~Arena() {
    Clear();
    summoner.RemoveFromArea();
    CObjectRegistry::Remove(id);
    // Members are destroyed in reverse order, area before game, so without this game would hold a
    // pointer to a destroyed area.
    game.m_gameAreas[0] = nullptr;
  }
  // Every summoned creature and arrival effect leaves the area.
  void Clear() {
    // Ids are gathered before anything is removed, because removal would change the lists during
    // the walk. The set also keeps an id found in two lists from being handled twice.
    std::set<int32_t> ids;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&area.m_layers[k], &area.m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) ids.insert(list->GetNext(p));
    for (int32_t other : ids) {
      if (other == id) continue;
      CAreaObject* o = vortan::ResolveObject(other);
      // An id that resolves to null stays null through the cast and is skipped by the second test.
      if (auto* projectile = dynamic_cast<CProjectileBase*>(o)) projectile->RemoveAndDelete();
      else if (o != nullptr) o->RemoveFromArea();
    }
    game.m_controlledCreatures.RemoveAll();
  }
  std::vector<uint8_t> image;
  CMerGame game;
  CGameArea area{0};
  CGameSprite summoner;
  int32_t id = -1;
};

void BM_Summon20(benchmark::State& state) {
  Arena a;
  for (auto _ : state) {
    // The effect is made and freed inside the timed part: it goes out of scope after timing
    // resumes.
    std::unique_ptr<CActiveEffect> e(vortan::NewEffect(127));
    e->m_param1 = kCreatures;
    e->m_special = 1;
    e->m_firstApplication = 0;
    e->m_resource = "BENCHTAB";
    e->m_timing = CActiveEffect::kTimingAbsolute;
    // The timing is absolute, so the end is a point on the game clock: at time 100 it would be
    // 1000.
    e->m_duration = a.game.m_worldTimer.m_gameTime + 900;
    e->m_targetPoint = CPoint(800, 600);
    e->ApplyEffect(a.summoner);
    state.PauseTiming();
    a.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_Summon20);

// The baseline: the same creatures built from the same file and
// registered, nothing more.
void BM_Build20FromFiles(benchmark::State& state) {
  // The summoner is not used here, but Arena's constructor attaches the BENCHCRE data that the
  // holder asks for.
  Arena a;
  // Declared outside the loop: clear() keeps the capacity, so later passes add pointers without
  // allocating.
  std::vector<CGameSprite*> made;
  for (auto _ : state) {
    for (int i = 0; i < kCreatures; ++i) {
      CResourceHolder<1009> holder;
      holder.SetResRef(CResRef("BENCHCRE"));
      made.push_back(new CGameSprite(holder.GetData(), holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1,
                                     -1, 0, true, "BENCHCRE"));
    }
    state.PauseTiming();
    for (CGameSprite* c : made) {
      // Unregistered before the delete, so that the registry keeps no pointer to a freed creature.
      CObjectRegistry::Remove(c->m_id);
      delete c;
    }
    made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_Build20FromFiles);

}  // namespace

BENCHMARK_MAIN();
