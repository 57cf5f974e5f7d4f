// Fuzzes the AI step of a door, a container and an area runner: scripts and trigger records from the input, 30 updates; every action status must stay a known code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "ScriptFuzzSupport.h"
#include "ai/ActionDispatch.h"
#include "ai/CScript.h"
#include "ai/ScriptRunner.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"

namespace {

constexpr int kUpdates = 30;
constexpr int kObjects = 3;  // door, container, area runner
constexpr int kBlocks = 3;
constexpr size_t kMaxString = 16;

// Event ids the scripts wait for and the records raise most of the time:
// the creation trigger, attacked, hit, a timer's end and a few others.
constexpr uint16_t kEventIds[] = {0x0036, 0x0002, 0x0020, 0x0022, 0x0040, 0x0052, 0x0070, 0x0000};
// Status triggers of the base test, and the two the evaluator keeps for
// itself (OR of the next ones, the next trigger's object).
constexpr uint16_t kStatusIds[] = {0x4023, 0x400F, 0x4034, 0x40C6, 0x401E, 0x401F, 0x4027, 0x4047,
                                   0x40A2, 0x40E5, 0x403F, 0x4051, 0x4089, 0x40E0, 0x4010, 0x410C};
// Actions the base table carries out (no action, failed, Continue, the
// not-interruptible mark, replace-by-next, the two random draws) and two
// it does not build yet.
constexpr uint16_t kActionIds[] = {0, 1, 36, 86, 178, 368, 369, 63, 61};

// The seeds: a one-byte input, a paused game, running time with an action
// handed over by script name, the runner's trigger-less script, and a
// trigger naming its object by identity bytes and name.

// Reads the input front to back; past its end every read answers 0, so a
// short input still makes a whole run.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  int32_t I32() {
    const uint32_t lo = U16();
    return int32_t(lo | uint32_t(U16()) << 16);
  }
  // A small number most of the time, any 32-bit value now and then.
  int32_t Number() {
    const uint8_t b = U8();
    return b < 0xF0 ? int32_t(b) - 16 : I32();
  }
  CString String() {
    const size_t n = U8() % (kMaxString + 1);
    char text[kMaxString + 1] = {};
    for (size_t i = 0; i < n; ++i) text[i] = char(U8());
    return CString(text);  // an embedded 0 shortens it
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// A specifier: one of the three objects by ID, match-all, nobody, the
// placeholder identity, a raw ID, the door's or the container's script
// name, or identity bytes with two object functions and a name.
CScriptObjectSpec ReadObject(Reader& r, const int32_t (&ids)[kObjects]) {
  const uint8_t kind = r.U8();
  CScriptObjectSpec s = CScriptObjectSpec::ANYONE;
  switch (kind % 9) {
    case 0: case 1: case 2: s.m_Instance = ids[kind % 9]; break;
    case 3: break;
    case 4: s = CScriptObjectSpec::NOONE; break;
    case 5: s = CScriptObjectSpec::AREA_OBJECT; break;
    case 6: s.m_Instance = r.I32(); break;
    case 7: s.m_name = (kind / 9) % 2 == 0 ? "FZDOOR" : "FZBOX"; break;
    default: {
      s = CScriptObjectSpec(r.U8(), r.U8(), r.U8(), r.U8(), r.U8(), r.U8(), r.U8(), -1);
      const uint8_t f1 = r.U8(), f2 = r.U8();
      s.SetIdentifiers(f1, f2, 0, 0, 0);
      s.m_name = r.String();
      break;
    }
  }
  return s;
}

CScriptTrigger ReadTrigger(Reader& r, const int32_t (&ids)[kObjects], bool status) {
  const uint8_t pick = r.U8();
  uint16_t id = 0;
  if (pick < 0xE0)
    id = status ? kStatusIds[pick % std::size(kStatusIds)] : kEventIds[pick % std::size(kEventIds)];
  else
    id = r.U16();
  CScriptTrigger t(id, r.Number());
  t.m_flags = r.U8() & 0x7;  // negated, and the recorded mark of a copy
  t.m_param2 = r.Number();
  t.m_param3 = r.Number();
  t.m_string1 = r.String();
  t.m_string2 = r.String();
  t.m_object = ReadObject(r, ids);
  return t;
}

CScriptAction ReadAction(Reader& r, const int32_t (&ids)[kObjects]) {
  const uint8_t pick = r.U8();
  const uint16_t id = pick < 0xE0 ? kActionIds[pick % std::size(kActionIds)] : r.U16();
  CScriptAction a(id, ReadObject(r, ids), r.Number(), r.Number(), r.Number());
  // Now and then meant for another object, which takes it over.
  if (r.U8() % 4 == 0) a.m_actor = ReadObject(r, ids);
  return a;
}

// Three blocks, each an event trigger, perhaps a status trigger, and one or
// two weighted responses of one to three actions.
CScript* ReadScript(Reader& r, const int32_t (&ids)[kObjects]) {
  auto* script = new CScript(CResRef("FUZZ"));
  for (int b = 0; b < kBlocks; ++b) {
    CScriptCondition condition;
    condition.AddTrigger(ReadTrigger(r, ids, false));
    const uint8_t shape = r.U8();
    if (shape & 1) condition.AddTrigger(ReadTrigger(r, ids, true));
    CScriptResponseSet set;
    for (int n = 0; n < 1 + ((shape >> 1) & 1); ++n) {
      CScriptResponse response;
      response.m_weight = int16_t(r.U8() % 4);
      const int actions = 1 + (r.U8() % 3);
      for (int i = 0; i < actions; ++i) response.AddAction(ReadAction(r, ids));
      set.AddResponse(response);
    }
    script->AddBlock(condition, set);
  }
  return script;
}

void RegisterIds(const char* name, const char* text) {
  CResource* r = dimmFindResource(CResRef(name), 1008, true);
  if (r != nullptr)
    dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text)), uint32_t(std::strlen(text)), false, true);
}

CMerGame* g_game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Continue, the not-interruptible mark and replace-by-next run to their
  // end in the update they become current; the objects of the plain wait
  // are not resolved.
  RegisterIds("Instant", "IDS V1.0\n36 A\n86 B\n178 C\n");
  RegisterIds("NoDecode", "IDS V1.0\n63 D\n");
  g_game = new CMerGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  // Header: time runs or stands still (bit 0), the runner has a
  // trigger-less script (bit 1); the game time; the generator seed.
  const uint8_t mode = r.U8();
  g_game->m_worldTimer.m_active = (mode & 1) ? 0 : 1;
  g_game->m_worldTimer.m_gameTime = uint32_t(r.I32());
  vortan::SeedRand15(r.U16());

  CObjectRegistry::ResetStatics();
  DeferredQueue queue;
  {
    auto area = MakeFuzzArea(g_game, &queue);

    // The objects leave with their area, which deletes them.
    CScriptedObject* objects[kObjects] = {new CGameDoor(), new CGameContainer(), nullptr};
    int32_t ids[kObjects] = {-1, -1, -1};
    for (int i = 0; i < 2; ++i) {
      CObjectRegistry::Add(ids[i], objects[i]);
      objects[i]->m_id = ids[i];
    }
    CScriptRunner* runner = CScriptRunner::CScriptRunnerArea();
    objects[2] = runner;
    ids[2] = runner != nullptr ? runner->m_id : -1;
    if (ids[0] == -1 || ids[1] == -1 || runner == nullptr) __builtin_trap();
    objects[0]->AddToArea(area.get(), {100, 100}, 0, 0);
    objects[1]->AddToArea(area.get(), {140, 120}, 0, 1);
    runner->AddToArea(area.get(), {0, 0}, 0, 1);
    area->SortObjectsByY();  // takes in the pending adds
    // Script names, so that a specifier's name can find the door and the
    // container (and an actor override hand an action over to them).
    const char* names[] = {"FZDOOR", "FZBOX"};
    for (int i = 0; i < 2; ++i) {
      CGameVariable entry;
      entry.SetName(names[i]);
      entry.m_intValue = ids[i];
      area->m_scriptNames.SetVariable(entry);
    }

    // The door and container run level 0, the runner the area's slot.
    objects[0]->SetScript(0, ReadScript(r, ids));
    objects[1]->SetScript(0, ReadScript(r, ids));
    delete runner->m_scripts[CScriptRunner::kAreaScriptSlot];
    runner->m_scripts[CScriptRunner::kAreaScriptSlot] = ReadScript(r, ids);
    // The trigger-less slot is evaluated against no triggers at all.
    if (mode & 2) runner->m_scripts[CScriptRunner::kAchievementSlot] = ReadScript(r, ids);
    queue.m_held.clear();  // the script notices

    // Records: a head byte, then the trigger. The head names the object
    // (bits 0-1; 3: all of them), the updates to run first (bits 2-3),
    // whether the object is asked for a pass at its next update, as the
    // other machines ask (bit 6), and whether the trigger is drawn from the
    // status ids (bit 7).
    int update = 0;
    const auto step = [&] {
      for (CScriptedObject* o : objects) o->AIUpdate();
      for (CScriptedObject* o : objects)
        if (!KnownStatus(o->m_nActionStatus)) __builtin_trap();
      queue.RunHeld();
      ++g_game->m_worldTimer.m_gameTime;
      ++update;
    };
    while (update < kUpdates) {
      if (r.Empty()) {
        step();
        continue;
      }
      const uint8_t head = r.U8();
      for (int wait = (head >> 2) & 3; wait > 0 && update < kUpdates; --wait) step();
      const CScriptTrigger t = ReadTrigger(r, ids, (head & 0x80) != 0);
      for (int i = 0; i < kObjects; ++i) {
        if ((head & 3) != 3 && (head & 3) != i) continue;
        objects[i]->AddTrigger(t);
        if (head & 0x40) objects[i]->m_bPassRequested = 1;
      }
    }
    g_game->m_gameAreas[0] = nullptr;
  }
  queue.m_held.clear();
  CObjectRegistry::ResetStatics();
  return 0;
}
