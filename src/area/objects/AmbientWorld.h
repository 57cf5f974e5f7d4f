// IAmbientWorld: what ambient sounds and static animations ask of the game around them, and a recording null form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CGameArea;
class IAnimationViewport;

// The game options these objects honour. Their storage belongs to the game
// options; until those carry them the world answers them.
enum class AmbientOption : uint8_t {
  kLowMemSounds1,                    // "Low Mem Sounds 1"
  kLowMemSounds2,                    // "Low Mem Sounds 2"
  kDisablePlacedSoundsDuringCombat,  // "Disable Placed Sounds During Combat"
  kLowEndMachine2,                   // "Low End Machine 2"
  kDisableStaticsDuringCombat,       // "Disable Statics During Combat"
  kGreyscaleOnPause,                 // "Greyscale On Pause"
};

// One sound an ambient object started: looping or periodic.
struct AmbientPlay {
  int32_t objectId = -1;
  std::string resource;  // empty when the options dropped the name
  int32_t channel = 0;
  bool positional = false;
  int32_t x = 0, y = 0;
  int32_t range = 0;
  int32_t volume = 0;
  bool looping = false;
};

// A movie or image a static animation drew into a rectangle of the view.
struct AmbientPicture {
  std::string kind;  // "wbm" or "pvrz"
  std::string resource;
  CRect rect;        // world rectangle
  bool grey = false;
  int32_t blendMode = 0;
};

// The services ambient sounds and static animations use: game time, the
// options and performance state, time stop and pause, the area's combat
// count, explored cells and visible rectangle, the area variable of a name,
// the viewport's blits and the area light. The game's services implement
// it; until they do, the recording world below stands in.
class IAmbientWorld {
 public:
  virtual ~IAmbientWorld() = default;
  virtual uint32_t GetGameTime() const = 0;
  virtual bool GetOption(AmbientOption option) const = 0;
  // The game's automatic very-low-performance state.
  virtual bool IsVeryLowPerformance() const = 0;
  virtual bool IsPaused() const = 0;
  virtual bool IsTimeStopActive() const = 0;
  // The object that still acts while time stands still (-1: none).
  virtual int32_t GetTimeStopActor() const = 0;
  virtual int32_t GetCombatCount(CGameArea* area) const = 0;
  // Whether the vision-map cell (32 x 32 pixels) has been explored.
  virtual bool IsExplored(CGameArea* area, int32_t cellX, int32_t cellY) const = 0;
  // The part of the area the view shows, in world pixels.
  virtual CRect GetVisibleRect(CGameArea* area) const = 0;
  // The area light's colour at a world point (0xBBGGRR).
  virtual uint32_t GetAreaLight(CGameArea* area, const CPoint& point) const = 0;
  // Null: nothing is drawn.
  virtual IAnimationViewport* GetViewport(CGameArea* area) = 0;
  virtual void SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) = 0;
  // Every sound start, for the demo and the tests (the sound itself plays
  // through the mixer as well).
  virtual void NoteSound(const AmbientPlay& play) = 0;
  // A looping sound that stopped (its schedule ended or it was switched off).
  virtual void NoteSoundStopped(int32_t objectId, const std::string& resource) { (void)objectId, (void)resource; }
  virtual void NotePicture(const AmbientPicture& picture) = 0;
};

// Answers from its public fields and keeps every sound, picture and area
// variable it is handed. The area variable also goes into the area's own
// variables when an area is given.
class CRecordingAmbientWorld : public IAmbientWorld {
 public:
  uint32_t GetGameTime() const override { return gameTime; }
  bool GetOption(AmbientOption option) const override;
  bool IsVeryLowPerformance() const override { return veryLowPerformance; }
  bool IsPaused() const override { return paused; }
  bool IsTimeStopActive() const override { return timeStop; }
  int32_t GetTimeStopActor() const override { return timeStopActor; }
  int32_t GetCombatCount(CGameArea*) const override { return combatCount; }
  bool IsExplored(CGameArea*, int32_t, int32_t) const override { return explored; }
  CRect GetVisibleRect(CGameArea*) const override { return visible; }
  uint32_t GetAreaLight(CGameArea*, const CPoint&) const override { return areaLight; }
  IAnimationViewport* GetViewport(CGameArea*) override { return viewport; }
  void SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) override;
  void NoteSound(const AmbientPlay& play) override { sounds.push_back(play); }
  void NoteSoundStopped(int32_t objectId, const std::string&) override { stopped.push_back(objectId); }
  void NotePicture(const AmbientPicture& picture) override { pictures.push_back(picture); }

  uint32_t gameTime = 0;
  bool lowMemSounds1 = false, lowMemSounds2 = false, disablePlacedSoundsDuringCombat = false;
  bool lowEndMachine2 = false, disableStaticsDuringCombat = false, greyscaleOnPause = false;
  bool veryLowPerformance = false, paused = false, timeStop = false;
  int32_t timeStopActor = -1;
  int32_t combatCount = 0;
  bool explored = true;
  CRect visible{0, 0, 1 << 20, 1 << 20};
  uint32_t areaLight = 0xFFFFFF;
  IAnimationViewport* viewport = nullptr;
  std::vector<std::pair<std::string, int32_t>> variables;
  std::vector<AmbientPlay> sounds;
  std::vector<int32_t> stopped;  // object IDs of the looping sounds that stopped
  std::vector<AmbientPicture> pictures;
};

// The process's world (a recording one until the game installs its own).
IAmbientWorld& GetAmbientWorld();
// Null puts the recording one back.
void SetAmbientWorld(IAmbientWorld* world);

// Game hours: ((time + 2250) mod 108000) div 4500.
uint32_t AmbientHourOfTime(uint32_t gameTime);
// A file schedule rotated left by one over its 24 bits (bit 23 to bit 0;
// bits above 23 are kept shifted), so that bit h answers for hour h.
uint32_t RotateSchedule(uint32_t fileSchedule);
