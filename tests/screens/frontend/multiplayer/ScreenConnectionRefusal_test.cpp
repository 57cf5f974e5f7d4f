// The connection screen's refusal popup: its reasons, its line with and without a text, the tokens it leaves.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "framework/core/CTalkTable.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/LuaScope.h"

namespace vortan::testing {
namespace {

struct RefusalFixture {
  RefusalFixture() {
    SetMenuEngine(&menus);
    talk.SetLuaState(LuaState());
    SetApplicationTalkTable(&talk);
  }
  ~RefusalFixture() {
    SetApplicationTalkTable(nullptr);
    SetMenuEngine(nullptr);
  }
  std::string PopupText() {
    lua_getglobal(LuaState(), "TEXT_popup_info");
    const char* text = lua_type(LuaState(), -1) == LUA_TSTRING ? lua_tostring(LuaState(), -1) : nullptr;
    std::string out = text != nullptr ? text : "(not a text)";
    lua_pop(LuaState(), 1);
    return out;
  }
  ScopedLuaState lua;
  RecordingMenus menus;
  CTalkTable talk;  // no file: no reason has a text
  CScreenConnection connection;
};

TEST(ScreenConnectionRefusal, ReasonsOneToFourShowThePopupWithBothValues) {
  for (int32_t reason : {1, 3, 4}) {
    RefusalFixture f;
    f.connection.ShowRefusal(reason, "v2.5.17", "v2.5.18");
    EXPECT_EQ(f.connection.m_nRefusalReason, reason);
    // Without a text the line still names both values.
    EXPECT_EQ(f.connection.m_sRefusalLine, "host v2.5.17, here v2.5.18") << reason;
    EXPECT_EQ(f.PopupText(), "host v2.5.17, here v2.5.18") << reason;
    EXPECT_EQ(f.menus.stack, std::vector<std::string>{"POPUP_INFO"}) << reason;
    // The reason's text (from a talk file) reads the values through these.
    CString host, own;
    EXPECT_TRUE(f.talk.m_tokens.Lookup("SERVERVERSION", host));
    EXPECT_TRUE(f.talk.m_tokens.Lookup("CLIENTVERSION", own));
    EXPECT_STREQ(host.GetString(), "v2.5.17");
    EXPECT_STREQ(own.GetString(), "v2.5.18");
  }
}

// The host refuses while the join waits for its answer: the join ends
// with the refusal, whose popup no failure text of the join or the
// session's loss replaces.
TEST(ScreenConnectionRefusal, ARefusalEndsTheJoinUnderWayAndKeepsItsText) {
  RefusalFixture f;
  f.connection.m_nStartupCountdown = -1;
  f.connection.m_nWantedProvider = 0;
  f.connection.m_bJoinPending = 1;
  f.menus.stack = {"CONNECTION", "CONNECTION_WAITING_FOR_SERVER"};
  f.connection.ShowRefusal(3, "30", "60");
  EXPECT_EQ(f.connection.m_bJoinPending, 0);
  f.connection.Draw();
  f.connection.UpdateLogic();
  EXPECT_EQ(f.PopupText(), "host 30, here 60");
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"CONNECTION", "POPUP_INFO"}));
  EXPECT_EQ(f.menus.Count("push POPUP_INFO"), 1);
  // The session's loss that follows shows the refusal, not the generic
  // message, once more when a switch of screens took the popup away; a
  // later loss is the generic one.
  f.connection.ShowNetworkErrorPopup(1);
  EXPECT_EQ(f.PopupText(), "host 30, here 60");
  EXPECT_EQ(f.menus.Count("push POPUP_INFO"), 1);
  f.menus.stack = {"CONNECTION"};
  f.connection.m_bRefusalShown = 1;
  f.connection.ShowNetworkErrorPopup(1);
  EXPECT_EQ(f.PopupText(), "host 30, here 60");
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"CONNECTION", "POPUP_INFO"}));
  f.connection.ShowNetworkErrorPopup(1);
  EXPECT_EQ(f.PopupText(), "(not a text)");  // the generic text's number
  // A refusal that lost no session is forgotten by the next join.
  f.connection.ShowRefusal(3, "30", "60");
  f.connection.OnJoinGameButtonClick();
  f.connection.ShowNetworkErrorPopup(1);
  EXPECT_EQ(f.PopupText(), "(not a text)");
}

TEST(ScreenConnectionRefusal, OtherReasonsShowNothing) {
  for (int32_t reason : {0, -1, 5}) {
    RefusalFixture f;
    f.connection.ShowRefusal(reason, "30", "60");
    EXPECT_EQ(f.connection.m_nRefusalReason, 0) << reason;
    EXPECT_TRUE(f.menus.stack.empty()) << reason;
    EXPECT_EQ(f.PopupText(), "(not a text)") << reason;
  }
}

}  // namespace
}  // namespace vortan::testing
