// The chapter and text screens as the world's script actions reach them.
#pragma once

#include <cstdint>

namespace vortan {

// With `allPlayers` (the host of a session) the chapter screen shows the
// chapter and its text for every player; else this machine's active screen
// becomes the chapter screen with the text. The same for a text screen
// alone. The null object shows nothing; the application installs the
// front-end's screen where it builds its screens.
class IChapterScreens {
 public:
  virtual ~IChapterScreens() = default;
  virtual void ShowChapter(int32_t /*chapter*/, const char* /*text*/, bool /*allPlayers*/) {}
  virtual void ShowTextScreen(const char* /*text*/, bool /*allPlayers*/) {}
};

IChapterScreens& ChapterScreens();
// Null puts the null object back.
void SetChapterScreens(IChapterScreens* screens);

}  // namespace vortan
