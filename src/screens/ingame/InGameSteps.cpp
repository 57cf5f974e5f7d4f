// The in-game screens' shared logic step (the world runs on) and draw step (pending save, the shaded area).
#include "screens/ingame/InGameSteps.h"

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/Geometry.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Shapes.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"

namespace vortan::ingame {

void RunWorldLogicStep(CVortanEngine& screen) {
  if (CScreenWorld* world = GetScreenBaseLinks().world) world->UpdateWorld(0);
  screen.SetCursorKind(0);
}

void RunPendingSave() {
  if (CMerGame* game = GetScreenBaseLinks().game) game->ProcessPendingSave();
}

bool DrawAreaBehindMenus() {
  CMerGame* game = GetScreenBaseLinks().game;
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) return false;
  // An area whose viewport has no tile layout yet has nothing to draw; the
  // shade still goes over whatever the frame holds.
  const CMeridian* view = AreaMeridian(area);
  if (view != nullptr && view->m_bDrawReady != 0) {
    area->m_pVideo = ProcessVideo();
    EnableScissor();
    area->RenderToTarget();
    DisableScissor();
  }
  const CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  DrawFillRect(screen, screen, kBehindMenusShade);
  return true;
}

void RunSharedDrawStep() {
  RunPendingSave();
  DrawAreaBehindMenus();
}

}  // namespace vortan::ingame
