// The area's layers and their queues, the per-frame update's turn rule, the visited marks and releasing the contents.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "audio/SoundMixer.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageAddEffect.h"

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
    EXPECT_EQ(cr->updates, c.expected) << "mask " << c.mask;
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
      delete here;
      EXPECT_EQ(game.m_nVisibleArea, c.expectedVisible);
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
  b.area->m_nSongType = 0;
  uint32_t frame = 0;
  for (; frame < 79; ++frame) b.area->Update(frame, true);
  EXPECT_TRUE(songs.calls.empty());
  b.area->Update(frame++, true);  // the 80th frame starts the day song
  EXPECT_EQ(songs.calls, (std::vector<std::vector<int32_t>>{{0, 3, 0}}));
  // A battle: the countdown above 0 switches to the battle song once.
  b.area->m_nBattleCountdown = 3;
  b.area->Update(frame++, true);
  b.area->Update(frame++, true);
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{3, 3, 1}));
  EXPECT_EQ(songs.calls.size(), 2u);
  b.area->Update(frame++, true);  // down to 0: the after-battle song
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{256, 4, 0}));
  // Night song type by day: the music stops and restarts 600 frames later.
  b.area->m_nSongType = 1;
  b.area->Update(frame++, true);
  EXPECT_EQ(songs.calls.back(), (std::vector<int32_t>{-1, 6, 0}));
  EXPECT_EQ(b.area->m_nSongType, 0);
  EXPECT_EQ(b.area->m_nMusicCountdown, 600);
  EXPECT_EQ(b.area->m_bMusicStarted, 0);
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
    CNetMessageQueue queue;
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
