// The framework's screen (CWarp) and the timed objects a screen runs at the frame rate's pace.
#pragma once

#include <cstdint>
#include <list>

#include "framework/core/Geometry.h"

union SDL_Event;
class CKeyBinding;
class CVortanEngine;

namespace vortan {

// An object that a screen runs on its own pace: every tick, or every period
// P (in 0.1 ms) measured in frame-rate steps, so timers follow the game's
// frame rate rather than wall time. Fire is its action.
class TimedObject {
 public:
  // Leaves its list, so a screen never runs a destroyed object.
  virtual ~TimedObject();
  virtual void Fire() = 0;

  bool m_bFireEveryTick = false;
  bool m_bAutoRemove = false;
  bool m_bRemoveNow = false;
  // The list that holds the object and its node there; the node is valid
  // only while m_pOwnerList is set.
  std::list<TimedObject*>* m_pOwnerList = nullptr;
  std::list<TimedObject*>::iterator m_node{};
  int32_t m_nPeriod = 0;       // P, 0.1 ms
  int32_t m_nAccumulator = 0;  // A, 0.1 ms
};

}  // namespace vortan

// The framework's screen: a previous-screen link, a list of timed objects
// and the virtual operations through which the framework and the frame step
// drive a screen. Nearly every operation is an empty default; screens
// override what they use. The order of the operations is fixed.
class CWarp {
 public:
  CWarp() = default;
  virtual ~CWarp();                                                    // 0
  CWarp(const CWarp&) = delete;
  CWarp& operator=(const CWarp&) = delete;

  // Hands the rectangle of the software cursor drawn this frame.
  virtual void OnCursorUpdate(const CRect* /*cursorRect*/) {}         // 1
  virtual void Hook2(int32_t, int32_t) {}                              // 2
  virtual void PauseWorld() {}                                         // 3
  virtual void OnActivate() {}                                         // 4
  virtual void OnDeactivate() {}                                       // 5
  virtual void OnShutDown() {}                                         // 6
  virtual void OnStartup() {}                                          // 7
  virtual void ResetGameState() {}                                     // 8
  virtual void ReleaseGameState() {}                                   // 9
  // Has the framework object make the target the active screen; nothing
  // without a target or without a framework object (vortan::ScreenHost).
  virtual void SwitchToEngine(CVortanEngine* target);                  // 10
  // True when a menu took the event (then nothing else sees it).
  virtual bool SendEventToMenus(const SDL_Event& /*event*/, bool /*flag*/) { return false; }  // 11
  virtual int32_t GetScreenMode() { return -1; }                       // 12
  virtual bool WantsCtrlKey() { return false; }                        // 13
  virtual void SetCtrlKeyState(bool) {}                                // 14
  virtual bool GetCtrlKeyState() { return false; }                     // 15
  virtual bool WantsShiftKey() { return false; }                       // 16
  virtual void SetShiftKeyState(bool) {}                               // 17
  virtual bool GetShiftKeyState() { return false; }                    // 18
  virtual bool WantsAltKey() { return false; }                         // 19
  virtual void SetAltKeyState(bool) {}                                 // 20
  virtual bool WantsCapsLock() { return false; }                       // 21
  // The Caps Lock bit of the modifier state (0x2000 or 0).
  virtual void SetCapsLockState(int32_t /*capsBit*/) {}                // 22
  virtual bool GetCapsLockState() { return false; }                    // 23
  virtual int32_t Query24() { return 0; }                              // 24
  virtual bool WantsMouseMove() { return false; }                      // 25
  virtual void OnMouseMove(int32_t /*x*/, int32_t /*y*/) {}            // 26
  virtual bool WantsLeftButton() { return false; }                     // 27
  virtual void OnLeftButtonDoubleClick(int32_t, int32_t) {}            // 28
  virtual void OnLeftButtonDown(int32_t, int32_t) {}                   // 29
  virtual void OnLeftButtonUp(int32_t, int32_t) {}                     // 30
  virtual bool WantsMiddleButton() { return false; }                   // 31
  virtual void OnMiddleButtonDoubleClick(int32_t, int32_t) {}          // 32
  virtual void OnMiddleButtonDown(int32_t, int32_t) {}                 // 33
  virtual void OnMiddleButtonUp(int32_t, int32_t) {}                   // 34
  virtual bool WantsRightButton() { return false; }                    // 35
  virtual void OnRightButtonDoubleClick(int32_t, int32_t) {}           // 36
  virtual void OnRightButtonDown(int32_t, int32_t) {}                  // 37
  virtual void OnRightButtonUp(int32_t, int32_t) {}                    // 38
  virtual bool WantsMouseWheel() { return false; }                     // 39
  // direction 1 up, 0 down; then count, amount and a flag.
  virtual void OnMouseWheel(int32_t /*direction*/, int32_t /*count*/, int32_t /*amount*/, int32_t /*flag*/) {}  // 40
  virtual int16_t GetKeyCount() { return 0; }                          // 41
  virtual CKeyBinding* GetKeyTable() { return nullptr; }               // 42
  // Room for at least GetKeyCount key codes.
  virtual int32_t* GetPressedKeyBuffer() { return nullptr; }           // 43
  virtual void OnKeyDown(int32_t /*count*/) {}                         // 44
  virtual void OnKeyUp(int32_t /*count*/) {}                           // 45
  virtual void OnTextInput(const char* /*utf8*/) {}                    // 46
  virtual void OnWindowResized(int32_t /*width*/, int32_t /*height*/) {}  // 47
  virtual void ReleaseResources() {}                                   // 48
  virtual void Hook49(int32_t) {}                                      // 49
  virtual void Hook50() {}                                             // 50
  virtual void OnWindowExposed() {}                                    // 51
  virtual void UpdateLogic() {}                                        // 52
  virtual void Draw() {}                                               // 53
  virtual void PreUpdateLogic() { TickTimers(); }                      // 54
  virtual void DrawMenus() {}                                          // 55

  // Runs the timed objects once (one logic tick), in list order.
  void TickTimers();
  // Appends a timed object (not owned) and records the list and node in it.
  void AddTimedObject(vortan::TimedObject* object);
  void RemoveTimedObject(vortan::TimedObject* object);

  CVortanEngine* m_pPreviousEngine = nullptr;  // set by SelectEngine
  std::list<vortan::TimedObject*> m_timedObjects;
};
