// The large monster kinds (0x9000: a sequence per pair of directions; 0xA000: one per direction) over G1..G3 and their eastern twins.
#pragma once

#include "animation/other/CreatureAnimationAmbient.h"

// A big monster whose sequences are spread over three BAMs, G1, G2 and G3,
// each with an eastern twin for the unmirrored directions. m_body and
// m_east of the one-cell base are G1 and G1E.
class CCreatureAnimationMonsterLarge : public CCreatureAnimationOneCell {
 public:
  CCreatureAnimationMonsterLarge(uint16_t id, const uint8_t* colors, uint16_t direction, bool sixteen);
  void SetDirection(int16_t direction) override;
  CVidPalette* GetPalette(int32_t flag) override { return m_falseColor && flag == 0 ? &m_palette : nullptr; }
  void GetResRefString(CString& out, int32_t flag) override;
  const char* GetAltWalkSound(int32_t which) override;
  const char* GetWalkingSound(char (&buffer)[9], int32_t terrain) override;
  bool IsMirrored() override { return vortan::SpriteMirror() && m_direction > m_maxDirection; }
  void Render(IAnimationViewport& viewport, int32_t unused, const CAnimationRenderArgs& args) override;
  int16_t SetSequence(int16_t sequence) override;
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override;
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override;
  void ResetRangeColor(uint8_t range) override;
  void ResetAllRangeColors() override;
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) override;
  void SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) override;
  void SetColorRange(uint8_t range, uint8_t colorNumber) override;
  void SetColorRangeAll(uint8_t colorNumber) override;
  void WriteIni(char*& text, int32_t& length) override;
  bool ReadIni(CResRef name) override;

  // Cell n (0..2) of G1..G3 and its eastern twin.
  CVidCell& Cell(int n) { return n == 0 ? m_body : n == 1 ? m_g2 : m_g3; }
  CVidCell& East(int n) { return n == 0 ? m_east : n == 1 ? m_g2e : m_g3e; }

  CString m_prefix;
  CVidCell m_g2, m_g2e, m_g3, m_g3e;
  bool m_sixteen = false;

 private:
  vortan::ColorCells CellsOf(int n);
};

namespace vortan {
CCreatureAnimation* MakeMonsterLargeAnimation(uint16_t id, const uint8_t* colors, uint16_t direction);
CCreatureAnimation* MakeMonsterLarge16Animation(uint16_t id, const uint8_t* colors, uint16_t direction);
}  // namespace vortan
