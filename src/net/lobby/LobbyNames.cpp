// The texts of the lobby: room nodes and their matching, version and item names, nicknames, the game type.
#include "net/lobby/LobbyNames.h"

#include <cstdio>
#include <vector>

#include "framework/core/Random.h"

namespace vortan::lobby {

// Builds the text that rooms are listed under and takes such text apart again. RoomNode joins its
// pieces with '-', and RoomNodeMatches and RoomVersion find them by that same '-', so a change to
// the separator or the piece order has to be made in all three. RedactLogText works on a copy of
// the line, and the JID helpers cut at the first '/' before anything else.
std::string LowerGameType(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string GameTypePrefix(std::string_view type) {
  const size_t dash = type.find('-');
  return std::string(dash == std::string_view::npos ? type : type.substr(0, dash));
}

std::string GameTypeSuffix(std::string_view type) {
  const size_t dash = type.rfind('-');
  return std::string(dash == std::string_view::npos ? type : type.substr(dash + 1));
}

const char* FamilyWord(bool ipv6) { return ipv6 ? "ipv6" : "ipv4"; }

std::string RoomNode(std::string_view family, std::string_view gameType, std::string_view hostNode) {
  std::string node;
  node.append(family).append("-").append(gameType).append("-");
  for (char c : hostNode)
    if (c != '-') node += c;
  return node;
}

// With type "1.2-v3-eu", the node "ipv4-1.2-v3-eu-host" is cut into "ipv4", "1.2", "v3" and "eu";
// "host" follows the fourth '-' and is never stored. The type's middle part is not compared.
bool RoomNodeMatches(std::string_view node, std::string_view family, std::string_view gameType) {
  // Cut at each '-' from the left; the piece after the last '-' counts only
  // when exactly three pieces were cut before it.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t dash = node.find('-', start);
    if (dash == std::string_view::npos) break;
    pieces.push_back(node.substr(start, dash - start));
    start = dash + 1;
  }
  if (pieces.size() == 3) pieces.push_back(node.substr(start));
  if (pieces.size() != 4) return false;
  return pieces[0] == family && pieces[1] == GameTypePrefix(gameType) && pieces[3] == GameTypeSuffix(gameType);
}

std::string RoomVersion(std::string_view node) {
  const size_t dash = node.find('-');
  const std::string_view rest = dash == std::string_view::npos ? node : node.substr(dash + 1);
  const size_t v = rest.find('v');
  if (v == std::string_view::npos || v == 0) return std::string(rest);
  // For "ipv4-1.2-v3-eu-host" the rest is "1.2-v3-eu-host" with its 'v' at 4, so three characters
  // remain: "1.2".
  return std::string(rest.substr(0, v - 1));
}

std::string ItemRoomName(std::string_view itemName) {
  const size_t open = itemName.rfind('(');
  if (open == std::string_view::npos) return std::string(itemName);
  // "Arena (3)" has its '(' at 6 and gives "Arena". A leading '(' gives an empty name; without
  // that case, open - 1 would wrap round and return the whole text.
  return std::string(itemName.substr(0, open == 0 ? 0 : open - 1));
}

std::string MakeNickname() {
  char buffer[17];
  // Drawn into locals first, because the order in which call arguments are evaluated is not fixed.
  // A 15-bit draw fits four hex digits, so the text fills 16 characters plus the terminator.
  const int a = Rand15(), b = Rand15(), c = Rand15(), d = Rand15();
  std::snprintf(buffer, sizeof buffer, "%04x%04x%04x%04x", a, b, c, d);
  return buffer;
}

namespace {
// Masks what lies between `open` and the next `close` after it.
void MaskBetween(std::string& text, std::string_view after, std::string_view open, std::string_view close) {
  size_t from = 0;
  while ((from = text.find(after, from)) != std::string::npos) {
    // Looking for `open` only behind `after` skips the attributes of a tag such as <password
    // xmlns='x'>.
    size_t start = text.find(open, from + after.size());
    if (start == std::string::npos) return;
    start += open.size();
    const size_t end = text.find(close, start);
    if (end == std::string::npos) return;
    text.replace(start, end - start, "***");
    from = start + 3;
  }
}
}  // namespace

std::string RedactLogText(std::string_view line, std::initializer_list<std::string> secrets) {
  std::string text(line);
  MaskBetween(text, "<password", ">", "</password>");
  MaskBetween(text, "muc#roomconfig_roomsecret", "<value>", "</value>");
  for (const std::string& secret : secrets) {
    // An empty text is found at every position, so the loop below would insert stars without end.
    if (secret.empty()) continue;
    size_t at = 0;
    while ((at = text.find(secret, at)) != std::string::npos) {
      text.replace(at, secret.size(), "***");
      // Steps over the mask, or a secret of "*" would be found in it again and again.
      at += 3;
    }
  }
  return text;
}

JidParts SplitJid(std::string_view jid) {
  JidParts parts;
  const size_t slash = jid.find('/');
  // The resource goes first because it may hold an '@' itself: "room@host/a@b" gives node "room",
  // domain "host" and resource "a@b".
  const std::string_view bare = slash == std::string_view::npos ? jid : jid.substr(0, slash);
  if (slash != std::string_view::npos) parts.resource = std::string(jid.substr(slash + 1));
  const size_t at = bare.find('@');
  if (at == std::string_view::npos) {
    parts.domain = std::string(bare);
  } else {
    parts.node = std::string(bare.substr(0, at));
    parts.domain = std::string(bare.substr(at + 1));
  }
  return parts;
}

std::string BareJid(std::string_view jid) {
  const size_t slash = jid.find('/');
  return std::string(slash == std::string_view::npos ? jid : jid.substr(0, slash));
}

}  // namespace vortan::lobby
