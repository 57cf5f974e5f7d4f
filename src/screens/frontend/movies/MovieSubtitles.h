// The subtitles of a movie frame, read from the interface scripts' Lua table `movies`.
#pragma once

#include <cstdint>
#include <vector>

struct lua_State;

namespace vortan {

// One subtitle to draw: the text's string reference and the two placement
// values the text drawing takes.
struct MovieSubtitle {
  uint32_t strref = 0;
  int32_t placement1 = 0;
  int32_t placement2 = 0;
  bool operator==(const MovieSubtitle&) const = default;
};

// The entries of the global `movies` that show at `frame` of the movie
// `lowerName` (its name in lower case): entry [1] equal to the name,
// [2] <= frame <= [3], a positive string reference [4]; [5] and [6] are the
// placement values. The table is written by scripts, so anything that is
// not a table, a string or a number where one is expected skips the entry;
// no metamethod runs and the Lua stack is left as it was.
std::vector<MovieSubtitle> FindMovieSubtitles(lua_State* L, const char* lowerName, int32_t frame);

}  // namespace vortan
