// Dispatch of 10^5 received world-message packets of mixed kinds (lines, floating texts, sounds, variables, door states, container items and lists, dialog hand-overs) against their rebuild and unmarshal alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/DialogMessages.h"
#include "ai/DialogSession.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "game/FeedbackMessages.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageContainerUpdate.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSetVariable.h"
#include "net/messages/MessageFactory.h"
#include "net/messages/NetMessageQueue.h"

namespace {

constexpr int kPackets = 100000;

struct Fixture {
  Fixture() {
    CObjectRegistry::ResetStatics();
    int32_t id = -1;
    CObjectRegistry::Add(id, &creature);
    creature.m_id = id;
    creature.m_remoteObjectId = id;
    int32_t box = -1;
    CObjectRegistry::Add(box, &container);
    container.m_id = box;
    container.m_remoteObjectId = box;
    for (const char* item : {"AROW01", "POTN08", "GEM01"})
      container.m_items.push_back(std::make_unique<CItemInstance>(CResRef(item), 1, 0, 0, 0, 0));
    const uint16_t charges[3] = {5, 0, 0};
    std::vector<std::unique_ptr<CNetMessage>> kinds;
    kinds.push_back(std::make_unique<CNetMessageDisplayText>("Orla", "The forge is cold.", 0xD7C8A0, 0xBED7D7, -1, id, id));
    kinds.push_back(std::make_unique<CNetMessageDisplayTextRef>(1, 2, 0xD7C8A0, 0xBED7D7, id, id));
    kinds.push_back(std::make_unique<CNetMessageDisplayStringSound>(1, 2, 0xD7C8A0, 0xBED7D7, id));
    kinds.push_back(std::make_unique<CNetMessageFloatingTextRef>(2, 0xBED7D7, id, true));
    kinds.push_back(std::make_unique<CNetMessagePlaySound>(CResRef("DEMOV29"), id, 14));
    kinds.push_back(std::make_unique<CNetMessageSetVariable>("GLOBAL", "BENCHVAL", 7, uint8_t(0), id, id));
    // A door state for a creature: its reader gives up on the target.
    kinds.push_back(std::make_unique<CNetMessageDoorState>(id, 1, 0x5, 0, 0));
    // A container's slot refilled (its list goes out again, compacted every
    // other time) and its whole list; a dialog handed over.
    kinds.push_back(std::make_unique<CNetMessageContainerSetItem>(box, CResRef("POTN08"), charges, 1, 1, 0));
    kinds.push_back(std::make_unique<CNetMessageContainerSetItem>(box, CResRef("POTN08"), charges, 1, 1, 1));
    kinds.push_back(std::make_unique<CNetMessageContainerUpdate>(box));
    kinds.push_back(std::make_unique<CNetMessageSetDialog>(CString("BENCHDLG"), id, id, id, 0));
    for (const auto& m : kinds) {
      std::vector<uint8_t> payload;
      m->Marshal(payload);
      std::vector<uint8_t> p{CNetMessage::kMarker, 'C', m->GetSubtype()};
      p.insert(p.end(), payload.begin(), payload.end());
      shapes.push_back(std::move(p));
    }
    for (int i = 0; i < kPackets; ++i) packets.push_back(shapes[size_t(i) % shapes.size()]);
  }
  ~Fixture() {
    vortan::SetRunningDialogSession(nullptr);
    CObjectRegistry::Remove(container.m_id);
    CObjectRegistry::Remove(creature.m_id);
  }
  CMerGame game;
  CGameSprite creature;
  CGameContainer container;
  std::vector<std::vector<uint8_t>> shapes, packets;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// The whole receiving path outside a session (a loopback packet): header
// checks, the class
// rebuilt by its subtype, the reader, the acceptance rule and the run.
void BM_DispatchMixedWorldPackets(benchmark::State& state) {
  Fixture& f = Shared();
  CNetMessageQueue queue;
  for (auto _ : state) {
    for (const std::vector<uint8_t>& p : f.packets) queue.DispatchPacket(p, -1);
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_DispatchMixedWorldPackets)->Unit(benchmark::kMillisecond);

// The baseline: the same packets rebuilt into their classes and read.
void BM_UnmarshalMixedWorldPackets(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    for (const std::vector<uint8_t>& p : f.packets) {
      std::unique_ptr<CNetMessage> m = vortan::CreateGameMessage(p[CNetMessage::kSubtypeOffset]);
      benchmark::DoNotOptimize(m != nullptr && m->Unmarshal(p));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_UnmarshalMixedWorldPackets)->Unit(benchmark::kMillisecond);

}  // namespace
