// A creature drops one item: by name (action 9), from a slot, or an item no slot holds.
#pragma once

#include <cstdint>

class CGameSprite;
class CItemInstance;

namespace vortan {
// The creature's item operations beside `DropInventory`
// (creature/SpritePartyHooks.h), kept out of the creature's class so its
// header stays as it is; the creature's `DropNamedItem`, `DropItemToGround`
// and `DropLooseItem`.
//
// Action 9: the item named by the current action's first string, from the
// lowest slot holding it, else taken out of one of the creature's bags, goes
// to the action's point. 0xFFFE when no slot or bag holds it or no pile can
// be had. An item taken out of a bag that may not be dropped goes back in.
uint16_t DropNamedItem(CGameSprite& c);
// One slot's item into the container under (x, y), a new ground pile round
// the point when there is none, or the pile at the creature's feet for
// (-1, -1). The fist and items that may not be dropped stay (still 0xFFFF);
// the fist is taken up first for the held weapon and for the launcher of the
// selected ammunition (slots 11..13). 0xFFFE for a slot outside the
// inventory or without a pile.
uint16_t DropItemToGround(CGameSprite& c, uint16_t slot, int32_t x, int32_t y);
// The same for an item no slot holds; the pile owns it from here (a
// droppable item goes in, any other is freed). 0xFFFE for none or no pile.
uint16_t DropLooseItem(CGameSprite& c, CItemInstance* item, int32_t x, int32_t y);
// Action 224 (the creature's `GiveAwayInventory`): every item that may be
// dropped leaves its slot for the first party member in join order that can
// act and takes it (the party's item-gained line for a member with a
// portrait), else the ground at the creature's feet. 0xFFFF.
uint16_t GiveAwayInventory(CGameSprite& c);
// Action 257 (the creature's `PickUpItem`): the first container in sight
// holding the item named by the action's first string is kept in the
// action's target specifier, walked to (1 while on the way) and the item
// taken into the inventory (dropped at the feet when it is full). 0xFFFE
// when no container in sight holds it or the chosen one has gone; 1 while
// the item has left the chosen container.
uint16_t PickUpItem(CGameSprite& c);
}  // namespace vortan
