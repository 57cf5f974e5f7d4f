// The run's cache of compiled scripts, as the script engine reaches it.
#pragma once

#include "framework/core/CResNameHash.h"

class CScript;

namespace vortan {

// The application object owns the cache (512 slots, for the whole run) and
// installs it here when it is built, null when it goes. Without one,
// scripts are read from their resources each time.
void SetScriptCache(CResNameHash<CScript>* cache);
CResNameHash<CScript>* GetScriptCache();

}  // namespace vortan
