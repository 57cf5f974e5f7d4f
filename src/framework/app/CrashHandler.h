// The crash handler: fatal signals write a numbered text dump under the Documents folder, name its frames, tell the player, and end the process.
#pragma once

#include <csignal>
#include <cstdint>

#include "framework/core/StoreBackend.h"

// What one crash shares between the handler's steps. It lives on the
// alternate signal stack; nothing in it is allocated at crash time.
struct CrashContext {
  static constexpr int kMaxFrames = 64;
  int32_t threadId = 0;
  int32_t signal = 0;
  siginfo_t* info = nullptr;
  void* machineContext = nullptr;  // the ucontext_t of the crashed thread
  char dumpPath[4096] = {};
  // The crashed thread's stack from the faulting frame on (the handler's
  // own frames left out), kept for naming after the raw dump.
  void* frames[kMaxFrames] = {};
  int frameCount = 0;
};

// Installs the handlers of segmentation faults, bus errors, illegal
// instructions, arithmetic errors and aborts on an alternate stack, and
// prepares everything they need (the crash folder's path, the symbol table
// of the program), since a crashed process may not allocate. True when every
// handler is in place.
bool InstallCrashHandler();

// The store platform's own dump writer, called first at a crash when set.
void SetCrashMiniDumpWriter(vortan::StoreMiniDumpWriter writer);

// The handler's steps, public for tests. The raw dump is written on the
// crashed thread, on the alternate stack, with async-signal-safe calls only
// (no allocation, no stdio, no SDL): starting threads inside a signal
// handler is not safe, and the dump records the crashed thread's own
// registers and stack. What must allocate (naming the frames: demangling,
// reading symbol tables) and the crash message run afterwards in a helper
// process forked from the crashed one, under an alarm: a hang or a second
// fault there still ends the crashed process with its signal.
// The signal entry: platform writer, context, report; then the signal is
// raised again with its default action so the process ends as it would have.
void CrashHandlerFilter(int signal, siginfo_t* info, void* machineContext);
// Asks under a debugger whether to leave the crash to it (answers 0), else
// writes the dump, names its frames and shows where it went or why it
// failed (answers 1).
int CrashReportThread(CrashContext& context);
// Writes the raw dump: 0 on success, else the system error of the failed
// step. Async-signal-safe.
int WriteCrashDump(CrashContext& context);

// How long naming the frames may take, and then how long the crash message
// may stay up, before the process ends anyway (seconds; tests shorten them).
void SetCrashAlarmSeconds(unsigned namingSeconds, unsigned messageSeconds);
// Replaces the crash message (tests make it hang); null restores the
// message box.
using CrashMessageHook = void (*)(const char* title, const char* text);
void SetCrashMessageHook(CrashMessageHook hook);

namespace vortan {
// The folder dumps go to: Documents folder + "/" + application name +
// "/crash", fixed when the handler is installed.
const char* CrashFolder();
// The support address shown with the crash message.
inline constexpr const char* kCrashSupportAddress = "support@vortan-reach.invalid";
}  // namespace vortan
