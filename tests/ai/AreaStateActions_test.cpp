// The inline actions on the area, the view and the world screen's state: weather, zoom fitting, holds, songs, rest chances, the scripted mode, the travel override and the area state word.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/InlineGameActions.h"
#include "area/GameContainer.h"
#include "area/MemoryMapNoteTexts.h"
#include "area/weather/AreaWeather.h"
#include "area/weather/RecordingWeatherView.h"
#include "creature/CreatureAreaFixture.h"
#include "game/ActionNetMessages.h"
#include "game/AreaStateMessages.h"
#include "game/GameServices.h"
#include "game/RestScreensSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/QueueWorld.h"
#include "rules/records/RecordsFixture.h"
#include "support/QuietWorldScreen.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct TravelOverrides : GameScreenHooks {
  void SetTravelOverride(const CResRef& area, const CString& entry) override {
    overrides.push_back(std::string(area.ToString().GetString()) + "/" + entry.GetString());
  }
  std::vector<std::string> overrides;
};

// The acting creature stands in the visible area "AR0100"; the world screen
// is plain data with the weather linked, the screens record the travel
// override.
struct AreaStateWorld : CreatureWorld {
  AreaStateWorld() {
    b.area->m_pMessageQueue = &queue;
    b.area->m_resRef = CResRef("AR0100");
    screen.m_pWeather = &weather;
    screen.m_pWeatherView = &view;
    services.game = &game;
    services.world = &screen;
    services.screens = &hooks;
    SetGameServicesForTest(&services);
    actor = Make(100, 100);
  }
  ~AreaStateWorld() {
    SetGameServicesForTest(nullptr);
    b.area->m_pMessageQueue = nullptr;
  }
  uint16_t Run(uint16_t id, int32_t n1 = 0, int32_t n2 = 0, const char* s1 = "", const char* s2 = "") {
    actor->m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, n1, n2, 0);
    actor->m_curAction.m_string1 = s1;
    actor->m_curAction.m_string2 = s2;
    return inline_actions::AreaViewAction(*actor, nullptr);
  }
  template <typename M>
  const M* Last() {
    for (auto it = queue.pending.rbegin(); it != queue.pending.rend(); ++it)
      if (auto* m = dynamic_cast<const M*>(it->get())) return m;
    return nullptr;
  }
  CRecordingWeatherServices weatherServices;
  CAreaWeather weather{&weatherServices};
  RecordingWeatherView view;
  QuietWorldScreen screen;
  TravelOverrides hooks;
  GameServices services;
  TestCreature* actor = nullptr;
};

}  // namespace

// 67 starts the low byte's kind on the master area; 344 starts rain at
// level 8 and shows it in plain white light without a storm.
TEST(AreaStateActions, ScriptWeather) {
  AreaStateWorld w;
  EXPECT_EQ(w.Run(67, 0x102), kDone);
  EXPECT_EQ(w.weather.m_kind, CAreaWeather::kSnow);
  ASSERT_FALSE(w.view.calls.empty());
  EXPECT_EQ(w.view.calls.back().kind, CAreaWeather::kSnow);
  EXPECT_EQ(w.Run(344), kDone);
  EXPECT_EQ(w.weather.m_kind, CAreaWeather::kRain);
  EXPECT_EQ(w.weather.m_level, 8);
  const RecordingWeatherView::Call& last = w.view.calls.back();
  EXPECT_EQ(last.cap, 0xFFFFFFu);
  EXPECT_EQ(last.kind, CAreaWeather::kRain);
  EXPECT_EQ(last.level, 8);
  EXPECT_EQ(last.density, 0);
}

// 463 fits the point's size by the smaller ratio; 464 keeps the zoom and
// 465 gives it back after another zoom.
TEST(AreaStateActions, ZoomFitStoreAndReset) {
  AreaStateWorld w;
  CRecordingViewport& v = w.b.area->m_ownViewport;
  v.m_rect = CRect(0, 0, 640, 480);
  struct Fit {
    CPoint size;
    float zoom;
  } fits[] = {{{1280, 1920}, 2.0f}, {{1920, 960}, 2.0f}, {{320, 480}, 0.5f}};
  for (const Fit& f : fits) {
    w.actor->m_curAction = CScriptAction(463, CScriptObjectSpec::ANYONE, 0, 0, 0);
    w.actor->m_curAction.m_point = f.size;
    EXPECT_EQ(inline_actions::AreaViewAction(*w.actor, nullptr), kDone);
    EXPECT_FLOAT_EQ(v.m_fZoom, f.zoom) << f.size.x << "x" << f.size.y;
  }
  EXPECT_EQ(w.Run(464), kDone);
  v.SetZoom(1.5f);
  EXPECT_EQ(w.Run(465), kDone);
  EXPECT_FLOAT_EQ(v.m_fZoom, 0.5f);
}

// 299, 300, 312 and 313 set the world screen's holds by message (the flags
// take the low byte); 136 stops following; 186 asks for the party's export;
// 366 leaves its number as the cut-scene value.
TEST(AreaStateActions, WorldScreenValues) {
  AreaStateWorld w;
  struct Hold {
    uint16_t id;
    int32_t n1;
    uint8_t subtype;
  } holds[] = {{299, 40, 104}, {300, 0x102, 105}, {312, 75, 106}, {313, 0x2FF, 107}};
  for (const Hold& h : holds) {
    EXPECT_EQ(w.Run(h.id, h.n1), kDone);
    EXPECT_EQ(w.queue.Count('C', h.subtype), 1) << h.id;
  }
  w.queue.Flush();
  EXPECT_EQ(w.screen.m_nAreaCommentCounter, 40);
  EXPECT_EQ(w.screen.m_bAreaCommentBlock, 2);
  EXPECT_EQ(w.screen.m_nScriptHoldCountdown, 75);
  EXPECT_EQ(w.screen.m_bScriptHoldFlag, 0xFF);
  w.screen.m_nFollowObjectId = w.actor->m_id;
  EXPECT_EQ(w.Run(136), kDone);
  EXPECT_EQ(w.screen.m_nFollowObjectId, -1);
  EXPECT_EQ(w.Run(186), kDone);
  EXPECT_EQ(w.screen.m_nPartyExports, 1u);
  EXPECT_EQ(w.Run(366, 12), kDone);
  EXPECT_EQ(w.screen.m_nCutsceneValue, 12);
}

// 338 enters the scripted mode with 1 and leaves it with 0; leaving does
// not end the cut-scene mode.
TEST(AreaStateActions, ScriptedInteractionMode) {
  AreaStateWorld w;
  EXPECT_EQ(w.Run(338, 0x101), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_nInteractionMode, CMerGame::kModeCutscene2);
  EXPECT_EQ(w.Run(338, 0), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_nInteractionMode, CMerGame::kModeNormal);
  w.game.SetInteractionMode(CMerGame::kModeCutscene);
  EXPECT_EQ(w.Run(338, 0), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_nInteractionMode, CMerGame::kModeCutscene);
  w.game.SetInteractionMode(CMerGame::kModeNormal);
}

// 187 switches the shown area to the low byte's song type with number 2 as
// the start mode; 275 starts the own area's battle music; 359 stores the
// low byte of number 2 as the song of number 1's type in the area of that
// name; 317 keeps the area's music from starting over the script's song.
TEST(AreaStateActions, Songs) {
  AreaStateWorld w;
  CGameArea& area = *w.b.area;
  EXPECT_EQ(w.Run(187, 0x103, 2), kDone);
  const CNetMessageAreaSong* song = w.Last<CNetMessageAreaSong>();
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->m_type, 3);
  EXPECT_EQ(song->m_mode, 2u);
  w.queue.Flush();
  EXPECT_EQ(area.m_nSongType, 3);
  EXPECT_EQ(area.m_nBattleCountdown, 150);
  EXPECT_EQ(w.queue.Count('C', 97), 1);  // the battle music announced
  w.queue.pending.clear();
  area.m_nSongType = 0;
  area.m_nBattleCountdown = -45;
  EXPECT_EQ(w.Run(275), kDone);
  EXPECT_EQ(area.m_nSongType, 3);
  EXPECT_EQ(area.m_nBattleCountdown, 150);
  EXPECT_EQ(w.Run(359, 2, 0x105), kDone);
  w.queue.Flush();
  int32_t stored = 0;
  std::memcpy(&stored, area.m_songBlock + 4 * 2, sizeof stored);
  EXPECT_EQ(stored, 5);
  // A song for an area that is not loaded changes nothing.
  CNetMessageAreaSongForType(CResRef("AR9999"), 9, 2, -1, -1).Run();
  std::memcpy(&stored, area.m_songBlock + 4 * 2, sizeof stored);
  EXPECT_EQ(stored, 5);
  area.m_bMusicStarted = 0;
  area.m_nMusicCountdown = 80;
  EXPECT_EQ(w.Run(317, 4), kDone);
  EXPECT_EQ(area.m_bMusicStarted, 1);
  EXPECT_EQ(area.m_nMusicCountdown, 0);
}

// 314 sets the day chance and 315 the night chance of the area's rest
// encounters to the low byte of number 1, on every machine by message.
TEST(AreaStateActions, RestEncounterChances) {
  AreaStateWorld w;
  CGameArea& area = *w.b.area;
  area.SetRestEncounterChance(true, 99);
  area.SetRestEncounterChance(false, 99);
  EXPECT_EQ(w.Run(314, 0x1234), kDone);
  w.queue.Flush();
  EXPECT_EQ(area.GetRestEncounterChance(true), 0x34);
  EXPECT_EQ(area.GetRestEncounterChance(false), 99);
  EXPECT_EQ(w.Run(315, 7), kDone);
  w.queue.Flush();
  EXPECT_EQ(area.GetRestEncounterChance(true), 0x34);
  EXPECT_EQ(area.GetRestEncounterChance(false), 7);
  // A received selector other than 0 is the day chance too; an area that
  // is not loaded changes nothing.
  CNetMessageRestEncounterChance(CResRef("AR0100"), 2, 9, -1, -1).Run();
  CNetMessageRestEncounterChance(CResRef("AR9999"), 0, 1, -1, -1).Run();
  EXPECT_EQ(area.GetRestEncounterChance(true), 9);
  EXPECT_EQ(area.GetRestEncounterChance(false), 7);
}

// 357 sets the world map's travel override on every machine; 352 posts the
// area script by name and selector.
TEST(AreaStateActions, TravelOverrideAndAreaScript) {
  AreaStateWorld w;
  EXPECT_EQ(w.Run(357, 0, 0, "ar0700", "North"), kDone);
  EXPECT_EQ(w.queue.Count('C', 132), 1);
  w.queue.Flush();
  EXPECT_EQ(w.hooks.overrides, (std::vector<std::string>{"AR0700/North"}));
  EXPECT_EQ(w.Run(352, 3, 0, "ARSCRIPT"), kDone);
  const CNetMessageSetAreaScript* script = w.Last<CNetMessageSetAreaScript>();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->m_script, CResRef("ARSCRIPT"));
  EXPECT_EQ(script->m_nLevel, 3);
}

// 332 and 333 change the acting object's area state word on every machine
// that runs them; only the host sends the change, straight to each other
// player, and a client sends nothing.
TEST(AreaStateActions, AreaStateWordHostSendsClientDoesNot) {
  AreaStateWorld w;
  RecordingSession session;
  w.services.session = &session;
  SetGameServicesForTest(&w.services);
  w.b.area->m_nAreaStateWord = 0x1;
  EXPECT_EQ(w.Run(332, 0x30), kDone);  // a client
  EXPECT_EQ(w.b.area->m_nAreaStateWord, 0x31u);
  EXPECT_TRUE(session.sent.empty());
  session.LocalHosts();
  EXPECT_EQ(w.Run(333, 0x13), kDone);  // bit 0x02 was not set
  EXPECT_EQ(w.b.area->m_nAreaStateWord, 0x20u);
  std::vector<std::string> names;
  for (const SentPacket& p : session.sent) {
    names.push_back(p.name);
    EXPECT_EQ(p.flags, 0x300u);
    EXPECT_EQ(p.kind, 'C');
    EXPECT_EQ(p.subtype, 142);
    ASSERT_EQ(p.payload.size(), 13u);
    EXPECT_EQ(p.payload[8], 0x13);
    EXPECT_EQ(p.payload[12], 0);  // clear
  }
  EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "five"}));
  EXPECT_EQ(w.queue.pending.size(), 0u);
  // The message's run sets with mode 1 and clears with any other.
  CNetMessageAreaStateFlags(0x5, 1, w.actor->m_id, w.actor->m_id).Run();
  EXPECT_EQ(w.b.area->m_nAreaStateWord, 0x25u);
  CNetMessageAreaStateFlags(0x23, 2, w.actor->m_id, w.actor->m_id).Run();
  EXPECT_EQ(w.b.area->m_nAreaStateWord, 0x04u);
  w.services.session = nullptr;
}

// 328 cuts its text out of the note at that point of the shown map: a
// text the note does not hold, or another point, leave it.
TEST(AreaStateActions, MapNoteRemoval) {
  AreaStateWorld w;
  MemoryTexts texts;
  CMapNoteList& notes = w.b.area->m_mapNotes;
  notes.m_pTexts = &texts;
  notes.m_flagSize[0] = 20;
  notes.m_flagSize[1] = 10;
  notes.ShowOnMap();
  const uint32_t north = texts.Add("north"), south = texts.Add("south");
  w.actor->m_curAction = CScriptAction(308, CScriptObjectSpec::ANYONE, int32_t(north), 1, 0);
  w.actor->m_curAction.m_point = CPoint(100, 100);
  EXPECT_EQ(inline_actions::AreaViewAction(*w.actor, nullptr), kDone);
  ASSERT_EQ(notes.m_notes.GetCount(), 1);
  struct Removal {
    uint32_t strref;
    CPoint point;
    int left;
  } removals[] = {{south, {100, 100}, 1}, {north, {300, 100}, 1}, {north, {100, 100}, 0}};
  for (const Removal& r : removals) {
    w.actor->m_curAction = CScriptAction(328, CScriptObjectSpec::ANYONE, int32_t(r.strref), 0, 0);
    w.actor->m_curAction.m_point = r.point;
    EXPECT_EQ(inline_actions::AreaViewAction(*w.actor, nullptr), kDone);
    EXPECT_EQ(notes.m_notes.GetCount(), r.left) << r.strref << " " << r.point.x;
  }
  notes.m_pTexts = nullptr;
}

namespace {

// A busy world screen in a session this machine hosts: the rest waits for
// the screen, which records its arguments and the game's scripted-rest flag.
struct PendingRests : IRestScreens {
  explicit PendingRests(const CMerGame& g) : game(g) { busy = true; }
  void SetPendingRest(uint8_t, uint32_t hours, bool inn, bool movie, uint32_t cost) override {
    seen.push_back({hours, inn, movie, cost, game.m_bScriptedRest});
  }
  struct Rest {
    uint32_t hours;
    bool inn, movie;
    uint32_t cost;
    uint8_t scripted;
    bool operator==(const Rest&) const = default;
  };
  const CMerGame& game;
  std::vector<Rest> seen;
};

}  // namespace

// 230 rests for number 2 + 1 hours, at an inn for a non-zero number 1 (its
// cost), with the movie when number 3 is 0; the scripted-rest flag is set
// only while the rest is asked for.
TEST(ScriptedRest, ArgumentsAndTheFlag) {
  AreaStateWorld w;
  RecordingSession session;
  session.LocalHosts();
  w.services.session = &session;
  SetGameServicesForTest(&w.services);
  PendingRests screens(w.game);
  SetRestScreens(&screens);
  struct Case {
    int32_t n1, n2, n3;
    PendingRests::Rest rest;
  } cases[] = {{0, 7, 0, {8, false, true, 0, 1}}, {25, 0, 1, {1, true, false, 25, 1}}};
  for (const Case& c : cases) {
    w.actor->m_curAction = CScriptAction(230, CScriptObjectSpec::ANYONE, c.n1, c.n2, c.n3);
    EXPECT_EQ(inline_actions::GameStateAction(*w.actor, nullptr), kDone);
    ASSERT_FALSE(screens.seen.empty());
    EXPECT_EQ(screens.seen.back(), c.rest) << c.n1;
    EXPECT_EQ(w.game.m_bScriptedRest, 0);
  }
  SetRestScreens(nullptr);
  w.services.session = nullptr;
}

// 362 takes number 1 copies out of an existing store, or all it holds
// when number 1 is below 1; 363 adds an existing item (no charges: stock
// without end). A missing store or item, or 363's negative charges, fail
// and change nothing.
TEST(StoreItemActions, AddAndRemove) {
  dimmShutdownResources();
  AreaStateWorld w;
  static const Bytes arrow = GenerateRecord("itm", R"({"type": 5, "flags": 4, "max_stack": 50})");
  static const Bytes shop = GenerateRecord("sto", R"({"type": 0, "sell": 150, "buy": 50, "sales": [
      {"name": "ARROW", "usage": [10, 0, 0], "count": 3}]})");
  AttachBytes("ARROW", 1005, arrow);
  AttachBytes("SHOP", 1014, shop);
  auto count = [&] { return w.game.CountStoreItem(CResRef("SHOP"), CResRef("ARROW"), 0); };
  ASSERT_EQ(count(), 3u);
  constexpr uint32_t kEndless = 65535;
  struct Case {
    uint16_t id;
    int32_t n1;
    const char *store, *item;
    uint16_t status;
    uint32_t after;  // kEndless: at least that many
  } cases[] = {
      {362, 2, "SHOP", "ARROW", kDone, 1},     {362, 1, "NOSHOP", "ARROW", kFailed, 1},
      {363, -1, "SHOP", "ARROW", kFailed, 1},  {363, 1, "NOSHOP", "ARROW", kFailed, 1},
      {363, 1, "SHOP", "NOITEM", kFailed, 1},  {363, 0, "SHOP", "ARROW", kDone, kEndless},
      {362, 0, "SHOP", "ARROW", kDone, 0},
  };
  for (const Case& c : cases) {
    w.actor->m_curAction = CScriptAction(c.id, CScriptObjectSpec::ANYONE, c.n1, 0, 0);
    w.actor->m_curAction.m_string1 = c.store;
    w.actor->m_curAction.m_string2 = c.item;
    EXPECT_EQ(w.actor->DispatchAction(), c.status) << c.id << " " << c.n1 << " " << c.store << " " << c.item;
    if (c.after == kEndless)
      EXPECT_GE(count(), kEndless) << c.id << " " << c.n1;
    else
      EXPECT_EQ(count(), c.after) << c.id << " " << c.n1;
  }
  dimmShutdownResources();
}

// 264 through the dispatch: every non-empty ground pile of the area that
// string 1 names goes into one pile under the point in the actor's area,
// made there; other containers and the empty pile stay. The actor's own
// area or one not loaded moves nothing.
TEST(GroundPileGathering, ThroughTheDispatch) {
  AreaStateWorld w;
  auto far = std::make_unique<CGameArea>(1);
  far->m_resRef = CResRef("AR0900");
  far->SetAreaSize(640, 480);
  far->CreateOverlayRenderers();
  far->m_bAreaLoaded = 1;
  w.game.m_gameAreas[1] = far.get();
  // A container is found at a point only while the group has a leader.
  w.game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(1)));
  auto put = [&](int32_t x, int32_t y, uint16_t type, std::vector<const char*> items, CGameArea* in = nullptr) {
    auto c = std::make_unique<CGameContainer>();
    c->m_bounds = CRect(x - 10, y - 10, x + 10, y + 10);
    c->m_containerType = type;
    for (const char* name : items) c->m_items.push_back(std::make_unique<CItemInstance>(CResRef(name), 1, 0, 0, 0, 1));
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->AddToArea(in != nullptr ? in : far.get(), {x, y}, 0, 1);
    return c.release();
  };
  auto names = [](const CGameContainer* c) {
    std::string s;
    for (const auto& item : c->m_items)
      if (item) s += std::string(item->GetItemName().ToString().GetString()) + " ";
    return s;
  };
  CGameContainer* first = put(100, 100, CGameContainer::kGroundPile, {"AXE", "BOW"});
  CGameContainer* empty = put(200, 100, CGameContainer::kGroundPile, {});
  CGameContainer* chest = put(300, 100, 1, {"CHAIN"});
  CGameContainer* second = put(400, 300, CGameContainer::kGroundPile, {"DART"});
  CGameContainer* home = put(60, 60, CGameContainer::kGroundPile, {"EGG"}, w.b.area.get());
  far->SortObjectsByY();
  w.b.area->SortObjectsByY();
  const CPoint at{250, 260};
  auto pileAt = [&] { return dynamic_cast<CGameContainer*>(ResolveObject(w.b.area->GetContainerAt(at))); };

  for (const char* nothing : {"AR0100", "AR0500"}) {
    w.actor->SetCurrentAction(CScriptAction(264, CScriptObjectSpec::ANYONE, 0, 0, 0));
    w.actor->m_curAction.m_string1 = nothing;
    w.actor->m_curAction.m_point = at;
    EXPECT_EQ(w.actor->DispatchAction(), kDone) << nothing;
    w.b.area->SortObjectsByY();
    EXPECT_EQ(pileAt(), nullptr) << nothing;
    EXPECT_EQ(names(first), "AXE BOW ") << nothing;
    EXPECT_EQ(names(home), "EGG ") << nothing;
    EXPECT_EQ(home->GetPosition(), CPoint(60, 60)) << nothing;
  }

  w.actor->SetCurrentAction(CScriptAction(264, CScriptObjectSpec::ANYONE, 0, 0, 0));
  w.actor->m_curAction.m_string1 = "ar0900";
  w.actor->m_curAction.m_point = at;
  EXPECT_EQ(w.actor->DispatchAction(), kDone);
  w.b.area->SortObjectsByY();
  CGameContainer* gathered = pileAt();
  ASSERT_NE(gathered, nullptr);
  EXPECT_EQ(gathered->m_containerType, CGameContainer::kGroundPile);
  EXPECT_EQ(gathered->GetPosition(), at);
  EXPECT_EQ(names(gathered), "AXE BOW DART ");
  EXPECT_TRUE(first->m_items.empty());
  EXPECT_TRUE(second->m_items.empty());
  EXPECT_TRUE(empty->m_items.empty());
  EXPECT_EQ(names(chest), "CHAIN ");

  w.game.m_selectionGroup.m_members.RemoveAll();
  w.game.m_gameAreas[1] = nullptr;
  far.reset();
}

}  // namespace vortan::testing
