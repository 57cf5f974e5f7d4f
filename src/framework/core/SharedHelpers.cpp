// Random draws, integer helpers, bit rotation, zlib wrappers, file copy and the progress table.
#include "framework/core/SharedHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/Random.h"
#include "framework/core/TextConversion.h"

// The scaled draw stays below n: with n = 100, a draw of 16384 gives 50 and the top draw, 32767,
// gives 99. Above n = 32768 some values cannot come up, as there are just 32768 draws.
int RandomRange(int n) { return int((int64_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }

int RandomClamped(int n, int offset) {
  if (n < 1) return 0;
  // In 64 bits: a large negative luck offset must not wrap.
  int64_t r = int64_t(vortan::Rand15() % n) + offset;
  // With n = 6 and offset 2, a remainder of 5 becomes 7 and is cut to 5, so 5 comes up for
  // remainders 3, 4 and 5, while 0 and 1 no longer occur.
  if (r > n - 1) r = n - 1;
  if (r < 0) r = 0;
  return int(r);
}

int32_t RollDice(uint32_t count, uint32_t sides, int32_t offset) {
  if (count > kMaxDicePerRoll) {
    vortan::LogWarn("Dice: a roll of %u dice is cut to %u", count, kMaxDicePerRoll);
    count = kMaxDicePerRoll;
  }
  // Zero sides pass through as n = 0, for which RandomClamped answers 0, so such a die still adds
  // 1 to the sum.
  const int n = sides > uint32_t(INT32_MAX) ? INT32_MAX : int(sides);
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += int64_t(RandomClamped(n, offset)) + 1;
  return sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

int IntMax(const int& a, const int& b) { return a > b ? a : b; }
int IntMin(const int& a, const int& b) { return a < b ? a : b; }

// Spreads the highest set bit of v - 1 into the bits below it, then adds 1: 5 goes to 4, 7 and
// then 8. The decrement lets 8 stay 8; 0 wraps to all ones and back to 0.
uint32_t NextPowerOfTwo(uint32_t v) {
  v -= 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

namespace {
// Past this test, count and width - count both lie in 1..31, so the shifts in the two rotations
// are defined.
bool RotationApplies(uint32_t value, int width, int count) {
  return value != 0 && width > 0 && count > 0 && count < width && width <= 32;
}
uint32_t LowBits(int count) { return count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1); }
}  // namespace

uint32_t RotateBitsLeft(uint32_t value, int width, int count) {
  if (!RotationApplies(value, width, count)) return value;
  // With width 4 and count 1, 9 (1001) gives 19 (10011): the top bit comes round to the bottom and
  // also stays above the width. RotateBitsRight turns 19 back into 9.
  uint32_t r = (value << count) | ((value >> (width - count)) & LowBits(count));
  if (width < 4) r &= LowBits(width);
  return r;
}

uint32_t RotateBitsRight(uint32_t value, int width, int count) {
  if (!RotationApplies(value, width, count)) return value;
  return ((value & LowBits(count)) << (width - count)) | (value >> count);
}

int CompressBuffer(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength, int level) {
  if (!destLength) return Z_STREAM_ERROR;
  // uLongf can be wider than 32 bits; handing zlib the caller's pointer would let it write past
  // the variable.
  uLongf len = *destLength;
  int rc = compress2(dest, &len, source, sourceLength, level);
  *destLength = uint32_t(len);
  return rc;
}

int UncompressBuffer(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength) {
  if (!destLength) return Z_STREAM_ERROR;
  uLongf len = *destLength;
  int rc = uncompress(dest, &len, source, sourceLength);
  *destLength = uint32_t(len);
  return rc;
}

namespace {

// write may take fewer bytes than asked or be interrupted by a signal, so the rest is offered
// again until nothing is left.
bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

bool CopyFileUtf8(const char* source, const char* destination) {
  if (!source || !destination || !vortan::IsValidUtf8(source) || !vortan::IsValidUtf8(destination)) {
    vortan::LogError("CopyFileUtf8: missing or malformed path");
    return false;
  }
  std::string from = vortan::ResolvePath(source);
  std::string to = vortan::ResolvePath(destination);
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    vortan::LogError("%s: cannot open for copying (%s)", from.c_str(), strerror(errno));
    return false;
  }
  struct stat src;
  // A folder can be opened for reading too, so the type is checked, on the descriptor that the
  // copy will read from.
  if (fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
    vortan::LogError("%s: not a file that can be copied", from.c_str());
    close(in);
    return false;
  }
  // Truncating the destination first would destroy a source that is the
  // same file under another name.
  struct stat dst;
  if (stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
    vortan::LogError("%s: copy onto itself refused (%s)", to.c_str(), from.c_str());
    close(in);
    return false;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, src.st_mode & 0777);
  if (out < 0) {
    vortan::LogError("%s: cannot create copy of %s (%s)", to.c_str(), from.c_str(), strerror(errno));
    close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t r = read(in, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      vortan::LogError("%s: read failed while copying (%s)", from.c_str(), strerror(errno));
      ok = false;
      break;
    }
    if (r == 0) break;
    if (!WriteAll(out, buffer, size_t(r))) {
      vortan::LogError("%s: write failed while copying (%s)", to.c_str(), strerror(errno));
      ok = false;
      break;
    }
  }
  close(in);
  // Some file systems report a failed write only on close, so its answer counts; the test of ok
  // avoids a second log line.
  if (close(out) != 0 && ok) {
    vortan::LogError("%s: write failed while copying (%s)", to.c_str(), strerror(errno));
    ok = false;
  }
  return ok;
}

namespace {
bool ValidPlayer(int player) { return player >= 0 && player < CPlayerProgressTable::kPlayers; }
}  // namespace

void CPlayerProgressTable::SetReceivedA(int player, int32_t value) {
  if (ValidPlayer(player)) m_players[player].a = value;
}
void CPlayerProgressTable::SetReceivedB(int player, int32_t value) {
  if (ValidPlayer(player)) m_players[player].b = value;
}
void CPlayerProgressTable::SetReceivedC(int player, uint8_t value) {
  if (ValidPlayer(player)) m_players[player].c = value;
}
void CPlayerProgressTable::SetReceivedD(int player, int32_t value) {
  if (ValidPlayer(player)) m_players[player].d = value;
}
