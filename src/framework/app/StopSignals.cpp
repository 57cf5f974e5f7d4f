// The stop signals' handlers: they only note the signal; the main loop acts on it.
#include "framework/app/StopSignals.h"

#include <SDL.h>

#include <csignal>

namespace vortan {
namespace {

volatile sig_atomic_t g_stopSignal = 0;

// Nothing but a store: the loop polls the flag within one frame budget, and
// everything the exit path does (Lua, files, the window) is unsafe here.
void NoteStopSignal(int signal) { g_stopSignal = signal; }

}  // namespace

bool InstallStopSignalHandlers() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action = {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  bool ok = sigaction(SIGTERM, &action, nullptr) == 0;
  ok = sigaction(SIGINT, &action, nullptr) == 0 && ok;
  return ok;
}

int StopSignalReceived() { return g_stopSignal; }

void ClearStopSignal() { g_stopSignal = 0; }

}  // namespace vortan
