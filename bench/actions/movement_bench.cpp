// 200 creatures walking a loop of points through the walk-to-point handler, against the path pump and the walk alone on the same requests.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kWalkers = 200;
constexpr int kFrames = 1000;

class WalkAnimation : public CCreatureAnimation {
 public:
  WalkAnimation() {
    m_moveScale = m_currentMoveScale = 8;
    m_personalSpace = 1;
  }
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

// An area of 100 x 100 cells with a wall down its middle that has a gap,
// and 200 walkers each going round the corners of its own square.
struct WalkWorld {
  WalkWorld() {
    CObjectRegistry::ResetStatics();
    area.m_resRef = "BENCH";
    area.SetAreaSize(1600, 1200);
    area.m_bAreaLoaded = 1;
    CAreaSearchMap& map = area.m_searchMap;
    for (int32_t y = 0; y < map.m_nHeight; ++y)
      for (int32_t x = 0; x < map.m_nWidth; ++x)
        map.SetTerrainValue(x, y, (x == 50 && (y < 45 || y > 55)) ? 0 : 1);
    game.m_gameAreas[0] = &area;
    game.SetVisibleAreaIndex(0);
    game.m_worldTimer.m_active = 1;
    for (int i = 0; i < kWalkers; ++i) {
      auto c = std::make_unique<CGameSprite>();
      c->m_pAnimation = new WalkAnimation();
      c->m_bVisible = 1;
      c->m_dwSchedule = 0x00FFFFFF;
      c->m_bDeleteOnRemove = 0;
      c->m_liveTypeAI.m_EnemyAlly = 200;
      int32_t id = -1;
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      const CPoint home(40 + (i % 20) * 76, 40 + (i / 20) * 110);
      c->AddToArea(&area, home, 0, 0);
      c->SetSequence(7);
      homes.push_back(home);
      next.push_back(0);
      creatures.push_back(std::move(c));
    }
  }
  ~WalkWorld() {
    for (auto& c : creatures) {
      c->CancelPathSearch();
      c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
    }
    game.m_pathQueues.Clear();
    game.m_gameAreas[0] = nullptr;
    CObjectRegistry::ResetStatics();
  }
  // The corners of walker i's loop; the far ones cross the wall.
  CPoint Corner(int i, int k) const {
    static const CPoint offsets[4] = {{0, 0}, {700, 0}, {700, 90}, {0, 90}};
    const CPoint p(homes[i].x + offsets[k].x, homes[i].y + offsets[k].y);
    return CPoint(p.x % 1590, p.y % 1190);
  }
  CMerGame game;
  CGameArea area{0};
  std::vector<std::unique_ptr<CGameSprite>> creatures;
  std::vector<CPoint> homes;
  std::vector<int> next;
};

// One request the handler made: when, by whom, to where.
struct Request {
  int frame;
  int walker;
  CPoint goal;
};

// The walks through action 23: the handler asks, retries and decides
// arrival; a finished action gives the walker its next corner. The
// requests it makes are kept when asked.
int64_t RunHandlers(std::vector<Request>* log) {
  int64_t ends = 0;
  WalkWorld w;
  for (auto& c : w.creatures) c->m_curAction = CScriptAction(23, CPoint(-1, -1), 0, 0);
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int i = 0; i < kWalkers; ++i) {
      CGameSprite& c = *w.creatures[i];
      if (c.m_curAction.m_point == CPoint(-1, -1)) {
        c.m_curAction = CScriptAction(23, w.Corner(i, w.next[i]), 0, 0);
        c.m_nActionRunCount = 0;
        c.ResetMovementRequests(c.m_curAction);
      }
      const size_t queued = w.game.m_pathQueues.a.size();
      const uint16_t status = c.MoveToPointAction();
      if (log != nullptr && w.game.m_pathQueues.a.size() > queued)
        log->push_back({frame, i, w.game.m_pathQueues.a.back()->m_pGoalPoints[0]});
      if (status == CScriptedObject::kStatusDone && c.m_actionQueue.size() == 2) {
        // A retry: its wait is skipped here, the queued move becomes current.
        c.m_curAction = *c.m_actionQueue[1];
        c.m_actionQueue.clear();
        c.m_nActionRunCount = 0;
        c.ResetMovementRequests(c.m_curAction);
      } else if (status == CScriptedObject::kStatusDone || status == CScriptedObject::kStatusFailed) {
        ++ends;
        w.next[i] = (w.next[i] + 1) % 4;
        c.m_curAction.m_point = CPoint(-1, -1);
      } else {
        ++c.m_nActionRunCount;
      }
    }
    PathSearchPump();
    for (auto& c : w.creatures) c->WalkAlongPath();
  }
  return ends;
}

const std::vector<Request>& HandlerRequests() {
  static const std::vector<Request> log = [] {
    std::vector<Request> out;
    RunHandlers(&out);
    return out;
  }();
  return log;
}

void BM_WalkToPointHandler(benchmark::State& state) {
  int64_t ends = 0;
  for (auto _ : state) ends += RunHandlers(nullptr);
  state.counters["actions_ended"] = double(ends) / double(state.iterations());
  state.counters["requests"] = double(HandlerRequests().size());
}
BENCHMARK(BM_WalkToPointHandler)->Unit(benchmark::kMillisecond);

// The baseline: the same requests at the same frames handed straight to
// the walkers, then the pump and the walk; what the handlers add is the
// difference.
void BM_PathPumpAlone(benchmark::State& state) {
  const std::vector<Request>& log = HandlerRequests();
  for (auto _ : state) {
    WalkWorld w;
    size_t k = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      for (; k < log.size() && log[k].frame == frame; ++k) {
        CGameSprite& c = *w.creatures[log[k].walker];
        auto* r = new CSearchRequest();
        r->m_pSearchMap = &w.area.m_searchMap;
        std::memcpy(r->m_terrainTable, c.GetTerrainTable(), sizeof r->m_terrainTable);
        r->m_nRequester = c.m_id;
        r->m_nRequesterEA = c.GetEA();
        r->m_bFirstGoalOnly = 1;
        r->SetGoalPoints(&log[k].goal, 1);
        c.StartPathRequest(r, false, 0);
      }
      PathSearchPump();
      for (auto& c : w.creatures) c->WalkAlongPath();
    }
  }
  state.counters["requests"] = double(log.size());
}
BENCHMARK(BM_PathPumpAlone)->Unit(benchmark::kMillisecond);

}  // namespace
