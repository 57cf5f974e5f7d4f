// Selection by portrait and all at once, centring the view on a character, and the hit points shown over creatures in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ButtonArray.h"
#include "area/AreaTestSupport.h"
#include "creature/CreatureOrders.h"
#include "creature/PartyMemberHooks.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// Party hooks that keep the floating texts.
class TextHooks : public CNullCreaturePartyHooks {
 public:
  void ShowFloatingText(CGameSprite& c, const CString& text, int32_t duration) override {
    shown.push_back(std::to_string(c.m_id) + " " + std::string(text) + " " + std::to_string(duration));
  }
  std::vector<std::string> shown;
};

// Area 0 (visible) with two members, area 1 with a third; a creature under
// the party's control in area 0.
struct Selection {
  Selection() {
    RecordingCreatureOrders().Reset();
    other.m_resRef = "OTHERAR";
    other.SetAreaSize(640, 480);
    other.m_bAreaLoaded = 1;
    game.m_gameAreas[0] = b.area.get();
    game.m_gameAreas[1] = &other;
    game.SetVisibleAreaIndex(0);
    for (int i = 0; i < 2; ++i) members.push_back(b.Creature(400 + 40 * i, 300)->m_id);
    CGameSprite* away = b.Creature(50, 50);
    away->RemoveFromArea();
    away->AddToArea(&other, {50, 50}, 0, 0);
    members.push_back(away->m_id);
    for (int32_t id : members) EXPECT_TRUE(game.AddCharacterToParty(id, -1));
    summoned = b.Creature(500, 300)->m_id;
    EXPECT_TRUE(game.AddToNpcListA(summoned));
    SetCreaturePartyHooks(&hooks);
  }
  ~Selection() {
    SetCreaturePartyHooks(nullptr);
    game.UnselectAll();
    ResolveCreature(members[2])->RemoveFromArea();
    game.m_gameAreas[0] = game.m_gameAreas[1] = nullptr;
    RecordingCreatureOrders().Reset();
  }
  std::vector<int32_t> Selected() const { return game.m_selectionGroup.GetIdArray(); }
  TestServices services;
  CMerGame game;
  AreaBuilder b{1280, 960};
  CGameArea other{1};
  std::vector<int32_t> members;
  int32_t summoned = -1;
  TextHooks hooks;
};

TEST(Selection, SelectAllTakesWhatIsInViewAndCtrlTogglesIt) {
  Selection s;
  EXPECT_TRUE(s.game.SelectAll(true));
  EXPECT_EQ(s.Selected(), (std::vector<int32_t>{s.members[0], s.members[1], s.summoned}));
  // The voice is the first selected member's, once.
  EXPECT_EQ(RecordingCreatureOrders().OfId(s.members[0]).voices, (std::vector<int32_t>{20}));
  EXPECT_TRUE(RecordingCreatureOrders().OfId(s.members[1]).voices.empty());
  EXPECT_EQ(s.game.GetButtonArray().m_nState, 109);

  // With Ctrl the members toggle: the selected ones go.
  s.services.world.ctrl = true;
  EXPECT_TRUE(s.game.SelectAll(false));
  EXPECT_TRUE(s.Selected().empty());
  s.services.world.ctrl = false;
  // With Shift a selected creature under control leaves, nobody is added.
  s.game.SelectAll(false);
  s.services.world.shift = true;
  s.game.SelectAll(false);
  EXPECT_EQ(s.Selected(), (std::vector<int32_t>{s.members[0], s.members[1]}));
}

TEST(Selection, APortraitSelectsOrShowsAnotherPlayersCharacterArea) {
  Selection s;
  s.game.SelectPortrait(0);
  s.game.SelectPortrait(1);
  EXPECT_EQ(s.Selected(), (std::vector<int32_t>{s.members[1]}));  // a plain click replaces
  s.services.world.shift = true;
  s.game.SelectPortrait(0);
  EXPECT_EQ(s.Selected(), (std::vector<int32_t>{s.members[0], s.members[1]}));
  s.services.world.shift = false;
  s.game.SelectPortrait(5);  // past the party: nothing
  EXPECT_EQ(s.Selected().size(), 2u);

  // The third member belongs to another player and stands in area 1.
  s.services.SetRole(2);
  s.services.session.m_nLocalPlayerId = 1;
  ResolveCreature(s.members[2])->m_remotePlayerId = 2;
  s.b.area->m_nHoverTime = 5;
  s.game.SelectPortrait(2);
  EXPECT_TRUE(s.Selected().empty());
  EXPECT_EQ(s.game.GetVisibleArea(), &s.other);
  EXPECT_EQ(s.b.area->m_nHoverTime, 0);
  EXPECT_EQ(s.b.area->m_dragRect, (CRect{-1, -1, -1, -1}));
}

TEST(Selection, APortraitClickWhileTargetingPointsAtTheHoveredObject) {
  Selection s;
  s.game.SelectCharacter(s.members[0], false);
  s.game.SetInputMode(1, 1);
  s.game.m_nTargetingCursor = 255;
  s.b.area->m_nHoveredObject = s.summoned;
  s.game.SelectPortrait(1);
  const auto& queue = vortan::ResolveCreature(s.members[0])->m_actionQueue;
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0]->m_id, 95);
  EXPECT_EQ(queue[0]->m_point, (CPoint{500, 300}));
  EXPECT_EQ(s.game.m_nInputMode, 0);
  EXPECT_EQ(s.Selected(), (std::vector<int32_t>{s.members[0]}));  // the portrait did not select
}

TEST(Selection, CentringPutsTheCharacterInTheMiddleOfItsOwnAreasView) {
  Selection s;
  s.game.CenterOnCharacter(0);
  EXPECT_EQ(s.b.area->m_ownViewport.m_view, (CPoint{400 - 320, 300 - 240}));
  s.game.CenterOnCharacter(2);
  EXPECT_EQ(s.other.m_ownViewport.m_view, (CPoint{50 - 320, 50 - 240}));
  s.game.CenterOnGroupLeader();  // nobody selected: nothing moves
  EXPECT_EQ(s.b.area->m_ownViewport.m_view, (CPoint{80, 60}));
  s.game.SelectCharacter(s.members[1], false);
  s.game.CenterOnGroupLeader();
  EXPECT_EQ(s.b.area->m_ownViewport.m_view, (CPoint{440 - 320, 60}));
}

TEST(Selection, HitPointsShowOverLivingVisibleCreaturesTheViewShows) {
  Selection s;
  auto stats = [&](int32_t id) -> CCreatureStats& { return ResolveCreature(id)->m_derivedStats; };
  auto hp = [&](int32_t id, int v) { ResolveCreature(id)->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(v)); };
  for (int32_t id : {s.members[0], s.members[1], s.summoned}) {
    hp(id, 7);
    stats(id).SetStat(1, 9);
  }
  const int32_t far = s.b.Creature(1000, 900)->m_id;  // outside the 640 × 480 view
  hp(far, 3);
  stats(s.members[1]).m_nState = 1u << 23;
  // The summoned creature stands in a cell nobody sees.
  s.b.area->m_visionMap.SetCell(s.b.area->m_visionMap.GetCellIndex({500, 300}), CAreaVisionMap::kExplored);
  s.b.area->SortObjectsByY();  // the queued objects join their layers
  s.game.ShowHitPointsInView(1);
  EXPECT_EQ(s.hooks.shown, (std::vector<std::string>{std::to_string(s.members[0]) + " 7/9 1"}));
}

}  // namespace
}  // namespace vortan::testing
