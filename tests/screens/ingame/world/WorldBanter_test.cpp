// Party banter: who speaks to whom, what the interaction table makes of them, and the lines and turns posted.
#include <gtest/gtest.h>

#include <cstring>

#include "area/AreaTestSupport.h"
#include "creature/CombatMessages.h"
#include "framework/core/ProcessContext.h"
#include "game/NewGameMessages.h"
#include "game/PartyMessages.h"
#include "framework/core/Random.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// The generator's draws for one test: the values given, the last repeated.
class ScopedRandomSequence {
 public:
  // Installs the first list through Set, so construction and a later change of values take the
  // same path.
  explicit ScopedRandomSequence(std::vector<int> values) { Set(std::move(values)); }
  // The list and its position are statics that outlast this object, so the source is taken away
  // here and later tests do not draw from an old list.
  ~ScopedRandomSequence() { SetRand15Source(nullptr); }
  // May be called in the middle of a test. The position goes back to 0 so that the new list is
  // read from its start.
  void Set(std::vector<int> values) {
    Values() = std::move(values);
    Next() = 0;
    SetRand15Source([] {
      const std::vector<int>& v = Values();
      size_t& i = Next();
      // The index stops at the last value: {5, 7} gives 5, 7, 7, 7, and {400} gives 400 on each
      // draw. An empty list gives 0.
      return v.empty() ? 0 : v[i < v.size() ? i++ : v.size() - 1];
    });
  }

 private:
  // Static because the lambda captures nothing and has to reach the list by itself. Two live
  // sequences would therefore share one list and one position.
  static std::vector<int>& Values() {
    static std::vector<int> v;
    return v;
  }
  static size_t& Next() {
    static size_t i = 0;
    return i;
  }
};

// Two party members side by side in an area of their own, with an
// interaction table that names a banter for one pair.
struct Banter : WorldFixture {
  // Builds the state in which a banter can start; the tests then change single conditions. The
  // members stand at x 100 and x 140 on the same y.
  Banter() {
    savedMode = EngineMode();
    SetEngineMode(0);
    // These names have to match the row and column labels of the interaction table loaded below.
    const char* names[] = {"ALDA", "BREN"};
    for (int i = 0; i < 2; ++i) {
      members[i] = area.Creature(100 + 40 * i, 100);
      members[i]->m_liveTypeAI.m_EnemyAlly = 2;
      members[i]->m_nSightRadius = 14;
      members[i]->m_remotePlayerId = 1;  // the host's, when there is one
      std::memcpy(members[i]->m_scriptName, names[i], std::strlen(names[i]));
      game->m_characterSlots[i] = members[i]->m_id;
    }
    area.area->SortObjectsByY();
    game->m_nPartySize = 2;
    // The row is the speaker and the column the listener: ALDA to BREN gives BANTER2, BREN to ALDA
    // gives OTHERDL. The diagonal holds "*", so a pair of equal names has no banter.
    game->m_rules.Table(RuleTable::INTERDIA).LoadText(
        "2DA V1.0\n*\n      FILE   25FILE ALDA    BREN\n"
        "ALDA  ALDAI  ALDA25 *       BANTER2\n"
        "BREN  BRENI  BREN25 OTHERDL *\n");
    world.m_nBanterFrequency = 600;
    world.m_nBanterProbability = 100;
    // With 0 here a draw of 0 is not below the limit, so the table's banter is chosen and not the
    // special interaction.
    world.m_nBanterSpecial = 0;
    world.m_bBoredCounting = 1;
  }
  // Runs before the area member is destroyed, so the game, which belongs to the base, no longer
  // names the creatures when they go. The engine mode is global and must be put back for other
  // tests.
  ~Banter() {
    game->m_nPartySize = 0;
    game->m_characterSlots[0] = game->m_characterSlots[1] = -1;
    SetEngineMode(savedMode);
  }
  // The queued messages of one kind.
  template <typename T>
  std::vector<const T*> Posted() const {
    // The pointers are borrowed from the queue and nothing is removed, so counts grow over a whole
    // test.
    std::vector<const T*> out;
    for (const auto& m : queue.m_queued)
      if (auto* t = dynamic_cast<const T*>(m.get())) out.push_back(t);
    return out;
  }
  // By default each draw is 0, which makes the first member the speaker.
  ScopedRandomSequence rand{{0}};
  AreaBuilder area{1024, 1024};
  StubCreature* members[2] = {};
  int32_t savedMode = 0;
};

TEST(WorldBanter, ABanterColumnPlaysTheOpeningThenTheAnswerAfterItsLength) {
  Banter f;
  f.world.m_bForceBanter = 1;
  f.members[0]->m_nDirection = f.members[0]->GetDirectionTo(f.members[1]->m_pos);
  f.members[1]->m_nDirection = f.members[0]->m_nDirection;  // faces away from the speaker
  f.world.UpdateBanter(*f.game);
  // Rand 0 picks the first member as the speaker, the other listens.
  ASSERT_EQ(f.world.m_nBanterSpeaker, f.members[0]->m_id);
  EXPECT_EQ(f.world.m_nBanterListener, f.members[1]->m_id);
  EXPECT_EQ(f.world.m_banterDialog, "BANTER2");
  EXPECT_EQ(f.world.m_bForceBanter, 0);
  EXPECT_EQ(f.world.m_bBoredCounting, 0);
  ASSERT_EQ(f.Posted<CNetMessagePlaySoundSetEntry>().size(), 1u);
  EXPECT_EQ(f.Posted<CNetMessagePlaySoundSetEntry>()[0]->m_creature, f.members[0]->m_id);
  // Only the listener had to turn.
  ASSERT_EQ(f.Posted<CNetMessageFacePoint>().size(), 1u);
  EXPECT_EQ(f.Posted<CNetMessageFacePoint>()[0]->m_targetId, f.members[1]->m_id);
  EXPECT_TRUE(f.world.IsBanterBusy());
  const int32_t length = f.world.m_nBanterLength;
  ASSERT_GT(length, 1);
  // Runs length - 1 updates, none of which may post the answer; with a length of 3 that is two
  // quiet updates, and the third one speaks.
  for (int32_t t = 1; t < length; ++t) f.world.UpdateBanter(*f.game);
  EXPECT_EQ(f.Posted<CNetMessagePlaySoundSetEntry>().size(), 1u);
  f.world.UpdateBanter(*f.game);
  auto lines = f.Posted<CNetMessagePlaySoundSetEntry>();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]->m_creature, f.members[1]->m_id);
  EXPECT_EQ(lines[1]->m_event, 31);  // the second column's answer
  // The banter is over in the same update that posts the answer, so a new one can be forced
  // straight away.
  EXPECT_EQ(f.world.m_nBanterSpeaker, -1);
  EXPECT_EQ(f.world.m_nBanterTicks, 0);
  EXPECT_FALSE(f.world.IsBanterBusy());
  // The next start skips the last speaker: the other member speaks, and
  // its cell names a dialog of no banter column (opening only).
  f.world.m_bForceBanter = 1;
  f.world.UpdateBanter(*f.game);
  EXPECT_EQ(f.world.m_nBanterSpeaker, f.members[1]->m_id);
  EXPECT_EQ(f.world.m_banterDialog, "OTHERDL");
  EXPECT_EQ(CScreenWorld::BanterColumn("OTHERDL"), -1);
  EXPECT_EQ(CScreenWorld::BanterColumn("BANTER"), 0);
}

// Each case changes one thing in a setup that otherwise starts a banter, so a refusal can be
// traced to that one condition.
TEST(WorldBanter, TheStartRules) {
  struct Case {
    const char* what;
    void (*set)(Banter&);
    bool starts;
  } cases[] = {
      {"due on the frequency", [](Banter&) {}, true},
      {"off the frequency", [](Banter& f) { f.game->m_worldTimer.m_gameTime = 601; }, false},
      {"fighting", [](Banter& f) { f.area.area->m_nBattleCountdown = -44; }, false},
      {"busy", [](Banter& f) { f.world.m_nBanterBusy = 1; }, false},
      {"a message", [](Banter& f) { f.world.m_nMessageCountdown = 1; }, false},
      {"below the probability", [](Banter& f) { f.world.m_nBanterProbability = 0; f.rand.Set({400}); }, false},
      {"at the probability", [](Banter& f) { f.world.m_nBanterProbability = 1; f.rand.Set({400}); }, true},
      {"engine mode 2", [](Banter&) { SetEngineMode(2); }, false},
      {"a dialog", [](Banter& f) { f.game->m_nInteractionMode = 0x502; }, false},
      {"a client", [](Banter& f) { f.SetRole(2); }, false},
      {"the speaker busy", [](Banter& f) { f.members[0]->m_curAction.m_id = 3; }, false},
      {"the speaker idling", [](Banter& f) { f.members[0]->m_curAction.m_id = 63; }, true},
      {"the listener too far", [](Banter& f) { f.members[1]->m_nSightRadius = 0, f.members[0]->m_nSightRadius = 1; }, false},
      {"the listener no party member", [](Banter& f) { f.members[1]->m_liveTypeAI.m_EnemyAlly = 255; }, false},
      {"a pair the table leaves out", [](Banter& f) { std::memcpy(f.members[1]->m_scriptName, "ALDA", 4); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Banter f;
    // The visible area is the members' own.
    f.game->m_gameAreas[0] = f.area.area.get();
    // The force flag stays off in this test, so the frequency and probability decide.
    f.game->SetVisibleAreaIndex(0);
    // 1200 is twice the frequency of 600 and so is due; the 601 of the second case is not a
    // multiple.
    f.game->m_worldTimer.m_gameTime = 1200;
    // Has to come after the common setup, or that setup would overwrite the case's own game time.
    c.set(f);
    f.world.UpdateBanter(*f.game);
    EXPECT_EQ(f.world.m_nBanterSpeaker != -1, c.starts);
    // The area belongs to the fixture, so the game's plain pointer is cleared before the fixture
    // is destroyed.
    f.game->m_gameAreas[0] = nullptr;
  }
}

TEST(WorldBanter, TheSpecialEntryStartsTheInteractionDialog) {
  struct Case {
    const char* what;
    int role;
    int32_t lockOff, bored;
    bool interacts;
  } cases[] = {
      {"single play", 0, 0, 1, true},
      {"a host with banters locked", 1, 1, 1, false},  // the table's banter instead
      {"a host with banters free", 1, 0, 1, true},
      {"not bored yet: no banter at all", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Banter f;
    f.SetRole(c.role);
    // Despite the name lockOff, a value of 1 is the locked case.
    f.game->m_options.m_bDisableBanters = c.lockOff;
    f.world.m_bBoredCounting = c.bored;
    f.world.m_nBanterSpecial = 1;  // rand 0 is below it
    f.world.m_bForceBanter = 1;
    f.world.UpdateBanter(*f.game);
    auto actions = f.Posted<CNetMessageAddAction>();
    // An action is posted only where the special entry wins. The locked host falls back to the
    // table's banter, and the member not yet bored gets neither, though the banter is forced.
    ASSERT_EQ(actions.size(), c.interacts ? 1u : 0u);
    if (c.interacts) {
      EXPECT_EQ(actions[0]->m_targetId, f.members[0]->m_id);
      EXPECT_EQ(actions[0]->m_action.m_id, 168);
      EXPECT_EQ(actions[0]->m_action.m_target.m_Instance, f.members[1]->m_id);
      EXPECT_EQ(f.world.m_nBanterSpeaker, -1);  // over at once
    } else if (c.bored == 1) {
      EXPECT_EQ(f.world.m_banterDialog, "BANTER2");
    } else {
      EXPECT_EQ(f.world.m_nBanterSpeaker, -1);
    }
  }
}

}  // namespace
}  // namespace vortan::testing
