// The area subsystem's services that the framework calls each tick.
#pragma once

// Runs the queued path searches of this tick. No area code exists yet, so
// no search is ever queued and the pump returns at once.
void PathSearchPump();
