// The creature under the pointer: hit tests, clicks by input mode and targeting kind, cursors, tooltips and auto-pause notices.
#include <gtest/gtest.h>

#include "area/objects/AreaObjectOrders.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureOrders.h"
#include "creature/CreatureStateTypes.h"
#include "screens/EngineLinks.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A creature that notes the voices asked of it instead of playing them.
class VoiceCreature : public TestCreature {
 public:
  void PlaySoundSetEvent(int32_t kind, bool showText, bool pulse, bool force) override {
    voices.push_back({kind, showText, pulse, force});
  }
  struct Voice {
    int32_t kind;
    bool showText, pulse, force;
  };
  std::vector<Voice> voices;
};

// A world with the cursor, world screen and recording orders installed,
// a party of two (selected as asked) and strangers made on demand.
struct ClickWorld : CreatureWorld {
  ClickWorld() {
    services.world = &world;
    services.cursor = &cursor;
    SetGameServicesForTest(&services);
    SetAreaObjectOrders(&areaOrders);
    RecordingCreatureOrders().Reset();
    game.GetButtonArray().m_nState = 1;
    for (int i = 0; i < 2; ++i) {
      party[i] = MakeVoice(100 + 60 * i, 100, 2);
      EXPECT_TRUE(game.AddCharacterToParty(party[i]->m_id, -1));
    }
  }
  ~ClickWorld() {
    SetGameServicesForTest(nullptr);
    SetAreaObjectOrders(nullptr);
    RecordingCreatureOrders().Reset();
  }
  VoiceCreature* MakeVoice(int32_t x, int32_t y, uint8_t ea) {
    auto c = std::make_unique<VoiceCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_EnemyAlly = ea;
    c->m_revealCountdown = 10;
    c->m_derivedStats.SetStat(138, -1);
    c->anim->m_ellipseRect = CRect(-16, -30, 16, 12);
    c->AddToArea(b.area.get(), {x, y}, 0, 0);
    VoiceCreature* raw = c.get();
    creatures.push_back(std::move(c));
    return raw;
  }
  void Select(std::initializer_list<int> members) {
    game.UnselectAll();
    for (int i : members) game.SelectMember(*party[i]);
    game.m_selectionGroup.m_bChanged = 0;
  }
  // The action ids each party member holds, in queue order.
  std::vector<int> Queue(int member) {
    std::vector<int> out;
    for (const CScriptAction* a : party[member]->m_actionQueue) out.push_back(a->m_id);
    return out;
  }
  void Target(uint8_t kind) {
    game.m_nInputMode = 2;
    game.m_nTargetingCursor = kind;
    areaOrders.orders.clear();
  }
  bool TargetingEnded() const {
    for (const auto& o : areaOrders.orders)
      if (o.what == "input-mode" && o.value == 0) return game.m_nInputMode == 0;
    return false;
  }
  CGameCursor cursor;
  CScreenWorld world;
  GameServices services;
  RecordingAreaObjectOrders areaOrders;
  VoiceCreature* party[2] = {};
};

TEST(CreatureMouse, TargetingClicksOrderOrKeepTheTargeting) {
  struct Case {
    uint8_t kind;
    bool onSelectedMember;  // the click lands on party member 0, else on an enemy
    std::vector<int> leaderQueue, otherQueue;
    bool ends;
  };
  const Case cases[] = {
      {12, false, {94, 3}, {94, 3}, true},  // the group attacks the enemy
      {12, true, {}, {}, false},            // the only selected creature cannot target itself
      {18, false, {139}, {0}, true},        // talk: the leader only, the other stops
      {36, false, {25}, {0}, true},
      {40, true, {}, {}, false},            // 36 and 40 refuse a selected creature
      {7, false, {}, {}, false},            // other kinds give no order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ClickWorld w;
    VoiceCreature* enemy = w.MakeVoice(300, 200, 255);
    if (c.onSelectedMember)
      w.Select({0});
    else
      w.Select({0, 1});
    w.Target(c.kind);
    (c.onSelectedMember ? static_cast<CGameSprite*>(w.party[0]) : enemy)->OnLeftButtonClick({0, 0});
    EXPECT_EQ(w.Queue(0), c.leaderQueue);
    EXPECT_EQ(w.Queue(1), c.onSelectedMember ? std::vector<int>{} : c.otherQueue);
    EXPECT_EQ(w.TargetingEnded(), c.ends);
    if (!c.ends) {
      EXPECT_EQ(w.game.m_nInputMode, 2);
    }
    if (c.kind == 18) {
      EXPECT_EQ(enemy->m_nHoldStill, 150);
    }
  }
}

TEST(CreatureMouse, TalkNeedsAControllableLeaderAndAbilitiesStayOnAfterAFailedUse) {
  ClickWorld w;
  VoiceCreature* stranger = w.MakeVoice(300, 200, 128);
  VoiceCreature* helper = w.MakeVoice(350, 200, 128);
  // A group led by a creature the party does not control: kind 18 refuses.
  w.game.m_selectionGroup.InsertInPartyOrder(helper->m_id);
  w.Target(18);
  stranger->OnLeftButtonClick({0, 0});
  EXPECT_FALSE(w.TargetingEnded());
  // Kind 255 with nothing to use it for fails and stays on; kind 20 too.
  w.game.UnselectAll();
  for (uint8_t kind : {uint8_t(255), uint8_t(20)}) {
    w.Target(kind);
    stranger->OnLeftButtonClick({0, 0});
    EXPECT_FALSE(w.TargetingEnded());
    EXPECT_EQ(w.game.m_nTargetingCursor, kind);
  }
}

TEST(CreatureMouse, PickModeOrdersTheGroupAndEndsEvenWithoutAnArea) {
  ClickWorld w;
  VoiceCreature* target = w.MakeVoice(300, 200, 128);
  w.Select({0, 1});
  w.game.m_nInputMode = 3;
  w.b.area->m_nFacingDrag = 1;
  target->OnLeftButtonClick({0, 0});
  EXPECT_EQ(w.Queue(0), std::vector<int>{87});
  EXPECT_EQ(w.Queue(1), std::vector<int>{87});
  EXPECT_EQ(w.b.area->m_nFacingDrag, 0);
  EXPECT_EQ(w.game.m_nInputMode, 0);
}

TEST(CreatureMouse, StrangersAnswerTalkOrAreAttackedOnce) {
  ClickWorld w;
  VoiceCreature* neutral = w.MakeVoice(300, 200, 128);
  VoiceCreature* enemy = w.MakeVoice(400, 200, 255);
  VoiceCreature* other = w.MakeVoice(400, 300, 255);
  w.game.m_nInputMode = 0;

  // Nobody selected: the stranger answers with its selection voice.
  w.game.UnselectAll();
  neutral->OnLeftButtonClick({0, 0});
  ASSERT_EQ(neutral->voices.size(), 1u);
  EXPECT_EQ(neutral->voices[0].kind, 20);
  EXPECT_TRUE(neutral->voices[0].showText);
  EXPECT_FALSE(neutral->voices[0].force);

  // A group: a neutral stranger is talked to by the leader only.
  w.Select({0, 1});
  neutral->OnLeftButtonClick({0, 0});
  EXPECT_EQ(w.Queue(0), std::vector<int>{139});
  EXPECT_EQ(w.Queue(1), std::vector<int>{0});
  // With the dialog button off, nothing.
  w.party[0]->GetLiveStats().m_disabledButtonTypes[7] = 1;
  w.party[0]->ClearActions(0);
  neutral->OnLeftButtonClick({0, 0});
  EXPECT_TRUE(w.Queue(0).empty());

  // An enemy: attacked; the same enemy again with the group unchanged gives
  // no second order, another enemy does, and so does the first once a
  // member joined.
  auto attacks = [&] { return w.Queue(0).size(); };
  enemy->OnLeftButtonClick({0, 0});
  const size_t first = attacks();
  EXPECT_GT(first, 0u);
  w.party[0]->ClearActions(0);
  enemy->OnLeftButtonClick({0, 0});
  EXPECT_EQ(attacks(), 0u);
  other->OnLeftButtonClick({0, 0});
  EXPECT_GT(attacks(), 0u);
  w.party[0]->ClearActions(0);
  other->OnLeftButtonClick({0, 0});
  EXPECT_EQ(attacks(), 0u);
  w.game.m_selectionGroup.m_bChanged = 1;  // a member joined or left
  other->OnLeftButtonClick({0, 0});
  EXPECT_GT(attacks(), 0u);
}

TEST(CreatureMouse, UnseenCreatureIsGroundAndOwnCreatureIsSelected) {
  ClickWorld w;
  VoiceCreature* enemy = w.MakeVoice(300, 200, 255);
  w.Select({0});
  w.game.m_nInputMode = 0;
  enemy->m_revealCountdown = 0;
  enemy->OnLeftButtonClick({310, 205});
  EXPECT_TRUE(w.Queue(0).empty());
  ASSERT_FALSE(w.areaOrders.orders.empty());
  EXPECT_EQ(w.areaOrders.orders.back().what, "move");
  EXPECT_EQ(w.areaOrders.orders.back().point, CPoint(310, 205));
  // The input mode's second value makes it count as seen.
  w.game.m_bInputModeSeesUnseen = 1;
  w.areaOrders.orders.clear();
  enemy->OnLeftButtonClick({310, 205});
  EXPECT_GT(w.Queue(0).size(), 0u);
  w.game.m_bInputModeSeesUnseen = 0;

  // A click on the other party member selects it alone, with its voice.
  w.party[1]->voices.clear();
  w.party[1]->OnLeftButtonClick({0, 0});
  EXPECT_EQ(w.game.m_selectionGroup.GetIdArray(), std::vector<int32_t>{w.party[1]->m_id});
  EXPECT_TRUE(w.party[1]->m_bSelected);
  EXPECT_TRUE(w.party[1]->m_bJustSelected);
  EXPECT_FALSE(w.party[0]->m_bSelected);
  ASSERT_FALSE(w.party[1]->voices.empty());
  EXPECT_EQ(w.party[1]->voices.back().kind, 20);
  // Right click on a seen creature: a forced selection voice.
  enemy->m_revealCountdown = 5;
  enemy->OnRightButtonClick({0, 0});
  ASSERT_EQ(enemy->voices.size(), 1u);
  EXPECT_TRUE(enemy->voices[0].force);
}

TEST(CreatureMouse, CursorByModeAndKind) {
  struct Case {
    uint16_t mode;
    uint8_t kind;
    bool onSelected;
    uint8_t ea;
    int32_t cursor;
    bool dimmed;
  };
  const Case cases[] = {
      {0, 0, false, 255, 12, false}, {0, 0, false, 28, 12, false},  {0, 0, false, 128, 18, false},
      {0, 0, true, 2, 0, false},     {1, 255, false, 128, 20, false}, {1, 33, false, 128, 33, false},
      {2, 12, true, 2, 12, true},    {2, 12, false, 255, 12, false},  {2, 36, true, 2, 40, true},
      {2, 40, false, 128, 40, false}, {2, 255, false, 128, 20, false}, {2, 18, false, 128, 18, false},
      {3, 0, false, 128, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " kind " << int(c.kind) << " ea " << int(c.ea));
    ClickWorld w;
    CGameSprite* target = c.onSelected ? static_cast<CGameSprite*>(w.party[0]) : w.MakeVoice(300, 200, c.ea);
    w.Select({0});
    w.game.m_nInputMode = c.mode;
    w.game.m_nTargetingCursor = c.kind;
    w.cursor.m_bDimmed = false;
    target->SetCursor(0);
    EXPECT_EQ(w.cursor.m_nKind, c.cursor);
    EXPECT_EQ(w.cursor.m_bDimmed, c.dimmed);
  }
  // Kind 18 is dimmed under a leader the party does not control.
  ClickWorld w;
  VoiceCreature* stranger = w.MakeVoice(300, 200, 128);
  VoiceCreature* helper = w.MakeVoice(350, 200, 128);
  w.game.m_selectionGroup.InsertInPartyOrder(helper->m_id);
  w.game.m_nInputMode = 2;
  w.game.m_nTargetingCursor = 18;
  stranger->SetCursor(0);
  EXPECT_TRUE(w.cursor.m_bDimmed);
}

TEST(CreatureMouse, TooltipAfterTheHoverTimeButNeverAt99) {
  ClickWorld w;
  VoiceCreature* enemy = w.MakeVoice(300, 200, 255);
  enemy->m_sName = "Goblin";
  enemy->m_baseStats.SetU32(F::kShortName, 0xFFFFFFFF);
  w.game.m_nInputMode = 0;
  w.game.m_options.m_nTooltipDelay = 15;
  enemy->SetCursor(14);
  EXPECT_EQ(w.cursor.m_nToolTips, 0u);
  enemy->SetCursor(15);
  EXPECT_EQ(w.cursor.m_nToolTips, 1u);
  w.game.m_options.m_nTooltipDelay = 99;
  enemy->SetCursor(100000);
  EXPECT_EQ(w.cursor.m_nToolTips, 1u);
}

TEST(CreatureMouse, PointInTheRectangleButOutsideTheEllipseIsNotOver) {
  ClickWorld w;
  VoiceCreature* c = w.MakeVoice(300, 200, 128);
  EXPECT_TRUE(c->IsOver({300, 200}));
  EXPECT_TRUE(c->IsOver({300 + 15, 200}));
  // (15, -11): inside the rectangle, but (11 * 4 / 3)^2 + 15^2 > 16^2.
  EXPECT_FALSE(c->IsOver({300 + 15, 200 - 11}));
  EXPECT_FALSE(c->IsOver({300 + 16, 200}));  // the right edge is outside
  c->m_revealCountdown = 0;
  EXPECT_FALSE(c->IsOver({300, 200}));
}

// A standing figure 20 x 40 whose foot point is 38 rows down its frame and
// 10 columns in, drawn as the animation kinds place their frames.
class FigureAnimation : public TestAnimation {
 public:
  void GetFrameRect(CRect& rect, CPoint& reference, int32_t) override {
    rect = CRect(0, 0, 20, 40);
    reference = CPoint(10, 38);
  }
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override {
    rect.left = position.x - reference.x;
    rect.top = position.y - reference.y + z;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
};

TEST(CreatureMouse, AboveItsFeetTheFigureAsDrawnIsOverIt) {
  ClickWorld w;
  VoiceCreature* c = w.MakeVoice(300, 200, 128);
  delete c->m_pAnimation;
  c->m_pAnimation = c->anim = new FigureAnimation();
  c->anim->m_ellipseRect = CRect(-16, -9, 16, 9);
  struct Case {
    int dx, dy;
    bool over;
  } cases[] = {
      {0, 0, true},     // the foot point
      {15, 0, true},    // the ellipse beside the feet, wider than the figure
      {0, -20, true},   // the body
      {-10, -38, true}, // the frame's top left corner
      {9, -10, true},   // just above the ellipse's rectangle
      {10, -20, false}, // the frame's right edge is outside
      {-11, -20, false},
      {0, -39, false},  // above the head
      {15, -10, false}, // beside the body, above the ellipse
  };
  for (const Case& k : cases) EXPECT_EQ(c->IsOver({300 + k.dx, 200 + k.dy}), k.over) << k.dx << "," << k.dy;
  // The figure of an unseen creature answers no more than its feet.
  c->m_revealCountdown = 0;
  EXPECT_FALSE(c->IsOver({300, 180}));
  // An animation without a frame has no figure above its feet.
  c->m_revealCountdown = 10;
  VoiceCreature* flat = w.MakeVoice(500, 200, 128);
  flat->anim->m_ellipseRect = CRect(-16, -9, 16, 9);
  EXPECT_TRUE(flat->IsOver({500, 205}));
  EXPECT_FALSE(flat->IsOver({500, 180}));
}

TEST(CreatureMouse, AutoPauseNoticesFollowTheMaskExcept0x100) {
  ClickWorld w;
  VoiceCreature* member = w.party[0];
  member->m_colors[2] = 76;
  member->m_baseStats.SetU32(F::kLongName, 1234);
  const std::pair<uint32_t, uint32_t> table[] = {
      {0x1, 0xF0000C},  {0x2, 0xF00001},  {0x4, 0xF00006},   {0x8, 0xF00002},
      {0x10, 0xF00003}, {0x20, 0xF0000A}, {0x40, 0xF00007},  {0x80, 0xF00005},
      {0x100, 0xF00008}, {0x200, 0xF00009}, {0x400, 0xF0000B}, {0x800, 17324},
  };
  w.game.m_options.m_nAutoPauseState = 0xFFF;
  for (const auto& [reason, strref] : table) {
    w.world.m_autoPauseNotice = {};
    member->OnAutoPause(reason);
    EXPECT_EQ(w.world.m_autoPauseNotice.strref, strref) << reason;
  }
  EXPECT_EQ(w.world.m_autoPauseNotice.id, member->m_id);
  EXPECT_EQ(w.world.m_autoPauseNotice.color, 0x0000FFu);
  EXPECT_EQ(w.world.m_autoPauseNotice.nameStrref, 1234);

  w.game.m_options.m_nAutoPauseState = 0;
  const uint32_t before = w.world.m_nAutoPauseNotices;
  member->OnAutoPause(0x2);
  EXPECT_EQ(w.world.m_nAutoPauseNotices, before);
  member->OnAutoPause(0x100);
  EXPECT_EQ(w.world.m_nAutoPauseNotices, before + 1);
  // Not a party member: nothing; nor while another screen is active.
  w.MakeVoice(300, 200, 255)->OnAutoPause(0x100);
  w.world.m_bWorldOrMapActive = false;
  member->OnAutoPause(0x100);
  EXPECT_EQ(w.world.m_nAutoPauseNotices, before + 1);
  // Without a name strref the portrait slot names it.
  member->m_baseStats.SetU32(F::kLongName, 0xFFFFFFFF);
  EXPECT_EQ(member->GetNameStrRef(), -2 - w.game.GetPortraitSlot(member->m_id));
}

TEST(CreatureMouse, AnExclusiveObjectMakesTheCreaturesItDoesNotHoldUnselectable) {
  ClickWorld w;
  VoiceCreature* holder = w.party[0];
  VoiceCreature* other = w.party[1];
  CreatureRefreshFlags& flags = GetCreatureRefreshFlags();
  const CreatureRefreshFlags saved = flags;
  struct Case {
    int32_t exclusive;  // 0: none, 1: the holder
    bool otherExempt;   // statistic 197 of the other creature
    bool holderExempt;
    bool otherSelectable, holderSelectable;
  } cases[] = {
      {0, true, true, true, true},     // no exclusive mode
      {1, false, false, true, true},   // the mode holds the other one still; it may be picked
      {1, true, false, false, true},   // exempt from the mode: not selectable
      {1, true, true, false, true},    // the holder itself stays selectable
  };
  for (const Case& c : cases) {
    flags.exclusiveObject = c.exclusive != 0 ? holder->m_id : 0;
    other->m_derivedStats.SetStat(197, c.otherExempt ? 1 : 0);
    holder->m_derivedStats.SetStat(197, c.holderExempt ? 1 : 0);
    EXPECT_EQ(other->IsSelectable(false, nullptr), c.otherSelectable) << c.exclusive << c.otherExempt;
    EXPECT_EQ(holder->IsSelectable(false, nullptr), c.holderSelectable) << c.exclusive << c.holderExempt;
  }
  flags = saved;
}

TEST(CreatureMouse, SelectHidesTheLinkedCircleAndDeselectShowsIt) {
  ClickWorld w;
  VoiceCreature* linked = w.MakeVoice(300, 200, 2);
  w.party[0]->m_nLinkedObjectId = linked->m_id;
  w.game.UnselectAll();
  w.game.SelectMember(*w.party[0]);
  EXPECT_EQ(linked->m_nMarkerHideDepth, 1);
  EXPECT_TRUE(w.party[0]->m_bSelectionChanged);
  w.game.DeselectMember(*w.party[0]);
  EXPECT_EQ(linked->m_nMarkerHideDepth, 0);
  EXPECT_FALSE(w.party[0]->m_bSelected);
  EXPECT_FALSE(w.game.m_selectionGroup.IsMember(w.party[0]->m_id));
}

}  // namespace
}  // namespace vortan::testing
