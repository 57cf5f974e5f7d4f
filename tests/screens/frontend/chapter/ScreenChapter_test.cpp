// The chapter screen: chapters and their titles, text screens and credits, dreams, pictures, music and where done leads.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>

#include "area/AreaTestSupport.h"
#include "audio/SoundMixer.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/TransitionRecords.h"
#include "net/MultiplayerSession.h"
#include "rules/records/CSpellRef.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/movies/MoviesTestSupport.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "support/TestSoundMixer.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

// The songs asked for, as "song/mode".
class SongLog : public CSoundMixer {
 public:
  SongLog() { SetTestSoundMixer(this); }
  ~SongLog() override { SetTestSoundMixer(nullptr); }
  void StartSong(int32_t song, int32_t mode, int32_t) override {
    songs.push_back(std::to_string(song) + "/" + std::to_string(mode));
  }
  Strings songs;
};

struct Chapter : Movies {
  Chapter() {
    for (const char* name : {"CHPTXT1", "DRMTXT1", "DRMBONUS", "25ecred", "ONETEXT"}) {
      const Bytes b = GeneratedFixture("story-files", std::string(name) + ".2da");
      RegisterResource(name, 1012, b);
    }
    // The menus' background function keeps its argument.
    EXPECT_EQ(luaL_dostring(LuaState(), "function setChapterBackground(n) background = n end"), 0);
  }
  ~Chapter() {
    for (const char* name : {"setChapterBackground", "background", "text_CHAPTERSCROLL", "text_CHAPTERSCROLL_title",
                             "text_CHAPTERSCROLL_timeStart", "text_CHAPTERSCROLL_auto", "epilogueImage",
                             "chapterBackground"}) {
      lua_pushnil(LuaState());
      lua_setglobal(LuaState(), name);
    }
  }
  void SetChapter(int32_t n) {
    CGameVariable v;
    v.SetName("CHAPTER");
    v.m_intValue = n;
    game->m_variables.SetVariable(v);
  }
  // Done leads to this world screen and this start screen.
  void LinkWorldAndStart(CScreenStart& start) {
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.world = &worldScreen;
    links.start = &start;
    SetScreenBaseLinks(links);
  }
  StoryTalk talk;
  CScreenWorld worldScreen;
};

std::string Global(const char* name) { return world::GetGlobalString(name); }
double Number(const char* name) { return world::GetGlobalNumber(name); }

// The chapter kept within 0..31; the title comes from the talk table and is
// set as a value, so its apostrophe stays text.
TEST(ScreenChapter, TheChapterIsClampedAndItsTitleSetAsAValue) {
  struct Case {
    int32_t chapter;
    int32_t shown;
    const char* title;
  };
  const Case cases[] = {{40, 31, "Chapter 31: the king's road"},
                        {-1, 0, "Prologue"},
                        {0, 0, "Prologue"},
                        {5, 5, "Chapter 5: the king's road"}};
  for (const Case& c : cases) {
    Chapter f;
    f.SetChapter(c.chapter);
    f.chapter.ShowChapter("CHPTXT1");
    EXPECT_EQ(f.chapter.m_nChapter, c.shown) << c.chapter;
    EXPECT_EQ(Global("text_CHAPTERSCROLL_title"), c.title) << c.chapter;
    EXPECT_EQ(Number("background"), c.shown);
    // The first text entry is never shown.
    EXPECT_EQ(Global("text_CHAPTERSCROLL"), "Text 11");
    EXPECT_EQ(Number("text_CHAPTERSCROLL_auto"), 1);
    EXPECT_EQ(f.menus.stack, Strings{"CHAPTER"});
    EXPECT_EQ(f.chapter.m_nSong, 7);
  }
  // An arena game's chapter shows background 20; no table still pushes the
  // menu with its title.
  Chapter f;
  f.game->m_bArenaCampaign = 1;
  f.chapter.ShowChapter("CHPTXT1");
  EXPECT_EQ(Number("background"), 20);
  Chapter g;
  g.chapter.ShowChapter("NOTABLE");
  EXPECT_EQ(g.menus.stack, Strings{"CHAPTER"});
  EXPECT_EQ(Global("text_CHAPTERSCROLL_title"), "Prologue");
}

// The table's default value decides the picture and the menu.
TEST(ScreenChapter, TextScreensTakeTheirPictureAndMenuFromTheTablesDefault) {
  {
    // "*EPIPIC": an epilogue picture with its song; "25ecredNORM" shows
    // the credits and is kind 4.
    Chapter f;
    SongLog songs;
    f.chapter.StartTextScreen("25ecredNORM");
    EXPECT_EQ(f.chapter.m_nKind, 4);
    EXPECT_EQ(f.chapter.m_resTextScreen, CResRef("25ECRED"));
    EXPECT_EQ(Number("background"), 63);
    EXPECT_EQ(Global("epilogueImage"), "EPIPIC");
    EXPECT_EQ(f.menus.stack, Strings{"EPILOGUE"});
    EXPECT_EQ(songs.songs, Strings{"83/3"});
    EXPECT_EQ(Global("text_CHAPTERSCROLL"), "Text 31\n\nText 32");
  }
  {
    // One entry: an empty scroll; the number 7 gives background 57.
    Chapter f;
    f.chapter.StartTextScreen("onetext");
    EXPECT_EQ(f.chapter.m_nKind, 5);
    EXPECT_EQ(Global("text_CHAPTERSCROLL"), "");
    EXPECT_EQ(Number("background"), 57);
    EXPECT_EQ(f.menus.stack, Strings{"CHAPTER"});
  }
  {
    // A picture of that name: background 62.
    Chapter f;
    RegisterResource("7", 1004, Bytes{1});
    f.chapter.StartTextScreen("ONETEXT");
    EXPECT_EQ(Number("background"), 62);
    EXPECT_EQ(Global("chapterBackground"), "7");
  }
  // A missing table shows nothing, for text screens and dreams alike.
  Chapter f;
  f.chapter.StartTextScreen("NOTABLE");
  EXPECT_EQ(f.chapter.ShowDream(false, "NOTABLE"), 0);
  EXPECT_TRUE(f.menus.stack.empty());
}

// A dream without a name reads the "DREAM" variable's table; the next
// dream is found up to the chapter.
TEST(ScreenChapter, DreamsFollowTheDreamVariableAndTheChapter) {
  Chapter f;
  CGameVariable v;
  v.SetName("DREAM");
  v.m_intValue = 1;
  f.game->m_variables.SetVariable(v);
  EXPECT_EQ(f.chapter.ShowDream(true, ""), 1);
  EXPECT_EQ(f.chapter.m_nKind, 2);
  EXPECT_EQ(Number("background"), 51);
  EXPECT_EQ(f.chapter.m_textList.front(), 20u);
  struct Case {
    int32_t chapter, from, found;
  };
  const Case cases[] = {{3, 0, 1}, {3, 1, 1}, {3, 2, -1}, {1, 1, 1}, {0, 0, -1}, {2, 2, -1}};
  for (const Case& c : cases) {
    f.SetChapter(c.chapter);
    int32_t n = c.from;
    f.chapter.FindDreamText(n);
    EXPECT_EQ(n, c.found) << c.chapter << " " << c.from;
  }
}

// Pictures change every 422 steps; one step past the last shows none, then
// the first comes back.
TEST(ScreenChapter, PicturesTurnEvery422StepsWithAnEmptyTurnAfterTheLast) {
  Chapter f;
  f.chapter.StartTextScreen("25ecred");
  ASSERT_EQ(f.chapter.m_images, (Strings{"PIC1", "PIC2", "PIC3"}));
  lua_pushnil(LuaState());
  lua_setglobal(LuaState(), "epilogueImage");
  Strings shown;
  for (int step = 1; step <= 422 * 5; ++step) {
    f.chapter.UpdateLogic();
    const std::string now = Global("epilogueImage");
    if (shown.empty() ? !now.empty() : now != shown.back()) shown.push_back(now);
    if (step == 421) {
      EXPECT_TRUE(shown.empty());
    }
    if (step == 422) {
      EXPECT_EQ(shown, Strings{"PIC1"});
    }
  }
  // Steps 422, 844, 1266: PIC1..3; 1688 shows nothing new; 2110 PIC1.
  EXPECT_EQ(shown, (Strings{"PIC1", "PIC2", "PIC3", "PIC1"}));
  EXPECT_EQ(f.chapter.m_nImageIndex, 1);
}

// Where done leads, by kind; the menus go and the credits reset the start
// screen's mode.
TEST(ScreenChapter, DoneLeadsWhereItsKindSays) {
  for (int kind = 0; kind <= 5; ++kind) {
    Chapter f;
    CScreenStart start;
    CVortanEngine store;
    f.LinkWorldAndStart(start);
    f.host.active = &store;
    switch (kind) {
      case 0: f.chapter.ShowChapter("CHPTXT1"); break;
      case 1: f.chapter.ShowDream(false, "DRMTXT1"); break;
      case 2: f.chapter.ShowDream(true, "DRMTXT1"); break;
      case 3: f.chapter.StartTextScreen("25ECRED"); break;
      case 4: f.chapter.StartTextScreen("25ecredNORM"); break;
      default: f.chapter.StartTextScreen("ONETEXT"); break;
    }
    f.host.SelectEngine(&f.chapter);
    ASSERT_EQ(f.chapter.m_nKind, kind);
    f.chapter.GetPressedKeyBuffer()[0] = 27;
    f.chapter.OnKeyDown(1);
    const CVortanEngine* want[] = {&f.worldScreen, &f.worldScreen, &store, &start, &f.movies, &f.worldScreen};
    // Dreams need a party leader to end; this game has none.
    if (kind == 1 || kind == 2) {
      EXPECT_EQ(f.chapter.m_bHasText, true);
    } else {
      EXPECT_FALSE(f.chapter.m_bHasText);
    }
    EXPECT_EQ(f.host.active, want[kind]) << kind;
    for (const char* menu : {"CHAPTER", "EPILOGUE"})
      EXPECT_EQ(std::count(f.menus.stack.begin(), f.menus.stack.end(), menu), 0) << kind;
    if (kind == 3) {
      EXPECT_EQ(start.m_nEngineState, 0);
    }
    f.host.active = nullptr;
  }
}

// A session client tells the host it is done ('S','1') when it closes a
// chapter, the credits or a text screen, never when one opens: the host
// waits on that signal.
TEST(ScreenChapter, AClientSignalsItsDoneOnlyWhenTheTextCloses) {
  for (int kind : {0, 3, 5}) {
    Chapter f;
    CScreenStart start;
    f.LinkWorldAndStart(start);
    CMultiplayerSession session;
    session.m_bSessionActive = 1;
    session.m_bHosting = 0;
    GameServices s = CurrentGameServices();
    s.session = &session;
    SetGameServicesForTest(&s);
    ISessionWaits waits;
    SetSessionWaits(&waits);
    switch (kind) {
      case 0: f.chapter.ShowChapter("CHPTXT1"); break;
      case 3: f.chapter.StartTextScreen("25ECRED"); break;
      default: f.chapter.StartTextScreen("ONETEXT"); break;
    }
    f.host.SelectEngine(&f.chapter);
    EXPECT_TRUE(waits.sent.empty()) << kind;
    f.chapter.OnDoneButtonClick();
    EXPECT_EQ(waits.sent, (Strings{"S1"})) << kind;
    SetSessionWaits(nullptr);
    SetGameServicesForTest(nullptr);
    f.host.active = nullptr;
  }
}

// The music starts ten steps after activation, by kind and engine variant,
// then the table's song.
TEST(ScreenChapter, TheMusicOfTheKindStartsAfterTenSteps) {
  struct Case {
    int32_t mode;
    const char* table;
    int32_t chapter;
    Strings songs;
  };
  const Case cases[] = {
      {2, "CHPTXT1", 2, {"-1/5", "41/5", "7/3"}},
      {2, "CHPTXT1", 3, {"-1/5", "42/5", "7/3"}},
      {0, "CHPTXT1", 0, {"-1/5", "1/5", "51/3", "7/3"}},
      {0, "CHPTXT1", 4, {"-1/5", "5/5", "51/3", "7/3"}},
      {1, "CHPTXT1", 4, {"-1/5", "-1/3", "7/3"}},
      {2, "25ECRED", 0, {"-1/5", "82/1"}},
      {2, "ONETEXT", 0, {"-1/5"}},
  };
  for (const Case& c : cases) {
    Chapter f;
    SetEngineMode(c.mode);
    f.SetChapter(c.chapter);
    if (std::string(c.table) == "CHPTXT1") f.chapter.ShowChapter(c.table);
    else f.chapter.StartTextScreen(c.table);
    SongLog songs;
    f.chapter.OnActivate();
    for (int i = 0; i < 10; ++i) f.chapter.UpdateLogic();
    EXPECT_EQ(songs.songs, Strings{"-1/5"}) << c.table << " " << c.mode;
    f.chapter.UpdateLogic();
    f.chapter.UpdateLogic();
    EXPECT_EQ(songs.songs, c.songs) << c.table << " " << c.mode << " " << c.chapter;
  }
}

// The narration starts after the first drawing at the second entry, plays
// each entry's sound in turn and ends past the last; the replay starts it
// again.
TEST(ScreenChapter, TheNarrationPlaysEachEntrysSoundAfterTheFirstDrawing) {
  Chapter f;
  for (const char* sound : {"NARR21", "NARR22"}) RegisterResource(sound, 4, SquareToneWav(50, 40, 3000));
  ASSERT_NE(f.chapter.ShowDream(false, "DRMBONUS"), 0);
  f.host.SelectEngine(&f.chapter);
  f.chapter.UpdateLogic();
  EXPECT_EQ(f.chapter.m_nNarrationIndex, 1) << "nothing before the first drawing";
  EXPECT_FALSE(f.chapter.m_sndNarration.GetResRef().IsValid());
  f.chapter.Draw();
  Strings played;
  std::vector<int32_t> indices;
  for (int step = 0; step < 4; ++step) {
    f.chapter.UpdateLogic();
    played.push_back(f.chapter.m_sndNarration.GetResRef().ToString().GetString());
    indices.push_back(f.chapter.m_nNarrationIndex);
  }
  EXPECT_EQ(played, (Strings{"NARR21", "NARR22", "NARR22", "NARR22"}));
  EXPECT_EQ(indices, (std::vector<int32_t>{2, 3, -1, -1}));
  f.chapter.OnReplayButtonClick();
  EXPECT_EQ(f.chapter.m_nNarrationIndex, 1);
  f.chapter.UpdateLogic();
  EXPECT_EQ(f.chapter.m_nNarrationIndex, 2);
  f.host.active = nullptr;
}

// A dream's table may give the party leader a spell: done teaches it (a bad
// reputation's power here); a good reputation's row gives none. Either way
// the dream ends.
TEST(ScreenChapter, ADreamsBonusSpellIsLearnedByTheLeaderOnDone) {
  struct Case {
    int16_t reputation;
    bool learned;
  };
  const Case cases[] = {{90, true}, {99, true}, {100, false}, {200, false}};
  for (const Case& c : cases) {
    Chapter f;
    AreaBuilder area;
    RegisterGeneratedRecord("DRMSPELL", CSpellRef::kResourceType, "spl", R"({"type": 1, "level": 2})");
    StubCreature* leader = area.Creature(100, 100);
    f.game->m_nProtagonist = leader->m_id;
    f.game->m_nReputation = c.reputation;
    ASSERT_NE(f.chapter.ShowDream(false, "DRMBONUS"), 0);
    EXPECT_EQ(f.chapter.m_resBonus.IsValid(), c.learned) << c.reputation;
    f.host.SelectEngine(&f.chapter);
    f.chapter.GetPressedKeyBuffer()[0] = 27;
    f.chapter.OnKeyDown(1);
    EXPECT_FALSE(f.chapter.m_bHasText) << c.reputation;
    const auto& known = leader->m_knownSpellsWizard[1];
    const bool has = std::any_of(known.begin(), known.end(), [](const CCreatureFileKnownSpell& k) {
      return CResRef(k.m_spell) == CResRef("DRMSPELL");
    });
    EXPECT_EQ(has, c.learned) << c.reputation;
    f.host.active = nullptr;
  }
}

}  // namespace
}  // namespace vortan::testing
