// A melee round of 100 sword fighters through the attack action against their swings alone, and a 10-effect cast against creating its 10 effects alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Random.h"
#include "framework/resources/ResourceManager.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"

namespace {

// Four benchmarks each build an arena of 200 creatures, 100 attackers and their targets, and time
// only the loop that follows. The weapon and spell files come from a Python generator, and their
// bytes are attached to named resources before an item or spell reference asks for them. The arena
// registers the weapons itself, while the two cast benchmarks register the spell first and skip
// with an error if that fails. The arena is not rebuilt between iterations, so creature state
// carries over within a run.
constexpr int kPairs = 100;

// The bench's creatures forget their feedback and on-hit spells.
class Fighter : public CGameSprite {
 public:
  void BuildFeedbackText(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const CString&) override {}
  void CastHitSpells(CGameSprite&, int32_t, uint16_t, uint8_t, int32_t) override {}
};

// The generator's combat folder: the sword "W_SWORD" (1d8+1) among others.
bool RegisterWeapons() {
  // The benchmark library may call a benchmark function several times, so the outcome is
  // remembered: -1 not tried, 0 failed, 1 done. It is set to 0 before the work starts, so a failed
  // generator is not run again.
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vortan-combat-bench";
  std::filesystem::create_directories(dir);
  const std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " creaturecombat " + dir.string();
  if (std::system(cmd.c_str()) != 0) return false;
  // Static, so the bytes behind the attached pointers outlast this call. Growth of the outer
  // vector moves the inner ones without moving their heap buffers, so pointers attached earlier
  // stay valid.
  static std::vector<std::vector<uint8_t>> kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".itm") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    kept.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CResource* r = dimmFindResource(CResRef(entry.path().stem().string().c_str()), 1005, true);
    if (r) dimmAttachData(r, kept.back().data(), uint32_t(kept.back().size()), false, true);
  }
  done = 1;
  return true;
}

// 100 attackers with swords, each beside its own target.
struct Arena {
  Arena() {
    RegisterWeapons();
    CObjectRegistry::ResetStatics();
    area.m_resRef = "BENCH";
    area.SetAreaSize(1600, 1200);
    area.m_bAreaLoaded = 1;
    for (int32_t y = 0; y < area.m_searchMap.m_nHeight; ++y)
      for (int32_t x = 0; x < area.m_searchMap.m_nWidth; ++x) area.m_searchMap.SetTerrainValue(x, y, 1);
    for (int i = 0; i < kPairs; ++i) {
      // Ten pairs to a row: pair 37 is in column 7 of row 3, at (1090, 370). The last target
      // stands at (1406, 1030), still inside the 1600 by 1200 area.
      const CPoint at(40 + (i % 10) * 150, 40 + (i / 10) * 110);
      Fighter* a = Add(at);
      Fighter* t = Add(CPoint(at.x + 16, at.y));
      a->m_equipment[35] = std::make_unique<CItemInstance>(CResRef("W_SWORD"), 1, 1, 1, 0, 0);
      // Must name the slot the sword was just put in.
      a->m_selectedWeapon = 35;
      a->m_selectedWeaponAbility = 0;
      a->m_curAction = CScriptAction(3, CScriptObjectSpec::ANYONE, 0, 0, 0);
      a->m_nActionRunCount = 1;  // past the first run: no battle cry, no line
      pairs.push_back({a, t});
    }
    area.SortObjectsByY();
  }
  ~Arena() {
    for (auto& c : creatures) {
      // The unique_ptrs own the creatures, so the delete-on-removal flag is cleared before they
      // leave the area.
      c->m_bDeleteOnRemove = 0;
      c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
    }
  }
  Fighter* Add(const CPoint& at) {
    auto c = std::make_unique<Fighter>();
    c->m_bVisible = 1;
    c->m_liveTypeAI.m_EnemyAlly = 128;
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    // The destructor unregisters by this id, so it has to be the one the registry was given.
    c->m_id = id;
    c->AddToArea(&area, at, 0, 0);
    creatures.push_back(std::move(c));
    // The raw pointer stays good as the vector grows, because only the unique_ptrs move; the pairs
    // rely on that.
    return creatures.back().get();
  }
  // Declared before the creatures and so destroyed after them.
  CGameArea area{0};
  std::vector<std::unique_ptr<Fighter>> creatures;
  std::vector<std::pair<Fighter*, Fighter*>> pairs;
};

void BM_MeleeRoundThroughTheAction(benchmark::State& state) {
  Arena arena;
  // Both melee benchmarks start from the same seed, but here the check round below runs before
  // timing and may already have advanced the sequence.
  vortan::SeedRand15(7);
  // Every attacker must reach its swing, not give up before it.
  for (auto& [a, t] : arena.pairs)
    if (a->AttackTarget(t) >= 0xFFFE) {
      state.SkipWithError("an attack ended before its swing");
      return;
    }
  for (auto _ : state) {
    for (auto& [a, t] : arena.pairs) benchmark::DoNotOptimize(a->AttackTarget(t));
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_MeleeRoundThroughTheAction);

void BM_MeleeRoundSwingsAlone(benchmark::State& state) {
  Arena arena;
  vortan::SeedRand15(7);
  for (auto _ : state) {
    // Calls the swing directly on the same pairs, so the action's own handling around it is left
    // out of the time.
    for (auto& [a, t] : arena.pairs) benchmark::DoNotOptimize(a->ResolveSwing(*t));
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_MeleeRoundSwingsAlone);

// The spell "BENCHTEN": one ability with ten timed effects of opcode 17
// on the target, made by the fixture generator.
bool RegisterSpell() {
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "vortan-cast-bench.spl";
  std::string effects;
  for (int i = 0; i < 10; ++i) effects += std::string(i ? ", " : "") + R"({"opcode": 17, "target": 2, "duration": 6})";
  const std::string spec =
      R"({"type": 1, "abilities": [{"level": 1, "range": 30, "projectile": 11, "effects": [)" + effects + "]}]}";
  // The JSON is full of double quotes and has no single quote, so single quotes carry it through
  // the shell as one argument.
  const std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " spell " + out.string() + " --json '" + spec + "'";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(out, std::ios::binary);
  static std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CResource* r = dimmFindResource(CResRef("BENCHTEN"), 1006, true);
  if (r == nullptr) return false;
  dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
  done = 1;
  return true;
}

void BM_TenEffectCast(benchmark::State& state) {
  if (!RegisterSpell()) {
    state.SkipWithError("the fixture generator did not make the spell");
    return;
  }
  Arena arena;
  auto& [caster, target] = arena.pairs.front();
  for (auto _ : state) {
    // Emptied before each cast so that launches do not pile up over the iterations; the clearing
    // is part of the measured time.
    vortan::ProjectileLaunches().clear();
    benchmark::DoNotOptimize(caster->CastSpellOnObject(CResRef("BENCHTEN"), target, false, -1, nullptr, false, true));
  }
}
BENCHMARK(BM_TenEffectCast);

void BM_TenEffectsCreatedAlone(benchmark::State& state) {
  if (!RegisterSpell()) {
    state.SkipWithError("the fixture generator did not make the spell");
    return;
  }
  Arena arena;
  Fighter* caster = arena.pairs.front().first;
  CSpellRef spell(CResRef("BENCHTEN"));
  spell.IsValid();
  for (auto _ : state) {
    // The temporary unique_ptr destroys each effect at the end of its statement, so deletion is
    // timed along with creation. Indices 0 to 9 match the ten effects written into the spell.
    for (int e = 0; e < 10; ++e) std::unique_ptr<CActiveEffect>(spell.CreateAbilityEffect(0, e, caster));
  }
}
BENCHMARK(BM_TenEffectsCreatedAlone);

}  // namespace
