// The lobby's actions: permissions and options, kick and logout, ready, assigning, creating and deleting characters, the party change and the record.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/SpritePartyHooks.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PreviousGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/SessionSettings.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/start/ScreenStart.h"
#include "ui/MenuEngine.h"

namespace {

constexpr uint32_t kStrCannotChangeParty = 0xF0036C;
constexpr uint32_t kStrConfirmChangeParty = 0xF0039A;
constexpr uint32_t kStrConfirmKick = 0xF00397;
constexpr uint32_t kStrConfirmLogout = 0xF00399;
// The one refusal from CanSaveGame that does not stop a party change: OnPlayerSelection and
// OnModifyButtonClick carry on when the reason equals this text.
constexpr uint32_t kStrSaveBlockedHarmless = 0xF00390;
// Used by WaitForHost when the option is missing or outside 1 to 9999.
constexpr int32_t kDefaultClientTimeoutSeconds = 60;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }
CMerGame* Game() {
  CMerGame* g = vortan::CurrentGameServices().game;
  return g != nullptr ? g : Links().game;
}
// An inactive session counts as none, so a null result covers both cases and callers need no test
// of their own. Code that keeps the pointer across updates, as WaitForHost does, has to look at
// the active flag again.
CMultiplayerSession* Session() {
  CMultiplayerSession* s = vortan::CurrentGameServices().session;
  return s != nullptr && s->m_bSessionActive ? s : nullptr;
}
CNetMessageHandler* Handler() { return vortan::CurrentGameServices().handler; }
bool InSlots(int32_t slot) { return slot >= 0 && slot < CScreenMultiPlayer::kSlots; }
bool IsHost() {
  const CMultiplayerSession* s = Session();
  return s != nullptr && s->m_bHosting != 0;
}
// Kicks and others' permissions are the host's, or a leader's (permission 6).
bool MayCommandOthers() {
  const CMerGame* g = Game();
  return IsHost() || (Session() != nullptr && g != nullptr && g->m_permissions.Has(6));
}

// The state tells the menu which question or notice it shows: the callers here pass 0 for a plain
// refusal, 2 for a party change, 3 for a kick and 4 for a logout. Both globals are set before the
// menu is pushed, so they are in place when it opens.
void ShowError(int32_t state, uint32_t text, const char* menu) {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushinteger(L, state);
    lua_setglobal(L, "mpErrorState");
    lua_pushinteger(L, lua_Integer(text));
    lua_setglobal(L, "mpErrorText");
  }
  PushMenuByName(menu);
}

// On a client this does nothing, so the actions below can call it without asking who hosts.
void WriteHostOptions() {
  if (CMerGame* g = Game(); g != nullptr && IsHost()) g->WriteMultiplayerOptions();
}

}  // namespace

bool CScreenMultiPlayer::ConfirmEverything() const {
  return GetOptionInt("Game Options", "Over Confirm Everything", 0) != 0;
}

void CScreenMultiPlayer::OnPermissionButtonClick(int32_t playerSlot, int32_t permission) {
  CMultiplayerSession* session = Session();
  CMerGame* g = Game();
  // A player id of 0 marks an empty seat, which has no permissions to change.
  if (session == nullptr || g == nullptr || !InSlots(playerSlot) || session->GetPlayerId(playerSlot) == 0) return;
  if (!MayCommandOthers()) {
    vortan::LogInfo("multiplayer lobby: permission change refused (not the host, no leader permission)");
    return;
  }
  CSessionSettings& s = g->m_sessionSettings;
  // A toggle: the new value is the opposite of what the settings hold now.
  s.SetPermission(playerSlot, permission, !s.GetPermission(playerSlot, permission), true);
}

void CScreenMultiPlayer::OnDoneButtonClick() { WriteHostOptions(); }

// The counterpart of the done button: the host's stored options are read back over the changes,
// where done writes them out.
void CScreenMultiPlayer::OnCancelButtonClick() {
  if (CMerGame* g = Game(); g != nullptr && IsHost()) g->ReadMultiplayerOptions();
}

void CScreenMultiPlayer::SetImportSetting(int32_t n) {
  CMerGame* g = Game();
  if (g == nullptr) return;
  // Choices 0, 1 and 2 become 7, 3 and 1, each with one bit fewer than the one before; any other
  // number goes through unchanged.
  g->m_sessionSettings.SetImportCharacter(n == 0 ? 7 : n == 1 ? 3 : n == 2 ? 1 : n);
}

void CScreenMultiPlayer::ToggleListenToJoin() {
  CMerGame* g = Game();
  if (g == nullptr || Session() == nullptr) return;
  g->m_sessionSettings.SetListenToJoin(g->m_sessionSettings.m_bListenToJoin == 0, true);
}

void CScreenMultiPlayer::ToggleAllowReformParty() {
  CMerGame* g = Game();
  if (g == nullptr || Session() == nullptr) return;
  g->m_sessionSettings.SetAllowReformParty(g->m_sessionSettings.m_bAllowReformParty == 0 ? 1 : 0, true);
}

void CScreenMultiPlayer::OnKickPlayerButtonClick(int32_t playerSlot) {
  // Remembered before the question is asked, because KickPlayer takes no argument and reads the
  // seat from this field.
  m_nKickPlayer = playerSlot;
  if (ConfirmEverything()) {
    ShowError(3, kStrConfirmKick, "MP_ERRORTWO");
    return;
  }
  KickPlayer();
}

// Session, seat and permission are tested here and not in the click, so they are judged at the
// moment of the kick, however long a confirmation stayed open.
void CScreenMultiPlayer::KickPlayer() {
  CMultiplayerSession* session = Session();
  CNetMessageHandler* handler = Handler();
  if (session == nullptr || handler == nullptr || !InSlots(m_nKickPlayer)) return;
  if (!MayCommandOthers()) {
    vortan::LogInfo("multiplayer lobby: kick refused (not the host, no leader permission)");
    return;
  }
  if (session->GetPlayerId(m_nKickPlayer) == 0) return;
  handler->DropPlayer(session->GetPlayerName(m_nKickPlayer));
}

void CScreenMultiPlayer::OnLogoutButtonClick() {
  if (ConfirmEverything()) {
    ShowError(4, kStrConfirmLogout, "MP_ERRORTWO");
    return;
  }
  Logout();
}

// The host drops the other players while its session is still up, then the start screen takes
// over, and the session is left last. A client skips the dropping and just leaves.
void CScreenMultiPlayer::Logout() {
  CMultiplayerSession* session = Session();
  if (session != nullptr && session->m_bHosting) {
    CNetMessageHandler* handler = Handler();
    for (int32_t p = 0; p < kSlots && handler != nullptr; ++p) {
      // Skips empty seats and the host's own.
      if (session->GetPlayerId(p) == 0 || session->GetPlayerId(p) == session->m_nLocalPlayerId) continue;
      handler->DropPlayer(session->GetPlayerName(p));
      // The session gets a turn after each drop, before Leave ends it.
      session->Update();
    }
  }
  if (auto* start = dynamic_cast<CScreenStart*>(Links().start)) {
    start->m_nEngineState = 0;
    SwitchToEngine(start);
  }
  if (session != nullptr) session->Leave(false);
  vortan::LogInfo("multiplayer lobby: logout");
}

void CScreenMultiPlayer::OnReadyButtonClick(int32_t slot) {
  CMerGame* g = Game();
  if (g == nullptr || !SlotHasCharacter(slot) || !LobbyOpen() || SettingsAwaited()) return;
  // Only one's own character is marked ready from here.
  if (!IsLocalSlot(slot)) return;
  CSessionSettings& s = g->m_sessionSettings;
  // Any state other than 0 goes back to 0, and 0 becomes 1.
  s.SetCharacterSlotState(slot, s.GetCharacterSlotState(slot) != 0 ? 0 : 1, true);
}

// Gives the slot chosen earlier, m_nModifiedCharacterSlot, to the player in the given seat. Mode
// 1, the pre-game lobby, assigns directly; mode 2 first passes the same save test and confirmation
// as OnModifyButtonClick. Slot 0 is refused in both.
void CScreenMultiPlayer::OnPlayerSelection(int32_t playerSlot) {
  CMerGame* g = Game();
  CMultiplayerSession* session = Session();
  const int32_t slot = m_nModifiedCharacterSlot;
  if (g == nullptr || session == nullptr || !InSlots(slot) || !InSlots(playerSlot)) return;
  if (!MayAssign()) return;
  if (m_nMode == 1) {
    if (slot == 0) return;  // the leader's slot stays the host's
    g->m_sessionSettings.SetCharacterSlotOwner(slot, playerSlot, true, false);
  } else if (m_nMode == 2) {
    if (slot == 0 || !LobbyOpen()) return;
    uint32_t reason = 0;
    // A party change in mode 2 needs a moment when the game could be saved; only the harmless
    // reason is let through.
    if (!g->CanSaveGame(reason, false, false, false) && reason != kStrSaveBlockedHarmless) {
      ShowError(0, kStrCannotChangeParty, "MP_ERRORONE");
      return;
    }
    if (ConfirmEverything()) {
      ShowError(2, kStrConfirmChangeParty, "MP_ERRORTWO");
      return;
    }
    // Party forming is switched on, or asked for, before the slot changes hands.
    ModifyCharacters();
    g->m_sessionSettings.SetCharacterSlotOwner(slot, playerSlot, true, SlotHasCharacter(slot) && IsHost());
  }
  WriteHostOptions();
}

void CScreenMultiPlayer::OnModifyButtonClick() {
  CMerGame* g = Game();
  if (g == nullptr || !ModifyButtonClickable()) return;
  uint32_t reason = 0;
  if (!g->CanSaveGame(reason, false, false, false) && reason != kStrSaveBlockedHarmless) {
    ShowError(0, kStrCannotChangeParty, "MP_ERRORONE");
    return;
  }
  if (ConfirmEverything()) {
    ShowError(2, kStrConfirmChangeParty, "MP_ERRORTWO");
    return;
  }
  ModifyCharacters();
}

// The host sets the from-in-game value itself; a client can only ask the host for it.
void CScreenMultiPlayer::ModifyCharacters() {
  CMerGame* g = Game();
  CMultiplayerSession* session = Session();
  if (g == nullptr || session == nullptr) return;
  if (session->m_bHosting) {
    g->m_sessionSettings.SetFromInGame(1);
  } else if (CNetMessageHandler* h = Handler()) {
    h->RequestFromInGame(1);
  }
}

// Holds the caller until done() is true, the session ends, the slot passes to another owner or the
// time runs out. It does not report which, so callers must test the slot's status again
// afterwards. On the host it returns at once.
template <class Done>
void CScreenMultiPlayer::WaitForHost(int32_t slot, Done done) {
  CMultiplayerSession* session = Session();
  CNetMessageHandler* handler = Handler();
  CMerGame* g = Game();
  if (session == nullptr || session->m_bHosting || g == nullptr) return;
  int32_t seconds = GetOptionInt("Multiplayer", "Client Timeout", kDefaultClientTimeoutSeconds);
  // A setting of 0 or 10000, for example, falls back to 60 seconds.
  if (seconds <= 0 || seconds > 9999) seconds = kDefaultClientTimeoutSeconds;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const int32_t me = session->m_nLocalPlayerId;
  while (!done()) {
    if (!session->m_bSessionActive) return;
    // The slot was given to someone else meanwhile, so the answer no longer concerns this player.
    if (g->m_sessionSettings.GetCharacterSlotOwner(slot) != me) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      vortan::LogWarn("multiplayer lobby: the host did not answer for slot %d in %d s", slot, seconds);
      return;
    }
    // The loop blocks its caller, so it has to drive the session and take in the host's settings
    // itself; otherwise done() would have nothing new to see.
    session->Update();
    std::vector<uint8_t> packet;
    const std::string host = session->GetHostPlayerName();
    // Empties the queue of settings messages before done() is asked again, so the test sees the
    // latest state.
    while (handler != nullptr && session->ReceiveMessageFrom(host, 'M', 'S', packet))
      handler->OnSessionSettings(session->m_nHostSlot, packet.data(), packet.size());
  }
}

// Starts character generation for an empty slot of one's own. The status must go from 0 to 2
// before the screen opens; after a timeout it is still 0 and nothing happens.
void CScreenMultiPlayer::UpdateModifyCharacterPanel() {
  CMerGame* g = Game();
  const int32_t slot = m_nModifiedCharacterSlot;
  if (g == nullptr || Session() == nullptr || m_nMode != 1 || !InSlots(slot)) return;
  CSessionSettings& s = g->m_sessionSettings;
  if (s.GetCharacterSlotStatus(slot) != 0 || !IsLocalSlot(slot) || !g->m_permissions.Has(7)) return;
  s.ChangeCharacterSlot(slot, 8, false, true);
  WaitForHost(slot, [&] { return s.GetCharacterSlotStatus(slot) != 0; });
  if (s.GetCharacterSlotStatus(slot) != 2) return;
  if (CScreenCreateChar* chargen = Links().createChar) {
    chargen->ResetToCharBase(slot, 3);
    SwitchToEngine(chargen);
  }
}

void CScreenMultiPlayer::OnModifyCharacterDelete() {
  CMerGame* g = Game();
  const int32_t slot = m_nModifiedCharacterSlot;
  if (g == nullptr || Session() == nullptr || !InSlots(slot)) return;
  CSessionSettings& s = g->m_sessionSettings;
  // Only status 1, a slot holding a character, can be deleted; 0 is empty and 2 is a character
  // being made.
  if (s.GetCharacterSlotStatus(slot) != 1) return;
  // The member is looked up first: clearing another player's slot takes it
  // out of its portrait position, and it must still go.
  const int32_t id = g->GetCharacterSlotId(slot);
  s.ChangeCharacterSlot(slot, 12, false, true);
  WaitForHost(slot, [&] { return s.GetCharacterSlotStatus(slot) != 1; });
  // Unless the slot really became empty, the creature stays: a timeout leaves the status at 1 and
  // ends here.
  if (s.GetCharacterSlotStatus(slot) != 0) return;
  WriteHostOptions();
  DeleteCharacterNow(slot, id);
}

// Takes the id from the caller because the slot may already have lost it. The caller must have
// made sure that a game exists.
void CScreenMultiPlayer::DeleteCharacterNow(int32_t slot, int32_t id) {
  CMerGame* g = Game();
  if (slot == 0) g->m_nReputation = -1;  // reset, not clamped
  CGameSprite* c = id != -1 ? vortan::ResolveCreature(id) : nullptr;
  if (c == nullptr) return;
  // What the member carried leaves with it: its own gold out of the party's
  // (shown), its items onto the ground where it stands.
  const uint32_t gold = c->m_baseStats.U32(CCreatureFileHeader::kGold);
  if (gold != 0) {
    // The amount is capped before the sign is turned: 3000000000 would not fit a signed 32-bit
    // number and is taken as 2147483647.
    c->PostMessage(std::make_unique<CNetMessagePartyGold>(-int32_t(std::min<uint32_t>(gold, INT32_MAX)), 1, 1));
    c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
  }
  // Must come before the creature leaves its area, since the items fall where it stands.
  vortan::DropInventory(*c, false, false);
  // Its portrait position is freed for the slot's next character.
  if (g->GetCharacterSlotId(slot) == id) g->ClearPortraitSlot(slot);
  if (c->m_pArea != nullptr) c->RemoveFromArea();
  // The object is freed only if the registry still held it under this id, and after the area has
  // let go of it.
  if (CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete c;
}

void CScreenMultiPlayer::OnPortraitButtonClick(int32_t slot) {
  CMerGame* g = Game();
  if (g == nullptr || !PortraitClickable(slot)) return;
  // The slot and the Lua id are both set before the menu is pushed, so the character menu opens on
  // the right member.
  m_nCharacterSlot = slot;
  const int32_t id = g->GetCharacterSlotId(slot);
  if (lua_State* L = vortan::LuaState()) {
    lua_pushinteger(L, id);
    lua_setglobal(L, "currentID");
  }
  PushMenuByName("CHARACTER");
}

// Without data, the members already in the portrait slots are announced to the session settings;
// with data, its variables, members and totals are brought into the game first and the data is
// emptied at the end. Both ways finish by refreshing the lobby.
void CScreenMultiPlayer::ImportParty(CGameImport* data) {
  CMerGame* g = Game();
  if (g == nullptr) return;
  if (data == nullptr) {
    // The party a new game's file carries is in the slots already.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      // An id of -1 means that the slot holds no one.
      if (g->GetCharacterSlotId(slot) == -1) continue;
      g->m_sessionSettings.ChangeCharacterSlot(slot, 11, true, true);
    }
    UpdateLobby();
    return;
  }
  data->ImportVariables(*g, vortan::EngineMode() != 1);
  for (size_t i = 0; i < data->m_partyRecords.size(); ++i) {
    const int32_t id = data->JoinPartyMember(*g, int32_t(i));
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    // Scripts find the member by its name.
    CGameVariable named;
    // Names are cut to their first 32 characters, so a longer one is stored shortened.
    named.SetName(std::string_view(c->GetNameText().GetString()).substr(0, 32));
    named.m_intValue = id;
    if (!named.IsFree()) g->m_removedCreatures.SetVariable(named);
    // Joining returns an id and not a slot, so the member's slot is found by searching for that
    // id.
    for (int32_t slot = 0; slot < kSlots; ++slot)
      if (g->GetCharacterSlotId(slot) == id) g->m_sessionSettings.ChangeCharacterSlot(slot, 11, true, true);
  }
  // Runs once all the members have joined, and before Clear empties the data it reads.
  data->ApplyPartyTotals(*g);
  g->RebuildPartyList();
  data->Clear();
  UpdateLobby();
}
