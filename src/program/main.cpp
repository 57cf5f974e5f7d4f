// Process entry of the program.
#include "framework/core/Exit.h"
#include "framework/core/Log.h"
#include "framework/core/Version.h"

int main(int, char**) {
  vortan::LogInfo("v%d.%d.%d.%d", vortan::kVersionMajor, vortan::kVersionMinor, vortan::kVersionPatch,
                  vortan::kVersionBuild);
  vortan::ExitProgram(0);
}
