// Fuzzes the actions that make, change, send and take away creatures with random points, names, variables and "Entries" cells: every handler answers an action status, every new creature stands inside its area, and nothing is left behind.
#include "../FuzzReader.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "area/navigation/PathSearch.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PendingMoves.h"

namespace {

using vortan::fuzz::Reader;

// Builds a game with two areas and three creatures, then dispatches random creature actions taken
// from the input. The creature files, the "Entries" table and the SPOT variable are set up first,
// so that names in the actions can resolve. After the last action the script names of both areas
// are walked to find the creatures that were made and check their positions. The areas and the
// game live on the stack, so every link between them and the heap-made sprites is undone before
// returning.
bool KnownStatus(uint16_t s) { return s == 0 || s == 1 || s == 0xFFFF || s == 0xFFFE; }

// Creature files that exist (one dead), one that does not, odd names.
std::string CreatureName(Reader& in) {
  static const char* const kNames[] = {"FUZZCRE", "FUZZDEAD", "fuzzcre", "NOSUCH", "", "FUZZCRE\xff", "ABCDEFGHIJ"};
  return kNames[in.U8() % 7];
}

// Variable references: scope and name joined, some that exist.
std::string VariableName(Reader& in) {
  static const char* const kNames[] = {"GLOBALSPOT", "GLOBALNONE", "LOCALSSPOT", "MYAREASPOT", "FUZZASPOT", "GLO", ""};
  return kNames[in.U8() % 7];
}

std::string Cell(Reader& in) {
  static const char kChars[] = "0123456789.-+ x";
  std::string s;
  const int n = in.U8() % 12;
  for (int i = 0; i < n; ++i) s += kChars[in.U8() % (sizeof kChars - 1)];
  // A draw of length zero becomes "0", so the table row still has a cell.
  return s.empty() ? "0" : s;
}

std::vector<uint8_t> CreatureImage(const char* scriptName, bool dead) {
  CCreatureFile file;
  file.ResetSlots();
  // Copies no closing zero; the script name must fit the field, whose remaining bytes keep what
  // the new file record held.
  std::memcpy(file.m_scriptName, scriptName, std::strlen(scriptName));
  file.m_header.SetU16(CCreatureFileHeader::kHitPoints, dead ? 0 : 8);
  // A dead creature is marked twice, by zero hit points above and by this state bit.
  if (dead) file.m_header.SetU32(CCreatureFileHeader::kState, 0x800);
  return vortan::WriteCreatureFile(file);
}

void Attach(const char* name, std::vector<uint8_t>& bytes) {
  CResource* r = dimmFindResource(CResRef(name), 1009, true);
  dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  // The images are static because the attached resources stay in place from one input to the next;
  // the flag below makes sure they are attached just once per process.
  static std::vector<uint8_t> live = CreatureImage("fuzzed", false), dead = CreatureImage("", true);
  static bool attached = false;
  if (!attached) {
    Attach("FUZZCRE", live);
    Attach("FUZZDEAD", dead);
    attached = true;
  }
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
    // Between 0 and 31 draws, which may hit the same cell twice. Walls come after the fill above,
    // which would otherwise overwrite them.
    for (int walls = in.U8() % 32; walls > 0; --walls) area.m_searchMap.SetTerrainValue(in.U8() % 40, in.U8() % 40, 0);
    // Unseen vision cells where the input puts them, for the out-of-sight spawns.
    const int32_t cells = area.m_visionMap.m_nWidth * area.m_visionMap.m_nHeight;
    // Three of four byte values mark the cell 0x8001. Once the input has run out the reader
    // returns 0, so a short input leaves the remaining cells at 0.
    for (int32_t v = 0; v < cells; ++v) area.m_visionMap.SetCell(v, (in.U8() & 3) != 0 ? 0x8001 : 0);
    // The game borrows the address of a stack object that is destroyed before the game is, which
    // is why the slots are set to null at the end.
    game.m_gameAreas[i] = &area;
  }
  game.SetVisibleAreaIndex(0);
  game.m_worldTimer.m_active = 1;
  // Gives row FUZZB one column, E; actions name that column through their second string.
  game.m_rules.Table(RuleTable::Entries).LoadText(("2DA V1.0\n0\n E\nFUZZB " + Cell(in) + "\n").c_str());
  CGameVariable spot;
  spot.SetName("SPOT");
  spot.m_intValue = in.I32();
  // SPOT holds the same value in the game, in the first area and in each creature's local
  // variables. The second area does not get it, so a lookup there can miss.
  game.m_variables.SetVariable(spot);
  a.m_variables.SetVariable(spot);

  CGameSprite* sprites[3] = {new CGameSprite(), new CGameSprite(), new CGameSprite()};
  for (int i = 0; i < 3; ++i) {
    CGameSprite* c = sprites[i];
    c->m_bVisible = 1;
    // The sprites are deleted in the cleanup below, so an action that removes one must leave the
    // object alive.
    c->m_bDeleteOnRemove = 0;
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    if (c->m_pLocalVariables == nullptr) c->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
    c->m_pLocalVariables->SetVariable(spot);
    c->AddToArea(&a, {40 + 100 * i, 40 + 60 * i}, 0, 0);
  }

  static const uint16_t kIds[] = {7,   228, 231, 246, 323, 227, 232, 233, 238, 250, 252,
                                  295, 197, 234, 291, 351, 108, 176, 276, 277, 194, 219};
  constexpr size_t kIdCount = sizeof kIds / sizeof kIds[0];
  while (in.at + 14 <= size) {
    CGameSprite& c = *sprites[in.U8() % 3];
    // An earlier action may have taken this creature out of its area. One byte has been used by
    // then, so skipping still moves towards the end of the input.
    if (c.m_pArea == nullptr) continue;
    const uint16_t id = kIds[in.U8() % kIdCount];
    CScriptAction act(id, CScriptObjectSpec::ANYONE, in.I32(), int32_t(int16_t(in.U16())), int32_t(int8_t(in.U8())));
    act.m_point = CPoint(int16_t(in.U16()), int16_t(in.U16()));
    // Action 246 takes a variable name first and a creature name second; the others take a
    // creature name and then a column name.
    act.m_string1 = (id == 246 ? VariableName(in) : CreatureName(in)).c_str();
    act.m_string2 = (id == 246 ? CreatureName(in) : ((in.U8() & 1) ? "E" : "")).c_str();
    // These four get an area name or nothing in place of the creature name, whose byte has already
    // been read.
    if (id == 197 || id == 108 || id == 176 || id == 351) act.m_string1 = (in.U8() & 1) ? "FUZZB" : "";
    act.m_target.m_Instance = sprites[in.U8() % 3]->m_id;
    act.m_target2.m_Instance = sprites[in.U8() % 3]->m_id;
    c.m_nActionRunCount = uint16_t(in.U8());
    c.SetCurrentAction(act);
    // Set again after SetCurrentAction, so that call sees one count and the dispatch starts from
    // another.
    c.m_nActionRunCount = uint16_t(in.U8());
    if (std::getenv("FUZZ_TRACE") != nullptr)
      std::fprintf(stderr, "action %u at (%d, %d)\n", id, act.m_point.x, act.m_point.y);
    if (!KnownStatus(c.DispatchAction())) std::abort();
    // Requests to remove or move the creature are dropped here, so they do not carry over into the
    // next action.
    c.m_bRemovalRequested = 0;
    c.m_bLeavingArea = 0;
  }
  // Every creature the actions made stands inside its area.
  for (CGameArea* area : areas)
    for (int32_t n = 0; n < area->m_scriptNames.GetCapacity(); ++n) {
      const CGameVariable& v = area->m_scriptNames.Slot(n);
      // Free slots and ids that no longer resolve to a sprite are skipped below, as are creatures
      // that now stand in another area.
      auto* made = v.IsFree() ? nullptr : dynamic_cast<CGameSprite*>(vortan::ResolveObject(v.m_intValue));
      if (made == nullptr || made->m_pArea != area) continue;
      // Width and height are exclusive: in this 640 x 480 area x = 639 passes and x = 640 aborts.
      if (made->m_pos.x < 0 || made->m_pos.y < 0 || made->m_pos.x >= area->m_nAreaWidth ||
          made->m_pos.y >= area->m_nAreaHeight) {
        std::fprintf(stderr, "creature %d made at (%d, %d) outside its area\n", made->m_id, made->m_pos.x, made->m_pos.y);
        std::abort();
      }
    }
  for (CGameSprite* c : sprites) {
    c->SetCurrentAction(CScriptAction());
    c->m_actionQueue.clear();
    c->m_bGlobal = 0;
    c->m_bDeleteOnRemove = 0;
    // A creature waiting in a pending move has no area to be removed from.
    if (c->m_pArea != nullptr) c->RemoveFromArea();
    CObjectRegistry::Remove(c->m_id);
    delete c;
  }
  FreePendingMoves(game.m_pendingMoves[0]);
  FreePendingMoves(game.m_pendingMoves[1]);
  // What the actions made goes with its area.
  for (CGameArea*& slot : game.m_gameAreas) slot = nullptr;
  // The queues are shared by all inputs, so requests left by these creatures must not reach the
  // next one.
  GetSearchQueues().Clear();
  return 0;
}
