// Process entry of the program: the crash handler and the stop signals first, then the start-up road.
#include "framework/app/CrashHandler.h"
#include "framework/app/Startup.h"
#include "framework/app/StopSignals.h"

int main(int argc, char** argv) {
  // Every later step, start-up included, runs under the crash handler.
  InstallCrashHandler();
  // Before SDL starts, so that SDL does not take these signals for itself.
  vortan::InstallStopSignalHandlers();
  ApplicationMain(argc, argv);
}
