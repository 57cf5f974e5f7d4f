// The movie player: one movie full-screen, letterboxed, with its replacement sound, subtitles and follow-up queue.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "audio/Sound.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/screen/KeyBindings.h"
#include "render/font/CVidFont.h"
#include "screens/Engine.h"
#include "screens/frontend/movies/MovieSubtitles.h"

class CWbmResource;

// Plays a movie resource (type 1023) over the whole virtual screen and hands
// back to the screen that was active before when the movie ends or is
// skipped. The rule table MVESND may replace a movie ("OVERRIDE") and add a
// sound to the replacement ("SOUND_OVERRIDE"); the Lua table `movies` gives
// the subtitles; every movie but the credits is recorded as watched under
// the name that was asked for. Movies queued while one plays follow it.
class CVortanProjector : public CVortanEngine {
 public:
  CVortanProjector();
  ~CVortanProjector() override;

  void OnActivate() override;                                          // 4
  void OnDeactivate() override;                                        // 5
  bool SendEventToMenus(const SDL_Event& event, bool flag) override;   // 11
  bool WantsLeftButton() override { return true; }                     // 27
  void OnLeftButtonUp(int32_t x, int32_t y) override;                  // 30
  int16_t GetKeyCount() override { return kKeys; }                     // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }           // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }    // 43
  void UpdateLogic() override;                                         // 52
  void Draw() override;                                                // 53

  // Nothing with "Disable Movies" set or an empty name; otherwise the queue
  // is emptied and the movie starts.
  virtual void PlayMovie(const char* movie);
  // A movie to play once the current one ends.
  virtual void QueueMovie(const char* movie);
  // Draws the subtitles of `name` (lower case) at `readyFrames` into
  // `rect`; the menus' movie items call it for their own movies.
  virtual void DrawSubtitles(CWbmResource* movie, const char* name, int32_t readyFrames, const CRect& rect);
  void StartMovie(const char* movie);

  // The longest single sleep for the next frame: a movie whose timestamps
  // jump far ahead would otherwise stop the program taking input; the rest
  // of the wait is slept over the next ticks, so valid movies keep their pace.
  static constexpr uint32_t kMaxSleepMs = 100;

  CWbmResource* m_pMovie = nullptr;
  int32_t m_nStopRequest = 0;
  uint8_t m_bDone = 0;
  uint8_t m_nStartState = 0;  // 2 on every activation
  std::deque<CResRef> m_queue;
  CSound m_sound;
  CString m_currentMovie;  // the name asked for
  CVidFont m_font;
  uint32_t m_nSleepOwed = 0;  // milliseconds still to wait for the next frame
  // The subtitles drawn by the last call of DrawSubtitles.
  std::vector<vortan::MovieSubtitle> m_lastSubtitles;

 private:
  static constexpr int16_t kKeys = 2;
  void ReturnToPrevious();
  bool m_bRestarting = false;
  CKeyBinding m_keyTable[kKeys];
  int32_t m_pressedKeys[kKeys] = {};
};
