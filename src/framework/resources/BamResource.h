// The animation-cell resource (BAM, type 1000): versions 1 and 2, plain and compressed, with its frame, cycle and palette tables and the frame decoder.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/resources/CResource.h"

// On-disk record sizes of the animation format.
constexpr uint32_t kBamV1HeaderSize = 24;
constexpr uint32_t kBamV2HeaderSize = 32;
constexpr uint32_t kBamFrameEntrySize = 12;
constexpr uint32_t kBamCycleEntrySize = 4;
constexpr uint32_t kBamDataBlockSize = 28;
constexpr uint32_t kBamPaletteSize = 256 * 4;

// The version-1 header as read from the file.
struct CBamHeaderV1 {
  uint16_t frameCount = 0;
  uint8_t cycleCount = 0;
  uint8_t rleIndex = 0;  // the palette index whose runs are run-length encoded
  uint32_t framesOffset = 0;
  uint32_t paletteOffset = 0;
  uint32_t lookupOffset = 0;
};

struct CBamHeaderV2 {
  uint32_t frameCount = 0;
  uint32_t cycleCount = 0;
  uint32_t blockCount = 0;
  uint32_t framesOffset = 0;
  uint32_t cyclesOffset = 0;
  uint32_t blocksOffset = 0;
};

// One frame entry. Version 1 fills the data offset (bit 31 set = plain
// pixels, clear = run-length encoded); version 2 fills the data-block range.
struct CBamFrameEntry {
  uint16_t width = 0;
  uint16_t height = 0;
  int16_t centerX = 0;
  int16_t centerY = 0;
  uint32_t dataOffset = 0;
  uint16_t firstBlock = 0;
  uint16_t blockCount = 0;
};

// A cycle: its frame count and its first index (into the lookup table for
// version 1, into the frame table for version 2).
struct CBamCycleEntry {
  uint16_t frameCount = 0;
  uint16_t firstIndex = 0;
};

// A version-2 (and version-2 mosaic) data block: a rectangle of a texture
// page and where it lands in the frame.
struct CBamDataBlock {
  uint32_t page = 0;
  uint32_t sourceX = 0;
  uint32_t sourceY = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t targetX = 0;
  uint32_t targetY = 0;
};

// An animation cell file. Parse checks every table and every frame's data
// against the file's size, so the accessors and the frame decoder never read
// outside it; a compressed file is inflated into a copy that the resource
// holds until it is unloaded.
class CBamResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  // The frame shown at `index` of `cycle`, or null (not parsed, no such
  // cycle, a look-up slot outside the file or empty, a frame number past the
  // frame table). The index is not held to the cycle's frame count.
  const CBamFrameEntry* GetFrameEntry(uint16_t cycle, uint16_t index) const;
  // The first byte of a version-1 frame's pixels; null when not parsed, for
  // a null entry or a version-2 frame.
  const uint8_t* GetFrameData(const CBamFrameEntry* entry) const;
  // True when the frame's pixels are run-length encoded.
  bool IsFrameCompressed(const CBamFrameEntry* entry) const;
  // Expands a version-1 frame into width x height palette indices, row by
  // row. False (out emptied) when the run-length stream ends before the
  // frame is full; runs longer than the frame are cut at its end.
  bool DecodeFrame(const CBamFrameEntry* entry, std::vector<uint8_t>& out) const;

  bool IsVersion2() const { return m_version2; }
  const CBamHeaderV1& GetHeaderV1() const { return m_headerV1; }
  const CBamHeaderV2& GetHeaderV2() const { return m_headerV2; }
  const std::vector<CBamFrameEntry>& GetFrames() const { return m_frames; }
  const std::vector<CBamCycleEntry>& GetCycles() const { return m_cycles; }
  const std::vector<uint16_t>& GetLookup() const { return m_lookup; }
  const std::vector<CBamDataBlock>& GetDataBlocks() const { return m_blocks; }
  // 256 entries of blue, green, red, reserved; null unless a parsed version 1.
  const uint8_t* GetPalette() const { return m_palette; }
  // The (decompressed) file that the tables point into.
  const uint8_t* GetFileData() const { return m_file; }
  uint32_t GetFileSize() const { return m_fileSize; }

 private:
  void Clear();
  bool ParseV1(const uint8_t* file, uint32_t size);
  bool ParseV2(const uint8_t* file, uint32_t size);
  bool Refuse(const char* what) const;

  std::vector<uint8_t> m_decompressed;
  const uint8_t* m_file = nullptr;
  uint32_t m_fileSize = 0;
  bool m_version2 = false;
  CBamHeaderV1 m_headerV1;
  CBamHeaderV2 m_headerV2;
  std::vector<CBamDataBlock> m_blocks;
  std::vector<CBamFrameEntry> m_frames;
  std::vector<CBamCycleEntry> m_cycles;
  std::vector<uint16_t> m_lookup;
  const uint8_t* m_palette = nullptr;
};

namespace vortan {
// Reads `count` 28-byte data blocks at `offset` of a file of `size` bytes;
// false when they do not lie inside it.
bool ReadDataBlocks(const uint8_t* file, uint32_t size, uint32_t offset, uint32_t count,
                    std::vector<CBamDataBlock>& out);
// Expands a run-length frame: a byte equal to `rleIndex` followed by a count
// n stands for n + 1 pixels of that index, any other byte for itself. Writes
// exactly `pixels` bytes to out; false when the input ends first. With
// `filled`, out holds the run index everywhere already and the decoder may
// leave the further pixels of runs as they are (fewer stores when runs are
// many and short).
bool DecodeRleFrame(const uint8_t* in, size_t inSize, uint8_t rleIndex, uint8_t* out, size_t pixels,
                    bool filled = false);
// Whether the pixel paths (this decoder, the frame conversion) use the wide
// byte operations of the processor where it has them: on by default; tests
// turn it off to check the plain paths on the same machine.
void SetWidePixelPaths(bool on);
bool WidePixelPaths();
}  // namespace vortan
