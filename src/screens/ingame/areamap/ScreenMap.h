// The area map screen: an area's map picture with its fog, the party's markers and the view, the destination choice and the user's map notes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/Geometry.h"
#include "framework/screen/KeyBindings.h"
#include "render/image/CVidMosaic.h"
#include "screens/Engine.h"

class CGameArea;

// Shows "AREA_MAP" over the running world while the world view zooms out to
// fit the area. The menu's "map" item asks DrawAreaMap for the picture, the
// unexplored cells, the party's markers and the main view's frame; the
// player scrolls and re-centres the world view from here, writes notes on
// the shown area's note list, and, while an area object waits for one,
// picks the point the object's reveal goes to. The world keeps running
// behind it unless the game option "Pausing Map" is on.
class CScreenMap : public CVortanEngine {
 public:
  // Keyboard scroll directions; kNoScroll while no arrow is held.
  static constexpr int32_t kNoScroll = 8;
  static constexpr int32_t kMarkerSlots = 6;
  static constexpr uint32_t kDrawFlags = 0x20000;  // the picture blends with its tint

  struct Marker {
    int32_t x = -1, y = -1, id = -1;
  };

  CScreenMap();

  void OnActivate() override;                                          // 4
  void OnDeactivate() override;                                        // 5
  void ResetGameState() override;                                      // 8
  bool SendEventToMenus(const SDL_Event& event, bool flag) override;   // 11
  bool WantsCtrlKey() override { return true; }                        // 13
  void SetCtrlKeyState(bool on) override { m_nCtrl = on ? 1 : 0; }     // 14
  bool GetCtrlKeyState() override { return m_nCtrl != 0; }             // 15
  bool WantsShiftKey() override { return true; }                       // 16
  void SetShiftKeyState(bool on) override { m_nShift = on ? 1 : 0; }   // 17
  bool GetShiftKeyState() override { return m_nShift != 0; }           // 18
  bool WantsAltKey() override { return true; }                         // 19
  bool WantsCapsLock() override { return true; }                       // 21
  void SetCapsLockState(int32_t capsBit) override { m_nCapsLock = capsBit; }  // 22
  bool GetCapsLockState() override { return m_nCapsLock != 0; }        // 23
  bool WantsLeftButton() override { return true; }                     // 27
  void OnLeftButtonDoubleClick(int32_t x, int32_t y) override;         // 28
  void OnLeftButtonDown(int32_t x, int32_t y) override;                // 29
  void OnLeftButtonUp(int32_t x, int32_t y) override;                  // 30
  bool WantsRightButton() override { return true; }                    // 35
  void OnRightButtonDown(int32_t x, int32_t y) override;               // 37
  bool WantsMouseWheel() override { return true; }                     // 39
  void OnMouseWheel(int32_t direction, int32_t count, int32_t amount, int32_t flag) override;  // 40
  int16_t GetKeyCount() override { return kScreenKeymapSize; }         // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }           // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }    // 43
  void OnKeyDown(int32_t count) override;                              // 44
  void OnKeyUp(int32_t count) override;                                // 45
  void UpdateLogic() override;                                         // 52
  void Draw() override;                                                // 53
  void OnPortraitLClick(int16_t slot) override;                        // 60
  // Centres the view on the party member with that joining index.
  void Hook61(int32_t index) override;                                 // 61
  void OnRestButtonClick() override;                                   // 64
  // The destination choice is dropped (another screen took over).
  void OnSwitchAway() override { ClearDestination(); }                 // 70

  // The map item's rectangle: false without a loaded picture.
  virtual bool DrawAreaMap(const CRect& rect);
  // The shown area becomes `area` (null: none).
  void LoadAreaMap(CGameArea* area);
  // The loaded area of that name, as the areas ask for their map by name;
  // an unknown name shows no area.
  virtual void LoadAreaMap(const char* areaName);
  // A world point of the shown area on the picture.
  CPoint MapPointFromWorld(int32_t x, int32_t y);
  // Moves the world view so that the world point under the screen point is
  // at its centre.
  virtual void CenterViewAt(const CPoint& screen);
  void ClearDestination();
  // The shown area while the game still has it loaded; an area unloaded
  // since it was shown is forgotten with its picture and markers.
  CGameArea* ShownArea();
  bool HasDestination() const { return m_nMapTargetObject != -1; }

  // Bound to Lua.
  virtual bool DisplayExploredMap() { return m_bShowExplored != 0; }
  virtual void ToggleDisplayExploredMap() { m_bShowExplored = m_bShowExplored != 0 ? 0 : 1; }
  virtual int32_t GetColorChoice();
  virtual void OnColorChoice(int32_t colour);
  virtual bool IsNoteVisible(int32_t x, int32_t y);
  virtual void OnMapAddNote(int32_t x, int32_t y);
  virtual void OnUserNoteClick(int32_t id, int32_t x, int32_t y);
  virtual void OnUserNoteDeleteButtonClick();
  virtual void OnUserNoteDoneButtonClick();

  uint8_t m_nCtrl = 0;
  int32_t m_nShift = 0;
  int32_t m_nCapsLock = 0;
  int32_t m_nMapScrollDirection = kNoScroll;
  // The pending destination choice: the waiting object (-1 none), the
  // reveal's duration it asked for and whether any point will do.
  int32_t m_nMapTargetObject = -1;
  uint32_t m_nMapTargetValue = 0;
  uint8_t m_nMapTargetFlag = 0;
  // Set while an effect waits for the player to pick a point of the map.
  uint8_t m_bWaitingForMapTarget = 0;
  // Whether the map can show a view to pick from.
  uint8_t m_bViewReady = 1;
  uint8_t m_bShowExplored = 0;
  CVidMosaic m_mosMap;
  std::string m_resMap;
  int32_t m_bMapLoaded = 0;
  uint32_t m_rgbMapTint = 0xFFFFFF;
  CGameArea* m_pArea = nullptr;
  CRect m_rView;
  Marker m_markers[kMarkerSlots];
  int16_t m_nMarkers = 0;
  // Bit n: party slot n's marker is to be refreshed.
  uint32_t m_nPartyMarkerRefresh = 0;
  // The colour chosen while no area is shown (the list keeps it otherwise).
  uint8_t m_nColorChoice = 0;

 private:
  CGameArea* ActivationArea();
  void MoveScroll(int32_t key, bool down);
  bool WorldPointExplored(const CPoint& world) const;
  CPoint ScreenToWorld(const CPoint& screen) const;

  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
};
