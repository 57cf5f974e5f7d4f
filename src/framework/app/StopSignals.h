// SIGTERM and SIGINT: a logout, a service manager or Ctrl+C asks the program to end, and it ends in order.
#pragma once

namespace vortan {

// Installs the handlers of SIGTERM and SIGINT and tells SDL to leave both
// signals alone (SDL would turn them into quit requests, which the
// application answers with its quit menu: nobody stopping the program from
// outside can answer that menu). Call before SDL is initialised. True when
// both handlers are in place.
bool InstallStopSignalHandlers();

// The stop signal that arrived since the start (its number), or 0. The
// main loop looks at it before every frame step and then ends the program
// through the application's exit path: the options file is written and the
// process exits 0.
int StopSignalReceived();

// Forgets an arrived signal (tests).
void ClearStopSignal();

}  // namespace vortan
