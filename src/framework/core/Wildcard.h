// The folder-search name mask: '*' and '?' wildcards, matched ignoring ASCII case.
#pragma once

#include <string_view>

namespace vortan {

// Whether a folder entry's name fits a mask, as folder searches of the data's
// home system did it:
// - '*' stands for any run of characters (none included), '?' for exactly one
//   character (a whole UTF-8 sequence); other characters match themselves,
//   ASCII letters in either case;
// - a mask that ends in ".*" also fits a name without that extension, so
//   "*.*" fits "README" and "a.*" fits "a";
// - a mask is one name: one holding a separator ('/' or '\') fits nothing;
// - the entries "." and ".." fit only the list-everything masks "*" and
//   "*.*", so no name built from data reaches the parent folder through a
//   search.
bool WildcardMatch(std::string_view mask, std::string_view name);

}  // namespace vortan
