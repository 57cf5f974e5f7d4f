// Parsing of animation cell files and the run-length frame decoder, with the inflate helpers the picture formats share.
#include "framework/resources/BamResource.h"

#include <zlib.h>
#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/BamInflate_local.h"
#include "framework/resources/ResourceTypes.h"

static_assert(kBamV1HeaderSize == 0x18 && kBamV2HeaderSize == 0x20);
static_assert(kBamFrameEntrySize == 2 + 2 + 2 + 2 + 4 && kBamCycleEntrySize == 2 + 2);
static_assert(kBamDataBlockSize == 7 * 4);

namespace vortan {

std::string PictureLabel(const CResource& resource) {
  std::string label = resource.m_name ? resource.m_name : "";
  label += '.';
  label += dimmExtensionFromType(resource.m_type);
  return label;
}

bool RefusePicture(const CResource& resource, const char* what) {
  LogError("%s: %s\n", PictureLabel(resource).c_str(), what);
  return false;
}

bool InflateExact(const std::string& label, const uint8_t* source, uint32_t size, uint32_t length,
                  std::vector<uint8_t>& out) {
  out.clear();
  // Deflate never packs better than about 1032 to 1, so a stated length far
  // beyond that cannot be honest; refusing it keeps a few bytes of input
  // from reserving gigabytes.
  if (length > kMaxInflatedSize || uint64_t(length) > uint64_t(size) * 1032 + 64) {
    LogError("%s: stated decompressed length %u is not possible for %u bytes of stream\n", label.c_str(), length,
             size);
    return false;
  }
  out.assign(size_t(length) + 1, 0);
  uint32_t got = length;
  int rc = UncompressBuffer(out.data(), &got, source, size);
  if (rc != Z_OK || got != length) {
    LogError("%s: the compressed data is damaged or short (zlib %d, %u of %u bytes)\n", label.c_str(), rc, got,
             length);
    out.clear();
    return false;
  }
  return true;
}

bool InflateSignatureC(const std::string& label, const uint8_t* data, uint32_t size, std::vector<uint8_t>& out) {
  ByteReader r(data, size);
  uint32_t length = 0;
  r.skip(8);
  r.u32le(length);
  if (!r.ok()) {
    LogError("%s: compressed header is cut short\n", label.c_str());
    return false;
  }
  return InflateExact(label, data + 12, size - 12, length, out);
}

bool PictureBytes(const CResource& resource, const uint8_t* data, uint32_t dataSize, std::vector<uint8_t>& inflated,
                  const uint8_t*& file, uint32_t& size) {
  file = data;
  size = dataSize;
  if (size < 4 || data[3] != 'C') return true;
  if (!InflateSignatureC(PictureLabel(resource), data, dataSize, inflated)) return false;
  file = inflated.data();
  size = uint32_t(inflated.size() - 1);  // without the zero byte kept after the picture
  return true;
}

bool ReadDataBlocks(const uint8_t* file, uint32_t size, uint32_t offset, uint32_t count,
                    std::vector<CBamDataBlock>& out) {
  size_t bytes = 0;
  if (!CheckedMul(count, kBamDataBlockSize, bytes) || !RangeInside(offset, bytes, size)) return false;
  ByteReader r(file + offset, bytes);
  out.resize(count);
  for (CBamDataBlock& b : out) {
    r.u32le(b.page);
    r.u32le(b.sourceX);
    r.u32le(b.sourceY);
    r.u32le(b.width);
    r.u32le(b.height);
    r.u32le(b.targetX);
    r.u32le(b.targetY);
  }
  return r.ok();
}

namespace {

// The run indices of a 64-byte block that start a run, apart from those
// that are a run's count byte: a run index always makes the byte after it a
// count, so in a chain of run indices (the block starts at a token) the
// first, third, fifth... start runs. The chains are told apart with one
// addition, the way escaped characters are found in text scanners: no loop
// over the chain's bytes.
inline uint64_t RunStarts(uint64_t keys) {
  constexpr uint64_t even = 0x5555555555555555ull;
  const uint64_t follows = keys << 1;
  const uint64_t oddStarts = keys & ~even & ~follows;
  const uint64_t evenSeq = oddStarts + keys;
  const uint64_t counts = (even ^ (evenSeq << 1)) & follows;
  return keys & ~counts;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORTAN_RLE_COMPRESS 1
#define VORTAN_RLE_PACK_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
// Where the processor can pack the bytes of a vector by a mask (chosen at
// run time: the build targets the plain instruction set), a 64-byte block
// decodes with no work per single-pixel run: the block's count bytes are
// dropped in one pack, which leaves each run's index as its first pixel, and
// only runs longer than one pixel split the block, their further pixels
// filled between the packed pieces. Stores write 64 bytes a step, more than
// their own, but only inside the frame, where what follows writes again (a
// frame that fails to decode is dropped whole). When the output already
// holds the run index everywhere (`Filled`), each piece is stored under a
// mask of exactly its bytes and runs need no store at all: stores, most of
// them across two cache lines, are what a block of many short runs costs.
// Otherwise the first piece is the packed vector itself and each later one
// is that vector moved down to the piece's first byte (a byte permute from a
// table of index vectors), so every store is a plain one: masked stores and
// the mask moves they need cost more than the permute here. Blocks start at
// a token; the walk stops at the first block whose output might not fit and
// leaves `iOut` and `oOut` there for the caller's loops.
//
// The loop is kept lean on purpose, by measurement: a block is a chain of
// compare, run mask, pack and stores, and the processor overlaps the chains
// of several blocks only while each stays short. So the walk runs on
// pointers (few registers live, nothing spilled), the mode is a template
// argument rather than a test in the loop, and room is checked once a block
// against the most it can write (64 bytes past its pixels, each long run at
// most 256) instead of before each run.

// Row s: the byte permute that moves bytes s.. of a vector to its start
// (what it brings in past the end is never kept).
struct PackedShifts {
  alignas(64) uint8_t index[64][64];
  constexpr PackedShifts() : index() {
    for (int s = 0; s < 64; ++s)
      for (int k = 0; k < 64; ++k) index[s][k] = uint8_t((s + k) & 63);
  }
};
constexpr PackedShifts kPackedShifts;

// One 64-byte block read: its bytes without the count bytes, which bytes
// those are, its runs of more than one pixel and how far it reaches.
struct PackedBlock {
  __m512i packed;
  uint64_t keep;
  uint64_t longRuns;
  unsigned kept;
  unsigned end;  // 64, or 63 when its last byte starts a run
};

VORTAN_RLE_PACK_TARGET inline PackedBlock ReadPackedBlock(const uint8_t* p, __m512i key) {
  PackedBlock b;
  const __m512i v = _mm512_loadu_si512(p);
  uint64_t runs = RunStarts(_mm512_cmpeq_epi8_mask(v, key));
  // Count bytes of 0 (single-pixel runs) from a compare of their own, so
  // the long runs are known without waiting on the run mask's way back
  // into the vector unit.
  const uint64_t zeros = _mm512_testn_epi8_mask(v, v);
  uint64_t valid = ~uint64_t(0);
  b.end = 64;
  if (__builtin_expect(int64_t(runs) < 0, 0)) {
    b.end = 63;  // its count byte is in the next block: the run starts it
    runs &= ~(uint64_t(1) << 63);
    valid >>= 1;
  }
  const uint64_t counts = runs << 1;
  b.keep = valid & ~counts;
  b.longRuns = counts & ~zeros;
  b.kept = unsigned(__builtin_popcountll(b.keep));
  b.packed = _mm512_maskz_compress_epi8(b.keep, v);
  return b;
}

// Writes block `b` (read from `p`) at `q`; answers the end of its pixels.
template <bool Filled>
VORTAN_RLE_PACK_TARGET inline uint8_t* WritePackedBlock(const PackedBlock& b, const uint8_t* p, uint8_t* q,
                                                        __m512i key) {
  const auto Below = [](unsigned k) VORTAN_RLE_PACK_TARGET { return _bzhi_u64(~uint64_t(0), k); };
  uint64_t longRuns = b.longRuns;
  uint8_t* at = q;  // where packed byte 0 lands for the current piece
  if (Filled) {
    unsigned first = 0;  // the current piece's first byte in `packed`
    while (longRuns) {
      const unsigned c = unsigned(_tzcnt_u64(longRuns));
      longRuns = _blsr_u64(longRuns);
      const size_t more = p[c];
      const unsigned next = unsigned(__builtin_popcountll(_bzhi_u64(b.keep, c)));
      // The run's further pixels are there already: the piece alone.
      _mm512_mask_storeu_epi8(at, ~Below(first) & Below(next), b.packed);
      at += more;
      first = next;
    }
    // Exactly the kept bytes: past them the packed vector holds zeros,
    // which must not land on the further pixels of a run in the next
    // block, as those are not written again.
    _mm512_mask_storeu_epi8(at, ~Below(first) & Below(b.kept), b.packed);
  } else {
    _mm512_storeu_si512(at, b.packed);
    while (longRuns) {
      const unsigned c = unsigned(_tzcnt_u64(longRuns));
      longRuns = _blsr_u64(longRuns);
      const size_t more = p[c];
      const unsigned next = unsigned(__builtin_popcountll(_bzhi_u64(b.keep, c)));
      uint8_t* const run = at + next;
      _mm512_storeu_si512(run, key);
      for (size_t k = 64; k < more; k += 64) _mm512_storeu_si512(run + k, key);
      at += more;
      // The rest of the block after the run, from its first byte on. (The
      // zeroing form with every lane on is the plain permute; the plain
      // intrinsic trips a false uninitialised warning in GCC 12.)
      const __m512i shift = _mm512_load_si512(kPackedShifts.index[next]);
      _mm512_storeu_si512(at + next, _mm512_maskz_permutexvar_epi8(~__mmask64(0), shift, b.packed));
    }
  }
  return at + b.kept;
}

// Blocks are read two at a time, both before either is written: a wrong
// guess on how many long runs the first holds then costs the work of its
// writes only, the second block's compare and pack are done already.
template <bool Filled>
VORTAN_RLE_PACK_TARGET void DecodeRleBlocksPacked(const uint8_t* in, size_t inSize, uint8_t rleIndex, uint8_t* out,
                                                  size_t pixels, size_t& iOut, size_t& oOut) {
  const uint8_t* p = in + iOut;
  const uint8_t* const pEnd = in + inSize;
  uint8_t* q = out + oOut;
  uint8_t* const qEnd = out + pixels;
  const __m512i key = _mm512_set1_epi8(char(rleIndex));
  const auto Runs = [](uint64_t m) { return size_t(__builtin_popcountll(m)); };
  while (pEnd - p >= 128 && qEnd - q >= 192) {
    const PackedBlock a = ReadPackedBlock(p, key);
    if (__builtin_expect(a.end == 63, 0)) {
      // The second block would start a byte earlier: this one alone.
      if (size_t(qEnd - q) < 128 + 256 * Runs(a.longRuns)) break;
      q = WritePackedBlock<Filled>(a, p, q, key);
      p += a.end;
      continue;
    }
    const PackedBlock b = ReadPackedBlock(p + 64, key);
    if (size_t(qEnd - q) < 192 + 256 * (Runs(a.longRuns) + Runs(b.longRuns))) break;
    q = WritePackedBlock<Filled>(a, p, q, key);
    q = WritePackedBlock<Filled>(b, p + 64, q, key);
    p += 64 + b.end;
  }
  while (pEnd - p >= 64 && qEnd - q >= 128) {
    const PackedBlock a = ReadPackedBlock(p, key);
    if (size_t(qEnd - q) < 128 + 256 * Runs(a.longRuns)) break;
    q = WritePackedBlock<Filled>(a, p, q, key);
    p += a.end;
  }
  iOut = size_t(p - in);
  oOut = size_t(q - out);
}

bool HasBytePacking() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                          __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return has;
}
#endif

std::atomic<bool> g_widePixelPaths{true};

}  // namespace

void SetWidePixelPaths(bool on) { g_widePixelPaths.store(on, std::memory_order_relaxed); }
bool WidePixelPaths() { return g_widePixelPaths.load(std::memory_order_relaxed); }

bool DecodeRleFrame(const uint8_t* in, size_t inSize, uint8_t rleIndex, uint8_t* out, size_t pixels, bool filled) {
  size_t i = 0, o = 0;
#ifdef VORTAN_RLE_COMPRESS
  if (WidePixelPaths() && HasBytePacking()) {
    if (filled) DecodeRleBlocksPacked<true>(in, inSize, rleIndex, out, pixels, i, o);
    else DecodeRleBlocksPacked<false>(in, inSize, rleIndex, out, pixels, i, o);
  }
#endif
#ifdef __SSE2__
  // 64 input bytes are looked at together: one mask marks every byte equal
  // to the run index, the count bytes among them are taken out for the
  // whole block at once (below), and the runs are taken from the mask one
  // after another, so the work per run is a few bit operations and two or
  // three 16-byte stores rather than a scan. A literal or run store may write past its own bytes,
  // but only inside the frame, where what follows writes again (a frame that
  // fails to decode is dropped whole). The block starts at a token (a pixel
  // or a run index, never a count byte); one that would not fit the frame
  // whole is left to the plain loop below.
  const __m128i key = _mm_set1_epi8(char(rleIndex));
  auto maskAt = [&](const uint8_t* p) {
    const auto m16 = [&](int k) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, key))));
    };
    return m16(0) | (m16(1) << 16) | (m16(2) << 32) | (m16(3) << 48);
  };
  // Copies n <= 64 literal bytes in 16-byte steps (the caller has room for
  // them rounded up). Written out step by step: as a loop the compiler
  // would hand it to a library call, which costs more than the copy.
  auto literals = [&](const uint8_t* from, uint8_t* to, size_t n) {
    const auto move16 = [&](size_t k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    };
    move16(0);
    if (n > 16) {
      move16(16);
      if (n > 32) {
        move16(32);
        if (n > 48) move16(48);
      }
    }
  };
  auto move32 = [&](const uint8_t* from, uint8_t* to) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
  };
  // Fills n run pixels in 16-byte steps, likewise written out up to 64;
  // a longer run (at most 256) takes a loop of the same stores, which costs
  // less than a library call for the few steps left.
  auto fill = [&](uint8_t* to, size_t n) {
    const auto put16 = [&](size_t k) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), key); };
    put16(0);
    if (n <= 16) return;
    put16(16);
    if (n <= 32) return;
    put16(32);
    if (n <= 48) return;
    put16(48);
    for (size_t k = 64; k < n; k += 16) put16(k);
  };
  while (inSize - i >= 96 && pixels - o >= 96) {
    const uint8_t* block = in + i;
    uint64_t runs = RunStarts(maskAt(block));
    size_t end = 64;
    if (runs >> 63) {
      end = 63;  // its count byte is in the next block: the run starts it
      runs &= ~(uint64_t(1) << 63);
    }
    size_t q = 0;  // the next token's place in the block
    bool room = true;
    while (runs) {
      const size_t at = size_t(__builtin_ctzll(runs));
      runs &= runs - 1;
      const size_t lit = at - q;
      const size_t count = size_t(block[at + 1]) + 1;
      if (pixels - o < lit + count + 64) {
        room = false;
        break;
      }
      // Two 16-byte steps cover most literal stretches without a test.
      move32(block + q, out + o);
      if (lit > 32) literals(block + q + 32, out + o + 32, lit - 32);
      o += lit;
      fill(out + o, count);
      o += count;
      q = at + 2;
    }
    if (!room) {
      i += q;
      break;
    }
    if (q >= end) {
      i += q;
      continue;
    }
    const size_t lit = end - q;
    if (pixels - o < lit + 16) {
      i += q;
      break;
    }
    literals(block + q, out + o, lit);
    o += lit;
    i += end;
  }
#endif
  while (o < pixels) {
    if (i >= inSize) return false;
    // Bytes up to the next run are pixels as they stand: copied in one go.
    size_t span = std::min(inSize - i, pixels - o);
    const void* run = std::memchr(in + i, rleIndex, span);
    size_t literal = run ? size_t(static_cast<const uint8_t*>(run) - (in + i)) : span;
    std::memcpy(out + o, in + i, literal);
    i += literal;
    o += literal;
    if (!run) continue;
    if (i + 1 >= inSize) return false;
    size_t count = std::min(size_t(in[i + 1]) + 1, pixels - o);
    std::memset(out + o, rleIndex, count);
    o += count;
    i += 2;
  }
  return true;
}

}  // namespace vortan

using vortan::ByteReader;
using vortan::CheckedMul;
using vortan::RangeInside;

bool CBamResource::Refuse(const char* what) const { return vortan::RefusePicture(*this, what); }

void CBamResource::Clear() {
  m_decompressed.clear();
  m_decompressed.shrink_to_fit();
  m_file = nullptr;
  m_fileSize = 0;
  m_version2 = false;
  m_headerV1 = {};
  m_headerV2 = {};
  m_blocks.clear();
  m_frames.clear();
  m_cycles.clear();
  m_lookup.clear();
  m_palette = nullptr;
}

void CBamResource::OnUnload() { Clear(); }

bool CBamResource::Parse(uint8_t* data) {
  Clear();
  if (!data) return false;
  const uint8_t* file = nullptr;
  uint32_t size = 0;
  if (!vortan::PictureBytes(*this, data, m_size, m_decompressed, file, size)) return false;
  bool ok = false;
  if (size < 8 || std::memcmp(file, "BAM ", 4) != 0)
    ok = Refuse("not an animation file (signature is not \"BAM \")");
  else if (std::memcmp(file + 4, "V2  ", 4) == 0)
    ok = ParseV2(file, size);
  else if (std::memcmp(file + 4, "V1  ", 4) == 0)
    ok = ParseV1(file, size);
  else
    ok = Refuse("unknown animation version");
  if (!ok) {
    Clear();
    return false;
  }
  m_file = file;
  m_fileSize = size;
  return true;
}

bool CBamResource::ParseV1(const uint8_t* file, uint32_t size) {
  ByteReader r(file, size);
  CBamHeaderV1& h = m_headerV1;
  r.skip(8);
  r.u16le(h.frameCount);
  r.u8(h.cycleCount);
  r.u8(h.rleIndex);
  r.u32le(h.framesOffset);
  r.u32le(h.paletteOffset);
  r.u32le(h.lookupOffset);
  if (!r.ok()) return Refuse("header is cut short");
  size_t tables = size_t(h.frameCount) * kBamFrameEntrySize + size_t(h.cycleCount) * kBamCycleEntrySize;
  if (!RangeInside(h.framesOffset, tables, size)) return Refuse("frame and cycle entries run past the end");
  if (!RangeInside(h.paletteOffset, kBamPaletteSize, size)) return Refuse("palette runs past the end");

  ByteReader t = r.sub(h.framesOffset, tables);
  m_frames.resize(h.frameCount);
  for (CBamFrameEntry& f : m_frames) {
    t.u16le(f.width);
    t.u16le(f.height);
    t.i16le(f.centerX);
    t.i16le(f.centerY);
    t.u32le(f.dataOffset);
    uint32_t offset = f.dataOffset & 0x7FFFFFFF;
    size_t pixels = size_t(f.width) * f.height;
    bool plain = (f.dataOffset & 0x80000000u) != 0;
    // A run-length frame's length is known only by decoding it, which the
    // decoder bounds; its start must lie inside the file, and what follows
    // must be able to hold it (two bytes make at most 256 pixels).
    if (plain ? !RangeInside(offset, pixels, size)
              : (pixels ? offset >= size || pixels > uint64_t(size - offset) * 128 : offset > size))
      return Refuse("a frame's pixels lie outside the file");
  }
  size_t lookupNeeded = 0;
  m_cycles.resize(h.cycleCount);
  for (CBamCycleEntry& c : m_cycles) {
    t.u16le(c.frameCount);
    t.u16le(c.firstIndex);
    if (c.firstIndex != 0xFFFF && c.frameCount) lookupNeeded = std::max(lookupNeeded, size_t(c.firstIndex) + c.frameCount);
  }
  if (!t.ok()) return Refuse("frame and cycle entries run past the end");
  if (!RangeInside(h.lookupOffset, lookupNeeded * 2, size)) return Refuse("frame lookup table runs past the end");
  ByteReader l = r.sub(h.lookupOffset, lookupNeeded * 2);
  m_lookup.resize(lookupNeeded);
  for (uint16_t& k : m_lookup) l.u16le(k);
  m_palette = file + h.paletteOffset;
  m_version2 = false;
  return l.ok();
}

bool CBamResource::ParseV2(const uint8_t* file, uint32_t size) {
  ByteReader r(file, size);
  CBamHeaderV2& h = m_headerV2;
  r.skip(8);
  r.u32le(h.frameCount);
  r.u32le(h.cycleCount);
  r.u32le(h.blockCount);
  r.u32le(h.framesOffset);
  r.u32le(h.cyclesOffset);
  r.u32le(h.blocksOffset);
  if (!r.ok()) return Refuse("header is cut short");
  size_t frameBytes = 0, cycleBytes = 0;
  if (!CheckedMul(h.frameCount, kBamFrameEntrySize, frameBytes) || !RangeInside(h.framesOffset, frameBytes, size))
    return Refuse("frame entries run past the end");
  if (!CheckedMul(h.cycleCount, kBamCycleEntrySize, cycleBytes) || !RangeInside(h.cyclesOffset, cycleBytes, size))
    return Refuse("cycle entries run past the end");
  if (!vortan::ReadDataBlocks(file, size, h.blocksOffset, h.blockCount, m_blocks))
    return Refuse("data blocks run past the end");
  ByteReader f = r.sub(h.framesOffset, frameBytes);
  m_frames.resize(h.frameCount);
  for (CBamFrameEntry& e : m_frames) {
    f.u16le(e.width);
    f.u16le(e.height);
    f.i16le(e.centerX);
    f.i16le(e.centerY);
    f.u16le(e.firstBlock);
    f.u16le(e.blockCount);
    if (uint32_t(e.firstBlock) + e.blockCount > h.blockCount) return Refuse("a frame names data blocks beyond the table");
  }
  ByteReader c = r.sub(h.cyclesOffset, cycleBytes);
  m_cycles.resize(h.cycleCount);
  for (CBamCycleEntry& e : m_cycles) {
    c.u16le(e.frameCount);
    c.u16le(e.firstIndex);
  }
  m_version2 = true;
  return f.ok() && c.ok();
}

const CBamFrameEntry* CBamResource::GetFrameEntry(uint16_t cycle, uint16_t index) const {
  if (!m_parsed) return nullptr;
  // The index is not held to the cycle's frame count: animations read the
  // look-up table past it on purpose. Every table position is still checked
  // against what the file holds.
  if (cycle >= m_cycles.size()) return nullptr;
  const CBamCycleEntry& c = m_cycles[cycle];
  if (m_version2) {
    size_t k = size_t(c.firstIndex) + index;
    return (m_headerV2.frameCount && m_headerV2.cycleCount && k < m_frames.size()) ? &m_frames[k] : nullptr;
  }
  if (c.firstIndex == 0xFFFF || c.frameCount == 0) return nullptr;
  // The table is read where the file has it, so slots past the ones the
  // cycles' counts claim are found too; a slot outside the file is none.
  uint64_t at = uint64_t(m_headerV1.lookupOffset) + 2 * (uint64_t(c.firstIndex) + index);
  if (at > m_fileSize || m_fileSize - at < 2) return nullptr;
  uint16_t k = uint16_t(m_file[at] | (m_file[at + 1] << 8));
  if (k == 0xFFFF || k >= m_frames.size()) return nullptr;
  return &m_frames[k];
}

const uint8_t* CBamResource::GetFrameData(const CBamFrameEntry* entry) const {
  if (!m_parsed || !entry || m_version2) return nullptr;
  return m_file + (entry->dataOffset & 0x7FFFFFFF);
}

bool CBamResource::IsFrameCompressed(const CBamFrameEntry* entry) const {
  return entry && (entry->dataOffset & 0x80000000u) == 0;
}

bool CBamResource::DecodeFrame(const CBamFrameEntry* entry, std::vector<uint8_t>& out) const {
  out.clear();
  const uint8_t* p = GetFrameData(entry);
  if (!p) return false;
  size_t pixels = size_t(entry->width) * entry->height;
  size_t available = m_fileSize - (entry->dataOffset & 0x7FFFFFFF);
  out.resize(pixels);
  if (!IsFrameCompressed(entry)) {
    if (pixels) std::memcpy(out.data(), p, pixels);  // Parse checked that it fits
    return true;
  }
  if (!vortan::DecodeRleFrame(p, available, m_headerV1.rleIndex, out.data(), pixels)) {
    vortan::LogError("%s: a run-length frame ends before its %ux%u pixels\n", vortan::PictureLabel(*this).c_str(),
                     entry->width, entry->height);
    out.clear();
    return false;
  }
  return true;
}
