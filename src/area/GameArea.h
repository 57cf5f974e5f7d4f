// CGameArea: one loaded area of the game world, its object layers, per-frame update, line walks and queries.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>

#include "area/AreaDrawSeam.h"
#include "area/AreaMaps.h"
#include "area/AreaObject.h"
#include "area/AreaScreenSeam.h"
#include "area/AreaSetUp.h"
#include "area/MapNotes.h"
#include "area/ViewportSeam.h"
#include "audio/Sound.h"
#include "framework/core/CIniFile.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"
#include "game/GameVariables.h"
#include "render/image/CVidBitmap.h"

class CWedDoorTileState;

class CMerGame;
class CSoundMixer;
class CCircleLayer;
using CCreatureOverlayRenderer = CCircleLayer;
class CGameContainer;
class CActiveEffect;
class C2DATable;
class CIdsList;
class CNetMessageQueue;
struct CVisionReveal;

// A list of object IDs (the layers, their queues and the other ID lists).
using CObjectIdList = vortan::detail::ListCore<int32_t>;

// One area in memory. The game object keeps up to twelve. Every object on
// the area is named by its object ID, never by pointer, in all its lists,
// and resolved on each use. The ambience calls stay virtual so that the
// world timer's tests can watch them.
class CGameArea {
 public:
  static constexpr int kLayers = 4;
  static constexpr int32_t kDefaultSightRange = 448;
  // Terrain costs of values 0..15 where a caller passes no table.
  static const uint8_t kDefaultTerrainTable[16];

  explicit CGameArea(uint8_t slot = 0);
  virtual ~CGameArea();
  CGameArea(const CGameArea&) = delete;
  CGameArea& operator=(const CGameArea&) = delete;

  // Starts the day (or night) ambient sound at its full volume and stops
  // the other (AreaSongs.cpp).
  virtual void PlayDayAmbient();
  virtual void PlayNightAmbient();
  // Crossfades the day and night ambients: level 0..255 is the day's share
  // at dawn (rising) and at dusk (falling); level 128 switches the song.
  virtual void FadeAmbientAtDawn(uint8_t level, int32_t flag);
  virtual void FadeAmbientAtDusk(uint8_t level, int32_t flag);

  // --- Songs and ambience (AreaSongs.cpp).
  static constexpr int16_t kSongByTimeOfDay = 256;
  static constexpr uint32_t kTicksPerDay = 108000;
  static constexpr size_t kDayAmbientName = 0x30;
  static constexpr size_t kDayAmbientVolume = 0x38;
  static constexpr size_t kNightAmbientName = 0x44;
  static constexpr size_t kNightAmbientVolume = 0x4C;
  // The song number of a type (0..9, or 256 for the time of day's); -1 for
  // none, -2 for "day or night song" asked at dawn or dusk.
  int32_t GetSongForType(int16_t type) const;
  // Stores the song number of a type 0..9; other types are ignored.
  void SetSongForType(uint8_t type, int32_t song);
  // Switches the song type (battle music above all) and, on the visible
  // area, starts its song.
  void SetSong(uint16_t type, int32_t mode, int32_t notify);
  // The weather's sound level (percent) scales both ambient sounds.
  void SetWeatherSoundLevel(uint8_t level);
  void SetAmbientVolumePercent(uint8_t level) { SetWeatherSoundLevel(level); }
  // Places the sound listener at the view's centre, or at (-1, -1) when
  // nothing explored lies on the centre's row and column.
  void UpdateListenerPosition();

  // --- Members, construction and overlays.
  void AddToCreatureOverlays(int32_t id);
  void RemoveFromCreatureOverlays(int32_t id);
  void AddToCircleLayers(int32_t id) { AddToCreatureOverlays(id); }
  void RemoveFromCircleLayers(int32_t id) { RemoveFromCreatureOverlays(id); }
  // Creates the two overlay renderers at the tails of layers 1 and 2 (the
  // set-up does this; tests too).
  void CreateOverlayRenderers();
  // Sizes the search map, vision map and visited buffer for an area of
  // that many pixels.
  void SetAreaSize(int32_t width, int32_t height);
  // The visited mark of the pair of cells holding the point (high nibble of
  // the byte). A point outside the area answers 0 and touches nothing.
  uint8_t MarkCellVisited(const CPoint& p);
  uint8_t ClearCellVisited(const CPoint& p);
  uint8_t IsCellVisited(const CPoint& p) const;
  uint8_t MarkLyingCreature(const CPoint& p) { return MarkCellVisited(p); }
  uint8_t UnmarkLyingCreature(const CPoint& p) { return ClearCellVisited(p); }

  // --- Set-up from the area file (AreaSetUp.cpp). 1 when the area is
  // loaded; 0 for an image that is not valid (nothing is created; the log
  // names the area and the section), a missing light map or tile layout, or
  // no visited buffer or overlay renderer.
  uint8_t SetUpFromResource(const uint8_t* image, uint32_t size, uint8_t progress);
  // Its progress steps go through AddLoadProgress.
  // The tile layout the area shows, with the viewport's mode word, tint and
  // lighting mode; false when the layout resource does not exist.
  bool SetTileSet(const CResRef& layout, uint16_t modeWord, uint32_t tint, uint8_t lightingMode);

  // --- Layers and the per-frame update.
  void AddObject(int32_t id, uint8_t kind);
  void RemoveObject(POSITION pos, uint8_t kind, int32_t id);
  void SortObjectsByY();
  // The world update's call: the application's frame counter and the
  // world timer's running flag.
  void Update();
  void Update(uint32_t frameCounter, bool timeRunning);
  // The area stops (or starts) being the one shown: input state, the
  // mixer's active area and the scroll hold.
  void OnDeactivate();
  void OnActivate();
  // Drops the timed vision reveals whose time has passed; true when any went.
  bool ExpireVisionReveals();
  // Every timed reveal the object made leaves, its bits cleared; true when
  // one did.
  bool RemoveVisionObserver(CAreaObject* object);
  // The reveals `leaves` picks clear their bits and go; the rest light
  // theirs again (AreaServices.cpp).
  bool DropVisionReveals(const std::function<bool(const CVisionReveal&)>& leaves);
  // The game's cursor requests the update reads: 4 lets the area choose,
  // 101 is a hint shown until the hovered object changes.
  static constexpr uint8_t kCursorNormal = 4;
  static constexpr uint8_t kCursorHoverHint = 101;
  static constexpr size_t kRevealExpiryOffset = 12;  // u32 game time in a 32-byte reveal record

  // --- Area-wide operations.
  // Posts a copy of the effect for every object of layer 0 that passes the
  // filters onto the queue (the application's when none is given).
  void ApplyEffectToObjects(const CActiveEffect& effect, uint8_t skipParty, uint8_t bySpecific, uint8_t specific,
                            int32_t leaveOut, CNetMessageQueue* queue = nullptr);
  // Removes every projectile, visual effect and area burst of layers 0
  // and 1 whose projectile number ("%d") stands anywhere in the table: the
  // named 2DA (empty when it does not exist), or the rule table "ClearAir"
  // without a name.
  void ClearAir(const CResRef& table);
  void ClearAir(const C2DATable& table);
  void RemoveListedVisuals(const CResRef& table) { ClearAir(table); }
  // Moves the items of this area's non-empty ground piles to the named
  // area: at their own places with the point (0, 0), else shifted so that
  // each stands at the point; into the container found there or a new one.
  // An area not loaded gets them through the game's area entrants.
  void MoveGroundPilesToArea(const CString& area, const CPoint& point);
  // The ground piles of the named loaded area come to the point of this
  // area.
  void GatherGroundPiles(const CString& area, const CPoint& point);
  // Sends creatures controlled here on their way to other areas: those
  // whose action travels or moves them there, the game's followers after
  // the leader, and chasers after a target standing in another area. The
  // chase actions are the rules' IDS list "CHASE" unless one is given.
  void MoveFollowersAcrossAreas(const CIdsList* chase = nullptr);
  // The world update's name for it on an area the party has left.
  void CompletePendingTravel() { MoveFollowersAcrossAreas(); }
  // Lets every object controlled here catch up on a jump of game time.
  void AdvanceObjectsTime(uint32_t ticks);
  // Empties the four layers (their objects leave the area; containers and
  // spawn points leave the registry too), the maps and the visited buffer,
  // the entrances, and marks the area not loaded.
  void ReleaseContents();

  // --- Line walks over the search map (10-bit fixed point).
  uint8_t CheckLineOfSight(const CPoint& from, const CPoint& to, const uint8_t* table, uint8_t vision,
                           int16_t range) const;
  uint8_t IsStraightPathClear(const CPoint& from, const CPoint& to, const uint8_t* table, int32_t size,
                              uint8_t check) const;
  // From the start cell toward the goal cell: the first explored cell whose
  // footprint is passable, written back into `start`.
  uint8_t FindPassablePointOnLine(CPoint& start, const CPoint& goal, int32_t size, int16_t budget) const;
  uint8_t FindPassableGoal(CPoint& start, const CPoint& goal, int32_t size, int16_t budget) const {
    return FindPassablePointOnLine(start, goal, size, budget);
  }
  bool IsVisionCellExplored(const CPoint& p) const { return m_visionMap.IsCellExplored(m_visionMap.GetCellIndex(p)); }
  bool IsVisionCellVisible(const CPoint& p) const { return m_visionMap.IsCellVisible(m_visionMap.GetCellIndex(p)); }

  // --- Queries.
  // The larger of |dx| and |dy|.
  static int64_t MaxAxisDistance(const CPoint& a, const CPoint& b);
  // Sets (flag non-zero) or clears bit 0x80 of the area's flag word.
  void SetFlagBit7(int32_t flag);
  void GetObjectsInRangeAll(const CPoint& p, const CScriptObjectSpec& pattern, int16_t range, const uint8_t* table,
                            CObjectIdList& out, uint8_t sight, int32_t matchFlag) const;
  void GetObjectsInRange(const CPoint& p, const CScriptObjectSpec& pattern, int16_t range, const uint8_t* table,
                         CObjectIdList& out, uint8_t sight, uint8_t includeDead, int32_t matchFlag) const;
  void GetObjectsInRangeFromList(POSITION from, const CPoint& p, const CScriptObjectSpec& pattern, int16_t range,
                                 const uint8_t* table, CObjectIdList& out, uint8_t sight, int32_t matchFlag) const;
  void GetObjectsInPolygonAll(const CRect& bounds, const CPoint* vertices, int16_t count, CObjectIdList& out) const;
  void GetObjectsInPolygon(const CRect& bounds, const CPoint* vertices, int16_t count, CObjectIdList& out) const;
  void GetAllMatchingObjects(const CScriptObjectSpec& pattern, CObjectIdList& out, int32_t matchFlag) const;
  int32_t GetNthNearestObject(int32_t searcher, const CScriptObjectSpec& pattern, int16_t range,
                              const uint8_t* table, uint8_t sight, uint8_t includeHidden, uint8_t skipAsleep,
                              uint8_t n, uint8_t skipDead) const;
  int32_t GetNthNearestInDrawList(int32_t searcher, const CScriptObjectSpec& pattern, int16_t range,
                                  const uint8_t* table, uint8_t sight, uint8_t includeHidden, uint8_t skipAsleep,
                                  uint8_t n, uint8_t skipDead) const {
    return GetNthNearestObject(searcher, pattern, range, table, sight, includeHidden, skipAsleep, n, skipDead);
  }
  int32_t GetNthNearestObjectVariant(int32_t x, int32_t y, const CScriptObjectSpec& pattern, int16_t range,
                                     const uint8_t* table, uint8_t sight, uint8_t includeHidden, uint8_t n) const;
  int32_t GetNthFarthestObject(int32_t searcher, const CScriptObjectSpec& pattern, int16_t range,
                               const uint8_t* table, uint8_t sight, uint8_t includeHidden, uint8_t skipAsleep,
                               uint8_t n, uint8_t skipDead) const;
  int32_t GetNthNearestDoor(int32_t searcher, int16_t range, const uint8_t* table, uint32_t flagMask, uint8_t n,
                            uint8_t sight) const;
  int32_t GetNthNearestContainer(int32_t x, int32_t y, int16_t range, const uint8_t* table, uint8_t sight,
                                 uint8_t n) const;
  int32_t GetNearestTravelRegion(int32_t searcher, int16_t range, const uint8_t* table, uint8_t sight,
                                 uint8_t skipFlagged) const;
  int32_t FindNearestExitRegion(int32_t searcher, int16_t range, const uint8_t* table, uint8_t sight,
                                uint8_t skipFlagged) const {
    return GetNearestTravelRegion(searcher, range, table, sight, skipFlagged);
  }
  int32_t GetNearestRegionToArea(int32_t searcher, const CResRef& area, int16_t range) const;
  int32_t FindTravelRegionTo(int32_t searcher, const CResRef& area, int16_t range) const {
    return GetNearestRegionToArea(searcher, area, range);
  }
  // The nearest present creature whose chosen ability aims at the point;
  // a negative range is unlimited.
  int32_t FindCreatureAimingAtPoint(int32_t searcher, int32_t x, int32_t y, int32_t range) const;
  // A random object of layer 0, when it is a creature, reacts to the weather.
  void TriggerRandomCreatureReaction();
  void StrikeRandomCreature() { TriggerRandomCreatureReaction(); }
  int32_t GetContainerAt(const CPoint& p) const;
  CGameContainer* FindContainerByName(const char* name) const;
  uint8_t GetEntrancePoint(const char* name, CPoint& outPoint, uint16_t& outFacing) const;
  // Reads the entrance table of an area file's bytes without loading it.
  static uint8_t GetEntrancePointFromFile(const uint8_t* data, size_t size, const char* name, CPoint& outPoint,
                                          uint16_t& outFacing);
  static uint8_t FindEntranceInAreaFile(const uint8_t* data, size_t size, const char* name, CPoint& outPoint,
                                        uint16_t& outFacing) {
    return GetEntrancePointFromFile(data, size, name, outPoint, outFacing);
  }

  // --- Mouse input (AreaInput.cpp). Screen points go through the viewport;
  // the click handlers take world points.
  void OnLeftButtonDown(const CPoint& screen);
  void OnLeftButtonUp(const CPoint& screen);
  void OnMouseMove(const CPoint& screen);
  void CenterViewOnPoint(const CPoint& screen);
  void OnRightButtonDown(const CPoint& screen);
  void OnRightButtonUp(const CPoint& screen);
  void OnClickGround(const CPoint& world);
  void OnClickWorldMapEdge(const CPoint& world);
  int32_t ClickHoveredObject(const CPoint& world);
  void CancelMouseInput();
  void SetSelectionToggleMode(int32_t mode);
  // The best-weighted of the (at most five) objects within the radius of a
  // world point; -1 for none or a radius of 0. A disallowed object (dead,
  // on impassable ground, a disabled container) is passed over.
  int32_t PickObjectNearPoint(const CPoint& p, int32_t radius);
  // The first object under the point in layers 0 and 1, from their tails;
  // it becomes the hovered object (touch devices).
  int32_t PickObjectUnderPoint(const CPoint& p);
  // The edge-scroll direction (0 none, 1 north .. 8 north-west) of a
  // screen point in a view of wz × hz.
  static int32_t EdgeScrollDirection(const CPoint& p, int32_t wz, int32_t hz);
  // The world-map exit direction (0 south, 4 west, 8 north, 12 east) of a
  // world point in an area of w × h pixels; -1 for none.
  static int32_t WorldMapExitDirection(const CPoint& p, int32_t w, int32_t h);
  // Set where the window is known full-screen (edge scrolling runs only
  // then); the application's window answers when this is unset.
  int32_t m_nFullscreenOverride = -1;

  // --- The area file (AreaFileWriter.cpp).
  static constexpr int32_t kAreaResourceType = 1010;
  // The area's image as an area file: a new block (delete[]) and its size,
  // or null and 0 on a client or when a count does not fit its field.
  void BuildAreaFile(uint8_t*& data, uint32_t& size, uint8_t progress);
  // Stores the image as the area's resource of the save folder: 1, or 0
  // with the resource unchanged when no image was built.
  int32_t SaveAreaFile();

  // --- Rest encounters and the rest and save check (RestEncounter.cpp).
  // The rest-interruption record (member 3) as offsets into m_restBlock.
  static constexpr size_t kRestStrrefs = 0x20, kRestNames = 0x48, kRestEntryCount = 0x98,
                          kRestLevelFactor = 0x9A, kRestRemovalTime = 0x9C, kRestValueA = 0xA0, kRestValueB = 0xA2,
                          kRestMaxCreatures = 0xA4, kRestEnabled = 0xA6, kRestDayChance = 0xA8,
                          kRestNightChance = 0xAA, kRestFlags = 0xAC, kRestWeights = 0xAE;
  static constexpr int32_t kRestEntries = 10;
  static constexpr uint16_t kRestOneTime = 0x0002, kRestHappened = 0x0004, kRestScaleCount = 0x0008,
                            kRestByWeight = 0x0020, kRestNewEntryEach = 0x0040, kRestCountGroupXP = 0x0080,
                            kRestScaleChances = 0x0200, kRestNoNightmareExtra = 0x0400;
  // The area flags word of the header (file offset 0x014) within m_header.
  static constexpr size_t kHeaderAreaFlags = 0x0C;
  // True when the rest is interrupted and the encounter set up; `ticks` is
  // how far into the rest round it came (0 otherwise). At most ten entries
  // are read; without a party member at index 0 nothing comes.
  bool SpawnRestEncounter(uint32_t& ticks);
  // Sets the day chance (first) or the night chance (second) of the rest
  // encounters, the record's two 16-bit chances.
  void SetRestEncounterChance(bool first, uint16_t chance);
  uint16_t GetRestEncounterChance(bool first) const;
  // With flag 0x0200 the value grown by the difficulty multiplier, held to
  // 1..100; else unchanged.
  int32_t ScaleByDifficulty(uint16_t value) const;
  // The session's multiplier in a session, else the game's (percent).
  int32_t GetDifficultyMultiplier() const;
  // Where the encounter comes from: the end of the longest open and seen
  // ray from the party point, and its direction index 0..8 (-1 when no ray
  // won, which leaves the start cell).
  void FindRestEncounterBase(const CPoint& party, CPoint& outCell, int32_t& outDirection) const;
  // The area's part of the rest and save check: -1 and true when allowed.
  bool CanRestOrSave(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles);
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
    return CanRestOrSave(outStrref, forRest, checkBattles);
  }
  // Written when a creature left it during a transition or party travel,
  // and the game time of that write (the world screen's unloading reads them).
  uint8_t m_bSavedOnDeparture = 0;
  // 1 from construction: creatures may enter. A session's receivers clear
  // it while another machine still sets the area up.
  uint8_t m_bAvailable = 1;
  uint32_t m_nDepartureSaveTime = 0;

  // --- Small services (AreaServices.cpp).
  // The world screen's dump of the area's header and entrances, one text
  // line each; nothing when not enabled.
  void DebugDump(const CString& note, uint8_t enabled);
  // The spawn set's enter events (none while a saved game is being read)
  // and exit events; 0 without a spawn set.
  int32_t RunEnterSpawns();
  int32_t RunExitSpawns();
  // Shows the area around the point for `duration` ticks as the object
  // sees it; the reveal keeps its own copy of the object's terrain table.
  void AddVisionReveal(CAreaObject* object, int32_t x, int32_t y, uint32_t duration);
  // Creatures within a reveal's radius get their reveal countdown of 8.
  void MarkCreaturesInReveal(const uint8_t* record);
  // The day or night ambient (or their cross-fade) for a game time.
  void UpdateAmbientForTimeOfDay(uint32_t time, int32_t flag);
  // Ground piles holding items are marked for deletion.
  void MarkGroundPilesForDeletion();
  // The area map of the object's area, chosen on the area map screen; a
  // map waiting for a target takes the object, value and flag.
  void OpenAreaMapForObject(CAreaObject* object, uint32_t value, uint8_t flag);

  // --- Members in their fixed order.
  uint8_t m_header[76] = {};             // 1
  uint8_t m_songBlock[144] = {};         // 2
  uint8_t m_restBlock[228] = {};         // 3
  CPtrList m_entrances{10};              // 4: owned 104-byte records
  uint8_t m_nSlot = 0;                   // 5
  uint8_t m_nPartyPresence = 0;          // 6: 255 = not established
  // The party-presence count as a message changes it: 255 (not counted
  // yet) becomes 1, otherwise one more; removing leaves 0 and 255 alone.
  void AddPartyMember() { m_nPartyPresence = m_nPartyPresence == 0xFF ? 1 : uint8_t(m_nPartyPresence + 1); }
  void RemovePartyMember() {
    if (m_nPartyPresence != 0 && m_nPartyPresence != 0xFF) --m_nPartyPresence;
  }
  // The creatures' own counters: seen enemies, infravision, spawned.
  uint16_t m_nSeenEnemies = 0;
  uint8_t m_nInfravisionCount = 0;
  uint8_t m_nSpawnedCount = 0;
  // The traps set in the area by the party's setters, in the two counts
  // their limit is measured against.
  int32_t m_nTrapCount = 0, m_nTrapCount2 = 0;
  uint8_t m_bAreaLoaded = 0;             // 7
  // Set when the players refused to let this area go; cleared when they
  // are asked again or a client agrees.
  uint8_t m_bUnloadRefused = 0;
  CResRef m_resRef;                      // 8
  CResRef m_restMovieDay;                // 9
  CResRef m_restMovieNight;              // 10
  uint8_t m_nWindSpeed = 0;              // 11
  const void* m_pTileLayout = nullptr;   // 12: the resource manager's
  CMerGame* m_pGame = nullptr;           // 13: not owned
  // 14: input state
  int32_t m_nScrollDirection = 0;
  int32_t m_nKeyboardScroll = 0;  // 0, or the direction (1..8) keys scroll the view in
  int32_t m_nSelectionToggleMode = 0;
  uint8_t m_bWorldExitHover = 0;
  int32_t m_nPressedObject = -1;
  int32_t m_nHoveredObject = -1;
  int32_t m_nHoveredLinked = -1;
  uint8_t m_bHoverFound = 0;
  int32_t m_nHoverTime = 0;
  CPoint m_mouseWorld{-1, -1};           // the mouse's world point (kept by the input handlers)
  // Three timed screen-effect values of the area (a debug key of the world
  // screen sets them; plain values to the area).
  int32_t m_screenEffectTimers[3] = {0, 0, 0};
  CResRef m_lightMap;                    // 15 (the bitmap arrives with the drawing)
  void* m_pNightLightMap = nullptr;      // 16
  CResRef m_heightMap;                   // 17
  CPoint m_viewPosition{0, 0};           // 18: the viewport's top-left, read from it each frame
  // The viewport the update calls; the area's own recording stand-in until
  // the real viewport is attached.
  CRecordingViewport m_ownViewport;
  IAreaViewport* m_pViewport = &m_ownViewport;
  CPoint m_mouseScreen{-1, -1};          // the stored mouse point (screen), kept by the input handlers
  CCreatureOverlayRenderer* m_pOverlays[2] = {nullptr, nullptr};  // 19: registered objects
  int32_t m_overlayIds[2] = {-1, -1};
  uint8_t m_nScrollHold = 0;             // 20
  CRect m_dragRect{-1, -1, -1, -1};      // 21
  CPoint m_pressPoint{-1, -1};           // 22
  int32_t m_nFacingDrag = 0;             // 23
  uint8_t m_terrainTable[16];            // 24
  uint8_t m_terrainTable2[16];           // 25
  int32_t m_nScriptRunner = 0;           // 26
  int32_t m_bPathSearchBusy = 0;         // 27
  int32_t m_nAreaOwner = 0;              // 28
  int32_t m_nLowestLoadTag = -1;         // 29
  uint32_t m_progressTimers[2] = {};     // 30
  CMapNoteList m_mapNotes;               // 31
  CAreaSearchMap m_searchMap;            // 32
  CAreaVisionMap m_visionMap;            // 33
  uint8_t* m_pVisited = nullptr;         // 34
  size_t m_nVisitedSize = 0;
  int32_t m_bMusicStarted = 0;           // 35
  int32_t m_nMusicCountdown = 80;        // 36
  CObjectIdList m_layers[kLayers] = {CObjectIdList(10), CObjectIdList(10), CObjectIdList(10), CObjectIdList(10)};  // 37
  CObjectIdList m_pendingAdd[kLayers] = {CObjectIdList(10), CObjectIdList(10), CObjectIdList(10), CObjectIdList(10)};  // 38
  CPtrList m_pendingRemove[kLayers] = {CPtrList(10), CPtrList(10), CPtrList(10), CPtrList(10)};  // 39
  // The ID each queued removal was for: a node freed and handed out again
  // holds another ID, so a stale removal cannot unlink a newer object.
  CObjectIdList m_pendingRemoveIds[kLayers] = {CObjectIdList(10), CObjectIdList(10), CObjectIdList(10),
                                               CObjectIdList(10)};
  CPtrList m_thirteenthList{10};         // 40
  CObjectIdList m_specialDraw{10};       // 41
  CObjectIdList m_heldCreatures{10};     // 42
  CPoint m_lastViewPosition{-1, -1};     // 43
  CGameVariableTable m_variables{512};   // 44
  CGameVariableTable m_scriptNames{512}; // 45
  int16_t m_nSongType = -1;              // 46
  int32_t m_nBattleCountdown = -45;      // 47
  int32_t m_nMusicRestCountdown = 0;     // 48
  CPtrList m_visionReveals{10};          // 49: owned 32-byte records
  CObjectIdList m_containersToSend{10};  // 50
  int32_t m_counters[7] = {};            // 51
  // The creatures' enemy surplus rule counts in the first four: D is
  // counter A of this frame (an enemy left alone), A and B are its two
  // earlier frames, C the per-frame count (an enemy the rule slowed). The
  // frame shift of the update resets C and D, so A and B hold what the
  // enemies of each frame parity counted at their last update.
  int32_t& EnemyTallyA() { return m_counters[1]; }
  int32_t& EnemyTallyB() { return m_counters[2]; }
  int32_t& EnemyTallyC() { return m_counters[3]; }
  int32_t& EnemyTallyD() { return m_counters[0]; }
  CIniFile m_spawnIni;                   // 52
  CResRef m_spawnIniName;
  CAreaSpawnSet* m_pSpawnSet = nullptr;  // 53
  int32_t m_nPathNodeLimit = 0;          // 54
  int32_t m_lightCell[2] = {16, 12};     // 55
  CSound m_ambientSounds[2];             // 56: channel 1 day, channel 2 night
  uint8_t m_nSoundLevel = 100;           // 57
  uint16_t m_soundVolume[2] = {};
  int32_t m_nAreaWidth = 0;              // in pixels, from the tile layout
  int32_t m_nAreaHeight = 0;
  uint8_t m_areaFlags = 0;               // the header byte that carries the type bits
  uint16_t m_nAreaTypeFlags = 0;         // the header's whole 16-bit area type word
  uint16_t m_nAreaFlagWord = 0;          // the area's 16-bit flag word (bit 0x80 set by scripts)
  // The area's 32-bit state word: bits scripts set and clear for their own
  // use (on every machine through the area-flags message).
  uint32_t m_nAreaStateWord = 0;
  // The tile states of its doors and tiled objects (each owned by its object), applied before the tiles.
  vortan::detail::ListCore<CWedDoorTileState*> m_doorTileStates{10};
  int32_t m_nLoadingPlayer = 0;          // player on whose behalf the area was loaded
  // The screens' side of the update (cursor, labels); the stand-in until
  // the in-game screens attach theirs.
  CAreaScreenSeam m_ownScreens;
  CAreaScreenSeam* m_pScreens = &m_ownScreens;
  // The queue the update posts its messages on (the application's when
  // null).
  CNetMessageQueue* m_pMessageQueue = nullptr;
  // The mixer the music steps start songs on; null plays nothing.
  CSoundMixer* m_pSongMixer = nullptr;
  // Update calls made by the last Update, per layer (diagnostics and tests).
  uint32_t m_nUpdatesThisFrame = 0;
  uint8_t m_bChaseFlag = 0;  // cleared when a chaser was looked at
  // Set when who may move changed: the shown area marks its tiles anew.
  uint8_t m_bRefreshTileMarks = 0;
  uint32_t m_nScriptRuns = 0;  // area script runs (diagnostics and tests)
  // Battle notices posted for the other players (diagnostics and tests).
  uint32_t m_nBattleNotices = 0;
  // The view's size in pixels, for the listener (the viewport's rectangle).
  int32_t m_nViewWidth = 640;
  int32_t m_nViewHeight = 480;
  // Stores a new tile layout and binds every door of the area to it again
  // (the viewport's day/night swap of the layout; objects/AreaTileLayout.cpp).
  void SetWed(const void* wed);
  // The area's own viewport when the program installed its maker (see
  // ViewportSeam.h); m_pViewport then points at it. Last, so it goes first.
  std::unique_ptr<IAreaViewport> m_pOwnedViewport;

  // --- Drawing, lighting and height (AreaDraw.cpp).
  // The frame's area picture: the off-screen target over the viewport, the
  // draw pass, then the special draw list.
  void RenderToTarget();
  void Render(CVideo* target);
  void SetFade(uint16_t framesLeft, uint16_t total, uint32_t colour);
  // The light colour (0x00BBGGRR) under a point; mode 2 = no lighting.
  uint32_t GetLightingAt(const CPoint& p, uint8_t mode);
  // The sprite lift under a point, -7..7; mode 0 walking creature, 1 plain,
  // 2 none.
  int32_t GetHeightOffset(const CPoint& p, uint8_t mode);
  // The area map's walkable overlay over the search map, into a screen
  // rectangle.
  void DrawWalkableOverlay(const CRect& rect);
  // The drag rectangle (input mode 0) or ellipse (mode 3), unless a click.
  void DrawSelectionShape();
  static bool IsWalkableTerrain(uint8_t terrain);
  int16_t m_nFadeFrames = 0;
  int16_t m_nFadeTotal = 0;
  uint32_t m_fadeColour = 0;
  CVidBitmap m_lightBitmap;               // 15: the day light map
  std::unique_ptr<CVidBitmap> m_pNightLightBitmap;  // 16: areas with the extended night only
  CVidBitmap m_heightBitmap;              // 17
  // The viewport's drawing side; the recording stand-in until the
  // viewport is attached.
  CRecordingDrawViewport m_ownDrawViewport;
  IAreaDrawViewport* m_pDrawViewport = &m_ownDrawViewport;
  CAreaViewScreens m_ownViewScreens;
  CAreaViewScreens* m_pViewScreens = &m_ownViewScreens;
  CVideo* m_pVideo = nullptr;             // the draw target Render gets from RenderToTarget

  // --- Activation, reverb and load progress (AreaSongs.cpp).
  // The reverb preset chosen from the area type (the mixer has no
  // environments here, so the preset is kept for whoever asks).
  int32_t SetAreaReverb();
  void AddLoadProgress(int32_t amount, bool start);
  void NotifyDayNightChange() { m_pDrawViewport->NotifyDayNightChange(); }
  // Sends the battle notice (subtype 97) for the area's script runner.
  void PostBattleNotice();
  int32_t m_nReverbPreset = -1;
  uint32_t m_nProgressRedraws = 0;  // progress redraws asked for (the framework has no request flag yet)

  // What the last set-up from the area file chose and made.
  CAreaSetUpState m_setUp;

 private:
  bool IsVisibleArea() const;
  void InsertIntoLayer1(int32_t id, CAreaObject* obj);
  void WorkRemovals(int layer);
  void WalkLayer(int layer, uint32_t frameCounter, bool timeRunning, bool onArea, bool visible);
  void MusicStep(bool timeRunning);
  void CursorStep(const CPoint& view, bool onArea, bool visible, bool travel);
  void ShowCursor(int32_t kind);
  CNetMessageQueue* MessageQueue() const;
  int32_t SongEntry(int16_t type) const;
  void StartAmbient(int which, uint16_t volume);
  void FadeAmbient(uint8_t level, int16_t songType);
};
