// The area map screen: the map picture and its night fallback, the fog drawn over it, the destination choice, the keyboard scroll, the pause on entry, the colour choice and the note editing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/MapNotes.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/KeyFile.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/areamap/ScreenMap.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

constexpr int32_t kUp = 0x40000052, kRight = 0x4000004F;
constexpr uint16_t kExtendedNight = 0x40;

// The generator's map pictures, registered as resources for one test.
class GeneratedMaps {
 public:
  GeneratedMaps() {
    dimmResetResourceTable();
    for (const char* name : {"MAPX", "MAPXN", "MAPY", "MAPZ"}) {
      bytes[name] = GeneratedFixture("area-maps", std::string(name) + ".MOS");
      RegisterResource(name, 1004, bytes[name]);
    }
  }
  ~GeneratedMaps() { dimmResetResourceTable(); }
  std::map<std::string, Bytes> bytes;
};

// The world screen's seams, installed before the areas are made (as the
// application does), so that an area asks the screens through them.
struct InstalledSeams {
  explicit InstalledSeams(CScreenWorld& world) { world.InstallSeams(); }
};

// The area map over a running single-player game whose visible area is
// the test's (1024 x 768, every cell explored), with the map active.
struct MapWorld : WorldFixture {
  explicit MapWorld(const char* name = "MAPX", uint16_t typeFlags = 0) : seams(world), area(1024, 768, name) {
    // The notes' texts live in the talk table's override strings.
    talk.SetLuaState(LuaState());
    talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);
    area.area->m_nAreaTypeFlags = typeFlags;
    game->m_gameAreas[0] = area.area.get();
    game->SetVisibleAreaIndex(0);
    ScreenBaseLinks links;
    links.game = game.get();
    links.world = &world;
    links.map = &map;
    SetScreenBaseLinks(links);
    host.active = &map;
  }
  ~MapWorld() {
    member.reset();
    game->m_characterSlots[0] = -1;
    game->m_nPartySize = 0;
    SetScreenBaseLinks({});
    game->m_gameAreas[0] = nullptr;
    talk.SetLuaState(nullptr);
  }
  // A party member standing at (x, y) of the area.
  CGameSprite& AddMember(int32_t x, int32_t y) {
    member = std::make_unique<CGameSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, member.get());
    member->m_id = id;
    member->m_pArea = area.area.get();
    member->m_pos = CPoint(x, y);
    game->m_characterSlots[0] = id;
    game->m_nPartySize = 1;
    return *member;
  }
  // Cells whose column is at least `fromColumn` become unexplored.
  void UnexploreFrom(int32_t fromColumn) {
    CAreaVisionMap& v = area.area->m_visionMap;
    for (int32_t row = 0; row < v.m_nHeight; ++row)
      for (int32_t col = fromColumn; col < v.m_nWidth; ++col) v.SetCell(row * v.m_nWidth + col, 0);
  }
  void Press(int32_t key, bool down) {
    map.GetPressedKeyBuffer()[0] = key;
    if (down)
      map.OnKeyDown(1);
    else
      map.OnKeyUp(1);
  }
  InstalledSeams seams;
  GeneratedMaps maps;
  AreaBuilder area;
  CScreenMap map;
  SwitchingHost host;
  std::unique_ptr<CGameSprite> member;
};

TEST(ScreenMap, TheMapPictureIsTheAreasOwnOrItsDayMapForAnExtendedNight) {
  struct Case {
    const char* area;
    uint16_t flags;
    const char* shown;  // "" = no picture
  } cases[] = {
      {"MAPX", 0, "MAPX"},
      {"MAPXN", kExtendedNight, "MAPXN"},  // its own night map exists
      {"MAPYN", kExtendedNight, "MAPY"},   // only the day map
      {"MAPZN", 0, ""},                    // no extended night: no fallback
      {"NOMAP", kExtendedNight, ""},
      {"NOMAPN", kExtendedNight, ""},      // neither name exists
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    MapWorld w(c.area, c.flags);
    w.map.LoadAreaMap(w.area.area.get());
    EXPECT_EQ(w.map.m_resMap, c.shown);
    EXPECT_EQ(w.map.m_bMapLoaded, *c.shown != 0 ? 1 : 0);
    EXPECT_EQ(w.map.DrawAreaMap(CRect(0, 0, 200, 100)), *c.shown != 0);
  }
}

TEST(ScreenMap, TheAreasAskForTheirMapByNameAndThroughTheWorldScreensSide) {
  MapWorld w;
  w.map.LoadAreaMap("MAPX");
  EXPECT_EQ(w.map.m_pArea, w.area.area.get());
  w.map.LoadAreaMap("ELSEWHERE");  // not loaded: no picture is shown
  EXPECT_EQ(w.map.m_bMapLoaded, 0);
  // The area's own screens side is the world screen's, which hands the
  // area map's parts to this screen.
  CAreaViewScreens& side = *w.area.area->m_pViewScreens;
  side.LoadAreaMap(w.area.area.get());
  EXPECT_EQ(w.map.m_pArea, w.area.area.get());
  EXPECT_TRUE(side.IsAreaMapActive());
  w.host.active = &w.world;
  EXPECT_FALSE(side.IsAreaMapActive());
  EXPECT_FALSE(side.DisplayExploredMap());
  w.map.ToggleDisplayExploredMap();
  EXPECT_TRUE(side.DisplayExploredMap());
}

TEST(ScreenMap, MarkersAndMapPointsScaleTheAreaOntoThePicture) {
  MapWorld w;
  CGameSprite& m = w.AddMember(512, 600);
  w.map.LoadAreaMap(w.area.area.get());
  ASSERT_EQ(w.map.m_nMarkers, 1);
  EXPECT_EQ(w.map.m_markers[0].id, m.m_id);
  // 64 x 48 over 1024 x 768: one sixteenth.
  EXPECT_EQ(w.map.MapPointFromWorld(512, 600), CPoint(32, 37));
  EXPECT_EQ(w.map.MapPointFromWorld(1023, 767), CPoint(63, 47));
  // A refresh asked for slot 0 takes the member's new place on the frame
  // whose counter picks that slot.
  m.m_pos = CPoint(100, 100);
  w.map.m_nPartyMarkerRefresh = 1;
  w.game->m_nFrameCounter = 7;  // slot 1: nothing yet
  w.map.UpdateLogic();
  EXPECT_EQ(w.map.m_markers[0].x, 512);
  w.game->m_nFrameCounter = 12;
  w.map.UpdateLogic();
  EXPECT_EQ(w.map.m_markers[0].x, 100);
  EXPECT_EQ(w.map.m_nPartyMarkerRefresh, 0u);
}

TEST(ScreenMap, ADestinationOnAnUnexploredCellDoesNothingUnlessAnyPointWill) {
  for (uint8_t anywhere : {0, 1}) {
    SCOPED_TRACE(int(anywhere));
    MapWorld w;
    CGameSprite& m = w.AddMember(100, 100);
    w.UnexploreFrom(16);  // x 512 and beyond
    w.map.LoadAreaMap(w.area.area.get());
    w.map.m_nMapTargetObject = m.m_id;
    w.map.m_nMapTargetValue = 30;
    w.map.m_nMapTargetFlag = anywhere;
    w.map.OnLeftButtonUp(600, 200);
    if (anywhere == 0) {
      EXPECT_EQ(w.area.area->m_visionReveals.GetCount(), 0);
      EXPECT_EQ(w.host.active, &w.map);
      EXPECT_TRUE(w.map.HasDestination());
      w.map.OnLeftButtonUp(300, 200);  // explored
    }
    EXPECT_EQ(w.area.area->m_visionReveals.GetCount(), 1);
    EXPECT_EQ(w.host.active, &w.world);
    EXPECT_FALSE(w.map.HasDestination());
    EXPECT_EQ(w.map.m_nMapTargetValue, 0u);
  }
}

TEST(ScreenMap, ArrowsCombineIntoDiagonalsAndTheFrameMovesByTheirStep) {
  MapWorld w;
  // A view reaching the area's right and bottom edges starts one pixel in.
  w.area.area->SetAreaSize(640, 480);
  w.map.LoadAreaMap(w.area.area.get());
  EXPECT_EQ(w.map.m_rView, CRect(-1, -1, 639, 479));
  w.area.area->SetAreaSize(2000, 2000);
  w.area.area->m_pViewport->SetViewPosition(500, 500, true);
  w.map.LoadAreaMap(w.area.area.get());
  ASSERT_EQ(w.map.m_rView, CRect(500, 500, 1140, 980));
  w.Press(kUp, true);
  w.Press(kRight, true);
  EXPECT_EQ(w.map.m_nMapScrollDirection, 1);
  w.map.UpdateLogic();
  EXPECT_EQ(w.map.m_rView.left, 514);
  EXPECT_EQ(w.map.m_rView.top, 486);
  w.Press(kUp, false);
  EXPECT_EQ(w.map.m_nMapScrollDirection, 2);
  w.map.UpdateLogic();
  EXPECT_EQ(w.map.m_rView.left, 534);
  EXPECT_EQ(w.map.m_rView.top, 486);
  EXPECT_EQ(w.world.m_zoom.storedCentre, CPoint(534 + 320, 486 + 240));
  w.Press(kRight, false);
  EXPECT_EQ(w.map.m_nMapScrollDirection, CScreenMap::kNoScroll);
  // Every held pair and its release, from each direction.
  const int32_t kLeft = 0x40000050, kDown = 0x40000051;
  struct Case {
    int32_t from, key;
    bool down;
    int32_t to;
  } cases[] = {{8, kRight, true, 2}, {0, kRight, true, 1}, {4, kRight, true, 3}, {8, kLeft, true, 6},
               {0, kLeft, true, 7},  {4, kLeft, true, 5},  {8, kDown, true, 4},  {2, kDown, true, 3},
               {6, kDown, true, 5},  {8, kUp, true, 0},    {2, kUp, true, 1},    {6, kUp, true, 7},
               {1, kRight, true, 1}, {2, kRight, false, 8}, {1, kRight, false, 0}, {3, kRight, false, 4},
               {6, kLeft, false, 8}, {7, kLeft, false, 0}, {5, kLeft, false, 4}, {4, kDown, false, 8},
               {5, kDown, false, 6}, {3, kDown, false, 2}, {0, kUp, false, 8},   {7, kUp, false, 6},
               {1, kUp, false, 2},   {8, kUp, false, 8}};
  for (const Case& c : cases) {
    w.map.m_nMapScrollDirection = c.from;
    w.Press(c.key, c.down);
    EXPECT_EQ(w.map.m_nMapScrollDirection, c.to) << c.from << " " << std::hex << c.key << " " << c.down;
  }
}

TEST(ScreenMap, TheWorldRunsOnBehindTheMapUnlessPausingMapIsOn) {
  for (int32_t pausing : {0, 1}) {
    MapWorld w;
    w.game->m_worldTimer.m_active = 0;
    w.game->m_options.m_bPausingMap = pausing;
    w.map.OnActivate();
    EXPECT_EQ(w.game->m_worldTimer.m_active, pausing == 0 ? 1 : 0) << pausing;
    EXPECT_EQ(w.menus.stack, Strings{"AREA_MAP"});
    EXPECT_EQ(w.map.m_pArea, w.area.area.get());
    w.map.OnDeactivate();
    EXPECT_TRUE(w.menus.stack.empty());
  }
}

TEST(ScreenMap, TheColourChoiceIsItsLowByteHeldToTheLastColour) {
  MapWorld w;
  w.map.LoadAreaMap(w.area.area.get());
  for (auto [given, chosen] : {std::pair{9, 7}, {260, 4}, {-1, 7}, {6, 6}, {0, 0}}) {
    w.map.OnColorChoice(given);
    EXPECT_EQ(w.map.GetColorChoice(), chosen) << given;
    EXPECT_EQ(w.area.area->m_mapNotes.m_nColour, chosen) << given;
  }
}

// The one note of the list: its text and colour, or "" without one.
std::string NoteText(CMapNoteList& notes, int32_t* colour = nullptr, uint32_t* id = nullptr) {
  if (notes.m_notes.GetCount() != 1) return "";
  const auto* r = static_cast<const uint8_t*>(notes.m_notes.GetHead());
  uint32_t strref = 0, noteId = 0;
  uint16_t c = 0;
  std::memcpy(&strref, r + CMapNoteList::kStrref, 4);
  std::memcpy(&c, r + CMapNoteList::kColour, 2);
  std::memcpy(&noteId, r + CMapNoteList::kNoteId, 4);
  if (colour != nullptr) *colour = c;
  if (id != nullptr) *id = noteId;
  CString text;
  notes.Texts().Get(strref, text);
  return text.GetString();
}

TEST(ScreenMap, NotesAreAddedEditedKeptWhenUnchangedAndDeleted) {
  MapWorld w;
  w.UnexploreFrom(16);
  w.map.LoadAreaMap(w.area.area.get());
  CMapNoteList& notes = w.area.area->m_mapNotes;
  // An unexplored point takes no note.
  w.map.OnMapAddNote(700, 100);
  EXPECT_TRUE(w.menus.stack.empty());

  w.map.OnRightButtonDown(200, 120);
  EXPECT_EQ(w.menus.stack, Strings{"NOTE_ADD"});
  EXPECT_EQ(notes.m_bNewNote, 1);
  EXPECT_EQ(notes.m_nEditNoteId, -1);
  EXPECT_EQ(world::GetGlobalString("mapNoteEdit"), "");
  world::SetGlobalString("mapNoteEdit", "A cave");
  w.map.OnColorChoice(3);
  w.map.OnUserNoteDoneButtonClick();
  int32_t colour = -1;
  uint32_t id = 0;
  ASSERT_EQ(NoteText(notes, &colour, &id), "A cave");
  EXPECT_EQ(colour, 3);
  EXPECT_EQ(notes.m_nEditNoteId, -1);

  // The same point opens the note for editing.
  w.menus.stack.clear();
  w.map.OnMapAddNote(200, 120);
  EXPECT_EQ(notes.m_bNewNote, 0);
  EXPECT_EQ(notes.m_nEditNoteId, int32_t(id));
  EXPECT_EQ(world::GetGlobalString("mapNoteEdit"), "A cave");
  // Done with nothing changed: the very note stays, still being edited.
  w.map.OnUserNoteDoneButtonClick();
  uint32_t sameId = 0;
  EXPECT_EQ(NoteText(notes, nullptr, &sameId), "A cave");
  EXPECT_EQ(sameId, id);
  EXPECT_EQ(notes.m_nEditNoteId, int32_t(id));
  // A new colour alone is a change.
  w.map.OnColorChoice(5);
  w.map.OnUserNoteDoneButtonClick();
  EXPECT_EQ(NoteText(notes, &colour, &id), "A cave");
  EXPECT_EQ(colour, 5);
  EXPECT_NE(id, sameId);
  // A new text through the note's own button.
  w.map.OnUserNoteClick(int32_t(id), 200, 120);
  EXPECT_EQ(world::GetGlobalString("mapNoteEdit"), "A cave");
  world::SetGlobalString("mapNoteEdit", "A dry cave");
  w.map.OnUserNoteDoneButtonClick();
  EXPECT_EQ(NoteText(notes, nullptr, &id), "A dry cave");
  EXPECT_EQ(notes.m_notes.GetCount(), 1);

  w.map.OnUserNoteClick(int32_t(id), 200, 120);
  w.map.OnUserNoteDeleteButtonClick();
  EXPECT_EQ(notes.m_notes.GetCount(), 0);
  EXPECT_EQ(notes.m_nEditNoteId, -1);
}

TEST(ScreenMap, AnAreaUnloadedSinceItWasShownIsForgotten) {
  MapWorld w;
  w.map.LoadAreaMap(w.area.area.get());
  w.map.OnColorChoice(2);
  ASSERT_TRUE(w.map.DrawAreaMap(CRect(0, 0, 200, 100)));
  w.game->m_gameAreas[0] = nullptr;
  EXPECT_FALSE(w.map.DrawAreaMap(CRect(0, 0, 200, 100)));
  EXPECT_EQ(w.map.m_pArea, nullptr);
  w.map.UpdateLogic();
  w.map.OnMapAddNote(200, 120);
  w.map.OnUserNoteDoneButtonClick();
  EXPECT_TRUE(w.menus.stack.empty());
  EXPECT_EQ(w.area.area->m_mapNotes.m_notes.GetCount(), 0);
  EXPECT_EQ(w.map.GetColorChoice(), 2);
}

TEST(ScreenMap, NoNoteIsOpenedWhileADestinationIsChosen) {
  MapWorld w;
  w.map.LoadAreaMap(w.area.area.get());
  w.map.m_nMapTargetObject = 5;
  w.map.OnMapAddNote(200, 120);
  EXPECT_TRUE(w.menus.stack.empty());
  w.map.OnSwitchAway();
  EXPECT_FALSE(w.map.HasDestination());
}

// The picture centred in the item, the unexplored cells black over their
// share of it, the main view's frame.
class MapDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
  }
  void TearDown() override {
    rec().SetBackend(nullptr);
    g_nVirtualWidth = 640;
    g_nVirtualHeight = 480;
  }
  static DrawRecorder& rec() { return TheDrawRecorder(); }
  DrawRecordingBackend dev;
};

TEST_F(MapDrawing, TheFogCoversTheUnexploredShareOfTheCentredPicture) {
  MapWorld w;
  w.UnexploreFrom(16);  // the right half of the 32 x 24 cells
  w.map.LoadAreaMap(w.area.area.get());
  rec().ResetRecording();
  ASSERT_TRUE(w.map.DrawAreaMap(CRect(0, 0, 200, 100)));
  // 64 x 48 centred in 200 x 100: (68, 26) to (132, 74); the fog from
  // column 16 of the grid's columns on.
  const int32_t cols = w.area.area->m_visionMap.m_nWidth;
  ASSERT_GT(cols, 16);
  int32_t minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1, black = 0;
  int32_t first = 0;
  for (int32_t b = 0; b < rec().BatchCount(); ++b) {
    const DrawBatch& batch = rec().Batch(b);
    for (int32_t i = first; i < first + std::max(0, batch.count); ++i) {
      const DrawVertexRecord& v = rec().VertexAt(i);
      if (v.a != 0xFF || (v.r | v.g | v.b) != 0) continue;
      ++black;
      minX = std::min<int32_t>(minX, v.x), minY = std::min<int32_t>(minY, v.y);
      maxX = std::max<int32_t>(maxX, v.x), maxY = std::max<int32_t>(maxY, v.y);
    }
    first += std::max(0, batch.count);
  }
  ASSERT_GT(black, 0);
  EXPECT_EQ(minX, 68 + 64 * 16 / cols);
  EXPECT_EQ(maxX, 132);
  EXPECT_EQ(minY, 26);
  EXPECT_EQ(maxY, 74);
}

}  // namespace
}  // namespace vortan::testing
