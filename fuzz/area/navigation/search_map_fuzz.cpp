// Fuzz target: a search-map bitmap ("SR") loaded from the input's tail, then
// the input's head as a sequence of occupancy, cost, nearest-point and path
// search operations on it. Every access must stay in bounds and every
// search must end.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "area/PathSearch.h"
#include "area/navigation/SearchMap.h"
#include "framework/resources/BmpResource.h"

namespace {
struct Bytes {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  // Past the end this yields 0, so an operation cut short still gets all its arguments.
  uint8_t U8() { return at < n ? p[at++] : 0; }
  int32_t Coord() { return static_cast<int32_t>(U8()) * 2 - 20; }  // -20..490: past both ends
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The head is capped at what follows byte 0: with 100 bytes and a first byte of 30, 30 bytes are
  // operations and the last 69 are the bitmap.
  const size_t ops = std::min<size_t>(data[0], size - 1);
  Bytes in{data + 1, ops};
  const size_t bmpSize = size - 1 - ops;
  CBmpResource bmp;
  bmp.m_type = 1;
  bmp.m_name = "FUZZ";
  // The buffer is exactly as long as the bitmap, so a read past its end leaves the allocation; an
  // empty tail gets one byte while m_size stays 0.
  bmp.m_data = new uint8_t[bmpSize ? bmpSize : 1];
  if (bmpSize) std::memcpy(bmp.m_data, data + 1 + ops, bmpSize);
  bmp.m_size = uint32_t(bmpSize);
  bmp.m_count = 1;
  bmp.m_owned = true;
  bmp.GetData();

  CAreaSearchMap map;
  map.LoadFromBmp(nullptr, bmp);
  uint8_t table[16];
  for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i == 0 ? 255 : 1 + i);
  std::vector<uint8_t> work;
  map.m_pWorkingTable = table;
  map.m_nWorkingAllegiance = 128;  // no area: the vision map is not read
  // Kept between inputs, so a search also starts on whatever earlier searches left in it.
  static CPathSearch search;
  // Each pass takes at least the operation byte, so there are at most 255 passes.
  while (in.at < in.n) {
    const uint8_t op = in.U8();
    const CPoint c{in.Coord(), in.Coord()};
    const int32_t s = in.U8() % 9;
    uint16_t t = 0;
    // The remainder picks the case and the high bits are its flags: 0x34 is 52, so case 7 with
    // 0x10 and 0x20 set and 0x40 and 0x80 clear.
    switch (op % 9) {
      case 0: map.AddOccupant(c, s, op & 0x10); break;
      case 1: map.RemoveOccupant(c, s, op & 0x10); break;
      case 2: map.SetCellMarks(&c, 1, op & 0x10, op & 0x20); break;
      case 3: map.ClearCellMarks(&c, 1, op & 0x10, op & 0x20); break;
      case 4: map.GetFootprintCost(c, table, s, t, op & 0x10); map.GetCellCost(c, table, t, op & 0x20); break;
      case 5: map.FindNearestOpenPoint(c.x, c.y, table, s, static_cast<uint16_t>(op & 0x10 ? 0xFFFF : s * 2)); break;
      case 6: map.m_bTerrainHugging = op & 0x10; map.GetSearchCost(c.x, c.y, op & 0x20); break;
      case 7: {
        // The search works on a copy, so the removal and corner marks below leave the map's own
        // occupancy grid alone. Without a grid the copy is empty and the pointer is set to null.
        work.assign(map.GetOccupancyGrid() ? map.GetOccupancyGrid() : nullptr,
                    map.GetOccupancyGrid() ? map.GetOccupancyGrid() + map.GetCellCount() : nullptr);
        map.m_pWorkingOccupancy = work.empty() ? nullptr : work.data();
        map.m_nWorkingPersonalSpace = static_cast<uint8_t>(s);
        map.RemoveWorkingOccupant(c, s, op & 0x10);
        map.MarkWorkingCorners(c, s, op & 0x20);
        const CPoint goal{in.Coord(), in.Coord()};
        search.m_bStraighten = op & 0x40;
        GetSearchQueues().drainedA = op & 0x80;
        const CRect bounds(0, 0, map.m_nWidth - 1, map.m_nHeight - 1);
        search.Search(c, &goal, 1, in.U8() * 8, in.U8() * 16, &map, nullptr, op & 0x20, &bounds);
        uint16_t len = 0;
        // TakePath hands the array over to the caller; deleting a null result does nothing.
        delete[] search.TakePath(len);
        // The next path search refills the vector and may move its storage, so the map must not
        // keep this pointer.
        map.m_pWorkingOccupancy = nullptr;
        break;
      }
      default: {
        CPoint cells[2] = {c, {in.Coord(), in.Coord()}};
        map.AreCellsUnoccupied(cells, 2);
        break;
      }
    }
  }
  return 0;
}
