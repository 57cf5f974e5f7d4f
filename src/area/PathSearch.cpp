// The path-search pump's null behaviour: nothing is ever queued.
#include "area/PathSearch.h"

void PathSearchPump() {}
