// Fuzzes the status-trigger test: random trigger records (ids over the whole status range, numbers, strings, specifiers) asked of a door, a container, a region, an area runner and a creature; every answer must be 0, 1 or the row's own value.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ai/CScript.h"
#include "ai/ScriptRunner.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "../FuzzReader.h"

namespace {

constexpr int kObjects = 5;  // door, container, region, runner, creature
constexpr size_t kMaxString = 20;
constexpr int kRecords = 64;

CString ReadString(vortan::fuzz::Reader& r) {
  const size_t n = r.U8() % (kMaxString + 1);
  char text[kMaxString + 1] = {};
  for (size_t i = 0; i < n; ++i) text[i] = char(r.U8());
  return CString(text);
}

// Mostly small numbers, any 32-bit value now and then.
int32_t ReadNumber(vortan::fuzz::Reader& r) {
  const uint8_t b = r.U8();
  return b < 0xF0 ? int32_t(b) - 16 : r.I32();
}

CScriptObjectSpec ReadObject(vortan::fuzz::Reader& r, const int32_t (&ids)[kObjects]) {
  const uint8_t kind = r.U8();
  CScriptObjectSpec s = CScriptObjectSpec::ANYONE;
  switch (kind % 10) {
    case 0: case 1: case 2: case 3: case 4: s.m_Instance = ids[kind % 10]; break;
    case 5: break;
    case 6: s = CScriptObjectSpec::NOONE; break;
    case 7: s.m_Instance = r.I32(); break;
    case 8: s.m_name = "FZHERO"; break;
    default:
      s = CScriptObjectSpec(r.U8(), r.U8(), r.U8(), r.U8(), r.U8(), r.U8(), r.U8(), -1);
      s.SetIdentifiers(r.U8(), r.U8(), 0, 0, 0);
      s.m_name = ReadString(r);
      break;
  }
  return s;
}

// The rows whose answer is a value of their own rather than 0 or 1.
bool AnswerFits(const CScriptTrigger& t, int32_t answer) {
  if (answer == 0 || answer == 1) return true;
  switch (t.m_id) {
    case 0x4037:  // the state bits asked that are set
    case 0x4086:  // the area type bits asked that are set
      return (uint32_t(answer) & ~uint32_t(t.m_param1)) == 0;
    case 0x40E7: return true;  // a disabled-button entry as it is
    case 0x4100: return answer == t.m_param1;
    default: return false;
  }
}

CMerGame* g_game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_game = new CMerGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::fuzz::Reader r{data, size};
  CObjectRegistry::ResetStatics();
  {
    auto area = std::make_unique<CGameArea>(0);
    area->m_resRef = "AR3001";
    area->SetAreaSize(320, 240);
    for (int32_t y = 0; y < area->m_searchMap.m_nHeight; ++y)
      for (int32_t x = 0; x < area->m_searchMap.m_nWidth; ++x)
        area->m_searchMap.SetTerrainValue(x, y, (x * 7 + y) % 11 == 0 ? 0 : 1);
    const int32_t cells = area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight;
    for (int32_t i = 0; i < cells; ++i) area->m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
    area->m_bAreaLoaded = 1;
    area->m_pGame = g_game;
    area->m_nAreaTypeFlags = r.U16();
    g_game->m_gameAreas[0] = area.get();

    auto* region = new CGameTrigger();
    region->m_bounds = CRect(100, 100, 200, 180);
    auto* creature = new CGameSprite();
    CScriptedObject* objects[kObjects] = {new CGameDoor(), new CGameContainer(), region, nullptr, creature};
    int32_t ids[kObjects] = {-1, -1, -1, -1, -1};
    for (int i : {0, 1, 2, 4}) {
      CObjectRegistry::Add(ids[i], objects[i]);
      objects[i]->m_id = ids[i];
    }
    CScriptRunner* runner = CScriptRunner::CScriptRunnerArea();
    if (runner == nullptr) __builtin_trap();
    objects[3] = runner;
    ids[3] = runner->m_id;
    creature->SetObjectSpec(CScriptObjectSpec(2, 1, 1, 2, 0, 1, 0, ids[4]), 0);
    creature->m_bVisible = 1;
    creature->m_selectedWeapon = int16_t(r.U8());  // a saved slot may lie outside the inventory
    creature->m_derivedStats.m_nState = uint32_t(r.I32());
    const CPoint places[kObjects] = {{60, 60}, {140, 120}, {150, 140}, {0, 0}, {120 + r.U8() % 64, 100 + r.U8() % 64}};
    for (int i = 0; i < kObjects; ++i) objects[i]->AddToArea(area.get(), places[i], 0, i == 4 ? 0 : 1);
    area->SortObjectsByY();
    CGameVariable entry;
    entry.SetName("FZHERO");
    entry.m_intValue = ids[4];
    area->m_scriptNames.SetVariable(entry);
    g_game->m_nPartySize = r.U8() % 2;
    g_game->m_portraitOrder[0] = g_game->m_characterSlots[0] = ids[4];

    for (int n = 0; n < kRecords && r.at < r.size; ++n) {
      CScriptTrigger t(uint16_t(0x4000 + r.U16() % 0x111), ReadNumber(r));
      t.m_param2 = ReadNumber(r);
      t.m_param3 = ReadNumber(r);
      t.m_string1 = ReadString(r);
      t.m_string2 = ReadString(r);
      t.m_object = ReadObject(r, ids);
      CScriptedObject* asker = objects[r.U8() % kObjects];
      if (!AnswerFits(t, asker->TestStatusTrigger(t))) __builtin_trap();
    }
    g_game->m_nPartySize = 0;
    g_game->m_portraitOrder[0] = g_game->m_characterSlots[0] = -1;
    g_game->m_gameAreas[0] = nullptr;
  }
  CObjectRegistry::ResetStatics();
  return 0;
}
