// The VVC record body and the VEF component tables of the visual-effect resources, read field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The body of a VVC resource (type 1019), bytes 0x08 to 0x9B, field by
// field; the slots the reader does not take keep the cell's own run-time
// values (its VVC name, the continuous flag).
struct VVCRecord {
  static constexpr size_t kBodyStart = 0x08;
  static constexpr size_t kBodyEnd = 0x9C;  // the reader needs this many bytes
  static constexpr uint32_t kDisplayShadow = 0x4, kDisplayMirrorEast = 0x10, kDisplayMirrorNorth = 0x20,
                            kDisplayAreaLight = 0x10000;
  static constexpr uint32_t kSeqLooping = 0x1, kSeqLightSpot = 0x2, kSeqFollowHeight = 0x4, kSeqVisible = 0x8,
                            kSeqPalette = 0x10, kSeqRemovalMark = 0x20, kSeqNoWalls = 0x40;

  std::string animation;        // 0x08
  std::string shadow;           // 0x10
  uint32_t displayFlags = 0;    // 0x18
  uint32_t sequenceFlags = kSeqVisible;  // 0x20
  int32_t offsetX = 0, offsetY = 0;      // 0x28, 0x2C
  uint32_t offsetFlags = 0;     // 0x30
  int32_t frameRate = 15;       // 0x34
  int32_t orientations = 0;     // 0x38
  int32_t direction = 0;        // 0x3C
  uint32_t orientationMode = 0; // 0x40
  std::string palette;          // 0x44
  int32_t z = 0;                // 0x4C
  int32_t spotWidth = 0, spotHeight = 0, spotIntensity = 0;  // 0x50..0x58
  int32_t duration = -1;        // 0x5C
  std::string ownName;          // run time, in the slot of 0x60
  int32_t firstSequence = 0, secondSequence = 0, currentSequence = 0;  // 0x68..0x70
  uint32_t continuous = 0;      // run time, bit 0 in the slot of 0x74
  std::string startSound;       // 0x78
  std::string durationSound;    // 0x80
  std::string overlay;          // 0x88
  int32_t thirdSequence = 0;    // 0x90
  std::string endSound;         // 0x94
};

// Null when the resource is shorter than 0x9C bytes (the body would be cut).
std::optional<VVCRecord> ReadVVC(std::span<const uint8_t> bytes);

// One component of a VEF table (224 bytes); the 196-byte tail is copied.
struct VEFComponentRecord {
  static constexpr size_t kSize = 224;
  static constexpr size_t kTail = 0x1C;
  static_assert(kTail + 196 == kSize);
  int32_t startTick = 0;
  uint32_t unused = 0;
  int32_t repeatInterval = 0;
  int32_t kind = 0;  // 1 visual, 2 nested VEF, else sound
  std::string resource;  // upper-cased
  uint32_t flags = 0;
  std::array<uint8_t, 196> tail{};
  // Nesting depth of the VEF it came from (run time).
  int32_t depth = 0;
};

// The records of the first table, then of the second. Null when the header
// is short; a table whose offset or count (x 224, overflow-checked) passes
// the data gives no components (the other table still does).
std::optional<std::vector<VEFComponentRecord>> ReadVEF(std::span<const uint8_t> bytes);
