// The world map of the running game: its maps, areas and links, the "WMAP" file image, routes and reveal rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

// One map of the world map file (184 bytes). The fields the program does
// not use are kept so that a read and a write leave them as they were.
struct CWorldMapEntry {
  static constexpr size_t kSize = 184;
  uint8_t m_mosaic[8] = {};
  uint8_t m_kept08[24] = {};
  uint32_t m_nAreas = 0;
  uint32_t m_nAreaOffset = 0;
  uint32_t m_nLinkOffset = 0;
  uint32_t m_nLinks = 0;
  uint8_t m_iconAnimation[8] = {};
  uint32_t m_flags = 0;
  uint8_t m_kept3C[124] = {};
};
static_assert(sizeof(CWorldMapEntry) == CWorldMapEntry::kSize);

// One area of a map (240 bytes). The link groups are stored in the file's
// order north, west, south, east: a first index into the map's link array
// and a count each.
struct CWorldMapArea {
  static constexpr size_t kSize = 240;
  enum : uint32_t { kVisible = 1, kRevealable = 2, kVisitable = 4, kVisited = 8 };
  enum Direction { kNorth = 0, kWest = 1, kSouth = 2, kEast = 3 };
  uint8_t m_name[8] = {};
  uint8_t m_secondName[8] = {};
  uint8_t m_kept10[32] = {};
  uint32_t m_flags = 0;
  uint32_t m_iconSequence = 0;
  uint32_t m_x = 0;
  uint32_t m_y = 0;
  uint32_t m_caption = 0xFFFFFFFF;
  uint8_t m_kept44[12] = {};
  uint32_t m_linkFirst[4] = {};  // by Direction
  uint32_t m_linkCount[4] = {};
  uint8_t m_kept70[128] = {};
};
static_assert(sizeof(CWorldMapArea) == CWorldMapArea::kSize);

// One link between two areas (216 bytes).
struct CWorldMapLink {
  static constexpr size_t kSize = 216;
  uint32_t m_target = 0;
  uint8_t m_entryPoint[32] = {};
  uint32_t m_travelTime = 0;  // units of 18000 ticks
  uint32_t m_arrivalFlags = 0;
  uint8_t m_encounters[5][8] = {};
  uint32_t m_encounterChance = 0;
  uint8_t m_kept58[128] = {};
};
static_assert(sizeof(CWorldMapLink) == CWorldMapLink::kSize);

// The world map the game object holds (member 67): read from the world map
// resource (type 1015) when a game starts or loads, changed by play, and
// written back as that resource's data when the game is saved. Every
// caller in the game uses map 0.
//
// Indices read from the file (link groups, link targets) are checked where
// they are used: one out of range is passed over, never followed.
class CWorldMapData {
 public:
  static constexpr int32_t kResourceType = 1015;
  static constexpr size_t kHeaderSize = 16;

  CWorldMapData() = default;
  ~CWorldMapData() { Clear(); }
  CWorldMapData(const CWorldMapData&) = delete;
  CWorldMapData& operator=(const CWorldMapData&) = delete;

  void Clear();
  // Loads the world map from the resource of that name; a missing resource
  // or an image whose arrays do not fit leaves it empty (logged).
  void Read(const CResRef& name);
  // The same from the bytes of a file image; false (and empty) when an
  // array does not fit. A wrong signature or version is logged, not refused.
  bool ReadImage(std::span<const uint8_t> image, const char* what = "world map");
  // The file image of the maps as they stand now (map offsets in the
  // entries are updated to where the image puts them).
  std::vector<uint8_t> BuildImage();
  // BuildImage, made the owned data of the world map's resource.
  void Write();

  const CResRef& GetName() const { return m_name; }
  void SetName(const CResRef& name) { m_name = name; }
  uint32_t GetMapCount() const { return uint32_t(m_maps.size()); }
  uint32_t GetMapOffset() const { return m_nMapOffset; }

  // Null outside the arrays.
  CWorldMapEntry* GetMap(uint32_t map);
  uint32_t GetAreaCount(uint32_t map) const;
  CWorldMapArea* GetArea(uint32_t map, uint32_t area);
  CWorldMapLink* GetLink(uint32_t map, uint32_t link);
  uint32_t GetLinkCount(uint32_t map) const;
  static CPoint GetAreaPosition(const CWorldMapArea& area) { return CPoint(int32_t(area.m_x), int32_t(area.m_y)); }

  bool FindArea(uint32_t map, const CResRef& name, uint32_t& index) const;
  int32_t FindAreaIndex(uint32_t map, const CString& name) const;
  // North, south, west, then east links, each group in index order; links
  // outside the map's link array are left out.
  std::vector<uint32_t> GetAreaLinks(uint32_t map, uint32_t area) const;
  int32_t FindAreaOfLink(uint32_t map, uint32_t link) const;
  int32_t FindLinkTo(uint32_t map, uint32_t from, uint32_t to) const;
  // Links in travel order by least total travel time; empty from an area to
  // itself, nothing when no route exists.
  std::optional<std::vector<uint32_t>> FindPath(uint32_t map, uint32_t from, uint32_t to) const;

  void SetAreaRevealed(uint32_t map, const CResRef& name, bool revealed);
  // True when the area's flags changed (it was not yet marked visited).
  bool SetAreaVisited(uint32_t map, const CResRef& name);
  void RevealAreasNorth(uint32_t map, const CResRef& name) { RevealAreas(map, name, CWorldMapArea::kNorth); }
  void RevealAreasEast(uint32_t map, const CResRef& name) { RevealAreas(map, name, CWorldMapArea::kEast); }
  void RevealAreasSouth(uint32_t map, const CResRef& name) { RevealAreas(map, name, CWorldMapArea::kSouth); }
  void RevealAreasWest(uint32_t map, const CResRef& name) { RevealAreas(map, name, CWorldMapArea::kWest); }
  void RevealLinkedAreas(uint32_t map, uint32_t first, uint32_t count);
  // Map 0: the links of `from` to `to` whose first encounter area is set.
  void SetEncounterChance(const CString& from, const CString& to, uint32_t chance);
  // Merges a new area with its own links (as many as its four counts) and
  // `incoming` links of other areas to it; see WorldMap.cpp.
  void AddArea(uint32_t map, const CWorldMapArea& area, const CWorldMapLink* links, const CWorldMapLink* incoming,
               uint32_t count);

 private:
  void RevealAreas(uint32_t map, const CResRef& name, int direction);

  CResRef m_name;
  uint32_t m_nMapOffset = 0;
  std::vector<CWorldMapEntry> m_maps;
  std::vector<std::vector<CWorldMapArea>> m_areas;
  std::vector<std::vector<CWorldMapLink>> m_links;
};
