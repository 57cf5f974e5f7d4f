// CCreatureAnimationEffect: spell and area effects drawn like creatures (IDs 0x0000 to 0x0FFF).
#pragma once

#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// A flame, cloud, web, storm, blood or gib figure: one main cell and, for
// some families, a shadow cell. It may fall from a height, start at a random
// sequence and frame, and vanish and reappear at random; its frames follow
// a state machine of its family and it ignores sequence requests.
class CCreatureAnimationEffect : public CCreatureAnimation {
 public:
  CCreatureAnimationEffect(uint16_t animationId, const uint8_t* colors, uint16_t direction);
  ~CCreatureAnimationEffect() override = default;

  void GetFrameRect(CRect& rect, CPoint& reference, int32_t z) override;
  void GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                     int32_t height) override;
  void SetDirection(int16_t direction) override;
  void GetResRefString(CString& out, int32_t flag) override;
  bool IsDetectedByInfravision() override { return false; }
  uint8_t GetListType() override { return m_listType; }
  void SetListType(uint8_t type) override { m_listType = type; }
  bool IsMirrored() override { return m_direction > m_maxDirection; }
  bool IsLastFrame() override { return m_mainCell.IsLastFrame(); }
  bool IsPastLastFrame() override { return m_mainCell.IsPastLastFrame(); }
  void IncrementFrame() override;
  void DecrementFrame() override {}
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t) override { return 7; }
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void ReplaceResRef(CResRef name, int32_t paletteFlag) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  void SetVisible(uint8_t visible) { m_visible = visible; }

  // Applies one [effect] key (the fuzz target's way in as well).
  CVidCell* m_currentCell = nullptr;
  CVidCell* m_shadow = nullptr;
  CVidCell m_mainCell;
  CVidCell m_shadowCell;
  CVidPalette m_palette{1};
  uint8_t m_translucent = 0;
  uint8_t m_visible = 1;
  uint16_t m_fxHeight = 0;
  uint16_t m_fallStep = 0;
  uint16_t m_sequence = 0;
  int16_t m_direction = 0;
  uint8_t m_maxDirection = 8;
  uint8_t m_listType = 0;
  bool m_randomRender = false;  // the description asked for a random start

 private:
  bool HasDirectionRows() const;
  // Makes n the sequence, at `frame`, on the main cell (with the direction
  // rows) and, when asked, the shadow cell.
  void StartSequence(uint16_t n, bool shadowToo);
  void ApplyBuiltinRow(const uint8_t* colors);
  void UsePalette(const uint8_t* colors);
  void Advance(bool shadowToo);
  void RandomSequence(bool shadowToo);
};
