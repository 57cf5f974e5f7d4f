// The texts of the lobby: room nodes and their matching, version and item names, nicknames, the game type.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vortan::lobby {

// The game type as stored: A to Z turned into a to z.
std::string LowerGameType(std::string_view text);
// The part before the first '-' and after the last '-' (the whole text when
// it holds none).
std::string GameTypePrefix(std::string_view type);
std::string GameTypeSuffix(std::string_view type);

// "ipv6" or "ipv4", by the address family of the chat connection.
const char* FamilyWord(bool ipv6);

// The node of a hosted room: family word, '-', the game type, '-', the
// host's own node with every '-' removed (a server may hand out anonymous
// nodes holding '-', which would keep the room from being listed).
std::string RoomNode(std::string_view family, std::string_view gameType, std::string_view hostNode);

// Whether a listed room node belongs to this machine's family and game
// type: exactly four '-'-separated pieces (a fifth after a fourth '-' is
// ignored), piece 1 the family word, piece 2 the type's prefix, piece 4 its
// suffix; piece 3 may be anything.
bool RoomNodeMatches(std::string_view node, std::string_view family, std::string_view gameType);

// The version text of a room node: the rest after its first '-', up to but
// not including the character before the rest's first 'v'; the whole rest
// when it has no 'v' or starts with one.
std::string RoomVersion(std::string_view node);

// The room name of a listed item's name attribute "<name> (<count>)": the
// text before the last '(' less the one character before it; a name without
// '(' is taken whole.
std::string ItemRoomName(std::string_view itemName);

// A joining player's nickname: four draws of the program's 15-bit
// generator as "%04x%04x%04x%04x".
std::string MakeNickname();

// A log line with every secret replaced by "***": the contents of
// <password> elements, the value of a "muc#roomconfig_roomsecret" field,
// and each non-empty text of `secrets` wherever it stands.
std::string RedactLogText(std::string_view line, std::initializer_list<std::string> secrets);

// The parts of a JID "node@domain/resource" (empty when absent).
struct JidParts {
  std::string node, domain, resource;
};
JidParts SplitJid(std::string_view jid);
std::string BareJid(std::string_view jid);

}  // namespace vortan::lobby
