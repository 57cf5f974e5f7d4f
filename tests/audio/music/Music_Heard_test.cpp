// Heard-position segments: a new segment cuts away what it covers of older ones, and lookups find the holder of a position.
#include <gtest/gtest.h>

#include <vector>

#include "audio/music/HeardPositions.h"

namespace {

// Holds the compared part of a HeardSegment, leaving out its first field; the defaulted equality
// lets whole vectors be compared.
struct Span {
  int32_t entry;
  int64_t start, length, offset;
  bool operator==(const Span&) const = default;
};

std::vector<Span> Spans(const HeardPositions& h) {
  std::vector<Span> out;
  for (const HeardSegment& s : h.Segments()) out.push_back({s.entry, s.start, s.length, s.offset});
  return out;
}

TEST(HeardPositions, NewSegmentsTrimSplitAndReplaceOlderOnes) {
  struct Case {
    const char* what;
    HeardSegment add;
    // Spans are expected in order of start. Cutting a segment's front moves its offset along with
    // its start: adding 20..50 inside 0..100 leaves a right part at 50 with offset 1000 + 50 =
    // 1050.
    std::vector<Span> expect;
  } cases[] = {
      {"after the end", {0, 9, 300, 10, 0}, {{1, 0, 100, 1000}, {2, 100, 100, 0}, {9, 300, 10, 0}}},
      {"inside one: split", {0, 9, 20, 30, 0}, {{1, 0, 20, 1000}, {9, 20, 30, 0}, {1, 50, 50, 1050}, {2, 100, 100, 0}}},
      {"across both: trim", {0, 9, 80, 40, 0}, {{1, 0, 80, 1000}, {9, 80, 40, 0}, {2, 120, 80, 20}}},
      {"over all: replace", {0, 9, 0, 500, 7}, {{9, 0, 500, 7}}},
      {"empty: nothing", {0, 9, 50, 0, 0}, {{1, 0, 100, 1000}, {2, 100, 100, 0}}},
  };
  for (const Case& c : cases) {
    HeardPositions h;
    // The later segment is added first, so the order must come from Add, not from the calls.
    h.Add({0, 2, 100, 100, 0});
    h.Add({0, 1, 0, 100, 1000});
    h.Add(c.add);
    EXPECT_EQ(Spans(h), c.expect) << c.what;
  }
  HeardPositions h;
  h.Add({0, 1, 0, 100, 1000});
  h.Add({0, 2, 150, 50, 0});
  // Ends are exclusive: 99 is the last position of entry 1, and 200 is just past 150 + 50.
  ASSERT_NE(h.Find(99), nullptr);
  EXPECT_EQ(h.Find(99)->entry, 1);
  EXPECT_EQ(h.Find(120), nullptr);  // a gap
  EXPECT_EQ(h.Find(-1), nullptr);
  EXPECT_EQ(h.Find(200), nullptr);
  // Entry 1 ends exactly at 100, so it goes whole.
  h.DropBefore(100);
  EXPECT_EQ(Spans(h), (std::vector<Span>{{2, 150, 50, 0}}));
}

}  // namespace
