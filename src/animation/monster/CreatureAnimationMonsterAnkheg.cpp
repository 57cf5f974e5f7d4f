// The burrowing kind: [monster_ankheg] keys, the emerged state, its two sequence tables, directions and the two drawing passes.
#include "animation/monster/CreatureAnimationMonsterAnkheg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "animation/monster/CreatureAnimationMonster.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "render/draw/DrawInterface.h"

namespace {

using K = CCreatureAnimationMonsterAnkheg;
using Row = vortan::AnimationKeyRow<K>;
using vortan::AnimationInt;
using vortan::KeyCode;

// Each row gives a four-letter code, a key name and a setter. The setters run inside ReadIni, so
// m_mirror is settled before the constructor decides whether to name the eastern files. The cast
// on extend_direction keeps the low 8 bits, so 256 would be stored as 0.
constexpr Row kAnkhegKeys[] = {
    {KeyCode("RESR"), "resref", [](K& m, const CString&, const CString& v) { m.m_resRef = v; }},
    {KeyCode("MIRR"), "mirror", [](K& m, const CString&, const CString& v) { m.m_mirror = AnimationInt(v); }},
    {KeyCode("EXTE"), "extend_direction",
     [](K& m, const CString&, const CString& v) { m.m_maxStoredDirection = uint8_t(AnimationInt(v)); }},
};


}  // namespace

// Values from a description win; without one, only IDs with 0 in the 0x0F00 digit get the built-in
// MAKH row. The colour table is ignored, as this kind has no false colour. File names are built
// from m_resRef, so the cells can be named only once it is known: MAKH gives MAKHG1 and MAKHDG1,
// plus MAKHG1E and MAKHDG1E without mirroring.
CCreatureAnimationMonsterAnkheg::CCreatureAnimationMonsterAnkheg(uint16_t animationId, const uint8_t*,
                                                                 uint16_t direction) {
  m_animationID = animationId;
  static constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10},
                                          {0, -10}, {10, -10}, {10, 0},  {10, 10}};
  // Copies 32 bytes, eight x and y pairs of int16_t, so m_directionOffsets must keep that layout.
  std::memcpy(m_directionOffsets, kRing, sizeof(kRing));
  m_direction = int16_t(direction);
  // A virtual call during construction runs the ReadIni of this class, even when the object is of
  // a derived class.
  if (!ReadIni(CResRef(vortan::DescriptionName(animationId))) && (animationId & 0x0F00) == 0) {
    m_resRef = "MAKH";
    m_moveScale = m_currentMoveScale = 6;
    m_colorChunks = 255;
    m_personalSpace = 5;
    m_soundDeath = "FAL_03B";
  }
  // The speed from the description or the built-in row is only the default handed to the rule
  // tables.
  m_moveScale = m_currentMoveScale = uint8_t(vortan::MonsterAnimationSpeed(animationId, m_moveScale));
  if (!m_soundRef.IsValid()) m_soundRef = CResRef(m_resRef);
  CalculateEllipseRect();
  CVidCell* west[3] = {&m_cellG1, &m_cellG2, &m_cellG3};
  CVidCell* east[3] = {&m_cellG1E, &m_cellG2E, &m_cellG3E};
  CVidCell* digWest[3] = {&m_digCellG1, &m_digCellG2, &m_digCellG3};
  CVidCell* digEast[3] = {&m_digCellG1E, &m_digCellG2E, &m_digCellG3E};
  for (int i = 0; i < 3; ++i) {
    const char digit = char('1' + i);
    west[i]->SetResRef(CResRef(m_resRef + "G" + digit));
    digWest[i]->SetResRef(CResRef(m_resRef + "DG" + digit));
    if (!m_mirror) {
      east[i]->SetResRef(CResRef(m_resRef + "G" + digit + "E"));
      digEast[i]->SetResRef(CResRef(m_resRef + "DG" + digit + "E"));
    }
  }
  // SetDirection picks the current cells from these pointers and the group, so they must be set
  // before it is called.
  m_pSequenceCell = m_pCurrentCell = &m_cellG1;
  m_pSequenceCellEast = &m_cellG1E;
  m_pDigSequenceCell = m_pCurrentDigCell = &m_digCellG1;
  m_pDigSequenceCellEast = &m_digCellG1E;
  m_sequenceGroup = 3;
  SetDirection(int16_t(direction));
}

// False means the section was not found, which is the constructor's cue to try the built-in
// values.
bool CCreatureAnimationMonsterAnkheg::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "monster_ankheg");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const Row>(kAnkhegKeys));
  return true;
}

// Turns group and direction into a BAM sequence and selects it in both layers, so ground and body
// face the same way. With eastern files a group has eight sequences, each serving two directions:
// group 3, direction 12 gives 3*8+6 = 30 in the eastern file. With mirroring a group has nine, and
// directions above m_maxStoredDirection fold back: 12 becomes 4, giving 3*9+4 = 31, drawn flipped.
void CCreatureAnimationMonsterAnkheg::SetDirection(int16_t d) {
  m_direction = d;
  uint16_t q;
  if (!m_mirror) {
    const bool east = d > m_maxStoredDirection;
    m_pCurrentCell = east ? m_pSequenceCellEast : m_pSequenceCell;
    m_pCurrentDigCell = east ? m_pDigSequenceCellEast : m_pDigSequenceCell;
    q = uint16_t(m_sequenceGroup * 8 + d / 2);
  } else {
    m_pCurrentCell = m_pSequenceCell;
    m_pCurrentDigCell = m_pDigSequenceCell;
    q = uint16_t(m_sequenceGroup * 9 + (d <= m_maxStoredDirection ? d : 16 - d));
  }
  m_pCurrentCell->SequenceSet(q);
  m_pCurrentDigCell->SequenceSet(q);
}

// Maps a sequence number to a file, a group and a start frame, with one table per state. 14 while
// submerged and 15 while emerged switch m_emerged at once, not when the animation ends, so move
// scale, bounding box and visibility change with this call. The result can differ from the
// request: emerged 11 to 13 return 0, and most submerged requests return 7. An unknown number
// keeps file and group but restarts at frame 0.
int16_t CCreatureAnimationMonsterAnkheg::SetSequence(int16_t n) {
  int file = 0;  // 1..3; 0: unchanged
  uint16_t group = 0;
  bool random = false;
  int16_t returned = n;
  if (m_emerged) {
    switch (n) {
      case 1: case 5: case 16: file = 1, group = 1; break;
      case 2: file = 3, group = 1; break;
      case 3: case 4: case 6: case 7: case 10: case 14: file = 1, group = 3, random = true; break;
      case 8: file = 3, group = 0; break;
      case 9: file = 1, group = 2; break;
      case 11: case 13: file = 3, group = 0, returned = 0; break;
      case 12: file = 3, group = 1, returned = 0; break;
      case 15: file = 2, group = 2, m_emerged = 0; break;
      default: break;
    }
  } else {
    switch (n) {
      case 5: case 9: case 10: case 16: file = 1, group = 0; break;
      case 14: file = 2, group = 1, m_emerged = 1; break;
      case 6: file = 2, group = 0, random = true; break;
      case 1: case 2: case 3: case 4: case 7: case 8: case 11: case 12: case 13: case 15:
        file = 2, group = 0, random = true, returned = 7;
        break;
      default: break;
    }
  }
  bool changed = false;
  if (file) {
    CVidCell* west[3] = {&m_cellG1, &m_cellG2, &m_cellG3};
    CVidCell* east[3] = {&m_cellG1E, &m_cellG2E, &m_cellG3E};
    CVidCell* digWest[3] = {&m_digCellG1, &m_digCellG2, &m_digCellG3};
    CVidCell* digEast[3] = {&m_digCellG1E, &m_digCellG2E, &m_digCellG3E};
    // The idle rows count as unchanged only on their own file: G1 emerged, G2 submerged.
    CVidCell* idleCell = file == 1 && group == 3 ? &m_cellG1 : &m_cellG2;
    // The comparison needs the old group and pointer, so it must come before the assignments
    // below.
    changed = m_sequenceGroup != group || m_pSequenceCell != idleCell;
    m_pSequenceCell = west[file - 1];
    m_pSequenceCellEast = east[file - 1];
    m_pDigSequenceCell = digWest[file - 1];
    m_pDigSequenceCellEast = digEast[file - 1];
    m_sequenceGroup = group;
  }
  SetDirection(m_direction);
  uint16_t k = 0;
  // Only entering a random row picks a random start; asking for the same row again restarts it at
  // frame 0. The pick uses the body's frame count and is given to both layers.
  if (random && changed)
    k = uint16_t(vortan::RandomPick(uint8_t(m_pCurrentCell->GetFrameCount(m_pCurrentCell->m_nCurrentSequence))));
  m_pCurrentCell->FrameSet(k);
  m_pCurrentDigCell->FrameSet(k);
  // Reached only by sequence 1 while emerged; both layers then stand at frame -1, one before the
  // first.
  if (returned == 1) DecrementFrame();
  return returned;
}

void CCreatureAnimationMonsterAnkheg::IncrementFrame() {
  m_pCurrentCell->FrameAdvance();
  m_pCurrentDigCell->FrameAdvance();
}

void CCreatureAnimationMonsterAnkheg::DecrementFrame() {
  // There is no clamp: frame 0 becomes -1.
  for (CVidCell* c : {m_pCurrentCell, m_pCurrentDigCell}) c->m_nCurrentFrame = int16_t(uint16_t(c->m_nCurrentFrame) - 1);
}

bool CCreatureAnimationMonsterAnkheg::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_pCurrentCell, sequence, frame);
}

bool CCreatureAnimationMonsterAnkheg::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  return vortan::OneCellResRefs(*m_pCurrentCell, a, b, c, d);
}

void CCreatureAnimationMonsterAnkheg::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                    int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

// Joins both frames with their centre points on one spot. A body of 40x50 with centre (20,30) and
// a ground of 60x20 with centre (30,10) share the centre (30,30) and need 60x50; the margin of 2
// makes that 62x52 with reference (31,31).
void CCreatureAnimationMonsterAnkheg::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  int32_t bx = 0, by = 0, bw = 0, bh = 0, gx = 0, gy = 0, gw = 0, gh = 0;
  m_pCurrentCell->GetFrameCenterPoint(bx, by);
  m_pCurrentCell->GetFrameSize(bw, bh);
  m_pCurrentDigCell->GetFrameCenterPoint(gx, gy);
  m_pCurrentDigCell->GetFrameSize(gw, gh);
  const int32_t cx = std::max(bx, gx), cy = std::max(by, gy);
  rect = CRect(0, 0, std::max(bw + cx - bx, gw + cx - gx), std::max(bh + cy - by, gh + cy - gy));
  if (GetHeight() == 0) m_height = bh;
  const int32_t margin = m_outline ? 8 : 2;
  rect.right += margin;
  rect.bottom += margin;
  reference = CPoint(cx + margin / 2, cy + margin / 2);
}

// Draws one layer on a surface of its own, sized to that layer's frame and not to the joined
// rectangle of GetFrameRect. False means the surface could not be started and nothing was drawn.
bool CCreatureAnimationMonsterAnkheg::DrawPass(IAnimationViewport& viewport, CVidCell& cell,
                                               const CAnimationRenderArgs& args, uint32_t f, bool ground) {
  const int32_t margin = m_outline ? 8 : 2;
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  cell.GetFrameSize(w, h);
  cell.GetFrameCenterPoint(cx, cy);
  const CRect block(0, 0, w + margin, h + margin);
  const CPoint centre(cx + margin / 2, cy + margin / 2);
  viewport.LockFxSurface(block, f, args.position, centre);
  if (!viewport.BeginFxSurface()) return false;
  if (ground && m_hasNewPalette) {
    CBmpResource* bmp = m_newPalette.GetResource();
    const uint8_t* table = bmp ? bmp->GetPalette() : nullptr;
    m_pCurrentCell->SetPaletteEntries(const_cast<uint8_t*>(table), table ? bmp->GetColorCount() : 0, 0);
  }
  cell.m_tintColor = args.tint;
  viewport.RenderToFxSurface(cell, centre, f, args.transparency);
  CRect placed;
  GetPlacedRect(placed, args.position, centre, 0, block.right, block.bottom);
  // The rectangle was placed with z 0, so the height offset is added to both edges here.
  placed.top += args.zOffset;
  placed.bottom += args.zOffset;
  viewport.RenderWallOcclusion(args.position, args.zOffset, centre, placed, args.wall, f);
  viewport.BltFxSurface(f, nullptr, nullptr);
  // The clip trims the margin: a 40x50 frame with outline has a 48x58 block and the clip
  // (2,2,45,55).
  CRect clip = m_outline ? CRect(block.left + 2, block.top + 2, block.right - 3, block.bottom - 3)
                         : CRect(block.left + 1, block.top + 1, block.right - 1, block.bottom - 1);
  DrawSetProgram(m_outline ? ((f & 0x10000000) ? 7 : 5) : 0);
  viewport.BltFrameToViewportEx(block, args.position, centre, f, clip);
  // Without this, the outline program would stay selected for later drawing.
  DrawSetProgram(0);
  return true;
}

// The ground is drawn first so that the body covers it.
void CCreatureAnimationMonsterAnkheg::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t f = args.flags;
  if (IsMirrored()) f |= 0x10;
  f |= args.transparency != 0 ? 0x86 : 0x5;
  DrawPass(viewport, *m_pCurrentDigCell, args, f, true);  // a failed ground pass does not stop the body
  DrawPass(viewport, *m_pCurrentCell, args, f, false);
}

// Defined in this source file, so only code here can use it with new callbacks. The ground cells
// are not visited, so colour changes leave them alone.
template <class F>
void CCreatureAnimationMonsterAnkheg::EachBodyCell(F fn) {
  for (CVidCell* c : {&m_cellG1, &m_cellG2, &m_cellG3}) fn(*c);
  if (!m_mirror)
    for (CVidCell* c : {&m_cellG1E, &m_cellG2E, &m_cellG3E}) fn(*c);
}

// Ranges are not kept apart here: any range below 16 resets the whole body, and higher ones are
// ignored.
void CCreatureAnimationMonsterAnkheg::ResetRangeColor(uint8_t range) {
  if (range >= 16) return;
  ResetAllRangeColors();
}

void CCreatureAnimationMonsterAnkheg::ResetAllRangeColors() {
  EachBodyCell([](CVidCell& c) {
    c.m_tintColor = 0xFFFFFF;
    c.ClearGlobalEffects();
    c.m_rangeMask = 0;
  });
}

void CCreatureAnimationMonsterAnkheg::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  if (range >= 16) return;
  SetColorEffectAll(kind, color, strength);
}

// Kind 0 sets the tint, a field that DrawPass overwrites with the caller's tint on each cell it
// draws. Other kinds become a global effect, with strength cut to 8 bits.
void CCreatureAnimationMonsterAnkheg::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  EachBodyCell([&](CVidCell& c) {
    if (kind == 0) {
      c.m_tintColor = color;
    } else {
      c.SetGlobalEffect(kind, color, uint8_t(strength));
      c.SetRangeEffectFlag(0);
    }
  });
}

void CCreatureAnimationMonsterAnkheg::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  // The section name must stay the one ReadIni looks for, or the written text could not be read
  // back.
  k.Line("[monster_ankheg]\n");
  k.Line("resref=%s\n", m_resRef.GetString());
  ini.Finish(text, length);
}
