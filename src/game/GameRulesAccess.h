// The game's side of the rules' seams (rules/tables/GameRulesSeam.h, ItemWorldSeam.h) and the party checks behind them.
#pragma once

#include <cstdint>
#include <memory>

class CGameSprite;
class CItemInstance;
class CMerGame;

namespace vortan {

// Puts the game's rule services and its clock in place of the rules' null
// objects; the game library does so before the program's main runs
// (MerGame.cpp), so every process that holds a game object or its standing
// clock has them.
void InstallGameRules();

// The game's slot check and equipment swap for the party member at a
// portrait position (CanPartyMemberEquipInSlot, SwapEquipmentSlotItem); the
// swap leaves the item in the slot, which takes it over (`item` is empty
// after a placement). Without a game object every item may go into every
// empty slot.
bool GameMayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot);
bool GamePlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                     std::unique_ptr<CItemInstance>& item, int32_t slot);

}  // namespace vortan
