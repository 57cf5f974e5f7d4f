// The multiplayer lobby: its `multiplayer` table and Lua mirror, the button rules, the header read, and the menus' actions on the session settings.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/CreatureFile.h"
#include "framework/core/Options.h"
#include "game/FeedbackMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ingame/world/WorldTestSupport.h"

namespace vortan::testing {
namespace {

// A host's lobby (player 1 "Hostia", slot 0) with Cleo (2) in slot 2 and
// slot 1 empty; `Character` puts a party member into a character slot.
struct Lobby : WorldFixture {
  Lobby() {
    Seat(1);
    lobby.m_nMode = 1;
    Lua("function clearPlayerSlot(n) log = log .. 'P' .. n .. ';' end\n"
        "function updateMultiplayerPlayerSlot(n, k, v) log = log .. 'p' .. n .. k .. '=' .. tostring(v) .. ';' end\n"
        "function clearCharacterSlot(n) log = log .. 'C' .. n .. ';' end\n"
        "function updateMultiplayerCharacterSlot(n, k, v) log = log .. 'c' .. n .. k .. '=' .. tostring(v) .. ';' end\n"
        "function updateMultiplayerSessionData(...) log = log .. 'session;' end\nlog = ''");
  }
  ~Lobby() {
    game->m_selectionGroup.RemoveAll();
    RemoveOption("Game Options", "Over Confirm Everything");
    RemoveOption("Multiplayer", "Default Permissions");
    RemoveOption("Multiplayer", "Pausing Dialog");
    RemoveOption("Multiplayer", "Import Character");
  }
  // role 1 host, 2 client; the same three slots either way.
  void Seat(int role) {
    SetRole(role);
    session.players = {{1, "Hostia"}, {0, ""}, {2, "Cleo"}};
    session.m_slots[0] = {"Hostia", 1, 1, 1};
    session.m_slots[2] = {"Cleo", 2, 1, 1};
    session.m_nHostSlot = 0;
  }
  StubCreature* Character(int16_t slot, const char* portrait = "PORT") {
    StubCreature* c = b.Creature(100 + 10 * slot, 100);
    uint8_t* field = c->m_baseStats.m_bytes + (CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset);
    std::memset(field, 0, 8);
    std::memcpy(field, portrait, std::strlen(portrait));
    EXPECT_TRUE(game->AddCharacterToParty(c->m_id, slot));
    game->m_sessionSettings.m_characterSlotStatus[slot] = 1;
    return c;
  }
  void Lua(const std::string& code) {
    lua_State* L = LuaState();
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
  }
  std::string LuaText(const std::string& expr) {
    lua_State* L = LuaState();
    if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) != LUA_OK) return "(error)";
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  CSessionSettings& S() { return game->m_sessionSettings; }
  AreaBuilder b;
  CScreenMultiPlayer lobby;
};

TEST(ScreenLobby, ThePlayerListHasNoHolesAndPermissionsUseKeysZeroToSeven) {
  Lobby f;
  f.S().m_slotPermissions[2].Set(4, false);
  f.lobby.UpdateLobby();
  EXPECT_EQ(f.LuaText("#multiplayer.player"), "2");
  EXPECT_EQ(f.LuaText("multiplayer.player[2].name"), "Cleo");
  EXPECT_EQ(f.LuaText("multiplayer.player[2].permissions[0]"), "false");  // slot 2 starts with 7 only
  EXPECT_EQ(f.LuaText("multiplayer.player[2].permissions[7]"), "true");
  EXPECT_EQ(f.LuaText("multiplayer.player[2].permissions[8]"), "nil");
  EXPECT_EQ(f.LuaText("multiplayer.player[1].permissions[0]"), "true");
  // The mirror clears the hole and fills both sides of it.
  f.lobby.UpdateLuaSlots();
  const std::string log = f.LuaText("log");
  EXPECT_NE(log.find("p1name=Hostia;"), std::string::npos) << log;
  EXPECT_NE(log.find("P2;"), std::string::npos) << log;
  EXPECT_NE(log.find("p3id=2;p3name=Cleo;"), std::string::npos) << log;
  EXPECT_EQ(f.LuaText("multiplayerLocalPlayerID"), "1");
}

TEST(ScreenLobby, APlayerNameFromAnotherMachineStaysText) {
  Lobby f;
  f.session.m_slots[2].name = f.session.players[2].name = "x\") os.exit(3) --\n\\";
  f.lobby.UpdateLuaSlots();
  EXPECT_NE(f.LuaText("log").find("p3name=x\") os.exit(3) --\n\\;"), std::string::npos);
}

TEST(ScreenLobby, SlotTextsAndButtonRules) {
  Lobby f;
  f.Character(0);
  f.S().m_characterSlotStatus[1] = 1;  // its character has not arrived
  f.S().m_characterSlotStatus[3] = 2;
  for (int32_t s = 0; s < 6; ++s) f.S().m_characterSlotOwner[s] = 1;
  f.lobby.UpdateLobby();
  EXPECT_EQ(f.lobby.m_szCharacterName[1], GetStrrefText(0xF0044B).GetString());
  EXPECT_EQ(f.lobby.m_szCharacterPortrait[0], "PORT");
  // The missing character keeps the host off the settled list.
  EXPECT_FALSE(f.S().m_bLoadedListKept && f.S().IsPlayerLoaded(1));
  EXPECT_FALSE(f.lobby.ReadyClickable(1));
  EXPECT_FALSE(f.lobby.NameClickable(1));
  EXPECT_TRUE(f.lobby.ReadyClickable(0));
  EXPECT_FALSE(f.lobby.NameClickable(3));
  // Slot 0 is never given away; an empty slot may be in the pre-game lobby.
  EXPECT_FALSE(f.lobby.ControlledClickable(0));
  EXPECT_TRUE(f.lobby.ControlledClickable(4));
  EXPECT_EQ(f.LuaText("multiplayer.character[1].controlledclickable"), "false");
  EXPECT_EQ(f.LuaText("multiplayer.character[5].controlledclickable"), "true");
  EXPECT_EQ(f.LuaText("multiplayer.character[1].controlled"), "Hostia");
  f.lobby.m_nMode = 2;
  EXPECT_FALSE(f.lobby.ControlledClickable(4));
  EXPECT_FALSE(f.lobby.ReadyClickable(0));
  // A client without permission 6 may not assign.
  f.Seat(2);
  f.game->m_permissions.Set(6, false);
  f.lobby.m_nMode = 1;
  EXPECT_FALSE(f.lobby.ControlledClickable(4));
  f.game->m_permissions.Set(6, true);
  EXPECT_TRUE(f.lobby.ControlledClickable(4));
  // With the arbitration off the lobby is closed.
  f.S().m_nArbitrationState = 0;
  EXPECT_FALSE(f.lobby.ControlledClickable(4));
}

// A complete lobby settles its player; on a host whose list nobody kept
// yet, the players already here stay loaded (their packets get through).
TEST(ScreenLobby, ACompleteLobbySettlesItsPlayerAndKeepsTheOthersLoaded) {
  Lobby f;
  f.Character(0);
  ASSERT_FALSE(f.S().m_bLoadedListKept);
  f.lobby.UpdateLobby();
  EXPECT_TRUE(f.S().m_bLoadedListKept);
  EXPECT_TRUE(f.S().IsPlayerLoaded(1));
  EXPECT_TRUE(f.S().IsPlayerLoaded(2));
  // Taken off later (a new join's request), the next refresh of the other
  // player's lobby does not put it back; only its own refresh would.
  f.S().SetPlayerLoaded(2, false, true);
  f.lobby.UpdateLobby();
  EXPECT_FALSE(f.S().IsPlayerLoaded(2));
  EXPECT_TRUE(f.S().IsPlayerLoaded(1));
}

TEST(ScreenLobby, AnEmptySmallPortraitKeepsTheStartOff) {
  Lobby f;
  f.Character(0, "");
  f.S().m_characterSlotReady[0] = 1;
  EXPECT_FALSE(f.lobby.DoneButtonClickable());
  f.Character(1, "PORT");
  f.S().m_characterSlotReady[1] = 1;
  f.game->ClearPortraitSlot(0);
  f.S().m_characterSlotStatus[0] = 0;
  EXPECT_TRUE(f.lobby.DoneButtonClickable());
  f.S().m_characterSlotReady[1] = 0;
  EXPECT_FALSE(f.lobby.DoneButtonClickable());
}

TEST(ScreenLobby, EveryTenthLogicStepSkipsTheRefresh) {
  Lobby f;
  // The application's counter is 0 without an application: a tenth step.
  f.lobby.UpdateLogic();
  EXPECT_EQ(f.lobby.m_nRefreshes, 0u);
}

TEST(ScreenLobby, ImportSettingTableAndItsMirror) {
  const struct {
    int32_t n, mode, shown;
  } cases[] = {{0, 7, 0}, {1, 3, 1}, {2, 1, 2}, {5, 5, -1}};
  for (const auto& c : cases) {
    Lobby f;
    f.lobby.SetImportSetting(c.n);
    EXPECT_EQ(f.S().m_nImportCharacter, c.mode) << c.n;
    f.lobby.UpdateLobby();
    EXPECT_EQ(f.LuaText("multiplayer.importsetting"), std::to_string(c.shown)) << c.n;
  }
}

TEST(ScreenLobby, GameFileHeaderIsReadWithinItsBounds) {
  std::vector<uint8_t> file(0x78, 0);
  file[0x74] = 3;
  file[0x77] = 0x80;
  EXPECT_EQ(CScreenMultiPlayer::ReadGameFileChapterHeader(file.data(), file.size()), int32_t(0x80000003u));
  EXPECT_FALSE(CScreenMultiPlayer::ReadGameFileChapterHeader(file.data(), 0x77));
  EXPECT_FALSE(CScreenMultiPlayer::ReadGameFileChapterHeader(nullptr, 0x100));
  CScreenMultiPlayer lobby;
  lobby.m_bGameFileRequested = 1;
  EXPECT_TRUE(lobby.TakeGameFileHeader(file.data(), file.size()));
  EXPECT_EQ(lobby.m_bGameFileRequested, 1);
  EXPECT_FALSE(lobby.TakeGameFileHeader(file.data(), 10));
  EXPECT_EQ(lobby.m_bGameFileRequested, 0);  // asked for again
}

TEST(ScreenLobby, PermissionClicksNeedAPlayerAndTheHostOrALeader) {
  Lobby f;
  f.game->m_permissions.Set(6, false);  // the host needs no leader permission
  f.lobby.OnPermissionButtonClick(1, 0);  // empty player slot
  EXPECT_FALSE(f.S().m_slotPermissions[1].m_granted[0] && f.S().m_slotPermissions[1].m_granted[1]);
  f.lobby.OnPermissionButtonClick(2, 0);
  EXPECT_TRUE(f.S().m_slotPermissions[2].m_granted[0]);
  f.lobby.OnPermissionButtonClick(2, 0);
  EXPECT_FALSE(f.S().m_slotPermissions[2].m_granted[0]);
  // A client without permission 6 sends nothing.
  f.Seat(2);
  f.game->m_permissions.Set(6, false);
  const size_t before = f.handler.m_sent.size();
  f.lobby.OnPermissionButtonClick(0, 3);
  f.lobby.m_nKickPlayer = 0;
  f.lobby.KickPlayer();
  EXPECT_EQ(f.handler.m_sent.size(), before);
}

TEST(ScreenLobby, KickAndLogoutAskFirstOnlyWithConfirmationOn) {
  Lobby f;
  SetOptionString("Game Options", "Over Confirm Everything", "1");
  f.lobby.OnKickPlayerButtonClick(2);
  EXPECT_EQ(f.menus.stack, std::vector<std::string>{"MP_ERRORTWO"});
  EXPECT_EQ(f.LuaText("mpErrorState"), "3");
  EXPECT_EQ(f.LuaText("mpErrorText"), std::to_string(0xF00397));
  f.lobby.OnLogoutButtonClick();
  EXPECT_EQ(f.LuaText("mpErrorState"), "4");
  EXPECT_EQ(f.LuaText("mpErrorText"), std::to_string(0xF00399));
  EXPECT_TRUE(f.session.m_bSessionActive);
  f.menus.stack.clear();
  SetOptionString("Game Options", "Over Confirm Everything", "0");
  f.lobby.OnLogoutButtonClick();
  EXPECT_TRUE(f.menus.stack.empty());
  EXPECT_FALSE(f.session.m_bSessionActive);
}

TEST(ScreenLobby, ReadyOnlyForOnesOwnSlotWithACharacter) {
  Lobby f;
  f.Character(0);
  f.Character(1);
  f.S().m_characterSlotOwner[0] = 1;
  f.S().m_characterSlotOwner[1] = 2;
  f.lobby.OnReadyButtonClick(1);
  EXPECT_EQ(f.S().m_characterSlotReady[1], 0);
  f.lobby.OnReadyButtonClick(2);  // no character
  EXPECT_EQ(f.S().m_characterSlotReady[2], 0);
  f.lobby.OnReadyButtonClick(0);
  EXPECT_EQ(f.S().m_characterSlotReady[0], 1);
  f.lobby.OnReadyButtonClick(0);
  EXPECT_EQ(f.S().m_characterSlotReady[0], 0);
}

// A deleted member takes its gold out of the party's (shown) and leaves the
// registry (and is destroyed); a member without gold posts no gold message.
TEST(ScreenLobby, DeletingSlotZeroResetsTheReputation) {
  for (int16_t slot : {0, 1}) {
    Lobby f;
    if (slot == 1) f.Character(0);  // the party fills its places in order
    StubCreature* c = f.Character(slot);
    const int32_t id = c->m_id;
    ASSERT_EQ(f.game->GetCharacterSlotId(slot), id);
    const uint32_t gold = slot == 0 ? 30 : 0;
    c->m_baseStats.SetU32(CCreatureFileHeader::kGold, gold);
    // The lobby destroys it: the builder lets it go.
    for (auto& owned : f.b.owned)
      if (owned.get() == c) (void)owned.release();
    f.S().m_characterSlotOwner[slot] = 1;
    f.game->m_nReputation = 120;
    f.lobby.m_nModifiedCharacterSlot = slot;
    f.queue.m_queued.clear();
    ASSERT_NE(c->m_pArea, nullptr);
    f.lobby.OnModifyCharacterDelete();
    EXPECT_EQ(f.S().GetCharacterSlotStatus(slot), 0) << slot;
    EXPECT_EQ(f.game->m_nReputation, slot == 0 ? -1 : 120) << slot;
    EXPECT_EQ(f.game->GetCharacterSlotId(slot), -1) << slot;
    EXPECT_EQ(ResolveObject(id), nullptr) << slot;
    int goldMessages = 0;
    for (const auto& m : f.queue.m_queued)
      if (const auto* g = dynamic_cast<const CNetMessagePartyGold*>(m.get())) {
        ++goldMessages;
        EXPECT_EQ(g->m_amount, -int32_t(gold));
        EXPECT_EQ(g->m_bAdd, 1);
        EXPECT_EQ(g->m_bFeedback, 1);
      }
    EXPECT_EQ(goldMessages, gold != 0 ? 1 : 0) << slot;
  }
}

TEST(ScreenLobby, DefaultPermissionsRoundTripThroughTheOptions) {
  Lobby f;
  // The lobby's toggles set the default set (slot 1 has no player).
  f.S().SetPermission(-1, 3, true, true);
  f.S().SetPermission(-1, 7, false, true);
  f.lobby.OnDoneButtonClick();
  char text[16];
  GetOptionString("Multiplayer", "Default Permissions", "", text, sizeof text);
  EXPECT_STREQ(text, "00010000");
  f.S().SetPermission(-1, 3, false, true);
  f.S().SetPermission(-1, 5, true, true);
  f.lobby.OnCancelButtonClick();
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(f.S().GetPermission(-1, n), n == 3) << n;
}

}  // namespace
}  // namespace vortan::testing
