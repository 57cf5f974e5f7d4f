// What resting asks of the world, store, chapter and movie screens and of the script engine, with a stand-in form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGameSprite;

// The screens' side of a rest. The stand-in keeps what it was told (the
// screen switched to, the movies, the pending rest) and answers "not busy,
// no dream to show, no dream script"; the in-game and front-end screens
// install the real one.
class IRestScreens {
 public:
  enum Screen : uint8_t { kNone, kWorld, kStore, kChapter };
  virtual ~IRestScreens() = default;
  virtual bool IsPaused() const { return paused; }
  virtual void TogglePause() { paused = !paused; }
  // The world screen's busy flag and wait counter.
  virtual bool IsBusy() const { return busy; }
  virtual int32_t GetWaitCounter() const { return waitCounter; }
  // The active screen is the movie player or the chapter screen.
  virtual bool IsMovieOrChapterActive() const { return movieOrChapter; }
  virtual bool IsStoreActive() const { return storeActive; }
  // The store screen is still marked open.
  virtual bool IsStoreOpen() const { return storeOpen; }
  virtual void SwitchTo(Screen screen) { shown.push_back(screen); }
  // The world screen runs the rest at its next update.
  virtual void SetPendingRest(uint8_t dream, uint32_t hours, bool inn, bool movie, uint32_t cost) {
    (void)dream, (void)hours, (void)inn, (void)movie, (void)cost;
    ++pendingRests;
  }
  // The chapter screen prepares the dream; true when it has something to show.
  virtual bool ShowDream(int32_t dream, bool fromStore) {
    dreams.push_back(dream);
    (void)fromStore;
    return dreamShows;
  }
  virtual void PlayMovie(const std::string& name) { movies.push_back(name); }
  // The chapter screen shows the after-rest dream text of that name (the
  // other machines' copy of a dream); the stand-in keeps the name.
  virtual void ShowDreamText(const std::string& name) { dreamTexts.push_back(name); }
  // The creature's dream script chose a response with actions (queued on
  // the creature, its queue cleared first): true.
  virtual bool RunDreamScript(CGameSprite& creature) {
    (void)creature;
    return false;
  }

  bool paused = false, busy = false, movieOrChapter = false, storeActive = false, storeOpen = false;
  bool dreamShows = false;
  int32_t waitCounter = 0;
  uint32_t pendingRests = 0;
  std::vector<Screen> shown;
  std::vector<int32_t> dreams;
  std::vector<std::string> movies;
  std::vector<std::string> dreamTexts;
};

namespace vortan {
// The screens the rest talks to; the stand-in until one is installed.
IRestScreens& RestScreens();
void SetRestScreens(IRestScreens* screens);  // null puts the stand-in back
}  // namespace vortan
