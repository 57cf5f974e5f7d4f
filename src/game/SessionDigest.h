// The digest of a session's replicated state that every machine logs at a sync point.
#pragma once

#include <string>

namespace vortan {

// One line of five 32-bit FNV-1a words over the state every machine of a
// session must agree on once a sync point completes: the settings record,
// the remote-object map's pairs, the global variables, and each mapped
// creature's area, cell and hit points. Local object IDs differ between
// machines, so objects are named by their (owner, remote ID) pair, and
// everything is taken in a sorted order that does not depend on insertion.
// "settings S map M globals G creatures C (N) digest D"; empty without a
// game object.
std::string ReplicatedStateDigest();

}  // namespace vortan
