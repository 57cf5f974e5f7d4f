// Reads the layer table of a source tree and finds the include lines and README "Uses:" lines that break it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vortan::layering {

struct Folder {
  std::string path;  // relative to the source root, without a trailing slash
  int layer = 0;
};

struct Allowance {
  std::string file;    // the including file
  std::string folder;  // the included folder it may reach
};

struct LayerTable {
  std::vector<Folder> folders;
  std::vector<Allowance> allowed;
};

// Parses the table's text; a malformed line is reported in errors and skipped.
LayerTable ParseLayerTable(const std::string& text, std::vector<std::string>& errors);

// The folder of the table that is the longest prefix of path; null when none is.
const Folder* FolderOf(const LayerTable& table, const std::string& path);

// Every include line of the tree's sources (.h, .cpp, .c) that names a file
// of a higher layer than its own, and every README.md whose "Layer:" line
// names another layer than the table's or whose folder's files include a
// folder its "Uses:" line does not name. One line each, as
// "FILE:LINE: ..." (empty when the tree keeps its layers).
std::vector<std::string> FindViolations(const std::filesystem::path& root, const LayerTable& table);

}  // namespace vortan::layering
