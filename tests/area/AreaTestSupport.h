// An in-memory area for tests: a cell-grid search map, a vision map, and stub objects of every type byte.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/CVidBitmap.h"
#include "framework/resources/CResource.h"
#include "rules/records/CItemInstance.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Item files for the items area tests make: an item whose name has no
// file keeps no name, so every name a test gives an item is registered
// (once) over a generated ITM, plain or stackable (a stack of 100).
inline void RegisterTestItem(const char* name, bool stackable = false) {
  static std::vector<Bytes> files;
  static std::set<std::string> names;
  if (files.empty()) {
    TempDir dir;
    for (const char* spec : {"{}", "{\"max_stack\": 100}"}) {
      EXPECT_EQ(RunFixtureGen({"itm", dir / "item.itm", "--json", spec}), 0);
      files.push_back(ReadFile(dir.path() / "item.itm").value_or(Bytes{}));
    }
  }
  if (!names.insert(name).second) return;
  CResource* r = dimmFindResource(CResRef(name), CItemInstance::kResourceType, true);
  if (r != nullptr) dimmAttachData(r, files[stackable ? 1 : 0].data(), uint32_t(files[stackable ? 1 : 0].size()), false, true);
}
// An item of that name with its flags and charge words as given.
inline std::unique_ptr<CItemInstance> TestItem(const char* name, uint32_t flags = 1, uint16_t c0 = 0, uint16_t c1 = 0,
                                               uint16_t c2 = 0, bool stackable = false) {
  RegisterTestItem(name, stackable);
  auto item = std::make_unique<CItemInstance>(CResRef(name), c0, c1, c2, 0, flags);
  item->SetFlags(flags);
  return item;
}
inline std::unique_ptr<CItemInstance> NamedItem(const char* name, uint16_t count = 0) {
  return TestItem(name, 1, count);
}

class StubObject : public CAreaObject {
 public:
  explicit StubObject(uint8_t type) : CAreaObject(type) {}
  void Update() override { ++updates; }
  bool IsOver(const CPoint& p) const override {
    return p.x >= m_pos.x - 8 && p.x <= m_pos.x + 8 && p.y >= m_pos.y - 8 && p.y <= m_pos.y + 8;
  }
  int updates = 0;
};

// A creature that counts its updates; dead or asleep through its state word.
// Its presence, protection, chosen-ability targets and reactions are
// fields a test sets.
class StubCreature : public CGameSprite {
 public:
  StubCreature() { m_bDeleteOnRemove = 0; }  // the builder owns it
  void Update() override { ++updates; }
  void SetState(uint32_t state) { m_derivedStats.m_nState = state; }
  bool IsPresent() const override { return present; }
  bool IsProtectedFrom(const CScriptObjectSpec& s) const override { return protectedFromAll || s.m_EnemyAlly == protectedFromEA; }
  bool HasStatProtection() const override { return statProtection; }
  bool GetChosenTargetPoint(int32_t i, CPoint& out) const override {
    if (i < 0 || i > 1 || aims[i].x < 0) return false;
    out = aims[i];
    return true;
  }
  void WeatherReaction() override { ++reactions; }
  int updates = 0;
  bool present = true;
  bool protectedFromAll = false;
  int protectedFromEA = -1;
  bool statProtection = false;
  CPoint aims[2] = {{-1, -1}, {-1, -1}};
  int reactions = 0;
};

// Builds an area of the given pixel size, loaded, with its overlay
// renderers, all of it explored and seen unless a test changes cells.
// Objects made through it are registered; the registry is reset on both
// ends so each test starts from the first ID.
class AreaBuilder {
 public:
  AreaBuilder(int32_t width = 640, int32_t height = 480, const char* name = "TESTAREA") {
    CObjectRegistry::ResetStatics();
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = name;
    area->SetAreaSize(width, height);
    for (int32_t cy = 0; cy < area->m_searchMap.m_nHeight; ++cy)
      for (int32_t cx = 0; cx < area->m_searchMap.m_nWidth; ++cx) area->m_searchMap.SetTerrainValue(cx, cy, 1);
    SeeAll(CAreaVisionMap::kExplored | 1);
    area->CreateOverlayRenderers();
    area->m_bAreaLoaded = 1;
  }
  ~AreaBuilder() {
    area.reset();
    owned.clear();
    CObjectRegistry::ResetStatics();
  }
  void SeeAll(uint16_t bits) {
    int32_t cells = area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight;
    for (int32_t i = 0; i < cells; ++i) area->m_visionMap.SetCell(i, bits);
  }
  // Sizes the area to a search-map bitmap (one pixel per 16 x 12 cell) and
  // takes each cell's terrain value from its pixel; seen and explored.
  bool LoadSearchMap(CVidBitmap& bmp) {
    int32_t w = 0, h = 0;
    if (!bmp.GetImageSize(w, h)) return false;
    area->SetAreaSize(w * CAreaSearchMap::kCellWidth, h * CAreaSearchMap::kCellHeight);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) area->m_searchMap.SetTerrainValue(x, y, bmp.GetPixelValue(x, y) & 0x0F);
    SeeAll(CAreaVisionMap::kExplored | 1);
    return true;
  }
  // Terrain of the search cell holding the pixel.
  void SetTerrainAt(int32_t x, int32_t y, uint8_t value) {
    area->m_searchMap.SetTerrainValue(x / CAreaSearchMap::kCellWidth, y / CAreaSearchMap::kCellHeight, value);
  }
  template <typename T>
  T* Place(std::unique_ptr<T> obj, int32_t x, int32_t y, uint8_t kind) {
    T* raw = obj.get();
    int32_t id = -1;
    CObjectRegistry::Add(id, raw);
    raw->m_id = id;
    raw->AddToArea(area.get(), {x, y}, 0, kind);
    // Containers, spawn points, doors and regions delete themselves when
    // their area lets them go; the builder keeps the other kinds.
    const uint8_t type = raw->GetObjectType();
    CAreaObject* base = raw;
    if (type != CAreaObject::kTypeContainer && type != CAreaObject::kTypeSpawnPoint &&
        dynamic_cast<CGameDoor*>(base) == nullptr && dynamic_cast<CGameTrigger*>(base) == nullptr)
      owned.push_back(std::move(obj));
    else
      obj.release();
    return raw;
  }
  StubObject* Stub(uint8_t type, int32_t x, int32_t y, uint8_t kind = 0) {
    return Place(std::make_unique<StubObject>(type), x, y, kind);
  }
  StubCreature* Creature(int32_t x, int32_t y, uint8_t kind = 0, uint32_t state = 0) {
    auto c = std::make_unique<StubCreature>();
    c->SetState(state);
    return Place(std::move(c), x, y, kind);
  }
  CGameContainer* Container(int32_t x, int32_t y, uint8_t kind = 1) {
    auto c = std::make_unique<CGameContainer>();
    c->m_bounds = CRect(x - 10, y - 10, x + 10, y + 10);
    return Place(std::move(c), x, y, kind);
  }
  // The IDs of a layer, head first.
  std::vector<int32_t> Layer(int k) const {
    std::vector<int32_t> ids;
    for (POSITION p = area->m_layers[k].GetHeadPosition(); p != nullptr;) ids.push_back(area->m_layers[k].GetNext(p));
    return ids;
  }

  std::unique_ptr<CGameArea> area;
  std::vector<std::unique_ptr<CAreaObject>> owned;
};

}  // namespace vortan::testing
