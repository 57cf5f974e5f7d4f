// The status triggers that ask about the game as a whole: the party's size and gold, the difficulty and game modes, the touch interface and the options.
#include <cstdint>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "game/MerGame.h"

int32_t vortan::EvaluateGameTrigger(CScriptedObject& self, const CScriptTrigger& t) {
  (void)self;
  CMerGame* game = GetGame();
  if (game == nullptr) return 0;
  const uint16_t id = t.m_id;
  switch (id) {
    case 0x406A:
    case 0x406B:
    case 0x406C: return CompareTriggerValue(id - 0x406A, game->m_nPartySize, t.m_param1) ? 1 : 0;
    // Gold is unsigned: greater and less compare without sign.
    case 0x404E: return game->GetPartyGold() == uint32_t(t.m_param1) ? 1 : 0;
    case 0x404F: return game->GetPartyGold() > uint32_t(t.m_param1) ? 1 : 0;
    case 0x4050: return game->GetPartyGold() < uint32_t(t.m_param1) ? 1 : 0;
    case 0x40D0:
    case 0x40D1:
    case 0x40D2: return CompareTriggerValue(id - 0x40D0, game->GetOptions().GetDifficulty(false), t.m_param1) ? 1 : 0;
    case 0x40E9: return game->GetOptions().m_bNightmareMode != 0 ? 1 : 0;
    case 0x40FA: return game->GetOptions().m_bStoryMode != 0 ? 1 : 0;
    case 0x40DD: return GetAppHost().IsTouchUI() ? 1 : 0;
    // Add-on content counts as switched on unless its option says otherwise.
    case 0x40DE: return GetOptionInt("DLC", t.m_string1.GetString(), 1) == 1 ? 1 : 0;
    case 0x40ED: return GetOptionInt("Script", t.m_string1.GetString(), 0) == t.m_param1 ? 1 : 0;
    default: return 0;
  }
}
