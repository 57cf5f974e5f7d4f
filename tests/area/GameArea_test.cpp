// The area's layers and their queues, the per-frame update's turn rule, the visited marks and releasing the contents.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "area/VisionReveal.h"
#include "audio/SoundMixer.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageClearPendingTravel.h"
#include "net/NetMessageContainerUpdate.h"
#include "framework/core/CIdsList.h"
#include "support/PostedMessageQueue.h"

#include <cstring>

namespace vortan::testing {
namespace {

constexpr uint8_t kOther = CAreaObject::kTypeAnimation;

TEST(AreaLayers, LayerOneKeepsKindsInOrderBeforeTheOverlay) {
  AreaBuilder b;
  auto* other = b.Stub(kOther, 10, 10, 1);
  auto* living = b.Creature(10, 10, 1);
  b.area->SortObjectsByY();
  auto* container = b.Container(10, 10, 1);
  auto* corpse = b.Creature(10, 10, 1, 0x800);
  auto* living2 = b.Creature(10, 10, 1);
  auto* other2 = b.Stub(kOther, 10, 10, 1);
  b.area->SortObjectsByY();
  const int32_t overlay = b.area->m_overlayIds[0];
  EXPECT_EQ(b.Layer(1), (std::vector<int32_t>{other2->m_id, other->m_id, corpse->m_id, container->m_id, living->m_id,
                                               living2->m_id, overlay}));
  // Every placed object knows its node.
  for (CAreaObject* o : std::vector<CAreaObject*>{other, living, container, corpse, living2, other2})
    EXPECT_EQ(b.area->m_layers[1].GetAt(o->GetDrawListPos()), o->m_id);
  EXPECT_EQ(b.Layer(2), (std::vector<int32_t>{b.area->m_overlayIds[1]}));
}

TEST(AreaLayers, LayerZeroSortsByYStablyWithNewObjectsFirst) {
  AreaBuilder b;
  auto* a = b.Stub(kOther, 0, 50);
  auto* c = b.Stub(kOther, 0, 30);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{c->m_id, a->m_id}));
  // A newcomer with an equal y goes before the object already there.
  auto* d = b.Stub(kOther, 0, 50);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{c->m_id, d->m_id, a->m_id}));
  // A move reorders on the next full sort; equal y keeps its order (d, a)
  // and the newcomer still goes first among equals.
  c->m_pos.y = 60;
  auto* e = b.Stub(kOther, 0, 50);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{e->m_id, d->m_id, a->m_id, c->m_id}));
  // Two newcomers of one frame with equal y: the later one goes first.
  auto* f = b.Stub(kOther, 0, 70);
  auto* g = b.Stub(kOther, 0, 70);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{e->m_id, d->m_id, a->m_id, c->m_id, g->m_id, f->m_id}));
  for (CAreaObject* o : std::vector<CAreaObject*>{a, c, d, e}) EXPECT_EQ(b.area->m_layers[0].GetAt(o->GetDrawListPos()), o->m_id);
}

TEST(AreaLayers, StaleRemovalIsSkippedAndAnUnresolvedIdIsDropped) {
  AreaBuilder b;
  auto* a = b.Stub(kOther, 0, 10);
  auto* c = b.Stub(kOther, 0, 20);
  b.area->SortObjectsByY();
  POSITION stale = a->GetDrawListPos();
  a->RemoveFromArea();
  b.area->SortObjectsByY();
  // The same node queued again, once while it is free and once after the
  // layer has handed nodes out again (possibly this very one).
  b.area->RemoveObject(stale, 0, a->m_id);
  b.area->SortObjectsByY();
  auto* d = b.Stub(kOther, 0, 30);
  b.area->SortObjectsByY();
  b.area->RemoveObject(stale, 0, a->m_id);
  b.area->RemoveObject(d->GetDrawListPos(), 0, a->m_id);  // a live node queued under another ID
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{c->m_id, d->m_id}));
  // An object that left the registry while queued never reaches a layer.
  auto* gone = b.Stub(kOther, 0, 5);
  CObjectRegistry::Remove(gone->m_id);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{c->m_id, d->m_id}));
  b.area->AddObject(7, 4);  // a kind above 3 is ignored
}

TEST(AreaUpdate, KindChangedFromUpperToMainIsRelocatedAndUpdatedOnce) {
  AreaBuilder b;
  auto* o = b.Stub(kOther, 40, 40, 2);
  o->m_updateMask = 0;  // every frame
  b.area->Update(0, true);
  EXPECT_EQ(o->updates, 1);
  // The kind changes; the object queues itself into layer 0.
  o->SetDrawListKind(0);
  b.area->AddObject(o->m_id, 0);
  b.area->Update(1, true);
  EXPECT_EQ(o->updates, 2);
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{o->m_id}));
  EXPECT_EQ(b.Layer(2), (std::vector<int32_t>{b.area->m_overlayIds[1]}));
  EXPECT_EQ(o->GetDrawListPos(), b.area->m_layers[0].GetHeadPosition());
}

TEST(AreaUpdate, MaskRuleSelectsFramesAndStoppedTimeUpdatesNothing) {
  struct Case {
    uint32_t mask;
    bool running;
    int expected;  // updates over 16 frames
  };
  for (const Case& c : {Case{1, true, 8}, Case{3, true, 4}, Case{0, true, 16}, Case{1, false, 0}}) {
    AreaBuilder b;
    auto* o = b.Stub(kOther, 40, 40);
    auto* cr = b.Creature(60, 60, 0);
    o->m_updateMask = c.mask;
    cr->m_updateMask = c.mask;
    for (uint32_t f = 0; f < 16; ++f) b.area->Update(f, c.running);
    EXPECT_EQ(o->updates, c.expected) << "mask " << c.mask;
    // A creature keeps its turns while time stands still (its own tick
    // knows what to skip then).
    EXPECT_EQ(cr->updates, c.running ? c.expected : 8) << "mask " << c.mask;
  }
  // The frames picked follow the ID's low bits.
  AreaBuilder b;
  auto* o = b.Stub(kOther, 40, 40);
  o->m_updateMask = 3;
  for (uint32_t f = 0; f < 4; ++f) {
    int before = o->updates;
    b.area->Update(f, true);
    EXPECT_EQ(o->updates - before, (f & 3) == (uint32_t(o->m_id) & 3) ? 1 : 0);
  }
}

TEST(AreaUpdate, NotLoadedAreaDoesNothing) {
  AreaBuilder b;
  auto* o = b.Stub(kOther, 40, 40);
  o->m_updateMask = 0;
  b.area->m_bAreaLoaded = 0;
  b.area->Update(0, true);
  EXPECT_EQ(o->updates, 0);
  EXPECT_TRUE(b.Layer(0).empty());  // not even the queues are worked
  b.area->m_bAreaLoaded = 1;
}

TEST(AreaUpdate, CountersShiftWhileTimeRuns) {
  AreaBuilder b;
  b.area->m_counters[0] = 5;
  b.area->m_counters[3] = 2;
  b.area->m_counters[4] = 7;
  b.area->Update(0, false);
  EXPECT_EQ(b.area->m_counters[0], 5);
  b.area->Update(1, true);
  EXPECT_EQ(std::vector<int32_t>(b.area->m_counters, b.area->m_counters + 7),
            (std::vector<int32_t>{0, 5, 0, 0, 0, 7, 0}));
}

TEST(AreaVisited, MarksAreCountedAndPointsOutsideTouchNothing) {
  AreaBuilder b(64, 48);  // 4 x 4 search cells, 16 bytes
  const CPoint p{20, 13};  // cell (1, 1): index 5, byte 2
  EXPECT_EQ(b.area->ClearCellVisited(p), 0);  // below 16 stays
  EXPECT_EQ(b.area->MarkCellVisited(p), 16);
  EXPECT_EQ(b.area->IsCellVisited({16, 12}), 1);  // cell 4 shares byte 2
  EXPECT_EQ(b.area->ClearCellVisited(p), 0);
  const std::vector<uint8_t> before(b.area->m_pVisited, b.area->m_pVisited + b.area->m_nVisitedSize);
  for (CPoint out : {CPoint{-1, 0}, CPoint{0, -13}, CPoint{64, 0}, CPoint{0, 48}, CPoint{100000, 100000}}) {
    EXPECT_EQ(b.area->MarkCellVisited(out), 0);
    EXPECT_EQ(b.area->ClearCellVisited(out), 0);
  }
  EXPECT_EQ(std::vector<uint8_t>(b.area->m_pVisited, b.area->m_pVisited + b.area->m_nVisitedSize), before);
}

TEST(AreaRelease, EmptiesLayersAndContainersLeaveTheRegistry) {
  AreaBuilder b;
  auto* o = b.Stub(kOther, 10, 10);
  auto* cr = b.Creature(10, 20, 1);
  const int32_t container = b.Container(30, 30)->m_id;
  b.area->SortObjectsByY();
  auto* queued = b.Stub(kOther, 10, 10, 3);  // still only queued
  const int32_t overlay = b.area->m_overlayIds[0];
  b.area->ReleaseContents();
  for (int k = 0; k < CGameArea::kLayers; ++k) EXPECT_TRUE(b.area->m_layers[k].IsEmpty()) << k;
  EXPECT_EQ(b.area->m_bAreaLoaded, 0);
  EXPECT_EQ(b.area->m_nPartyPresence, 0);
  EXPECT_EQ(ResolveObject(container), nullptr);
  EXPECT_EQ(ResolveObject(overlay), nullptr);
  EXPECT_EQ(ResolveObject(o->m_id), o);  // other kinds stay registered, out of the area
  for (CAreaObject* x : std::vector<CAreaObject*>{o, cr, queued}) EXPECT_EQ(x->m_pArea, nullptr);
  EXPECT_EQ(b.area->MarkCellVisited({1, 1}), 0);  // the buffer went with it
}

TEST(AreaLifetime, DestroyingTheVisibleAreaHandsTheViewToAPartyMember) {
  struct Case {
    bool memberElsewhere;
    uint8_t destroyingWorld;
    uint8_t expectedVisible;
  };
  for (const Case& c : {Case{true, 0, 1}, Case{false, 0, 0}, Case{true, 1, 0}}) {
    CObjectRegistry::ResetStatics();
    {
      CMerGame game;  // its registry deletes the creature
      auto* here = new CGameArea(0);
      auto* there = new CGameArea(1);
      game.m_gameAreas[0] = here;
      game.m_gameAreas[1] = there;
      game.SetVisibleAreaIndex(0);
      auto* member = new StubCreature;
      int32_t id = -1;
      CObjectRegistry::Add(id, member);
      member->m_id = id;
      member->m_pArea = c.memberElsewhere ? there : here;
      game.m_portraitOrder[0] = id;
      game.m_bDestroyingWorld = c.destroyingWorld;
      game.m_gameAreas[0] = here;
      game.m_nCursorOverride = 8;
      delete here;
      EXPECT_EQ(game.m_nVisibleArea, c.expectedVisible);
      // The area shown before is deactivated (the cursor request goes back
      // to 4) and the one shown now activated (a scroll hold of 8).
      EXPECT_EQ(game.m_nCursorOverride, c.destroyingWorld ? 8 : 4);
      EXPECT_EQ(there->m_nScrollHold, c.expectedVisible == 1 ? 8 : 0);
      game.m_gameAreas[0] = nullptr;
      game.m_gameAreas[1] = nullptr;
      member->m_pArea = nullptr;
      delete there;
      game.m_bDestroyingWorld = 0;
    }
    CObjectRegistry::ResetStatics();
  }
}

TEST(AreaUpdate, HoverFindsTheObjectUnderTheMouseOnTheVisibleArea) {
  CMerGame game;  // made first, so that the builder's objects are gone before it
  AreaBuilder b;
  auto* below = b.Stub(kOther, 100, 100, 1);
  auto* top = b.Creature(300, 300, 0);
  auto* obj = b.Stub(kOther, 100, 100, 0);
  (void)top;
  b.area->m_mouseScreen = {104, 104};
  b.area->Update(0, true);
  EXPECT_EQ(b.area->m_nHoveredObject, -1);  // not the visible area
  game.m_gameAreas[0] = b.area.get();
  game.SetVisibleAreaIndex(0);
  b.area->Update(1, true);
  EXPECT_EQ(b.area->m_nHoveredObject, obj->m_id);  // layer 0 is walked before layer 1
  EXPECT_EQ(b.area->m_nHoverTime, 0);
  b.area->Update(2, true);
  EXPECT_EQ(b.area->m_nHoverTime, 1);  // the same object: the time runs on
  obj->RemoveFromArea();
  b.area->Update(3, true);
  EXPECT_EQ(b.area->m_nHoveredObject, below->m_id);
  // An unexplored cell under the mouse hovers nothing.
  b.SeeAll(0);
  b.area->Update(4, true);
  EXPECT_EQ(b.area->m_nHoveredObject, -1);
  EXPECT_EQ(b.area->m_nHoverTime, 0);
  b.SeeAll(CAreaVisionMap::kExplored | 1);
  b.area->m_mouseScreen = {-1, -1};  // off the area
  b.area->Update(5, true);
  EXPECT_EQ(b.area->m_nHoveredObject, -1);
  game.m_gameAreas[0] = nullptr;
}

// A mixer that keeps the songs it was asked to start.
class SongLog : public CSoundMixer {
 public:
  void StartSong(int32_t song, int32_t mode, int32_t flag) override {
    m_nCurrentSong = song;
    calls.push_back({song, mode, flag});
  }
  std::vector<std::vector<int32_t>> calls;
};

TEST(AreaUpdate, MusicStartsAfterItsCountdownAndFollowsBattleAndTimeOfDay) {
  CMerGame game;
  AreaBuilder b;
  SongLog songs;
  b.area->m_pSongMixer = &songs;
  game.m_gameAreas[0] = b.area.get();
  game.SetVisibleAreaIndex(0);
  game.GetWorldTimer().m_gameTime = 40000;  // day
  // The mixer is handed song numbers from the song block, not song types.
  b.area->SetSongForType(0, 11);
  b.area->SetSongForType(1, 12);
  b.area->SetSongForType(3, 13);
  b.area->m_nSongType = 0;
  uint32_t frame = 0;
  for (; frame < 79; ++frame) b.area->Update(frame, true);
  EXPECT_TRUE(songs.calls.empty());
  b.area->Update(frame++, true);  // the 80th frame starts the day song
  EXPECT_EQ(songs.calls, (std::vector<std::vector<int32_t>>{{11, 3, 0}}));
  // A battle: the countdown above 0 switches to the battle song once.
  b.area->m_nBattleCountdown = 3;
  b.area->Update(frame++, true);
  b.area->Update(frame++, true);
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{13, 3, 1}));
  EXPECT_EQ(songs.calls.size(), 2u);
  b.area->Update(frame++, true);  // down to 0: the time of day's song (by day the day song)
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{11, 4, 0}));
  // Night song type by day: the music stops and restarts 600 frames later.
  b.area->m_nSongType = 1;
  b.area->Update(frame++, true);
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{-1, 6, 0}));
  EXPECT_EQ(b.area->m_nSongType, 0);
  EXPECT_EQ(b.area->m_nMusicCountdown, 600);
  EXPECT_EQ(b.area->m_bMusicStarted, 0);
  // A store open over the shown area holds its music and battle countdown.
  b.area->m_ownScreens.m_bStoreScreenActive = true;
  b.area->m_nBattleCountdown = 5;
  b.area->Update(frame++, true);
  EXPECT_EQ(b.area->m_nMusicCountdown, 600);
  EXPECT_EQ(b.area->m_nBattleCountdown, 5);
  b.area->m_ownScreens.m_bStoreScreenActive = false;
  // Not the visible area: only the battle countdown moves.
  game.m_gameAreas[0] = nullptr;
  b.area->m_nBattleCountdown = 5;
  const size_t calls = songs.calls.size();
  b.area->Update(frame++, true);
  EXPECT_EQ(b.area->m_nBattleCountdown, 4);
  EXPECT_EQ(b.area->m_nMusicCountdown, 600);
  EXPECT_EQ(songs.calls.size(), calls);
}

TEST(AreaOperations, EffectGoesToEveryObjectPassingTheFilters) {
  CMerGame game;  // made first, so that the builder's objects are gone before it
  AreaBuilder b;
  auto* member = b.Creature(10, 10);
  auto* a = b.Creature(20, 20);
  auto* c = b.Creature(30, 30);
  auto* gone = b.Stub(kOther, 40, 40);
  b.area->SortObjectsByY();
  CObjectRegistry::Remove(gone->m_id);  // still listed, no longer resolves
  game.m_portraitOrder[0] = member->m_id;
  CScriptObjectSpec spec = c->GetObjectSpec();
  spec.m_Specifics = 9;
  c->SetObjectSpec(spec, 0);
  CActiveEffect effect;
  effect.m_opcode = 17;
  auto targets = [&](uint8_t skipParty, uint8_t bySpecific, int32_t leaveOut) {
    CPostedMessageQueue queue;
    b.area->ApplyEffectToObjects(effect, skipParty, bySpecific, 9, leaveOut, &queue);
    std::vector<int32_t> ids;
    for (auto& m : queue.m_queued) {
      auto* add = static_cast<CNetMessageAddEffect*>(m.get());
      EXPECT_EQ(add->m_pEffect->m_opcode, 17u);
      EXPECT_NE(add->m_pEffect.get(), &effect);  // each target gets its own copy
      ids.push_back(add->m_target);
    }
    return ids;
  };
  EXPECT_EQ(targets(0, 0, -1), (std::vector<int32_t>{member->m_id, a->m_id, c->m_id, gone->m_id}));
  EXPECT_EQ(targets(1, 0, -1), (std::vector<int32_t>{a->m_id, c->m_id, gone->m_id}));
  EXPECT_EQ(targets(0, 1, -1), (std::vector<int32_t>{c->m_id}));
  EXPECT_EQ(targets(0, 0, a->m_id), (std::vector<int32_t>{member->m_id, c->m_id}));  // and not the stale one
  game.m_portraitOrder[0] = -1;
}

TEST(AreaOperations, TimeJumpReachesOnlyObjectsControlledHere) {
  struct Aging : StubObject {
    Aging() : StubObject(CAreaObject::kTypeAnimation) {}
    bool AdvanceTime(uint32_t t) override {
      ticks += t;
      return true;
    }
    uint32_t ticks = 0;
  };
  AreaBuilder b;
  auto* mine = b.Place(std::make_unique<Aging>(), 10, 10, 0);
  auto* theirs = b.Place(std::make_unique<Aging>(), 20, 20, 1);
  auto* upper = b.Place(std::make_unique<Aging>(), 20, 20, 2);
  theirs->m_remotePlayerId = 7;
  b.area->SortObjectsByY();
  b.area->m_nMusicRestCountdown = 40;
  b.area->AdvanceObjectsTime(300);
  EXPECT_EQ(b.area->m_nMusicRestCountdown, 0);
  EXPECT_EQ(mine->ticks, 300u);
  EXPECT_EQ(upper->ticks, 300u);
  EXPECT_EQ(theirs->ticks, 300u);  // no session: everything is controlled here
  // In a session only this machine's objects catch up.
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_nLocalPlayerId = 3;
  GameServices s;
  s.session = &session;
  SetGameServicesForTest(&s);
  mine->m_remotePlayerId = 3;
  upper->m_remotePlayerId = 3;
  b.area->AdvanceObjectsTime(5);
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(mine->ticks, 305u);
  EXPECT_EQ(theirs->ticks, 300u);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The game object made visible on the builder's area, with one selected
// member and the world screen's cursor mode on.
struct ShownArea {
  ShownArea() {
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_nInteractionMode = 0x4000;
    game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t{1}));
    b.area->m_pMessageQueue = &queue;
  }
  ~ShownArea() {
    game.m_selectionGroup.m_members.RemoveAll();
    game.m_gameAreas[0] = nullptr;
  }
  CMerGame game;
  AreaBuilder b;
  CPostedMessageQueue queue;
};

TEST(AreaCursor, GroundCursorByInputModeAndCell) {
  struct Row {
    uint16_t mode;
    bool blocked;
    uint8_t targeting;
    int32_t cursor;
    bool dimmed;
  };
  const Row rows[] = {
      {0, false, 255, 4, false},  {0, true, 255, 6, false},   {1, false, 255, 20, false},
      {1, false, 22, 22, false},  {1, true, 22, 6, false},    {1, true, 255, 102, false},
      {2, false, 22, 22, true},   {2, false, 255, 102, false}, {2, true, 22, 6, false},
      {3, false, 255, 16, false}, {3, true, 255, 6, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "mode " << r.mode << " blocked " << r.blocked << " targeting "
                                    << int(r.targeting));
    ShownArea s;
    s.game.m_nInputMode = r.mode;
    s.game.m_nTargetingCursor = r.targeting;
    s.b.area->m_mouseScreen = {200, 200};
    if (r.blocked) s.b.SetTerrainAt(200, 200, 0);
    s.b.area->Update(0, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, r.cursor);
    EXPECT_EQ(s.b.area->m_ownScreens.m_bDimmed, r.dimmed);
  }
}

TEST(AreaCursor, RequestsLocksAndTheWorldExit) {
  {  // Outside the world screen's cursor mode the request shows, 4 as 0.
    ShownArea s;
    s.game.m_nInteractionMode = 0;
    s.b.area->Update(0, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 0);
    s.game.m_nCursorOverride = 8;
    s.b.area->Update(1, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 8);
  }
  {  // A dragged portrait, then a request other than 4 on the area.
    ShownArea s;
    s.b.area->m_mouseScreen = {200, 200};
    s.b.area->m_ownScreens.m_bPortraitDragged = true;
    s.b.area->Update(0, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 14);
    s.b.area->m_ownScreens.m_bPortraitDragged = false;
    s.game.m_nCursorOverride = 0;
    s.b.area->Update(1, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 0);
  }
  {  // No selected member, an unexplored cell.
    ShownArea s;
    s.b.area->m_mouseScreen = {200, 200};
    s.game.m_selectionGroup.m_members.RemoveAll();
    s.b.area->Update(0, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 0);
    s.game.m_selectionGroup.m_members.AddTail(nullptr);
    s.b.SeeAll(0);
    s.b.area->Update(1, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 6);
  }
  {  // A blocked cell of terrain 14 is the world exit only with travel
     // allowed and the action bar up.
    ShownArea s;
    s.b.area->m_mouseScreen = {200, 200};
    s.b.SetTerrainAt(200, 200, 14);
    s.b.area->Update(0, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 6);
    s.b.area->m_ownScreens.m_nActionBarState = 1;
    s.b.area->Update(1, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 34);
    EXPECT_EQ(s.b.area->m_bWorldExitHover, 1);
    // The type byte's extended-night bit is not the flags word's bit 6.
    s.b.area->m_areaFlags = 0x43;
    s.b.area->Update(2, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 34);
    s.b.area->m_header[CGameArea::kHeaderAreaFlags] = 0x40;
    s.b.area->Update(3, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 6);
    EXPECT_EQ(s.b.area->m_bWorldExitHover, 0);
  }
  {  // Off the area with request 4: cursor 0 unless an object is hovered.
    ShownArea s;
    s.b.area->m_mouseScreen = {-5, 10};
    s.b.area->Update(0, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 0);
    // Scrolling leaves the cursor to the mouse-move code.
    s.b.area->m_ownScreens.m_nCursor = -1;
    s.b.area->m_nScrollDirection = 3;
    s.b.area->Update(1, true);
    EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, -1);
  }
}

// An object that chooses its own cursor.
class CursorObject : public StubObject {
 public:
  CursorObject() : StubObject(CAreaObject::kTypeAnimation) {}
  void SetCursor(int32_t hoverTime) override { chosen.push_back(hoverTime); }
  std::vector<int32_t> chosen;
};

TEST(AreaCursor, HoveredObjectChoosesAndTheHintRevertsWhenTheHoverChanges) {
  ShownArea s;
  auto* obj = s.b.Place(std::make_unique<CursorObject>(), 200, 200, 0);
  s.b.area->m_mouseScreen = {200, 200};
  s.b.area->Update(0, true);  // found this frame: the cursor follows next frame
  s.b.area->Update(1, true);
  EXPECT_EQ(obj->chosen, (std::vector<int32_t>{0}));
  // The hint 101 stays while the same object is hovered ...
  s.game.m_nCursorOverride = CGameArea::kCursorHoverHint;
  s.b.area->Update(2, true);
  EXPECT_EQ(s.game.m_nCursorOverride, CGameArea::kCursorHoverHint);
  EXPECT_EQ(s.b.area->m_ownScreens.m_nCursor, 101);
  // ... and becomes 4 once nothing is under the mouse on the area.
  s.b.area->m_mouseScreen = {400, 400};
  s.b.area->Update(3, true);
  EXPECT_EQ(s.game.m_nCursorOverride, CGameArea::kCursorNormal);
  s.game.m_nCursorOverride = CGameArea::kCursorHoverHint;
  s.b.area->m_mouseScreen = {200, 200};
  s.b.area->Update(4, true);  // a new hovered object
  EXPECT_EQ(s.game.m_nCursorOverride, CGameArea::kCursorNormal);
}

TEST(AreaCursor, ViewMovesDragRectangleAndFacingPreview) {
  ShownArea s;
  CRecordingViewport& view = s.b.area->m_ownViewport;
  s.b.area->m_mouseScreen = {100, 100};
  s.b.area->Update(0, true);  // the first frame records the view
  s.b.area->m_dragRect = CRect(10, 10, 50, 50);
  view.m_view = {5, 7};
  s.b.area->Update(1, true);
  EXPECT_EQ(s.b.area->m_dragRect, CRect(10, 10, 55, 57));
  EXPECT_EQ(s.game.m_nCursorOverride, 0);
  // A facing drag: far from the press point the preview faces away from
  // the mouse; near it the preview goes.
  s.game.m_nCursorOverride = 4;
  s.b.area->m_dragRect = CRect(-1, -1, -1, -1);
  s.b.area->m_nFacingDrag = 1;
  s.b.area->m_pressPoint = {60, 60};
  view.m_view = {0, 0};
  s.b.area->Update(2, true);
  EXPECT_TRUE(s.b.area->m_ownScreens.m_bPreview);
  EXPECT_EQ(s.b.area->m_ownScreens.m_previewFacing, (CPoint{20, 20}));
  EXPECT_EQ(s.game.m_nCursorOverride, 8);
  s.b.area->m_pressPoint = {103, 96};
  view.m_view = {1, 1};
  s.b.area->Update(3, true);
  EXPECT_FALSE(s.b.area->m_ownScreens.m_bPreview);
  EXPECT_EQ(s.game.m_nCursorOverride, 4);
}

// An area script runner that counts its runs.
class ScriptStub : public StubObject, public IAreaScriptRunner {
 public:
  ScriptStub() : StubObject(CAreaObject::kTypeAnimation) {}
  void AIUpdate() override { ++scripts; }
  int scripts = 0;
};

TEST(AreaUpdate, PerFrameStepsOfViewScriptSpawnsAndReveals) {
  ShownArea s;
  CGameArea& area = *s.b.area;
  auto* runner = s.b.Place(std::make_unique<ScriptStub>(), 600, 400, 3);
  area.m_nScriptRunner = runner->m_id;
  CAreaSpawnSet spawns;
  area.m_pSpawnSet = &spawns;
  // Two reveals, one of them over at game time 100.
  s.game.GetWorldTimer().m_gameTime = 100;
  for (uint32_t expiry : {99u, 100u}) {
    auto* rec = new uint8_t[CVisionReveal::kSize]();  // the area's own record size
    std::memcpy(rec + CGameArea::kRevealExpiryOffset, &expiry, 4);
    area.m_visionReveals.AddTail(rec);
  }
  for (uint32_t f = 0; f < 12; ++f) area.Update(f, true);
  EXPECT_EQ(runner->scripts, 6);  // even frames
  EXPECT_EQ(area.m_ownViewport.m_nScrollSteps, 12u);
  EXPECT_EQ(area.m_ownViewport.m_nEndFrames, 12u);
  EXPECT_EQ(spawns.m_nTimedRuns, 12u);
  // Expiry ran once, on the frame of the runner's ID mod 12.
  EXPECT_EQ(area.m_visionReveals.GetCount(), 1);
  area.m_pSpawnSet = nullptr;
  // Another area: the view scrolls but does not end its frame there.
  s.game.m_gameAreas[0] = nullptr;
  area.Update(12, true);
  EXPECT_EQ(area.m_ownViewport.m_nScrollSteps, 13u);
  EXPECT_EQ(area.m_ownViewport.m_nEndFrames, 12u);
}

// A mixer that keeps the songs it was asked to start.
class BattleSongs : public CSoundMixer {
 public:
  void StartSong(int32_t song, int32_t mode, int32_t flag) override {
    m_nCurrentSong = song;
    calls.push_back({song, mode, flag});
  }
  std::vector<std::vector<int32_t>> calls;
};

TEST(AreaUpdate, CombatCounterStartsTheBattleSongAndTellsTheOthers) {
  ShownArea s;
  CGameArea& area = *s.b.area;
  BattleSongs songs;
  area.m_pSongMixer = &songs;
  area.m_nScriptRunner = 77;
  area.m_nMusicCountdown = 1000;  // keep the state machine out of the way
  area.SetSongForType(3, 21);
  s.game.m_nCombatCounter = 1;
  area.Update(0, true);
  ASSERT_EQ(s.queue.m_queued.size(), 1u);
  EXPECT_EQ(s.queue.m_queued[0]->GetKind(), 'C');
  EXPECT_EQ(s.queue.m_queued[0]->GetSubtype(), 'a');
  EXPECT_EQ(area.m_nBattleCountdown, 150);
  EXPECT_EQ(area.m_nSongType, 3);
  EXPECT_EQ(songs.calls, (std::vector<std::vector<int32_t>>{{21, 3, 1}}));
  // Above 30 nothing is started again; at 30 the song goes on with mode 2.
  area.Update(1, true);
  EXPECT_EQ(s.queue.m_queued.size(), 1u);
  area.m_nBattleCountdown = 30;
  area.Update(2, true);
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{21, 2, 1}));
  EXPECT_EQ(s.queue.m_queued.size(), 2u);
  // Not shown: the countdown and the message, no song.
  s.game.m_gameAreas[0] = nullptr;
  area.m_nBattleCountdown = 0;
  area.Update(3, true);
  EXPECT_EQ(songs.calls.size(), 2u);
  EXPECT_EQ(s.queue.m_queued.size(), 3u);
  s.game.m_nCombatCounter = 0;
}

TEST(AreaUpdate, ContainerMessagesWaitForTheViewAndLabelsNeedTheHeldKey) {
  ShownArea s;
  CGameArea& area = *s.b.area;
  auto* box = s.b.Container(300, 300);
  auto* other = s.b.Stub(kOther, 300, 300);
  area.m_containersToSend.AddTail(box->m_id);
  area.m_containersToSend.AddTail(other->m_id);
  area.m_containersToSend.AddTail(9999);
  area.m_nScrollHold = 2;
  area.Update(0, true);  // the hold is 1 after its step
  EXPECT_TRUE(s.queue.m_queued.empty());
  area.Update(1, true);
  ASSERT_EQ(s.queue.m_queued.size(), 1u);  // only the container
  EXPECT_EQ(s.queue.m_queued[0]->GetSubtype(), CNetMessageContainerUpdate::kSubtype);
  EXPECT_TRUE(area.m_containersToSend.IsEmpty());
  // Labels: the held key, no lock, the mouse inside the view.
  CAreaScreenSeam& screens = area.m_ownScreens;
  area.m_mouseScreen = {100, 100};
  area.Update(2, true);
  EXPECT_EQ(screens.m_nLabelsShown, 0u);
  screens.m_bHeldKey = true;
  screens.m_nLabelLock = 1;
  area.Update(3, true);
  EXPECT_EQ(screens.m_nLabelsShown, 0u);
  screens.m_nLabelLock = 0;
  area.Update(4, true);
  EXPECT_EQ(screens.m_nLabelsShown, 1u);
  EXPECT_EQ(screens.m_nLabelState, 3);
  area.m_mouseScreen = {-1, -1};
  area.Update(5, true);
  EXPECT_EQ(screens.m_nLabelsShown, 1u);
  screens.m_bTouch = true;
  area.Update(6, true);
  EXPECT_EQ(screens.m_nLabelsShown, 2u);
}

TEST(AreaActivation, DeactivateAndActivateResetTheInputState) {
  ShownArea s;
  CGameArea& area = *s.b.area;
  CSoundMixer mixer;
  area.m_pSongMixer = &mixer;
  area.m_dragRect = CRect(1, 2, 3, 4);
  area.m_nFacingDrag = 1;
  area.m_nScrollHold = 5;
  s.game.m_nCursorOverride = 8;
  area.m_ownScreens.m_nCursorRequestLock = 1;
  area.OnDeactivate();
  EXPECT_EQ(area.m_dragRect, CRect(-1, -1, -1, -1));
  EXPECT_EQ(area.m_nFacingDrag, 0);
  EXPECT_EQ(area.m_nScrollHold, 0);
  EXPECT_EQ(s.game.m_nCursorOverride, 8);  // the lock keeps the request
  EXPECT_EQ(mixer.GetActiveArea(), -1);
  area.m_ownScreens.m_nCursorRequestLock = 0;
  area.OnDeactivate();
  EXPECT_EQ(s.game.m_nCursorOverride, 4);
  area.m_nScrollDirection = 2;
  area.m_ownViewport.m_nScrollState = 0;
  area.OnActivate();
  EXPECT_EQ(area.m_nScrollDirection, 0);
  EXPECT_EQ(area.m_ownViewport.m_nScrollState, IAreaViewport::kScrollIdle);
  EXPECT_EQ(area.m_ownViewport.m_nRedraws, 1u);
  EXPECT_EQ(area.m_nScrollHold, 8);
  EXPECT_EQ(mixer.GetActiveArea(), 0);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// A second loaded area beside the builder's, in slot 1 of the game.
struct TwoAreas {
  TwoAreas() {
    b.area->m_resRef = "SRC";
    dest->m_resRef = "DST";
    dest->SetAreaSize(640, 480);
    dest->CreateOverlayRenderers();
    dest->m_bAreaLoaded = 1;
    game.m_gameAreas[0] = b.area.get();
    game.m_gameAreas[1] = dest.get();
    // A container is found at a point only while the group has a leader.
    game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(1)));
  }
  ~TwoAreas() {
    game.m_gameAreas[0] = game.m_gameAreas[1] = nullptr;
    dest.reset();
  }
  CGameContainer* Pile(int32_t x, int32_t y, int items, uint16_t type = CGameContainer::kGroundPile) {
    CGameContainer* c = b.Container(x, y);
    c->m_containerType = type;
    for (int i = 0; i < items; ++i) {
      const char name[2] = {static_cast<char>('A' + next++), 0};
      c->m_items.push_back(NamedItem(name));
    }
    return c;
  }
  static std::string Items(const CGameContainer* c) {
    std::string s;
    for (const auto& item : c->m_items)
      if (item) s.push_back(static_cast<char>(item->GetResRef().GetResRef()[0]));
    return s;
  }
  // The containers of the destination's layer 1 (after a sort), head first.
  std::vector<CGameContainer*> DestPiles() {
    dest->SortObjectsByY();
    std::vector<CGameContainer*> out;
    for (POSITION p = dest->m_layers[1].GetHeadPosition(); p != nullptr;)
      if (auto* c = dynamic_cast<CGameContainer*>(ResolveObject(dest->m_layers[1].GetNext(p)))) out.push_back(c);
    return out;
  }
  CMerGame game;
  AreaBuilder b;
  std::unique_ptr<CGameArea> dest = std::make_unique<CGameArea>(1);
  int next = 0;
};

TEST(AreaOperations, GroundPilesMergeAtTheirPlacesOrAreCreated) {
  TwoAreas t;
  auto* a = t.Pile(100, 100, 2);
  auto* bPile = t.Pile(300, 300, 1);
  auto* empty = t.Pile(200, 200, 0);
  auto* chest = t.Pile(400, 400, 1, 2);
  t.b.area->SortObjectsByY();
  // The destination has a pile where the first one stands.
  auto* there = new CGameContainer;
  there->m_containerType = CGameContainer::kGroundPile;
  there->m_bounds = CRect(90, 90, 110, 110);
  there->m_bNew = 1;  // an empty pile is hit while it is fresh
  int32_t id = -1;
  CObjectRegistry::Add(id, there);
  there->m_id = id;
  there->AddToArea(t.dest.get(), {100, 100}, 0, 1);
  t.dest->SortObjectsByY();
  t.b.area->MoveGroundPilesToArea("dst", {0, 0});
  EXPECT_EQ(TwoAreas::Items(there), "AB");
  EXPECT_TRUE(a->m_items.empty());
  EXPECT_TRUE(bPile->m_items.empty());
  EXPECT_EQ(TwoAreas::Items(chest), "D");  // not a ground pile
  (void)empty;
  auto piles = t.DestPiles();
  ASSERT_EQ(piles.size(), 2u);
  CGameContainer* made = piles[0] == there ? piles[1] : piles[0];
  EXPECT_EQ(TwoAreas::Items(made), "C");
  EXPECT_EQ(made->GetPosition(), (CPoint{300, 300}));
  EXPECT_EQ(made->m_bounds, CRect(290, 290, 310, 310));
  EXPECT_EQ(made->m_containerType, CGameContainer::kGroundPile);
  EXPECT_TRUE(t.game.m_areaEntrants.IsEmpty());
}

TEST(AreaOperations, GroundPilesShiftedToAPointGoIntoOneContainer) {
  TwoAreas t;
  auto* a = t.Pile(100, 100, 1);
  a->m_outline = {{95, 95}, {105, 105}};
  t.Pile(300, 300, 2);
  t.b.area->SortObjectsByY();
  t.b.area->MoveGroundPilesToArea("DST", {500, 400});
  auto piles = t.DestPiles();
  ASSERT_EQ(piles.size(), 1u);  // the second found the first one's pile
  EXPECT_EQ(TwoAreas::Items(piles[0]), "ABC");
  EXPECT_EQ(piles[0]->GetPosition(), (CPoint{500, 400}));
  EXPECT_EQ(piles[0]->m_bounds, CRect(490, 390, 510, 410));
  EXPECT_EQ(piles[0]->m_outline, (std::vector<CPoint>{{495, 395}, {505, 405}}));
  // Gathering from the destination's side brings them back to a point.
  t.dest->GatherGroundPiles("DST", {0, 0});  // its own name: nothing
  EXPECT_EQ(TwoAreas::Items(piles[0]), "ABC");
  t.b.area->GatherGroundPiles("DST", {50, 60});
  EXPECT_TRUE(piles[0]->m_items.empty());
  t.b.area->SortObjectsByY();
  CGameContainer* back = dynamic_cast<CGameContainer*>(ResolveObject(t.b.area->GetContainerAt({50, 60})));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(TwoAreas::Items(back), "ABC");
}

TEST(AreaOperations, GroundPilesForAnAreaNotLoadedWaitInTheGame) {
  TwoAreas t;
  t.Pile(100, 120, 2);
  t.b.area->SortObjectsByY();
  t.b.area->MoveGroundPilesToArea("far01", {7, 9});
  EXPECT_EQ(t.game.m_entrantsArea, CString("FAR01"));
  EXPECT_EQ(t.game.m_entrantsPoint, (CPoint{7, 9}));
  ASSERT_EQ(t.game.m_areaEntrants.GetCount(), 1);
  const auto* rec = static_cast<const AreaEntrant*>(t.game.m_areaEntrants.GetHead());
  const uint8_t* r = rec->blocks[0];
  EXPECT_EQ(r[CGameContainer::kRecX] | r[CGameContainer::kRecX + 1] << 8, 100);
  EXPECT_EQ(r[CGameContainer::kRecY], 120);
  EXPECT_EQ(r[CGameContainer::kRecType], CGameContainer::kGroundPile);
  EXPECT_EQ(r[CGameContainer::kRecItemCount], 2);
  EXPECT_EQ(r[CGameContainer::kRecRight], 109);  // the record's box is inclusive
  EXPECT_EQ(rec->blocks[1][0], 'A');
  EXPECT_EQ(rec->blocks[1][CGameContainer::kItemRecordSize], 'B');
  // A new batch replaces the waiting one.
  t.b.area->MoveGroundPilesToArea("DST", {0, 0});
  EXPECT_TRUE(t.game.m_areaEntrants.IsEmpty());
  EXPECT_EQ(t.game.m_entrantsArea, CString(""));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// A creature with a current action that logs its moves.
class Traveller : public StubCreature {
 public:
  int32_t GetActionTarget(bool second) const override { return second ? secondTarget : target; }
  int16_t TravelToArea(const CString& area, int32_t x, int32_t y, int32_t, const CString& picture,
                       int32_t) override {
    log.push_back("travel " + std::string(static_cast<const char*>(area)) + " " + std::to_string(x) + "," + std::to_string(y) +
                  " '" + std::string(static_cast<const char*>(picture)) + "'");
    return -1;
  }
  uint16_t MoveToArea(const CString& area, const CPoint& p, int32_t facing, int16_t delay, int32_t queueFlag,
                      const CPoint& origin) override {
    log.push_back("move " + std::string(static_cast<const char*>(area)) + " " + std::to_string(p.x) + "," + std::to_string(p.y) +
                  " " + std::to_string(facing));
    // The follower's move never waits or queues and leaves from where it stands.
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(queueFlag, 0);
    EXPECT_EQ(origin, m_pos);
    return kStatusDone;
  }
  void FollowIntoArea(int32_t t) override { log.push_back("follow " + std::to_string(t)); }
  CScriptAction& action = m_curAction;
  int32_t target = -1, secondTarget = -1;
  std::vector<std::string> log;
};

TEST(AreaOperations, FollowersTravelMoveAndChaseAcrossAreas) {
  TwoAreas t;
  CPostedMessageQueue queue;
  t.b.area->m_pMessageQueue = &queue;
  auto* leader = t.b.Creature(50, 60);
  t.game.m_portraitOrder[0] = leader->m_id;
  auto mk = [&](int16_t action) {
    auto* c = t.b.Place(std::make_unique<Traveller>(), 100, 100, 0);
    c->action.m_id = uint16_t(action);
    return c;
  };
  auto* traveller = mk(110);
  traveller->action.m_string1 = "AR1";
  traveller->action.m_string2 = "EXIT";
  traveller->action.m_point = {5, 6};
  auto* mover = mk(108);
  mover->action.m_string1 = "AR2";
  mover->action.m_number1 = 7;
  mover->action.m_number2 = 8;
  mover->action.m_number3 = 9;
  mover->m_bLeavingArea = 1;
  auto* emptyMove = mk(108);  // no area name: nothing
  auto* follower = mk(3);     // a chase action, but following the leader comes first
  t.game.m_followingCreatures.AddTail(reinterpret_cast<void*>(static_cast<intptr_t>(follower->m_id)));
  auto* chaser = mk(3);
  auto* chaser134 = mk(134);
  auto* stay = mk(3);  // its target stands here
  auto* away = t.dest->m_pOverlays[0];  // an object standing in the other area
  chaser->target = away->m_id;
  chaser134->secondTarget = away->m_id;
  chaser134->target = leader->m_id;
  stay->target = leader->m_id;
  t.b.area->SortObjectsByY();
  CIdsList chase;
  chase.LoadText("IDS V1.0\n3 CHASE\n134 CHASE2\n", true);
  t.b.area->m_bChaseFlag = 1;
  t.b.area->MoveFollowersAcrossAreas(&chase);
  EXPECT_EQ(traveller->log, (std::vector<std::string>{"travel AR1 5,6 'EXIT'"}));
  EXPECT_EQ(mover->log, (std::vector<std::string>{"move AR2 7,8 9"}));
  EXPECT_EQ(mover->m_bLeavingArea, 0);
  ASSERT_EQ(queue.m_queued.size(), 1u);
  EXPECT_EQ(queue.m_queued[0]->GetSubtype(), CNetMessageClearPendingTravel::kSubtype);
  EXPECT_TRUE(emptyMove->log.empty());
  EXPECT_EQ(follower->log, (std::vector<std::string>{"travel SRC 50,60 ''"}));
  EXPECT_EQ(chaser->log, (std::vector<std::string>{"follow " + std::to_string(away->m_id)}));
  EXPECT_EQ(chaser134->log, (std::vector<std::string>{"follow " + std::to_string(away->m_id)}));
  EXPECT_TRUE(stay->log.empty());
  EXPECT_EQ(t.b.area->m_bChaseFlag, 0);
  t.game.m_followingCreatures.RemoveAll();
  t.game.m_portraitOrder[0] = -1;
}

}  // namespace
}  // namespace vortan::testing
