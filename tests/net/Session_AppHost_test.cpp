// The session's and the display-text message's calls into the application: made as the application is asked, nothing done without one.
#include <gtest/gtest.h>

#include "framework/core/CTalkTable.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageDisplayText.h"
#include "support/GeneratedTalk.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

TEST(SessionAppHost, LeavingTellsTheApplicationUnlessForcedAndClosingASessionClearsTheOverlay) {
  TestAppHost app;
  CMultiplayerSession session;
  struct Case {
    const char* what;
    void (*call)(CMultiplayerSession&);
    int leavings, clears;
  } cases[] = {
      {"leave", [](CMultiplayerSession& s) { s.Leave(false); }, 1, 1},
      {"forced leave", [](CMultiplayerSession& s) { s.Leave(true); }, 0, 1},
      {"close", [](CMultiplayerSession& s) { s.Close(); }, 0, 1},
      {"close when idle", [](CMultiplayerSession& s) { s.m_bSessionActive = s.m_bHosting = 0; s.Close(); }, 0, 0},
  };
  for (const Case& c : cases) {
    app.sessionLeavings = app.overlayClears = 0;
    session.m_bSessionActive = session.m_bHosting = 1;
    c.call(session);
    EXPECT_EQ(app.sessionLeavings, c.leavings) << c.what;
    EXPECT_EQ(app.overlayClears, c.clears) << c.what;
    EXPECT_EQ(session.m_bSessionActive, 0) << c.what;
    EXPECT_EQ(session.m_bHosting, 0) << c.what;
  }
}

TEST(SessionAppHost, DisplayTextGoesToTheWorldScreenWithItsThirdFlag) {
  CNetMessageDisplayText message("Mira", "At your side.", 0xFF0000, 0x00FF00);
  message.m_flags[2] = 1;
  {
    TestAppHost app;
    message.Run();
    ASSERT_EQ(app.worldText.size(), 1u);
    EXPECT_EQ(app.worldText[0].speaker, "Mira");
    EXPECT_EQ(app.worldText[0].text, "At your side.");
    EXPECT_EQ(app.worldText[0].flag, 1);
  }
  // Without an application the line goes nowhere, and the session's calls
  // do nothing but their own state.
  message.Run();
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.Leave(false);
  session.Close();
  EXPECT_EQ(session.m_bSessionActive, 0);
}

// The strref form shows its line here too: the speaker's name and the
// text from the talk table; no speaker for -1; nothing for a text of -1 or
// one of blanks.
TEST(SessionAppHost, DisplayTextRefShowsTheTalkTablesLinesHere) {
  GeneratedTalk talk({"1::", "1::Mira", "1:: At your side. ", "1::   "});
  ASSERT_TRUE(talk.ok);
  TestAppHost app;
  const struct {
    uint32_t speaker, text;
    const char* shownSpeaker;  // null: nothing shown
  } cases[] = {{1, 2, "Mira"}, {0xFFFFFFFFu, 2, ""}, {1, 0xFFFFFFFFu, nullptr}, {1, 3, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    app.worldText.clear();
    CNetMessageDisplayTextRef(c.speaker, c.text, 0xFF, 0xFF00, 5, 5).Run();
    if (c.shownSpeaker == nullptr) {
      EXPECT_TRUE(app.worldText.empty());
      continue;
    }
    ASSERT_EQ(app.worldText.size(), 1u);
    EXPECT_EQ(app.worldText[0].speaker, c.shownSpeaker);
    EXPECT_EQ(app.worldText[0].text, "At your side.");
  }
}

}  // namespace
}  // namespace vortan::testing
