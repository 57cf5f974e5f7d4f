// Fuzzes the object ('O') and character ('P') receivers of a host or a client over a fake world: a loaded area "AR0100", a container and a party member already bound, from any slot of a three-player session.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "../net/FuzzSession.h"

namespace {

using Session = FuzzSession;

struct Setup {
  Setup() {
    session.m_bSessionActive = 1;
    vortan::GameServices s;
    s.session = &session;
    s.handler = &handler;
    s.game = &game;
    vortan::SetGameServicesForTest(&s);
    game.m_sessionSettings.Reset();
  }
  Session session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CMerGame game;
};

// What every input finds: the area, a creature of Bo's (player 3) at
// position 1 and a plain object of the host's, both bound under their pairs.
void Populate(Setup& s, CGameArea*& area) {
  area = new CGameArea(0);
  area->m_resRef = "AR0100";
  area->SetAreaSize(320, 240);
  for (int32_t y = 0; y < area->m_searchMap.m_nHeight; ++y)
    for (int32_t x = 0; x < area->m_searchMap.m_nWidth; ++x) area->m_searchMap.SetTerrainValue(x, y, 1);
  area->m_bAreaLoaded = 1;
  s.game.m_gameAreas[0] = area;
  s.handler.m_bApplyingRemoteObjects = 1;
  auto* member = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, member);
  member->m_id = id;
  member->m_remotePlayerId = 3;
  member->m_remoteObjectId = 0x00060001;
  member->AddToArea(area, {40, 40}, 0, 0);
  s.game.m_remoteObjectMap.Insert(3, 0x00060001, id);
  s.game.SetPortraitId(1, id);
  auto* plain = new CAreaObject(0x41);
  CObjectRegistry::Add(id, plain);
  plain->m_id = id;
  plain->m_remotePlayerId = 1;
  plain->m_remoteObjectId = 0x00030001;
  s.game.m_remoteObjectMap.Insert(1, 0x00030001, id);
  s.handler.m_bApplyingRemoteObjects = 0;
}

void TearDown(Setup& s, CGameArea* area) {
  for (int32_t p = 0; p < 6; ++p) s.game.ClearPortraitSlot(p);
  // A clearing has torn the world down, the area with it.
  if (s.game.m_gameAreas[0] == area) delete area;
  s.game.m_gameAreas[0] = nullptr;
  CObjectRegistry::Reset();
  s.game.m_remoteObjectMap.Clear();
  s.handler.m_controlOrders.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup();
  if (size < 2 || size > 4096) return 0;
  // First byte: the role (bit 7), an open give-control order (bit 6) and
  // the sending slot (-1..5).
  const int32_t slot = setup->session.TakeRole(data[0], 0x3F);
  const std::span<const uint8_t> packet(data + 1, size - 1);
  if (packet.size() < 2 || packet[0] != 0xFF || (packet[1] != 'O' && packet[1] != 'P')) return 0;
  CGameArea* area = nullptr;
  Populate(*setup, area);
  if ((data[0] & 0x40) != 0) setup->handler.m_controlOrders.emplace_back(setup->game.GetPortraitId(1), 2);
  setup->queue.DispatchPacket(packet, slot);
  // Every receiver lowers its guards on the way out.
  if (setup->handler.m_bApplyingRemoteObjects != 0 || setup->handler.m_bApplyingObjectRemove != 0) __builtin_trap();
  TearDown(*setup, area);
  setup->handler.m_sent.clear();
  return 0;
}
