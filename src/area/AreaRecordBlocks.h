// CAreaRecordBlocks: what one area object hands the area-file writer: its fixed record and its variable-length data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One object's share of an area file. The writer sizes `record` for the
// object's kind and zeroes it (a door's word at 0x98 and a container's at
// 0x84 start as -1) before the kind's WriteAreaRecord fills it; the counts
// the writer lays the file out by are the ones in the record. The data
// blocks follow the record's own order: a container's items then its
// outline, a door's open outline, closed outline, impeded cells when open
// and when closed, a region's outline, a creature's image, a trap's effect
// data. A block shorter than its count leaves the rest of its room zero.
struct CAreaRecordBlocks {
  static constexpr size_t kMaxBlocks = 4;
  std::vector<uint8_t> record;
  std::vector<uint8_t> blocks[kMaxBlocks];
};
