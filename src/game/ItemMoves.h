// The 'I' item-swap packets: a swap asked of the machine that controls the object, and its answer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/records/CItemInstance.h"

class CGameSprite;
class CMerGame;

namespace vortan {

// One 'I' 'R' request: the operation ('G' container, 'g' backpack, 'P'
// equipment), the owning player and the object's ID there, the slot and
// count, the hand item when there is one, and the backpack's two flags.
struct ItemSwapRequest {
  uint8_t operation = 0;
  uint32_t owner = 0;
  uint32_t object = 0;
  uint16_t slot = 0;
  uint16_t count = 0;
  bool hasItem = false;
  uint8_t nameLength = 0;
  uint8_t name[8] = {};
  ItemFileRecord item;  // name from `name`, charges, wear and flags
  uint8_t autoStack = 0;
  uint8_t moveAside = 0;
};

// The payload: 16 bytes without an item, 29 + n with one.
std::vector<uint8_t> BuildItemSwapRequest(const ItemSwapRequest& request);
// Through the checked reader: a known operation, a name of 1 to 8 bytes
// without zero bytes, and exactly the size the fields give. False otherwise.
bool ParseItemSwapRequest(std::span<const uint8_t> payload, ItemSwapRequest& out);

// The owner's side of a request from `senderSlot` (the host's player slot
// is 0): only a request naming this machine as the owner and an object that
// resolves is run, with the local-only flag set when it came from the host.
// Answers 'I' 'r' {u32 result, u32 out word, u8 item present, then the item
// as in the request}; a refused request answers result 0. The result.
uint32_t OnItemSwapRequest(CMerGame& game, int32_t senderSlot, int32_t senderPlayer,
                           std::span<const uint8_t> payload);

// A client's swap on an object another machine controls (RequestItemMove
// in the multiplayer handler's words). Refused (0) when the object does not
// resolve, is a dead creature, or its owner has no player slot or is this
// machine. Without a transport no answer comes back: the request is sent
// and the call answers 0 with the hand unchanged.
uint32_t RequestItemSwap(CMerGame& game, uint8_t operation, int32_t objectId, uint16_t slot, CItemInstance*& hand,
                         uint32_t& outWord, uint16_t count, uint8_t autoStack, uint8_t moveAside);
inline uint32_t RequestItemMove(CMerGame& game, uint8_t operation, int32_t objectId, uint16_t slot,
                                CItemInstance*& hand, uint32_t& outWord, uint16_t count, uint8_t autoStack,
                                uint8_t moveAside) {
  return RequestItemSwap(game, operation, objectId, slot, hand, outWord, count, autoStack, moveAside);
}

// In a session on the machine that controls the creature, tells the others
// its equipment and selected weapon; otherwise nothing.
void PostCreatureEquipment(CGameSprite& creature);

}  // namespace vortan
