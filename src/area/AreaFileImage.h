// CAreaFileImage: an area file's bytes checked whole, with the sections its set-up walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The area file ("AREA" "V1.0") as the set-up reads it. Validate checks
// every offset, count and index the set-up will follow before anything is
// created from the image: the sections, the vertex and item ranges of
// regions, doors and containers, the embedded creature images, the trap
// data, the song and rest records and the explored mask. After it answers
// true every record the accessors hand out lies inside the image.
class CAreaFileImage {
 public:
  static constexpr size_t kHeaderSize = 284;
  static constexpr size_t kSongSize = 144, kRestSize = 228, kActorSize = 272, kTriggerSize = 196,
                          kSpawnPointSize = 200, kEntranceSize = 104, kContainerSize = 192, kItemSize = 20,
                          kVertexSize = 4, kAmbientSize = 212, kVariableSize = 84, kDoorSize = 200,
                          kAnimationSize = 76, kTiledSize = 104, kMapNoteSize = 52, kTrapSize = 28;

  struct Section {
    uint32_t offset = 0;
    uint32_t count = 0;
  };

  // False with the failing section's name ("header", "actors", "actor 3
  // image", "door 0 vertices", ...) in `section`.
  bool Validate(const uint8_t* data, size_t size, std::string& section);

  const uint8_t* Record(const Section& s, size_t recordSize, uint32_t i) const {
    return m_data + s.offset + size_t(i) * recordSize;
  }
  const uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }

  Section actors, triggers, spawnPoints, entrances, containers, items, vertices, ambients, variables, doors,
      animations, tiled, mapNotes, traps;
  uint32_t songOffset = 0, restOffset = 0;
  uint32_t exploredOffset = 0, exploredSize = 0;

  static uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
  static uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }

 private:
  bool Table(const Section& s, size_t recordSize) const;
  bool VertexRange(uint32_t first, uint32_t count) const;

  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
