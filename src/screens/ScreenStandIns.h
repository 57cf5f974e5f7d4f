// The screens the application creates that the framework reaches only as screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "screens/Engine.h"
#include "framework/core/Geometry.h"
#include "screens/ScreenOptions.h"

// Each of these is a screen of its own in the finished game; until the
// in-game and front-end screens land they are plain screens, so the
// application can create and register every one in its fixed order.
class CWbmResource;

// The movie screen. Its subtitle callback draws the subtitle of a movie's
// current time into a rectangle; until subtitles are drawn the calls are
// kept (the last one's name, frame count and rectangle).
class CVortanProjector : public CVortanEngine {
 public:
  virtual void DrawSubtitles(CWbmResource* movie, const char* name, int32_t readyFrames, const CRect& rect) {
    (void)movie;
    ++m_nSubtitleDraws;
    m_lastSubtitleName = name ? name : "";
    m_lastSubtitleFrames = readyFrames;
    m_lastSubtitleRect = rect;
  }
  // The stand-in keeps each movie it is asked for, as a resource name
  // (upper-cased, at most 8 characters); the movie player plays them.
  virtual void PlayMovie(const char* movie) { m_playedMovies.push_back(CResRef(movie).ToString().GetString()); }
  std::vector<std::string> m_playedMovies;
  uint32_t m_nSubtitleDraws = 0;
  std::string m_lastSubtitleName;
  int32_t m_lastSubtitleFrames = 0;
  CRect m_lastSubtitleRect;
};
class CScreenSplash : public CVortanEngine {};
class CScreenCharacter : public CVortanEngine {};
// Character creation: the object id of the creature being built (-1 none),
// the creature the menus' character pictures show while it is active.
class CScreenCreateChar : public CVortanEngine {
 public:
  int32_t m_nSpriteId = -1;
};
class CScreenCreateParty : public CVortanEngine {};
class CScreenJournal : public CVortanEngine {};
// The load screen: its list of saves and the first one shown. The stand-in
// keeps the count its list is given (the save folders' scan fills it).
class CScreenLoad : public CVortanEngine {
 public:
  virtual void RefreshGameSlots() { ++m_nRefreshes; }
  int32_t m_nGameSlots = 0;
  int32_t m_nFirstShownSlot = 0;
  uint32_t m_nRefreshes = 0;
};
// The area map. Its menu item draws the map into a rectangle; with no map
// yet the calls are kept.
class CScreenMap : public CVortanEngine {
 public:
  virtual void DrawAreaMap(const CRect& rect) {
    ++m_nMapDraws;
    m_lastMapRect = rect;
  }
  uint32_t m_nMapDraws = 0;
  CRect m_lastMapRect;
  // The map of an area becomes the one shown (the area's name is kept
  // until the map itself is drawn).
  virtual void LoadAreaMap(const char* areaName) {
    ++m_nMapLoads;
    m_loadedMapArea = areaName != nullptr ? areaName : "";
  }
  uint32_t m_nMapLoads = 0;
  std::string m_loadedMapArea;
  // Set while an effect waits for the player to pick a point of the map;
  // the object, value and flag it picks for.
  uint8_t m_bWaitingForMapTarget = 0;
  int32_t m_nMapTargetObject = -1;
  uint32_t m_nMapTargetValue = 0;
  uint8_t m_nMapTargetFlag = 0;
  // The party slots (bit n: slot n) whose map markers are to be redrawn.
  uint32_t m_nPartyMarkerRefresh = 0;
};
class CScreenPriestSpell : public CVortanEngine {};
class CScreenSave : public CVortanEngine {};
// The start screen: its menu "START" is pushed while it is active and popped
// (after the menu focus is cleared) when it is left.
class CScreenStart : public CVortanEngine {
 public:
  void OnActivate() override;
  void OnDeactivate() override;
};
class CScreenWizSpell : public CVortanEngine {};
class CScreenStore : public CVortanEngine {};
class CScreenChapter : public CVortanEngine {};
class CScreenMovies : public CVortanEngine {};

// The world map. It keeps which areas the session's players travel to; a
// new session notice forgets that.
class CScreenWorldMap : public CVortanEngine {
 public:
  virtual void ClearSessionState() { ++m_nSessionClears; }
  uint32_t m_nSessionClears = 0;
  // The world map drawn into a menu item's rectangle (kept until it exists).
  virtual void DrawWorldMap(const CRect& rect) {
    ++m_nMapDraws;
    m_lastMapRect = rect;
  }
  uint32_t m_nMapDraws = 0;
  CRect m_lastMapRect;
};
