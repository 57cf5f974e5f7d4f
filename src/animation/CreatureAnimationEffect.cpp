// The effect kind: construction from the description or the built-in table, its per-family frame stepping and its drawing.
#include "animation/CreatureAnimationEffect.h"

#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"

namespace {

// True when the pick among n values comes out 0, so Chance(30) reads as one in thirty.
// IncrementFrame draws it once per call, which ties every waiting time there to how often the
// frame is stepped.
bool Chance(int32_t n) { return vortan::RandomPick(n) == 0; }

using E = CCreatureAnimationEffect;
using Row = vortan::AnimationKeyRow<E>;

// Each row pairs a key code with a setter on the effect. ReadIni applies the whole table before it
// selects a sequence, because the resource the sequence belongs to is set by one of these rows.
constexpr Row kEffectKeys[] = {
    {vortan::KeyCode("RESR"), nullptr, [](E& e, const CString&, const CString& v) { e.m_mainCell.SetResRef(CResRef(v)); }},
    {vortan::KeyCode("SHAD"), nullptr,
     [](E& e, const CString&, const CString& v) {
       e.m_shadowCell.SetResRef(CResRef(v));
       // m_shadow doubles as the switch for the shadow: it is either null or the address of this
       // object's own m_shadowCell, so it is never freed. Setting the cell's name alone would not
       // make Render draw it.
       e.m_shadow = &e.m_shadowCell;
     }},
    {vortan::KeyCode("RAND"), nullptr, [](E& e, const CString&, const CString&) { e.m_randomRender = true; }},
    {vortan::KeyCode("TRAN"), nullptr,
     [](E& e, const CString&, const CString& v) { e.m_translucent = uint8_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("DELT"), nullptr,
     [](E& e, const CString&, const CString& v) { e.m_fallStep = uint16_t(vortan::AnimationInt(v)); }},
    {vortan::KeyCode("NEW_"), nullptr, [](E& e, const CString&, const CString& v) { e.m_newPalette.SetResRef(CResRef(v)); }},
};

}  // namespace

// The description is tried first and the built-in table serves only when it has no effect section.
// ReadIni is virtual, but called from a constructor it resolves to this class's version at the
// latest, so a derived override would not run here.
CCreatureAnimationEffect::CCreatureAnimationEffect(uint16_t animationId, const uint8_t* colors, uint16_t direction) {
  static const uint8_t kNoColors[7] = {};
  // Later code indexes up to colors[6], so a null pointer is replaced by seven zero entries.
  if (!colors) colors = kNoColors;
  m_animationID = animationId;
  m_colorChunks = 255;
  // Replaces the base's default name, so an effect starts without a death sound.
  m_soundDeath = nullptr;
  m_multiplyBlend = 0;
  m_hasNewPalette = 0;
  // Must come before ReadIni, whose shadow row points this at the cell; clearing it afterwards
  // would lose the shadow.
  m_shadow = nullptr;
  if (ReadIni(CResRef(vortan::DescriptionName(animationId)))) {
    if (m_randomRender) {
      // The sequence is chosen before the frame because the frame count depends on it.
      m_sequence = uint16_t(vortan::RandomPick(m_mainCell.GetSequenceCount()));
      m_mainCell.SequenceSet(m_sequence);
      m_mainCell.FrameSet(uint16_t(vortan::RandomPick(m_mainCell.GetFrameCount(m_sequence) % 256)));
    }
  } else {
    ApplyBuiltinRow(colors);
  }
  m_currentCell = &m_mainCell;
  m_maxDirection = 8;
  // Comes last because it combines the direction with the m_sequence settled above. In families
  // with direction rows it replaces the sequence already selected on the cell.
  SetDirection(int16_t(direction));
}

// Answers false when the section is missing, which sends the constructor to ApplyBuiltinRow.
bool CCreatureAnimationEffect::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "effect");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const Row>(kEffectKeys));
  m_mainCell.SequenceSet(m_sequence);
  return true;
}

// Fills the seven colour ranges of m_palette from the gradient and hands that palette to the body
// cell. The array must hold at least seven colour numbers; the shadow cell is not touched.
void CCreatureAnimationEffect::UsePalette(const uint8_t* colors) {
  for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
  m_mainCell.SetPalette(m_palette);
}

// Splits the low twelve bits of the id into family, group and variant; the top four bits play no
// part. The switch only gathers choices in locals for the most part, and the cells are set up
// after it. For an id ending in 0x210 the family is 0x200 and the group 0x10, giving sequence 0x10
// / 16 = 1; a group above 0x40 falls back to sequence 0.
void CCreatureAnimationEffect::ApplyBuiltinRow(const uint8_t* colors) {
  const uint16_t id = m_animationID;
  const int f = id & 0x0F00, g = id & 0x00F0, v = id & 0x000F;
  enum Start { kFrame0, kRandomFrame };
  const char* main = nullptr;
  const char* shadow = nullptr;
  int32_t sequence = 0;  // -1: random of the main cell's
  Start start = kFrame0;
  bool palette = false, light = false;
  int32_t hideIn = 0, hideOf = 0;  // hidden with chance hideOf in hideIn
  auto hide = [&](int32_t of, int32_t in) { hideOf = of, hideIn = in; };
  switch (f) {
    case 0x000:
      light = true;
      // The commas make one statement, so everything up to the semicolon depends on the if. The
      // rows below rely on the same form.
      if (v == 0) main = "SPRING", start = kRandomFrame, palette = true, m_soundRef = CResRef("SPRI");
      if (v == 1 || v == 3) main = "SPFLAMES", m_soundRef = CResRef("SPFL");
      if (v == 2 || v == 4) main = "sprdrasi";
      if (v == 3) m_newPalette.SetResRef(CResRef("SPFlameB")), m_hasNewPalette = 1;
      if (v == 4) m_newPalette.SetResRef(CResRef("SPGDRASI")), m_hasNewPalette = 1;
      break;
    case 0x100:
      main = "SPCHUNKS", shadow = "SPSHADOW", sequence = -1, start = kRandomFrame, palette = true;
      break;
    case 0x200:
      main = "SPBLOOD", shadow = "SPSHADOW", sequence = g <= 0x40 ? g / 16 : 0, start = kRandomFrame;
      break;
    case 0x300:
      main = "SPSMPUFF", sequence = v, palette = true, m_translucent = 1;
      break;
    case 0x400:
      main = g == 0x00 ? "SKLH" : g == 0x10 ? "GLPHWRDH" : nullptr;
      shadow = "SPSHADOW", sequence = -1, start = kRandomFrame;
      break;
    case 0x500:
      light = true;
      if (g == 0x00) main = "STNKCLDD", sequence = 1, palette = true;
      if (g == 0x10) main = "STNKCLDD", palette = true, hide(1, 3);
      if (g == 0x20) main = "SPHORPUF", start = kRandomFrame, hide(1, 2);
      break;
    case 0x600:
      if (g == 0x00) main = "STNKCLDD", sequence = 1, palette = true, light = true;
      // The starting height is ten fall steps, the same height IncrementFrame restores each time
      // the effect reappears.
      if (g == 0x10) main = "SPIceStm", hide(2, 3), m_fxHeight = 200, m_fallStep = 20, light = true;
      break;
    case 0x700:
      main = g == 0x00 ? "GREASEH" : g == 0x10 ? "GREASED" : nullptr;
      break;
    case 0x800:
      main = g == 0x00 ? "WEBENTH" : g == 0x10 ? "WEBENTD" : nullptr;
      palette = main != nullptr;
      if (g == 0x10) hide(1, 3);
      break;
    case 0x900:
      if (g == 0x00) main = v == 0 ? "STNKCLDD" : nullptr, sequence = 1, palette = true, light = true;
      if (g == 0x10) main = v == 0 ? "SPMetSwm" : nullptr, hide(2, 3), m_fxHeight = 200, m_fallStep = 20, light = true;
      break;
    case 0xA00: {
      static const char* const kNames[5] = {"SPHORPUF", "SPWRDFLD", "SPEntaAI", "Sphlysm2", "SPUNHBL2"};
      sequence = -1;
      if ((g == 0x00 || g == 0x10) && v <= 4) main = kNames[v];
      if (g == 0x20 && v == 3) main = "Sphlysm3";
      if (g == 0x20 && v == 4) main = "Spunhbl3";
      if (g == 0x10 || g == 0x20) hide(1, 2);
      break;
    }
    case 0xB00: {
      static const char* const kNames[5] = {"SPCSPRA2", "SPCColdL", "SPPRISM2", "SPCSPRA3", "SPPRISM3"};
      if (v <= 4) main = kNames[v];
      start = kRandomFrame, light = true;
      break;
    }
    case 0xC00:
      light = true;
      // The Chance(2) draw picks one of the two bitmaps once, at construction; the effect keeps it
      // afterwards.
      if ((g == 0x00 || g == 0x10) && v == 0) main = Chance(2) ? "SPSTRMVB" : "SPSTRMVA";
      if (g == 0x10 && v == 0) hide(2, 3);
      break;
    case 0xF00:
      main = "ISTORMA", m_fxHeight = uint16_t(m_fallStep * 10);
      break;
    default:
      break;
  }
  if (light) m_lightSource = 1;
  // An id without a bitmap leaves the cells as they are. The light switch, and any height or sound
  // the switch already set, stay in force.
  if (!main) return;
  m_mainCell.SetResRef(CResRef(main));
  if (shadow) {
    m_shadowCell.SetResRef(CResRef(shadow));
    m_shadow = &m_shadowCell;
  }
  if (palette) UsePalette(colors);
  // This tint survives drawing because the 0x500 family is also a light source, and Render
  // overwrites the body's tint only for effects that are not.
  if (f == 0x500 && g == 0x20) m_mainCell.m_tintColor = vortan::ColorTableEntry(colors[1]);
  // The random pick needs the resource name set above, since it asks the cell for its sequence
  // count.
  m_sequence = uint16_t(sequence >= 0 ? sequence : vortan::RandomPick(m_mainCell.GetSequenceCount()));
  m_mainCell.SequenceSet(m_sequence);
  if (start == kRandomFrame) {
    m_mainCell.FrameSet(uint16_t(vortan::RandomPick(m_mainCell.GetFrameCount(m_sequence))));
    // The shadow draws its own frame from its sequence 0, independently of the body's frame.
    if (m_shadow) m_shadow->FrameSet(uint16_t(vortan::RandomPick(m_shadow->GetFrameCount(0))));
  }
  // Only the starting state is decided here. IncrementFrame makes a hidden effect visible again,
  // so groups of the same effect do not all appear at once.
  if (hideIn > 0 && vortan::RandomPick(hideIn) < hideOf) m_visible = 0;
}

// Tells which ids keep their sequences in blocks of nine, one row per direction 0 to 8. For these
// m_sequence is the number of a block; for the rest it is the cell's own sequence number.
bool CCreatureAnimationEffect::HasDirectionRows() const {
  const int f = m_animationID & 0x0F00;
  return f == 0x000 || (f == 0xB00 && (m_animationID & 0xF) == 1) || (f == 0xF00 && (m_animationID & 0x2));
}

// Directions 9 to 15 share the rows of their mirror images, so nine rows serve all sixteen. With
// m_sequence 1 and direction 12, d is 16 - 12 = 4 and the cell gets sequence 1 * 9 + 4 = 13. Other
// families merely remember the direction.
void CCreatureAnimationEffect::SetDirection(int16_t direction) {
  m_direction = direction;
  if (!HasDirectionRows()) return;
  int32_t d = direction <= 8 ? direction : 16 - direction;
  m_mainCell.SequenceSet(uint16_t(m_sequence * 9 + d));
}

void CCreatureAnimationEffect::StartSequence(uint16_t n, bool shadowToo) {
  // Stored first because SetDirection reads it to find the block.
  m_sequence = n;
  if (HasDirectionRows())
    SetDirection(m_direction);
  else
    m_mainCell.SequenceSet(n);
  m_mainCell.FrameSet(0);
  if (shadowToo && m_shadow) {
    // The shadow takes n directly, without a direction row, even when the body has them.
    m_shadow->SequenceSet(n);
    m_shadow->FrameSet(0);
  }
}

void CCreatureAnimationEffect::RandomSequence(bool shadowToo) {
  StartSequence(uint16_t(vortan::RandomPick(m_mainCell.GetSequenceCount())), shadowToo);
}

void CCreatureAnimationEffect::Advance(bool shadowToo) {
  m_mainCell.FrameAdvance();
  if (shadowToo && m_shadow) m_shadow->FrameAdvance();
}

// Makes one step of the family's playback per call. Hidden effects must be stepped too, since the
// draws that bring them back are made here. Most families hold their state in m_sequence,
// m_visible and m_fxHeight.
void CCreatureAnimationEffect::IncrementFrame() {
  const int f = m_animationID & 0x0F00, g = m_animationID & 0x00F0, low = m_animationID & 0xFF;
  // Taken before anything moves. Branches that may rewind the cell first ask IsLastFrame again
  // instead of using this value.
  const bool atEnd = m_mainCell.IsLastFrame();
  switch (f) {
    case 0x000:
      if (m_sequence == 0 && atEnd)
        StartSequence(1, false);
      else
        Advance(false);
      break;
    case 0x100:
    case 0x200:
    case 0x300:
    case 0x400:
    case 0xB00:
      Advance(true);
      break;
    case 0xC00:
      // About one call in five holds the current frame, which makes the playback uneven.
      if (!Chance(5)) Advance(true);
      break;
    case 0x500:
    case 0x700:
    case 0x800:
      if (g == 0x00) {
        Advance(false);
      } else if (g == 0x10) {
        // Three stages: sequence 0 plays once, sequence 1 runs until a one in sixty draw at its
        // last frame ends it, and sequence 2 plays out. The cell then stays on that last frame,
        // hidden, and each call draws one in thirty to start again from sequence 0.
        if (!atEnd) {
          Advance(false);
        } else if (m_sequence == 0) {
          StartSequence(1, false);
        } else if (m_sequence == 1) {
          if (Chance(60))
            StartSequence(2, false);
          else
            Advance(false);
        } else if (m_sequence == 2) {
          if (Chance(30)) {
            m_visible = 1;
            StartSequence(0, false);
          } else {
            m_visible = 0;
          }
        }
      } else if (g == 0x20) {
        if (!m_visible && Chance(500)) {
          m_visible = 1;
          m_mainCell.FrameSet(0);
        }
        if (!m_mainCell.IsLastFrame()) {
          Advance(false);
        } else if (m_sequence & 1) {
          // An odd sequence runs once, then gives way to the even one before it and flips
          // visibility. The even one repeats, with a one in sixty chance of flipping at each end.
          StartSequence(uint16_t(m_sequence - 1), false);
          m_visible = !m_visible;
        } else {
          if (Chance(60)) m_visible = !m_visible;
          m_mainCell.FrameSet(0);
        }
      }
      break;
    case 0x600:
    case 0x900:
      if (g == 0x00) {
        Advance(false);
      } else if (g == 0x10) {
        // A hidden effect waits for a one in thirty draw, then appears at full height in sequence
        // 0, falls in sequence 1 and finishes in sequence 2 before hiding again.
        if (!m_visible) {
          if (Chance(30)) {
            m_visible = 1;
            StartSequence(0, false);
            m_fxHeight = uint16_t(m_fallStep * 10);
          }
        } else if (m_sequence == 0) {
          if (atEnd)
            StartSequence(1, false);
          else
            Advance(false);
        } else if (m_sequence == 1) {
          // The strict comparison keeps the unsigned height from passing below zero. From 200 with
          // a step of 20, nine calls bring it to 20; the tenth finds 20 < 20 false, sets 0 and
          // starts sequence 2.
          if (m_fallStep < m_fxHeight) {
            m_fxHeight = uint16_t(m_fxHeight - m_fallStep);
            Advance(false);
          } else {
            m_fxHeight = 0;
            StartSequence(2, false);
          }
        } else {
          if (atEnd) {
            m_visible = 0;
            m_mainCell.FrameSet(0);
          } else {
            Advance(false);
          }
        }
      }
      break;
    case 0xA00:
      // Takes groups 0x10 and 0x20 except the low bytes 0x11 and 0x12, which have their own
      // branches. A hidden effect keeps stepping, so it reappears at the end of a sequence if the
      // draw has not revealed it sooner.
      if (low == 0x10 || (low != 0x11 && low != 0x12 && (g == 0x10 || g == 0x20))) {
        if (!m_visible && Chance(low == 0x10 ? 60 : 30)) {
          m_visible = 1;
          m_mainCell.FrameSet(0);
        }
        if (m_mainCell.IsLastFrame()) {
          m_visible = !m_visible;
          RandomSequence(false);
        } else {
          Advance(false);
        }
      } else if (low == 0x11) {
        if (atEnd) {
          m_visible = !m_visible;
          RandomSequence(false);
        } else {
          Advance(false);
        }
      } else if (low == 0x12) {
        if (!m_visible && Chance(60)) m_mainCell.FrameSet(0);
        if (!m_mainCell.IsLastFrame()) {
          Advance(false);
        } else if (Chance(2)) {
          m_visible = !m_visible;
          RandomSequence(false);
          // While hidden, starting at a random frame varies how long the unseen pass lasts.
          if (!m_visible) m_mainCell.FrameSet(uint16_t(vortan::RandomPick(m_mainCell.GetFrameCount(m_mainCell.m_nCurrentSequence))));
        } else {
          m_mainCell.FrameSet(0);
        }
      } else if (g == 0x00) {
        Advance(false);
      }
      break;
    case 0xF00:
      if (!m_visible) {
        if (Chance(30)) {
          m_visible = 1;
          StartSequence(0, true);
          m_fxHeight = uint16_t(m_fallStep * 10);
        }
      } else if (!atEnd) {
        Advance(true);
      } else if (!(m_animationID & 0x1)) {
        // Bits of the id choose what happens at the last frame: without 0x1 the effect hides, with
        // 0x1 alone it falls, and with 0x10 as well it jumps to a random sequence.
        m_visible = 0;
      } else if (!(m_animationID & 0x10)) {
        // Unlike the falling groups above, the height drops one step per completed pass, not per
        // call.
        if (m_fallStep < m_fxHeight) {
          m_fxHeight = uint16_t(m_fxHeight - m_fallStep);
          Advance(true);
        } else {
          m_fxHeight = 0;
          uint16_t count = m_mainCell.GetSequenceCount();
          // Stays on the last sequence once there is no next one.
          uint16_t next = uint16_t(m_sequence + 1 < count ? m_sequence + 1 : m_sequence);
          StartSequence(next, true);
        }
      } else {
        if (Chance(2)) m_visible = !m_visible;
        RandomSequence(true);
      }
      break;
    default:
      break;  // 0xD00, 0xE00: inert
  }
}

void CCreatureAnimationEffect::GetFrameRect(CRect& rect, CPoint& reference, int32_t z) {
  // A zero offset means the effect's own height applies. Heights are positive and screen y grows
  // downwards, hence the negation; GetPlacedRect and Render use the same rule, so size, placement
  // and drawing must change together.
  if (z == 0) z = -int32_t(m_fxHeight);
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  m_mainCell.GetFrameSize(w, h);
  m_mainCell.GetFrameCenterPoint(cx, cy);
  if (!m_shadow) {
    rect = CRect(0, 0, w, h);
    reference = CPoint(cx, cy);
    return;
  }
  int32_t sw = 0, sh = 0, sx = 0, sy = 0;
  m_shadow->GetFrameSize(sw, sh);
  m_shadow->GetFrameCenterPoint(sx, sy);
  // With a shadow, the rectangle has to cover both cells, so the larger centre on each axis aligns
  // them and the larger right and bottom edges give the size.
  CPoint ref(cx > sx ? cx : sx, cy + z > sy ? cy + z : sy);
  int32_t right = ref.x - cx + w, right2 = ref.x - sx + sw;
  int32_t bottom = ref.y - (cy + z) + h, bottom2 = ref.y - sy + sh;
  rect = CRect(0, 0, right > right2 ? right : right2, bottom > bottom2 ? bottom : bottom2);
  ref.y = cy < sy + z ? cy : sy + z;
  reference = ref;
}

void CCreatureAnimationEffect::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z,
                                             int32_t width, int32_t height) {
  if (z == 0) z = -int32_t(m_fxHeight);
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

void CCreatureAnimationEffect::GetResRefString(CString& out, int32_t) { out = m_mainCell.GetResRef().ToString(); }

bool CCreatureAnimationEffect::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  sequence = m_mainCell.m_nCurrentSequence;
  frame = uint16_t(m_mainCell.m_nCurrentFrame);
  return true;
}

bool CCreatureAnimationEffect::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  a = m_mainCell.GetResRef().ToString();
  b.Empty();
  c.Empty();
  d.Empty();
  return true;
}

// Swaps only the body's bitmap; the shadow stays. The new bitmap may have fewer sequences, so an
// m_sequence beyond its count falls back to 0 before being selected. SetDirection runs last to
// move from the plain sequence to the direction row where the family has them.
void CCreatureAnimationEffect::ReplaceResRef(CResRef name, int32_t paletteFlag) {
  m_mainCell.SetResRef(name);
  if (paletteFlag) m_mainCell.SetPalette(m_palette);
  if (m_sequence >= m_mainCell.GetSequenceCount()) m_sequence = 0;
  m_mainCell.SequenceSet(m_sequence);
  m_mainCell.FrameSet(0);
  m_currentCell = &m_mainCell;
  SetDirection(m_direction);
}

// Draws shadow and body onto the effect surface, applies the walls, then copies the result to the
// viewport. The flags must be complete before LockFxSurface, since the same value goes to every
// later call.
void CCreatureAnimationEffect::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  if (!m_visible) return;
  const int32_t z = args.zOffset != 0 ? args.zOffset : -int32_t(m_fxHeight);
  const CPoint at(args.position.x, args.position.y + z);
  uint32_t flags = args.flags;
  if (IsMirrored()) flags |= 0x10;
  if (m_brightest) flags |= 0x08;
  if (m_multiplyBlend) flags |= 0x2200;
  // Flag 0x01 is kept for the plain case: no shadow, no transparency and no 0x08. Everything else
  // takes 0x80 instead.
  if (!m_shadow && !m_translucent && args.transparency == 0 && !(flags & 0x08))
    flags |= 0x01;
  else
    flags |= 0x80;
  if (m_shadow) flags |= 0x04;
  if (m_translucent || args.transparency != 0) flags |= 0x02;
  const bool untinted = m_lightSource || m_brightest || m_multiplyBlend;
  // Light sources and the two brightening modes ignore the caller's tint, so these flag bits go
  // and the cell's own tint is left alone below.
  if (untinted) flags &= ~0x30000u;

  viewport.LockFxSurface(args.surfaceRect, flags, at, args.reference);
  if (!viewport.BeginFxSurface()) return;
  if (!untinted) m_mainCell.m_tintColor = args.tint;
  if (m_hasNewPalette) {
    if (CBmpResource* bmp = m_newPalette.GetResource()) {
      if (const uint8_t* table = bmp->GetPalette())
        m_mainCell.SetPaletteEntries(const_cast<uint8_t*>(table), bmp->GetColorCount(), 0);
    }
  }
  // The whole surface is shifted by z, so subtracting z here cancels it and the shadow stays on
  // the ground while the body is in the air. It is drawn first so that the body covers it.
  if (m_shadow) viewport.RenderToFxSurface(*m_shadow, CPoint(args.reference.x, args.reference.y - z), flags, 0);
  int32_t alpha = args.transparency;
  if (m_translucent) {
    // A translucent effect begins half transparent and the caller's level fills the upper half: 0
    // gives 128, and 100 gives 100 * 128 / 255 + 128 = 178.
    alpha = args.transparency == 0 ? 128 : args.transparency * 128 / 255 + 128;
    // Level 255 would make 256, which the byte that carries it wraps to 0
    // (opaque); it is held at the most transparent value instead.
    if (alpha > 255) alpha = 255;
  }
  viewport.RenderToFxSurface(m_mainCell, args.reference, flags, alpha);
  if (GetListType() != 2) viewport.RenderWallOcclusion(at, 0, args.reference, args.occlusion, args.wall, flags);
  if (args.marker) {
    CPoint p(args.reference.x + at.x, args.reference.y + at.y);
    viewport.BltFxSurface(flags, &args.surfaceRect, &p);
  } else {
    viewport.BltFxSurface(flags, nullptr, nullptr);
  }
  viewport.BltFrameToViewport(args.surfaceRect, at, args.reference, flags);
}

// Builds the text through KindIniText, and Finish comes last because it hands the text and its
// length to the caller. The shadow's name is read from m_shadowCell itself, so this works when
// m_shadow is null.
void CCreatureAnimationEffect::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  CString resref = m_mainCell.GetResRef().ToString();
  CString shadow = m_shadowCell.GetResRef().ToString();
  CString alt = m_newPalette.GetResRef().ToString();
  k.Line("\n");
  k.Line("[effect]\n");
  k.Line("resref=%s\n", resref.GetString());
  k.Line("shadow=%s\n", shadow.GetString());
  k.Line("palletized=%d\n", m_mainCell.m_bOwnPalette ? 1 : 0);
  k.Line("translucent=%d\n", m_translucent);
  k.Line("random_render=0\n");
  k.Line("delta_z=%d\n", m_fallStep);
  k.Line("alt_palette=%s\n", alt.GetString());
  ini.Finish(text, length);
}
