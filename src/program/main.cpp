// Process entry of the program: the crash handler first, then the start-up road.
#include "framework/app/CrashHandler.h"
#include "framework/app/Startup.h"

int main(int argc, char** argv) {
  // Every later step, start-up included, runs under the crash handler.
  InstallCrashHandler();
  ApplicationMain(argc, argv);
}
