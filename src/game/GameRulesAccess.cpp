// The game's side of the rules' seams: its fields, party checks, options and clock as the rules ask for them.
#include "game/GameRulesAccess.h"

#include "framework/core/Options.h"
#include "game/MerGame.h"
#include "game/TimerWorld.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/ItemWorldSeam.h"

namespace {

class GameRules final : public vortan::GameRuleServices {
 public:
  uint32_t ExpansionFlag(const CMerGame* game) const override { return game ? game->m_bExpansionTables : 0; }
  uint32_t ArenaCampaignFlag(const CMerGame* game) const override { return game ? game->m_bArenaCampaign : 0; }
  int32_t DifficultyMultiplier(const CMerGame* game, bool multiplayer) const override {
    if (game == nullptr) return 0;
    return multiplayer ? game->m_options.m_nMPDifficultyMultiplier : game->m_options.m_nDifficultyMultiplier;
  }
  int32_t CharacterSlot(const CMerGame* game, int32_t id) const override {
    return game ? game->GetCharacterSlot(id) : -1;
  }
  uint32_t CountSummons(const CMerGame* game) const override { return game ? game->CountSummons() : 0; }
  int32_t Chapter(const CMerGame* game) const override { return game ? game->GetChapter() : 0; }
  bool MaximumHitPoints() const override {
    // The game's options record holds what the player chose; without a game
    // object the options store answers.
    if (const CMerGame* game = vortan::GetGame()) return game->m_options.m_bMaximumHP != 0;
    return GetOptionInt("Game Options", "Maximum HP", 0) != 0;
  }
  bool MayPlaceInSlot(const CMerGame* game, int32_t partyPosition, CItemInstance& item, int32_t slot) override {
    return vortan::GameMayPlaceInSlot(game, partyPosition, item, slot);
  }
  bool PlaceInSlot(const CMerGame* game, int32_t partyPosition, CGameSprite& creature,
                   std::unique_ptr<CItemInstance>& item, int32_t slot) override {
    return vortan::GamePlaceInSlot(game, partyPosition, creature, item, slot);
  }
};

// The game object's clock, else the standing one.
class GameClock final : public vortan::ItemWorldClock {
 public:
  uint32_t GameTime() const override { return vortan::GetWorldTimer().m_gameTime; }
  bool IsRunning() const override { return vortan::GetWorldTimer().m_active != 0; }
};

}  // namespace

void vortan::InstallGameRules() {
  static GameRules services;
  static const GameClock clock;
  SetGameRuleServices(&services);
  SetItemWorldClock(&clock);
}
