// The recording ambient world, the process's world and the schedule helpers.
#include "area/objects/AmbientWorld.h"

#include "area/GameArea.h"

namespace {
CRecordingAmbientWorld g_recordingWorld;
IAmbientWorld* g_world = nullptr;
}  // namespace

IAmbientWorld& GetAmbientWorld() { return g_world != nullptr ? *g_world : g_recordingWorld; }
void SetAmbientWorld(IAmbientWorld* world) { g_world = world; }

bool CRecordingAmbientWorld::GetOption(AmbientOption option) const {
  switch (option) {
    case AmbientOption::kLowMemSounds1: return lowMemSounds1;
    case AmbientOption::kLowMemSounds2: return lowMemSounds2;
    case AmbientOption::kDisablePlacedSoundsDuringCombat: return disablePlacedSoundsDuringCombat;
    case AmbientOption::kLowEndMachine2: return lowEndMachine2;
    case AmbientOption::kDisableStaticsDuringCombat: return disableStaticsDuringCombat;
    case AmbientOption::kGreyscaleOnPause: return greyscaleOnPause;
  }
  return false;
}

void CRecordingAmbientWorld::SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) {
  variables.emplace_back(name, value);
  if (area == nullptr || name.empty()) return;
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = value;
  // The object's name goes into the area's script names, not its saved
  // variables: an object ID saved with the area would name nothing later.
  area->m_scriptNames.SetVariable(v);
}

uint32_t AmbientHourOfTime(uint32_t gameTime) { return uint32_t((uint64_t(gameTime) + 2250) % 108000 / 4500); }

uint32_t RotateSchedule(uint32_t s) { return (s << 1) | ((s >> 23) & 1); }
