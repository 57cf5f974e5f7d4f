// Path services: case-insensitive resolution of data paths, absolute forms, and the user's Documents folder.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace vortan {

// '\' in data is a folder separator: the data was written on a system that
// uses it. Answers the path with every '\' turned into '/'.
std::string NormalizeSeparators(std::string_view path);

// The data was made for a file system that ignores case. When the path as
// given (separators normalised) exists it is answered unchanged; otherwise
// each component is matched against its folder's entries ignoring ASCII case,
// from the first component that does not exist exactly. Components that match
// nothing are kept as given, so a path to a file about to be created still
// lands in the existing folder ("override/new.txt" → "Override/new.txt").
// "." and ".." are taken as they stand. When several entries differ only in
// case, the one first in byte order wins, so the answer does not depend on
// the order a folder lists its entries in.
std::string ResolvePath(std::string_view path);

// ResolvePath(folder + "/" + name) for a name that comes from data and must
// stay inside folder: a name that is empty, absolute, or has a ".." component
// is refused (logged; nullopt).
std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name);

// True when name (separators normalised) is a relative path with no ".."
// component and not empty.
bool IsNameInsideFolder(std::string_view name);

// Folder listings are cached and re-read when a folder's modification time
// changes; this drops them all (tests, or after bulk changes through other
// processes within one timestamp tick).
void ClearPathCache();

// True when the path, taken as given (no case matching), names a folder.
bool IsFolder(const std::string& path);

// The absolute form of a path: joined to the current folder when relative,
// with "." and ".." components and repeated separators folded away lexically
// (nothing is looked up). Separators become '/'. nullopt when the current
// folder cannot be read.
std::optional<std::string> AbsolutePath(std::string_view path);

// The user's Documents folder: the XDG_DOCUMENTS_DIR environment variable
// when it names an absolute folder, else XDG_DOCUMENTS_DIR of user-dirs.dirs
// in the configuration folder, else $HOME/Documents. The folder (and its
// missing parents) is created when missing. Empty when there is no home
// folder or the folder cannot be created (logged). No trailing '/'.
std::string DocumentsFolder();

// XDG_DOCUMENTS_DIR of a user-dirs.dirs text: the last assignment of the
// form "$HOME/..." (with `home` put in) or an absolute path, '\' escaping the
// next character, trailing '/' dropped; empty when none counts.
std::string DocumentsFromUserDirsText(std::istream& in, const std::string& home);

}  // namespace vortan
