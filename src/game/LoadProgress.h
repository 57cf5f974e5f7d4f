// The game's additions to the framework's progress record while areas and games load.
#pragma once

#include <cstdint>

class CString;

namespace vortan {

// Adds units to the framework's progress amount (and to a count kept here
// for the automation mode and tests).
void AddGameLoadProgress(uint32_t amount);
uint32_t GameLoadProgressUnits();
// The leader's portrait name and another clash when, of the leader's
// first min(8, length) - 1 characters, all match and the other is as long.
bool PortraitNamesMatch(const CString& leader, const CString& other);

}  // namespace vortan
