// The start-up road from the process entry to the main loop, in its binding order.
#include <SDL.h>

#include "animation/standin/AnimationTestHooks.h"
#include "audio/AcmSeam.h"
#include "audio/MovieAudioSeam.h"
#include "audio/SoundMixer.h"
#include "audio/SoundTestHooks.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/resources/MovieResource.h"
#include "framework/resources/SoundResource.h"
#include "area/viewport/ViewportSeams.h"
#include "area/viewport/ViewportTestHooks.h"
#include "area/viewport/WeatherTestHooks.h"
#include "area/navigation/NavigationTestHooks.h"
#include "framework/app/EffectTestHooks.h"
#include "effects/projectiles/ProjectileTestHooks.h"
#include "effects/projectiles/Projectiles.h"
#include "game/GameTestHooks.h"
#include "render/font/FontManager.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/spellbook/SpellbookTestHooks.h"
#include "screens/WorldTestHooks.h"
#include "screens/ActionBarTestHooks.h"
#include "screens/FrontDoorTestHooks.h"
#include "scripting/ScriptApi.h"
#include "ui/MenuTestHooks.h"
#include "ui/exports/CharacterTable.h"
#include "ui/exports/CharacterTableTestHooks.h"
#include "ui/exports/InventoryTestHooks.h"

CVortanKestra* g_pVortanKestra = nullptr;

namespace {

// The last exit step: the mixer closes its device, so an output driver that
// writes a file completes it.
void ShutDownSound() {
  if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pSoundMixer != nullptr) g_pVortanKestra->m_pSoundMixer->Shutdown();
  vortan::MovieAudioShutdown();
}

}  // namespace

void ApplicationMain(int argc, char** argv) {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
    // A machine without a sound device still runs, silent.
    vortan::LogWarn("SDL_Init: %s; starting without audio", SDL_GetError());
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) vortan::LogError("SDL_Init: %s", SDL_GetError());
  }
  vortan::SetApplicationName(vortan::kDefaultApplicationName);
  // Movie sound plays through the audio layer's OpenAL context; the
  // resources stay below the audio library and only hold the call.
  vortan::SetMovieSoundContext(vortan::MovieAudioEnsureContext);
  // WAVC sounds decode through the audio layer's ACM decoder, for the same
  // reason.
  vortan::SetAcmDecoder({AudioStreamOpen, AcmReadSamples, AudioStreamClose});
  // TrueType resources hand their bytes to the font manager when they parse.
  vortan::InstallFontHooks();
  LuaStartup();
  // The menus' tables of a creature are rebuilt on this state.
  vortan::InstallCharacterTableExport();
  vortan::ComputeRoots();
  LoadEngineSettings();
  LoadOptionsFile("Vortan");
  // Registered first, so it runs after every other exit step.
  vortan::RegisterExitStep(ShutDownSound);
  auto* app = new CVortanKestra(argc, argv);
  g_pVortanKestra = app;
  // The automation mode is the user's to choose: the command line or the
  // options file, read before any script of the installation runs.
  const bool automation = GetOptionInt("Program Options", "Cucumber", 0) != 0;
  // Every area owns its viewport; the menus reach the visible one.
  vortan::InstallAreaViewports();
  // An area file's waiting projectiles are made as its set-up reads them.
  vortan::InstallProjectileSeams();
  app->ApplicationStartup();
  if (automation) {
    vortan::RegisterGameTestHooks(vortan::LuaState());
    vortan::RegisterAnimationTestHooks(vortan::LuaState());
    vortan::RegisterSoundTestHooks(vortan::LuaState());
    vortan::RegisterViewportTestHooks(vortan::LuaState());
    vortan::RegisterWorldScreenTestHooks(vortan::LuaState());
    vortan::RegisterActionBarTestHooks(vortan::LuaState());
    vortan::RegisterFrontDoorTestHooks(vortan::LuaState());
    vortan::RegisterWeatherTestHooks(vortan::LuaState());
    vortan::ui::RegisterMenuTestHooks(vortan::LuaState());
    vortan::RegisterEffectTestHooks(vortan::LuaState());
    vortan::RegisterProjectileTestHooks(vortan::LuaState());
    vortan::RegisterCharacterTableTestHooks(vortan::LuaState());
    vortan::RegisterInventoryTestHooks(vortan::LuaState());
    vortan::RegisterSpellbookTestHooks(vortan::LuaState());
    // Animations placed before the game holds areas go on the shown one.
    vortan::SetShownAreaQuery([] { return vortan::ShownAreaViewport() != nullptr; });
    vortan::SetShownAreaLayer(vortan::UpdateShownAreaVisuals,
                              [](IAnimationViewport& viewport) {
                                vortan::DrawShownAreaVisuals(viewport);
                                CPoint origin;
                                vortan::ShownAreaViewport()->GetViewPosition(origin.x, origin.y);
                                vortan::DrawShownAreaNavigation(CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), origin);
                              });
    TestHarnessStartup();
    app->m_bAutomation = true;
  }
  InitLuaConsole(vortan::LuaState());
  app->MainLoop();
}
