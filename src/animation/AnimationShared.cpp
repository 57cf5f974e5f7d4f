// Shared drawing and measuring steps of the animation kinds.
#include "animation/AnimationShared.h"

#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "framework/resources/TableResources.h"
#include "render/draw/DrawInterface.h"
#include "render/image/CVidCell.h"

namespace vortan {

// Picks random indexes, reads and writes description texts, measures frames and ends a render on
// behalf of the animation kinds. The functions keep no state of their own: they work on the
// animation, cells or viewport passed in and answer mostly through reference parameters.
// FinishFxRender belongs after the cells are drawn, since it copies the surface and blits the
// result. RandomPick multiplies in 64 bits so that a large n cannot overflow: a draw of 16384 with
// n = 10 gives 163840 >> 15 = 5.
int32_t RandomPick(int32_t n) { return int32_t((int64_t(Rand15() & 0x7FFF) * n) >> 15); }

const CIniSection* ReadKindSection(CCreatureAnimation& a, CIniFile& file, CResRef name, const char* sectionName) {
  vortan::LoadIni(file, name);
  // The general keys are applied before the kind's section is looked up, so `a` may already be
  // changed when null comes back for a missing kind section.
  if (!a.ReadGeneralKeys(file.FindSection(CString("general")))) return nullptr;
  return file.FindSection(CString(sectionName));
}

// Members are built in declaration order, and this relies on it: m_general must exist before
// WriteGeneral fills it, and the length that returns sizes m_kindText, which m_kind then writes
// into.
KindIniText::KindIniText(CCreatureAnimation& a)
    : m_general(m_generalText, int32_t(sizeof(m_generalText))),
      m_kindText(size_t(kIniTotalLimit - WriteGeneral(a) + 1)),
      m_kind(m_kindText.data(), int32_t(m_kindText.size())) {}

int32_t KindIniText::WriteGeneral(CCreatureAnimation& a) {
  WriteGeneralSection(a, m_general);
  return m_general.Length();
}

void KindIniText::Finish(char*& text, int32_t& length) const { FinishIniText(m_general, &m_kind, text, length); }

void ResetLayerRanges(CCreatureAnimation& a, uint8_t layer) {
  a.ResetRangeColor(uint8_t(layer + 5));
  a.ResetRangeColor(uint8_t(layer + 4));
  a.ResetRangeColor(layer);
}

void PlaceFrameRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z, int32_t width,
                    int32_t height, bool mirrored) {
  // With position.x 100, reference.x 10 and width 40, a plain frame spans 90 to 130 and a mirrored
  // one 70 to 110, so the point lies 10 from the right edge instead of the left.
  int32_t left = mirrored ? position.x - width + reference.x : position.x - reference.x;
  int32_t top = position.y - reference.y + z;
  rect = CRect(left, top, left + width, top + height);
}

void UnionFrameRect(CVidCell& body, std::span<CVidCell* const> layers, bool outline, CRect& rect, CPoint& reference,
                    int32_t& bodyHeight) {
  int32_t bw = 0, bh = 0, bx = 0, by = 0;
  body.GetFrameSize(bw, bh);
  body.GetFrameCenterPoint(bx, by);
  CPoint ref(bx, by);
  for (CVidCell* cell : layers) {
    if (!cell) continue;
    int32_t cx = 0, cy = 0;
    cell->GetFrameCenterPoint(cx, cy);
    if (cx > ref.x) ref.x = cx;
    if (cy > ref.y) ref.y = cy;
  }
  rect = CRect(0, 0, bw + (ref.x - bx), bh + (ref.y - by));
  // A second pass is needed because every offset depends on the final ref. A 40x60 body centred at
  // (20,50) and a 30x30 layer centred at (25,10) give ref (25,50) and size 45x70; without an
  // outline that grows to 47x72 with ref (26,51).
  for (CVidCell* cell : layers) {
    if (!cell) continue;
    int32_t w = 0, h = 0, cx = 0, cy = 0;
    cell->GetFrameSize(w, h);
    cell->GetFrameCenterPoint(cx, cy);
    if (w + (ref.x - cx) > rect.right) rect.right = w + (ref.x - cx);
    if (h + (ref.y - cy) > rect.bottom) rect.bottom = h + (ref.y - cy);
  }
  bodyHeight = bh;
  const int32_t grow = outline ? 8 : 2;
  rect.right += grow;
  rect.bottom += grow;
  ref.x += grow / 2;
  ref.y += grow / 2;
  reference = ref;
}

bool CellSequenceFrame(CVidCell& cell, uint16_t& sequence, uint16_t& frame) {
  sequence = cell.m_nCurrentSequence;
  frame = uint16_t(cell.m_nCurrentFrame);
  return true;
}

bool OneCellResRefs(CVidCell& cell, CString& a, CString& b, CString& c, CString& d) {
  a = cell.GetResRef().ToString();
  b.Empty(), c.Empty(), d.Empty();
  return true;
}

int32_t FinishFxRender(IAnimationViewport& viewport, const CAnimationRenderArgs& args, const CPoint& at, uint32_t flags,
                       bool outline, int32_t occlusionShift, bool setProgram) {
  CRect occlusion = args.occlusion;
  // Both edges of a local copy move together, so the height is kept and the caller's args stay as
  // they were.
  occlusion.top += occlusionShift;
  occlusion.bottom += occlusionShift;
  viewport.RenderWallOcclusion(args.position, args.zOffset, args.reference, occlusion, args.wall, flags);
  if (args.marker) {
    CPoint p(at.x + args.reference.x, at.y + args.reference.y);
    viewport.BltFxSurface(flags, &args.surfaceRect, &p);
  } else {
    CPoint origin(0, 0);
    viewport.BltFxSurface(flags, nullptr, &origin);
  }
  const CRect& s = args.surfaceRect;
  const CRect source = outline ? CRect(s.left + 2, s.top + 2, s.right - 3, s.bottom - 3)
                               : CRect(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1);
  // The flag bit matters only with an outline. The program is worked out and returned even when
  // setProgram is false.
  const int32_t program = outline ? ((flags & 0x10000000) ? 7 : 5) : 0;
  if (setProgram) DrawSetProgram(program);
  viewport.BltFrameToViewportEx(args.surfaceRect, at, args.reference, flags, source);
  if (setProgram) DrawSetProgram(0);
  return program;
}

}  // namespace vortan
