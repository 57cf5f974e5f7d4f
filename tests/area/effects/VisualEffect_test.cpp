// Visual effects over a test area: the VVC and VEF readers, the factory's precedence, components, cells, pacing, directions, sounds, attachment and drawing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "area/AreaTestSupport.h"
#include "area/effects/EffectMessages.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "area/effects/VisualEffectRecords.h"
#include "game/MerGame.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

using namespace vortan::testing;

namespace {

const TempDir& Dir() { return GeneratedFixtureDir("vfx-records"); }

void RegisterEffectFixtures() {
  if (dimmHasResource("GLOW", 1019)) return;
  static const struct {
    const char* ext;
    int32_t type;
  } kTypes[] = {{".bam", 1000}, {".vvc", 1019}, {".vef", 1020}};
  for (const auto& entry : std::filesystem::directory_iterator(Dir().path())) {
    for (const auto& t : kTypes) {
      if (entry.path().extension().string() != t.ext) continue;
      Bytes bytes = ReadFile(entry.path()).value_or(Bytes{});
      RegisterResource(entry.path().stem().string().c_str(), t.type, bytes);
    }
  }
}

CAreaObject* Find(int32_t id) {
  CAreaObject* o = nullptr;
  return id != -1 && CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound ? o : nullptr;
}
CVEFComposite* Composite(int32_t id) { return static_cast<CVEFComposite*>(Find(id)); }
CVEFVidCell* Cell(int32_t id) { return static_cast<CVEFVidCell*>(Find(id)); }
CVEFVidCell* FirstCell(CVEFComposite* c) { return c->m_children.empty() ? nullptr : Cell(c->m_children.front()); }

struct EffectTest : ::testing::Test {
  void SetUp() override {
    RegisterEffectFixtures();
    SetEffectWorld(&world);
    SetEffectViewport(&viewport);
  }
  void TearDown() override {
    SetEffectWorld(nullptr);
    SetEffectViewport(nullptr);
  }
  // The objects of the area, the ones added this frame too.
  std::vector<int32_t> ObjectIds() const {
    std::vector<int32_t> ids;
    for (POSITION p = b.area->m_layers[0].GetHeadPosition(); p != nullptr;) ids.push_back(b.area->m_layers[0].GetNext(p));
    for (POSITION p = b.area->m_pendingAdd[0].GetHeadPosition(); p != nullptr;)
      ids.push_back(b.area->m_pendingAdd[0].GetNext(p));
    return ids;
  }
  void UpdateEveryObject() {
    for (int32_t o : ObjectIds())
      if (CAreaObject* obj = Find(o)) obj->Update();
  }
  int32_t Make(const char* name, CPoint at = {100, 100}, int32_t target = -1, CPoint tp = {-1, -1},
               int32_t follow = 0, int32_t speed = 0) {
    return CVEFComposite::Create(name, b.area.get(), at, target, tp, 0, follow, speed);
  }
  AreaBuilder b;
  CRecordingEffectWorld world;
  CRecordingEffectViewport viewport;
};

Bytes Fixture(const char* name) { return ReadFile(Dir() / name).value_or(Bytes{}); }

}  // namespace

TEST(VisualEffectRecordsTest, VVCBodyFieldsAndShortResources) {
  Bytes glow = Fixture("GLOW.vvc");
  auto v = ReadVVC(glow);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->animation, "STAT3");
  EXPECT_EQ(v->shadow, "PLAIN");
  EXPECT_EQ(v->displayFlags, 0x4u);
  EXPECT_EQ(v->sequenceFlags, 0xBu);
  EXPECT_EQ(v->z, 6);
  EXPECT_EQ(v->spotWidth, 10);
  EXPECT_EQ(v->spotHeight, 6);
  EXPECT_EQ(v->spotIntensity, 200);
  EXPECT_EQ(v->duration, -1);
  EXPECT_EQ(v->ownName, "");  // the unread slot is not taken from the file
  // Every length below 0x9C gives nothing; 0x9C is enough.
  for (size_t n = 0; n < 0x9C; ++n) EXPECT_FALSE(ReadVVC(std::span(glow.data(), n))) << n;
  EXPECT_TRUE(ReadVVC(std::span(glow.data(), 0x9C)));
  // The removal mark never comes from a file.
  glow[0x20] |= 0x20;
  EXPECT_EQ(ReadVVC(glow)->sequenceFlags & 0x20, 0u);
}

TEST(VisualEffectRecordsTest, VEFTablesInOrderAndBadTables) {
  Bytes pulse = Fixture("PULSE.vef");
  auto t = ReadVEF(pulse);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 2u);
  EXPECT_EQ((*t)[0].resource, "PULSE");  // upper-cased
  EXPECT_EQ((*t)[0].repeatInterval, 5);
  EXPECT_EQ((*t)[0].kind, 3);
  EXPECT_EQ((*t)[1].resource, "ONE");
  EXPECT_EQ((*t)[1].startTick, 2);
  EXPECT_EQ((*t)[1].tail[1], 5);
  // A header cut short gives nothing; a table cut short gives no component
  // of that table, the other table still reads.
  for (size_t n = 0; n < 24; ++n) EXPECT_FALSE(ReadVEF(std::span(pulse.data(), n))) << n;
  for (size_t n = 24; n < pulse.size(); ++n) {
    auto cut = ReadVEF(std::span(pulse.data(), n));
    ASSERT_TRUE(cut) << n;
    EXPECT_EQ(cut->size(), n >= 24 + 224 ? 1u : 0u) << n;
  }
  struct Case {
    uint32_t offset, count;
  } bad[] = {{0xFFFFFFFF, 1}, {24, 0x7FFFFFFF}, {24, 0xFFFFFFFF}, {uint32_t(pulse.size()), 1}};
  for (const Case& c : bad) {
    Bytes b = pulse;
    for (int i = 0; i < 4; ++i) {
      b[8 + size_t(i)] = uint8_t(c.offset >> (8 * i));
      b[12 + size_t(i)] = uint8_t(c.count >> (8 * i));
    }
    auto r = ReadVEF(b);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u) << c.offset << " " << c.count;
    EXPECT_EQ((*r)[0].resource, "ONE");
  }
}

TEST(VisualEffectPacingTest, FrameRates) {
  auto taken = [](int32_t rate) {
    std::string s;
    for (int32_t t = 0; t < 6; ++t) s += CVEFVidCell::TakesFrame(rate, t) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(taken(15), "101010");  // even ticks
  EXPECT_EQ(taken(20), "011011");  // every third tick skipped
  EXPECT_EQ(taken(10), "100100");
  EXPECT_EQ(taken(0), "101010");   // acts as 15
  EXPECT_EQ(taken(-4), "101010");
  EXPECT_EQ(taken(30), "111111");  // every tick
  EXPECT_EQ(taken(45), "111111");
}

TEST_F(EffectTest, FactoryPrefersVefThenVvcThenBam) {
  CVEFComposite* both = Composite(Make("both"));
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both->m_children.empty());  // a VEF: components, no cell yet
  EXPECT_EQ(both->m_pending.size(), 1u);
  CVEFComposite* vvc = Composite(Make("VVCBAM"));
  ASSERT_NE(vvc, nullptr);
  ASSERT_EQ(vvc->m_children.size(), 1u);
  EXPECT_EQ(FirstCell(vvc)->m_originKind, CVEFVidCell::kOriginVVC);
  EXPECT_EQ(FirstCell(vvc)->m_record.ownName, "VVCBAM");
  EXPECT_EQ(FirstCell(vvc)->BamName(), "ONE");
  CVEFComposite* bam = Composite(Make("plain"));
  ASSERT_NE(bam, nullptr);
  EXPECT_EQ(FirstCell(bam)->m_originKind, CVEFVidCell::kOriginBAM);
  EXPECT_EQ(FirstCell(bam)->m_record.frameRate, 15);
  EXPECT_EQ(FirstCell(bam)->m_record.sequenceFlags, VVCRecord::kSeqVisible);
  EXPECT_EQ(Make("NOSUCH"), -1);
  EXPECT_EQ(Make("SHORTONE"), -1);  // a VVC too short gives no object
  EXPECT_TRUE(world.creates.empty());  // the factory posts nothing
}

TEST_F(EffectTest, ComponentsStartOnTheirTicksAndRepeat) {
  CVEFComposite* c = Composite(Make("PULSE"));
  ASSERT_NE(c, nullptr);
  const int32_t id = c->m_id;
  std::vector<int32_t> soundTicks;
  for (int i = 0; i < 12 && Composite(id) != nullptr; ++i) {
    const size_t before = world.sounds.size();
    const int32_t tick = c->m_tick;
    c->Update();
    if (world.sounds.size() > before && world.sounds.back().resource == "PULSE") soundTicks.push_back(tick);
  }
  EXPECT_EQ(soundTicks, (std::vector<int32_t>{0, 5, 10}));
  ASSERT_NE(Composite(id), nullptr);  // the repeating component keeps it alive
  EXPECT_EQ(c->m_pending.size(), 1u);  // the one-shot cell component was consumed
}

TEST_F(EffectTest, LastCellEndingEndsTheCompositeInTheSameUpdateUnlessKeptAlive) {
  const int32_t id = Make("ONECELL");
  CVEFComposite* c = Composite(id);
  ASSERT_NE(c, nullptr);
  const int32_t cell = c->m_children.front();
  c->Update();
  EXPECT_EQ(Composite(id), nullptr);
  EXPECT_EQ(Cell(cell), nullptr);
  const int32_t kept = Make("ONECELL");
  Composite(kept)->m_flags |= CVEFComposite::kKeepAlive;
  Composite(kept)->Update();
  ASSERT_NE(Composite(kept), nullptr);
  EXPECT_TRUE(Composite(kept)->m_children.empty());
  // A time skip ends a composite unless kept alive.
  EXPECT_TRUE(Composite(kept)->AdvanceTime(100));
  const int32_t loose = Make("PLAIN");
  EXPECT_FALSE(Composite(loose)->AdvanceTime(100));
  EXPECT_EQ(Composite(loose), nullptr);
}

TEST_F(EffectTest, SpeedZeroStaysSpeedMinusOneSitsOnTheTargetSpeedGlides) {
  CVEFComposite* still = Composite(Make("STAT3", {100, 100}, -1, {300, 200}, 0, 0));
  CVEFComposite* sit = Composite(Make("STAT3", {100, 100}, -1, {300, 200}, 0, -1));
  CVEFComposite* glide = Composite(Make("STAT3", {100, 100}, -1, {400, 100}, 0, 10));
  for (auto* c : {still, sit, glide}) c->m_flags |= CVEFComposite::kKeepAlive;
  for (int i = 0; i < 3; ++i)
    for (auto* c : {still, sit, glide}) c->Update();
  EXPECT_EQ(still->GetPosition(), (CPoint{100, 100}));
  EXPECT_EQ(sit->GetPosition(), (CPoint{300, 200}));
  // 10 pixels an update east; y goes through the 4/3 fixed-point scale
  // (100 x 4 / 3 = 133, back 99.75), so it may sit one pixel higher.
  EXPECT_EQ(glide->GetPosition().x, 130);
  EXPECT_NEAR(glide->GetPosition().y, 100, 1);
  // Children follow the composite.
  ASSERT_NE(FirstCell(sit), nullptr);
  EXPECT_EQ(FirstCell(sit)->GetPosition(), (CPoint{300, 200}));
}

TEST_F(EffectTest, SixteenOrientationsMirroredEast) {
  CVEFComposite* c = Composite(Make("MIRROR"));
  ASSERT_NE(c, nullptr);
  CVEFVidCell* cell = FirstCell(c);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_storedOrientations, 9);  // 16 / 2 + 1
  cell->SetDirection(12);
  EXPECT_EQ(cell->m_main->m_nCurrentSequence, 4);
  cell->SetDirection(3);
  EXPECT_EQ(cell->m_main->m_nCurrentSequence, 3);
  cell->SetDirection(12);
  viewport.calls.clear();
  cell->Render(b.area.get(), nullptr);
  ASSERT_FALSE(viewport.calls.empty());
  EXPECT_EQ(viewport.calls[0].op, "lock");
  EXPECT_EQ(viewport.calls[0].flags & 0x10, 0x10u);  // drawn mirrored
  // North mirroring without east: negative indices show group entry 0.
  cell->m_record.displayFlags = 0x20;
  cell->m_record.orientations = 16;
  cell->SetDirection(10);
  EXPECT_EQ(cell->m_main->m_nCurrentSequence, 0);
  cell->SetDirection(6);
  EXPECT_EQ(cell->m_main->m_nCurrentSequence, 2);
}

TEST_F(EffectTest, DurationSoundWaitsForTheStartSound) {
  CVEFComposite* c = Composite(Make("SOUNDS"));
  ASSERT_NE(c, nullptr);
  CVEFVidCell* cell = FirstCell(c);
  ASSERT_EQ(world.sounds.size(), 1u);
  EXPECT_EQ(world.sounds[0].resource, "start");
  EXPECT_FALSE(world.sounds[0].releaseWhenDone);  // a duration sound follows
  world.soundPlaying[cell->m_id] = true;
  c->Update();
  c->Update();
  EXPECT_EQ(world.sounds.size(), 1u);
  world.soundPlaying[cell->m_id] = false;
  c->Update();
  ASSERT_EQ(world.sounds.size(), 2u);
  EXPECT_EQ(world.sounds[1].resource, "during");
  EXPECT_TRUE(world.sounds[1].looping);
  EXPECT_EQ(cell->m_soundState, CVEFVidCell::kSoundDuration);
  c->Update();
  EXPECT_EQ(world.sounds.size(), 2u);
  // With sounds switched off nothing plays.
  world.soundsOff = true;
  Make("SOUNDS");
  EXPECT_EQ(world.sounds.size(), 2u);
}

TEST_F(EffectTest, SecondAttachedCompositeDestroysItself) {
  StubCreature* creature = b.Creature(200, 200);
  const int32_t first = Make("STAT3", {200, 200}, creature->m_id, {-1, -1}, 1, -1);
  const int32_t second = Make("STAT3", {200, 200}, creature->m_id, {-1, -1}, 1, -1);
  Composite(first)->Update();
  EXPECT_EQ(world.GetAttachedEffect(creature->m_id), first);
  Composite(second)->Update();
  EXPECT_EQ(Composite(second), nullptr);
  ASSERT_NE(Composite(first), nullptr);
  // It follows the creature, and ends when the creature is gone.
  creature->m_pos = CPoint{250, 260};
  Composite(first)->Update();
  EXPECT_EQ(Composite(first)->GetPosition(), (CPoint{250, 260}));
  Composite(first)->m_targetId = 30000;
  Composite(first)->Update();
  EXPECT_EQ(Composite(first), nullptr);
}

TEST_F(EffectTest, MarkKeepAndRemoveChildren) {
  const int32_t id = Make("STAT3");
  CVEFComposite* c = Composite(id);
  c->m_targetId = 7;
  c->m_flags |= CVEFComposite::kKeepAlive;
  EXPECT_FALSE(c->AddOrKeepChild("glow"));     // new VVC child
  EXPECT_FALSE(c->AddOrKeepChild("NOSUCH"));   // nothing made
  EXPECT_EQ(c->m_children.size(), 2u);
  c->MarkChildrenForRemoval();
  EXPECT_TRUE(c->AddOrKeepChild("GLOW"));      // kept by VVC name
  c->Update();
  ASSERT_EQ(c->m_children.size(), 1u);
  EXPECT_EQ(FirstCell(c)->m_record.ownName, "GLOW");
  ASSERT_EQ(world.removes.size(), 1u);
  EXPECT_EQ(world.removes[0].resource, "STAT3");
  EXPECT_EQ(world.removes[0].originKind, 2);
  EXPECT_EQ(world.removes[0].targetId, 7);
  c->RemoveChildByName("glow", 2);  // wrong kind: stays
  EXPECT_EQ(c->m_children.size(), 1u);
  c->RemoveChildByName("glow", 1);
  EXPECT_TRUE(c->m_children.empty());
}

TEST_F(EffectTest, SelfNamingVefStopsAtEightLevels) {
  LogCapture log;
  const int32_t id = Make("SELF");
  ASSERT_NE(id, -1);
  // Every composite updates until nothing new appears.
  for (int round = 0; round < 20; ++round) UpdateEveryObject();
  EXPECT_EQ(world.creates.size(), 8u);
  EXPECT_EQ(log.Count("visual effect SELF:"), 1);
}

// Ten components that each start the effect again every tick would double
// the composites many times over; they stop at the bound of live nested
// composites, say so once, and only a nested composite's end makes room.
TEST_F(EffectTest, RepeatingSelfNestingStopsAtTheLiveBoundWithOneLogLine) {
  LogCapture log;
  ASSERT_NE(Make("SELFTEN"), -1);
  for (int tick = 0; tick < 30; ++tick) UpdateEveryObject();
  const size_t bound = size_t(CVEFComposite::kMaxNestedAlive);
  ASSERT_EQ(world.creates.size(), bound);
  EXPECT_EQ(log.Count("visual effect SELFTEN:"), 1);
  EXPECT_EQ(log.Count("SELFTEN"), 1);
  EXPECT_EQ(log.Count("Too many objects"), 0);

  // Three nested ones end: three more are made on the next tick, silently.
  int ended = 0;
  for (int32_t o : ObjectIds()) {
    CVEFComposite* c = Composite(o);
    if (c == nullptr || c->m_depth == 0 || ended == 3) continue;
    c->RemoveAndDestroy();
    ++ended;
  }
  ASSERT_EQ(ended, 3);
  UpdateEveryObject();
  EXPECT_EQ(world.creates.size(), bound + 3);
  EXPECT_EQ(log.Count("SELFTEN"), 1);
}

TEST_F(EffectTest, DrawLevelAndSharedMasks) {
  world.spellVisuals["GLOW"] = {2, 0x1, 0x10};
  world.spellVisuals["MIRROR"] = {5, 0x2, 0x20};
  CVEFComposite* c = Composite(Make("GLOW"));
  c->AddOrKeepChild("MIRROR");
  ASSERT_EQ(c->m_children.size(), 2u);
  EXPECT_EQ(c->m_sharedMask, 0x30u);
  for (int32_t id : c->m_children) EXPECT_EQ(Cell(id)->m_sharedMask, 0x30u);
  world.drawThreshold = 3;
  viewport.calls.clear();
  Cell(c->m_children.front())->Render(b.area.get(), nullptr);  // level 2: not drawn
  EXPECT_TRUE(viewport.calls.empty());
  Cell(c->m_children.back())->Render(b.area.get(), nullptr);  // level 5
  EXPECT_FALSE(viewport.calls.empty());
}

TEST_F(EffectTest, GlowShadowAndBodyDrawInOrderAtTheComputedRectangle) {
  CVEFComposite* c = Composite(Make("GLOW", {160, 120}));
  CVEFVidCell* cell = FirstCell(c);
  ASSERT_NE(cell, nullptr);
  world.light = 0x804020;
  cell->Render(b.area.get(), nullptr);
  EXPECT_EQ(viewport.Names(), "glow cell cell walls blt frame");
  int32_t w = 0, h = 0, cx = 0, cy = 0, sw = 0, sh = 0, scx = 0, scy = 0;
  cell->m_main->GetFrameSize(w, h);
  cell->m_main->GetFrameCenterPoint(cx, cy);
  // The light spot replaces the shadow in the rectangle: centre = max of the
  // main centre (raised by z 6) and the spot half sizes (10, 6).
  const int32_t mx = std::max(cx, 10), my = std::max(cy + 6, 6);
  ASSERT_FALSE(viewport.calls.empty());
  const auto& glow = viewport.calls[0];
  EXPECT_EQ(glow.centre, (CPoint{mx, my}));
  EXPECT_EQ(glow.rect, CRect(0, 0, std::max(mx + w - cx, mx + 10), std::max(my + h - cy - 6, my + 6)));
  EXPECT_EQ(glow.point, (CPoint{160, 120}));  // anchor at the ground with a lift of z
  EXPECT_EQ(glow.radius, (CPoint{10, 6}));
  EXPECT_EQ(glow.glow, 0xC8C8C8u);
  EXPECT_EQ(glow.light, 0x804020u);
  EXPECT_EQ(viewport.calls[1].cell, cell->m_shadow.get());
  EXPECT_EQ(viewport.calls[2].cell, cell->m_main.get());
  EXPECT_EQ(viewport.calls[2].point, (CPoint{mx, my - 6}));
  (void)sw, (void)sh, (void)scx, (void)scy;
  // Off the area, unseen, on a wall cell or switched off: nothing.
  auto nothing = [&](const char* what) {
    viewport.calls.clear();
    cell->Render(b.area.get(), nullptr);
    EXPECT_TRUE(viewport.calls.empty()) << what;
  };
  const CPoint wall{160 / 16, 120 / 12};
  b.area->m_searchMap.SetCellMarks(&wall, 1, false, true);
  nothing("wall");
  b.area->m_searchMap.ClearCellMarks(&wall, 1, false, true);
  world.cellsOff = true;
  nothing("off");
  world.cellsOff = false;
  b.SeeAll(0x8000);
  nothing("unseen");
}

// The messages as the other machines run them: a create makes the effect on
// the loaded area of its name (none elsewhere, none for an unknown name).
TEST_F(EffectTest, CreateMessageRunsOnTheLoadedAreaOfItsName) {
  CMerGame game;  // first: the registry is the game's from here on
  game.m_gameAreas[0] = b.area.get();
  auto composites = [&] {
    std::set<int32_t> ids;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&b.area->m_layers[k], &b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) {
          const int32_t id = list->GetNext(p);
          if (dynamic_cast<CVEFComposite*>(Find(id)) != nullptr) ids.insert(id);
        }
    return ids;
  };
  CAreaMessageCreateVisualEffect(CResRef("GLOW"), CResRef("testarea"), 150, 160, -1, -1, 0, 5, -1).Run();
  const std::set<int32_t> made = composites();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Composite(*made.begin())->GetPosition(), (CPoint{150, 160}));
  CAreaMessageCreateVisualEffect(CResRef("GLOW"), CResRef("AR9999"), 150, 160, -1, -1, 0, 5, -1).Run();
  CAreaMessageCreateVisualEffect(CResRef("NOSUCH"), CResRef("TESTAREA"), 150, 160, -1, -1, 0, 5, -1).Run();
  EXPECT_EQ(composites(), made);
  game.m_gameAreas[0] = nullptr;
}

// A remove takes the named child of a creature's attached composite, of
// that origin kind only; a target that is no creature keeps its children.
TEST_F(EffectTest, RemoveMessageTakesTheNamedChildOfACreaturesEffect) {
  StubCreature* creature = b.Creature(200, 200);
  const int32_t id = Make("STAT3", {200, 200}, creature->m_id, {-1, -1}, 1, -1);
  CVEFComposite* c = Composite(id);
  c->Update();
  ASSERT_EQ(world.GetAttachedEffect(creature->m_id), id);
  c->AddOrKeepChild("GLOW");
  ASSERT_EQ(c->m_children.size(), 2u);
  CAreaMessageRemoveVisualEffect(CResRef("GLOW"), 2, -1, creature->m_id).Run();  // not a BAM child
  world.attached[id] = id;
  CAreaMessageRemoveVisualEffect(CResRef("GLOW"), 1, -1, id).Run();  // the target is no creature
  EXPECT_EQ(c->m_children.size(), 2u);
  CAreaMessageRemoveVisualEffect(CResRef("GLOW"), 1, -1, creature->m_id).Run();
  ASSERT_EQ(c->m_children.size(), 1u);
  EXPECT_EQ(FirstCell(c)->BamName(), "STAT3");
}
