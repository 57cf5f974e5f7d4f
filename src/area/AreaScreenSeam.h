// What the area's update asks of the screens (cursor, labels) and of its script runner, with stand-ins.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

// The screens' side of the area update: the states it reads (modal menu,
// dragged portrait, active screen, held key, action bar, label lock) and the
// cursor, formation preview and labels it asks for. The in-game screens
// implement this; until then the area uses this class itself, whose states
// are plain fields (the world screen active, nothing held or modal) and
// which records what it was asked to show.
class CAreaScreenSeam {
 public:
  virtual ~CAreaScreenSeam() = default;
  virtual bool IsTopMenuModal() const { return m_bTopMenuModal; }
  // The Lua global `draggedPortrait`.
  virtual bool IsPortraitDragged() const { return m_bPortraitDragged; }
  virtual bool IsWorldScreenActive() const { return m_bWorldScreenActive; }
  virtual bool IsStoreScreenActive() const { return m_bStoreScreenActive; }
  // Only the chapter text screen and the movie player answer true.
  virtual bool IsChapterOrMovieScreen() const { return m_bChapterOrMovie; }
  virtual bool GetHeldKeyState() const { return m_bHeldKey; }
  virtual int32_t GetActionBarState() const { return m_nActionBarState; }
  virtual bool IsLastWorldStep() const { return m_bLastWorldStep; }
  virtual bool IsTouchDevice() const { return m_bTouch; }
  virtual uint8_t GetLabelLock() const { return m_nLabelLock; }
  virtual uint8_t GetCursorRequestLock() const { return m_nCursorRequestLock; }
  virtual int32_t GetCursorFrame() const { return m_nCursorFrame; }
  virtual int32_t GetCustomCursor() const { return m_nCustomCursor; }

  virtual void SetCursor(int32_t kind, int32_t frame) {
    m_nCursor = kind;
    m_nShownFrame = frame;
    m_bDimmed = false;
    ++m_nCursorSets;
  }
  virtual void SetCustomCursor(int32_t cell) {
    m_nCursor = 102;
    m_nShownFrame = cell;
    ++m_nCursorSets;
  }
  virtual void SetDimmed(bool on) { m_bDimmed = on; }
  virtual void PreviewFormation(const CPoint& at, const CPoint& facing) {
    m_previewAt = at;
    m_previewFacing = facing;
    m_bPreview = true;
  }
  virtual void ClearFormationPreview() { m_bPreview = false; }
  // The game object's labels of the creatures in view, and the world
  // screen's label state.
  virtual void ShowCreatureLabels(int32_t arg) { m_nLabelsShown += arg ? 1 : 0; }
  virtual void SetLabelState(int32_t state) { m_nLabelState = state; }

  bool m_bTopMenuModal = false;
  bool m_bPortraitDragged = false;
  bool m_bWorldScreenActive = true;
  bool m_bStoreScreenActive = false;
  bool m_bChapterOrMovie = false;
  bool m_bHeldKey = false;
  int32_t m_nActionBarState = 0;
  bool m_bLastWorldStep = true;
  bool m_bTouch = false;
  uint8_t m_nLabelLock = 0;
  uint8_t m_nCursorRequestLock = 0;
  int32_t m_nCursorFrame = -1;
  int32_t m_nCustomCursor = 0;

  int32_t m_nCursor = -1;  // the last cursor shown (-1 none yet)
  int32_t m_nShownFrame = -1;
  bool m_bDimmed = false;
  uint32_t m_nCursorSets = 0;
  bool m_bPreview = false;
  CPoint m_previewAt{-1, -1};
  CPoint m_previewFacing{-1, -1};
  uint32_t m_nLabelsShown = 0;
  int32_t m_nLabelState = 0;
};

// The screens' side every area is given as it is built: the world screen
// installs its own (not owned by the areas; null leaves each area the plain
// class above).
inline CAreaScreenSeam*& AreaScreenSeamSlot() {
  static CAreaScreenSeam* screens = nullptr;
  return screens;
}
inline void SetAreaScreenSeam(CAreaScreenSeam* screens) { AreaScreenSeamSlot() = screens; }

// The area script runner as the update calls it: an object that runs its
// scripts. Scripted objects implement this; an area whose runner does not
// is simply not scripted this frame.
class IAreaScriptRunner {
 public:
  virtual ~IAreaScriptRunner() = default;
  virtual void AIUpdate() = 0;
  // The area script's resource name, which the area file keeps.
  virtual CResRef GetScriptResRef() const { return CResRef(); }
};

// An area's spawn set (built from its spawn INI): the update runs its timed
// events each frame.
#include "area/spawning/AreaSpawnSet.h"  // CAreaSpawnSet
