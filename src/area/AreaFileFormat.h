// The area file ("AREA" "V1.0"): its 284-byte header, the section records' sizes and the fields the area writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The header, field by field. The 76 bytes from 0x008 (tile layout name,
// saved time, flags, neighbours, type, weather, wind) are the area's own
// header member and travel whole; the rest are the sections' places.
struct AreaFileHeader {
  static constexpr size_t kSize = 284;
  static constexpr size_t kSignature = 0x000, kVersion = 0x004, kMember = 0x008, kMemberSize = 76,
                          kSavedTime = 0x010, kAreaType = 0x048, kActorsOffset = 0x054, kActorsCount = 0x058,
                          kRegionsCount = 0x05A, kRegionsOffset = 0x05C, kSpawnsOffset = 0x060,
                          kSpawnsCount = 0x064, kEntrancesOffset = 0x068, kEntrancesCount = 0x06C,
                          kContainersOffset = 0x070, kContainersCount = 0x074, kItemsCount = 0x076,
                          kItemsOffset = 0x078, kVerticesOffset = 0x07C, kVerticesCount = 0x080,
                          kAmbientsCount = 0x082, kAmbientsOffset = 0x084, kVariablesOffset = 0x088,
                          kVariablesCount = 0x08C, kUnused08E = 0x08E, kScript = 0x094, kExploredSize = 0x09C,
                          kExploredOffset = 0x0A0, kDoorsCount = 0x0A4, kDoorsOffset = 0x0A8,
                          kAnimationsCount = 0x0AC, kAnimationsOffset = 0x0B0, kTiledCount = 0x0B4,
                          kTiledOffset = 0x0B8, kSongOffset = 0x0BC, kRestOffset = 0x0C0, kNotesOffset = 0x0C4,
                          kNotesCount = 0x0C8, kTrapsOffset = 0x0CC, kTrapsCount = 0x0D0, kRestMovieDay = 0x0D4,
                          kRestMovieNight = 0x0DC, kUnused0E4 = 0x0E4;
  static_assert(kMember + kMemberSize == kActorsOffset);
  static_assert(kActorsOffset + 4 == kActorsCount && kActorsCount + 2 == kRegionsCount &&
                kRegionsCount + 2 == kRegionsOffset && kRegionsOffset + 4 == kSpawnsOffset);
  static_assert(kSpawnsOffset + 4 == kSpawnsCount && kSpawnsCount + 4 == kEntrancesOffset &&
                kEntrancesOffset + 4 == kEntrancesCount && kEntrancesCount + 4 == kContainersOffset);
  static_assert(kContainersOffset + 4 == kContainersCount && kContainersCount + 2 == kItemsCount &&
                kItemsCount + 2 == kItemsOffset && kItemsOffset + 4 == kVerticesOffset);
  static_assert(kVerticesOffset + 4 == kVerticesCount && kVerticesCount + 2 == kAmbientsCount &&
                kAmbientsCount + 2 == kAmbientsOffset && kAmbientsOffset + 4 == kVariablesOffset);
  static_assert(kVariablesOffset + 4 == kVariablesCount && kVariablesCount + 2 == kUnused08E &&
                kUnused08E + 6 == kScript && kScript + 8 == kExploredSize);
  static_assert(kExploredSize + 4 == kExploredOffset && kExploredOffset + 4 == kDoorsCount &&
                kDoorsCount + 4 == kDoorsOffset && kDoorsOffset + 4 == kAnimationsCount);
  static_assert(kAnimationsCount + 4 == kAnimationsOffset && kAnimationsOffset + 4 == kTiledCount &&
                kTiledCount + 4 == kTiledOffset && kTiledOffset + 4 == kSongOffset);
  static_assert(kSongOffset + 4 == kRestOffset && kRestOffset + 4 == kNotesOffset &&
                kNotesOffset + 4 == kNotesCount && kNotesCount + 4 == kTrapsOffset);
  static_assert(kTrapsOffset + 4 == kTrapsCount && kTrapsCount + 4 == kRestMovieDay &&
                kRestMovieDay + 8 == kRestMovieNight && kRestMovieNight + 8 == kUnused0E4);
  static_assert(kUnused0E4 + 56 == kSize);

  uint8_t member[kMemberSize] = {};
  uint32_t actorsOffset = 0;
  uint16_t actorsCount = 0;
  uint16_t regionsCount = 0;
  uint32_t regionsOffset = 0;
  uint32_t spawnsOffset = 0, spawnsCount = 0;
  uint32_t entrancesOffset = 0, entrancesCount = 0;
  uint32_t containersOffset = 0;
  uint16_t containersCount = 0;
  uint16_t itemsCount = 0;
  uint32_t itemsOffset = 0;
  uint32_t verticesOffset = 0;
  uint16_t verticesCount = 0;
  uint16_t ambientsCount = 0;
  uint32_t ambientsOffset = 0;
  uint32_t variablesOffset = 0;
  uint16_t variablesCount = 0;
  uint8_t script[8] = {};
  uint32_t exploredSize = 0, exploredOffset = 0;
  uint32_t doorsCount = 0, doorsOffset = 0;
  uint32_t animationsCount = 0, animationsOffset = 0;
  uint32_t tiledCount = 0, tiledOffset = 0;
  uint32_t songOffset = 0, restOffset = 0;
  uint32_t notesOffset = 0, notesCount = 0;
  uint32_t trapsOffset = 0, trapsCount = 0;
  uint8_t restMovieDay[8] = {};
  uint8_t restMovieNight[8] = {};

  // The 284 bytes, field by field in file order.
  std::vector<uint8_t> Write() const;
};

// The sections after the header, in the order the writer lays them out,
// and the record fields it reads or rewrites.
struct AreaFileLayout {
  static constexpr uint32_t kSongOffset = 0x11C, kSongSize = 144;
  static constexpr uint32_t kRestOffset = 0x1AC, kRestSize = 228;
  static constexpr uint32_t kFixedSize = 656;  // header, song and rest records
  static_assert(AreaFileHeader::kSize == kSongOffset && kSongOffset + kSongSize == kRestOffset &&
                kRestOffset + kRestSize == kFixedSize);

  static constexpr uint32_t kActorSize = 272, kRegionSize = 196, kSpawnSize = 200, kEntranceSize = 104,
                            kContainerSize = 192, kItemSize = 20, kVertexSize = 4, kAmbientSize = 212,
                            kVariableSize = 84, kDoorSize = 200, kAnimationSize = 76, kTiledSize = 104,
                            kNoteSize = 52, kTrapSize = 28;

  // Actor: the embedded creature image's file offset and size.
  static constexpr size_t kActorImageOffset = 0x88, kActorImageSize = 0x8C;
  static_assert(kActorImageSize + 4 <= kActorSize);
  // Trigger region: vertex count (u16) and first vertex (u32).
  static constexpr size_t kRegionVertexCount = 0x2A, kRegionFirstVertex = 0x2C;
  static_assert(kRegionVertexCount + 2 == kRegionFirstVertex && kRegionFirstVertex + 4 <= kRegionSize);
  // Container: first item and item count (u32), first vertex (u32) and
  // vertex count (u16); the word at 0x84 starts as -1.
  static constexpr size_t kContainerFirstItem = 0x40, kContainerItemCount = 0x44, kContainerFirstVertex = 0x50,
                          kContainerVertexCount = 0x54, kContainerPresetWord = 0x84;
  static_assert(kContainerFirstItem + 4 == kContainerItemCount && kContainerFirstVertex + 4 == kContainerVertexCount &&
                kContainerPresetWord + 4 <= kContainerSize);
  // Door: the four vertex lists (first vertex u32, count u16 each); the
  // word at 0x98 starts as -1.
  static constexpr size_t kDoorOpenFirst = 0x2C, kDoorOpenCount = 0x30, kDoorClosedCount = 0x32,
                          kDoorClosedFirst = 0x34, kDoorImpededOpenFirst = 0x48, kDoorImpededOpenCount = 0x4C,
                          kDoorImpededClosedCount = 0x4E, kDoorImpededClosedFirst = 0x50, kDoorPresetWord = 0x98;
  static_assert(kDoorOpenFirst + 4 == kDoorOpenCount && kDoorOpenCount + 2 == kDoorClosedCount &&
                kDoorClosedCount + 2 == kDoorClosedFirst);
  static_assert(kDoorImpededOpenFirst + 4 == kDoorImpededOpenCount &&
                kDoorImpededOpenCount + 2 == kDoorImpededClosedCount &&
                kDoorImpededClosedCount + 2 == kDoorImpededClosedFirst && kDoorPresetWord + 4 <= kDoorSize);
  // Tiled object: its cells while open (list A) and while closed (list B),
  // first vertex u32 and count u16 each.
  static constexpr size_t kTiledFirstA = 0x2C, kTiledCountA = 0x30, kTiledCountB = 0x32, kTiledFirstB = 0x34;
  static_assert(kTiledFirstA + 4 == kTiledCountA && kTiledCountA + 2 == kTiledCountB &&
                kTiledCountB + 2 == kTiledFirstB && kTiledFirstB + 4 <= kTiledSize);
  // Projectile trap: effect data offset (u32) and size (u16).
  static constexpr size_t kTrapEffectOffset = 0x08, kTrapEffectSize = 0x0C;
  static_assert(kTrapEffectOffset + 4 == kTrapEffectSize && kTrapEffectSize + 2 <= kTrapSize);
};
