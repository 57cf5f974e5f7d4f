// The item tint of every slot of a full party against raw reads of the same items' header fields.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr int kMembers = 6;
constexpr int kSlots = 39;

// A bare ITM V1 header: type, flags, usability, lore; no abilities.
std::vector<uint8_t> ItemImage(uint16_t type, uint32_t usability) {
  // The image stops at 0x72, the end of the header. Only the low byte of the type is stored below,
  // so types must stay under 256.
  std::vector<uint8_t> b(0x72, 0);
  std::memcpy(b.data(), "ITM V1  ", 8);
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
  put32(0x18, 0x4);
  b[0x1C] = uint8_t(type);
  put32(0x1E, usability);
  b[0x42] = 5;  // lore
  // Both offsets name the end of the image, and the ability count at 0x68 stays 0.
  put32(0x64, 0x72);
  put32(0x6A, 0x72);
  return b;
}

struct Fixture {
  std::vector<uint8_t> usable = ItemImage(20, 0), barred = ItemImage(20, 0x40);
  CMerGame game;
  std::vector<std::unique_ptr<CGameSprite>> members;
  std::vector<std::unique_ptr<CItemInstance>> items;
  // Non-owning, in member order: slot s of member m is entry m * 39 + s, so slot 5 of member 2 is
  // entry 83.
  std::vector<CItemInstance*> slots;

  Fixture() {
    for (auto [name, image] : {std::pair{"USABLE", &usable}, std::pair{"BARRED", &barred}}) {
      CResource* r = dimmFindResource(CResRef(name), 1005, true);
      dimmAttachData(r, image->data(), uint32_t(image->size()), false, true);
    }
    for (int m = 0; m < kMembers; ++m) {
      members.push_back(std::make_unique<CGameSprite>());
      int32_t id = -1;
      // Add fills in the id that the creature and the party are given next, so it has to come
      // first.
      CObjectRegistry::Add(id, members.back().get());
      members.back()->m_id = id;
      game.AddCharacterToParty(id, -1);
      CreatureItemFieldsFor(*members.back());
    }
  }
  void CreatureItemFieldsFor(CGameSprite& c) {
    // Slots divisible by 3 are barred (13 of 39) and those divisible by 5 pass 0 as the last
    // argument (8 of 39); slots 0, 1, 3 and 5 cover the four combinations.
    for (int s = 0; s < kSlots; ++s) {
      items.push_back(std::make_unique<CItemInstance>(CResRef(s % 3 == 0 ? "BARRED" : "USABLE"), 1, 0, 0, 0,
                                                      s % 5 == 0 ? 0u : 1u));
      vortan::GetItemCreatureServices().Fields(c).slots[s] = items.back().get();
      slots.push_back(items.back().get());
    }
  }
  // Fields are destroyed in reverse order, items before members, so the slots are cleared first to
  // leave no creature pointing at a freed item.
  ~Fixture() {
    for (auto& m : members) {
      for (auto& s : vortan::GetItemCreatureServices().Fields(*m).slots) s = nullptr;
      CObjectRegistry::Remove(m->m_id);
    }
  }
};

// Never deleted, so both benchmarks use one party and the destructor does not run for it.
Fixture& Shared() {
  static Fixture* f = new Fixture;
  return *f;
}

void BM_ItemSlotTint(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    for (int m = 0; m < kMembers; ++m) {
      // Set before this member's 39 slots are asked for; one pass makes 234 calls.
      f.game.m_nTintMember = int16_t(m);
      for (int s = 0; s < kSlots; ++s) {
        CResRef out;
        benchmark::DoNotOptimize(f.game.GetItemSlotTint(out, f.slots[size_t(m * kSlots + s)]));
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kMembers * kSlots);
}
BENCHMARK(BM_ItemSlotTint);

// The baseline: the header fields the decision reads, straight from the items.
void BM_RawHeaderReads(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    uint32_t acc = 0;
    // The sum only keeps the reads from being dropped.
    for (CItemInstance* item : f.slots) acc += item->GetFlags() + item->GetUsability() + item->GetItemType();
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kMembers * kSlots);
}
BENCHMARK(BM_RawHeaderReads);

}  // namespace
