// What a creature's owner last sent of it in a snapshot, and the few creature values only the snapshot carries.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/CResRef.h"

// The owner compares each group of a new snapshot with this copy and sends
// only the groups that differ; only the snapshot's writer reads and writes
// it, so a received snapshot never changes it. The send-everything flag
// asks the next snapshot for every group (a newcomer must learn the whole
// creature); a new creature starts with it set.
struct CSpriteSnapshotSent {
  std::vector<int32_t> path;
  uint16_t pathPosition = 0;
  int32_t destinationX = 0, destinationY = 0;
  uint8_t moveScale = 0;
  uint16_t sequence = 0;
  int32_t x = 0, y = 0;
  uint16_t facing = 0;
  uint32_t state = 0;
  int16_t hitPoints = 0;
  int16_t stats[6] = {};  // statistics 1..6
  std::vector<uint32_t> overlays;
  uint8_t identity[5] = {};
  uint8_t status[11] = {};  // the status group as it goes on the wire
  CResRef area;
  uint8_t flags[32] = {};
  bool sendEverything = true;
};

// Creature values that only the snapshot moves between machines: a status
// word and byte, the identity status byte, and whether the creature may
// move at all (cleared while statistic 58 holds it).
struct CSpriteSnapshotValues {
  uint32_t statusValue = 0;
  uint8_t statusByte = 0;
  uint8_t identityStatus = 0;
  uint8_t mayMove = 1;
};
