// The subtype table: every game message class by its subtype number.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "net/messages/NetMessage.h"

namespace vortan {

// One row: the subtype, the class's name, its delivery category (0 for the
// two classes that compute it: 31 by the game's permission override, 33 by
// its play-here flag) and how the dispatcher creates it in its empty state.
struct GameMessageRow {
  uint8_t subtype;
  const char* name;
  int32_t category;
  std::unique_ptr<CNetMessage> (*create)();
};

// All 147 rows, in subtype order 0..146.
std::span<const GameMessageRow> GameMessageTable();
// A new message of that subtype in its empty state; null past 146.
std::unique_ptr<CNetMessage> CreateGameMessage(uint8_t subtype);
// Whether a received game packet of this subtype is rebuilt at all: 0..146
// but 137 and the keep-alive, 145, which is only a sign of life.
bool IsReceivedGameMessageSubtype(uint8_t subtype);

}  // namespace vortan
