// Fuzzes the save folders' numbers over a listing of random folder names (one a line): each name's leading number, the listing's highest, the next save's number and its folder name.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/frontend/saves/SaveFolderNumbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) size = 4096;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> folders;
  for (size_t at = 0; at <= text.size();) {
    const size_t end = text.find('\n', at);
    folders.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  using namespace vortan::saves;
  int32_t highest = 0;
  for (const std::string& name : folders) {
    const int32_t number = LeadingSaveNumber(name);
    const bool digit = !name.empty() && name[0] >= '0' && name[0] <= '9';
    if ((number >= 0) != digit) __builtin_trap();
    if (HasNumberedName(name) && number < 0) __builtin_trap();
    if (name != "default") highest = number > highest ? number : highest;
  }
  if (HighestSaveNumber(folders, 0) < highest || HighestSaveNumber(folders, 0) < 0) __builtin_trap();
  const int32_t next = NextSaveNumber(HighestSaveNumber(folders, 0));
  if (next < 0 || next < HighestSaveNumber(folders, 0)) __builtin_trap();
  // A new folder under any listed name reads back its own number, and its
  // hyphen marks it as numbered.
  for (const std::string& name : folders) {
    const std::string folder = SaveFolderName(next, name);
    if (LeadingSaveNumber(folder) != next || !HasNumberedName(folder)) __builtin_trap();
  }
  return 0;
}
