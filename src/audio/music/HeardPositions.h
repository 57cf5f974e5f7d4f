// Which song, entry and entry offset each stretch of a music stream's bytes came from.
#pragma once

#include <cstdint>
#include <vector>

struct HeardSegment {
  int32_t song = -1;
  int32_t entry = -1;
  int64_t start = 0;  // stream byte position
  int64_t length = 0;
  int64_t offset = 0;  // byte offset within the entry at `start`
};

// Segments ordered by start, never overlapping: a new segment cuts away what
// it covers of older ones (trimming, splitting or removing them).
class HeardPositions {
 public:
  void Add(const HeardSegment& segment);
  // The segment holding the position, or null.
  const HeardSegment* Find(int64_t position) const;
  // Forgets segments that end at or before the position (already heard).
  void DropBefore(int64_t position);
  void Clear() { m_segments.clear(); }
  const std::vector<HeardSegment>& Segments() const { return m_segments; }

 private:
  std::vector<HeardSegment> m_segments;
};
