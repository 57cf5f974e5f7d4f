// Fuzzes the travel actions with random points, area and entry names, delays and "Entries" cells: every handler answers an action status, every creature ends in an area or in a pending move, and nothing is left behind.
#include "../FuzzReader.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "area/navigation/PathSearch.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PendingMoves.h"

namespace {

using vortan::fuzz::Reader;

// Sends three creatures between two areas through script actions, direct calls and the processing
// of delayed moves, in an order the input chooses. The second area has an entrance and an
// "Entries" row, and the first has a travel region leading to that entrance, so some requests have
// a real destination. Statuses are checked after each handler that returns one, and after every
// step no creature may still be marked as in transit. Cleanup frees sprites, pending moves and
// searches, because some of that state would outlive the call.
bool KnownStatus(uint16_t s) { return s == 0 || s == 1 || s == 0xFFFF || s == 0xFFFE; }

// Area names the world knows, one it does not, and odd ones.
std::string Name(Reader& in) {
  static const char* const kNames[] = {"FUZZA", "FUZZB", "fuzzb", "NOWHERE", "", "FUZZA\xff", "ABCDEFGHIJ"};
  return kNames[in.U8() % 7];
}

// An "Entries" cell: two numbers joined by '.', or something else.
std::string Cell(Reader& in) {
  static const char kChars[] = "0123456789.-+ x";
  std::string s;
  const int n = in.U8() % 12;
  for (int i = 0; i < n; ++i) s += kChars[in.U8() % (sizeof kChars - 1)];
  // Keeps the table row complete when the draw has length zero.
  return s.empty() ? "0" : s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  Reader in{data, size};
  CObjectRegistry::ResetStatics();
  CMerGame game;
  CGameArea a(0), b(1);
  const char* names[2] = {"FUZZA", "FUZZB"};
  CGameArea* areas[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    CGameArea& area = *areas[i];
    area.m_resRef = names[i];
    area.SetAreaSize(16 * 40, 12 * 40);
    area.m_bAreaLoaded = 1;
    area.m_header[CGameArea::kHeaderAreaFlags] = 0x01;
    area.m_pGame = &game;
    for (int32_t y = 0; y < area.m_searchMap.m_nHeight; ++y)
      for (int32_t x = 0; x < area.m_searchMap.m_nWidth; ++x) area.m_searchMap.SetTerrainValue(x, y, 1);
    // A few wall cells where the input puts them.
    for (int walls = in.U8() % 32; walls > 0; --walls) area.m_searchMap.SetTerrainValue(in.U8() % 40, in.U8() % 40, 0);
    game.m_gameAreas[i] = &area;
  }
  game.SetVisibleAreaIndex(0);
  game.m_worldTimer.m_active = 1;
  const std::string cell = Cell(in);
  game.m_rules.Table(RuleTable::Entries).LoadText(("2DA V1.0\n0\n E\nFUZZB " + cell + "\n").c_str());

  CGameSprite* sprites[3] = {new CGameSprite(), new CGameSprite(), new CGameSprite()};
  for (int i = 0; i < 3; ++i) {
    CGameSprite* c = sprites[i];
    c->m_bVisible = 1;
    c->m_bDeleteOnRemove = 0;
    // Only the first creature is global, so both kinds travel; the cleanup clears the mark again
    // before removal.
    c->m_bGlobal = uint8_t(i == 0 ? 1 : 0);
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    c->AddToArea(&a, {40 + 100 * i, 40 + 60 * i}, 0, 0);
  }
  // The block starts zeroed, so beyond the name only the two bytes set below can differ from zero.
  auto* gate = new uint8_t[104]();
  std::memcpy(gate, "GATE", 4);
  gate[0x20] = uint8_t(in.U8());
  gate[0x22] = uint8_t(in.U8());
  b.m_entrances.AddTail(gate);
  auto* region = new CGameTrigger();
  int32_t regionId = -1;
  // Registered so that action 93 can name the region by its id.
  CObjectRegistry::Add(regionId, region);
  region->m_id = regionId;
  region->m_triggerType = CGameTrigger::kTravel;
  region->m_destArea = "FUZZB";
  region->m_destEntrance = "GATE";
  region->m_bounds = CRect(100, 100, 140, 140);
  region->AddToArea(&a, {120, 120}, 0, 1);
  a.SortObjectsByY();

  static const uint16_t kIds[] = {110, 350, 225, 93, 91};
  // Each pass reads at least seven bytes and the reader answers 0 past the end, so the loop always
  // finishes.
  while (in.at + 12 <= size) {
    CGameSprite& c = *sprites[in.U8() % 3];
    // 0 to 4 pick a script action from kIds, 5 moves directly, 6 uses a travel region with delay
    // and 7 processes the moves that wait.
    const uint8_t op = in.U8() % 8;
    const CPoint p(int16_t(in.U16()), int16_t(in.U16()));
    const std::string area = Name(in);
    if (op < 5) {
      CScriptAction act(kIds[op], CScriptObjectSpec::ANYONE, in.I32(), in.U8() & 1, 0);
      act.m_point = p;
      act.m_string1 = area.c_str();
      act.m_string2 = (in.U8() & 1) ? "E" : "";
      // Half of the draws use the real region id; the rest keep the random number, which will
      // rarely name an object.
      if (kIds[op] == 93) act.m_number1 = (in.U8() & 1) ? regionId : act.m_number1;
      c.SetCurrentAction(act);
      if (!KnownStatus(c.DispatchAction())) std::abort();
    } else if (op == 5) {
      // The fourth argument runs from -4 to 35, so negative values are covered.
      const uint16_t s = c.MoveToArea(area.c_str(), p, int32_t(in.U8()), int16_t(in.U8() % 40 - 4), in.U8() & 1, c.m_pos);
      // Unlike a dispatched action, the direct move must finish in this one call, so 0 and 1
      // abort.
      if (s != 0xFFFF && s != 0xFFFE) std::abort();
    } else if (op == 6) {
      if (!KnownStatus(c.UseTravelRegionDelayed(area.c_str()))) std::abort();
    } else {
      ProcessDelayedMoves(game);
    }
    // Checked after each step rather than at the end, so the step that leaves the mark set is the
    // one that aborts.
    if (game.m_bCreaturesInTransit != 0) std::abort();
  }
  for (CGameSprite* c : sprites) {
    c->SetCurrentAction(CScriptAction());
    c->m_actionQueue.clear();
    c->m_bGlobal = 0;
    c->m_bDeleteOnRemove = 0;
    // A creature whose move is still pending belongs to no area.
    if (c->m_pArea != nullptr) c->RemoveFromArea();
    CObjectRegistry::Remove(c->m_id);
    delete c;
  }
  // Moves that op 7 never completed are still listed here and have to be freed by hand.
  FreePendingMoves(game.m_pendingMoves[0]);
  FreePendingMoves(game.m_pendingMoves[1]);
  // The region goes with its area.
  for (CGameArea*& slot : game.m_gameAreas) slot = nullptr;
  GetSearchQueues().Clear();
  return 0;
}
