// The game cursor's pictures by number, its pressed look, the icon cursor, dimming, the tooltip and the tooltip key prefix.
#include <gtest/gtest.h>

#include "framework/core/CTalkTable.h"
#include "framework/resources/ResourceFormats.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/Video.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/MerToolTip.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// A cursor over a video object of the test's own, linked with a game.
struct Cursor {
  Cursor() {
    dimmResetResourceTable();
    RegisterResource("NOICON", 1000, bytes);
    ScreenBaseLinks l = previous;
    l.cursor = &cursor;
    l.game = &game;
    SetScreenBaseLinks(l);
    cursor.Load();
  }
  ~Cursor() {
    SetScreenBaseLinks(previous);
    dimmResetResourceTable();
  }
  ScreenBaseLinks previous = GetScreenBaseLinks();
  const Bytes bytes = {1, 2, 3, 4};  // found by name; never decoded here
  TestAppHost host;
  CVideo video;
  ScopedProcessVideo held{&video};
  CMerGame game;
  CGameCursor cursor;
};

TEST(GameCursor, NumbersChooseThePicture) {
  Cursor f;
  EXPECT_EQ(f.cursor.m_bVisible, 1);
  f.cursor.SetCursor(6, false, 2);
  EXPECT_EQ(f.video.m_pCursorCell, &f.cursor.m_vcCursors);
  EXPECT_EQ(f.video.m_image.cursorFrame, 2u);
  f.cursor.Update();
  EXPECT_EQ(f.cursor.m_vcCursors.m_nCurrentSequence, 6);
  f.cursor.SetPressed(true);
  f.cursor.Update();
  EXPECT_EQ(f.cursor.m_vcCursors.m_nCurrentSequence, 7);  // the pressed look
  f.cursor.SetPressed(false);

  // The same number and frame change nothing, not even the tint.
  f.cursor.SetDimmed(true);
  EXPECT_EQ(f.cursor.m_vcCursors.m_tintColor, CGameCursor::kDimTint);
  EXPECT_EQ(f.video.m_image.cursorFlags & CGameCursor::kDimFlags, CGameCursor::kDimFlags);
  f.video.m_bCursorChanged = 0;
  f.cursor.SetCursor(6, false, 2);
  EXPECT_EQ(f.cursor.m_vcCursors.m_tintColor, 0xFFFFFFu);  // step 1 runs first
  EXPECT_EQ(f.video.m_image.cursorFlags & CGameCursor::kDimFlags, 0u);
  f.cursor.m_vcCursors.FrameSet(3);
  f.cursor.SetCursor(6, false, 2);
  EXPECT_EQ(f.cursor.m_vcCursors.m_nCurrentFrame, 3);
  EXPECT_EQ(f.video.m_bCursorChanged, 0);
  f.cursor.SetCursor(6, true, 2);  // forced: shown again from frame 0
  EXPECT_EQ(f.video.m_bCursorChanged, 0);  // already the cell at that frame

  // The scroll arrow by direction.
  const uint16_t arrows[8] = {2, 1, 0, 7, 6, 5, 4, 3};
  for (int32_t d = 0; d < 8; ++d) {
    f.cursor.m_nScrollDirection = d;
    f.cursor.SetCursor(CGameCursor::kScrollArrow, true, -1);
    EXPECT_EQ(f.video.m_pCursorCell, &f.cursor.m_vcScrollArrow);
    EXPECT_EQ(f.cursor.m_vcScrollArrow.m_nCurrentSequence, arrows[d]) << d;
  }
  f.cursor.SetCursor(CGameCursor::kToolTip, false, -1);
  EXPECT_EQ(f.video.m_pToolTipCell, &f.cursor.m_toolTip);
  f.cursor.SetCursor(0, false, -1);
  EXPECT_EQ(f.video.m_pToolTipCell, nullptr);

  // Odd numbers and 48..99 show no pointer at the next update; 46 does.
  for (int32_t n : {1, 7, 47, 48, 98, 99, 103, -1}) {
    f.cursor.SetCursor(0, false, -1);
    f.cursor.Update();
    ASSERT_NE(f.video.m_pCursorCell, nullptr);
    f.cursor.SetCursor(n, false, -1);
    f.cursor.Update();
    EXPECT_EQ(f.video.m_pCursorCell, nullptr) << n;
  }
  f.cursor.SetCursor(46, false, -1);
  f.cursor.Update();
  EXPECT_EQ(f.video.m_pCursorCell, &f.cursor.m_vcCursors);
  // Hidden: nothing shown until it is visible again.
  f.cursor.SetVisible(false);
  f.cursor.Update();
  EXPECT_EQ(f.video.m_pCursorCell, nullptr);
  f.cursor.SetVisible(true);
  f.cursor.Update();
  EXPECT_EQ(f.video.m_pCursorCell, &f.cursor.m_vcCursors);
}

TEST(GameCursor, AnIconCursorFallsBackToThePlainPointer) {
  Cursor f;
  RegisterResource("ITEMICON", 1000, f.bytes);
  f.cursor.SetCursor(4, false, -1);
  EXPECT_EQ(f.cursor.SetCustomCursor(CResRef("ITEMICON"), true, -1), 4);
  EXPECT_EQ(f.cursor.m_nCursor, CGameCursor::kIcon);
  EXPECT_EQ(f.video.m_pCursorCell, &f.cursor.m_vcIcon);
  EXPECT_EQ(f.cursor.m_bAnimateIcon, 1);
  EXPECT_EQ(f.cursor.SetCustomCursor(CResRef("NOSUCHIC"), false, 0), CGameCursor::kIcon);
  EXPECT_EQ(f.cursor.m_vcIcon.GetResRef(), CResRef("NOICON"));
  EXPECT_EQ(f.cursor.m_nCursor, 0);
  EXPECT_EQ(f.video.m_pCursorCell, &f.cursor.m_vcCursors);
}

TEST(GameCursor, TheToolTipTakesTheForcedCursorUnlessEmpty) {
  Cursor f;
  f.cursor.SetToolTip(-1, CString("Door"));
  EXPECT_EQ(std::string(f.cursor.m_toolTip.m_text.GetString()), "Door");
  EXPECT_EQ(f.game.m_nCursorOverride, CGameCursor::kToolTip);
  // Nothing with -1 or -2 and no text: the previous tooltip and kind stay.
  f.game.m_nCursorOverride = 20;
  f.cursor.SetToolTip(-1, CString(""));
  f.cursor.SetToolTip(-2, CString(""));
  EXPECT_EQ(std::string(f.cursor.m_toolTip.m_text.GetString()), "Door");
  EXPECT_EQ(f.game.m_nCursorOverride, 20);
  // The touch interface shows none.
  f.host.touchUI = true;
  f.cursor.SetToolTip(-1, CString("Chest"));
  EXPECT_EQ(f.game.m_nCursorOverride, 20);
}

// The prefix names the key of the first index, else of the second; Space
// and 0 are no key; the option off gives nothing at all.
TEST(GameCursor, TooltipPrefix) {
  Cursor f;
  GameServices s;
  s.game = &f.game;
  SetGameServicesForTest(&s);
  f.game.m_keyBindings.keys[3] = 'a';
  f.game.m_keyBindings.keys[4] = ' ';
  f.game.m_keyBindings.keys[5] = 'b';
  f.game.m_keyBindings.second[5] = 1;
  struct Case {
    int16_t one, two;
    const char* text;
    const char* prefix;
  };
  const Case cases[] = {{3, -1, "Attack", "A : "},  {4, 3, "Attack", "A : "},   {4, -1, "Attack", "Attack : "},
                        {-1, -1, "Attack", "Attack : "}, {-1, -1, "", ""},     {5, 3, "", "CTRL-B : "},
                        {500, 3, "X", "A : "},      {-2, 900, "X", "X : "},     {3, 5, "", "A : "}};
  for (const Case& c : cases)
    EXPECT_EQ(std::string(CMerToolTip::FormatTooltipPrefix(CString(c.text), c.one, c.two).GetString()), c.prefix)
        << c.one << " " << c.two;
  f.game.m_options.m_bHotkeysOnToolTips = 0;
  EXPECT_EQ(std::string(CMerToolTip::FormatTooltipPrefix(CString("Attack"), 3, -1).GetString()), "");
  SetGameServicesForTest(nullptr);
}

}  // namespace
}  // namespace vortan::testing
