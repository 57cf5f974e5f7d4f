// The 'Q' packets of the pause: the host's pause state ('A', 9 bytes) and a client's pause request ('R', 2 bytes).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vortan {

inline constexpr uint8_t kPauseKind = 'Q';
inline constexpr uint8_t kPauseStateSubtype = 'A';
inline constexpr uint8_t kPauseRequestSubtype = 'R';
inline constexpr size_t kPauseStateSize = 9;
inline constexpr size_t kPauseRequestSize = 2;

// The host's pause state as every client adopts it.
struct PauseStatePacket {
  uint8_t hardPaused = 0;
  uint8_t paused = 0;       // the new state: 1 paused
  uint32_t requester = 0;   // the asking player's ID (the host's own for a local request)
  uint8_t byUser = 0;
  uint8_t show = 0;         // 1 from a toggle, 0 from the periodic repetition
  uint8_t lock = 0;
};
static_assert(sizeof(uint8_t) * 5 + sizeof(uint32_t) == kPauseStateSize);

// A client's wish: pause (1) or resume (0), and whether a player asked.
struct PauseRequestPacket {
  uint8_t byUser = 0;
  uint8_t paused = 0;
};
static_assert(sizeof(uint8_t) * 2 == kPauseRequestSize);

std::vector<uint8_t> BuildPauseState(const PauseStatePacket& p);
std::vector<uint8_t> BuildPauseRequest(const PauseRequestPacket& p);
// False (and a logged line) for a payload that is not exactly the record's
// size; nothing is filled then.
bool ParsePauseState(std::span<const uint8_t> payload, PauseStatePacket& out);
bool ParsePauseRequest(std::span<const uint8_t> payload, PauseRequestPacket& out);

}  // namespace vortan
