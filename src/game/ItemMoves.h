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

// The owner's answer 'I' 'r': u8 success; when 1, u8 1 when an item is on
// the cursor now (else 0) and that item as in the request; then i32 result.
struct ItemMoveResult {
  uint8_t success = 0;
  bool hasItem = false;
  uint8_t nameLength = 0;
  uint8_t name[8] = {};
  ItemFileRecord item;
  int32_t result = -1;
};
std::vector<uint8_t> BuildItemMoveResult(uint8_t success, const CItemInstance* cursor, int32_t result);
// Through the checked reader: success 0 or 1, an item byte 0 or 1, a name of
// 1 to 8 bytes without zero bytes, exactly the size the fields give.
bool ParseItemMoveResult(std::span<const uint8_t> payload, ItemMoveResult& out);

// The owner's side of a request from player slot `senderSlot`: the object
// is looked up by (owner, remote ID) in the remote-object map, or is this
// machine's own when it names this machine, and must be controlled here. The
// exchange runs with the local-only flag set when the sender is the host.
// Answers through the handler's SendItemMoveResult; a refused request
// answers success 0 and result -1. The success.
uint32_t OnItemSwapRequest(CMerGame& game, int32_t senderSlot, std::span<const uint8_t> payload);

// A swap on an object another machine controls: the multiplayer handler's
// RequestItemMove sends it to the owner and waits for the answer (refused,
// 0, when the object does not resolve, is a dead creature, or its owner has
// no player slot or is this machine). `outWord` takes the answer's result
// (-1 when the wait ended without one). The answer's success.
uint32_t RequestItemSwap(CMerGame& game, uint8_t operation, int32_t objectId, uint16_t slot, CItemInstance*& hand,
                         uint32_t& outWord, uint16_t count, uint8_t autoStack, uint8_t moveAside);

// In a session on the machine that controls the creature, tells the others
// its equipment and selected weapon; otherwise nothing.
void PostCreatureEquipment(CGameSprite& creature);

}  // namespace vortan
