// The travel and party tests' world: two loaded areas, a recording queue, the game and its services, creatures made on the first area.
#pragma once

#include <cstring>
#include <memory>

#include "area/AreaTestSupport.h"
#include "area/objects/GameTrigger.h"
#include "creature/CreatureAreaFixture.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/PendingMoves.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

inline constexpr uint16_t kDone = CScriptedObject::kStatusDone, kFailed = CScriptedObject::kStatusFailed;

// The generated area AR0100 (entrance "Start" at (320, 240)), which the
// tests load as the area that is not loaded yet.
inline void RegisterLoadableArea() {
  if (dimmHasResource("AR0100", 1010)) return;
  struct {
    const char* name;
    int32_t type;
    const char* file;
  } files[] = {{"AR0100", 1010, "AR0100.are"}, {"AR0100", 1001, "AR0100.wed"}, {"AR0100N", 1001, "AR0100N.wed"},
               {"AR0100LM", 1, "AR0100LM.bmp"}, {"AR0100SR", 1, "AR0100SR.bmp"}, {"AR0100", 2050, "AR0100.ini"},
               {"VNCRE1", 1009, "VNCRE1.cre"},  {"T2TREAS", 1012, "T2TREAS.2da"}};
  for (const auto& f : files) RegisterResource(f.name, f.type, GeneratedFixture("install-areas", f.file));
}

// The entrance record of an area: name, x, y, facing.
inline uint8_t* Entrance(const char* name, int16_t x, int16_t y, uint16_t facing) {
  auto* rec = new uint8_t[104]();
  std::memcpy(rec, name, std::strlen(name));
  std::memcpy(rec + 0x20, &x, 2);
  std::memcpy(rec + 0x22, &y, 2);
  std::memcpy(rec + 0x24, &facing, 2);
  return rec;
}

// Two loaded areas FROM (slot 0, shown) and TO (slot 1, entrance "GATE" at
// (400, 300) facing 4); neither writes its file when left.
struct TravelWorld {
  TravelWorld() {
    for (AreaBuilder* b : {&from, &to}) {
      b->area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;
      b->area->m_pGame = &game;
    }
    to.area->m_nSlot = 1;
    game.m_gameAreas[0] = from.area.get();
    game.m_gameAreas[1] = to.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_worldTimer.m_active = 1;
    to.area->m_entrances.AddTail(Entrance("GATE", 400, 300, 4));
  }
  ~TravelWorld() {
    for (CGameArea*& a : game.m_gameAreas) {
      if (a != nullptr && a != from.area.get() && a != to.area.get()) {
        // Loaded here: its creatures leave before it goes.
        for (auto& o : from.owned)
          if (o->m_pArea == a) o->RemoveFromArea();
        delete a;
      }
      a = nullptr;
    }
    FreePendingMoves(game.m_pendingMoves[0]);
    FreePendingMoves(game.m_pendingMoves[1]);
    from.area.reset();
    to.area.reset();
  }
  StubCreature* Make(int32_t x, int32_t y, bool gameHeld = false, bool member = false) {
    StubCreature* c = from.Creature(x, y);
    c->m_bGlobal = gameHeld ? 1 : 0;
    if (member) {
      c->m_liveTypeAI.m_EnemyAlly = 2;
      c->m_fileSpec.m_EnemyAlly = 2;
      EXPECT_TRUE(game.AddCharacterToParty(c->m_id, -1));
    }
    return c;
  }
  CGameTrigger* Region(int32_t x, int32_t y, uint32_t flags, const char* area = "TO", const char* entry = "GATE") {
    auto* r = new CGameTrigger();
    r->m_destArea = area;
    r->m_destEntrance = entry;
    r->m_triggerFlags = flags;
    r->m_triggerType = CGameTrigger::kTravel;
    r->m_bounds = CRect(x - 20, y - 20, x + 20, y + 20);
    from.Place(std::unique_ptr<CGameTrigger>(r), x, y, 1);
    from.area->SortObjectsByY();
    return r;
  }
  uint16_t Run(CGameSprite& c, CScriptAction a) {
    c.SetCurrentAction(a);
    return c.DispatchAction();
  }
  RecordingQueue queue;
  TestServices services;
  CMerGame game;
  AreaBuilder from{1600, 1200, "FROM"};
  AreaBuilder to{2400, 2400, "TO"};
};

inline CPoint Cell(const CPoint& p) { return {p.x / 16, p.y / 12}; }

}  // namespace vortan::testing
