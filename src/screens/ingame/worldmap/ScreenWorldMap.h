// The world map screen: the game's world map drawn with its areas and the party marker, scrolled by dragging, and travel between its areas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/screen/KeyBindings.h"
#include "render/font/CVidFont.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidMosaic.h"
#include "screens/Engine.h"

class CMerGame;
class CWorldMapData;

// Shows "WORLD_MAP" over the game. Mode 0 views the map with the world
// running behind it and leaves to the area map; mode 1 is travel, opened
// by an exit that leads to the world map, with the world standing still,
// and leaves to the world screen. The map, its areas and links are the
// game object's world map (map 0); the party's place on it is the game
// object's too. The screen keeps only what it shows: the scroll, the
// per-area rectangles in map pixels, the hover and the selection.
class CScreenWorldMap : public CVortanEngine {
 public:
  static constexpr int32_t kViewWidth = 1000;
  static constexpr int32_t kViewHeight = 564;
  // Ticks per link time unit and per hour of game time.
  static constexpr int32_t kLinkUnitTicks = 18000;
  static constexpr int32_t kHourTicks = 4500;
  // The engine strings of the labels, the encounter line and the arrival.
  static constexpr uint32_t kStrTravelTime = 0xF004FD;
  static constexpr uint32_t kStrNoRoute = 0xF004FE;
  static constexpr uint32_t kStrEncounter = 0xF004C5;
  static constexpr uint32_t kStrTravelling = 0xF001F5;

  CScreenWorldMap();
  ~CScreenWorldMap() override;

  // ---- virtual operations ----
  int32_t GetScreenMode() override { return m_nMode; }               // 12
  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  void ResetGameState() override;                                    // 8
  void SetCtrlKeyState(bool on) override { m_bCtrl = on ? 1 : 0; }   // 14
  bool GetCtrlKeyState() override { return m_bCtrl != 0; }           // 15
  void SetShiftKeyState(bool on) override { m_nShift = on ? 1 : 0; } // 17
  int16_t GetKeyCount() override { return kScreenKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void OnKeyUp(int32_t key) override;                                // 45
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53

  // ---- opening and leaving ----
  virtual void StartWorldMap(int32_t mode, int32_t direction, int32_t travelAllowed);
  virtual void StopWorldMap(int32_t noMessage);
  virtual void OnCancelButtonClick();
  // A new session forgets the client's pending request.
  virtual void ClearSessionState();
  uint32_t m_nSessionClears = 0;

  // ---- the map item ----
  // 0 when the map has no areas (nothing drawn), else 1.
  virtual bool DrawWorldMap(const CRect& rect);
  virtual void OnMapMouseDown(int32_t x, int32_t y);
  // `held`: the left button is down; a release comes with it up.
  virtual void OnMapMouseMove(int32_t x, int32_t y, bool held);
  void OnMapMouseMove(int32_t x, int32_t y) { OnMapMouseMove(x, y, m_bMouseDown != 0); }
  virtual void CenterMarker();
  void SetScrollPosition(int32_t x, int32_t y);
  // The area under a point of the map item, -1 for none.
  int32_t HitTest(const CPoint& itemPoint) const;
  // Where the party marker stands, in map pixels.
  CPoint GetMarkerPosition();
  // The palette lent to the area icons, a gradient from `color` toward gold
  // (or white when the map's flag bit 0 is set).
  void SetIconTint(uint32_t color, bool towardGold);
  // The icon frame a hovered area cycles through.
  uint16_t HoverFrame(uint16_t frameCount) const;
  bool InTravelSelection() const;

  // ---- travel ----
  // Ticks from the party's map position to that area, -1 when no route.
  int32_t GetTravelTime(int32_t area);
  virtual void TravelToSelected();
  void TravelToArea(int32_t area);
  void ExecuteTravel(const CString& area, const CString& entry, int32_t direction, int32_t encounter, uint32_t ticks);
  // A talk-table line in the world screen's message window, its sound
  // played once on the channel.
  static void ShowTextWithSound(uint32_t strref, int32_t channel);
  // The arrival direction of a link's edge flags (10: none).
  static int32_t ArrivalDirection(uint32_t edgeFlags);
  // Whether the travel override names that area (empty: any override).
  static bool IsTravelOverride(const CMerGame& game, const CString& area);

  // The travel-time label's line under an area's name.
  std::string AreaLabel(int32_t area);
  // The start of a route: the start area (or -1), the ticks already counted,
  // and the links a route from there skips.
  struct RouteStart {
    int32_t area = -1;
    int32_t ticks = 0;
    int32_t currentLink = -1;
    int32_t backLink = -1;
  };
  RouteStart GetRouteStart(int32_t destination);

  int32_t m_nMode = -1;
  CPoint m_ptScroll;
  CPoint m_sizeView{kViewWidth, kViewHeight};
  CVidMosaic m_mosMap;
  CVidCell m_cellAreas;
  CVidCell m_cellMarker;
  CVidFont m_fontLabel;
  uint8_t m_aIconPalette[256 * 4] = {};
  uint32_t m_nIconTint = 0xFFFFFFFFu;
  int32_t m_nHoverArea = -1;
  int32_t m_nSelectedArea = -1;
  int32_t m_bSelectedHasRoute = 0;
  int32_t m_bSelectionValid = 0;
  CPoint m_ptMouseDown;
  CPoint m_ptScrollAtMouseDown;
  int32_t m_bMouseDown = 0;
  int32_t m_bDragging = 0;
  int32_t m_nTravelDirection = 8;
  int32_t m_nCurrentLink = -1;
  CResRef m_rCurrentArea;
  std::vector<CRect> m_aAreaHitRects;
  std::vector<CRect> m_aAreaIconRects;
  uint8_t m_bTravelAllowed = 0;
  uint8_t m_bTravelRequested = 0;
  int32_t m_bDropShadow = 1;
  std::optional<std::vector<uint32_t>> m_pRoute;
  int32_t m_nTravelLeaderId = -1;
  // The label colour of areas neither visited nor reachable.
  static uint32_t s_nTextColor;

 private:
  CWorldMapData* Map() const;
  void BuildAreaRects();
  // Fatigue of the members controlled here and, but on a client, the clock.
  void PassTravelTime(CMerGame& game, uint32_t ticks);
  CPoint PictureSize();
  int32_t Frame(int32_t area) const;

  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
  int32_t m_nShift = 0;
  uint8_t m_bCtrl = 0;
};
