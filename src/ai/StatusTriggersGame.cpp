// The status triggers that ask about the party and the game as a whole: membership, the living, levels, kills, size and gold, the difficulty and game modes, the touch interface and the options.
#include <cstdint>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "ai/SpellCasting.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TravelOverride.h"
#include "game/WorldScreenSeam.h"

namespace {

constexpr uint32_t kDead = 0x800;

bool Alive(const CGameSprite& c) { return (c.GetLiveStats().m_nState & kDead) == 0; }

// Whether a creature matches the trigger's resolved specifier as pattern.
bool Matches(const CGameSprite& c, const CScriptObjectSpec& pattern) { return c.GetObjectSpec().Match(pattern, 0, 0, 0); }

// 0x4043 (living only) and 0x40D3 (alive or dead): a party member or a
// character waiting to be picked. A named object in the party answers by
// itself; otherwise the members and then the waiting characters are
// matched against the specifier. Members that no longer resolve are
// passed over.
bool IsMember(const CMerGame& game, const CScriptObjectSpec& spec, bool deadToo) {
  if (spec.m_Instance != -1 && game.GetCharacterSlot(spec.m_Instance) != -1) {
    const CGameSprite* c = vortan::ResolveCreature(spec.m_Instance);
    if (c != nullptr) return deadToo || Alive(*c);
  } else if (spec.m_Instance == -1) {
    for (int32_t i = 0; i < game.m_nPartySize; ++i) {
      const CGameSprite* c = vortan::ResolveCreature(game.GetPartyMemberId(i));
      if (c != nullptr && Matches(*c, spec) && (deadToo || Alive(*c))) return true;
    }
  }
  for (int i = 0; i < game.m_overflowCharacters.GetSize(); ++i) {
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(game.m_overflowCharacters[i]));
    const CGameSprite* c = vortan::ResolveCreature(id);
    if (c != nullptr && Matches(*c, spec) && (deadToo || Alive(*c))) return true;
  }
  return false;
}

// 0x4090: the living member in portrait position `slot`.
bool IsInPortraitSlot(const CMerGame& game, const CScriptObjectSpec& spec, int32_t slot) {
  if (spec.m_Instance != -1) {
    const CGameSprite* c = vortan::ResolveCreature(spec.m_Instance);
    return c != nullptr && game.GetPortraitIndex(spec.m_Instance) == slot && Alive(*c);
  }
  const CGameSprite* c = vortan::ResolveCreature(game.GetCharacterSlotId(slot));
  return c != nullptr && Matches(*c, spec) && Alive(*c);
}

int32_t LivingMembers(const CMerGame& game) {
  int32_t n = 0;
  for (int32_t i = 0; i < game.m_nPartySize; ++i)
    if (const CGameSprite* c = vortan::ResolveCreature(game.GetPartyMemberId(i))) n += Alive(*c) ? 1 : 0;
  return n;
}

bool CompareUnsigned(int offset, uint32_t value, uint32_t argument) {
  return offset == 0 ? value == argument : offset == 1 ? value > argument : value < argument;
}

// 0x40DA: a member with the spell memorised; a lost member ends the test.
bool PartyHasSpellMemorized(const CMerGame& game, int32_t number) {
  const CResRef spell(vortan::SpellIdToResRef(number));
  for (int32_t i = 0; i < game.m_nPartySize; ++i) {
    CGameSprite* c = vortan::ResolveCreature(game.GetPartyMemberId(i));
    if (c == nullptr) return false;
    if (c->HasSpellMemorized(spell)) return true;
  }
  return false;
}

constexpr int32_t kNoBattleMusic = -45;

// The combat rows over this object's area: its battle-music counter and
// the second combat counter; the world screen's countdowns after a dialog
// or a cutscene count only for "no combat".
int32_t CombatTrigger(const CScriptedObject& self, const CMerGame& game, const CScriptTrigger& t) {
  if (self.m_pArea == nullptr) return 0;
  const int32_t music = self.m_pArea->m_nBattleCountdown, second = game.m_nCombatCounter;
  const int32_t n = t.m_param1;
  switch (t.m_id) {
    case 0x4083: {
      if (n != 0) return music == n && second == n ? 1 : 0;
      const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
      const bool screenQuiet =
          world == nullptr || (world->m_nDialogEndCountdown <= 0 && world->m_nCutsceneEndCountdown <= 0);
      return music <= kNoBattleMusic && second <= 0 && screenQuiet ? 1 : 0;
    }
    case 0x4084: return music < n && second < n ? 1 : 0;
    case 0x4085: return music > n && second > n ? 1 : 0;
    default: return music > kNoBattleMusic || second > 0 ? 1 : 0;  // 0x40D5
  }
}

}  // namespace

int32_t vortan::EvaluateGameTrigger(CScriptedObject& self, const CScriptTrigger& t) {
  CMerGame* game = GetGame();
  if (game == nullptr) return EvaluatePlaceTrigger(self, t);
  const uint16_t id = t.m_id;
  switch (id) {
    case 0x4043:
    case 0x40D3: return IsMember(*game, ResolveTriggerObject(self, t), id == 0x40D3) ? 1 : 0;
    case 0x4090: return IsInPortraitSlot(*game, ResolveTriggerObject(self, t), t.m_param1) ? 1 : 0;
    case 0x40B8:
    case 0x40B9:
    case 0x40BA: return CompareTriggerValue(id - 0x40B8, LivingMembers(*game), t.m_param1) ? 1 : 0;
    // An empty party has no average level: false.
    case 0x40D7:
    case 0x40D8:
    case 0x40D9:
      if (game->m_nPartySize <= 0) return 0;
      return CompareTriggerValue(id - 0x40D7, game->GetPartyAverageLevel(), t.m_param1) ? 1 : 0;
    case 0x40F3:
    case 0x40F4:
    case 0x40F5: return CompareUnsigned(id - 0x40F3, game->GetPartyKillCount(), uint32_t(t.m_param1)) ? 1 : 0;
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
    case 0x40DA: return PartyHasSpellMemorized(*game, t.m_param1) ? 1 : 0;
    case 0x4083:
    case 0x4084:
    case 0x4085:
    case 0x40D5: return CombatTrigger(self, *game, t);
    // The world map's travel override: an empty name asks whether one is set.
    case 0x40FB: return IsWorldMapCurrentArea(*game, t.m_string1) ? 1 : 0;
    default: return EvaluatePlaceTrigger(self, t);
  }
}
