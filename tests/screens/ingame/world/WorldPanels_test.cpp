// The party panels: pick party and its counts, the portraits' swap, movies from events and queues, the death panel's way out.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/ProcessContext.h"
#include "game/NewGameMessages.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// A leader and two members in the party, one character waiting to join.
struct Panels : WorldFixture {
  // The characters are added in order, so members[0] is the leader and the tests reach the other
  // two as members[1] and members[2]. EXPECT_TRUE is used because ASSERT_TRUE holds a return
  // statement that a constructor cannot compile.
  Panels() {
    game->m_nInteractionMode = CMerGame::kModeNormal;
    for (int i = 0; i < 3; ++i) {
      StubCreature* c = b.Creature(100 + 20 * i, 100);
      members.push_back(c->m_id);
      EXPECT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    }
    waiting = b.Creature(200, 100)->m_id;
    EXPECT_TRUE(game->AddCharacterToOverflow(waiting));
    // Set directly, so a test can see this entry give way to the panel and come back afterwards.
    menus.stack = {"WORLD_ACTIONBAR"};
  }
  // This body runs before b and the fixture's base are destroyed, so the group is emptied while
  // the game and the creatures' builder still exist.
  ~Panels() { game->m_selectionGroup.RemoveAll(); }
  // Counts the queued action messages with action ID 21. Messages of other types give null in the
  // cast and are skipped, and nothing is taken off the queue.
  size_t Leaves() const {
    size_t n = 0;
    for (const auto& m : queue.m_queued)
      if (const auto* a = dynamic_cast<const CNetMessageAddAction*>(m.get())) n += a->m_action.m_id == 21;
    return n;
  }
  AreaBuilder b;
  std::vector<int32_t> members;
  int32_t waiting = -1;
};

// With three in the party and one waiting, a single removal brings the count to 0 and makes Done
// clickable. A second removal must leave it at 0, not -1.
TEST(WorldPanels, PickPartyWaitsForEveryRemovalAndNeverCountsBelowZero) {
  Panels p;
  p.world.StartPickParty();
  EXPECT_TRUE(p.world.m_bPaused);
  EXPECT_EQ(p.world.m_bPickPartyOpen, 1);
  EXPECT_EQ(p.game->m_nInteractionMode, CMerGame::kModePickParty);
  EXPECT_EQ(p.menus.stack, (std::vector<std::string>{"WORLD_PICKPARTY"}));
  // The members but the leader, then the waiting character.
  std::vector<int32_t> listed;
  // An index past the end answers -1, which ends the loop: indexes 0 to 2 hold characters and
  // index 3 stops it.
  for (int i = 0; p.world.GetPickPartyCharacterId(i) != -1; ++i) listed.push_back(p.world.GetPickPartyCharacterId(i));
  EXPECT_EQ(listed, (std::vector<int32_t>{p.members[1], p.members[2], p.waiting}));
  EXPECT_FALSE(p.world.IsPickPartyDoneButtonClickable());
  EXPECT_FALSE(p.world.IsPickPartyRemoveButtonClickable());

  // A second click on the selected portrait clears the selection.
  p.world.OnPickPartyPortraitButtonClick(0);
  p.world.OnPickPartyPortraitButtonClick(0);
  EXPECT_FALSE(p.world.IsPickPartyRemoveButtonClickable());
  // Selects again, so that the rebuild has a selection to drop.
  p.world.OnPickPartyPortraitButtonClick(1);
  // A rebuild while the panel is open keeps the list, only the selection goes.
  p.world.BuildPickPartyList();
  EXPECT_EQ(p.world.m_nPickPartyRemoveId, -1);
  EXPECT_EQ(p.world.GetPickPartyCharacterId(2), p.waiting);
  // The leader is not listed, so portrait 1 is members[2].
  p.world.OnPickPartyPortraitButtonClick(1);
  EXPECT_EQ(p.world.m_nPickPartyRemoveId, p.members[2]);
  p.world.RemoveCharacterFromParty();
  // The departure shows up as a queued action, exactly one for the one removal.
  EXPECT_EQ(p.Leaves(), 1u);
  EXPECT_EQ(p.world.m_nPickPartyToRemove, 0);
  // The waiting character moves from index 2 to index 1 once members[2] is gone.
  EXPECT_EQ(p.world.GetPickPartyCharacterId(1), p.waiting) << "the gap closes";
  EXPECT_TRUE(p.world.IsPickPartyDoneButtonClickable());
  p.world.OnPickPartyPortraitButtonClick(0);
  p.world.RemoveCharacterFromParty();
  EXPECT_EQ(p.world.m_nPickPartyToRemove, 0);

  p.world.OnPickPartyDoneButtonClick();
  EXPECT_FALSE(p.world.m_bPaused);
  EXPECT_EQ(p.world.m_bPickPartyOpen, 0);
  EXPECT_EQ(p.game->m_nInteractionMode, CMerGame::kModeNormal);
  EXPECT_EQ(p.menus.stack, (std::vector<std::string>{"WORLD_ACTIONBAR"}));
  EXPECT_EQ(p.world.GetPickPartyCharacterId(0), -1);
}

TEST(WorldPanels, LeavingTheWorldScreenEndsThePickPartyPanel) {
  // Another screen taking over with the panel open ends the panel as its
  // done button does: the mode, the menus and the list all go back.
  Panels p;
  p.world.StartPickParty();
  // Set by hand, so no removal is outstanding although nobody has left.
  p.world.m_nPickPartyToRemove = 0;
  // Forgets the calls made while opening, so the count below sees only what OnDeactivate does.
  p.menus.calls.clear();
  p.world.OnDeactivate();
  EXPECT_EQ(p.world.m_bPickPartyOpen, 0);
  EXPECT_EQ(p.game->m_nInteractionMode, CMerGame::kModeNormal);
  EXPECT_EQ(p.menus.Count("pop WORLD_PICKPARTY"), 1);
  EXPECT_FALSE(p.world.m_bPaused);
  EXPECT_EQ(p.world.GetPickPartyCharacterId(0), -1);
}

TEST(WorldPanels, AClientOnlyLooksAtThePickPartyPanel) {
  Panels p;
  p.SetRole(2);
  p.world.StartPickParty();
  // A count of 0 is what makes Done clickable in the first test, so the refusal below comes from
  // the client role alone.
  p.world.m_nPickPartyToRemove = 0;
  p.world.OnPickPartyPortraitButtonClick(0);
  EXPECT_EQ(p.world.m_nPickPartyRemoveId, -1);
  EXPECT_FALSE(p.world.IsPickPartyDoneButtonClickable());
  EXPECT_FALSE(p.world.IsPickPartyRemoveButtonClickable());
}

TEST(WorldPanels, PortraitsSwapOnlyTwoDifferentSlotsWithNoPanelOpen) {
  Panels p;
  const int32_t first = p.game->m_portraitOrder[1], second = p.game->m_portraitOrder[2];
  p.world.SwapPortraits(1, 1);
  EXPECT_EQ(p.game->m_portraitOrder[1], first);
  // The slots differ this time, so only the open container can block the swap. The same call
  // succeeds once the flag is cleared.
  p.world.m_bContainerOpen = 1;
  p.world.SwapPortraits(1, 2);
  EXPECT_EQ(p.game->m_portraitOrder[1], first);
  p.world.m_bContainerOpen = 0;
  p.world.SwapPortraits(1, 2);
  EXPECT_EQ(p.game->m_portraitOrder[1], second);
  EXPECT_EQ(p.game->m_portraitOrder[2], first);
}

TEST(WorldPanels, MoviesQueueOrPlayAndTheDeathMovieWaitsForThePanel) {
  WorldFixture f;
  EXPECT_TRUE(f.world.PlayMovie("LATER", 0, 1));
  EXPECT_EQ(f.world.m_queuedMovie, "LATER");
  EXPECT_TRUE(f.world.m_movies.empty()) << "a queued movie is not played yet";
  // Played at once but not from an event, so no death panel is left pending. The same movie from
  // an event also plays and sets the mark.
  EXPECT_TRUE(f.world.PlayMovie("DEATHAND"));
  EXPECT_EQ(f.world.m_bDeathMoviePending, 0) << "only from an event";
  EXPECT_TRUE(f.world.PlayMovie("DEATHAND", 1));
  EXPECT_EQ(f.world.m_bDeathMoviePending, 1);
  EXPECT_EQ(f.world.m_movies, (std::vector<std::string>{"DEATHAND", "DEATHAND"}));
  // A client asks the host for a movie that is not from an event.
  f.SetRole(2);
  f.world.PlayMovie("CLIENT");
  // Still the two DEATHAND entries: the client's call sent a request and played nothing itself.
  EXPECT_EQ(f.world.m_movies.size(), 2u);
  EXPECT_EQ(f.world.LastCall(), "RequestMovie(CLIENT)");
  f.SetRole(0);
}

TEST(WorldPanels, TheDeathPanelShowsItsTextAndLoadLeavesIt) {
  WorldFixture f;
  // Set before the panel starts, because starting it publishes this number to Lua as
  // worldDeathStr.
  f.world.m_nDeathStrref = 1234;
  f.world.StartDeathPanel();
  EXPECT_EQ(f.world.m_bDeathPanelOpen, 1);
  EXPECT_EQ(f.game->m_nInteractionMode, CMerGame::kModeDeathPanel);
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"WORLD_DEATH"}));
  lua_State* L = LuaState();
  lua_getglobal(L, "worldDeathStr");
  EXPECT_EQ(lua_tointeger(L, -1), 1234);
  // lua_getglobal pushed one value, and popping it keeps the Lua stack balanced.
  lua_pop(L, 1);
  EXPECT_FALSE(f.world.IsWorldInputAllowed());
  f.world.OnDeathLoad();
  EXPECT_EQ(f.world.m_bDeathPanelOpen, 0);
  EXPECT_EQ(f.game->m_nInteractionMode, CMerGame::kModeNormal);
  // Empty rather than back to an action bar, since this test uses the plain fixture and put no
  // menu on the stack.
  EXPECT_TRUE(f.menus.stack.empty());
  EXPECT_TRUE(f.world.IsWorldInputAllowed());
  // Assigning nil removes the global, so 1234 does not linger in the Lua state after this test.
  lua_pushnil(L);
  lua_setglobal(L, "worldDeathStr");
}

}  // namespace
}  // namespace vortan::testing
