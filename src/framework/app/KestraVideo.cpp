// The framework's calls into the video object and the draw interface.
#include "framework/app/detail/KestraVideo.h"

#include "framework/app/Kestra.h"
#include "render/draw/Draw.h"
#include "render/draw/Video.h"
#include "render/font/FontManager.h"
#include "render/image/VideoHelpers.h"

namespace vortan {

void CreateVideoObject(CKestra& kestra) {
  if (kestra.m_pVideo != nullptr) return;
  ::CreateVideoObject();
  // The frame's end takes pending screenshots and draws the cursor.
  SetFrameEndWork(&FinishFrameHelpers);
}

bool CreateVideoWindow(CKestra& kestra) {
  if (kestra.m_pVideo == nullptr || !kestra.m_pVideo->CreateMainWindow()) return false;
  // The glyph sheets follow the new window's pixel scale.
  FontReloadAll();
  kestra.m_pVideo->ApplyViewport();
  kestra.m_pVideo->Initialize();
  return true;
}

void ApplyStartWindowSize(CKestra& kestra) {
  if (kestra.m_pVideo != nullptr) kestra.SetWindowSize(kestra.m_pVideo->m_nWidth, kestra.m_pVideo->m_nHeight);
}

namespace {
FrameBackground g_frameBackground = nullptr;
FrameOverlay g_frameOverlay = nullptr;
}  // namespace

void SetFrameBackground(FrameBackground draw) { g_frameBackground = draw; }
void SetFrameOverlay(FrameOverlay draw) { g_frameOverlay = draw; }

void BeginVideoFrame(CKestra& kestra) {
  if (kestra.m_pVideo == nullptr) return;
  kestra.m_pVideo->BeginFrame();
  if (g_frameBackground != nullptr) g_frameBackground(kestra);
}

void FinishVideoFrame(CKestra& kestra) {
  if (kestra.m_pVideo == nullptr) return;
  if (g_frameOverlay != nullptr) g_frameOverlay();
  kestra.m_pVideo->FinishFrame();
}

void DestroyVideoObject(CKestra& kestra) {
  if (kestra.m_pVideo == nullptr) return;
  // The video object frees its system cursor and marks its textures for
  // deletion as it goes.
  delete kestra.m_pVideo;
  kestra.m_pVideo = nullptr;
  SetFrameEndWork(nullptr);
  DrawReleaseResources();
}

}  // namespace vortan

bool IsWindowFullscreen(const CKestra* app) {
  return app != nullptr && app->m_pVideo != nullptr && app->m_pVideo->m_pWindow != nullptr &&
         app->m_pVideo->IsFullScreen();
}
