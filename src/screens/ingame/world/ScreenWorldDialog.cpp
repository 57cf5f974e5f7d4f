// The world screen's dialog panel: the dialog tokens, whether a dialog pauses, the enemy's shout, and the panel's menus opened and closed.
#include <lua.hpp>

#include <memory>

#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "area/ViewportSeam.h"
#include "creature/CombatMessages.h"
#include "creature/WorldMessages.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "rules/tables/CGameRules.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "framework/screen/ScreenHost.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/DialogPanelMessages.h"
#include "net/messages/NetMessageQueue.h"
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

void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue) queue->Add(std::move(message));
}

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
    if (pc == nullptr) return;
    // The campaign's tokens of the speaker's statistics: a row applies while
    // its column 1 reads 0; its comparison is equality, or the value below
    // the statistic.
    vortan::ApplyStatTokens(
        game->m_rules.Table(RuleTable::TOKENTXT), false, false,
        [&](int32_t stat) { return pc->m_derivedStats.GetStat(stat); },
        [&](const CString& token, const CString& value) { talk->m_tokens.SetAt(token.GetString(), value.GetString()); });
  }
}

void CScreenWorld::OnDialogReplyClick(int32_t reply) {
  Record("OnDialogReplyClick", reply);
  m_nChosenReply = reply;
  if (m_bInControlOfDialog == 0) {
    // Another player's machine runs this conversation: the choice stays here.
    vortan::LogInfo("Dialog reply %d clicked on a watching machine: not taken", reply);
    return;
  }
  if (CDialogSession* session = vortan::RunningDialogSession()) session->ChooseReply(reply);
}

void CScreenWorld::StepDialog() {
  Record("StepDialog");
  if (vortan::SessionActive(vortan::CurrentGameServices()) && m_bInControlOfDialog == 0) {
    vortan::LogInfo("Dialog step on a watching machine: not taken");
    return;
  }
  m_bDialogStepped = 1;
  CDialogSession* session = vortan::RunningDialogSession();
  if (session == nullptr) return;
  // A state without replies to choose waits for Continue: its link (or the
  // leave choice when it offers nothing) carries the dialog on.
  const bool awaitsContinue = session->m_nLinkIndex != -1;
  if (awaitsContinue && GetOptionInt("Game Options", "Confirm Dialog", 0) == 0) {
    session->ChooseReply(session->m_nLinkIndex);
  } else {
    session->ChooseReply(m_nChosenReply);
  }
}

void CScreenWorld::RecordDialogView() {
  m_dialogViewArea = CResRef();
  m_nDialogViewX = m_nDialogViewY = 0;
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) return;
  m_dialogViewArea = area->m_resRef;
  if (area->m_pViewport != nullptr) {
    int32_t x = 0, y = 0;
    area->m_pViewport->GetViewPosition(x, y);
    const CRect r = area->m_pViewport->GetViewportRect();
    m_nDialogViewX = x - r.left;
    m_nDialogViewY = y - r.top;
  }
}

void CScreenWorld::ReturnToDialogView() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || !m_dialogViewArea.IsValid()) return;
  for (CGameArea* area : game->m_gameAreas)
    if (area != nullptr && area->m_resRef == m_dialogViewArea) {
      game->SwitchVisibleAreaTo(*area);
      break;
    }
  m_dialogViewArea = CResRef();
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

void CScreenWorld::SetDialogPauseRule(CGameSprite* pc, CGameSprite* other, uint8_t alternate, const CString& name) {
  (void)alternate;
  CString dialog = name;
  if (dialog.IsEmpty() && other != nullptr) dialog = other->m_dialogResRef;
  const CResRef resref(dialog.GetString());
  const uint32_t flags = dialog.IsEmpty() ? 0 : GetDialogFlags(&resref);
  m_bDialogUnpaused =
      vortan::world::DialogRunsUnpaused(flags, GetOptionInt("Game Options", "Force Dialog Pause", 0) != 0) ? 1 : 0;
  if (pc != nullptr) Post(std::make_unique<CNetMessageSetWorldDialogByte>(uint8_t(m_bDialogUnpaused), pc->m_id, pc->m_id));
}

void CScreenWorld::EnterDialogMode(CGameSprite* pc) {
  // This machine keeps its interaction mode: the creatures' dialog holds and
  // the dialog's own wait read the controlling mode, and with it set here a
  // reply's actions and the dialog's end do not come through yet. The other
  // machines take the mode from the message.
  const int32_t id = pc != nullptr ? pc->m_id : -1;
  Post(std::make_unique<CNetMessageStartDialogMode>(id, id));
}

void CScreenWorld::LeaveDialogMode() {
  // Only the machine that runs the conversation ends it for the others;
  // they follow its message.
  if (m_bInControlOfDialog != 0) Post(std::make_unique<CNetMessageEndDialog>(m_bDialogStepped, -1, -1));
  CMerGame* game = vortan::GetGame();
  if (game != nullptr &&
      (game->m_nInteractionMode == CMerGame::kModeDialog || game->m_nInteractionMode == CMerGame::kModeWatchedDialog))
    game->SetInteractionMode(CMerGame::kModeNormal);
}

namespace {

// The world screen that receives the other machines' dialog messages.
CScreenWorld* g_dialogWorld = nullptr;

void ReceiveDialogByte(const CNetMessageSetWorldDialogByte& message) {
  if (g_dialogWorld != nullptr) g_dialogWorld->m_bDialogUnpaused = message.m_value;
}

// Another machine's dialog started: a dialog running here is broken off
// for both its participants; the host notes the dialog's owner; this
// machine follows in the watched mode, or
// in the controlling mode when the speaker is its own player's, with the
// world stopped. The panel opens on every machine: the watching players
// read the conversation there, and their clicks stay their own (the reply
// and step handlers refuse them).
void ReceiveDialogMode(const CNetMessageStartDialogMode& message) {
  CScreenWorld* world = g_dialogWorld;
  CMerGame* game = vortan::GetGame();
  if (world == nullptr || game == nullptr) return;
  const int32_t mode = game->m_nInteractionMode;
  if (mode == CMerGame::kModeDialog || mode == CMerGame::kModeWatchedDialog) {
    if (const CDialogSession* running = vortan::RunningDialogSession()) {
      for (int32_t id : {running->m_talkerId, running->m_ownerId})
        if (id != -1) Post(std::make_unique<CNetMessageInterruptDialog>(id, id, uint8_t(1)));
    }
  }
  CGameSprite* speaker = vortan::ResolveCreature(message.m_targetId);
  const bool local = speaker != nullptr && (!vortan::SessionActive(vortan::CurrentGameServices()) ||
                                            speaker->IsControlledHere());
  if (speaker != nullptr) world->SetDialogTokens(speaker);
  world->m_bInControlOfDialog = local ? 1 : 0;
  // The host keeps who owns the dialog for the session (no partner yet).
  if (vortan::SessionHost(vortan::CurrentGameServices())) {
    CSessionSettings& settings = game->m_sessionSettings;
    settings.m_nDialogPartner = 0;
    settings.m_bDialogActive = 1;
    settings.m_nDialogOwner = speaker != nullptr ? speaker->m_remotePlayerId : 0;
  }
  game->SetInteractionMode(local ? CMerGame::kModeDialog : CMerGame::kModeWatchedDialog);
  vortan::ScreenHost* host = vortan::GetScreenHost();
  const bool worldShown = host == nullptr || host->ActiveEngine() == world;
  world->StopContainer();
  world->AdjustDialogHeight();
  // The controller's panel holds a pausing dialog's world by itself; a
  // watcher's world waits here until the end arrives.
  if (!local && worldShown && world->m_bDialogUnpaused == 0 && world->m_bHeldByWatchedDialog == 0) {
    game->m_worldTimer.StopTime();
    world->m_bHeldByWatchedDialog = 1;
  }
  // The view the dialog returns to, a plain cursor (the screens choose
  // it again), an empty line before the dialog's text and no ground-items
  // panel.
  world->RecordDialogView();
  if (vortan::CursorSeam* cursor = vortan::CurrentGameServices().cursor) cursor->SetCursor(0, false, -1);
  game->m_nCursorOverride = 4;
  // A mouse scroll under way when the dialog took the screen stops.
  if (CGameArea* area = game->GetVisibleArea()) area->m_nScrollDirection = 0;
  world->DisplayTextColored(CString(), CString(), 0, 0, -1, 1, 0, 0);
  world->StopGroundItems();
}

void ReceiveDialogEnd(const CNetMessageEndDialog&) {
  if (g_dialogWorld == nullptr) return;
  if (CDialogSession* session = vortan::RunningDialogSession()) {
    session->ClearReplyState();
    vortan::SetRunningDialogSession(nullptr);
  }
  CMerGame* game = vortan::GetGame();
  if (game != nullptr && g_dialogWorld->m_bHeldByWatchedDialog != 0) {
    g_dialogWorld->m_bHeldByWatchedDialog = 0;
    game->m_worldTimer.StartTime();
  }
  if (g_dialogWorld->m_bDialogOpen != 0) {
    vortan::WorldMessages().EndDialog(1, 1);
    return;
  }
  // Without the panel the mode ends here too.
  if (game == nullptr) return;
  if (game->m_nInteractionMode == CMerGame::kModeDialog || game->m_nInteractionMode == CMerGame::kModeWatchedDialog) {
    game->SetInteractionMode(CMerGame::kModeNormal);
    g_dialogWorld->NoteDialogEnded();
  }
}

}  // namespace

void CScreenWorld::InstallDialogReceivers() {
  g_dialogWorld = this;
  CNetMessageSetWorldDialogByte::Installed() = &ReceiveDialogByte;
  CNetMessageStartDialogMode::Installed() = &ReceiveDialogMode;
  CNetMessageEndDialog::Installed() = &ReceiveDialogEnd;
}

void CScreenWorld::RemoveDialogReceivers() {
  if (g_dialogWorld != this) return;
  g_dialogWorld = nullptr;
  CNetMessageSetWorldDialogByte::Installed() = nullptr;
  CNetMessageStartDialogMode::Installed() = nullptr;
  CNetMessageEndDialog::Installed() = nullptr;
}
