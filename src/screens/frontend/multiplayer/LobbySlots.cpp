// The lobby's slot view: slot texts, the button rules, the `multiplayer` table and the Lua mirror of players, characters and session data.
#include <lua.hpp>

#include <cstdio>
#include <string>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/SessionSettings.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// Every text reference here is turned into text at the moment it is shown, either by Text or by
// GetStrrefText, so no translated string is kept in these constants.
constexpr uint32_t kStrNoCharacterFound = 0xF003CD;
constexpr uint32_t kStrCharacterComing = 0xF0044B;
constexpr uint32_t kStrBeingCreated = 0xF003A5;
constexpr uint32_t kStrEmptySlot = 0xF00460;
constexpr uint32_t kStrAwaitingSettings = 0xF004D1;
constexpr uint32_t kStrArbitrationOff = 0xF004D2;
// Bit tested in the flags word of the creature header. NameClickable needs it set before the name
// of a slot that already holds a creature can be clicked.
constexpr uint32_t kCreatureFlagEditable = 0x800;
// Byte offset from the start of the game file. Four bytes are read there, so a file must hold at
// least 0x78 (120) bytes to yield a value.
constexpr size_t kChapterHeaderOffset = 0x74;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }
// The game registered with the services wins over the one in the screen links. Both can be null,
// so callers test the result.
CMerGame* Game() {
  CMerGame* g = vortan::CurrentGameServices().game;
  return g != nullptr ? g : Links().game;
}
// An inactive session is reported as null, so one null test covers both "no session" and "a
// session that has ended".
CMultiplayerSession* Session() {
  CMultiplayerSession* s = vortan::CurrentGameServices().session;
  return s != nullptr && s->m_bSessionActive ? s : nullptr;
}
// Points into the game object itself, so changes made through it take effect directly, and it is
// null exactly when Game() is.
CSessionSettings* Settings() {
  CMerGame* g = Game();
  return g != nullptr ? &g->m_sessionSettings : nullptr;
}
bool InSlots(int32_t slot) { return slot >= 0 && slot < CScreenMultiPlayer::kSlots; }

// Null has several causes: no game, a slot out of range, a slot id of -1, or an id that resolves
// to no creature. Callers that must tell an empty slot from a missing creature look at the slot
// status as well.
CGameSprite* SlotCreature(int32_t slot) {
  CMerGame* g = Game();
  if (g == nullptr || !InSlots(slot)) return nullptr;
  const int32_t id = g->GetCharacterSlotId(slot);
  return id == -1 ? nullptr : vortan::ResolveCreature(id);
}

// Building a std::string from a null pointer is undefined, so a text without a buffer becomes the
// empty string.
std::string Text(uint32_t strref) {
  const CString t = GetStrrefText(strref);
  return t.GetString() != nullptr ? t.GetString() : "";
}

// Expects the target table on top of the Lua stack. Once the value is pushed the table sits at -2,
// and lua_setfield pops the value again, so the stack ends as it began.
void PushText(lua_State* L, const char* key, const std::string& value) {
  lua_pushstring(L, value.c_str());
  lua_setfield(L, -2, key);
}
void PushBool(lua_State* L, const char* key, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  lua_setfield(L, -2, key);
}

// A Lua text literal of any bytes (the names come from other machines).
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    char esc[8];
    // Quotes, backslashes, control bytes and everything from 0x7F up become a three-digit decimal
    // escape; a quote turns into \034. The fixed width matters: a newline followed by the
    // character 5 gives \0105, whereas \105 would be read as one byte.
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7F) {
      std::snprintf(esc, sizeof esc, "\\%03u", unsigned(c));
      out += esc;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace

CScreenMultiPlayer::CScreenMultiPlayer() = default;

// Runs a statement in the shared Lua state and logs a failure instead of passing it on. A plain
// call is guarded by its own function name: clearPlayerSlot(1, false) runs as "if clearPlayerSlot
// then clearPlayerSlot(1, false) end".
void CScreenMultiPlayer::RunLua(const std::string& statement) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  // Menu data without one of the mirror's functions just skips that part.
  const size_t open = statement.find('(');
  const std::string fn = open == std::string::npos ? std::string() : statement.substr(0, open);
  // Only a bare global name can be tested this way. With a dotted name the test could itself fail
  // on a nil table, and text with a space before the bracket may be an assignment, so such
  // statements run as they are.
  const bool plainCall = !fn.empty() && fn.find_first_of(" .:'\"") == std::string::npos;
  const std::string code = plainCall ? "if " + fn + " then " + statement + " end" : statement;
  if (luaL_dostring(L, code.c_str()) != LUA_OK)
    vortan::LogWarn("multiplayer lobby: %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "Lua error");
  // Drops the error message and any results, so repeated calls every step do not grow the stack.
  lua_settop(L, top);
}

void CScreenMultiPlayer::SetLuaNumber(const char* name, double value) {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushnumber(L, value);
    lua_setglobal(L, name);
  }
}

// Lua turns a null pointer into nil, so callers that need the global to remain a string pass ""
// instead.
void CScreenMultiPlayer::SetLuaText(const char* name, const char* value) {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushstring(L, value);
    lua_setglobal(L, name);
  }
}

// The slot texts and the multiplayer table are refreshed before the menu is pushed, so the menu
// opens on current data.
void CScreenMultiPlayer::OnActivate() {
  UpdateLobby();
  if (CGameCursor* cursor = Links().cursor) cursor->SetCursor(0, false, -1);
  if (m_nMode == 1) vortan::GetAppHost().CheckInterfaceSong();
  PushMenuByName("MULTIPLAYER");
  if (GetOptionInt("Multiplayer", "Enable Chat Menu", 1) != 0) RunLua("Meridian_SetOverlay('MP_CHAT_OVERLAY')");
  m_bGameFileRequested = 0;
}

// Resetting the mode to 0 makes the ready, name, done and modify rules refuse, because each of
// them asks for mode 1 or 2. The notices are then posted with 0, which leaves the recorded
// arbitration state alone.
void CScreenMultiPlayer::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  for (const char* menu : {"MULTIPLAYER", "MP_PERMISSIONS", "MP_OPTIONS", "MP_PICKPLAYER", "MP_MODIFYCHARACTER",
                           "MP_ERRORONE", "MP_ERRORTWO", "CHARACTER"})
    PopMenuByName(menu);
  m_nMode = 0;
  PostSessionNotices(0);
}

void CScreenMultiPlayer::SetHandOver(const CString& text, int32_t /*value*/) {
  SetLuaText("mpChatEdit", text.GetString() != nullptr ? text.GetString() : "");
}

void CScreenMultiPlayer::ClearChatEdit() { SetLuaText("mpChatEdit", ""); }

// A non-zero argument also records the arbitration state and reports it when it is off.
// UpdateLogic compares against that record, so a state that is already on at this point is not
// announced as a change on the next step.
void CScreenMultiPlayer::PostSessionNotices(int32_t bImport) {
  m_nLastNoticeKind = bImport;
  CSessionSettings* settings = Settings();
  if (settings == nullptr) return;
  CScreenWorld* world = Links().world;
  if (settings->m_bAwaitingSettings && world != nullptr)
    world->DisplayText(CString(), GetStrrefText(kStrAwaitingSettings));
  if (bImport != 0) {
    m_bLastArbitration = settings->m_nArbitrationState;
    if (settings->m_nArbitrationState == 0 && world != nullptr)
      world->DisplayText(CString(), GetStrrefText(kStrArbitrationOff));
  }
}

// ---- the button rules ----

bool CScreenMultiPlayer::SlotHasCharacter(int32_t slot) const {
  // Status 1 alone is not enough, since the slot can be marked as taken before its creature can be
  // resolved on this machine.
  const CSessionSettings* s = Settings();
  return s != nullptr && InSlots(slot) && s->GetCharacterSlotStatus(slot) == 1 && SlotCreature(slot) != nullptr;
}

bool CScreenMultiPlayer::IsLocalSlot(int32_t slot) const {
  const CMultiplayerSession* session = Session();
  // A local player id of 0 is refused, because otherwise a slot whose owner is 0 would count as
  // belonging to this machine.
  const CSessionSettings* s = Settings();
  return session != nullptr && s != nullptr && InSlots(slot) &&
         s->GetCharacterSlotOwner(slot) == session->m_nLocalPlayerId && session->m_nLocalPlayerId != 0;
}

bool CScreenMultiPlayer::MayAssign() const {
  const CMultiplayerSession* session = Session();
  const CMerGame* g = Game();
  if (session == nullptr || g == nullptr) return false;
  return session->m_bHosting != 0 || g->m_permissions.Has(6);
}

// Missing settings count as a closed lobby here and as still awaited in SettingsAwaited, so both
// helpers lead the button rules to refuse when there is no game.
bool CScreenMultiPlayer::LobbyOpen() const {
  const CSessionSettings* s = Settings();
  return s != nullptr && s->m_nArbitrationState != 0;
}

bool CScreenMultiPlayer::SettingsAwaited() const {
  const CSessionSettings* s = Settings();
  return s == nullptr || s->m_bAwaitingSettings != 0;
}

bool CScreenMultiPlayer::ReadyClickable(int32_t slot) const {
  return m_nMode == 1 && SlotHasCharacter(slot) && LobbyOpen() && !SettingsAwaited() && IsLocalSlot(slot);
}

// Slot 0 cannot be reassigned. In mode 2 only occupied slots qualify; otherwise slots with status
// 0 do too, while a slot with status 2 is refused in both cases.
bool CScreenMultiPlayer::ControlledClickable(int32_t slot) const {
  if (slot == 0 || !InSlots(slot) || !LobbyOpen() || !MayAssign()) return false;
  if (m_nMode == 2) return SlotHasCharacter(slot);
  // Settings() can be used without a test here because LobbyOpen has already returned false when
  // there are no settings.
  return SlotHasCharacter(slot) || Settings()->GetCharacterSlotStatus(slot) == 0;
}

bool CScreenMultiPlayer::NameClickable(int32_t slot) const {
  const CSessionSettings* s = Settings();
  if (m_nMode != 1 || s == nullptr || !InSlots(slot)) return false;
  // A slot state other than 0 is what the Lua table shows as ready, so a player has to take the
  // ready mark back before the name can be clicked.
  if (s->GetCharacterSlotState(slot) != 0 || !LobbyOpen() || !IsLocalSlot(slot)) return false;
  CGameSprite* c = SlotCreature(slot);
  const int32_t status = s->GetCharacterSlotStatus(slot);
  // After this test a null creature can only mean a slot that is neither taken nor being filled,
  // which is why the last line accepts it.
  if (status == 2 || (status == 1 && c == nullptr)) return false;
  return c == nullptr || (c->m_baseStats.U32(CCreatureFileHeader::kFlags) & kCreatureFlagEditable) != 0;
}

// Ownership is not asked for, so the portrait of another player's character is clickable as well.
bool CScreenMultiPlayer::PortraitClickable(int32_t slot) const {
  return !SettingsAwaited() && SlotHasCharacter(slot) && LobbyOpen();
}

bool CScreenMultiPlayer::ModifyButtonClickable() const {
  const CMultiplayerSession* session = Session();
  const CMerGame* g = Game();
  if (session == nullptr || g == nullptr || SettingsAwaited()) return false;
  return (session->m_bHosting != 0 || g->m_permissions.Has(7)) && m_nMode == 2 && LobbyOpen();
}

// Feeds the donebuttonclickable field of the table, while OnMainDoneButtonClick asks
// IsDoneButtonClickable. Two ready characters with portraits and four slots of status 0 give true;
// one unready character, or one slot with status 2, gives false.
bool CScreenMultiPlayer::DoneButtonClickable() const {
  const CSessionSettings* s = Settings();
  if (s == nullptr || Session() == nullptr || SettingsAwaited() || !LobbyOpen() || m_nMode != 1) return false;
  if (Session()->m_bHosting == 0) return false;
  bool any = false;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const int32_t status = s->GetCharacterSlotStatus(slot);
    if (status == 2) return false;
    if (status != 1) continue;
    CGameSprite* c = SlotCreature(slot);
    if (c == nullptr || s->GetCharacterSlotState(slot) == 0) return false;
    // A character without its portrait cannot be shown on the other machines.
    if (c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall).IsEmpty()) return false;
    any = true;
  }
  // With no occupied slot at all the loop finds nothing to object to, so this flag is what refuses
  // an empty party.
  return any;
}

// ---- the slot view ----

void CScreenMultiPlayer::UpdateSlotTexts(int32_t slot) {
  const CSessionSettings* s = Settings();
  if (s == nullptr || !InSlots(slot) || !LobbyOpen()) return;
  // Cleared before the status is looked at, so none of the paths below can leave the portrait of
  // an earlier character beside a new text.
  m_szCharacterPortrait[slot].clear();
  const int32_t status = s->GetCharacterSlotStatus(slot);
  CMerGame* g = Game();
  const int32_t id = g != nullptr ? g->GetCharacterSlotId(slot) : -1;
  // Status 1 has three outcomes: a creature gives its name and portrait, an id that resolves to
  // nothing gives the "not found" text, and an id of -1 gives the "coming" text.
  if (status == 1 && id != -1) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) {
      m_szCharacterName[slot] = Text(kStrNoCharacterFound);
      return;
    }
    const CString& name = c->GetNameText();
    m_szCharacterName[slot] = name.GetString() != nullptr ? name.GetString() : "";
    const CString portrait = c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall);
    m_szCharacterPortrait[slot] = portrait.GetString() != nullptr ? portrait.GetString() : "";
  } else if (status == 1) {
    m_szCharacterName[slot] = Text(kStrCharacterComing);
  } else if (status == 2) {
    m_szCharacterName[slot] = Text(kStrBeingCreated);
  } else {
    m_szCharacterName[slot] = Text(kStrEmptySlot);
  }
}

// The order matters: the texts are renewed first because BuildLuaTable copies them. In between,
// this player is reported as loaded once every slot with status 1 has a creature here.
void CScreenMultiPlayer::UpdateLobby() {
  ++m_nRefreshes;
  CSessionSettings* s = Settings();
  CMultiplayerSession* session = Session();
  if (s != nullptr && !SettingsAwaited()) {
    bool complete = true;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      UpdateSlotTexts(slot);
      if (s->GetCharacterSlotStatus(slot) == 1 && SlotCreature(slot) == nullptr) complete = false;
    }
    // A list nobody keeps yet counts everyone as loaded, so this player
    // is not on it: the entry starts it.
    if (complete && session != nullptr && session->m_nLocalPlayerId != 0 &&
        (!s->m_bLoadedListKept || !s->IsPlayerLoaded(session->m_nLocalPlayerId)))
      s->SetPlayerLoaded(session->m_nLocalPlayerId, true, true);
  }
  // Built even without settings, so scripts find a table whose flags then read false.
  BuildLuaTable();
}

// Assembles the whole tree on the stack and assigns the global last, so a script never sees a
// half-filled table. Each nested table is popped by the call that stores it in its parent.
void CScreenMultiPlayer::BuildLuaTable() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const CSessionSettings* s = Settings();
  CMultiplayerSession* session = Session();
  lua_newtable(L);
  lua_newtable(L);  // player: the occupied slots in order, no holes
  int index = 1;
  // The list position is counted apart from the player slot: players in slots 0 and 3 become
  // entries 1 and 2, while their permissions are still read with slots 0 and 3.
  for (int32_t p = 0; session != nullptr && p < kSlots; ++p) {
    const int32_t id = session->GetPlayerId(p);
    if (id == 0) continue;
    lua_newtable(L);
    PushText(L, "name", session->GetPlayerName(p));
    lua_newtable(L);
    // The keys start at 0, unlike the lists around them, so a script uses the same number as
    // GetPermission.
    for (int32_t n = 0; n < CSessionSettings::kPermissionKinds; ++n) {
      lua_pushboolean(L, s != nullptr && s->GetPermission(p, n) ? 1 : 0);
      lua_rawseti(L, -2, n);
    }
    lua_setfield(L, -2, "permissions");
    lua_rawseti(L, -2, index++);
  }
  lua_setfield(L, -2, "player");
  lua_newtable(L);  // character: index = slot + 1
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    lua_newtable(L);
    PushText(L, "name", m_szCharacterName[slot]);
    PushBool(L, "nameclickable", NameClickable(slot));
    PushBool(L, "ready", s != nullptr && s->GetCharacterSlotState(slot) != 0);
    PushBool(L, "readyclickable", ReadyClickable(slot));
    PushText(L, "portrait", m_szCharacterPortrait[slot]);
    PushBool(L, "portraitclickable", PortraitClickable(slot));
    std::string owner;
    if (session != nullptr && s != nullptr) {
      const int32_t ownerSlot = session->FindPlayerSlot(s->GetCharacterSlotOwner(slot), false);
      if (ownerSlot >= 0) owner = session->GetPlayerName(ownerSlot);
    }
    PushText(L, "controlled", owner);
    PushBool(L, "controlledclickable", ControlledClickable(slot));
    lua_rawseti(L, -2, slot + 1);
  }
  lua_setfield(L, -2, "character");
  PushBool(L, "donebuttonclickable", DoneButtonClickable());
  PushBool(L, "modifybuttonclickable", ModifyButtonClickable());
  PushBool(L, "listentojoin", s != nullptr && s->m_bListenToJoin != 0);
  PushBool(L, "allowreformparty", s != nullptr && s->m_bAllowReformParty != 0);
  const int32_t mode = s != nullptr ? s->m_nImportCharacter : 0;
  // Setting 7 becomes 0, 3 becomes 1 and 1 becomes 2; any other value, including the 0 used when
  // there are no settings, becomes -1.
  lua_pushinteger(L, mode == 7 ? 0 : mode == 3 ? 1 : mode == 1 ? 2 : -1);
  lua_setfield(L, -2, "importsetting");
  lua_setglobal(L, "multiplayer");
}

// A second mirror beside the multiplayer table: it calls the menu's own update functions, slot by
// slot, and RunLua skips those the menu does not define. Slots are sent counted from 1, so 0 is
// free to mean "no player".
void CScreenMultiPlayer::UpdateLuaSlots() {
  CMultiplayerSession* session = Session();
  const CSessionSettings* s = Settings();
  if (vortan::LuaState() == nullptr) return;
  const int32_t localSlot = session != nullptr ? session->FindPlayerSlot(session->m_nLocalPlayerId, false) : -1;
  SetLuaNumber("multiplayerLocalPlayerID", localSlot >= 0 ? localSlot + 1 : 0);
  char call[96];
  for (int32_t p = 0; p < kSlots; ++p) {
    const int32_t id = session != nullptr ? session->GetPlayerId(p) : 0;
    if (id == 0) {
      std::snprintf(call, sizeof call, "clearPlayerSlot(%d, false)", p + 1);
      RunLua(call);
      continue;
    }
    std::snprintf(call, sizeof call, "updateMultiplayerPlayerSlot(%d, \"id\", %d)", p + 1, id);
    RunLua(call);
    std::snprintf(call, sizeof call, "updateMultiplayerPlayerSlot(%d, \"name\", ", p + 1);
    // The name is joined on outside the fixed buffer because its length is not known here, and it
    // is quoted so that its bytes cannot end the Lua text early.
    RunLua(call + Quoted(session->GetPlayerName(p)) + ")");
  }
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const std::string n = std::to_string(slot + 1);
    CGameSprite* c = SlotCreature(slot);
    if (c != nullptr) {
      const CString& name = c->GetNameText();
      const CString portrait = c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall);
      RunLua("updateMultiplayerCharacterSlot(" + n + ", \"name\", " +
             Quoted(name.GetString() != nullptr ? name.GetString() : "") + ")");
      RunLua("updateMultiplayerCharacterSlot(" + n + ", \"portrait\", " +
             Quoted(portrait.GetString() != nullptr ? portrait.GetString() : "") + ")");
    } else {
      RunLua("clearCharacterSlot(" + n + ", false)");
    }
    const bool ready = s != nullptr && s->GetCharacterSlotState(slot) != 0;
    const bool inProgress = s != nullptr && s->GetCharacterSlotStatus(slot) == 2;
    int32_t owner = 0;
    // Local slot 2 is sent as 3, and the 0 set above stays when there is no session or no
    // settings.
    if (session != nullptr && s != nullptr) owner = session->FindPlayerSlot(s->GetCharacterSlotOwner(slot), false) + 1;
    RunLua("updateMultiplayerCharacterSlot(" + n + ", \"ready\", " + (ready ? "true" : "false") + ")");
    RunLua("updateMultiplayerCharacterSlot(" + n + ", \"inprogress\", " + (inProgress ? "true" : "false") + ")");
    RunLua("updateMultiplayerCharacterSlot(" + n + ", \"player\", " + std::to_string(owner) + ")");
  }
  UpdateSessionData();
}

// ---- the session data ----

std::optional<int32_t> CScreenMultiPlayer::ReadGameFileChapterHeader(const uint8_t* data, size_t size) {
  vortan::ByteReader r(data, size);
  int32_t value = 0;
  if (!r.skip(kChapterHeaderOffset) || !r.i32le(value)) return std::nullopt;
  return value;
}

// A failed read clears the request mark, while a good one leaves it set. Null data fails without a
// warning, since there was no file whose length could be reported.
std::optional<int32_t> CScreenMultiPlayer::TakeGameFileHeader(const uint8_t* data, size_t size) {
  std::optional<int32_t> value = ReadGameFileChapterHeader(data, size);
  if (!value) {
    if (data != nullptr) vortan::LogWarn("multiplayer lobby: the game file is too short for its header (%zu bytes)", size);
    m_bGameFileRequested = 0;
  }
  return value;
}

// Chapter and difficulty come from the game's variables, and a missing game or variable leaves
// them at 0.
void CScreenMultiPlayer::UpdateSessionData() {
  CMultiplayerSession* session = Session();
  CMerGame* g = Game();
  const std::string name = session != nullptr ? session->m_sSessionName : std::string();
  int32_t chapter = 0;
  if (g != nullptr) {
    if (CGameVariable* v = g->m_variables.FindVariable("CHAPTER")) chapter = v->m_intValue;
  }
  int32_t difficulty = 0;
  if (g != nullptr) {
    if (CGameVariable* v = g->m_variables.FindVariable("GameDifficulty")) difficulty = v->m_intValue;
  }
  // Set before the call below, so a chapterText function that reads this global sees the new
  // chapter.
  SetLuaNumber("chapter", chapter);
  // RunLua takes its guard name from the text before the first bracket, so brackets in the session
  // name do no harm. The "and/or" form passes an empty text when the menu has no chapterText.
  RunLua("updateMultiplayerSessionData(" + Quoted(name) + ", \"\", chapterText and chapterText() or \"\", \"\", " +
         std::to_string(difficulty) + ")");
}
