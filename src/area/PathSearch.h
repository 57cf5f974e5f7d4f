// The area subsystem's services that the framework calls each tick.
#pragma once

#include "area/navigation/PathSearch.h"

// Serves every queued path-search request (queue A first, then B).
void PathSearchPump();
