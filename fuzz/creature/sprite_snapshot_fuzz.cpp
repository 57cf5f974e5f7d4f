// Fuzzes received creature snapshots (57) and paths (49) on a client's copy standing in a loaded area: read bounded by the payload, then run, then a few walking ticks; the footprint stays counted once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/MessageFactory.h"
#include "net/session/MultiplayerSession.h"

namespace {

// Each accepted input gets a reset registry, a new area and one creature, while World stays for
// the whole process. The message runs against that creature, the walk ticks follow, and the
// creature leaves the area before the occupancy sweep. World's links to the area and creature are
// cut before either is deleted.
class FuzzAnimation : public CCreatureAnimation {
 public:
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

// A client (player 1) in a session; the generator's target pair names a
// creature player 2 owns.
struct World {
  World() {
    session.m_bSessionActive = 1;
    session.m_nLocalPlayerId = 1;
    services.session = &session;
    services.game = &game;
    vortan::SetGameServicesForTest(&services);
  }
  CMultiplayerSession session;
  vortan::GameServices services;
  CMerGame game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and never destroyed, so the services pointer installed by the constructor stays
  // valid for later inputs.
  static World* world = new World();
  // Byte 2 picks the message class, yet stays in the buffer that Unmarshal reads.
  if (size < 3 || size > 8192 || (data[2] != 57 && data[2] != 49)) return 0;
  CObjectRegistry::ResetStatics();
  auto* area = new CGameArea(0);
  area->m_resRef = "AR0100";
  area->SetAreaSize(40 * 16, 30 * 12);
  area->m_bAreaLoaded = 1;
  for (int32_t y = 0; y < area->m_searchMap.m_nHeight; ++y)
    for (int32_t x = 0; x < area->m_searchMap.m_nWidth; ++x) area->m_searchMap.SetTerrainValue(x, y, 1);
  world->game.m_gameAreas[0] = area;

  auto* c = new CGameSprite();
  c->m_pAnimation = new FuzzAnimation();
  c->m_bVisible = 1;
  // Leaving the area must not free the creature: the loop and the cleanup still read it after the
  // message has run.
  c->m_bDeleteOnRemove = 0;
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  c->m_id = id;
  c->m_remotePlayerId = 2;
  c->m_remoteObjectId = 0x00110022;
  // The key repeats the two remote fields set above, so both directions name the same creature.
  world->game.m_remoteObjectMap.Insert(2, 0x00110022, id);
  c->AddToArea(area, {200, 102}, 0, 0);

  std::unique_ptr<CNetMessage> m = vortan::CreateGameMessage(data[2]);
  if (m->Unmarshal(std::span(data, size))) m->Run();
  m.reset();
  // A message may take the creature out of this area, which ends the walk early.
  for (int tick = 0; tick < 20 && c->m_pArea == area; ++tick) {
    c->TurnStep();
    c->WalkAlongPath();
    PathSearchPump();
  }
  if (c->m_pArea != nullptr) c->RemoveFromArea();
  PathSearchPump();
  // With its only creature gone, a cell still occupied means a mark was counted twice or left
  // behind.
  for (int32_t y = 0; y < area->m_searchMap.m_nHeight; ++y)
    for (int32_t x = 0; x < area->m_searchMap.m_nWidth; ++x)
      if (area->m_searchMap.GetOccupancy({x, y}) != 0) std::abort();
  world->game.m_remoteObjectMap.Remove(id);
  CObjectRegistry::Remove(id);
  delete c;
  world->game.m_gameAreas[0] = nullptr;
  delete area;
  return 0;
}
