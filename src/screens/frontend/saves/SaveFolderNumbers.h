// The numbers of the save folders ("%09d-name"): a folder's leading number, the next free one and a new folder's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vortan::saves {

// The value of a folder name's leading decimal digits; -1 when it starts
// with none. A run too long for 32 bits gives INT32_MAX, so a crafted name
// never wraps to a small number that a new save would take again.
int32_t LeadingSaveNumber(std::string_view folder);
// Whether the folder's leading digits (at least one) are followed by "-".
bool HasNumberedName(std::string_view folder);
// The largest leading number among the folders (not below `floor`);
// "default" takes no part.
int32_t HighestSaveNumber(const std::vector<std::string>& folders, int32_t floor);
// The number after `highest`; at the top of the range the top itself, so a
// number never wraps.
int32_t NextSaveNumber(int32_t highest);
// "%09d-name" trimmed of blanks at both ends.
std::string SaveFolderName(int32_t number, std::string_view name);
// The name a save takes: the typed one, or `rowName` (the listed save
// being saved over; empty for a new save) when nothing but blanks was
// typed.
std::string NameForSlot(std::string_view typed, std::string_view rowName);

}  // namespace vortan::saves
