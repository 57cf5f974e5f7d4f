// CVidCell: the run-time object of one animation resource: current sequence and frame, wrapping, queries and drawing.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "framework/resources/BamResource.h"
#include "framework/resources/CResource.h"
#include "render/image/CVidPalette.h"

// One animation: creatures, area animations, effects, menu pictures,
// cursors and bitmap fonts are all cells. It keeps a sequence (the file's
// cycle) and a frame, wraps them, and draws the current frame: paletted
// frames through the converted palette into a streaming block drawn as one
// quad, version-2 frames block by block from their texture pages. The
// current frame header is fetched by every draw or query and dropped at its
// end, so it never outlives one call.
class CVidCell : public CVidImage {
 public:
  CVidCell() = default;
  explicit CVidCell(const CResRef& name) { SetResRef(name); }
  virtual ~CVidCell() = default;

  // ---- virtual operations, in their fixed order ----
  virtual bool FrameAdvance();
  // Decodes the current frame at `point` minus its centre into a 32-bit
  // block (pitch in bytes) through the shared table as it stands.
  virtual bool Render(uint32_t* block, int32_t pitch, int32_t x, int32_t y, const CRect& clip, uint32_t flags);
  virtual bool RenderFlagged(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha);
  virtual void GetFrameRect(int32_t x, int32_t y, const CRect& clip, CRect& out, bool grow);
  virtual bool UpdateFrame();

  void SetResRef(const CResRef& name);
  const CResRef& GetResRef() const { return m_res.GetResRef(); }
  // The resident, parsed resource or null.
  CBamResource* GetResource();
  bool IsVersion2();

  void SetPalette(const CVidPalette& palette);
  void SetPaletteEntries(uint8_t* entries, int32_t count, uint16_t type);
  void PrepareFramePalette(uint32_t flags);

  // Colour effects (kinds 0 multiply, 1 and 3 screen, 2 boost).
  void SetRangeEffect(uint16_t kind, uint16_t slot, uint32_t color, uint8_t strength) {
    SetEffect(kind, slot, color, strength);
  }
  void SetGlobalEffect(uint16_t kind, uint32_t color, uint8_t strength) { SetEffect(kind, 0, color, strength); }
  void ClearRangeEffect(uint16_t slot) { ClearSlot(slot); }
  void ClearGlobalEffects() { ClearAllSlotZero(); }
  void SetRangeEffectFlag(uint16_t range) { SetRangeFlag(range); }
  void ClearRangeEffectFlag(uint16_t range) { ClearRangeFlag(range); }

  bool SequenceSet(uint16_t sequence) {
    m_nCurrentSequence = sequence;
    return true;
  }
  bool FrameSet(uint16_t frame) {
    m_nCurrentFrame = int16_t(frame);
    return true;
  }
  uint16_t GetSequenceCount();
  uint16_t GetFrameCount(uint16_t sequence);
  bool IsLastFrame();
  bool IsPastLastFrame();
  bool GetFrameSize(int32_t& width, int32_t& height);
  bool GetFrameCenterPoint(int32_t& x, int32_t& y);
  // 65535 as the sequence means the current one; 65535 as the frame means
  // the current frame and sequence.
  bool GetFrameSizeAt(uint16_t sequence, uint16_t frame, CPoint& size);

  // Alpha -1 means 255. Wall polygons (32-bit points) halve the alpha of
  // the frame's pixels inside them.
  bool RenderFrame(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha,
                   const CPoint* const* walls = nullptr, const int32_t* wallCounts = nullptr, int32_t wallCount = 0);
  bool RenderFrameFlagged(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha) {
    return RenderFrame(x, y, clip, flags | 0x4001, alpha);
  }
  bool RenderPvrzFrame(int32_t x, int32_t y, const CRect& clip, uint32_t flags, int32_t alpha);
  bool RenderToBlock(int32_t x, int32_t y, const CRect& clip, uint32_t flags);

  const CBamFrameEntry* CurrentFrame() const { return m_pFrame; }
  void ClearFrame() { m_pFrame = nullptr; }

  int16_t m_nCurrentFrame = 0;
  uint16_t m_nCurrentSequence = 0;
  uint32_t m_bLooping = 1;
  uint32_t m_bOwnPalette = 0;
  uint8_t m_bShadow = 1;

 private:
  // The wrapped (sequence, frame) without storing them; false without a
  // resource.
  bool Wrapped(uint16_t& sequence, int32_t& frame);
  uint32_t CycleFrames(uint16_t sequence);
  // Steps 7 and 9 of drawing a paletted frame, shared with RenderToBlock.
  bool DecodeAndDraw(int32_t x, int32_t y, const CRect& clip, uint32_t flags, const CPoint* const* walls,
                     const int32_t* wallCounts, int32_t wallCount);

  CResourceHolder<1000> m_res;
  const CBamFrameEntry* m_pFrame = nullptr;
};

namespace vortan {
// Hands a V1 frame of `bam` to the draw interface's frame converter: frame
// pixel (c, r) lands at origin + (c, r) of the block (pitch in bytes), only
// where that lies inside `clip` (block coordinates, whose bottom is the
// block's last row). `table` (null: the shared table as it stands) is
// copied into the shared table first. With `cutOut` the frame cuts its
// shape out of the block's alpha. False for V2 frames and short data.
bool DecodeCellFrame(const CBamResource& bam, const CBamFrameEntry& frame, uint32_t* block, int32_t pitch,
                     CPoint origin, const CRect& clip, uint32_t flags, bool cutOut, const uint32_t* table);
}  // namespace vortan
