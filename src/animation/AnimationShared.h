#pragma once
// Drawing and measuring steps that every animation kind does the same way.
// Each kind keeps its own order of layers, flags and tables; these helpers
// hold only the parts whose logic is one and the same across kinds.
#include <cstdint>
#include <span>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/CreatureAnimation.h"

class CIniFile;
class CIniSection;
class CVidCell;

namespace vortan {

// A number in [0, n) from the game's 15-bit random source, scaled rather
// than taken modulo so that every kind's random choices match.
int32_t RandomPick(int32_t n);

// Puts back the original colours of an equipment layer's three ranges
// (`layer`, `layer` + 4, `layer` + 5), the last first.
void ResetLayerRanges(CCreatureAnimation& a, uint8_t layer);

// The on-screen rectangle of a frame of `width` x `height` whose reference
// point sits at `position`; a mirrored frame hangs the other way from it.
void PlaceFrameRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                    int32_t height, bool mirrored);

// The rectangle that holds `body` and every non-null layer cell drawn over it,
// all aligned on their centre points, grown by the outline border (8 with an
// outline, else 2) with the reference point moved to match. `bodyHeight`
// receives the body frame's height.
void UnionFrameRect(CVidCell& body, std::span<CVidCell* const> layers, bool outline, CRect& rect, CPoint& reference,
                    int32_t& bodyHeight);

// Loads the description `name` into `file`, applies its [general] keys to
// `a` and finds the kind's own section; null when either section is missing.
const CIniSection* ReadKindSection(CCreatureAnimation& a, CIniFile& file, CResRef name, const char* sectionName);

// The two texts of a written description: [general], written from `a` on
// construction, and the kind's own section, bounded by what [general] left of
// the whole. Finish joins them into the caller's new text.
class KindIniText {
 public:
  explicit KindIniText(CCreatureAnimation& a);
  KindIniText(const KindIniText&) = delete;
  KindIniText& operator=(const KindIniText&) = delete;
  IniTextWriter& Kind() { return m_kind; }
  void Finish(char*& text, int32_t& length) const;

 private:
  int32_t WriteGeneral(CCreatureAnimation& a);
  char m_generalText[kIniGeneralLimit + 1];
  IniTextWriter m_general;
  std::vector<char> m_kindText;
  IniTextWriter m_kind;
};

// The sequence and frame `cell` shows now.
bool CellSequenceFrame(CVidCell& cell, uint16_t& sequence, uint16_t& frame);

// The resource names of a kind drawn from one cell: that cell's, the rest empty.
bool OneCellResRefs(CVidCell& cell, CString& a, CString& b, CString& c, CString& d);

// The end of drawing on the fx surface: the walls that hide the creature
// (the occlusion rectangle moved by `occlusionShift`, whose sign each kind
// chooses), the copy of the surface (to the marker place when asked), and the
// blit of the frame to the viewport without the surface's border. With
// `setProgram` the drawing program is selected around that blit and put back
// to 0 after it. Returns the program the frame wants (0 plain, 5 outline,
// 7 selected outline).
int32_t FinishFxRender(IAnimationViewport& viewport, const CAnimationRenderArgs& args, const CPoint& at, uint32_t flags,
                       bool outline, int32_t occlusionShift, bool setProgram);

}  // namespace vortan
