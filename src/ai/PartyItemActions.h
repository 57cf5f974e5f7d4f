// The item actions that hand new items to creatures and containers, take items from the party, move them between slots and containers, and the runs of the item messages they post.
#pragma once

#include <cstdint>
#include <memory>

class CAreaObject;
class CGameSprite;
class CItemInstance;
class CScriptedObject;
struct CNetItemRecord;

namespace vortan::items {

// The one place a new item lands in an object (creature or container in
// practice). Flag 0x2 is set on every item placed. A creature of the game's
// second non-party list gets it by `CNetMessageGiveItem` from the party
// leader; a party member in its first empty backpack slot (18 up); any
// other creature in its first empty slot from 33 down to 15 (with
// `feedback`, the party's item-lost line first); a container adds it. With
// `localOnly` the slot is filled here only; otherwise, in a session, a
// creature controlled by another player is sent a copy too. A full
// inventory drops the item on the ground only with `dropWhenFull` and
// answers false; without it the item stays in `item`, the caller's. A count
// above 1 adds count - 1 copies first, in a loop (a script's count would
// overflow the stack one level per copy), then the item itself, whose
// placement is the answer. No item: true.
bool AddItemToInventory(CAreaObject& object, std::unique_ptr<CItemInstance>& item, bool localOnly, bool dropWhenFull,
                        int32_t count, bool feedback);
// Into the ground pile at the object's position (made when missing): -1
// when there is none, the registry's answer for a pile that is not live,
// else the pile's `AddItem` answer. The item is the pile's once added.
int32_t DropItemAtFeet(CAreaObject& object, std::unique_ptr<CItemInstance>& item);

// 140 (the target specifier resolved to a creature here, else the first
// party member for the party object functions) and 278 (a creature target;
// the new item replaces the one string 2 names): item string 1 with usage
// counts numbers 1..3, sent by message.
uint16_t CreateItem(CScriptedObject& self, CAreaObject* target);
// 116, 188, 193 and 204: item string 1 taken from the party (slots, then
// bags) and given to the acting object. A member that no longer resolves
// keeps the action running for the convention's 150 updates, then fails.
uint16_t TakePartyItem(CScriptedObject& self, CAreaObject* target);
// 220 and 226: the items of the rule table string 1 (each row's first cell)
// taken from every member, recharged, given to the acting object.
uint16_t TakePartyItemsFromTable(CScriptedObject& self, CAreaObject* target);
// 362: number 1 (below 1: all) of item string 2 taken out of store string 1.
uint16_t RemoveStoreItem(CScriptedObject& self, CAreaObject* target);
// 385: an item of the target moved into slot number 1.
uint16_t MoveItemToSlot(CScriptedObject& self, CAreaObject* target);
// 394: every item of container string 1 moved to container string 2
// ("AREA*NAME"; without '*' the acting object's area).
uint16_t MoveContainerContents(CScriptedObject& self, CAreaObject* target);
// 356 on a creature: item string 1 it holds becomes item string 2 (by message).
uint16_t ReplaceItem(CGameSprite& self);

// The 20-byte record an item message carries for the item.
CNetItemRecord ItemRecordOf(const CItemInstance& item);

// The runs of the give, give-replacing, transform and remove-slot messages
// on the creature or container they name (the game object's constructor).
void InstallItemActionMessageRuns();

}  // namespace vortan::items
