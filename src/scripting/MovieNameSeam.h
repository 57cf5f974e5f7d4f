// What the script API asks of the movie player: the name of the movie it holds.
#pragma once

namespace vortan {

// Answers the name of the movie resource the movie player holds (null or
// empty when it holds none). The movie player installs it; without one no
// movie is reported, which is what a player holding no movie answers.
using CurrentMovieNameSource = const char* (*)();
void SetCurrentMovieNameSource(CurrentMovieNameSource source);

}  // namespace vortan
