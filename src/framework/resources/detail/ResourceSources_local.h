// The folder list's construction, for the resource manager's start-up and tests.
#pragma once

#include <cstdint>
#include <string>

namespace vortan {

void ClearFolders();
void AddFolder(const char* path, int32_t id);
// Stable sort by id, so the save slot (999) ends the list.
void SortFolders();
void SetLanguageCode(const char* code);
void ChooseMoviesFolder();
// Empties the list and restores "en_US" (tests, process tear-down).
void ResetSources();

}  // namespace vortan
