// The movie player's start, queue, frame pacing, letterboxing, subtitles and input.
#include "screens/frontend/movies/Projector.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/screen/ScreenHost.h"
#include "framework/resources/CResource.h"
#include "framework/resources/MovieResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "render/font/TextLayout.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "scripting/MovieNameSeam.h"
#include "ui/MenuTable.h"

namespace {

constexpr int32_t kMovieType = 1023;
constexpr uint32_t kQuitEvent = 0x100;
constexpr uint32_t kKeyDownEvent = 0x300;
constexpr uint32_t kButtonDownEvent = 0x401;
constexpr uint32_t kButtonUpEvent = 0x402;
constexpr uint32_t kTouchEvent = 0x805;
constexpr uint32_t kSubtitleTint = 0xFFCCCCCC;
constexpr const char* kProgram = "Program Options";

// The replacement of a movie in MVESND: the "OVERRIDE" and "SOUND_OVERRIDE"
// cells of its row, empty where the cell is the table's default.
struct MovieReplacement {
  CString movie;
  CString sound;
};

MovieReplacement FindReplacement(const CString& asked) {
  MovieReplacement r;
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game == nullptr) return r;
  const C2DATable& table = game->m_rules.Table(RuleTable::MVESND);
  CString row = asked;
  row.MakeUpper();
  const CString& movie = table.GetAt(CString("OVERRIDE"), row);
  if (movie == table.m_default) return r;
  r.movie = movie;
  const CString& sound = table.GetAt(CString("SOUND_OVERRIDE"), row);
  if (!(sound == table.m_default)) r.sound = sound;
  return r;
}

bool SameName(const CString& a, const char* b) { return CResRef(a) == CResRef(b); }

// The script API asks for the movie being shown: the resource name of the
// movie the active player holds (the one played, after any replacement).
// Resource names are interned, so the text outlives the answer.
const char* ShownMovieName() {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  auto* player = host != nullptr ? dynamic_cast<CVortanProjector*>(host->ActiveEngine()) : nullptr;
  return player != nullptr && player->m_pMovie != nullptr ? player->m_pMovie->m_name : nullptr;
}

// Players alive; the answer is installed while there is one.
int g_players = 0;

}  // namespace

CVortanProjector::CVortanProjector() {
  m_keyTable[0] = CKeyBinding(32, 0, 0);
  m_keyTable[1] = CKeyBinding(27, 0, 0);
  if (g_players++ == 0) vortan::SetCurrentMovieNameSource(&ShownMovieName);
}

CVortanProjector::~CVortanProjector() {
  if (m_pMovie != nullptr) dimmUnloadResource(m_pMovie);
  if (--g_players == 0) vortan::SetCurrentMovieNameSource(nullptr);
}

void CVortanProjector::PlayMovie(const char* movie) {
  if (GetOptionInt(kProgram, "Disable Movies", 0) != 0) return;
  if (movie == nullptr || movie[0] == '\0') return;
  m_queue.clear();
  StartMovie(movie);
}

void CVortanProjector::QueueMovie(const char* movie) {
  if (movie != nullptr && movie[0] != '\0') m_queue.emplace_back(movie);
}

void CVortanProjector::StartMovie(const char* movie) {
  if (movie == nullptr || movie[0] == '\0') return;
  const CString asked(CResRef(movie).ToString());
  const MovieReplacement replacement = FindReplacement(asked);
  const bool replaced = !replacement.movie.IsEmpty();
  const CString played = replaced ? replacement.movie : asked;

  if (m_pMovie != nullptr) dimmUnloadResource(m_pMovie);
  m_pMovie = dynamic_cast<CWbmResource*>(dimmFindResource(CResRef(played), kMovieType, false));
  if (m_pMovie == nullptr || m_pMovie->GetData() == nullptr) {
    // An installation may leave movies out (the demo has none): the caller
    // goes on as after the movie, so this is no fault of the run.
    vortan::LogInfo("movie %s not found or unreadable; not shown", played.GetString());
    m_pMovie = nullptr;
    // A follow-up that is missing ends like a finished movie, so the queue
    // goes on instead of leaving a black screen; before the player shows,
    // the previous screen simply stays.
    vortan::ScreenHost* host = vortan::GetScreenHost();
    if (host != nullptr && host->ActiveEngine() == this) m_nStopRequest = 1;
    CVortanEngine::OnDeactivate();
    return;
  }

  m_sound.Stop();
  if (replaced && !replacement.sound.IsEmpty()) {
    m_sound.SetResRef(CResRef(replacement.sound));
    m_sound.SetChannel(0, 0);
    m_sound.Play(0);
  } else {
    m_sound.SetResRef(CResRef());
  }

  vortan::AppHost& app = vortan::GetAppHost();
  if (SameName(played, "QULOGO")) {
    app.MarkMovieWatched("QULOGO");
    app.MarkMovieWatched("MERELOGO");
  } else if (!SameName(played, "ENDCRDIT") && !SameName(played, "CREDITS")) {
    app.MarkMovieWatched(asked.GetString());
  }

  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (host != nullptr && host->ActiveEngine() == this) {
    // The movie just found stays; only the screen's own state restarts.
    m_bRestarting = true;
    OnDeactivate();
    m_bRestarting = false;
    OnActivate();
  } else {
    SwitchToEngine(this);
  }
  m_currentMovie = asked;
}

void CVortanProjector::ReturnToPrevious() {
  if (m_pPreviousEngine != nullptr && m_pPreviousEngine != this) SwitchToEngine(m_pPreviousEngine);
}

void CVortanProjector::OnActivate() {
  m_nStartState = 2;
  m_nSleepOwed = 0;
  // A picture font keeps the size it had: start from the default so that
  // the raise does not add up over activations.
  m_font.m_nPointSize = 10;
  m_font.SetResRef(CResRef("NORMAL"));
  m_font.m_nPointSize += 15;
  m_font.SetColor(0xFFFFFFFF);
  m_font.SetTintColor(kSubtitleTint);

  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->StartSong(-1, 5, 0);
  m_sound.Stop();
  if (m_sound.GetResRef().IsValid()) m_sound.Play(0);
  vortan::GetAppHost().SetMoviePlaying(true);

  if (m_pMovie == nullptr || m_pMovie->GetData() == nullptr) {
    m_pMovie = nullptr;
    ReturnToPrevious();
    return;
  }
  const int32_t volume = std::clamp(GetOptionInt(kProgram, "Volume Movie", 100), 0, 100);
  m_pMovie->SetVolume(float(volume) / 100.0f);

  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetVisible(false);
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_DISABLE);
}

void CVortanProjector::OnDeactivate() {
  m_sound.Stop();
  if (!m_bRestarting && m_pMovie != nullptr) {
    dimmUnloadResource(m_pMovie);
    m_pMovie = nullptr;
  }
  vortan::GetAppHost().SetMoviePlaying(false);
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetVisible(true);
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionClient(s) && s.handler != nullptr) s.handler->SendSyncSignal('S', '1');
}

void CVortanProjector::UpdateLogic() {
  if (m_pMovie != nullptr && m_nSleepOwed == 0) {
    bool ready = false;
    while (!(ready = m_pMovie->UpdateFrame()) && !m_pMovie->IsFinished()) {
    }
    if (ready) {
      CVideo* video = vortan::ProcessVideo();
      if (video != nullptr) video->BeginFrame();
      int32_t width = 0, height = 0;
      m_pMovie->GetVideoSize(width, height);
      if (width > 0 && height > 0) {
        // Fitted to the screen's width, or to its height when that leaves
        // the picture taller than the screen; centred either way.
        int64_t w = g_nVirtualWidth;
        int64_t h = int64_t(height) * g_nVirtualWidth / width;
        if (h > g_nVirtualHeight) {
          h = g_nVirtualHeight;
          w = int64_t(width) * g_nVirtualHeight / height;
        }
        const int32_t x = int32_t((g_nVirtualWidth - w) / 2);
        const int32_t y = int32_t((g_nVirtualHeight - h) / 2);
        m_pMovie->SetRect(x, y, x + int32_t(w), y + int32_t(h));
        m_pMovie->Draw();
      }
      if (GetOptionInt(kProgram, "Display Subtitles", 1) != 0) {
        CString lower = m_currentMovie;
        lower.MakeLower();
        DrawSubtitles(m_pMovie, lower.GetString(), m_pMovie->GetReadyFrameCount(),
                      CRect(32, 32, g_nVirtualWidth - 32, g_nVirtualHeight - 32));
      }
      if (video != nullptr) video->FinishFrame(false);
    }
    m_nSleepOwed = m_pMovie->GetFrameDelay();
  }
  if (m_nSleepOwed > 0) {
    const uint32_t now = std::min(m_nSleepOwed, kMaxSleepMs);
    vortan::ClockSleep(now);
    m_nSleepOwed -= now;
  }
  if (m_pMovie != nullptr && m_pMovie->IsFinished() && m_bDone == 0) m_nStopRequest = 1;
  if (m_bDone != 0) {
    m_bDone = 0;
    ReturnToPrevious();
  }
}

void CVortanProjector::Draw() {
  if (m_bDone != 0 || m_nStopRequest == 0) return;
  m_nStopRequest = 0;
  if (m_queue.empty()) {
    m_bDone = 1;
    return;
  }
  // The next movie starts with the rest of the queue kept behind it, so a
  // chain of any length plays through.
  const CResRef next = m_queue.front();
  m_queue.pop_front();
  if (GetOptionInt(kProgram, "Disable Movies", 0) != 0) {
    m_queue.clear();
    m_bDone = 1;
    return;
  }
  StartMovie(next.ToString().GetString());
}

void CVortanProjector::DrawSubtitles(CWbmResource*, const char* name, int32_t readyFrames, const CRect& rect) {
  // The interface scripts' state, where `movies` lives.
  m_lastSubtitles = vortan::FindMovieSubtitles(vortan::ui::MenuLua(), name, readyFrames);
  for (const vortan::MovieSubtitle& subtitle : m_lastSubtitles) {
    const CString text = GetStrrefText(subtitle.strref);
    m_font.SetTintColor(kSubtitleTint);
    m_font.RenderText(text.GetString(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, rect,
                      uint32_t(subtitle.placement1), uint32_t(subtitle.placement2), false, vortan::EngineMode() == 2);
  }
}

bool CVortanProjector::SendEventToMenus(const SDL_Event& event, bool flag) {
  switch (event.type) {
    case kQuitEvent:
      m_queue.clear();
      m_nStopRequest = 1;
      return false;
    case kKeyDownEvent: {
      const int32_t key = event.key.keysym.sym;
      if (key == 13 || key == 27 || key == 32) {
        m_nStopRequest = 1;
        return true;
      }
      break;
    }
    case kButtonDownEvent:
      return true;
    case kButtonUpEvent:
      if (!vortan::GetAppHost().IsTouchUI()) m_nStopRequest = 1;
      return true;
    case kTouchEvent:
      m_nStopRequest = 1;
      return true;
    default:
      break;
  }
  return CVortanEngine::SendEventToMenus(event, flag);
}

void CVortanProjector::OnLeftButtonUp(int32_t, int32_t) { m_nStopRequest = 1; }
