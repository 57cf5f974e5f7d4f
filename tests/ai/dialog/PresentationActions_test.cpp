// The presentation actions: the view scrolled for every player, the sound in the view, the chapter, the movie, the text screen, the world-map reveal and a creature's dialog tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "ai/ActionDispatch.h"
#include "ai/ViewActions.h"
#include "ai/ViewMessages.h"
#include "area/ViewportSeam.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/ChapterScreens.h"
#include "game/GameVariables.h"
#include "support/Fixtures.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuDraw.h"

namespace vortan::testing {
namespace {

class RecordingScreens : public IChapterScreens {
 public:
  void ShowChapter(int32_t chapter, const char* text, bool all) override {
    calls.push_back("chapter " + std::to_string(chapter) + " " + text + (all ? " all" : ""));
  }
  void ShowTextScreen(const char* text, bool all) override {
    calls.push_back(std::string("text ") + text + (all ? " all" : ""));
  }
  std::vector<std::string> calls;
};

class PresentationActions : public DialogTest {
 protected:
  void SetUp() override {
    InstallAreaViewports();
    DialogTest::SetUp();
    area = w->b.area.get();
    area->m_resRef = CResRef("AR0100");
    view = AreaMeridian(area);
    ASSERT_NE(view, nullptr);
    view->m_nAreaWidth = 4000;
    view->m_nAreaHeight = 4000;
    view->m_viewportRect = CRect(0, 0, 640, 480);
    view->SetViewPosition(100, 100, false);
    services.handler = &handler;
    services.session = &session;
    services.world = &world;
    SetGameServicesForTest(&services);
    SetChapterScreens(&screens);
  }
  void TearDown() override {
    SetChapterScreens(nullptr);
    DialogTest::TearDown();
    SetAreaViewportFactory(nullptr);
    ui::SetWorldViewport(nullptr);
  }
  uint16_t Act(CScriptedObject& actor, uint16_t id, const char* text = "", int32_t n1 = 0, CPoint point = {0, 0}) {
    actor.m_curAction = CScriptAction(id, point, n1, 0);
    actor.m_curAction.m_string1 = text;
    return DispatchBaseAction(actor);
  }
  void SetGlobal(const char* name, int32_t value) {
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = value;
    w->game.m_variables.SetVariable(v);
  }
  int32_t Global(const char* name) { return w->game.m_variables.FindVariable(name)->m_intValue; }
  CPoint ViewPosition() const {
    int32_t x = 0, y = 0;
    view->GetViewPosition(x, y);
    return CPoint(x, y);
  }
  std::string Token(const char* name) {
    CString value;
    return talk.m_tokens.Lookup(name, value) ? std::string(value.GetString()) : "(none)";
  }

  CGameArea* area = nullptr;
  CMeridian* view = nullptr;
  CNetMessageHandler handler;
  RecordingScreens screens;
  CMultiplayerSession session;
  CScreenWorld world;
};

TEST_F(PresentationActions, ScrollsPostTheViewMessageFromCentreToCentre) {
  // 49: from the view's centre (view position plus half of 640 x 480) to
  // the point, at the action's speed.
  EXPECT_EQ(Act(*owner, 49, "", 7, CPoint(900, 700)), 0xFFFF);
  auto scrolls = Posted<CNetMessageShowAreaAndScroll>();
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0]->m_area, CResRef("AR0100"));
  EXPECT_EQ(scrolls[0]->m_start, CPoint(420, 340));
  EXPECT_EQ(scrolls[0]->m_end, CPoint(900, 700));
  EXPECT_EQ(scrolls[0]->m_speed, 7);
  // Its run centres the view on the start and has the world screen scroll
  // towards the point's view position at the speed.
  view->m_bDrawReady = 1;
  const_cast<CNetMessageShowAreaAndScroll*>(scrolls[0])->Run();
  EXPECT_EQ(ViewPosition(), CPoint(100, 100));
  EXPECT_EQ(view->m_autoScrollTarget, CPoint(580, 460));
  EXPECT_GT(view->m_nAutoScrollSpeed, 0);
  // An area neither loaded nor known is not shown; the shown one scrolls.
  CNetMessageShowAreaAndScroll other(CResRef("AR0300"), CPoint(0, 0), CPoint(2000, 2000), 0, 1, 1);
  other.Run();
  EXPECT_EQ(ViewPosition(), CPoint(100, 100));
  EXPECT_EQ(view->m_autoScrollTarget, CPoint(1680, 1760));

  // 50: the target's position; none fails.
  w->queue.pending.clear();
  owner->m_curAction = CScriptAction(50, CPoint(0, 0), 0, 0);
  EXPECT_EQ(view::ScrollViewToTarget(*owner, nullptr), 0xFFFE);
  EXPECT_EQ(view::ScrollViewToTarget(*owner, talker), 0xFFFF);
  scrolls = Posted<CNetMessageShowAreaAndScroll>();
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0]->m_end, talker->m_pos);
}

// Points at the ends of the 32-bit range, from a script or a peer's
// message, are held to the view's range before any sum is formed.
TEST_F(PresentationActions, ViewPointsAtTheEndsOfTheRangeAreHeld) {
  const int32_t lo = INT32_MIN, hi = INT32_MAX, limit = view::kViewPointLimit;
  const CPoint points[] = {{hi, lo}, {lo, hi}, {hi, hi}, {lo, lo}};
  view->m_bDrawReady = 1;
  for (const CPoint& p : points) {
    w->queue.pending.clear();
    EXPECT_EQ(Act(*owner, 49, "", 7, p), 0xFFFF);
    auto scrolls = Posted<CNetMessageShowAreaAndScroll>();
    ASSERT_EQ(scrolls.size(), 1u);
    const CPoint end = scrolls[0]->m_end;
    EXPECT_LE(std::abs(int64_t(end.x)), int64_t(limit) + 640) << p.x;
    EXPECT_LE(std::abs(int64_t(end.y)), int64_t(limit) + 480) << p.y;
    EXPECT_EQ(end.x > 0, p.x > 0);
    const_cast<CNetMessageShowAreaAndScroll*>(scrolls[0])->Run();
    CNetMessageShowAreaAndScroll(CResRef("AR0100"), p, p, 3, -1, -1).Run();
    // The view's own steps and the scripted clicks take the same points,
    // from a view away from the area's corner.
    view->SetViewPosition(100, 100, false);
    for (uint16_t action : {uint16_t(59), uint16_t(51)}) Act(*owner, action, "", 5, p);
  }
}

TEST_F(PresentationActions, TheChapterAdvancesHereOrIsAskedOfTheHost) {
  SetGlobal("CHAPTER", 2);
  talker->m_characterStats.m_nChapterKills = 4;
  w->game.m_portraitOrder[0] = talker->m_id;
  w->game.m_nPartySize = 1;
  owner->m_characterStats.m_nChapterKills = 3;
  w->game.m_keptCreatures.AddTail(reinterpret_cast<void*>(static_cast<intptr_t>(owner->m_id)));
  // A client asks the host and changes nothing.
  session.m_bSessionActive = 1;
  session.m_bHosting = 0;
  EXPECT_EQ(Act(*owner, 161, "CHAP2"), 0xFFFF);
  EXPECT_EQ(Global("CHAPTER"), 2);
  EXPECT_EQ(talker->m_characterStats.m_nChapterKills, 4u);
  ASSERT_FALSE(handler.m_sent.empty());
  EXPECT_EQ(handler.m_sent.back(), "chapter request 3 CHAP2");
  EXPECT_TRUE(screens.calls.empty());
  // The host counts the chapter, clears the kills and shows every player.
  session.m_bHosting = 1;
  EXPECT_EQ(Act(*owner, 161, "CHAP2"), 0xFFFF);
  EXPECT_EQ(Global("CHAPTER"), 3);
  EXPECT_EQ(talker->m_characterStats.m_nChapterKills, 0u);
  EXPECT_EQ(owner->m_characterStats.m_nChapterKills, 0u);
  // Alone, a text shows here; without one nothing is shown.
  session.m_bSessionActive = 0;
  EXPECT_EQ(Act(*owner, 161, "CHAP3"), 0xFFFF);
  EXPECT_EQ(Act(*owner, 161, ""), 0xFFFF);
  EXPECT_EQ(Global("CHAPTER"), 5);
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"chapter 3 CHAP2 all", "chapter 4 CHAP3"}));
  w->game.m_keptCreatures.RemoveAll();
  w->game.m_portraitOrder[0] = -1;
  w->game.m_nPartySize = 0;
}

TEST_F(PresentationActions, TextScreensMoviesSoundsAndTheWorldMap) {
  // 199 by session role; alone an empty name shows nothing.
  EXPECT_EQ(Act(*owner, 199, "TXT1"), 0xFFFF);
  EXPECT_EQ(Act(*owner, 199, ""), 0xFFFF);
  session.m_bSessionActive = 1;
  EXPECT_EQ(Act(*owner, 199, "TXT2"), 0xFFFF);
  session.m_bHosting = 1;
  EXPECT_EQ(Act(*owner, 199, "TXT3"), 0xFFFF);
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"text TXT1", "text TXT3 all"}));
  EXPECT_NE(std::find(handler.m_sent.begin(), handler.m_sent.end(), "text screen request TXT2"), handler.m_sent.end());
  session.m_bSessionActive = 0;

  // 167: neither a movie nor a sound override fails; a row of MVESND plays.
  w->game.m_rules.Table(RuleTable::MVESND).LoadText("2DA V1.0\n*\n OVERRIDE\nMOVIE1 MOVSND\n");
  EXPECT_EQ(Act(*owner, 167, "MOVIE2"), 0xFFFE);
  EXPECT_EQ(Act(*owner, 167, "movie1"), 0xFFFF);
  EXPECT_EQ(world.m_movies, (std::vector<std::string>{"MOVIE1"}));

  // 26 and 457: a sound that does not exist fails.
  EXPECT_EQ(Act(*owner, 26, "NOSUCH"), 0xFFFE);
  EXPECT_EQ(Act(*owner, 457, "NOSUCH"), 0xFFFE);

  // 170 reveals an area for travel, 251 only shows it; both tell the
  // other players in a session.
  // (The generated map's AR0500 is visible, not revealable; AR0600 the
  // other way round.)
  CWorldMapData& map = w->game.m_worldMap;
  ASSERT_TRUE(map.ReadImage(GeneratedFixture("worldmap", "WORLD.wmp")));
  uint32_t shown = 0, hidden = 0;
  ASSERT_TRUE(map.FindArea(0, CResRef("AR0500"), shown));
  ASSERT_TRUE(map.FindArea(0, CResRef("AR0600"), hidden));
  session.m_bSessionActive = 1;
  EXPECT_EQ(Act(*owner, 251, "AR0500"), 0xFFFF);
  EXPECT_EQ(map.GetArea(0, shown)->m_flags, uint32_t(CWorldMapArea::kVisible));
  EXPECT_EQ(handler.m_sent.back(), "world map reveal AR0500 0");
  EXPECT_EQ(Act(*owner, 251, "AR0600"), 0xFFFF);
  EXPECT_EQ(map.GetArea(0, hidden)->m_flags, uint32_t(CWorldMapArea::kVisible | CWorldMapArea::kRevealable));
  EXPECT_EQ(Act(*owner, 170, "AR0500"), 0xFFFF);
  EXPECT_EQ(map.GetArea(0, shown)->m_flags, uint32_t(CWorldMapArea::kVisible | CWorldMapArea::kRevealable));
  EXPECT_EQ(handler.m_sent.back(), "world map reveal AR0500 1");
  session.m_bSessionActive = 0;
}

TEST_F(PresentationActions, TokensDescribeTheCreature) {
  // Engine strings i map onto the talk file's "Line (i % 50)".
  std::vector<uint32_t> map(CTalkTable::kEngineStringCount);
  for (size_t i = 0; i < map.size(); ++i) map[i] = uint32_t(i % 50);
  talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(map.size()), map.data());
  w->game.m_rules.Table(RuleTable::TOKENTXT)
      .LoadText("2DA V1.0\n*\n A B C D E F G\n"
                "0 STRONG 0 36 15 1 strong slight\n"  // 15 below the statistic
                "1 EXACT 0 36 15 0 same other\n"      // equal
                "2 SKIP 1 36 0 1 never never\n");      // skipped
  owner->m_derivedStats.m_nSTR = 16;
  owner->m_liveTypeAI.m_Gender = 2;
  EXPECT_EQ(view::SetCreatureTokens(*talker, owner), 0xFFFF);
  // Female: both HISHER and HIMHER are engine string 0xF0026B.
  EXPECT_EQ(Token("HISHER"), "Line 19");
  EXPECT_EQ(Token("HIMHER"), "Line 19");
  EXPECT_EQ(Token("SIRMAAM"), "Line " + std::to_string(0x2AA % 50));
  EXPECT_EQ(Token("STRONG"), "strong");
  EXPECT_EQ(Token("EXACT"), "other");
  EXPECT_EQ(Token("SKIP"), "(none)");
  // Any other gender: the second strings; at 15 the rows turn.
  owner->m_liveTypeAI.m_Gender = 1;
  owner->m_derivedStats.m_nSTR = 15;
  view::SetCreatureTokens(*talker, owner);
  EXPECT_EQ(Token("HISHER"), "Line " + std::to_string(0x26D % 50));
  EXPECT_EQ(Token("HIMHER"), "Line " + std::to_string(0x26C % 50));
  EXPECT_EQ(Token("STRONG"), "slight");
  EXPECT_EQ(Token("EXACT"), "same");
  EXPECT_EQ(Token("GABBER"), std::string(owner->GetNameText().GetString()));
}

std::vector<uint8_t> Packet(uint8_t kind, uint8_t subtype, std::vector<uint8_t> payload) {
  std::vector<uint8_t> p{0xFF, kind, subtype};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// The receivers of the actions' packets: the host takes a client's chapter
// request (a chapter above the current one) and text-screen request and
// shows them to every player; a reveal changes the map on any machine of
// the session; packets from nobody of the session, requests reaching a
// client and payloads of the wrong size change nothing.
TEST_F(PresentationActions, TheHostAndThePeersTakeThePresentationPackets) {
  view::InstallPresentationReceivers(handler);
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  session.m_nLocalPlayerId = 1;
  session.AddPlayer(1, "host", true, 1);
  session.AddPlayer(2, "client", false, 1);
  const int32_t client = session.FindPlayerSlot(2, false), host = session.FindPlayerSlot(1, false);
  ASSERT_GE(client, 0);
  SetGlobal("CHAPTER", 2);
  auto send = [&](int32_t slot, const std::vector<uint8_t>& p) { return handler.Dispatch(slot, p.data(), p.size()); };

  EXPECT_TRUE(send(client, Packet('J', 'r', {3, 4, 'C', 'H', 'P', '3'})));
  EXPECT_EQ(Global("CHAPTER"), 3);
  EXPECT_TRUE(send(client, Packet('J', 'r', {3, 4, 'C', 'H', 'P', '3'})));  // not above: dropped
  EXPECT_TRUE(send(client, Packet('t', 'r', {4, 'T', 'X', 'T', '1'})));
  // Refused: from this machine itself, from an empty slot, cut short, a
  // name longer than a resource name.
  EXPECT_FALSE(send(host, Packet('J', 'r', {4, 0})));
  EXPECT_FALSE(send(5, Packet('J', 'r', {4, 0})));
  EXPECT_FALSE(send(client, Packet('J', 'r', {4, 3, 'A'})));
  EXPECT_FALSE(send(client, Packet('t', 'r', {9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'})));
  EXPECT_EQ(Global("CHAPTER"), 3);
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"chapter 3 CHP3 all", "text TXT1 all"}));

  CWorldMapData& map = w->game.m_worldMap;
  ASSERT_TRUE(map.ReadImage(GeneratedFixture("worldmap", "WORLD.wmp")));
  uint32_t hidden = 0;
  ASSERT_TRUE(map.FindArea(0, CResRef("AR0600"), hidden));
  const uint32_t before = map.GetArea(0, hidden)->m_flags;
  // A client takes the reveal but no requests.
  session.m_bHosting = 0;
  EXPECT_FALSE(send(client, Packet('t', 'r', {4, 'T', 'X', 'T', '2'})));
  EXPECT_FALSE(send(client, Packet('m', 'R', {6, 'A', 'R', '0', '6', '0', '0'})));  // the flag missing
  EXPECT_EQ(map.GetArea(0, hidden)->m_flags, before);
  EXPECT_TRUE(send(client, Packet('m', 'R', {6, 'A', 'R', '0', '6', '0', '0', 0})));
  EXPECT_EQ(map.GetArea(0, hidden)->m_flags, before | CWorldMapArea::kVisible);
  EXPECT_EQ(screens.calls.size(), 2u);
  // Outside a session nothing is taken.
  session.m_bSessionActive = 0;
  EXPECT_FALSE(send(client, Packet('m', 'R', {6, 'A', 'R', '0', '5', '0', '0', 1})));
  view::UninstallPresentationReceivers(handler);
}

}  // namespace
}  // namespace vortan::testing
