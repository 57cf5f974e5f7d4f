// The rest and save checks, the rest rounds with their inn cost, dreams and movies, and the 'r' packets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/RestScreensSeam.h"
#include "game/NewGameMessages.h"
#include "net/NetMessageAddEffect.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Checks when the game lets a party rest or save, what a rest does to time, gold, wounds, dreams
// and movies, and how host and client share one. Rest builds a game with one outdoor area, and
// tests add members and then call the game directly. RestParty does not touch the members itself:
// it posts messages to the queue, which tests either inspect there or run with DispatchIncoming.
// Movies, dreams and screen changes end up in the screens object, whose hook is global, so the
// fixture built last receives them.
struct Rest {
  Rest() {
    SetRestScreens(&screens);
    game.m_pPartyMessageQueue = &queue;
    b.area->m_pGame = &game;
    b.area->m_areaFlags = 0x01;  // outdoors: fit for rest
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_options.m_nEffectTextLevel = 0;
  }
  ~Rest() {
    // The area belongs to b, which is destroyed before game, so the borrowed pointer has to leave
    // the slot first.
    game.m_gameAreas[0] = nullptr;
    SetRestScreens(nullptr);
  }
  // A member at the point, missing `missing` of its 20 hit points.
  StubCreature* Member(int32_t x, int32_t y, int16_t missing = 0) {
    StubCreature* c = b.Creature(x, y);
    c->m_derivedStats.m_nMaxHitPoints = 20;
    // The field is 16 bits wide and is read back as signed. Missing 10000 stores uint16_t(-9980) =
    // 55556, which reads as -9980 again.
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(20 - missing));
    // Living attributes: one below 1 kills the creature at its first rebuild.
    for (uint16_t attribute = 0x238; attribute <= 0x23E; ++attribute)
      c->m_baseStats.SetU8(attribute, attribute == 0x239 ? 0 : 10);
    EXPECT_TRUE(game.AddCharacterToParty(c->m_id, -1));
    return c;
  }
  // Picks the queued messages of one type and keeps their order. The queue still owns them, so the
  // pointers are good only until it lets them go.
  template <typename T>
  std::vector<T*> Messages() {
    std::vector<T*> out;
    for (auto& m : queue.m_queued)
      if (auto* t = dynamic_cast<T*>(m.get())) out.push_back(t);
    return out;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b{2000, 2000};
  IRestScreens screens;
  CPostedMessageQueue queue;
};

// Where a member carries its effect: a stored image, or an effect object in
// its timed or its equipped list.
enum class Where { kImage, kTimed, kEquipped };

// The effect's first parameter is the text to show as the reason and its second says what is
// blocked. Both ways of building it must give the checks the same answer.
void AddOpcode338(CGameSprite& c, uint32_t strref, uint32_t what, Where where = Where::kImage) {
  // An image read from a file and an effect made in code end up alike in
  // the lists.
  CActiveEffect* e = nullptr;
  if (where == Where::kImage) {
    EffectFileRecord fx;
    fx.m_opcode = 338;
    fx.m_param1 = strref;
    fx.m_param2 = what;
    e = CreateEffectFromEffectRecord(fx);
  } else {
    e = new CActiveEffect();
    e->m_opcode = 338;
    e->m_param1 = strref;
    e->m_param2 = what;
  }
  (where == Where::kEquipped ? c.EquippedEffects() : c.TimedEffectList()).AddTail(e);
}

TEST(RestChecks, DistanceFromTheFirstMemberSplitsTheParty) {
  struct Case {
    int32_t dx, dy;
    uint32_t strref;
  };
  // 512 pixels sideways, 384 up or down.
  for (const Case& k : {Case{600, 0, 0xF00377}, Case{450, 0, 0xF0039F}, Case{0, 450, 0xF00377},
                        Case{0, -450, 0xF00377}, Case{512, 0, 0xF0039F}, Case{0, 384, 0xF0039F}}) {
    Rest r;
    r.Member(700, 700);
    r.Member(700 + k.dx, 700 + k.dy);
    uint32_t out = 0;
    EXPECT_EQ(r.game.CanRest(out, false), k.strref == 0xF0039F) << k.dx << "," << k.dy;
    EXPECT_EQ(out, k.strref) << k.dx << "," << k.dy;
  }
}

TEST(RestChecks, FarCoordinatesDoNotWrapIntoANearDistance) {
  Rest r;
  r.Member(0, 0);
  // The square of 0x7FFFFF00 is 2^62 - 2^40 + 65536. Cut to 32 bits only 65536 would remain, the
  // square of 256, and the member would pass as close by.
  r.Member(100, 0)->m_pos.x = 0x7FFFFF00;  // dx² is far beyond 32 bits
  uint32_t out = 0;
  EXPECT_FALSE(r.game.CanRest(out, false));
  EXPECT_EQ(out, 0xF00377u);
}

TEST(RestChecks, Opcode338BlocksSavingRestingOrBoth) {
  struct Case {
    uint32_t what;
    bool save, rest;
  };
  for (Where where : {Where::kImage, Where::kTimed, Where::kEquipped}) {
    const int w = int(where);
    // The second parameter selects the block: 2 stops both, 1 only saving, 0 only resting, and 3
    // neither.
    for (const Case& k : {Case{2, false, false}, Case{1, false, true}, Case{0, true, false}, Case{3, true, true}}) {
      Rest r;
      StubCreature* c = r.Member(100, 100);
      // A text of 0xFFFFFFFF means the effect brings none, so each check falls back on a default
      // of its own, and the two defaults differ.
      AddOpcode338(*c, 0xFFFFFFFF, k.what, where);
      uint32_t out = 0;
      EXPECT_EQ(r.game.CanSaveGame(out, false, false, false), k.save) << k.what << " list " << w;
      if (!k.save) {
        EXPECT_EQ(out, 0xF00378u) << w;  // the default reason
      }
      EXPECT_EQ(r.game.CanRest(out, false), k.rest) << k.what << " list " << w;
      if (!k.rest) {
        EXPECT_EQ(out, 0xF00372u) << w;
      }
    }
    Rest r;
    AddOpcode338(*r.Member(100, 100), 1234, 2, where);
    uint32_t out = 0;
    EXPECT_FALSE(r.game.CanRest(out, false));
    EXPECT_EQ(out, 1234u) << w;  // its own strref
  }
}

TEST(RestChecks, AClientMayNotSaveButItsRestCheckGoesOn) {
  Rest r;
  // Role 2 is a client and role 1, used further down, the host. The refusal to save falls away
  // when the second argument is true.
  r.services.SetRole(2);
  r.Member(100, 100);
  uint32_t out = 0;
  EXPECT_FALSE(r.game.CanSaveGame(out, false, false, false));
  EXPECT_EQ(out, 0xF00390u);
  EXPECT_TRUE(r.game.CanSaveGame(out, true, false, false));
  EXPECT_TRUE(r.game.CanRest(out, false));
  // Without the player's rest permission the session refuses.
  EXPECT_FALSE(r.game.CanRest(out, false, false));
  EXPECT_EQ(out, 0xF00492u);
}

TEST(RestChecks, RestAnywhereOverridesTheAreaTypeAndNobodyInAnAreaCannotRest) {
  Rest r;
  r.b.area->m_areaFlags = 0x04;  // none of 0x01, 0x20, 0x80
  r.Member(100, 100);
  uint32_t out = 0;
  EXPECT_FALSE(r.game.CanRest(out, false));
  EXPECT_EQ(out, 0xF00374u);
  // Resting anywhere lifts only the demand on the area type. The empty party below is refused with
  // the same argument set.
  EXPECT_TRUE(r.game.CanRest(out, true));
  EXPECT_EQ(out, 0xF0039Fu);
  Rest empty;
  EXPECT_FALSE(empty.game.CanRest(out, true));
  EXPECT_EQ(out, 0xF00372u);
}

TEST(RestChecks, TheAreaRefusesByItsFlagsAndBattles) {
  Rest r;
  r.Member(100, 100);
  uint32_t out = 0;
  // This header byte is separate from m_areaFlags, and the same bit has another meaning there:
  // 0x20 forbids resting here but marks a dungeon in m_areaFlags.
  r.b.area->m_header[CGameArea::kHeaderAreaFlags] = 0x20;
  EXPECT_FALSE(r.game.CanRest(out, false));
  EXPECT_EQ(out, 0xF00373u);
  EXPECT_TRUE(r.game.CanSaveGame(out, false, false, true));  // saving there is allowed
  r.game.SetVisibleAreaIndex(1);  // no longer the visible area
  EXPECT_TRUE(r.b.area->CanRestOrSave(out, 1, 1));
  // The area is no longer the visible one, yet its flag still stops the save.
  r.b.area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;
  EXPECT_FALSE(r.game.CanSaveGame(out, false, false, true));
  EXPECT_EQ(out, 0xF00378u);
  r.b.area->m_header[CGameArea::kHeaderAreaFlags] = 0;
  r.b.area->m_nBattleCountdown = 5;
  EXPECT_FALSE(r.game.CanSaveGame(out, false, false, true));
  EXPECT_EQ(out, 0xF00379u);
  // With the last argument false the same running battle countdown no longer stands in the way of
  // the save.
  EXPECT_TRUE(r.game.CanSaveGame(out, false, false, false));
  uint32_t store = 0;
  // The battle is cleared first, leaving the open store as the reason for the refusal. Starting a
  // store remains possible meanwhile.
  r.b.area->m_nBattleCountdown = 0;
  r.screens.storeActive = true;
  EXPECT_FALSE(r.game.CanSaveGame(out, false, false, false));
  EXPECT_EQ(out, 0xF0037Bu);
  EXPECT_TRUE(r.game.CanStartStore(store));
}

TEST(Resting, TheLuaRestMakesOneRoundWithOneHitPointEach) {
  Rest r;
  StubCreature* a = r.Member(100, 100, 5);
  StubCreature* c = r.Member(120, 100, 5);
  r.game.m_worldTimer.m_gameTime = 40000;
  EXPECT_TRUE(r.game.RestParty(0xFF, 1, false, true, 0));
  EXPECT_EQ(r.game.m_nLastRestRounds, 1u);
  // One round takes 36000 units of game time, however little it heals.
  EXPECT_EQ(r.game.m_worldTimer.m_gameTime, 40000u + 36000u);
  // Each member gets one healing effect and one action, queued in party order. Nothing has been
  // applied to the creatures yet.
  std::vector<CNetMessageAddEffect*> fx = r.Messages<CNetMessageAddEffect>();
  ASSERT_EQ(fx.size(), 2u);
  EXPECT_EQ(fx[0]->m_target, a->m_id);
  EXPECT_EQ(fx[1]->m_target, c->m_id);
  EXPECT_EQ(fx[0]->m_pEffect->m_opcode, 17u);
  EXPECT_EQ(fx[0]->m_pEffect->m_param1, 1u);
  std::vector<CNetMessageAddAction*> acts = r.Messages<CNetMessageAddAction>();
  ASSERT_EQ(acts.size(), 2u);
  EXPECT_EQ(acts[0]->m_action.m_id, 96);
  EXPECT_EQ(r.screens.movies, std::vector<std::string>{"REST"});  // an outdoor area without its own movie
}

TEST(Resting, TheRestsHitPointsReachTheMembersWhenItsMessagesRunAndNeverPassTheMaximum) {
  Rest r;
  StubCreature* a = r.Member(100, 100, 5);
  StubCreature* b = r.Member(120, 100, 2);
  StubCreature* full = r.Member(140, 100, 0);
  // Member fills in only the derived maximum. The base one is needed as well, because the derived
  // values are rebuilt when the messages run.
  for (StubCreature* c : {a, b, full}) c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20);
  ASSERT_TRUE(r.game.RestParty(0xFF, 3, false, false, 0));
  // Hit points change only here. With 3 healed, 15 becomes 18, 18 would become 21 but stops at 20,
  // and 20 stays.
  r.queue.DispatchIncoming();
  auto hp = [](const CGameSprite* c) { return int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)); };
  EXPECT_EQ(hp(a), 18);
  EXPECT_EQ(hp(b), 20);
  EXPECT_EQ(hp(full), 20);
  // The effect is spent once applied: a later refresh heals nothing more.
  EXPECT_FALSE(a->TimedEffectList().HasOpcode(CActiveEffect::kOpcodeHitPoints));
  // Marking the state as changed forces a real rebuild, which would heal a second time if the
  // effect were still in the list.
  a->m_bStateChanged = 1;
  a->RefreshState();
  EXPECT_EQ(hp(a), 18);
}

TEST(Resting, HealOnRestRepeatsRoundsWhileSomeoneIsWounded) {
  Rest r;
  r.game.m_options.m_bRestHealParty = 1;
  r.Member(100, 100, 10);
  EXPECT_TRUE(r.game.RestParty(0xFF, 1, false, false, 0));
  // Thresholds 1, 2, ... 10: the member is no longer missing more at 10.
  EXPECT_EQ(r.game.m_nLastRestRounds, 10u);
  EXPECT_EQ(r.game.m_worldTimer.m_gameTime, 10u * 36000u);
  // The rounds are summed into one effect: ten rounds of 1 point give a single amount of 10.
  EXPECT_EQ(r.Messages<CNetMessageAddEffect>()[0]->m_pEffect->m_param1, 10u);
}

TEST(Resting, AnInnChargesPerRoundAndStopsWhenTheNextCannotBePaid) {
  struct Case {
    uint32_t gold, cost, rounds, left;
  };
  // A third round at 10 would need more than 30 gold.
  for (const Case& k : {Case{25, 10, 2, 5}, Case{31, 10, 3, 1}, Case{5, 10, 1, 0},
                        Case{100, 0x80000000u, 1, 0}}) {
    Rest r;
    r.game.m_options.m_bRestHealParty = 1;
    // So many missing points keep the member wounded throughout, so only the gold can end the
    // rounds.
    r.Member(100, 100, 10000);
    r.game.m_nPartyGold = k.gold;
    r.screens.storeOpen = true;
    EXPECT_TRUE(r.game.RestParty(0xFF, 1, true, true, k.cost));
    EXPECT_EQ(r.game.m_nLastRestRounds, k.rounds) << k.gold;
    EXPECT_EQ(r.game.m_nPartyGold, k.left) << k.gold;
    EXPECT_EQ(r.screens.movies, std::vector<std::string>{"RESTINN"});
    ASSERT_FALSE(r.screens.shown.empty());
    EXPECT_EQ(r.screens.shown.back(), IRestScreens::kStore);
  }
}

class DreamTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The array is static so that its bytes outlive SetUp, since the resource may go on pointing
    // at them. One is taken off the size to leave out the string's closing zero.
    static uint8_t text[] = "2DA V1.0\n*\nA\n";
    CResource* res = dimmFindResource(CResRef("DRMTXT3"), 1012, true);
    dimmAttachData(res, text, sizeof text - 1, false, true);
  }
  static void SetVar(CMerGame& g, const char* name, int32_t value) {
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = value;
    g.m_variables.SetVariable(v);
  }
};

TEST_F(DreamTables, TheNextDreamBeforeTheChapterIsShownAndTheChapterOnlySometimes) {
  {
    Rest r;
    r.Member(100, 100);
    // The next dream, 3, lies before chapter 5, so it is shown without a roll and DREAM moves on
    // to 3.
    SetVar(r.game, "DREAM", 2);
    SetVar(r.game, "CHAPTER", 5);
    r.game.RestParty(0xFF, 1, false, true, 0);
    EXPECT_EQ(r.screens.dreams, std::vector<int32_t>{3});
    EXPECT_EQ(r.game.m_variables.FindVariable("DREAM")->m_intValue, 3);
    EXPECT_EQ(r.game.m_bDreamShown, 1);
    EXPECT_TRUE(r.screens.movies.empty());  // no dream to show: no movie either
  }
  Rest r;
  r.Member(100, 100);
  // Now the next dream equals the chapter, and it comes only about one time in three.
  SetVar(r.game, "CHAPTER", 3);
  SeedRand15(7);
  int shown = 0;
  const int tries = 3000;
  for (int i = 0; i < tries; ++i) {
    // Both values are set back before each try, so that every roll starts from the same state and
    // no shown dream suppresses the next.
    SetVar(r.game, "DREAM", 2);
    r.game.m_bDreamShown = 0;
    if (r.game.ChooseDream() == 3) ++shown;
  }
  // The standard deviation over 3000 tries is about 0.009, so a margin of 0.04 is wide enough for
  // chance yet still tells a third from a quarter or a half.
  EXPECT_NEAR(double(shown) / tries, 1.0 / 3.0, 0.04);
  r.game.m_bDreamShown = 1;
  for (int i = 0; i < 50; ++i) {
    r.game.m_bDreamShown = 1;
    EXPECT_EQ(r.game.ChooseDream(), 2);  // never right after a shown dream
  }
}

TEST(Resting, ADungeonWithoutItsOwnMoviePlaysTheDungeonMovie) {
  Rest r;
  r.b.area->m_areaFlags = 0x20;
  r.Member(100, 100);
  r.game.RestParty(0xFF, 1, false, true, 0);
  EXPECT_EQ(r.screens.movies, std::vector<std::string>{"RESTDUNG"});
  Rest own;
  own.b.area->m_areaFlags = 0x20;
  // The game time is left at 0, which counts as night, so the area's own night movie replaces the
  // general one.
  own.b.area->m_restMovieNight = "MYNIGHT";
  own.Member(100, 100);
  own.game.RestParty(0xFF, 1, false, true, 0);
  EXPECT_EQ(own.screens.movies, std::vector<std::string>{"MYNIGHT"});
}

TEST(Resting, TheHostAnnouncesAndHonoursOnlyARequestItsChecksAllow) {
  Rest r;
  r.services.SetRole(1);
  r.Member(100, 100);
  const uint8_t request[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Without the player's rest permission nothing happens.
  EXPECT_FALSE(r.game.OnRestRequest(request, sizeof request, false));
  EXPECT_TRUE(r.services.handler.m_restPackets.empty());
  // One byte short of the ten a request needs, so it is refused although the permission is given.
  EXPECT_FALSE(r.game.OnRestRequest(request, 9, true));
  EXPECT_TRUE(r.game.OnRestRequest(request, sizeof request, true));
  ASSERT_EQ(r.services.handler.m_restPackets.size(), 1u);
  EXPECT_EQ(r.services.handler.m_restPackets[0].first, 'A');
  // The announcement is the request's ten bytes with the dream's number in front.
  EXPECT_EQ(r.services.handler.m_restPackets[0].second.size(), 11u);
  EXPECT_EQ(r.services.handler.m_restPackets[0].second[0], 0);  // "DREAM" stays 0: no dream

  Rest c;
  c.services.SetRole(2);
  c.Member(100, 100);
  // A client's call succeeds once the request is sent. Its own clock stands still and it shows
  // nothing until the announcement arrives.
  EXPECT_TRUE(c.game.RestParty(0xFF, 1, false, true, 0));
  ASSERT_EQ(c.services.handler.m_restPackets.size(), 1u);
  EXPECT_EQ(c.services.handler.m_restPackets[0].first, 'R');
  EXPECT_EQ(c.game.m_worldTimer.m_gameTime, 0u);  // the host rests, not the client
  // The leading 0xFF stands for no dream, so the rest shows a movie instead.
  const uint8_t announced[11] = {0xFF, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(c.game.OnRestAnnounced(announced, sizeof announced));
  EXPECT_EQ(c.screens.movies.size(), 1u);
  EXPECT_EQ(c.services.handler.m_restPackets.size(), 1u);  // nothing sent back
}

}  // namespace
}  // namespace vortan::testing
