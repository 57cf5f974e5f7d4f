// Our start: the process context and options, SDL video, the video object's main window (renderer, recorder,
// shaders) and its first frame swapped.
#include <GL/gl.h>
#include <SDL.h>

#include "framework/app/Kestra.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Video.h"

namespace {

class StartKestra : public CKestra {
 public:
  StartKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool ConfirmQuit() override { return false; }
};

}  // namespace

int main(int, char**) {
  LuaStartup();
  vortan::SetShaderFolder(VORTAN_SHADER_DIR);
  // The baseline opens a 1024 x 768 window, not the full screen.
  SetOptionString("Window", "Full Screen", "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  StartKestra kestra;
  CVideo* video = CreateVideoObject();
  if (!video->CreateMainWindow()) return 2;
  glFinish();
  delete video;
  kestra.m_pVideo = nullptr;
  SDL_Quit();
  return 0;
}
