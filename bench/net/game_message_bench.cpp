// Marshal and unmarshal of 10^6 add-action and add-effect messages against a memcpy of their bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/EffectNetMessages.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kMessages = 1000000;

struct Fixture {
  Fixture() {
    CObjectRegistry::ResetStatics();
    int32_t id = -1;
    CObjectRegistry::Add(id, &creature);
    creature.m_id = id;
    creature.m_remoteObjectId = id;
    action = CScriptAction(23, CPoint(320, 240), 7, 0);
    action.m_target.m_Instance = id;
    action.m_string1 = "DOOR01";
    ItemEffectRecord r;
    InitItemEffectRecord(r, 12);
    CResRef("SPWI101").CopyTo(r.resource);
    r.diceCount = 6, r.diceSides = 2;
    effect.reset(CActiveEffect::CreateFromRecord(r, EffectSourcePoint(), id, EffectTargetPoint(), -1));
  }
  CMerGame game;
  CGameSprite creature;
  CScriptAction action;
  std::unique_ptr<CActiveEffect> effect;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

std::vector<uint8_t> PacketOf(uint8_t subtype, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> p{0xFF, 'C', subtype};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

void BM_AddActionMarshalUnmarshal(benchmark::State& state) {
  Fixture& f = Shared();
  CNetMessageAddAction m(f.creature.m_id, f.action);
  std::vector<uint8_t> payload, packet(3 + 200);
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      m.Marshal(payload);
      packet.resize(3 + payload.size());
      std::memcpy(packet.data() + 3, payload.data(), payload.size());
      CNetMessageAddAction back;
      benchmark::DoNotOptimize(back.Unmarshal(packet));
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_AddActionMarshalUnmarshal)->Unit(benchmark::kMillisecond);

void BM_AddEffectMarshalUnmarshal(benchmark::State& state) {
  Fixture& f = Shared();
  CNetMessageAddEffect m(f.creature.m_id, std::unique_ptr<CActiveEffect>(f.effect->Copy()), 0);
  std::vector<uint8_t> payload, packet(3 + 200);
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      m.Marshal(payload);
      packet.resize(3 + payload.size());
      std::memcpy(packet.data() + 3, payload.data(), payload.size());
      CNetMessageAddEffect back;
      benchmark::DoNotOptimize(back.Unmarshal(packet));
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_AddEffectMarshalUnmarshal)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes copied out and back once per message.
void Memcpy(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(bytes.size()), in(bytes.size());
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      std::memcpy(out.data(), bytes.data(), bytes.size());
      benchmark::ClobberMemory();
      std::memcpy(in.data(), out.data(), out.size());
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_AddActionMemcpy(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> payload;
  CNetMessageAddAction(f.creature.m_id, f.action).Marshal(payload);
  Memcpy(state, PacketOf(0, payload));
}
BENCHMARK(BM_AddActionMemcpy)->Unit(benchmark::kMillisecond);

void BM_AddEffectMemcpy(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> payload;
  CNetMessageAddEffect(f.creature.m_id, std::unique_ptr<CActiveEffect>(f.effect->Copy()), 0).Marshal(payload);
  Memcpy(state, PacketOf(1, payload));
}
BENCHMARK(BM_AddEffectMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
