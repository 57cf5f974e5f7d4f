// Fuzzes the room-node, version, item-name and JID readers and the log's redaction.
#include <string>

#include "net/lobby/LobbyNames.h"

// Cuts the input into three names at its first two newlines, with the first byte's low bit
// choosing the family word. Results are checked only for matching prefixes and lengths; the
// remaining calls just have to run through.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t a = text.find('\n');
  const size_t b = a == std::string::npos ? std::string::npos : text.find('\n', a + 1);
  const std::string node = text.substr(0, a);
  // For "a\nb\nc" the newlines are at 1 and 3, so one character from index 2 is taken: "b".
  const std::string type = a == std::string::npos ? "" : text.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  const std::string item = b == std::string::npos ? "" : text.substr(b + 1);
  using namespace vortan::lobby;
  const char* family = FamilyWord(data[0] & 1);
  const std::string lowered = LowerGameType(type);
  if (RoomNodeMatches(node, family, lowered) && node.rfind(family, 0) != 0) __builtin_trap();
  if (RoomVersion(node).size() > node.size()) __builtin_trap();
  if (ItemRoomName(item).size() > item.size()) __builtin_trap();
  const JidParts parts = SplitJid(node);
  (void)parts;
  (void)RoomNode(family, lowered, item);
  (void)RedactLogText(text, {type, item});
  return 0;
}
