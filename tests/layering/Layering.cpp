// The layer check: one walk over the source tree's include lines and README files.
#include "layering/Layering.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vortan::layering {

namespace fs = std::filesystem;

namespace {

// A string of blanks only gives an empty string. The carriage return is in the set because
// ReadFile reads in binary, so lines of a CRLF file still end in one.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Runs of separators, and separators at either end, give no empty words, so callers may look at
// the first character of each word unchecked. A NUL character also separates, since strchr finds
// the terminator.
std::vector<std::string> Words(const std::string& s, const char* separators) {
  std::vector<std::string> out;
  std::string word;
  for (char c : s) {
    if (std::strchr(separators, c) != nullptr) {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// A file that cannot be opened reads as empty text, so callers see no lines in it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c";
}

// The folder of the README.md that governs a file: its own folder's or the
// nearest one above it; the root ("") when none is.
std::string GoverningReadme(const std::string& file, const std::set<std::string>& readmeFolders) {
  std::string folder = file;
  // Cuts one path part per turn: "area/viewport/Meridian.h" tries "area/viewport", then "area",
  // then falls through to the root.
  for (size_t slash = folder.rfind('/'); slash != std::string::npos; slash = folder.rfind('/')) {
    folder = folder.substr(0, slash);
    if (readmeFolders.count(folder) != 0) return folder;
  }
  return std::string();
}

// The number that starts text after blanks; false when there is none.
bool LeadingNumber(const std::string& text, int& out) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  out = 0;
  // The scan stops at the first non-digit, so " 3 (world)" gives 3; a caller that wants nothing
  // after the number has to check that itself.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) out = out * 10 + (text[i] - '0');
  return true;
}

// The quoted name of an include line ("#include \"x\"", blanks allowed
// around the '#'); false for any other line.
bool QuotedInclude(const std::string& line, std::string& out) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
  i = line.find_first_not_of(" \t", i + 7);
  // An angle-bracket include stops here, so system headers named that way never reach the layer
  // check.
  if (i == std::string::npos || line[i] != '"') return false;
  const size_t end = line.find('"', i + 1);
  if (end == std::string::npos) return false;
  out = line.substr(i + 1, end - i - 1);
  return true;
}

// What one README declares. The two flags tell a missing declaration from layer 0 or an empty
// folder list; layerLine is kept for the report.
struct Readme {
  bool hasLayer = false;
  int layer = 0;
  int layerLine = 0;
  bool hasUses = false;
  std::set<std::string> uses;
};

// The folders of a "Uses:" paragraph: the text up to its first full stop
// (the paragraph may run over several lines), without what stands in
// parentheses, split at commas and "and"; words that are no folder name are
// left out.
std::set<std::string> UsedFolders(const std::string& paragraph) {
  std::string plain;
  int depth = 0;
  for (size_t i = 0; i < paragraph.size(); ++i) {
    const char c = paragraph[i];
    // The depth goes up before the character is tested and down after it, so both parentheses are
    // dropped with their contents. "area (see a. b), net. More" leaves "area , net".
    if (c == '(') ++depth;
    // Only a full stop before white space or at the end closes the list, so the dot inside
    // "ai/ScriptObjectSpec.h" does not cut it short.
    if (depth == 0 && c == '.' && (i + 1 == paragraph.size() || std::isspace(static_cast<unsigned char>(paragraph[i + 1]))))
      break;
    if (depth == 0 && c != '`') plain += c;
    if (c == ')' && depth > 0) --depth;
  }
  std::set<std::string> out;
  for (const std::string& w : Words(plain, " ,;\t\r\n")) {
    // A folder, or a file the layer table names (e.g. "ai/ScriptObjectSpec.h").
    const bool folder = std::islower(static_cast<unsigned char>(w[0])) &&
                        w.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_/") == std::string::npos;
    const bool file = std::islower(static_cast<unsigned char>(w[0])) && w.find('/') != std::string::npos &&
                      w.find('.') != std::string::npos;
    // "and" and "nothing" look like folder names to the test above, so they are excluded by name.
    // Any other lower-case word is taken as a folder.
    if ((folder || file) && w != "and" && w != "nothing") out.insert(w);
  }
  return out;
}

Readme ParseReadme(const std::string& text) {
  Readme r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::string uses;
  bool inUses = false;
  while (std::getline(in, line)) {
    ++number;
    int layer = 0;
    // Inside the paragraph each line up to the next blank one is list text, even one that starts
    // with "Layer"; this test therefore comes before the others.
    if (inUses && !Trim(line).empty()) {
      // The added blank keeps the last word of one line from joining the first word of the next.
      uses += " " + line;
      continue;
    }
    inUses = false;
    // "Layer: N ..." or "Layer N ..." at the start of a line.
    const size_t after = line.rfind("Layer:", 0) == 0 ? 6 : line.rfind("Layer ", 0) == 0 ? 5 : std::string::npos;
    // The offset skips "Layer:" (6) or "Layer" (5). A line such as "Layer rules" has no number
    // there and declares nothing.
    if (after != std::string::npos && LeadingNumber(line.substr(after), layer)) {
      r.hasLayer = true;
      r.layer = layer;
      r.layerLine = number;
    } else if (line.rfind("Uses:", 0) == 0) {
      r.hasUses = true;
      uses = line.substr(5);
      inUses = true;
    }
  }
  // Done after the loop, so that a paragraph ending with the file, without a blank line after it,
  // counts too.
  if (r.hasUses) r.uses = UsedFolders(uses);
  return r;
}

}  // namespace

// A line that fits neither form adds an error and is skipped; the rest of the table is still read.
LayerTable ParseLayerTable(const std::string& text, std::vector<std::string>& errors) {
  LayerTable table;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::vector<std::string> head = Words(line.substr(0, colon), " \t");
    const std::string tail = colon != std::string::npos ? Trim(line.substr(colon + 1)) : std::string();
    int layer = 0;
    // "layer N NAME: FOLDER ..."
    if (colon != std::string::npos && head.size() == 3 && head[0] == "layer" && LeadingNumber(head[1], layer) &&
        head[1].find_first_not_of("0123456789") == std::string::npos) {
      // "layer 2 world: area game" puts both area and game on layer 2; the name "world" is not
      // stored.
      for (const std::string& folder : Words(tail, " \t")) table.folders.push_back({folder, layer});
    } else if (colon != std::string::npos && head.size() == 4 && head[0] == "allow" && head[2] == "->" &&
               !tail.empty()) {
      // "allow FILE -> FOLDER: reason"
      table.allowed.push_back({head[1], head[3]});
    } else {
      errors.push_back("layer table line " + std::to_string(number) + ": not a layer or an allowance: " + line);
    }
  }
  return table;
}

// The longest match wins: with both area and area/viewport in the table,
// "area/viewport/Meridian.h" belongs to the latter. The slash test keeps "areas/x.h" out of area.
// The result points into table.folders, so the table must outlive it unchanged; null means no
// folder covers the path.
const Folder* FolderOf(const LayerTable& table, const std::string& path) {
  const Folder* best = nullptr;
  for (const Folder& f : table.folders) {
    const bool match = path == f.path || (path.size() > f.path.size() && path.compare(0, f.path.size(), f.path) == 0 &&
                                          path[f.path.size()] == '/');
    if (match && (best == nullptr || f.path.size() > best->path.size())) best = &f;
  }
  return best;
}

std::vector<std::string> FindViolations(const fs::path& root, const LayerTable& table) {
  std::vector<std::string> out;
  std::vector<std::string> files;
  std::set<std::string> readmeFolders;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    // Paths relative to the root with forward slashes, the form the table and the include lines
    // are compared in.
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (IsSource(e.path())) files.push_back(rel);
    if (e.path().filename() == "README.md") {
      // A README at the root gives "", the same key GoverningReadme falls back to.
      const std::string folder = fs::path(rel).parent_path().generic_string();
      readmeFolders.insert(folder);
    }
  }
  // Directory iteration has no fixed order; sorting keeps the report and the example lines the
  // same from run to run.
  std::sort(files.begin(), files.end());

  // Every folder a README's files include, with one example line each.
  std::map<std::string, std::map<std::string, std::string>> includedBy;
  for (const std::string& file : files) {
    const Folder* own = FolderOf(table, file);
    const std::string readme = GoverningReadme(file, readmeFolders);
    std::istringstream in(ReadFile(root / file));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::string target;
      if (!QuotedInclude(line, target)) continue;
      if (!fs::exists(root / target)) continue;  // a system or generated header
      const Folder* to = FolderOf(table, target);
      if (to == nullptr) continue;
      const std::string where = file + ":" + std::to_string(number);
      // Recorded before the layer test, because "Uses:" must also name folders on the same or a
      // lower layer. emplace keeps the first place found for each folder.
      if (own != nullptr && to != own) includedBy[readme].emplace(to->path, where);
      // Only a higher layer is a violation; folders on equal layers may include each other.
      if (own == nullptr || to->layer <= own->layer) continue;
      // An allowance holds for one file and the exact folder FolderOf picked: one for area does
      // not cover area/viewport.
      const bool allowed = std::any_of(table.allowed.begin(), table.allowed.end(), [&](const Allowance& a) {
        return a.file == file && a.folder == to->path;
      });
      if (allowed) continue;
      out.push_back(where + ": includes " + target + " (layer " + std::to_string(to->layer) + ", " + to->path +
                    ") from layer " + std::to_string(own->layer) + " (" + own->path + ")");
    }
  }

  for (const std::string& folder : readmeFolders) {
    const std::string readmePath = folder.empty() ? "README.md" : folder + "/README.md";
    const Readme readme = ParseReadme(ReadFile(root / readmePath));
    const Folder* own = FolderOf(table, folder);
    if (readme.hasLayer && own != nullptr && readme.layer != own->layer) {
      out.push_back(readmePath + ":" + std::to_string(readme.layerLine) + ": says layer " +
                    std::to_string(readme.layer) + ", the layer table says " + std::to_string(own->layer) + " (" +
                    own->path + ")");
    }
    // Without a "Uses:" paragraph there is no list to compare, so only the layer number is
    // checked.
    if (!readme.hasUses) continue;
    for (const auto& [used, where] : includedBy[folder]) {
      // A folder named in "Uses:" covers the table's folders below it
      // ("area" covers area/viewport), and its own folder needs no naming.
      const bool named = std::any_of(readme.uses.begin(), readme.uses.end(), [&](const std::string& u) {
        return used == u || (used.size() > u.size() && used.compare(0, u.size(), u) == 0 && used[u.size()] == '/');
      });
      const bool inside = own != nullptr && used.compare(0, own->path.size(), own->path) == 0 &&
                          (used.size() == own->path.size() || used[own->path.size()] == '/');
      if (!named && !inside) {
        out.push_back(readmePath + ": \"Uses:\" does not name " + used + " (included at " + where + ")");
      }
    }
  }
  return out;
}

}  // namespace vortan::layering
