// Helpers many subsystems share: random draws, integer min/max, powers of two, bit-field rotation, zlib buffers, file copy, multiplayer progress.
#pragma once

#include <cstdint>

// A draw in 0..n-1 (0 for n of 0 or 1): the 15 random bits scaled by n. The
// product is taken in 64 bits, so large n cannot overflow into a negative
// result.
int RandomRange(int n);

// (draw mod n) + offset, held inside 0..n-1; 0 when n < 1. Offsets (luck)
// push rolls toward an end of the range without leaving it.
int RandomClamped(int n, int offset);

// The most dice one roll takes; a larger count (from a mod or a peer's
// message) is cut to it with a log line, so that it cannot stall the game.
constexpr uint32_t kMaxDicePerRoll = 1024;
// count dice of `sides`: each 1 + RandomClamped(sides, offset), so a
// positive offset pushes every die up and a negative one down. Sides above
// the int range are held at its top; the sum saturates at the int32 range.
int32_t RollDice(uint32_t count, uint32_t sides, int32_t offset);

int IntMax(const int& a, const int& b);
int IntMin(const int& a, const int& b);

// The smallest power of two not below v; 0 for 0, and 0 when the answer does
// not fit in 32 bits.
uint32_t NextPowerOfTwo(uint32_t v);

// Rotation of the low `width` bits by `count`. Unchanged when value, width or
// count is 0, when count >= width, or when width is above 32. Left rotation
// keeps bits pushed above the width for widths of 4 and more (schedules
// are read with a left and written with a right rotation, which restores
// them); widths below 4 are masked to the width.
uint32_t RotateBitsLeft(uint32_t value, int width, int count);
uint32_t RotateBitsRight(uint32_t value, int width, int count);

// zlib's compress2 and uncompress with 32-bit lengths; destLength is the
// buffer size on entry and the bytes written on return. Answers zlib's code.
int CompressBuffer(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength, int level);
int UncompressBuffer(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength);

// Copies a file, replacing an existing destination. Paths are UTF-8 ('\' is a
// separator; case is resolved as for every file call). False, logged, when the
// source cannot be read, the destination cannot be written, or both name the
// same file.
bool CopyFileUtf8(const char* source, const char* destination);

// The load and save progress that the machines of a multiplayer session
// exchange. The progress message carries six fields, A to F; this machine's
// values are sent, and each player's received A to D are kept in its slot.
class CPlayerProgressTable {
 public:
  static constexpr int kPlayers = 6;

  struct Slot {
    int32_t a = 0;
    int32_t b = 0;
    uint8_t c = 0;
    int32_t d = 0;
  };

  CPlayerProgressTable() = default;

  // Setters for a received value; a player index outside 0..5 is ignored.
  void SetReceivedA(int player, int32_t value);
  void SetReceivedB(int player, int32_t value);
  void SetReceivedC(int player, uint8_t value);
  void SetReceivedD(int player, int32_t value);

  // This machine's values.
  int32_t m_f = 255;
  int32_t m_a = 0;
  int32_t m_b = 0;
  uint8_t m_c = 0;
  int32_t m_d = 0;
  uint8_t m_e = 0;
  Slot m_players[kPlayers];
};
