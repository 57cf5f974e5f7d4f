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

// The game object's fields and party checks as the rules reach them: the
// rules hold the game only as an opaque pointer (CGameRules::SetGame) and
// ask here. The game puts its services in place before the program's main
// runs; this null object answers as a process without a game library: no
// flags, difficulty 100, no party position, every item into every slot,
// and nothing placed.
class GameRuleServices {
 public:
  virtual ~GameRuleServices() = default;
  // The expansion-tables flag (selects the "25" tables and columns) and the
  // arena-campaign flag; 0 without a game object.
  virtual uint32_t ExpansionFlag(const CMerGame* game) const {
    (void)game;
    return 0;
  }
  virtual uint32_t ArenaCampaignFlag(const CMerGame* game) const {
    (void)game;
    return 0;
  }
  // The difficulty multiplier of the game options (the multiplayer one in
  // a session); 0 without a game object.
  virtual int32_t DifficultyMultiplier(const CMerGame* game, bool multiplayer) const {
    (void)game, (void)multiplayer;
    return 0;
  }
  // The portrait position of a party member by object ID; -1 outside it.
  virtual int32_t CharacterSlot(const CMerGame* game, int32_t id) const {
    (void)game, (void)id;
    return -1;
  }
  virtual uint32_t CountSummons(const CMerGame* game) const {
    (void)game;
    return 0;
  }
  virtual int32_t Chapter(const CMerGame* game) const {
    (void)game;
    return 0;
  }
  // The "Maximum HP" choice: the game's options record, else the options
  // store's "Maximum HP" of "Game Options".
  virtual bool MaximumHitPoints() const { return false; }
  // The game's slot check and equipment swap for the party member at a
  // portrait position (CanPartyMemberEquipInSlot, SwapEquipmentSlotItem);
  // the swap leaves the item in the slot, which takes it over (`item` is
  // empty after a placement). Without a game object every item may go into
  // every empty slot.
  virtual bool MayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot) {
    (void)game, (void)partyPosition, (void)item, (void)slot;
    return true;
  }
  virtual bool PlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                           std::unique_ptr<CItemInstance>& item, int32_t slot) {
    (void)game, (void)partyPosition, (void)creature, (void)item, (void)slot;
    return false;
  }
};
GameRuleServices& GetGameRuleServices();
// Installs services (null: back to the null object); not owned. Answers the
// ones they replace.
GameRuleServices* SetGameRuleServices(GameRuleServices* services);

// The game's expansion-tables flag and its arena-campaign flag; 0 without
// a game object.
inline uint32_t GetExpansionFlag(const CMerGame* game) { return GetGameRuleServices().ExpansionFlag(game); }
inline uint32_t GetArenaCampaignFlag(const CMerGame* game) { return GetGameRuleServices().ArenaCampaignFlag(game); }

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

}  // namespace vortan
