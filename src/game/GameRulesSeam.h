// What the rule tables read of the game object, and the start-area loader they hand campaign tables to.
#pragma once

#include <cstdint>
#include <memory>

class C2DATable;
class CGameSprite;
class CItemInstance;
class CMerGame;
class CResRef;

namespace vortan {

// The game's expansion-tables flag (selects the "25" tables and columns)
// and its arena-campaign flag; 0 without a game object.
uint32_t GetExpansionFlag(const CMerGame* game);
uint32_t GetArenaCampaignFlag(const CMerGame* game);

// The program-wide start values read from the start-area table.
struct StartExperience {
  uint32_t xp = 89000;
  uint32_t xpCap = 161000;
  uint32_t mpXp = 2500000;
  uint32_t mpXpCap = 2950000;
};
StartExperience& GetStartExperience();

// The game object's start-area loader: loads the rule object's start-area
// slot from the named table, then takes the four start values from its
// column "VALUE". A multiplayer cell of 0 keeps the old value.
void LoadStartAreaTable(C2DATable& startArea, const CResRef& name);

// The game's slot check and equipment swap for the party member at a
// portrait position (CanPartyMemberEquipInSlot, SwapEquipmentSlotItem); the
// swap leaves the item in the slot, which takes it over (`item` is empty
// after a placement). Without a game object every item may go into every
// empty slot.
bool GameMayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot);
bool GamePlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                     std::unique_ptr<CItemInstance>& item, int32_t slot);

}  // namespace vortan
