// The world screen's dialog panel: the dialog tokens, whether a dialog pauses, the enemy's shout, and the panel's menus opened and closed.
#include <lua.hpp>

#include "ai/DialogSession.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

namespace vortan::world {

uint32_t DayNightStrref(uint32_t gameTime) {
  const uint32_t t = gameTime % 108000;
  return t >= 27000 && t <= 94499 ? 0xF00230 : 0xF002C8;
}

uint32_t DayNightAllStrref(uint32_t gameTime) {
  const uint32_t t = gameTime % 108000;
  if (t >= 27000 && t <= 53999) return 0xF002BB;
  if (t >= 54000 && t <= 80999) return 0xF00207;
  if (t >= 81000 && t <= 98999) return 0xF00245;
  return 0xF002C8;
}

bool DialogRunsUnpaused(uint32_t dialogFlags, bool forcePause) { return (dialogFlags & 7) != 0 && !forcePause; }

}  // namespace vortan::world

namespace {

// The gender tokens: the engine string for gender 2, then for the others.
struct GenderToken {
  const char* token;
  uint32_t female, other;
};
constexpr GenderToken kGenderTokens[] = {
    {"SIRMAAM", 0xF002AA, 0xF002FD},     {"GIRLBOY", 0xF00261, 0xF00214},    {"BROTHERSISTER", 0xF002FE, 0xF00215},
    {"LADYLORD", 0xF0029D, 0xF002A9},    {"MALEFEMALE", 0xF00252, 0xF002AF}, {"HESHE", 0xF002FB, 0xF0026A},
    {"HISHER", 0xF0026B, 0xF0026D},      {"HIMHER", 0xF0026B, 0xF0026C},     {"MANWOMAN", 0xF00321, 0xF002B0},
    {"SONDAUGHTER", 0xF0022F, 0xF00302},
};

constexpr int32_t kEnemyThreshold = 200;
constexpr int32_t kEnemyShout = 33;

}  // namespace

void CScreenWorld::SetDialogTokens(CGameSprite* pc) {
  CTalkTable* talk = vortan::ApplicationTalkTable();
  CMerGame* game = vortan::GetGame();
  if (talk == nullptr) return;
  if (pc != nullptr) {
    talk->m_tokens.SetAt("GABBER", pc->GetNameText().GetString());
    const bool female = pc->GetObjectSpec().m_Gender == 2;
    for (const GenderToken& g : kGenderTokens)
      talk->m_tokens.SetAt(g.token, GetStrrefText(female ? g.female : g.other).GetString());
  }
  if (game != nullptr) {
    for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
      CGameSprite* member = vortan::ResolveCreature(game->m_portraitOrder[i]);
      if (member == nullptr) continue;
      const std::string key = "PLAYER" + std::to_string(i + 1);
      talk->m_tokens.SetAt(key.c_str(), member->GetNameText().GetString());
    }
    const uint32_t time = game->m_worldTimer.m_gameTime;
    talk->m_tokens.SetAt("DAYNIGHT", GetStrrefText(vortan::world::DayNightStrref(time)).GetString());
    talk->m_tokens.SetAt("DAYNIGHTALL", GetStrrefText(vortan::world::DayNightAllStrref(time)).GetString());
  }
}

bool CScreenWorld::RefusesDialog(CGameSprite* pc, CGameSprite* other, uint8_t byOther, uint8_t alternate) {
  // An enemy that speaks up on its own only shouts at the party member.
  if (other == nullptr || byOther == 0 || alternate != 0 || other->GetEA() < kEnemyThreshold) return false;
  (void)pc;
  other->PlaySoundSetEvent(kEnemyShout, true, true);
  return true;
}

void CScreenWorld::AdjustDialogHeight() {
  m_bDialogOpen = 1;
  PopMenuByName("WORLD_ACTIONBAR");
  PushMenuByName("WORLD_DIALOG");
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  // The menus lay the panel out from its background's starting height.
  const double height = vortan::world::EvaluateNumber("select(4, Meridian_GetArea('worldDialogBackground'))");
  vortan::world::SetGlobalNumber("startingDialogHeight", height);
}

void CScreenWorld::CloseDialogPanel() {
  vortan::world::SetGlobalEmptyTable("worldPlayerDialogChoices");
  vortan::world::SetGlobalString("worldNPCDialogText", "");
  if (IsMenuOnStack("WORLD_DIALOG")) {
    PopMenuByName("WORLD_DIALOG");
    PushMenuByName("WORLD_ACTIONBAR");
  }
}

void CScreenWorld::SetDialogPauseRule(CGameSprite* other, uint8_t alternate, const CString& name) {
  (void)alternate;
  CString dialog = name;
  if (dialog.IsEmpty() && other != nullptr) dialog = other->m_dialogResRef;
  const CResRef resref(dialog.GetString());
  const uint32_t flags = dialog.IsEmpty() ? 0 : GetDialogFlags(&resref);
  m_bDialogUnpaused =
      vortan::world::DialogRunsUnpaused(flags, GetOptionInt("Game Options", "Force Dialog Pause", 0) != 0) ? 1 : 0;
}
