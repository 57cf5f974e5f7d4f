// The multi-part monster kinds (0x1000 family): frames cut into up to nine quadrant files drawn at one anchor, over groups of files.
#pragma once

#include <cstdint>
#include <memory>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// What the quadrant kinds share: the cells of every group in one
// allocation (group g's quadrant q at g * N + q), the N cells of the group
// being drawn, the false-colour palette, and the operations that work on
// those N cells alike (frame steps, the union frame, the placed rectangle,
// colours on every cell). Each piece's own frame centre puts it in its
// place, so no piece position is ever computed here.
class CCreatureAnimationQuadrants : public CCreatureAnimation {
 public:
  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  bool IsFalseColor() override { return m_falseColor != 0; }
  void IncrementFrame() override;
  void DecrementFrame() override;
  bool IsFirstFrame() override { return m_currentCell->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_currentCell->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_currentCell->IsPastLastFrame(); }
  void ResetRangeColor(uint8_t range) override;
  void ResetAllRangeColors() override;
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override;
  void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) override;
  void SetColorRange(uint8_t range, uint8_t colorNumber) override;
  void SetColorRangeAll(uint8_t colorNumber) override;
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;

  // Quadrant q (0-based) of group g (0-based) and of the group drawn now.
  CVidCell& Cell(int g, int q) { return m_cells[size_t(g) * m_quadrants + size_t(q)]; }
  CVidCell& Current(int q) { return m_currentCell[q]; }
  int CurrentGroupIndex() const { return int((m_currentGroup - m_cells.get()) / (m_quadrants ? m_quadrants : 1)); }

  CString m_prefix;
  std::unique_ptr<CVidCell[]> m_cells;
  int32_t m_cellCount = 0;  // groups x N
  CVidCell* m_currentCell = nullptr;
  CVidCell* m_currentGroup = nullptr;
  CVidPalette m_palette{1};
  uint16_t m_row = 0;
  int16_t m_direction = 0;
  uint32_t m_falseColor = 0;
  uint8_t m_maxDirection = 8;
  uint8_t m_quadrants = 1;
  uint32_t m_split = 0;
  uint32_t m_pathSmooth = 0;
  // The drawing program of the last quadrant's blit (0 plain, 5/7 outline).
  int32_t m_lastDrawProgram = 0;
  // Quadrants drawn by the last Render.
  int32_t m_lastQuadrantsDrawn = 0;

 protected:
  CCreatureAnimationQuadrants() = default;
  // Allocates `groups` x N cells (N held to 1..9 first).
  void AllocateCells(int groups);
  // Fills the palette from the creature colours and copies it into every cell.
  void UsePalette(const uint8_t* colors);
  // Every frame of the group drawn now at frame `frame`.
  void StartFrames(uint16_t frame);
  // After a sequence's group and row are chosen: the common start frame (a
  // random one when `randomStart` and the choice changed), then the step
  // back of the backwards-played awake sequence.
  void RestartFrames(bool randomStart, bool changed, int16_t n);
  // Draws quadrant `cell` at the position as one effect-surface pass;
  // `tintCombine` combines the caller's tint with the cell's own for the
  // draw and restores it after.
  void RenderQuadrant(IAnimationViewport& viewport, CVidCell& cell, const CAnimationRenderArgs& args, uint32_t flags,
                      int32_t alpha, CVidBitmap* paletteBitmap, bool tintCombine);
  // Every cell in order (all groups), for the colour operations.
  template <class F>
  void EachCell(F f) {
    for (int32_t i = 0; i < m_cellCount; ++i) f(m_cells[size_t(i)]);
  }
};

// monster_multi: five groups G1..G5, optionally split per row and direction
// (only the selected group holds files then), one palette bitmap per group.
class CCreatureAnimationMonsterMulti : public CCreatureAnimationQuadrants {
 public:
  CCreatureAnimationMonsterMulti(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t direction) override;
  bool IsMirrored() override { return m_direction > m_maxDirection; }
  int32_t GetPathSmooth() override { return 1; }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  void GetExtentRect(CRect& rect, CPoint& reference) override { GetFrameRect(rect, reference, 0); }
  const char* GetAltWalkSound(int32_t) override { return nullptr; }
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  int32_t GetLaunchHeight() override;
  void GetLaunchOffset(CPoint& out) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  // The palette bitmap of group g (0..4) and the one drawn with now.
  CVidBitmap m_paletteBitmaps[5];
  CVidBitmap* m_currentPaletteBitmap = nullptr;
  uint32_t m_doubleBlit = 0;
  char m_rowChar = '0';
  char m_directionChar = '0';

 private:
  bool IsDragonRow() const { return (m_animationID & 0xFFF0) == 0x1200 && (m_animationID & 0xF) <= 8; }
  // Reloads quadrant q of group g from its split name (prefix, group digit,
  // quadrant digit, row and direction characters).
  void LoadSplit(int g, int q);
};

// multi_new: two groups G1 and G2, split per row only.
class CCreatureAnimationMonsterMultiNew : public CCreatureAnimationQuadrants {
 public:
  CCreatureAnimationMonsterMultiNew(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t direction) override;
  bool IsMirrored() override { return m_direction > m_maxDirection; }
  CVidPalette* GetPalette(int32_t flag) override { return flag == 0 && m_falseColor ? &m_palette : nullptr; }
  void GetResRefString(CString& out, int32_t flag) override;
  bool CanLieDown() override { return m_canLieDown != 0; }
  bool IsDetectedByInfravision() override { return m_detectedByInfravision != 0; }
  int32_t GetPathSmooth() override { return int32_t(m_pathSmooth); }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  void GetExtentRect(CRect& rect, CPoint& reference) override;
  const char* GetAltWalkSound(int32_t) override { return nullptr; }
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  uint16_t m_shootRow = 3;
  char m_shootRowChar = '3';
  char m_rowChar = 0;
  uint32_t m_translucent = 0;
  uint8_t m_detectedByInfravision = 1;
  uint32_t m_canLieDown = 1;
};

namespace vortan {
CCreatureAnimation* MakeMonsterMultiAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
CCreatureAnimation* MakeMonsterMultiNewAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
}  // namespace vortan
