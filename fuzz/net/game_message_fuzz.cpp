// Fuzzes received game messages: the subtype byte picks the class through the dispatcher's factory, which reads the whole packet and, when it accepts it, runs on a small world.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "ai/ScriptedObject.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/MessageFactory.h"

namespace {

// The objects the generator's packets name: a creature at (2, 0x00110022)
// and a door at (3, 0x00330044).
struct World {
  World() {
    Place(&creature, 2, 0x00110022);
    Place(&door, 3, 0x00330044);
  }
  void Place(CAreaObject* o, uint32_t owner, int32_t remote) {
    int32_t id = -1;
    CObjectRegistry::Add(id, o);
    o->m_id = id;
    o->m_remotePlayerId = int32_t(owner);
    o->m_remoteObjectId = remote;
    game.m_remoteObjectMap.Insert(owner, remote, id);
  }
  // What a run left behind goes, so that runs do not pile up.
  void Tidy() {
    creature.m_actionQueue.clear();
    door.m_actionQueue.clear();
    creature.EquippedEffects().DeleteAll();
    creature.TimedEffectList().DeleteAll();
  }
  CMerGame game;
  CGameSprite creature;
  CGameDoor door;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  if (size < 3 || size > 8192) return 0;
  // Every class the factory makes, also those the dispatch does not rebuild.
  std::unique_ptr<CNetMessage> m = vortan::CreateGameMessage(data[2]);
  if (!m) return 0;
  const std::span<const uint8_t> packet(data, size);
  if (m->Unmarshal(packet)) {
    // What was accepted writes a payload no longer than it came; a
    // snapshot writes the groups its creature's last-sent copy asks for,
    // at most every fixed-size group besides what it read.
    std::vector<uint8_t> out;
    m->Marshal(out);
    const size_t slack = data[2] == 57 ? 128 : 8;
    if (out.size() > size - 3 + slack) __builtin_trap();
    m->Run();
  }
  m.reset();
  world->Tidy();
  return 0;
}
