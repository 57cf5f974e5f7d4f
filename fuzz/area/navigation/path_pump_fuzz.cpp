// Fuzz target: the path-search pump on a random area and random requests.
// The input's first bytes size a search map (up to 64 x 64 cells) and paint
// its terrain, marks and exploration, place up to four creatures, then
// describe up to eight requests (requesters, goals, targets, companions,
// modes, budgets, abandoned ones). Every access must stay in bounds, every
// pump call must end, and nothing may leak.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {
struct Bytes {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  uint8_t U8() { return at < n ? p[at++] : 0; }
  int32_t Signed() { return static_cast<int8_t>(U8()); }
  bool Done() const { return at >= n; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  const int32_t w = 1 + in.U8() % 64, h = 1 + in.U8() % 64;
  CObjectRegistry::ResetStatics();
  {
    auto area = std::make_unique<CGameArea>(0);
    area->SetAreaSize(w * CAreaSearchMap::kCellWidth, h * CAreaSearchMap::kCellHeight);
    CAreaSearchMap& map = area->m_searchMap;
    map.m_pArea = area.get();
    const uint8_t paint = in.U8();
    for (int32_t y = 0; y < map.m_nHeight; ++y)
      for (int32_t x = 0; x < map.m_nWidth; ++x) {
        const uint8_t v = static_cast<uint8_t>((x * 5 + y * 3 + paint) % 11);
        map.SetTerrainValue(x, y, v < 2 ? 0 : v);
      }
    for (int32_t i = 0, marks = in.U8() % 16; i < marks; ++i) {
      const CPoint c{in.Signed(), in.Signed()};
      map.SetCellMarks(&c, 1, in.U8() & 1, false);
    }
    if (in.U8() & 1) area->m_visionMap.ExploreAll();

    std::vector<std::unique_ptr<CGameSprite>> creatures;
    std::vector<int32_t> ids;
    for (int32_t i = 0, n = in.U8() % 5; i < n; ++i) {
      auto c = std::make_unique<CGameSprite>();
      int32_t id = -1;
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      c->AddToArea(area.get(), {in.U8() * 4, in.U8() * 3}, 0, 0);
      ids.push_back(id);
      creatures.push_back(std::move(c));
    }
    auto anyId = [&](uint8_t b) { return ids.empty() || b >= 200 ? static_cast<int32_t>(b) - 100 : ids[b % ids.size()]; };

    std::vector<CSearchRequest*> owned;
    for (int32_t i = 0, n = in.U8() % 9; i < n && !in.Done(); ++i) {
      auto* r = new CSearchRequest;
      r->m_pSearchMap = (in.U8() & 7) ? &map : nullptr;
      r->m_nRequester = anyId(in.U8());
      r->m_nRequesterEA = in.U8();
      r->m_nQueueMode = in.U8() % 3;
      r->m_bReSearch = in.U8() & 1;
      r->m_bHasFootprint = in.U8() & 1;
      r->m_bStraighten = in.U8() & 1;
      r->m_bFirstGoalOnly = in.U8() & 1;
      r->m_bPassYielding = in.U8() & 1;
      r->m_explicitStart = {in.Signed(), in.Signed()};
      for (uint8_t& t : r->m_terrainTable) t = (in.U8() & 3) ? 5 : 255;
      r->m_nSoftBudget = in.U8() * 40;
      r->m_nHardBudget = in.U8() * 80;
      r->m_nSoftBudgetExplicit = in.U8() * 10;
      r->m_nHardBudgetExplicit = in.U8() * 20;
      std::vector<CPoint> goals(in.U8() % 4);
      for (CPoint& g : goals) g = {in.Signed() * 8, in.Signed() * 8};
      std::vector<int32_t> targets(in.U8() % 3), companions(in.U8() % 4);
      for (int32_t& t : targets) t = anyId(in.U8());
      for (int32_t& c : companions) c = anyId(in.U8());
      r->SetGoalPoints(goals.data(), static_cast<uint8_t>(goals.size()));
      r->SetTargets(targets.data(), static_cast<uint8_t>(targets.size()));
      r->SetCompanions(companions.data(), static_cast<uint8_t>(companions.size()));
      // An abandoned request belongs to the pump from here on.
      if (in.U8() % 5 == 0)
        r->m_nState = CSearchRequest::kAbandoned;
      else
        owned.push_back(r);
      GetSearchQueues().Append(r);
    }
    PathSearchPump();
    // The owner frees what the pump finished (and anything left queued).
    GetSearchQueues().a.clear();
    GetSearchQueues().b.clear();
    for (CSearchRequest* r : owned) delete r;
    area.reset();
    creatures.clear();
  }
  CObjectRegistry::ResetStatics();
  return 0;
}
