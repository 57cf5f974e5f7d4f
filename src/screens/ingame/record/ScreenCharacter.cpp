// The character record screen's entry and exit, control flags, predicates, keys, rest, reform, popup answers and the panels' done and cancel.
#include "screens/ingame/record/ScreenCharacter.h"

#include <cstdio>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "game/CharacterTableSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"
#include "net/SessionSettings.h"
#include "net/session/MultiplayerSession.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/InGameSteps.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// Runs the record of one party member: finds the member at the selected slot, publishes it to the
// Lua menus and answers their buttons and keys. ShownCharacter looks the member up afresh whenever
// it is called, so a member that is gone turns predicates and buttons into refusals.
// RefreshControlFlags has to follow a change of member, because some predicates read its stored
// flags. m_nPendingQuestion tells OnErrorButtonClick what a popup's yes meant, and
// m_bLeavingForChargen carries the pause state over a trip to character generation. Done and
// cancel branch on the menus' `currentPanelID`.
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr int32_t kPermissionLeader = 3;
constexpr int32_t kPermissionOthersMembers = 6;
constexpr uint32_t kStrDeferredSpellQuestion = 0xF003A2;
constexpr uint32_t kStrRestQuestion = 0xF0039F;
// Step numbers passed to StartChargenStep: level up, dual class, and the spell picks left owing.
constexpr int32_t kLevelUpStep = 28;
constexpr int32_t kDualClassStep = 24;
constexpr int32_t kSpellStep = 11;

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }
bool IsHost() { return vortan::SessionHost(vortan::CurrentGameServices()); }

// Whether this player holds permission n in the session.
bool LocalPermission(int32_t n) {
  const vortan::GameServices services = vortan::CurrentGameServices();
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (services.session == nullptr || game == nullptr) return false;
  const int32_t slot = services.session->FindPlayerSlot(vortan::LocalPlayerId(services), false);
  // A negative slot counts as no permission and must not reach GetPermission.
  return slot >= 0 && game->m_sessionSettings.GetPermission(slot, n);
}

bool ArenaSave() {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  return game != nullptr && game->m_bArenaGame != 0;
}

// The two-button question every popup of this screen asks.
void AskYesNo(uint32_t strref, const char* yes, const char* no) {
  // The button labels are pasted into the Lua statement as they stand, so callers pass them with
  // their own quotes, as in "'YES_BUTTON'".
  char statement[320];
  // The first button answers 0 and the second 1, and nothing else comes back. Callers therefore
  // set m_nPendingQuestion before asking, or OnErrorButtonClick could not tell what was agreed to.
  std::snprintf(statement, sizeof statement, "popup2Button(%u,%s,%s,%s,%s)", strref, yes,
                "function() characterScreen:OnErrorButtonClick(0) end", no,
                "function() characterScreen:OnErrorButtonClick(1) end");
  (void)vortan::world::RunStatement(statement);
}

bool HasDeferredSpellChoice(const CGameSprite& c) {
  // One nonzero byte is enough, whichever spell level it stands for.
  for (uint8_t b : c.m_abPendingLevelUpSpells)
    if (b != 0) return true;
  return false;
}

}  // namespace

CScreenCharacter::CScreenCharacter() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

CScreenCharacter::~CScreenCharacter() = default;

// The slot is checked against the present party size at the time of the call, so a slot left over
// from a larger party gives null instead of a stale member. Callers must test the result.
CGameSprite* CScreenCharacter::ShownCharacter() const {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game == nullptr) return nullptr;
  // GetSelectedPartySlot is not a const method, hence the cast in this const lookup.
  const int16_t slot = const_cast<CScreenCharacter*>(this)->GetSelectedPartySlot();
  if (slot < 0 || slot >= game->m_nPartySize) return nullptr;
  return vortan::ResolveCreature(game->GetCharacterSlotId(slot));
}

// Stores the two flags for the shown member. Without a session m_bMultiPlayerModifiable is 1 even
// when the member cannot be controlled just now. A host looking at another player's member gets
// modifiable 1 but controllable 0, so reforming may be allowed while exporting is not.
void CScreenCharacter::RefreshControlFlags() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) {
    // Both flags drop to 0 so that nothing granted for the previous member lingers.
    m_bMultiPlayerModifiable = m_bControllable = 0;
    return;
  }
  m_bControllable = c->CanBeControlled(0) ? 1 : 0;
  m_bMultiPlayerModifiable = 1;
  // Another player's character changes only from the host or under the
  // leader's or the others' members permission, and never in an arena save.
  if (SessionRunning() && !c->CanBeControlled(0)) {
    const bool allowed = IsHost() || LocalPermission(kPermissionOthersMembers) || LocalPermission(kPermissionLeader);
    m_bMultiPlayerModifiable = allowed && !ArenaSave() ? 1 : 0;
  }
}

void CScreenCharacter::UpdateAttrTable() {
  CGameSprite* c = ShownCharacter();
  // -1 tells the menus that no member is shown. It is set before the early return so that they do
  // not keep the old id.
  vortan::world::SetGlobalNumber("currentID", c != nullptr ? double(c->m_id) : -1.0);
  if (c == nullptr) return;
  // The table entry and the dialog tokens are renewed before updateAttrTable() runs, so that the
  // Lua side works from current values.
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
  if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) world->SetDialogTokens(c);
  (void)vortan::world::RunStatement("updateAttrTable()");
}

// Takes the pause and shows the menu, then raises the question about owed spell picks if there are
// any.
void CScreenCharacter::OnActivate() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  RefreshControlFlags();
  CScreenWorld* world = links.world;
  // Coming back from character generation skips this block. The world is still held paused then,
  // and reading it again would record that pause as one that was there before the screen opened,
  // so closing the screen would leave the game paused.
  if (!SessionRunning() && m_bLeavingForChargen == 0 && world != nullptr) {
    m_bWorldWasPaused = world->CheckIfPaused() ? 1 : 0;
    // TogglePauseGame flips the state, so it may be called here only when the world is running.
    if (m_bWorldWasPaused == 0) world->TogglePauseGame(0, 1, 0, 0, 0);
  }
  // The flag covers a single return; the next opening records the pause state anew.
  m_bLeavingForChargen = 0;
  SetCursorKind(0);
  if (links.cursor != nullptr) links.cursor->SetCursor(0, false, -1);
  PushMenuByName("CHARACTER");
  if (CGameSprite* c = ShownCharacter(); c != nullptr && HasDeferredSpellChoice(*c)) {
    // 7 is the question that OnErrorButtonClick answers with AnswerDeferredSpellChoice.
    m_nPendingQuestion = 7;
    AskYesNo(kStrDeferredSpellQuestion, "'YES_BUTTON'", "'NO_BUTTON'");
  }
}

void CScreenCharacter::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  // The pause is lifted only if this screen took it and is not just stepping over to character
  // generation. CheckIfPaused guards the flip: if the world had already been resumed, toggling
  // would pause it instead.
  if (!SessionRunning() && m_bWorldWasPaused == 0 && m_bLeavingForChargen == 0 && world != nullptr &&
      world->CheckIfPaused())
    world->TogglePauseGame(0, 1, 0, 0, 0);
  PopMenuByName("CHARACTER");
}

// The lists are emptied together with their selections, since IsDoneButtonClickable and the panels
// use the selection as an index; -1 means nothing chosen.
void CScreenCharacter::ResetGameState() {
  m_nSelectedSlot = 0;
  m_scripts.clear();
  m_nSelectedScript = -1;
  m_exportList.clear();
  m_nSelectedExport = -1;
  m_soundSets.clear();
  m_nSelectedSoundSet = -1;
  m_nPendingQuestion = 0;
}

void CScreenCharacter::ReleaseGameState() { m_levelUpTexts.clear(); }

void CScreenCharacter::UpdateLogic() { vortan::ingame::RunWorldLogicStep(*this); }

void CScreenCharacter::Draw() { vortan::ingame::RunSharedDrawStep(); }

void CScreenCharacter::OnCharacterChanged(int32_t id) {
  CVortanEngine::OnCharacterChanged(id);
  // Changes to other members are passed to the base class but do not rebuild the table.
  if (CGameSprite* c = ShownCharacter(); c != nullptr && c->m_id == id) UpdateAttrTable();
}

void CScreenCharacter::OnPortraitLClick(int16_t slot) {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game == nullptr || slot < 0 || slot >= game->m_nPartySize) return;
  // The slot is stored first because everything below finds the member through it.
  m_nSelectedSlot = slot;
  // In a session the record shows the member as its controller has it.
  if (SessionRunning())
    if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler) handler->SendCharacter(false, slot, false);
  RefreshControlFlags();
  SetCursorKind(0);
  UpdateAttrTable();
  // Closing and reopening the menu makes it start again with the new member.
  PopMenuByName("CHARACTER");
  PushMenuByName("CHARACTER");
}

// Handles the first count entries of m_pressedKeys, capped at the buffer's size. Fixed keys are
// tested before the player's bindings, so a binding on escape or print screen has no effect here.
void CScreenCharacter::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    // Without a shown member this key falls through to the ordinary bindings.
    if (m_bCtrl != 0 && key == '8' && ShownCharacter() != nullptr) {
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) world->m_bDebugSwitch ^= 1;
      continue;
    }
    if (key == kEscapeKey) {
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) SwitchToEngine(world);
      continue;
    }
    if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      continue;
    }
    const CMerGame* game = vortan::GetScreenBaseLinks().game;
    if (game == nullptr) continue;
    int32_t entry = -1;
    // The first binding that matches both the key and the present Ctrl state wins. The index is
    // zero-based here, while the spellbooks count the same table from 1: rest is entry 31 here and
    // id 32 there.
    for (int32_t e = 0; e < CKeyBindingTable::kSlots; ++e)
      if (game->m_keyBindings.keys[e] == key && game->m_keyBindings.second[e] == int32_t(m_bCtrl)) {
        entry = e;
        break;
      }
    switch (entry) {
      case 0: OnLeftPanelButtonClick(3); break;
      case 1:
      case 2: OnLeftPanelButtonClick(0); break;
      case 3: OnLeftPanelButtonClick(2); break;
      case 4: OnLeftPanelButtonClick(1); break;
      case 5: OnLeftPanelButtonClick(5); break;
      case 6: OnLeftPanelButtonClick(6); break;
      case 7: OnLeftPanelButtonClick(7); break;
      case 8:
        if (SessionRunning()) OnLeftPanelButtonClick(8);
        break;
      case 31: OnRestButtonClick(); break;
      default:
        // Six portrait bindings map to slots 0 to 5, so entry 57 selects slot 2. OnPortraitLClick
        // ignores slots beyond the party.
        if (entry >= 55 && entry <= 60) OnPortraitLClick(int16_t(entry - 55));
        break;
    }
  }
}

// ---- predicates ----

bool CScreenCharacter::IsInGame() {
  return !IsMenuOnStack("IMPORTPARTY") && !IsMenuOnStack("CHARGEN") && !IsMenuOnStack("MULTIPLAYER");
}

bool CScreenCharacter::IsCharacterViewable() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return false;
  // Without a session, or on the host, the record can be viewed whoever controls the member. A
  // client needs the leader's permission or control of the member; the others' members permission
  // does not count here.
  if (!SessionRunning() || IsHost()) return true;
  return LocalPermission(kPermissionLeader) || c->CanBeControlled(0);
}

bool CScreenCharacter::IsLevelUpButtonClickable() {
  CGameSprite* c = ShownCharacter();
  return c != nullptr && CanLevelUpCreature(*c);
}

bool CScreenCharacter::IsAppearanceButtonClickable() {
  CGameSprite* c = ShownCharacter();
  return c != nullptr && (c->m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x800) != 0;
}

bool CScreenCharacter::IsExportButtonClickable() {
  CGameSprite* c = ShownCharacter();
  // Export asks for control itself, not just m_bMultiPlayerModifiable, so a permission over
  // another player's member is not enough.
  return c != nullptr && !ArenaSave() && m_bControllable != 0 &&
         (c->m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x800) != 0;
}

bool CScreenCharacter::IsReformPartyButtonClickable() {
  CGameSprite* c = ShownCharacter();
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  // A party of one has nobody to leave out.
  if (c == nullptr || game == nullptr || game->m_nPartySize < 2) return false;
  if (CGameArea* area = game->GetVisibleArea(); area != nullptr && (area->m_nAreaTypeFlags & 0x03) != 0)
    return false;
  if (m_bMultiPlayerModifiable == 0) return false;
  // In a session the modifiable flag alone does not suffice: a client viewing its own member has
  // it set, yet still needs the others' members permission to reform.
  if (SessionRunning()) return IsHost() || LocalPermission(kPermissionOthersMembers);
  return true;
}

bool CScreenCharacter::IsDoneButtonClickable(int32_t) {
  // The answer depends on the open panel; the object id argument is ignored.
  const int32_t panel = int32_t(vortan::world::GetGlobalNumber("currentPanelID"));
  switch (panel) {
    case 0:
    case 12:
    case 17:
    case 18:
    case 23:
    case 24: return true;
    // The list panels need a selection that is inside the present list.
    case 11: return m_nSelectedScript >= 0 && m_nSelectedScript < int32_t(m_scripts.size());
    // The typed name is tested after cleaning, so a name of blanks alone keeps the button off.
    case 13: return !vortan::record::SanitizeExportName(vortan::world::GetGlobalString("characterExportCharacterEdit")).empty();
    case 20: return m_nSelectedSoundSet >= 0 && m_nSelectedSoundSet < int32_t(m_soundSets.size());
    default: return false;
  }
}

// ---- buttons ----

void CScreenCharacter::OnLevelUpButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr || !CanLevelUpCreature(*c)) return;
  // Set before character generation starts, because OnDeactivate reads it to decide whether to
  // keep the pause.
  m_bLeavingForChargen = 1;
  // Picks still owed from an earlier level come first. This press spends them, and levelling up
  // waits for another press.
  if (HasDeferredSpellChoice(*c)) {
    AnswerDeferredSpellChoice(*c);
    return;
  }
  c->ClearActions(0);
  if (CScreenCreateChar* create = vortan::GetScreenBaseLinks().createChar) create->StartChargenStep(c->m_id, kLevelUpStep);
}

void CScreenCharacter::OnDualClassButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr || !IsDualClassButtonClickable()) return;
  m_bLeavingForChargen = 1;
  if (CScreenCreateChar* create = vortan::GetScreenBaseLinks().createChar)
    create->StartChargenStep(c->m_id, kDualClassStep);
}

// Serves one spell level per call, the lowest that owes picks. With bytes 0, 2, 0, 1 it starts the
// spell step with 2 picks at index 1 and clears that byte; the 1 at index 3 stays and makes
// OnActivate ask again.
void CScreenCharacter::AnswerDeferredSpellChoice(CGameSprite& c) {
  for (int32_t level = 0; level < 10; ++level) {
    uint8_t& b = c.m_abPendingLevelUpSpells[level];
    if (b != 0) {
      // Each byte is the picks owed at its spell level, as generation
      // left them.
      CScreenCreateChar* create = vortan::GetScreenBaseLinks().createChar;
      if (create != nullptr) {
        create->m_nPendingSpellPicks = b;
        create->m_nCurrentSpellLevel = level;
      }
      // Cleared after the count is copied and before the step starts, so that the same picks are
      // not offered twice.
      b = 0;
      c.ClearActions(0);
      m_bLeavingForChargen = 1;
      if (create != nullptr) create->StartChargenStep(c.m_id, kSpellStep);
      return;
    }
  }
  for (uint8_t& b : c.m_abPendingLevelUpSpells) b = 0;
}

void CScreenCharacter::OnRestButtonClick() {
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game == nullptr) return;
  uint32_t strref = 0xFFFFFFFF;
  // CanRest supplies the reason for a refusal through strref, which the popup then shows.
  if (!game->CanRest(strref, false)) {
    char statement[64];
    std::snprintf(statement, sizeof statement, "popupInfo(%u)", strref);
    (void)vortan::world::RunStatement(statement);
    return;
  }
  // The rest goes ahead unasked unless the option is switched on; its default is 0.
  if (GetOptionInt("Game Options", "Over Confirm Everything", 0) == 0) {
    RestParty();
    return;
  }
  m_nPendingQuestion = 1;
  AskYesNo(kStrRestQuestion, "'REST_BUTTON'", "'CANCEL_BUTTON'");
}

void CScreenCharacter::RestParty() {
  if (CMerGame* game = vortan::GetScreenBaseLinks().game) game->RestParty(255, 1, false, true, 0);
}

void CScreenCharacter::OnReformPartyButtonClick() {
  if (!IsReformPartyButtonClickable()) return;
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (world == nullptr) return;
  if (SessionRunning() && !IsHost()) {
    // A client asks the host, who reforms every player's party.
    const vortan::GameServices& services = vortan::CurrentGameServices();
    if (services.session != nullptr && !services.session->GetHostPlayerName().empty() && services.handler != nullptr &&
        services.handler->RequestReformParty())
      vortan::LogInfo("Record screen: party reform asked of the host");
    // The client stays on this screen, whether or not the request went out.
    return;
  }
  if (SessionRunning()) {
    const CMerGame* game = vortan::GetScreenBaseLinks().game;
    const int32_t mode = game != nullptr ? game->m_nInteractionMode : 0;
    if (mode == 0x182 || mode == 0x502) return;
  }
  // The world screen gives back the pause the record screen found.
  SwitchToEngine(world);
  world->m_bSavedPauseForPanel = m_bWorldWasPaused;
  // A selection already open is not started a second time; the reform is marked as pending on the
  // world screen.
  if (world->m_bPickPartyOpen == 0) {
    // The clients pick their parties too.
    if (SessionRunning())
      if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler) handler->SendReformParty();
    world->StartPickParty();
  } else {
    world->SetPendingReformParty();
  }
}

void CScreenCharacter::OnErrorButtonClick(int32_t answer) {
  const int32_t question = m_nPendingQuestion;
  // Cleared before acting, so that a second answer finds no question and a question raised by the
  // action below is not wiped.
  m_nPendingQuestion = 0;
  // Answer 0 is yes. A no drops the question and leaves owed spell picks in place for the next
  // opening.
  if (answer != 0) return;
  switch (question) {
    case 1: RestParty(); break;
    case 6:
      ExportUnderName(m_exportName);
      m_exportList.clear();
      PopMenuByName("CHARACTER_EXPORT");
      vortan::world::SetGlobalNumber("currentPanelID", 0);
      break;
    case 7:
      if (CGameSprite* c = ShownCharacter()) AnswerDeferredSpellChoice(*c);
      break;
    default: break;
  }
}

void CScreenCharacter::OnDoneButtonClick() {
  // The predicate is asked again here, so ScriptDone and SoundDone run only with a selection
  // inside their lists.
  if (ShownCharacter() == nullptr || !IsDoneButtonClickable(0)) return;
  switch (int32_t(vortan::world::GetGlobalNumber("currentPanelID"))) {
    case 17: CustomizeDone(); break;
    case 18: break;  // the portrait list is the appearance step's
    case 23:
      if (CMerGame* game = vortan::GetScreenBaseLinks().game)
        game->SetCharacterBiography(uint8_t(GetSelectedPartySlot()),
                                    CString(vortan::world::GetGlobalString("recBioEdit").c_str()));
      break;
    case 11: ScriptDone(); break;
    case 13: ExportDone(); break;
    case 20: SoundDone(); break;
    default: break;
  }
}

void CScreenCharacter::OnCancelButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  // Unlike done, cancel does not ask IsDoneButtonClickable, so a list panel can be left with
  // nothing selected.
  switch (int32_t(vortan::world::GetGlobalNumber("currentPanelID"))) {
    case 17: CustomizeCancel(); break;
    case 18: RestorePortraits(*c); break;
    case 11: m_scripts.clear(); m_nSelectedScript = -1; break;
    case 13: m_exportList.clear(); m_nSelectedExport = -1; break;
    case 20: SoundCancel(); break;
    default: break;
  }
}
