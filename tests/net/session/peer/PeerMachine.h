// One peer machine's session, message handler, queue and progress record installed as the world's services, and the party members the join peers and the character bench make.
#pragma once

#include "creature/GameSprite.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/MultiplayerSession.h"

namespace vortan::testing {

// The services stay installed while it lives; `game` may be null.
struct PeerMachine {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CPlayerProgressTable progress;
  GameServices services;
  explicit PeerMachine(CMerGame* game = nullptr) {
    services.session = &session;
    services.handler = &handler;
    services.queue = &queue;
    services.game = game;
    services.progress = &progress;
    SetGameServicesForTest(&services);
  }
  ~PeerMachine() {
    session.Close();
    SetGameServicesForTest(nullptr);
  }
  PeerMachine(const PeerMachine&) = delete;
  PeerMachine& operator=(const PeerMachine&) = delete;

  // Registers `c` as the party member of character slot `slot`, owned by
  // player `owner` and kept across areas, on `area` at `at` when one is
  // given; nothing of it is announced. The registry holds it (a character
  // update replaces it there).
  CGameSprite* AddMember(CMerGame& game, CGameSprite* c, int32_t slot, int32_t owner, CGameArea* area,
                         const CPoint& at) {
    handler.m_bApplyingRemoteObjects = 1;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    c->m_bGlobal = 1;
    c->m_remotePlayerId = owner;
    c->m_remoteObjectId = id;
    if (area != nullptr) c->AddToArea(area, at, 0, 0);
    handler.m_bApplyingRemoteObjects = 0;
    game.SetPortraitId(slot, id);
    game.m_sessionSettings.m_characterSlotOwner[slot] = owner;
    game.m_sessionSettings.m_characterSlotStatus[slot] = 1;
    return c;
  }
};

}  // namespace vortan::testing
