// Import of files dropped on the window: zip archives unpacked into the user folder by their extension.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Unpacks a dropped archive into the user folder chosen by its extension
// (characters, portraits, overrides, sounds, user data, or a new numbered
// save folder) and removes the dropped file once unpacked. Paths without a
// '.' and a '/' after their first character, and unknown extensions, are
// left alone.
void ImportDroppedFile(const char* path);

namespace vortan {

// The numbers of imported save folders.
inline constexpr int32_t kFirstSaveNumber = 100000000;
inline constexpr int32_t kLastSaveNumber = 199999999;

// The save-folder pattern ("home:/save/%d-%s") for a lower-cased extension
// with its dot, in the given engine mode; null when it is not a save.
const char* DroppedSavePattern(const std::string& extension, int32_t engineMode);
// The folder for a dropped non-save extension; null when it is none.
const char* DroppedFileFolder(const std::string& extension);

// The first folder of the pattern, numbered first..last, that is missing or
// holds no file. nullopt when every number is taken: an import never merges
// into an existing save.
std::optional<std::string> ChooseNumberedFolder(const char* pattern, const std::string& baseName, int32_t first,
                                                int32_t last);

}  // namespace vortan
