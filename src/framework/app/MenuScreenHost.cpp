// The menus' host on the screens' side: what the menus draw and set through the application's screens.
#include "framework/app/MenuScreenHost.h"

#include "screens/EngineLinks.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"
#include "game/ButtonArray.h"
#include "screens/FrameTimes.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenStandIns.h"

namespace vortan {

namespace {

// The cursor, game and inventory are those the application linked to the
// screen base; the maps and the movie screen are the application object's.
class ApplicationMenuScreenHostImpl final : public ui::IMenuScreenHost {
 public:
  // Links are looked up anew on each call, so a cursor linked or unlinked later is honoured; with
  // none linked the call does nothing.
  void SetCursorPressed(bool pressed) override {
    if (CGameCursor* cursor = GetScreenBaseLinks().cursor) cursor->SetPressed(pressed);
  }
  // Reaches the cursor through the application object rather than the screen links, so both that
  // object and its cursor must exist.
  void ShowPlainCursor() override {
    if (g_pVortanKestra && g_pVortanKestra->m_pCursor) g_pVortanKestra->m_pCursor->SetCursor(0, true, -1);
  }
  // Without a linked game the answer is false, the same as when the button array's own draw
  // returns false.
  bool DrawActionButton(const CPoint& at, const CRect& clip, bool pressed, int32_t index) override {
    CMerGame* game = GetScreenBaseLinks().game;
    return game && game->GetButtonArray().DrawButton(at, clip, pressed, index);
  }
  void DrawActionButtonIcon(const CPoint& at, const CRect& clip, bool pressed, int32_t index) override {
    if (CMerGame* game = GetScreenBaseLinks().game) game->GetButtonArray().DrawButtonIcon(at, clip, pressed, index);
  }
  void DrawInventoryCounts(const CRect& r) override {
    if (CScreenInventory* inventory = GetScreenBaseLinks().inventory) inventory->DrawItemCounts(r);
  }
  // Kind 1 draws the area map and kind 2 the world map; any other kind, or a map not yet made,
  // draws nothing.
  void DrawMap(int32_t kind, const CRect& r) override {
    if (!g_pVortanKestra) return;
    if (kind == 1 && g_pVortanKestra->m_pMap) g_pVortanKestra->m_pMap->DrawAreaMap(r);
    if (kind == 2 && g_pVortanKestra->m_pWorldMap) g_pVortanKestra->m_pWorldMap->DrawWorldMap(r);
  }
  void DrawFrameTimes(const CRect& r) override {
    // The source is set again before each draw. It captures nothing and reads g_pKestra when
    // called, so it yields 0 once the framework object is gone.
    CFrameTimeDisplay::SetStepTimeSource(
        [](int32_t index) { return g_pKestra != nullptr ? g_pKestra->GetStepTime(index) : 0u; });
    CFrameTimeDisplay::Draw(r);
  }
  // Tests the same two pointers as DrawMovieSubtitles, which silently draws nothing when this is
  // false.
  bool HasMovieScreen() override { return g_pVortanKestra && g_pVortanKestra->m_pProjector; }
  void DrawMovieSubtitles(CWbmResource* movie, const char* name, int32_t frames, const CRect& area) override {
    if (g_pVortanKestra && g_pVortanKestra->m_pProjector) {
      g_pVortanKestra->m_pProjector->DrawSubtitles(movie, name, frames, area);
    }
  }
};

}  // namespace

// Built on the first call and kept until the process exits; it holds no state, so it may be
// installed before any screen exists.
ui::IMenuScreenHost& ApplicationMenuScreenHost() {
  static ApplicationMenuScreenHostImpl host;
  return host;
}

}  // namespace vortan
