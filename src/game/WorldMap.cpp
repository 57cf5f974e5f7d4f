// The world map: reading and writing its file image field by field, the queries, routes, reveal rules and AddArea.
#include "game/WorldMap.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"

using vortan::ByteReader;
using vortan::ByteWriter;
using vortan::CheckedMul;
using vortan::RangeInside;
using vortan::LogWarn;

namespace {

// The link groups as the file interleaves them: first, count for north,
// west, south, east.
void ReadArea(ByteReader& r, CWorldMapArea& a) {
  // The calls follow the record's layout byte for byte, kept fields included: 8 + 8 + 32 + 20 + 12
  // + 32 + 128 = 240, which is kSize. Dropping or reordering one shifts what is read into the
  // fields after it.
  r.bytes(a.m_name, 8);
  r.bytes(a.m_secondName, 8);
  r.bytes(a.m_kept10, sizeof a.m_kept10);
  r.u32le(a.m_flags);
  r.u32le(a.m_iconSequence);
  r.u32le(a.m_x);
  r.u32le(a.m_y);
  r.u32le(a.m_caption);
  r.bytes(a.m_kept44, sizeof a.m_kept44);
  // In the image a group's first index and count sit side by side, while the struct holds four
  // firsts and then four counts, so the record cannot be copied in one block.
  for (int d = 0; d < 4; ++d) {
    r.u32le(a.m_linkFirst[d]);
    r.u32le(a.m_linkCount[d]);
  }
  r.bytes(a.m_kept70, sizeof a.m_kept70);
}

// Mirror of ReadArea; the two must change together, or a map that is saved and loaded again comes
// back with shifted fields.
void WriteArea(ByteWriter& w, const CWorldMapArea& a) {
  w.bytes(a.m_name, 8);
  w.bytes(a.m_secondName, 8);
  w.bytes(a.m_kept10, sizeof a.m_kept10);
  w.u32le(a.m_flags);
  w.u32le(a.m_iconSequence);
  w.u32le(a.m_x);
  w.u32le(a.m_y);
  w.u32le(a.m_caption);
  w.bytes(a.m_kept44, sizeof a.m_kept44);
  for (int d = 0; d < 4; ++d) {
    w.u32le(a.m_linkFirst[d]);
    w.u32le(a.m_linkCount[d]);
  }
  w.bytes(a.m_kept70, sizeof a.m_kept70);
}

// Field order is the 216-byte record's layout. The five 8-byte encounter names are read as one
// 40-byte block.
void ReadLink(ByteReader& r, CWorldMapLink& l) {
  r.u32le(l.m_target);
  r.bytes(l.m_entryPoint, sizeof l.m_entryPoint);
  r.u32le(l.m_travelTime);
  r.u32le(l.m_arrivalFlags);
  r.bytes(l.m_encounters, sizeof l.m_encounters);
  r.u32le(l.m_encounterChance);
  r.bytes(l.m_kept58, sizeof l.m_kept58);
}

void WriteLink(ByteWriter& w, const CWorldMapLink& l) {
  w.u32le(l.m_target);
  w.bytes(l.m_entryPoint, sizeof l.m_entryPoint);
  w.u32le(l.m_travelTime);
  w.u32le(l.m_arrivalFlags);
  w.bytes(l.m_encounters, sizeof l.m_encounters);
  w.u32le(l.m_encounterChance);
  w.bytes(l.m_kept58, sizeof l.m_kept58);
}

// The counts and offsets are taken as they stand in the image; ReadImage checks them against its
// size before using them.
void ReadMap(ByteReader& r, CWorldMapEntry& m) {
  r.bytes(m.m_mosaic, 8);
  r.bytes(m.m_kept08, sizeof m.m_kept08);
  r.u32le(m.m_nAreas);
  r.u32le(m.m_nAreaOffset);
  r.u32le(m.m_nLinkOffset);
  r.u32le(m.m_nLinks);
  r.bytes(m.m_iconAnimation, 8);
  r.u32le(m.m_flags);
  r.bytes(m.m_kept3C, sizeof m.m_kept3C);
}

// Writes the entry's counts and offsets as they are, so BuildImage has to bring them up to date
// first.
void WriteMap(ByteWriter& w, const CWorldMapEntry& m) {
  w.bytes(m.m_mosaic, 8);
  w.bytes(m.m_kept08, sizeof m.m_kept08);
  w.u32le(m.m_nAreas);
  w.u32le(m.m_nAreaOffset);
  w.u32le(m.m_nLinkOffset);
  w.u32le(m.m_nLinks);
  w.bytes(m.m_iconAnimation, 8);
  w.u32le(m.m_flags);
  w.bytes(m.m_kept3C, sizeof m.m_kept3C);
}

// The byte range of `count` records of `size` bytes at `offset`, checked
// against the image before anything is allocated.
bool ArrayFits(uint32_t offset, uint32_t count, size_t size, size_t imageSize) {
  // The product is tested for overflow before the range is. For example, 3 areas at offset 200
  // need 720 bytes, so the image must hold at least 920.
  size_t bytes = 0;
  return CheckedMul(count, size, bytes) && RangeInside(offset, bytes, imageSize);
}

// The area's group `d` as a range of the link array, empty when it does not
// lie inside it.
bool GroupRange(const CWorldMapArea& a, int d, size_t links, uint32_t& first, uint32_t& count) {
  // Both callers ignore the result and loop up to `count`, so setting it to 0 is what keeps a bad
  // group from being walked.
  first = a.m_linkFirst[d];
  count = a.m_linkCount[d];
  if (!RangeInside(first, count, links)) {
    count = 0;
    return false;
  }
  return true;
}

}  // namespace

// Leaves m_name alone: Read sets the name and then calls ReadImage, which clears again, and Write
// still needs it afterwards.
void CWorldMapData::Clear() {
  m_maps.clear();
  m_areas.clear();
  m_links.clear();
  m_nMapOffset = 0;
}

void CWorldMapData::Read(const CResRef& name) {
  Clear();
  // Stored before the lookup, so the map has a name to be saved under even when nothing could be
  // loaded.
  m_name = name;
  CResource* res = name.IsValid() ? dimmFindResource(name, kResourceType, false) : nullptr;
  if (!res) return;
  // The resource's own parse refuses a wrong signature; the bytes stay
  // resident all the same, and the world map takes them with a log line.
  res->GetData();
  if (!res->m_data) return;
  const CString text = name.ToString();
  ReadImage(std::span<const uint8_t>(res->m_data, res->m_size), text.GetString());
}

// Parses into local arrays and moves them into the members only after the last check, so a refusal
// at any stage leaves the map cleared and not half filled.
bool CWorldMapData::ReadImage(std::span<const uint8_t> image, const char* what) {
  Clear();
  ByteReader r(image);
  uint8_t signature[8] = {};
  uint32_t maps = 0, mapOffset = 0;
  r.bytes(signature, 8);
  r.u32le(maps);
  r.u32le(mapOffset);
  // One test covers the three reads above: 8 signature bytes and two 4-byte numbers, the 16 bytes
  // of kHeaderSize.
  if (!r.ok()) {
    LogWarn("World map %s: %zu bytes are too short for its header; the world map stays empty", what, image.size());
    return false;
  }
  if (std::memcmp(signature, "WMAPV1.0", 8) != 0) LogWarn("World map %s: not a WMAP V1.0 signature; read anyway", what);
  if (!ArrayFits(mapOffset, maps, CWorldMapEntry::kSize, image.size())) {
    LogWarn("World map %s: %u maps at offset %u do not fit its %zu bytes; the world map stays empty", what, maps,
            mapOffset, image.size());
    return false;
  }
  std::vector<CWorldMapEntry> entries(maps);
  ByteReader mr = r.sub(mapOffset, size_t(maps) * CWorldMapEntry::kSize);
  for (CWorldMapEntry& m : entries) ReadMap(mr, m);
  std::vector<std::vector<CWorldMapArea>> areas(maps);
  std::vector<std::vector<CWorldMapLink>> links(maps);
  for (uint32_t i = 0; i < maps; ++i) {
    const CWorldMapEntry& m = entries[i];
    // One map that does not fit refuses the whole image. The link groups and link targets inside
    // the records are not checked here; the methods that follow them do that.
    if (!ArrayFits(m.m_nAreaOffset, m.m_nAreas, CWorldMapArea::kSize, image.size()) ||
        !ArrayFits(m.m_nLinkOffset, m.m_nLinks, CWorldMapLink::kSize, image.size())) {
      LogWarn("World map %s: the areas or links of map %u do not fit its %zu bytes; the world map stays empty", what, i,
              image.size());
      return false;
    }
    areas[i].resize(m.m_nAreas);
    ByteReader ar = r.sub(m.m_nAreaOffset, size_t(m.m_nAreas) * CWorldMapArea::kSize);
    for (CWorldMapArea& a : areas[i]) ReadArea(ar, a);
    links[i].resize(m.m_nLinks);
    ByteReader lr = r.sub(m.m_nLinkOffset, size_t(m.m_nLinks) * CWorldMapLink::kSize);
    for (CWorldMapLink& l : links[i]) ReadLink(lr, l);
  }
  // From here on nothing can be refused. The three arrays are replaced together because they share
  // the map number as their index.
  m_nMapOffset = mapOffset;
  m_maps = std::move(entries);
  m_areas = std::move(areas);
  m_links = std::move(links);
  return true;
}

// Lays the image out as header, all map entries, the areas of all maps, then the links of all
// maps. It also changes the object: the counts and offsets in the entries are rewritten from the
// sizes of the arrays.
std::vector<uint8_t> CWorldMapData::BuildImage() {
  const uint32_t maps = GetMapCount();
  size_t allAreas = 0, allLinks = 0;
  for (uint32_t i = 0; i < maps; ++i) {
    allAreas += m_areas[i].size();
    allLinks += m_links[i].size();
  }
  // With two maps of 2 and 1 areas, the areas start at 16 + 2 * 184 = 384 and the links at 384 + 3
  // * 240 = 1104.
  const size_t areaBase = kHeaderSize + CWorldMapEntry::kSize * maps;
  const size_t linkBase = areaBase + CWorldMapArea::kSize * allAreas;
  size_t areasBefore = 0, linksBefore = 0;
  for (uint32_t i = 0; i < maps; ++i) {
    CWorldMapEntry& m = m_maps[i];
    m.m_nAreas = uint32_t(m_areas[i].size());
    m.m_nLinks = uint32_t(m_links[i].size());
    // Counts the areas of the maps before this one. In the two-map example the second map's areas
    // start at 384 + 2 * 240 = 864.
    m.m_nAreaOffset = uint32_t(areaBase + CWorldMapArea::kSize * areasBefore);
    m.m_nLinkOffset = uint32_t(linkBase + CWorldMapLink::kSize * linksBefore);
    areasBefore += m_areas[i].size();
    linksBefore += m_links[i].size();
  }
  m_nMapOffset = kHeaderSize;
  ByteWriter w;
  w.reserve(linkBase + CWorldMapLink::kSize * allLinks);
  w.bytes("WMAPV1.0", 8);
  w.u32le(maps);
  w.u32le(uint32_t(kHeaderSize));
  // These three loops must write in the order the offsets above were computed for; otherwise the
  // entries would point at the wrong records.
  for (const CWorldMapEntry& m : m_maps) WriteMap(w, m);
  for (const auto& list : m_areas)
    for (const CWorldMapArea& a : list) WriteArea(w, a);
  for (const auto& list : m_links)
    for (const CWorldMapLink& l : list) WriteLink(w, l);
  return w.take();
}

// The image is built before the name is checked, so the entries' offsets are updated even when
// nothing gets written.
void CWorldMapData::Write() {
  std::vector<uint8_t> image = BuildImage();
  if (!m_name.IsValid()) {
    LogWarn("World map: no name to save it under; not written");
    return;
  }
  CResource* res = dimmFindResource(m_name, kResourceType, true);
  if (!res) {
    LogWarn("World map %s: no resource to hold it; not written", m_name.ToString().GetString());
    return;
  }
  // The vector frees its bytes when this method returns, so the resource is given a heap block of
  // its own.
  uint8_t* block = new uint8_t[image.size()];
  std::memcpy(block, image.data(), image.size());
  // A resource of the save slot: the save archive takes it along, and the
  // next game's teardown drops it for the installation's map.
  dimmAttachData(res, block, uint32_t(image.size()), true, false);
}

CWorldMapEntry* CWorldMapData::GetMap(uint32_t map) { return map < m_maps.size() ? &m_maps[map] : nullptr; }

uint32_t CWorldMapData::GetAreaCount(uint32_t map) const {
  return map < m_areas.size() ? uint32_t(m_areas[map].size()) : 0;
}

uint32_t CWorldMapData::GetLinkCount(uint32_t map) const {
  return map < m_links.size() ? uint32_t(m_links[map].size()) : 0;
}

// The pointer goes into a vector: AddArea on the same map, Clear or a new read can leave it
// dangling, so it should not be kept across those calls. The same holds for GetLink.
CWorldMapArea* CWorldMapData::GetArea(uint32_t map, uint32_t area) {
  return map < m_areas.size() && area < m_areas[map].size() ? &m_areas[map][area] : nullptr;
}

CWorldMapLink* CWorldMapData::GetLink(uint32_t map, uint32_t link) {
  return map < m_links.size() && link < m_links[map].size() ? &m_links[map][link] : nullptr;
}

// Either of the area's two names may match, and the lowest index wins when several areas do.
// `index` is left untouched when the answer is false.
bool CWorldMapData::FindArea(uint32_t map, const CResRef& name, uint32_t& index) const {
  if (map >= m_areas.size()) return false;
  const auto& areas = m_areas[map];
  for (uint32_t i = 0; i < areas.size(); ++i) {
    if (CResRef(areas[i].m_name) == name || CResRef(areas[i].m_secondName) == name) {
      index = i;
      return true;
    }
  }
  return false;
}

// Unlike FindArea, this compares the first name only, ignoring case, and reports a miss as -1.
int32_t CWorldMapData::FindAreaIndex(uint32_t map, const CString& name) const {
  if (map >= m_areas.size()) return -1;
  const auto& areas = m_areas[map];
  for (uint32_t i = 0; i < areas.size(); ++i) {
    // A name that fills all 8 bytes has no terminator in the record; the ninth, zeroed byte
    // supplies it for strcasecmp.
    char text[9] = {};
    std::memcpy(text, areas[i].m_name, 8);
    if (strcasecmp(text, name.GetString()) == 0) return int32_t(i);
  }
  return -1;
}

std::vector<uint32_t> CWorldMapData::GetAreaLinks(uint32_t map, uint32_t area) const {
  std::vector<uint32_t> out;
  if (map >= m_areas.size() || area >= m_areas[map].size()) return out;
  const CWorldMapArea& a = m_areas[map][area];
  const size_t links = m_links[map].size();
  // This order differs from the storage order of the groups, and it decides which link FindLinkTo
  // meets first. FindPath walks the groups in the same order.
  for (int d : {CWorldMapArea::kNorth, CWorldMapArea::kSouth, CWorldMapArea::kWest, CWorldMapArea::kEast}) {
    uint32_t first = 0, count = 0;
    GroupRange(a, d, links, first, count);
    for (uint32_t k = 0; k < count; ++k) out.push_back(first + k);
  }
  return out;
}

int32_t CWorldMapData::FindAreaOfLink(uint32_t map, uint32_t link) const {
  if (map >= m_areas.size()) return -1;
  const auto& areas = m_areas[map];
  for (uint32_t i = 0; i < areas.size(); ++i) {
    for (int d = 0; d < 4; ++d) {
      const uint32_t first = areas[i].m_linkFirst[d];
      // Subtracting after the first test avoids the wrap that `first + count` could have. A group
      // with first 4 and count 3 holds links 4, 5 and 6.
      if (link >= first && link - first < areas[i].m_linkCount[d]) return int32_t(i);
    }
  }
  return -1;
}

// When several links lead to the same area, the first in GetAreaLinks order is returned, whatever
// its travel time.
int32_t CWorldMapData::FindLinkTo(uint32_t map, uint32_t from, uint32_t to) const {
  for (uint32_t link : GetAreaLinks(map, from))
    if (m_links[map][link].m_target == to) return int32_t(link);
  return -1;
}

// A shortest-path search in Dijkstra's manner: it closes the open area with the least total time,
// offers the targets of that area's links, and repeats until `to` is closed or no open area is
// left.
std::optional<std::vector<uint32_t>> CWorldMapData::FindPath(uint32_t map, uint32_t from, uint32_t to) const {
  const uint32_t areaCount = GetAreaCount(map);
  if (from >= areaCount || to >= areaCount) return std::nullopt;
  if (from == to) return std::vector<uint32_t>{};
  enum : uint8_t { kNew, kOpen, kClosed };
  // One record per area, so that a step touches one cache line of it.
  struct Node {
    uint32_t time = 0;
    // Area index from which the present best time was reached; meaningful only once the area has
    // been opened.
    uint32_t previous = 0;
    uint32_t order = 0;  // when it was first opened
    uint8_t state = kNew;
  };
  std::vector<Node> nodes(areaCount);
  // The open list is a heap of (time, opening order, area). An area's place
  // among equal times is the moment it was first opened, and a later one
  // wins a tie; a shorter time found later pushes the area again with its
  // first opening order.
  struct Open {
    uint32_t time;
    uint32_t order;
    uint32_t area;
  };
  // The standard heap functions keep the greatest element in front, so the comparison is turned
  // round: a longer time, or an earlier opening at equal time, counts as smaller.
  auto after = [](const Open& a, const Open& b) { return a.time != b.time ? a.time > b.time : a.order < b.order; };
  std::vector<Open> open;
  uint32_t opened = 0;
  const auto& areas = m_areas[map];
  const auto& links = m_links[map];
  // Closing the start keeps links that lead back to it from opening it again. Its own flags are
  // not tested, only those of the areas travelled to.
  nodes[from].state = kClosed;
  uint32_t current = from;
  constexpr int kOrder[4] = {CWorldMapArea::kNorth, CWorldMapArea::kSouth, CWorldMapArea::kWest,
                             CWorldMapArea::kEast};
  // Both flags are required of an area on the way as well as of the destination; one that is
  // visible but not visitable blocks the route.
  const uint32_t need = CWorldMapArea::kVisible | CWorldMapArea::kVisitable;
  auto consider = [&](uint32_t link) {
    const uint32_t t = links[link].m_target;
    if (t >= areaCount || (areas[t].m_flags & need) != need) return;
    // Example: A to B takes 5, A to C takes 2 and C to B takes 1. B is first opened with 5, then C
    // closes at 2 and offers B a sum of 3, which replaces 5 and makes C its previous area.
    const uint32_t sum = nodes[current].time + links[link].m_travelTime;
    Node& n = nodes[t];
    if (n.state == kNew) {
      n.state = kOpen;
      n.order = opened++;
    } else if (n.state != kOpen || sum >= n.time) {
      return;
    }
    n.time = sum;
    n.previous = current;
    open.push_back({sum, n.order, t});
    std::push_heap(open.begin(), open.end(), after);
  };
  while (current != to) {
    // GetAreaLinks order, walked in place: no list per step.
    for (int d : kOrder) {
      uint32_t first = 0, count = 0;
      GroupRange(areas[current], d, links.size(), first, count);
      for (uint32_t k = 0; k < count; ++k) consider(first + k);
    }
    for (;;) {
      // No open area is left and `to` was not reached, so there is no route. This differs from the
      // empty list returned when start and destination are the same.
      if (open.empty()) return std::nullopt;
      std::pop_heap(open.begin(), open.end(), after);
      const Open top = open.back();
      open.pop_back();
      // An area's shortest entry comes up first and closes it; its
      // earlier, longer entries come up later and are passed over.
      if (nodes[top.area].state == kOpen) {
        current = top.area;
        break;
      }
    }
    nodes[current].state = kClosed;
  }
  std::vector<uint32_t> path;
  // The previous areas lead from the destination back to the start, so the links are gathered in
  // reverse and turned round on return. The nodes remember areas only, hence the lookup of the
  // link.
  for (uint32_t a = to; a != from; a = nodes[a].previous)
    path.push_back(uint32_t(FindLinkTo(map, nodes[a].previous, a)));
  return std::vector<uint32_t>(path.rbegin(), path.rend());
}

// Hiding an area clears only the two flags that revealing sets, so visitable and visited survive:
// flags of 15 become 12.
void CWorldMapData::SetAreaRevealed(uint32_t map, const CResRef& name, bool revealed) {
  uint32_t i = 0;
  if (!FindArea(map, name, i)) return;
  uint32_t& flags = m_areas[map][i].m_flags;
  if (revealed)
    flags |= CWorldMapArea::kVisible | CWorldMapArea::kRevealable;
  else
    flags &= ~uint32_t(CWorldMapArea::kVisible | CWorldMapArea::kRevealable);
}

bool CWorldMapData::SetAreaVisited(uint32_t map, const CResRef& name) {
  uint32_t i = 0;
  if (!FindArea(map, name, i)) return false;
  uint32_t& flags = m_areas[map][i].m_flags;
  // Kept to tell a real change from a repeat. Flags of 2 become 15 and answer true; a second call
  // finds 15 and answers false.
  const uint32_t before = flags;
  flags |= CWorldMapArea::kVisible | CWorldMapArea::kVisitable | CWorldMapArea::kVisited;
  return flags != before;
}

void CWorldMapData::RevealLinkedAreas(uint32_t map, uint32_t first, uint32_t count) {
  // A range that is not wholly inside the link array is refused entirely, not cut down to the part
  // that fits.
  if (map >= m_links.size() || !RangeInside(first, count, m_links[map].size())) return;
  auto& areas = m_areas[map];
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t t = m_links[map][first + k].m_target;
    if (t >= areas.size()) continue;
    uint32_t& flags = areas[t].m_flags;
    // Only areas marked revealable and not yet visited are opened up: flags of 2 become 7, while 0
    // and 10 stay as they are.
    if ((flags & CWorldMapArea::kRevealable) && !(flags & CWorldMapArea::kVisited))
      flags |= CWorldMapArea::kVisible | CWorldMapArea::kVisitable;
  }
}

// `direction` indexes the group arrays unchecked, so it must be one of the Direction values, as
// the four public wrappers pass. The group's range is checked in RevealLinkedAreas.
void CWorldMapData::RevealAreas(uint32_t map, const CResRef& name, int direction) {
  uint32_t i = 0;
  if (!FindArea(map, name, i)) return;
  const CWorldMapArea& a = m_areas[map][i];
  RevealLinkedAreas(map, a.m_linkFirst[direction], a.m_linkCount[direction]);
}

void CWorldMapData::SetEncounterChance(const CString& fromName, const CString& toName, uint32_t chance) {
  const int32_t from = FindAreaIndex(0, fromName);
  const int32_t to = FindAreaIndex(0, toName);
  if (from < 0 || to < 0) return;
  const CWorldMapArea& a = m_areas[0][uint32_t(from)];
  // The area's links lie together from its first north link on.
  uint64_t total = 0;
  // Summed in 64 bits, since four 32-bit counts taken from the file could wrap a 32-bit total.
  for (int d = 0; d < 4; ++d) total += a.m_linkCount[d];
  auto& links = m_links[0];
  const uint32_t first = a.m_linkFirst[CWorldMapArea::kNorth];
  // The second test ends the walk at the end of the link array when the counts claim more links
  // than there are.
  for (uint64_t k = 0; k < total && first + k < links.size(); ++k) {
    CWorldMapLink& l = links[size_t(first + k)];
    // The loop goes on after a match, so parallel links to the same area all receive the chance. A
    // link whose first encounter name is empty keeps its old value.
    if (l.m_target == uint32_t(to) && l.m_encounters[0][0] != 0) l.m_encounterChance = chance;
  }
}

// Inserts the new area's links behind those of the last area, appends the area, then inserts the
// incoming links one at a time into their source areas' groups. Group firsts are indices into one
// shared link array, so an insertion has to move the groups stored behind it.
void CWorldMapData::AddArea(uint32_t map, const CWorldMapArea& given, const CWorldMapLink* links,
                            const CWorldMapLink* incoming, uint32_t count) {
  if (map >= m_maps.size()) return;
  auto& areas = m_areas[map];
  auto& list = m_links[map];
  // An area already at the same position ends the call before anything changes, so adding the same
  // area twice does not duplicate it or its links.
  for (const CWorldMapArea& a : areas)
    if (a.m_x == given.m_x && a.m_y == given.m_y) return;
  using D = CWorldMapArea;
  CWorldMapArea area = given;
  // The size before the append is the index the new area will get. Incoming links must come from
  // areas below it.
  const uint32_t index = uint32_t(areas.size());
  uint32_t start = 0;
  // Relies on west being the last group of an area: if the last area's west group starts at 10 and
  // holds 2 links, the new links start at 12.
  if (!areas.empty()) start = areas.back().m_linkFirst[D::kWest] + areas.back().m_linkCount[D::kWest];
  if (start > list.size()) start = uint32_t(list.size());
  // The new area's groups follow one another in the order north, east,
  // south, west.
  area.m_linkFirst[D::kNorth] = start;
  // With a start of 12 and counts of north 1, east 2, south 0 and west 1, east begins at 13 and
  // both south and west at 15.
  area.m_linkFirst[D::kEast] = area.m_linkFirst[D::kNorth] + area.m_linkCount[D::kNorth];
  area.m_linkFirst[D::kSouth] = area.m_linkFirst[D::kEast] + area.m_linkCount[D::kEast];
  area.m_linkFirst[D::kWest] = area.m_linkFirst[D::kSouth] + area.m_linkCount[D::kSouth];
  const uint64_t own = uint64_t(area.m_linkCount[0]) + area.m_linkCount[1] + area.m_linkCount[2] + area.m_linkCount[3];
  // `links` must hold as many records as the four counts add up to, in the group order north,
  // east, south, west.
  if (own && links) list.insert(list.begin() + start, links, links + own);
  areas.push_back(area);

  // Serves two purposes: it turns the digits '0' to '3' into a Direction, and it gives the order
  // in which an area's groups lie in the link array.
  static const int kByChar[4] = {D::kNorth, D::kEast, D::kSouth, D::kWest};
  for (uint32_t n = 0; incoming && n < count; ++n) {
    CWorldMapLink link = incoming[n];
    // Incoming links use two fields in a special way: the first byte of the fifth encounter name
    // is the direction digit, and m_target is the area the link starts from. Both are replaced
    // before the link is stored.
    const uint8_t c = link.m_encounters[4][0];
    const uint32_t source = link.m_target;
    if (c < '0' || c > '3' || source >= index) {
      LogWarn("World map: an incoming link of a new area has direction %u or source %u; skipped", c, source);
      continue;
    }
    link.m_encounters[4][0] = 0;
    const int dir = kByChar[c - '0'];
    // This reference stays valid because `areas` no longer grows inside the loop; only the link
    // list does.
    CWorldMapArea& s = areas[source];
    // The link goes in at the front of its group, so that group's first index stays the same and
    // only its count rises.
    const uint32_t at = s.m_linkFirst[dir];
    s.m_linkCount[dir] += 1;
    // The source's later groups in the order north, east, south, west.
    bool later = false;
    // Example: groups north 0, east 1, south 2 and west 2, with a link coming in for east. It is
    // inserted at 1, east still starts at 1, and south and west move to 3.
    for (int d : kByChar) {
      if (later) s.m_linkFirst[d] += 1;
      if (d == dir) later = true;
    }
    // Areas after the source have their links behind the insertion point, so all four of their
    // groups move up by one. The new area was appended before this loop and is moved too.
    for (uint32_t k = source + 1; k < areas.size(); ++k)
      for (int d = 0; d < 4; ++d) areas[k].m_linkFirst[d] += 1;
    link.m_target = index;
    list.insert(list.begin() + std::min<size_t>(at, list.size()), link);
  }
  // Keeps the entry in step with the arrays. One more 240-byte area record lies ahead of this
  // map's links, so their offset grows by that size; BuildImage later recomputes the offsets from
  // the arrays.
  m_maps[map].m_nAreas = uint32_t(areas.size());
  m_maps[map].m_nLinks = uint32_t(list.size());
  m_maps[map].m_nLinkOffset += uint32_t(CWorldMapArea::kSize);
}
