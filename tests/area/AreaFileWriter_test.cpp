// The area-file writer: the whole layout against the generator's file, which objects each layer writes, the 16-bit limits, storing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AreaTestSupport.h"
#include "../game/GameTestSupport.h"
#include "area/AreaFileFormat.h"
#include "area/AreaRecordBlocks.h"
#include "creature/CreatureRecords.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

using namespace vortan::testing;

namespace {


// The generator's pattern (vgen/areawriter.py).
Bytes Pat(int seed, size_t n) {
  Bytes b(n);
  for (size_t j = 0; j < n; ++j) b[j] = uint8_t((seed * 31 + int(j) * 13 + 7) & 0xFF);
  return b;
}

void Put(Bytes& r, size_t at, int width, uint32_t v) {
  for (int i = 0; i < width; ++i) r[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

struct Count {
  size_t at;
  int width;
  uint32_t value;
};

// What a stub object hands the writer: a pattern record with its counts,
// keeping the bytes the writer preset in `keep` ranges, and its blocks.
struct StubRecord {
  StubRecord() = default;
  StubRecord(int s, std::vector<Count> c = {}, std::vector<std::pair<size_t, size_t>> k = {}, std::vector<Bytes> bl = {},
             bool w = true)
      : seed(s), counts(std::move(c)), keep(std::move(k)), blocks(std::move(bl)), write(w) {}
  int seed = 0;
  std::vector<Count> counts;
  std::vector<std::pair<size_t, size_t>> keep;  // offset, length
  std::vector<Bytes> blocks;
  bool write = true;

  bool Fill(CAreaRecordBlocks& out) const {
    if (!write) return false;
    Bytes r = Pat(seed, out.record.size());
    for (auto [at, n] : keep) std::memcpy(r.data() + at, out.record.data() + at, n);
    for (const Count& c : counts) Put(r, c.at, c.width, c.value);
    out.record = r;
    for (size_t i = 0; i < blocks.size(); ++i) out.blocks[i] = blocks[i];
    return true;
  }
};

class RecordObject : public StubObject {
 public:
  RecordObject(uint8_t type, StubRecord rec) : StubObject(type), m_rec(std::move(rec)) {}
  bool WriteAreaRecord(CAreaRecordBlocks& out) override { return m_rec.Fill(out); }
  StubRecord m_rec;
};

class RecordCreature : public StubCreature {
 public:
  bool WriteAreaActorRecord(CAreaRecordBlocks& out) override { return m_rec.Fill(out); }
  StubRecord m_rec;
};

class ScriptRunner : public CAreaObject, public IAreaScriptRunner {
 public:
  ScriptRunner() : CAreaObject(CAreaObject::kTypeAreaScriptRunner) {}
  void AIUpdate() override {}
  CResRef GetScriptResRef() const override { return CResRef("FXSCRIPT"); }
};

struct Built {
  Bytes bytes;
  bool made = false;
};

Built Build(CGameArea& area) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  area.BuildAreaFile(data, size, 0);
  Built b;
  b.made = data != nullptr;
  if (data != nullptr) b.bytes.assign(data, data + size);
  delete[] data;
  return b;
}

// Runs the generator's parser on a built file (with an expected file).
int CheckWithGenerator(const Bytes& file, const char* expect) {
  TempDir dir;
  const auto path = dir / "out.are";
  EXPECT_TRUE(WriteFile(path, file));
  std::vector<std::string> args{"are-check", path};
  if (expect != nullptr) args.insert(args.end(), {"--expect", expect});
  return RunFixtureGen(args);
}

template <typename T>
T* Own(AreaBuilder& b, std::unique_ptr<T> obj, int32_t x, int32_t y, uint8_t layer) {
  T* raw = obj.get();
  int32_t id = -1;
  CObjectRegistry::Add(id, raw);
  raw->m_id = id;
  if (layer < CGameArea::kLayers) raw->AddToArea(b.area.get(), {x, y}, 0, layer);
  b.owned.push_back(std::move(obj));
  return raw;
}

RecordObject* Rec(AreaBuilder& b, uint8_t type, StubRecord rec, int32_t x, int32_t y, uint8_t layer) {
  return Own(b, std::make_unique<RecordObject>(type, std::move(rec)), x, y, layer);
}

RecordCreature* Actor(AreaBuilder& b, StubRecord rec, int32_t x, int32_t y, uint8_t layer, bool kept) {
  auto c = std::make_unique<RecordCreature>();
  c->m_rec = std::move(rec);
  c->m_bKeptByGame = kept ? 1 : 0;
  return Own(b, std::move(c), x, y, layer);
}

void SetEmptyAreaFacts(CGameArea& area) {
  std::memset(area.m_header, 0, sizeof area.m_header);
  area.SetAreaSize(320, 256);  // 11 x 9 vision cells, none explored
}

}  // namespace

// Every section, in its order, with every first index rewritten and the
// presets kept: the result equals the generator's file byte for byte and
// its parser finds every field as expected.
TEST(AreaFileWriter, WholeSceneMatchesTheGeneratorsFile) {
  CMerGame game;
  game.m_worldTimer.m_gameTime = 1500 * 15 + 7;
  AreaBuilder b(320, 256, "FXAREA");
  CGameArea& area = *b.area;
  game.m_pMasterArea = &area;
  const Bytes member = Pat(1, 76), song = Pat(2, 144), rest = Pat(3, 228);
  std::memcpy(area.m_header, member.data(), 76);
  std::memcpy(area.m_songBlock, song.data(), 144);
  std::memcpy(area.m_restBlock, rest.data(), 228);
  area.m_restMovieDay = "RESTDAY";
  area.m_restMovieNight = "RESTNGT";
  for (int32_t i = 0; i < 99; ++i) area.m_visionMap.SetCell(i, i % 3 == 0 ? CAreaVisionMap::kExplored : 0);
  area.m_nScriptRunner = Own(b, std::make_unique<ScriptRunner>(), 0, 0, CGameArea::kLayers)->m_id;

  Rec(b, CAreaObject::kTypeProjectile, {70, {{0x0C, 2, 10}}, {}, {Pat(71, 10)}}, 50, 50, 0);
  Rec(b, CAreaObject::kTypeProjectile, {72, {}, {}, {}, false}, 60, 60, 1);  // not a trap
  Rec(b, CAreaObject::kTypeAnimation, {30}, 10, 10, 3);
  Rec(b, CAreaObject::kTypeAnimation, {31}, 20, 20, 0);
  Rec(b, CAreaObject::kTypeAmbientSound, {10}, 10, 10, 2);
  Rec(b, CAreaObject::kTypeAmbientSound, {11}, 30, 30, 1);
  Rec(b, CAreaObject::kTypeAmbientSound, {12}, 30, 30, 0);  // layer 0 keeps no ambient sounds
  Rec(b, CAreaObject::kTypeSpawnPoint, {20}, 40, 40, 1);
  // Tiled objects with their two cell lists (the second's closed list a
  // byte short); layer 0 writes the lower one first.
  Rec(b, CAreaObject::kTypeTiledObject, {99, {{0x30, 2, 2}, {0x32, 2, 1}}, {}, {Pat(100, 8), Pat(101, 3)}}, 40, 40, 0);
  Rec(b, CAreaObject::kTypeTiledObject, {97, {{0x30, 2, 1}, {0x32, 2, 1}}, {}, {Pat(102, 4), Pat(103, 4)}}, 45, 45, 0);
  Actor(b, {60, {{0x8C, 4, 24}}, {}, {Pat(61, 24)}}, 70, 70, 2, true);  // kept, but layer 2 writes it
  Actor(b, {62, {{0x8C, 4, 16}}, {}, {Pat(63, 16)}}, 80, 80, 0, false);
  Actor(b, {64, {{0x8C, 4, 4}}, {}, {Pat(65, 4)}}, 90, 90, 0, true);  // kept: the game file has it
  RecordCreature* mover = Actor(b, {66, {{0x8C, 4, 8}}, {}, {Pat(67, 8)}}, 0, 0, CGameArea::kLayers, false);
  Rec(b, CAreaObject::kTypeDoor,
      {40, {{0x30, 2, 2}, {0x32, 2, 3}, {0x4C, 2, 1}, {0x4E, 2, 2}}, {{0x98, 4}},
       {Pat(41, 8), Pat(42, 12), Pat(43, 4), Pat(44, 7)}},
      100, 100, 0);
  Rec(b, CAreaObject::kTypeDoor, {41}, 100, 100, 1);  // doors stand in layer 0 only
  Rec(b, CAreaObject::kTypeTrigger, {50, {{0x2A, 2, 3}}, {}, {Pat(51, 12)}}, 110, 110, 0);
  Rec(b, CAreaObject::kTypeTrigger, {52, {{0x2A, 2, 4}}, {}, {Pat(53, 16)}}, 120, 120, 1);
  CGameContainer* chest = b.Container(100, 120, 1);
  chest->m_containerType = 2;
  chest->m_launch = {101, 121};
  chest->m_bounds = CRect(90, 110, 111, 131);
  chest->m_scriptName = "Chest1";
  std::memcpy(chest->m_name, "Chest1", 6);
  chest->m_location = {100, 120};
  chest->m_items.push_back(TestItem("DAGG01", 1, 1, 2, 3));
  chest->m_items.push_back(TestItem("POTN01", 3, 5));
  chest->m_outline = {{1, 2}, {3, 4}, {5, 6}};
  CGameContainer* pile = b.Container(200, 220, 1);
  pile->m_containerType = CGameContainer::kGroundPile;
  pile->m_bounds = CRect(190, 210, 211, 231);
  pile->m_scriptName = "Pile";
  std::memcpy(pile->m_name, "Pile", 4);
  pile->m_location = {200, 220};
  pile->m_items.push_back(TestItem("MISC07", 1, 83));

  CGameVariable var;
  var.SetName("FXVAR");
  var.m_intValue = 1234;
  area.m_variables.SetVariable(var);
  for (int s : {90, 91}) {
    auto* e = new uint8_t[104];
    std::memcpy(e, Pat(s, 104).data(), 104);
    area.m_entrances.AddTail(e);
  }
  for (int s : {95, 96}) area.m_mapNotes.AddRecord(Pat(s, 52).data());

  // The mover stands on no area: its waiting move (filed twice) makes it a
  // held creature written with the master area, with one move effect.
  for (int i = 0; i < 2; ++i) {
    auto* move = new CPendingMove;
    move->m_creatureId = uint32_t(mover->m_id);
    move->m_targetArea = "FXOTHER";
    move->m_targetPoint = {500, 600};
    move->m_secondPoint = {7, 8};
    move->m_facing = 3;
    game.m_pendingMoves[0].AddTail(move);
  }
  area.Update(0, false);  // the layers take their queued objects

  const Built built = Build(area);
  ASSERT_TRUE(built.made);
  const Bytes expected = GeneratedFixture("are-scene", "scene.are");
  EXPECT_EQ(built.bytes.size(), expected.size());
  EXPECT_EQ(FirstDifference(built.bytes, expected), -1);
  EXPECT_EQ(CheckWithGenerator(built.bytes, "scene"), 0);

  // The repeated move waits in the mover's timed list.
  ASSERT_EQ(mover->TimedEffectList().GetCount(), 1);
  EXPECT_TRUE(mover->EquippedEffects().IsEmpty());
  const CActiveEffect& e = *static_cast<CActiveEffect*>(mover->TimedEffectList().GetHead());
  EXPECT_EQ(e.m_opcode, 186u);
  EXPECT_EQ(e.m_param1, 0u);
  EXPECT_EQ(e.m_param2, 3u);
  EXPECT_EQ(e.m_timing, 1u);
  EXPECT_TRUE(e.m_resource == "FXOTHER");
  EXPECT_EQ(e.m_targetPoint, CPoint(500, 600));
  EXPECT_EQ(e.m_sourcePoint, CPoint(7, 8));
  EXPECT_EQ(e.m_sourceId, mover->m_id);
  EXPECT_EQ(mover->m_dwFlags & kPendingMoveSavedMark, 0u);  // cleared when the file is done
  EXPECT_TRUE(area.m_heldCreatures.IsEmpty());
  FreePendingMoves(game.m_pendingMoves[0]);
  game.m_pMasterArea = nullptr;
}

TEST(AreaFileWriter, AnEmptyAreaIsTheFixedPartAndItsExploredMask) {
  CMerGame game;
  AreaBuilder b(320, 256);
  SetEmptyAreaFacts(*b.area);
  const Built built = Build(*b.area);
  ASSERT_TRUE(built.made);
  EXPECT_EQ(built.bytes.size(), 656u + 13u);
  EXPECT_EQ(built.bytes, GeneratedFixture("are-scene", "empty.are"));
  EXPECT_EQ(CheckWithGenerator(built.bytes, "empty"), 0);
}

// The 16-bit counts refuse rather than wrap: no image, a log line, and the
// stored resource keeps its bytes.
TEST(AreaFileWriter, CountsPastSixteenBitsAreRefusedAndTheStoredFileStays) {
  CMerGame game;
  AreaBuilder b(320, 256, "FXREFUSE");
  SetEmptyAreaFacts(*b.area);
  const Bytes old = {1, 2, 3};
  CResource* r = RegisterResource("FXREFUSE", CGameArea::kAreaResourceType, old);
  ASSERT_NE(r, nullptr);
  // A door whose four lists hold 4 x 16384 vertices, and a container with
  // 65536 items (its own count field is 32 bits wide).
  RecordObject* door = Rec(*&b, CAreaObject::kTypeDoor,
                           {40, {{0x30, 2, 16384}, {0x32, 2, 16384}, {0x4C, 2, 16384}, {0x4E, 2, 16384}}}, 10, 10, 0);
  b.area->Update(0, false);
  LogCapture log;
  EXPECT_EQ(b.area->SaveAreaFile(), 0);
  EXPECT_TRUE(log.Has("65536 vertices")) << (log.lines.empty() ? "" : log.lines.back());
  ASSERT_EQ(r->m_size, 3u);
  EXPECT_EQ(std::memcmp(r->m_data, old.data(), 3), 0);

  // One vertex fewer fits.
  door->m_rec.counts[3].value = 16383;
  EXPECT_EQ(b.area->SaveAreaFile(), 1);
  EXPECT_EQ(r->m_size, 656u + 13u + 200u + 4u * 65535u);
  door->m_rec.write = false;

  CGameContainer* c = b.Container(20, 20, 1);
  const auto item = TestItem("DAGG01");
  for (int i = 0; i < 65536; ++i) c->m_items.push_back(std::make_unique<CItemInstance>(*item));
  b.area->Update(0, false);
  EXPECT_EQ(b.area->SaveAreaFile(), 0);
  EXPECT_TRUE(log.Has("65536 items"));
  c->m_items.resize(65535);
  EXPECT_EQ(b.area->SaveAreaFile(), 1);
  EXPECT_EQ(Get32(r->m_data + AreaFileHeader::kContainersCount) & 0xFFFF, 1u);
}

TEST(AreaFileWriter, AClientBuildsNothingAndKeepsTheStoredFile) {
  CMerGame game;
  AreaBuilder b(320, 256, "FXCLIENT");
  SetEmptyAreaFacts(*b.area);
  CResource* r = RegisterResource("FXCLIENT", CGameArea::kAreaResourceType, Bytes{9, 9});
  ASSERT_NE(r, nullptr);
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_bHosting = 0;
  vortan::GameServices s;
  s.session = &session;
  vortan::SetGameServicesForTest(&s);
  EXPECT_FALSE(Build(*b.area).made);
  EXPECT_EQ(b.area->SaveAreaFile(), 0);
  EXPECT_EQ(r->m_size, 2u);
  vortan::SetGameServicesForTest(nullptr);
  EXPECT_EQ(b.area->SaveAreaFile(), 1);
  EXPECT_EQ(r->m_size, 669u);
}

// A creature's own record: where it stands, walks to and faces, its script name, and
// its image beside the record with the size in the record.
TEST(AreaFileWriter, ACreatureWritesItsActorRecordAndImage) {
  CMerGame game;
  AreaBuilder b(320, 256);
  StubCreature* c = b.Creature(70, 80, 0);
  c->m_nDirection = 3;
  std::memcpy(c->m_scriptName, "Walker", 6);
  c->m_liveTypeAI.m_name = CString("Walker");
  c->m_ptDestination = CPoint(90, 100);
  CAreaRecordBlocks out;
  ASSERT_TRUE(c->WriteAreaRecord(out));
  CAreaActorRecord rec;
  ASSERT_EQ(out.record.size(), CAreaActorRecord::kSize);
  ASSERT_TRUE(rec.Read(out.record));
  EXPECT_EQ(rec.m_x, 70);
  EXPECT_EQ(rec.m_y, 80);
  EXPECT_EQ(rec.m_destX, 90);
  EXPECT_EQ(rec.m_destY, 100);
  EXPECT_EQ(rec.m_facing, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.m_scriptName), 6), "Walker");
  EXPECT_GT(out.blocks[0].size(), 0u);
  EXPECT_EQ(rec.m_imageSize, out.blocks[0].size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.blocks[0].data()), 4), "CRE ");
}
