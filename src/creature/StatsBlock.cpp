// The statistics block's layout table and the operations that run over it.
#include "creature/StatsBlock.h"

#include <cstring>

namespace {

// Loads, limits and merges a packed block of statistics from one table of rows instead of code for
// each field. kRuns describes runs of like fields, and Layout turns the rows that have ids into
// the index behind FieldOffset, GetStat and SetStat. SetFromBaseStats, ClampStats and
// AddStatBonuses walk the rows themselves, so they also reach fields without an id. Values travel
// as int32_t through Read and Write, which apply the field's width and sign. AddStatBonuses and
// CopyStats end in ClampStats, while SetStat and SetFromBaseStats store values without limiting
// them.
enum class W : uint8_t { S16, U16, S32, U32 };
// Byte widens unsigned, SByte and Word widen signed: file byte 0xFE gives 254 as Byte but -2 as
// SByte. Const reads no file and takes the row's value.
enum class Init : uint8_t { Const, Byte, SByte, Word, Dword };
// Range compares signed with lo and hi, and Min uses lo alone. UMax and URange compare the field's
// bits unsigned. Ability takes only hi from the row, its lower limit depending on statistic 202.
// State ignores both limits and filters bits.
enum class Clamp : uint8_t { None, Range, URange, Min, UMax, Ability, State };
// What merging a bonus record does with the field.
enum class M : uint8_t { Keep, Add, Or, Attacks };

// A run of like fields: n fields from byte `off`, ids firstId.., initialised
// from consecutive file bytes (or words) from `file`, or with `value`.
struct Run {
  uint16_t off;
  uint8_t n;
  W width;
  // -1 marks fields without a statistic id: GetStat and SetStat cannot reach them, but the loops
  // over the rows still initialise, clamp and merge them.
  int16_t firstId;
  Init init;
  uint16_t file;
  int32_t value;
  Clamp clamp;
  int32_t lo, hi;
  M merge;
};

// The second field of the row {6, 5, S16, 2, Word, 0x48}, for example, is statistic 3: block
// offset 8, file word 0x4A, limited to -20..20 and added on merge. Offsets and widths must match
// the members declared in the header, because named members and statistic ids address the same
// bytes.
constexpr Run kRuns[] = {
    {0, 1, W::U32, -1, Init::Dword, 0x20, 0, Clamp::State, 0, 0, M::Keep},
    {4, 1, W::S16, 1, Init::Word, 0x26, 0, Clamp::Min, 1, 0, M::Add},
    {6, 5, W::S16, 2, Init::Word, 0x48, 0, Clamp::Range, -20, 20, M::Add},
    {16, 1, W::S16, 7, Init::SByte, 0x52, 0, Clamp::Range, -255, 255, M::Add},
    {18, 1, W::S16, 8, Init::Byte, 0x53, 0, Clamp::Range, 0, 10, M::Attacks},
    {20, 5, W::S16, 9, Init::SByte, 0x54, 0, Clamp::Range, -20, 20, M::Add},
    {30, 7, W::S16, 14, Init::SByte, 0x59, 0, Clamp::Range, -128, 127, M::Add},
    {44, 4, W::S16, 21, Init::SByte, 0x60, 0, Clamp::Range, -128, 100, M::Add},
    {52, 1, W::S16, 25, Init::Byte, 0x66, 0, Clamp::Range, -100, 255, M::Add},
    {54, 4, W::S16, 26, Init::Byte, 0x67, 0, Clamp::Range, 0, 255, M::Add},
    {62, 2, W::S16, 30, Init::Byte, 0x6B, 0, Clamp::Range, 0, 100, M::Add},
    {66, 1, W::S16, 32, Init::SByte, 0x6D, 0, Clamp::Range, -20, 20, M::Add},
    {68, 1, W::S16, 33, Init::Byte, 0x83, 0, Clamp::Range, 0, 255, M::Add},
    {70, 1, W::U16, 34, Init::Byte, 0x234, 0, Clamp::UMax, 0, 50, M::Add},
    {72, 2, W::U16, 68, Init::Byte, 0x235, 0, Clamp::UMax, 0, 50, M::Add},
    {76, 1, W::S16, 35, Init::Byte, 0x237, 0, Clamp::None, 0, 0, M::Keep},
    {78, 1, W::S16, 36, Init::Byte, 0x238, 0, Clamp::Ability, 0, 25, M::Add},
    {80, 1, W::S16, 37, Init::Byte, 0x239, 0, Clamp::Range, 0, 100, M::Add},
    {82, 5, W::S16, 38, Init::Byte, 0x23A, 0, Clamp::Ability, 0, 25, M::Add},
    {92, 3, W::U32, 43, Init::Dword, 0x14, 0, Clamp::None, 0, 0, M::Add},
    {104, 1, W::U32, 46, Init::Byte, 0x240, 0, Clamp::UMax, 0, 20, M::Add},
    {108, 1, W::U32, 47, Init::Word, 0x242, 0, Clamp::None, 0, 0, M::Add},
    {112, 1, W::S16, 48, Init::Byte, 0x44, 0, Clamp::URange, 10, 200, M::Add},
    {114, 1, W::S16, 49, Init::Byte, 0x241, 0, Clamp::None, 0, 0, M::Add},
    {116, 1, W::S32, 135, Init::Byte, 0x45, 0, Clamp::Range, 0, 255, M::Add},
    {120, 2, W::S32, 136, Init::Byte, 0x64, 0, Clamp::Range, 0, 255, M::Add},
    {128, 1, W::S16, 50, Init::Const, 0, 0, Clamp::Range, -128, 127, M::Add},
    {130, 2, W::S16, 51, Init::Const, 0, 0, Clamp::Range, 0, 100, M::Add},
    {134, 2, W::S16, 53, Init::Const, 0, 100, Clamp::Range, 0, 32767, M::Add},
    {138, 3, W::S16, 55, Init::Const, 0, 0, Clamp::Range, 0, 32767, M::Add},
    {144, 2, W::S32, 58, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {152, 7, W::S32, 61, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {180, 1, W::S32, 70, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {184, 1, W::S16, 60, Init::Byte, 0x7E, 0, Clamp::UMax, 0, 255, M::Add},
    {186, 1, W::S16, 71, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {188, 1, W::S16, 72, Init::Const, 0, 0, Clamp::Range, -255, 255, M::Add},
    {190, 2, W::S16, 73, Init::Const, 0, 0, Clamp::Range, -128, 127, M::Add},
    {194, 1, W::S16, -1, Init::Const, 0, 100, Clamp::Range, 0, 32767, M::Add},
    {196, 2, W::S32, 75, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {204, 1, W::U32, -1, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {208, 4, W::S16, 77, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {216, 2, W::S32, 81, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {224, 1, W::S32, 83, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {228, 2, W::S32, 84, Init::Const, 0, 0, Clamp::Range, -255, 255, M::Add},
    {236, 49, W::S32, 86, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {432, 1, W::S32, 138, Init::Const, 0, -1, Clamp::None, 0, 0, M::Keep},
    {436, 2, W::S32, 139, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {444, 1, W::S32, 141, Init::Const, 0, -1, Clamp::None, 0, 0, M::Keep},
    {448, 3, W::S32, 142, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {460, 1, W::S32, 145, Init::Const, 0, 0, Clamp::Range, -20, 20, M::Add},
    {480, 1, W::S32, 147, Init::Const, 0, 14, Clamp::Range, 1, 24, M::Add},
    {484, 3, W::S32, 148, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {496, 1, W::S32, 188, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {500, 1, W::S16, 151, Init::Const, 0, 0, Clamp::Range, -128, 127, M::Add},
    {502, 23, W::S16, -1, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {548, 1, W::S32, 152, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},  // the kit, set apart
    {552, 1, W::S32, 153, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {556, 1, W::S32, 154, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {560, 1, W::S32, 155, Init::Const, 0, 0, Clamp::None, 0, 0, M::Keep},
    {564, 13, W::S32, 156, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {616, 1, W::S32, 169, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {620, 2, W::S32, 170, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {628, 2, W::S32, 172, Init::Const, 0, -1, Clamp::None, 0, 0, M::Keep},
    {640, 2, W::S32, 174, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {648, 7, W::S32, 176, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {676, 1, W::S32, 183, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {680, 1, W::S32, 184, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {684, 3, W::S32, 185, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {696, 1, W::S32, 189, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {700, 4, W::S32, 190, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {716, 1, W::S32, 194, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {720, 4, W::S32, 195, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
    {736, 2, W::S32, 199, Init::Const, 0, 0, Clamp::None, 0, 0, M::Add},
    {744, 2, W::S32, 201, Init::Const, 0, 0, Clamp::None, 0, 0, M::Or},
};

// Besides the field's size this is the distance between neighbours of a run, which lie without
// gaps.
size_t Width(W w) { return (w == W::S16 || w == W::U16) ? 2 : 4; }

struct Field {
  const Run* run = nullptr;
  uint16_t off = 0;
  uint8_t index = 0;
};

// The field of every id, built once from the runs.
struct Layout {
  // Indexed by the id itself, hence 203 entries for ids up to 202. Entries that no row fills, such
  // as 0 and 146, keep a null run, which means "no such statistic".
  Field byId[203];
  Layout() {
    for (const Run& r : kRuns) {
      if (r.firstId < 0) continue;
      // A row whose last id passed 202 would write beyond the array, so byId must grow together
      // with the highest id.
      for (uint8_t i = 0; i < r.n; ++i) byId[r.firstId + i] = {&r, uint16_t(r.off + i * Width(r.width)), i};
    }
  }
};
const Layout& TheLayout() {
  // Built on the first call, so a lookup made while other static objects are being constructed
  // still finds a filled index.
  static const Layout layout;
  return layout;
}

// Bytes FF FF give -1 as S16 and 65535 as U16. A U32 value above 0x7FFFFFFF comes back negative
// with the same bits, so callers that need its magnitude must cast it to unsigned.
int32_t Read(const uint8_t* p, W w) {
  switch (w) {
    case W::S16: return int16_t(p[0] | (p[1] << 8));
    case W::U16: return uint16_t(p[0] | (p[1] << 8));
    default: return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
  }
}

// Stores the low bytes of v, lowest first, whatever the host's byte order. Named members are read
// in host order, so the two views of the block agree only on a little-endian machine.
void Write(uint8_t* p, W w, int32_t v) {
  for (size_t i = 0; i < Width(w); ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

int32_t CCreatureStatsBlock::FieldOffset(int32_t id) {
  // Only the low 16 bits count: 65537 is taken as statistic 1, and 65535 becomes -1 and is
  // refused.
  int16_t n = int16_t(id);
  if (n < 1 || n > 202) return -1;
  const Field& f = TheLayout().byId[n];
  return f.run ? f.off : -1;
}

int32_t CCreatureStatsBlock::GetStat(int32_t id) const {
  int32_t off = FieldOffset(id);
  // The index uses the same int16_t cast as FieldOffset. With the plain id, 65537 would pass the
  // check as 1 and then index far outside the table.
  return off < 0 ? 0 : Read(Bytes() + off, TheLayout().byId[int16_t(id)].run->width);
}

bool CCreatureStatsBlock::SetStat(int32_t id, int32_t value) {
  int32_t off = FieldOffset(id);
  if (off < 0) return false;
  // No limit is applied and high bytes are dropped: 70000 in a 16-bit field is stored as 4464.
  // Limits take effect at the next ClampStats.
  Write(Bytes() + off, TheLayout().byId[int16_t(id)].run->width, value);
  return true;
}

void CCreatureStatsBlock::ClearStats() {
  std::memset(Bytes(), 0, kSize);
  // These three are the only non-zero values here. The rows' own constants, such as 100 for
  // statistics 53 and 54, are applied by SetFromBaseStats and not by this method.
  SetStat(152, 16384);
  SetStat(172, -1);
  SetStat(173, -1);
}

void CCreatureStatsBlock::SetFromBaseStats(const CCreatureFileHeader& h) {
  // The rows do not cover bytes 464..479 and 636..639, so this is what clears the two names and
  // two words there.
  std::memset(Bytes(), 0, kSize);
  for (const Run& r : kRuns) {
    for (uint8_t i = 0; i < r.n; ++i) {
      int32_t v = r.value;
      size_t field = r.file;
      switch (r.init) {
        case Init::Const: break;
        case Init::Byte: v = h.U8(field + i); break;
        case Init::SByte: v = int8_t(h.U8(field + i)); break;
        case Init::Word: v = int16_t(h.U16(field + 2 * i)); break;
        case Init::Dword: v = int32_t(h.U32(field + 4 * i)); break;
      }
      Write(Bytes() + r.off + i * Width(r.width), r.width, v);
    }
  }
  // Stat 1 and the level fields read their file values unsigned.
  SetStat(1, h.U16(0x26));
  int32_t attacks = h.U8(0x53);
  // Adds one whole attack within the code: 1 becomes 2, and 6 (half an attack) becomes 7 (one and
  // a half). Codes 5 and 10 are left alone, because 6 would mean half an attack and 11 decodes to
  // 0.
  if (h.U8(0x7D) && ((attacks >= 1 && attacks <= 4) || (attacks >= 6 && attacks <= 9))) ++attacks;
  SetStat(8, attacks);
  // The file's first word forms the high half: words 1 and 2 give 0x00010002. It must follow the
  // loop, whose row for statistic 152 writes a constant 0.
  SetStat(152, int32_t((uint32_t(h.U16(0x244)) << 16) | h.U16(0x246)));
}

void CCreatureStatsBlock::ClampStats() {
  // A non-zero statistic 202 raises the lowest allowed ability score from 0 to 1.
  int32_t m = GetStat(202) != 0 ? 1 : 0;
  for (const Run& r : kRuns) {
    for (uint8_t i = 0; i < r.n; ++i) {
      uint8_t* p = Bytes() + r.off + i * Width(r.width);
      int32_t v = Read(p, r.width);
      // Cuts a sign-extended 16-bit value back to its own 16 bits, so that -1 is compared as 65535
      // and not as 4294967295.
      uint32_t u = r.width == W::S16 ? uint16_t(v) : uint32_t(v);
      switch (r.clamp) {
        case Clamp::None: break;
        case Clamp::State:
          // Once the dead bit is set, only bits 0x40 to 0x800 survive: 0x80000841 becomes 0x840. A
          // state without that bit passes unchanged.
          if (u & 0x800) v = int32_t(u & 0xFC0);
          break;
        case Clamp::Range: v = v < r.lo ? r.lo : v > r.hi ? r.hi : v; break;
        case Clamp::Min: v = v < r.lo ? r.lo : v; break;
        case Clamp::Ability: v = v < m ? m : v > r.hi ? r.hi : v; break;
        case Clamp::UMax:
          // Compared unsigned: a negative value is taken as large.
          if (u > uint32_t(r.hi)) v = r.hi;
          break;
        case Clamp::URange:
          if (u < uint32_t(r.lo)) v = r.lo;
          else if (u > uint32_t(r.hi)) v = r.hi;
          break;
      }
      Write(p, r.width, v);
    }
  }
  if (m) {
    int32_t hp = GetStat(1);
    SetStat(1, hp < 1 ? 1 : hp > 32767 ? 32767 : hp);
  }
}

void CCreatureStatsBlock::AddStatBonuses(const CCreatureStatsBlock& bonus) {
  for (const Run& r : kRuns) {
    for (uint8_t i = 0; i < r.n; ++i) {
      size_t off = r.off + i * Width(r.width);
      uint8_t* p = Bytes() + off;
      int32_t a = Read(p, r.width), b = Read(bonus.Bytes() + off, r.width);
      switch (r.merge) {
        case M::Keep: break;
        // Sums wrap in the field's own width (Write keeps the low bytes).
        case M::Add: Write(p, r.width, int32_t(uint32_t(a) + uint32_t(b))); break;
        case M::Or: Write(p, r.width, a | b); break;
        case M::Attacks:
          // Codes are not additive, so the sum is made in attacks: code 6 (0.5) and code 1 (1)
          // give 1.5, stored as code 7. Adding the codes would have given 7 here by chance, but 7
          // and 7 would give 14 instead of 3.
          Write(p, r.width, EncodeAttacksPerRound(DecodeAttacksPerRound(int16_t(a)) + DecodeAttacksPerRound(int16_t(b))));
          break;
      }
    }
  }
  // Limits apply to the finished sums, so merging several bonus blocks one after another can give
  // another result than merging their total: 15 + 10 - 10 ends at 10 in a field limited to 20.
  ClampStats();
}

float CCreatureStatsBlock::DecodeAttacksPerRound(int16_t code) {
  // Widened before the negation, since -(-32768) does not fit 16 bits.
  int32_t c = code < 0 ? -int32_t(code) : code;
  float n = c <= 5 ? float(c) : c <= 10 ? float(c) - 5.5f : 0.0f;
  return code < 0 ? -n : n;
}

int16_t CCreatureStatsBlock::EncodeAttacksPerRound(float attacks) {
  // A negative number gets the negated code, so -0.5 becomes -6. AddStatBonuses then clamps such a
  // code to 0.
  if (attacks < 0) return int16_t(-EncodeAttacksPerRound(-attacks));
  if (attacks > 5) return 5;
  // Exact comparison works because whole and half numbers of this size have exact float forms. Any
  // other fraction, such as 1.25, matches neither loop and yields 0.
  for (int16_t k = 0; k <= 5; ++k)
    if (attacks == float(k)) return k;
  for (int16_t k = 0; k <= 4; ++k)
    if (attacks == float(k) + 0.5f) return int16_t(k + 6);
  return 0;
}

// The block's memory is itself the message form, so moving or resizing a member changes what peers
// read.
void CCreatureStatsBlock::Marshal(uint8_t (&out)[kSize]) const { std::memcpy(out, Bytes(), kSize); }

void CCreatureStatsBlock::CopyStats(const uint8_t (&in)[kSize]) {
  std::memcpy(Bytes(), in, kSize);
  // Fields whose row says None keep whatever the peer sent; only the limited ones are corrected.
  ClampStats();
}
