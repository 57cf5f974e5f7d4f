// The stack rules every item swap shares: what stacks, what forms one stack, merging and splitting.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rules/records/CItemInstance.h"

namespace vortan::detail {

inline bool IsStackable(CItemInstance& item) { return item.GetMaxStackable() > 1; }
inline uint16_t Quantity(CItemInstance& item) { return item.GetUsageCount(0); }

// The same 8-byte name, byte for byte, and the same identified bit. The
// held name, so that two items whose files are missing never pass for one.
inline bool SameStack(const CItemInstance& a, const CItemInstance& b) {
  uint8_t na[8], nb[8];
  a.GetItemName().CopyTo(na);
  b.GetItemName().CopyTo(nb);
  return std::memcmp(na, nb, 8) == 0 &&
         (a.GetFlags() & CItemInstance::kIdentified) == (b.GetFlags() & CItemInstance::kIdentified);
}

// Moves up to `count` from `hand` onto `slot` (one stack, `slot` not past
// its maximum); the slot's expiry becomes the earlier of the two (0, no
// expiry, counts as the earliest). The number moved.
inline uint16_t MergeInto(CItemInstance& slot, CItemInstance& hand, uint16_t count) {
  const int32_t room = int32_t(slot.GetMaxStackable()) - int32_t(Quantity(slot));
  const int32_t moved = std::max(0, std::min({int32_t(count), int32_t(Quantity(hand)), room}));
  if (moved == 0) return 0;
  slot.SetUsageCount(0, Quantity(slot) + moved);
  slot.SetExpiry(std::min(slot.GetWear(), hand.GetWear()));
  hand.SetUsageCount(0, Quantity(hand) - moved);
  return uint16_t(moved);
}

// A new item of `count` taken from the stack: same name, charges and wear 0,
// the flags asked for.
inline CItemInstance* SplitOff(CItemInstance& stack, uint16_t count, uint32_t flags) {
  auto* part = new CItemInstance(stack.GetItemName(), 0, 0, 0, 0, flags);
  part->SetUsageCount(0, count);
  stack.SetUsageCount(0, Quantity(stack) - count);
  return part;
}

}  // namespace vortan::detail

class CGameSprite;
class CMerGame;

namespace vortan::detail {

// The creature's 39 slots and selected weapon told to the other machines,
// when this machine controls the creature in a session.
void PostSpriteEquipment(const CMerGame& game, CGameSprite& creature);

// The item in a creature's slot (null: empty); the creature owns it.
CItemInstance* SlotItem(CGameSprite& creature, int32_t slot);
// Puts `item` into the creature's slot (the creature takes it over; null
// empties the slot) and hands back what the slot held, now the caller's.
// The item code's view of the slots follows.
CItemInstance* ExchangeSlotItem(CGameSprite& creature, int32_t slot, CItemInstance* item);

}  // namespace vortan::detail

namespace vortan {
// Lets the sound-set event message reach the creatures.
void InstallItemMessageRuns();
}  // namespace vortan
