// Item moves on an object another machine controls ('I'): the asking machine's blocking request, the owner's receiver and the answer both ways.
#include <chrono>
#include <cstring>
#include <span>
#include <string>
#include <thread>

#include <SDL.h>

#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/ItemMoves.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;

constexpr uint32_t kDeadState = 0x800;

}  // namespace

// Blocks until the owner of the object has answered. True means the move was done and cursor now
// holds what the owner sent back, possibly null. On false the cursor item is untouched, and result
// is -1 or the code of a readable answer that reports failure.
bool CNetMessageHandler::RequestItemMove(uint8_t kind, int32_t objectId, uint16_t slot, CItemInstance*& cursor,
                                         int32_t& result, uint16_t count, uint8_t x, uint8_t y) {
  result = -1;
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return false;
  CAreaObject* o = vortan::ResolveObject(objectId);
  if (o == nullptr) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "item move %c on object %d: no such object", kind, int(objectId));
    return false;
  }
  // Only creatures are tested for the dead state; other area objects go on to the owner check.
  if (auto* c = dynamic_cast<CGameSprite*>(o); c != nullptr && (c->GetLiveStats().m_nState & kDeadState) != 0)
    return false;
  const int32_t owner = o->m_remotePlayerId;
  const int32_t ownerSlot = session->FindPlayerSlot(owner, false);
  // Only objects of another player still in the session go by packet.
  if (owner == session->m_nLocalPlayerId || ownerSlot < 0) return false;
  const std::string ownerName = session->GetPlayerName(ownerSlot);

  vortan::ItemSwapRequest q;
  q.operation = kind;
  q.owner = uint32_t(owner);
  // The owner knows the object by its own id: local id 12 with remote id 57 sends 57, while a
  // remote id of -1 sends 12.
  q.object = uint32_t(o->m_remoteObjectId != -1 ? o->m_remoteObjectId : objectId);
  q.slot = slot;
  q.count = count;
  q.hasItem = cursor != nullptr;
  if (cursor != nullptr) {
    cursor->GetFileRecord(q.item);
    // A name that fills its field has no terminator, so the length is bounded by the field size.
    q.nameLength = uint8_t(strnlen(reinterpret_cast<const char*>(q.item.name), sizeof q.name));
    std::memcpy(q.name, q.item.name, sizeof q.name);
  }
  q.autoStack = x;
  q.moveAside = y;
  if (!SendItemSwapPacket('R', owner, vortan::BuildItemSwapRequest(q))) return false;

  // The owner answers when its own frame reads the request; other machines'
  // requests of this one are answered meanwhile, so that two waiting
  // machines do not starve each other.
  std::vector<uint8_t> answer;
  // The wait ends when the answer arrives, the owner leaves or the session stops; there is no time
  // limit.
  for (;;) {
    session->Update();
    if (!session->m_bSessionActive || session->FindPlayerSlot(owner, false) < 0) {
      SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "item move %c: the owner %d left before answering", kind,
                  int(owner));
      result = -1;
      return false;
    }
    if (session->ReceiveMessageFrom(ownerName, 'I', 'r', answer)) {
      // An answer shorter than the header fails the move with result still at -1 and the cursor
      // item kept.
      if (answer.size() < kHeader) return false;
      return ReadItemMoveResult(answer.data() + kHeader, answer.size() - kHeader, cursor, result) == 1;
    }
    ServiceBlockingRequests();
    if (m_waitTick) m_waitTick();
    // Keeps the loop from spinning at full speed between passes.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Returns 1 only for a readable answer that reports success; only then is the cursor replaced.
uint8_t CNetMessageHandler::ReadItemMoveResult(const uint8_t* payload, size_t size, CItemInstance*& cursor,
                                               int32_t& result) {
  vortan::ItemMoveResult a;
  if (payload == nullptr || !vortan::ParseItemMoveResult(std::span(payload, size), a)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "item move answer of %u bytes: not readable, dropped", unsigned(size));
    return 0;
  }
  // Set before the success test, so the caller gets the owner's code for a failed move too.
  result = a.result;
  if (a.success != 1) return 0;
  // The old cursor item goes to the game's deferred list, or is deleted at once without a game.
  // Either way the caller must not use an earlier copy of the pointer.
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game != nullptr)
    game->AddDeferredItem(cursor);
  else
    delete cursor;
  // A new item built from the record in the answer, which the caller now holds; an answer without
  // an item empties the cursor.
  cursor = a.hasItem ? new CItemInstance(a.item) : nullptr;
  return 1;
}

bool CNetMessageHandler::SendItemMoveResult(int32_t slot, uint8_t success, const CItemInstance* cursor,
                                            int32_t result) {
  const CMultiplayerSession* session = vortan::CurrentGameServices().session;
  // A slot out of range or a missing session yields player 0.
  const int32_t player = session != nullptr && slot >= 0 && slot < kSlots ? session->GetPlayerId(slot) : 0;
  return SendItemSwapPacket('r', player, vortan::BuildItemMoveResult(success, cursor, result));
}

bool CNetMessageHandler::OnItemMoveRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || packet == nullptr || size < kHeader || slot < 0 || slot >= kSlots ||
      session->GetPlayerId(slot) == 0)
    return false;
  CMerGame* game = vortan::CurrentGameServices().game;
  if (m_bServicingRequests != 0 || game == nullptr) {
    // This machine is in a transaction of its own: the asker keeps its item.
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "item move request of slot %d refused: waiting for another machine",
                int(slot));
    // The refusal has to be sent: the asker is blocked in RequestItemMove until an answer comes.
    // Success 0 makes it leave its cursor alone.
    SendItemMoveResult(slot, 0, nullptr, -1);
    return true;
  }
  vortan::OnItemSwapRequest(*game, slot, std::span(packet + kHeader, size - kHeader));
  return true;
}

// Only the request has a receiver here; RequestItemMove takes the 'r' answer from the queue
// itself.
void CNetMessageHandler::InstallItemMoveReceivers() {
  SetReceiver('I', 'R', [this](int32_t slot, const uint8_t* p, size_t n) { return OnItemMoveRequest(slot, p, n); });
}
