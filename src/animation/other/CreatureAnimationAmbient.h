// The one-cell kinds: ambient walkers (0xC000), ambient standing figures (0xB000), birds (0xD000) and still town figures (0x4000).
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

namespace vortan {

// The game option "gore" as the animations ask for it. A seam until the game
// options object lands: answers the value set here (off by default).
bool AnimationGoreOption();
void SetAnimationGoreOption(bool on);

// How the shared drawing procedure combines the caller's tint with the
// cell's own.
enum class OneCellTint : uint8_t { Combine, Own, None };

// The drawing procedure the one-cell and large kinds share: lock and begin
// the effect surface with `flags`, draw `cell` with the combined tint,
// redraw the walls in front when asked, blit the surface and the frame.
// Answers the drawing program chosen for the frame blit (5/7 outlined, 0).
int32_t RenderOneCell(IAnimationViewport& viewport, CVidCell& cell, const CAnimationRenderArgs& args, uint32_t flags,
                      OneCellTint tint, bool walls, uint8_t outline, CCreatureAnimation& owner);

}  // namespace vortan

// What the four one-cell kinds share: a body cell and an optional eastern
// cell, a palette, the group of BAM sequences the creature's sequence picks,
// and the direction that picks the row inside it.
class CCreatureAnimationOneCell : public CCreatureAnimation {
 public:
  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  bool IsFalseColor() override { return m_falseColor != 0; }
  bool IsFirstFrame() override { return m_currentCell->m_nCurrentFrame == 0; }
  bool IsLastFrame() override { return m_currentCell->IsLastFrame(); }
  bool IsPastLastFrame() override { return m_currentCell->IsPastLastFrame(); }
  void IncrementFrame() override { m_currentCell->FrameAdvance(); }
  void DecrementFrame() override { m_currentCell->FrameSet(uint16_t(m_currentCell->m_nCurrentFrame - 1)); }
  void ResetRangeColor(uint8_t range) override;
  void ResetAllRangeColors() override;
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override;
  void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) override;
  void SetColorRange(uint8_t range, uint8_t colorNumber) override;
  void SetColorRangeAll(uint8_t colorNumber) override;

  CVidCell* m_currentCell = nullptr;
  CVidCell* m_groupCell = nullptr;
  CVidCell* m_eastCell = nullptr;
  CVidCell m_body;
  CVidCell m_east;
  CVidPalette m_palette{1};
  uint16_t m_group = 0;
  int16_t m_direction = 0;
  int32_t m_falseColor = 1;
  int32_t m_invulnerable = 0;
  uint8_t m_maxDirection = 9;
  // The drawing program of the last frame blit (see RenderOneCell).
  int32_t m_lastDrawProgram = 0;

 protected:
  CCreatureAnimationOneCell();
  // The eastern cell takes part in colours while it is loaded.
  virtual bool HasEast() const { return !vortan::SpriteMirror(); }
  vortan::ColorCells Cells();
  // Fills the palette from the creature colours and hands it to the cells.
  void UsePalette(const uint8_t* colors);
  // Palette entry 1 green with false colours, else the body's shadow off.
  void ShadowOff();
  // Puts the current cell on the first frame of a newly chosen group, or a
  // random frame when the group asks for one and has changed; a one-step
  // request then steps back one frame. Returns `shows`.
  int16_t StartGroupFrame(bool randomStart, bool changed, int16_t n, int16_t shows);
};

class CCreatureAnimationAmbient : public CCreatureAnimationOneCell {
 public:
  CCreatureAnimationAmbient(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t direction) override;
  CVidPalette* GetPalette(int32_t flag) override { return m_falseColor && flag == 0 ? &m_palette : nullptr; }
  void GetResRefString(CString& out, int32_t flag) override;
  bool CanLieDown() override { return true; }
  bool IsDetectedByInfravision() override { return m_listType != 2; }
  uint8_t GetListType() override { return m_listType; }
  void SetListType(uint8_t type) override { m_listType = type; }
  int32_t GetPathSmooth() override { return m_pathSmooth; }
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsInvulnerable() override { return m_invulnerable != 0; }
  bool IsMirrored() override { return vortan::SpriteMirror() && m_direction > m_maxDirection; }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  bool GetCurrentSequenceFrame(uint16_t&, uint16_t&) override { return false; }
  bool GetCellResRefs(CString&, CString&, CString&, CString&) override { return false; }
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  CString m_prefix;
  int32_t m_pathSmooth = 0;
  uint8_t m_listType = 0;
};

class CCreatureAnimationAmbientStatic : public CCreatureAnimationOneCell {
 public:
  CCreatureAnimationAmbientStatic(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t direction) override;
  void GetResRefString(CString& out, int32_t) override { out = m_body.GetResRef().ToString(); }
  bool CanLieDown() override { return true; }
  bool IsDetectedByInfravision() override { return true; }
  uint8_t GetListType() override { return 0; }
  int32_t GetPathSmooth() override { return 0; }
  const char* GetWalkingSound(char (&)[9], int32_t) override { return nullptr; }
  bool IsInvulnerable() override { return m_invulnerable != 0; }
  bool IsMirrored() override { return vortan::SpriteMirror() && m_direction > m_maxDirection; }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  // Loads prefix + "G1" and, while "Sprite Mirror" is off, prefix + "G1E".
  void LoadCells(const CString& prefix);
};

class CCreatureAnimationFlying : public CCreatureAnimationOneCell {
 public:
  CCreatureAnimationFlying(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t direction) override;
  void GetResRefString(CString& out, int32_t) override { out = m_body.GetResRef().ToString(); }
  bool CanLieDown() override { return false; }
  bool IsDetectedByInfravision() override { return false; }
  uint8_t GetListType() override { return 2; }
  int32_t GetPathSmooth() override { return 1; }
  const char* GetWalkingSound(char (&)[9], int32_t) override { return nullptr; }
  bool IsInvulnerable() override { return false; }
  bool IsMirrored() override { return m_direction > m_maxDirection; }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  bool GetCurrentSequenceFrame(uint16_t&, uint16_t&) override { return false; }
  bool GetCellResRefs(CString&, CString&, CString&, CString&) override { return false; }
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

 protected:
  bool HasEast() const override { return false; }
};

class CCreatureAnimationTownStatic : public CCreatureAnimationOneCell {
 public:
  CCreatureAnimationTownStatic(uint16_t id, const uint8_t* colors, uint16_t direction);
  void SetDirection(int16_t) override {}
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void GetResRefString(CString& out, int32_t) override { out = m_body.GetResRef().ToString(); }
  bool CanLieDown() override { return m_canLieDown != 0; }
  bool IsDetectedByInfravision() override { return true; }
  uint8_t GetListType() override { return 0; }
  int32_t GetPathSmooth() override { return 0; }
  const char* GetWalkingSound(char (&)[9], int32_t) override { return nullptr; }
  bool IsInvulnerable() override { return false; }
  bool IsMirrored() override { return false; }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  uint8_t m_canLieDown = 1;

 protected:
  bool HasEast() const override { return false; }
};

namespace vortan {
CCreatureAnimation* MakeAmbientAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
CCreatureAnimation* MakeAmbientStaticAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
CCreatureAnimation* MakeFlyingAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
CCreatureAnimation* MakeTownStaticAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
}  // namespace vortan
