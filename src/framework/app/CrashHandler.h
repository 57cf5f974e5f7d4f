// The crash handler: fatal signals write a numbered text dump under the Documents folder, tell the player, and end the process.
#pragma once

#include <csignal>
#include <cstdint>

#include "framework/core/StoreBackend.h"

// What one crash shares between the handler's steps. It lives on the
// alternate signal stack; nothing in it is allocated at crash time.
struct CrashContext {
  int32_t threadId = 0;
  int32_t signal = 0;
  siginfo_t* info = nullptr;
  void* machineContext = nullptr;  // the ucontext_t of the crashed thread
  char dumpPath[4096] = {};
};

// Installs the handlers of segmentation faults, bus errors, illegal
// instructions, arithmetic errors and aborts on an alternate stack, and
// prepares everything they need (the crash folder's path, the symbol table
// of the program), since a crashed process may not allocate. True when every
// handler is in place.
bool InstallCrashHandler();

// The store platform's own dump writer, called first at a crash when set.
void SetCrashMiniDumpWriter(vortan::StoreMiniDumpWriter writer);

// The handler's steps, public for tests. They all run on the crashed thread,
// on the alternate stack: starting threads inside a signal handler is not
// safe, and the text dump records the crashed thread's own registers and
// stack without a second thread.
// The signal entry: platform writer, context, report; then the signal is
// raised again with its default action so the process ends as it would have.
void CrashHandlerFilter(int signal, siginfo_t* info, void* machineContext);
// Asks under a debugger whether to leave the crash to it (answers 0), else
// writes the dump and shows where it went or why it failed (answers 1).
int CrashReportThread(CrashContext& context);
// Writes the dump: 0 on success, else the system error of the failed step.
int WriteCrashDump(CrashContext& context);

namespace vortan {
// The folder dumps go to: Documents folder + "/" + application name +
// "/crash", fixed when the handler is installed.
const char* CrashFolder();
// The support address shown with the crash message.
inline constexpr const char* kCrashSupportAddress = "support@vortan-reach.invalid";
}  // namespace vortan
