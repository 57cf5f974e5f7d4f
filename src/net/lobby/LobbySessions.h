// What the lobby writes into the Lua session list and its JID index, on the game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vortan::lobby {

// A listed room (message 0): its entry is found through `mp_sessions_jid`
// or appended, then takes name, type 2, version and updated_at. Answers the
// entry's index (0 without a Lua state). The stack is left as found.
int32_t ListRoom(const std::string& jid, const std::string& name, const std::string& version, uint64_t now);
// A room's information (message 1): the entry of that JID, when listed,
// takes description, players, flags (| 2 when password-protected) and
// sessionIDString; then `connectionBuildGameList` runs in every case.
void UpdateRoomInfo(const std::string& jid, const std::string& description, int32_t occupants, bool password);
// The member count of the joined room (message 3).
void UpdatePlayers(const std::string& jid, int32_t count);
// The scripts' `clearSessionsBefore`(cutoff), when they define it.
void ClearSessionsBefore(int64_t cutoff);
// The index `mp_sessions_jid` holds for a JID, 0 when none.
int32_t JidIndex(const std::string& jid);

}  // namespace vortan::lobby
