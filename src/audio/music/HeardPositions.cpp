// The heard-position list: ordered, non-overlapping segments of stream bytes.
#include "audio/music/HeardPositions.h"

#include <algorithm>

// Keeps a sorted map from stream bytes to the song pieces they came from. Add cuts older segments
// around a new one, which keeps the list free of overlaps; Find's binary search depends on that
// and on the order by start.
void HeardPositions::Add(const HeardSegment& seg) {
  if (seg.length <= 0) return;
  const int64_t end = seg.start + seg.length;
  std::vector<HeardSegment> kept;
  kept.reserve(m_segments.size() + 2);
  for (const HeardSegment& old : m_segments) {
    const int64_t oldEnd = old.start + old.length;
    if (oldEnd <= seg.start || old.start >= end) {
      kept.push_back(old);
      continue;
    }
    if (old.start < seg.start) {  // the part before the new one stays
      HeardSegment head = old;
      head.length = seg.start - old.start;
      kept.push_back(head);
    }
    if (oldEnd > end) {  // so does the part after it
      HeardSegment tail = old;
      tail.start = end;
      tail.length = oldEnd - end;
      // With an old segment at 0 of length 100 and offset 500, and a new one covering 40 to 60,
      // the tail starts at 60 with length 40 and offset 560.
      tail.offset = old.offset + (end - old.start);
      kept.push_back(tail);
    }
  }
  kept.push_back(seg);
  std::sort(kept.begin(), kept.end(), [](const HeardSegment& a, const HeardSegment& b) { return a.start < b.start; });
  m_segments.swap(kept);
}

const HeardSegment* HeardPositions::Find(int64_t position) const {
  auto it = std::upper_bound(m_segments.begin(), m_segments.end(), position,
                             [](int64_t p, const HeardSegment& s) { return p < s.start; });
  // No segment starts at or before the position.
  if (it == m_segments.begin()) return nullptr;
  --it;
  return position < it->start + it->length ? &*it : nullptr;
}

void HeardPositions::DropBefore(int64_t position) {
  auto it = std::find_if(m_segments.begin(), m_segments.end(),
                         [&](const HeardSegment& s) { return s.start + s.length > position; });
  m_segments.erase(m_segments.begin(), it);
}
