// The save folders' numbers: parsing a folder's leading digits, the next free number and a new folder's name.
#include "screens/frontend/saves/SaveFolderNumbers.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace vortan::saves {

// Reads digits up to the first other character: "000000012-Camp" gives 12, "Camp" gives -1.
int32_t LeadingSaveNumber(std::string_view folder) {
  if (folder.empty() || folder[0] < '0' || folder[0] > '9') return -1;
  int64_t value = 0;
  for (char c : folder) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Tested after every digit, so the 64-bit value never exceeds INT32_MAX before the next
    // multiplication, however long the run is.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return int32_t(value);
}

// "12-a" passes; "12", "-a" and "12 a" do not.
bool HasNumberedName(std::string_view folder) {
  size_t at = 0;
  while (at < folder.size() && folder[at] >= '0' && folder[at] <= '9') ++at;
  return at > 0 && at < folder.size() && folder[at] == '-';
}

int32_t HighestSaveNumber(const std::vector<std::string>& folders, int32_t floor) {
  int32_t highest = floor;
  for (const std::string& name : folders) {
    if (name.size() == 7) {
      std::string lower = name;
      for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (lower == "default") continue;
    }
    highest = std::max(highest, LeadingSaveNumber(name));
  }
  return highest;
}

// The top is tested before adding, which avoids signed overflow; anything below -1 counts as -1,
// so the lowest result is 0.
int32_t NextSaveNumber(int32_t highest) { return highest < INT32_MAX ? std::max(highest, -1) + 1 : INT32_MAX; }

std::string SaveFolderName(int32_t number, std::string_view name) {
  char digits[16];
  // Nine digits is a minimum width: INT32_MAX prints ten, which still fits the buffer.
  snprintf(digits, sizeof digits, "%09d", number);
  std::string folder = std::string(digits) + "-" + std::string(name);
  // Trimming works on the joined text, so blanks directly after the dash stay; an empty name gives
  // "000000012-".
  const size_t first = folder.find_first_not_of(" \t");
  const size_t last = folder.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : folder.substr(first, last - first + 1);
}

// Typed text that holds more than blanks is returned as it is, untrimmed.
std::string NameForSlot(std::string_view typed, std::string_view rowName) {
  return std::string(typed.find_first_not_of(" \t") == std::string_view::npos ? rowName : typed);
}

}  // namespace vortan::saves
