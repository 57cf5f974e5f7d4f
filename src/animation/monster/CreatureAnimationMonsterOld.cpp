// The old monster kind: its built-in table, [monster_old] keys, eight orientations with eastern files or mirroring, sequences, colours and drawing.
#include "animation/monster/CreatureAnimationMonsterOld.h"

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

using O = CCreatureAnimationMonsterOld;
using Row = vortan::AnimationKeyRow<O>;
using vortan::AnimationInt;
using vortan::KeyCode;

// Keys are matched on their first four letters in capitals, so false_color in the text arrives as
// FALS. The NEW_ row also raises m_hasNewPalette, because Render looks at m_newPalette only when
// that flag is set.
constexpr Row kOldKeys[] = {
    {KeyCode("RESR"), nullptr, [](O& m, const CString&, const CString& v) { m.m_resRef = v; }},
    {KeyCode("TRAN"), nullptr, [](O& m, const CString&, const CString& v) { m.m_translucent = AnimationInt(v); }},
    {KeyCode("FALS"), nullptr, [](O& m, const CString&, const CString& v) { m.m_falseColor = AnimationInt(v); }},
    {KeyCode("DETE"), nullptr,
     [](O& m, const CString&, const CString& v) { m.m_detectedByInfravision = uint8_t(AnimationInt(v)); }},
    {KeyCode("NEW_"), nullptr,
     [](O& m, const CString&, const CString& v) { m.m_newPalette.SetResRef(CResRef(v)), m.m_hasNewPalette = 1; }},
};


// Treats 255 as neutral in each of the three colour channels: the two values are added, 255 is
// taken off and the result stops at 0. Channels of 200 and 180 give 125, while 100 and 100 give 0.
// The top byte of both inputs is dropped and comes out as 0.
uint32_t CombineTint(uint32_t caller, uint32_t cell) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // The sum has to be signed, since it can fall to -255 before the clamp. It can't exceed 255,
    // so no upper limit is needed.
    int32_t v = int32_t((caller >> shift) & 0xFF) + int32_t((cell >> shift) & 0xFF) - 255;
    out |= uint32_t(v < 0 ? 0 : v) << shift;
  }
  return out;
}

}  // namespace

CCreatureAnimationMonsterOld::CCreatureAnimationMonsterOld(uint16_t animationId, const uint8_t* colors,
                                                           uint16_t direction) {
  static const uint8_t kNoColors[7] = {};
  // The range loop below reads colors[0] to colors[6], so a null pointer is replaced by seven
  // zeros.
  if (!colors) colors = kNoColors;
  m_animationID = animationId;
  m_soundFreq = -1;
  m_hasNewPalette = 0;
  static constexpr int16_t kRing[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10},
                                          {0, -10}, {10, -10}, {10, 0},  {10, 10}};
  std::memcpy(m_directionOffsets, kRing, sizeof(kRing));
  m_direction = int16_t(direction);
  // The built-in row is used only when no description is found; the two aren't merged here. This
  // must come before the rest of the constructor, which depends on the name, speed and
  // false-colour setting that either source fills in.
  if (!ReadIni(CResRef(vortan::DescriptionName(animationId)))) ApplyBuiltinRow();
  m_moveScale = m_currentMoveScale = uint8_t(vortan::MonsterAnimationSpeed(animationId, m_moveScale));
  // With no sound name from either source, the sprite name serves for sounds too.
  if (!m_soundRef.IsValid()) m_soundRef = CResRef(m_resRef);
  CalculateEllipseRect();
  const bool mirror = vortan::SpriteMirror();
  // File names are the body name plus a suffix: MDOG gives MDOGG1 and MDOGG2, with MDOGG1E and
  // MDOGG2E for the eastern directions when mirroring is off.
  m_cellG1.SetResRef(CResRef(m_resRef + "G1"));
  m_cellG2.SetResRef(CResRef(m_resRef + "G2"));
  m_pSequenceCell = &m_cellG1;
  if (!mirror) {
    m_cellG1E.SetResRef(CResRef(m_resRef + "G1E"));
    m_cellG2E.SetResRef(CResRef(m_resRef + "G2E"));
  }
  m_pSequenceCellEast = &m_cellG1E;
  m_pCurrentCell = m_pSequenceCell;
  // The seven colour ranges go into one palette that is handed to the cells. Without false colour
  // the cells don't receive m_palette here.
  if (m_falseColor) {
    for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
    m_cellG1.SetPalette(m_palette);
    m_cellG2.SetPalette(m_palette);
    if (!mirror) {
      m_cellG1E.SetPalette(m_palette);
      m_cellG2E.SetPalette(m_palette);
    }
  }
  m_sequenceGroup = 1;
  if (mirror) {
    if (m_falseColor) {
      m_palette.SetEntry(1, 0x00FF00);
    } else {
      // Only the two western cells need this, since SetDirection doesn't pick the eastern ones
      // while mirroring is on.
      m_cellG1.m_bShadow = 0;
      m_cellG2.m_bShadow = 0;
    }
  }
  m_maxStoredDirection = 9;
  // Comes last because it follows the sequence cell pointers and uses m_sequenceGroup, all of
  // which must be set by now.
  SetDirection(int16_t(direction));
}

// A false result tells the constructor to fall back on ApplyBuiltinRow.
bool CCreatureAnimationMonsterOld::ReadIni(CResRef name) {
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "monster_old");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const Row>(kOldKeys));
  return true;
}

// The third hex digit from the right picks the family and the last digit the variant; the other
// digits play no part. An ID ending in A03 gets MSPI with palette MSPI_SW and sound mspi4. Fields
// that a case doesn't assign keep the value they had.
void CCreatureAnimationMonsterOld::ApplyBuiltinRow() {
  const int f = m_animationID & 0x0F00, v = m_animationID & 0x000F;
  const char* prefix = nullptr;
  const char* newPalette = nullptr;
  const char* sound = nullptr;
  bool keepFalseColor = false;
  // Gives null past the end of the list, and a null inside a list holds the place of a variant
  // without an entry. Either way the member concerned is left alone. The returned pointer outlives
  // the list because the entries are string literals.
  auto pickOf = [v](std::initializer_list<const char*> list) -> const char* {
    return v < int(list.size()) ? list.begin()[v] : nullptr;
  };
  switch (f) {
    case 0x000:
      prefix = v == 0 ? "MOGH" : "MOGN", m_moveScale = v == 0 ? 7 : 6, m_soundFreq = v == 0 ? 5 : 8;
      m_soundDeath = "FAL_03B", keepFalseColor = true;
      break;
    case 0x100:
      prefix = "MBAS", m_moveScale = 6, m_colorChunks = 255, m_soundFreq = 70, m_soundDeath = "FAL_03B";
      m_personalSpace = 5;
      if (v == 1) newPalette = "MBAS_GR";
      break;
    case 0x200:
      prefix = "MBER", m_moveScale = 4, m_colorChunks = 255, m_soundFreq = 60, m_soundDeath = "FAL_03B";
      m_personalSpace = 3;
      newPalette = pickOf({"MBER_BL", nullptr, "MBER_CA", "MBER_PO"});
      break;
    case 0x400:
      prefix = "MDOG", m_moveScale = 6, m_colorChunks = 255, m_soundFreq = 150, m_soundDeath = "FAL_01B";
      newPalette = pickOf({"MDOG_WI", "MDOG_WA", "MDOG_MO"});
      break;
    case 0x500:
      prefix = "MDOP", m_moveScale = 6, m_colorBlood = 60, m_soundFreq = 5;
      if (v == 1) newPalette = "MDOP_GR";
      break;
    case 0x600:
      prefix = "METT", m_moveScale = 6, m_colorBlood = 50, m_soundFreq = 8;
      break;
    case 0x700:
      prefix = "MGHL", m_moveScale = 4, m_colorBlood = 66, m_soundFreq = 48, m_detectedByInfravision = 0;
      newPalette = pickOf({nullptr, "MGHL_RE", "MGHL_GA"});
      break;
    case 0x800:
      prefix = "MGIB", m_moveScale = 6, m_soundFreq = 8;
      break;
    case 0x900: {
      static constexpr uint8_t kBlood[5] = {7, 36, 51, 37, 27};
      prefix = "MSLI", m_moveScale = 2, m_colorChunks = 255, m_soundFreq = 24, m_soundDeath = "";
      // Variants above 4 keep the earlier blood colour, as the table has five entries. Variant 4
      // gets 27 and the sound mslm but no replacement palette, because that list has only four
      // names.
      if (v < 5) m_colorBlood = kBlood[v];
      m_personalSpace = 5, m_translucent = 1, m_detectedByInfravision = 0;
      newPalette = pickOf({"MSLI_GR", "MSLI_OL", "MSLI_MU", "MSLI_OC"});
      sound = pickOf({"mslm2", "mslm3", "mslm4", "mslm5", "mslm"});
      break;
    }
    case 0xA00:
      prefix = "MSPI", m_moveScale = 5, m_colorBlood = 51, m_colorChunks = 255, m_soundFreq = 20;
      m_personalSpace = 3;
      newPalette = pickOf({"MSPI_GI", "MSPI_HU", "MSPI_PH", "MSPI_SW", "MSPI_WR"});
      sound = pickOf({"mspi", "mspi2", "mspi3", "mspi4", "mspi5"});
      break;
    case 0xB00:
      prefix = v == 6 ? "MWLS" : "MWLF", m_moveScale = 8, m_colorChunks = 255, m_soundFreq = 150;
      m_soundDeath = "FAL_01B";
      // Variants 0 to 2 have no sound of their own, so the constructor falls back on the body name
      // for them unless a sound was already set.
      if (v <= 5) {
        newPalette = pickOf({nullptr, "MWLF_WO", "MWLF_DI", "MWLF_WI", "MWLF_VA", "MWLF_DR"});
        sound = pickOf({nullptr, nullptr, nullptr, "mwlf2", "mwlf4", "mwlf3"});
      }
      break;
    case 0xC00:
      prefix = v == 0 ? "MXVT" : "MTAS", m_moveScale = 6, m_soundFreq = 4, m_soundDeath = "FAL_01B";
      keepFalseColor = v == 0;
      break;
    case 0xD00:
      prefix = "MZOM", m_moveScale = 4, m_colorBlood = 37, m_soundFreq = 8, m_detectedByInfravision = 0;
      keepFalseColor = true;  // false colour 1
      m_combatRound[0].SetResRef(CResRef("rbzomb1"));
      m_combatRound[1].SetResRef(CResRef("rbzomb2"));
      break;
    case 0xE00:
      prefix = v == 0 ? "MWER" : "MGWE", m_moveScale = 10, m_soundFreq = 5;
      break;
    default:
      break;
  }
  m_currentMoveScale = m_moveScale;
  // Families without a case, 0x300 and 0xF00, end up with an empty body name.
  m_resRef = prefix ? prefix : "";
  if (newPalette) m_newPalette.SetResRef(CResRef(newPalette)), m_hasNewPalette = 1;
  if (sound) m_soundRef = CResRef(sound);
  // Overrides any earlier setting: in the built-in table false colour stays on only for families
  // 0x000 and 0xD00 and for variant 0 of 0xC00.
  m_falseColor = keepFalseColor ? 1 : 0;
}

// Chooses the cell and the sequence for a direction. Two neighbouring directions share one
// orientation, and each group takes eight sequence slots whether or not mirroring is on.
void CCreatureAnimationMonsterOld::SetDirection(int16_t d) {
  m_direction = d;
  const bool mirror = vortan::SpriteMirror();
  m_pCurrentCell = (!mirror && d > 9) ? m_pSequenceCellEast : m_pSequenceCell;
  // Mirroring folds directions above 9 back onto the stored western ones. In group 2, direction 12
  // becomes (17 - 12) / 2 = 2 and picks sequence 18; with eastern files it is 12 / 2 = 6 and picks
  // sequence 22.
  const int32_t o = (mirror && d > 9) ? ((17 - d) % 16) / 2 : d / 2;
  m_pCurrentCell->SequenceSet(uint16_t(m_sequenceGroup * 8 + o));
}

// Maps a sequence number to a file and a group, then restarts the animation. The return value can
// differ from the request: 11, 12 and 13 report 0, while 14 and 15 report 7. An unknown number
// keeps the current file and group but still rewinds, and is returned as it came.
int16_t CCreatureAnimationMonsterOld::SetSequence(int16_t n) {
  bool g2 = false, random = false, known = true;
  uint16_t group = 0;
  int16_t returned = n;
  switch (n) {
    case 1: case 5: case 16: group = 4; break;
    case 2: case 3: case 7: group = 1, random = true; break;
    case 4: group = 3; break;
    case 6: group = 2, random = true; break;
    case 8: g2 = true, group = 2; break;
    case 9: group = 5; break;
    case 10: group = 0; break;
    case 11: case 13: g2 = true, group = 0, returned = 0; break;
    case 12: g2 = true, group = 1, returned = 0; break;
    case 14: case 15: group = 1, random = true, returned = 7; break;
    default: known = false; break;
  }
  bool changed = false;
  if (known) {
    // Must be worked out before the members below are overwritten. Comparing with m_cellG1 alone
    // is enough, because the result matters only for the random-start sequences, which all live in
    // the first file.
    changed = m_sequenceGroup != group || m_pSequenceCell != &m_cellG1;
    m_pSequenceCell = g2 ? &m_cellG2 : &m_cellG1;
    m_pSequenceCellEast = g2 ? &m_cellG2E : &m_cellG1E;
    m_sequenceGroup = group;
  }
  // Has to precede the frame count below, since it sets the current cell and its sequence.
  SetDirection(m_direction);
  uint16_t k = 0;
  // The random start applies only on entering the group; asking again for the group already
  // playing starts at frame 0.
  if (random && changed)
    k = uint16_t(vortan::RandomPick(uint8_t(m_pCurrentCell->GetFrameCount(m_pCurrentCell->m_nCurrentSequence))));
  m_pCurrentCell->FrameSet(k);
  // Reached only by sequence 1: 5 and 16 play the same group but return their own numbers.
  if (returned == 1) DecrementFrame();
  return returned;
}

// Enlarges the frame by a margin, wider when there is an outline, and moves the reference by half
// of it so the image stays centred. An outlined 40 by 60 frame with centre (20, 50) gives a 48 by
// 68 rectangle and reference (24, 54).
void CCreatureAnimationMonsterOld::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  m_pCurrentCell->GetFrameSize(w, h);
  m_pCurrentCell->GetFrameCenterPoint(cx, cy);
  rect = CRect(0, 0, w, h);
  // The height is taken once, from the first frame measured while it is still zero, and without
  // the margin.
  if (GetHeight() == 0) m_height = h;
  const int32_t margin = m_outline ? 8 : 2;
  rect.right += margin;
  rect.bottom += margin;
  reference = CPoint(cx + margin / 2, cy + margin / 2);
}

void CCreatureAnimationMonsterOld::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                 int32_t z, int32_t width, int32_t height) {
  // The same condition sets flag 0x10 in Render; the two must stay in step, or the rectangle won't
  // match the image drawn.
  const bool mirrored = vortan::SpriteMirror() && m_direction > 9;
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, mirrored);
}

// A non-zero flag yields an empty string. Four families add the variant digit, so MSPI with
// variant 3 becomes MSPI3, and family 0xE00 reports MGWE even when its body is MWER.
void CCreatureAnimationMonsterOld::GetResRefString(CString& out, int32_t flag) {
  out.Empty();
  if (flag != 0) return;
  const int f = m_animationID & 0x0F00;
  if (f == 0x200 || f == 0x900 || f == 0xA00 || f == 0xB00)
    out = m_resRef + char('0' + (m_animationID & 0xF));
  else if (f == 0xE00)
    out = "MGWE";
  else
    out = m_resRef;
}

bool CCreatureAnimationMonsterOld::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_pCurrentCell, sequence, frame);
}

bool CCreatureAnimationMonsterOld::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  return vortan::OneCellResRefs(*m_pCurrentCell, a, b, c, d);
}

// Both file pairs get the change, so it still holds when SetSequence switches from one file to the
// other. The effect methods below do the same.
void CCreatureAnimationMonsterOld::ResetRangeColor(uint8_t range) {
  vortan::ResetRangeColorOn(Cells(m_cellG1, m_cellG1E), range);
  vortan::ResetRangeColorOn(Cells(m_cellG2, m_cellG2E), range);
}
void CCreatureAnimationMonsterOld::ResetAllRangeColors() {
  vortan::ResetAllRangeColorsOn(Cells(m_cellG1, m_cellG1E));
  vortan::ResetAllRangeColorsOn(Cells(m_cellG2, m_cellG2E));
}
void CCreatureAnimationMonsterOld::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  vortan::SetColorEffectOn(Cells(m_cellG1, m_cellG1E), kind, range, color, strength);
  vortan::SetColorEffectOn(Cells(m_cellG2, m_cellG2E), kind, range, color, strength);
}
void CCreatureAnimationMonsterOld::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  vortan::SetColorEffectAllOn(Cells(m_cellG1, m_cellG1E), kind, color, strength);
  vortan::SetColorEffectAllOn(Cells(m_cellG2, m_cellG2E), kind, color, strength);
}
// The palette is shared by all four cells: filling it once is enough.
void CCreatureAnimationMonsterOld::SetColorRange(uint8_t range, uint8_t colorNumber) {
  vortan::SetColorRangeOn(Cells(m_cellG1, m_cellG1E), range, colorNumber);
}
void CCreatureAnimationMonsterOld::SetColorRangeAll(uint8_t colorNumber) {
  vortan::SetColorRangeAllOn(Cells(m_cellG1, m_cellG1E), colorNumber);
}

void CCreatureAnimationMonsterOld::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t f = args.flags;
  const int32_t t = args.transparency;
  if (vortan::SpriteMirror()) {
    if (m_direction > 9) f |= 0x10;
    // Exactly one of the two flags is set: 0x1 for a fully opaque body, 0x80 once there is any
    // transparency.
    f |= (!m_translucent && t == 0) ? 0x1 : 0x80;
  } else {
    f |= 0x84;
  }
  // A translucent body starts at 128 and uses the caller's level for the upper half: level 100
  // gives 128 + 50 = 178. Other bodies pass the level through unchanged.
  if (m_translucent || t != 0) f |= 0x2;
  // Level 255 would give 256, which the byte that carries it cannot hold;
  // it is held at the most transparent value.
  const int32_t a = m_translucent ? (t == 0 ? 128 : std::min(255, 128 + t * 128 / 255)) : t;
  const CPoint p(args.position.x, args.position.y + args.zOffset);
  viewport.LockFxSurface(args.surfaceRect, f, p, args.reference);
  // Leaving here is harmless to the cell because its tint hasn't been touched yet.
  if (!viewport.BeginFxSurface()) return;
  // The cell's own tint is kept and put back after drawing. Otherwise the caller's tint would be
  // combined in again on each draw and the body would grow steadily darker.
  const uint32_t tint = m_pCurrentCell->GetTintColor();
  m_pCurrentCell->m_tintColor = CombineTint(args.tint, tint);
  if (m_hasNewPalette) {
    // The replacement is applied at every draw, since the current cell may have changed since the
    // last one. If the bitmap can't be had, a null table with a count of 0 is passed.
    CBmpResource* bmp = m_newPalette.GetResource();
    const uint8_t* table = bmp ? bmp->GetPalette() : nullptr;
    m_pCurrentCell->SetPaletteEntries(const_cast<uint8_t*>(table), table ? bmp->GetColorCount() : 0, 0);
  }
  viewport.RenderToFxSurface(*m_pCurrentCell, args.reference, f, a);
  m_pCurrentCell->m_tintColor = tint;
  vortan::FinishFxRender(viewport, args, p, f, m_outline, -args.zOffset, true);
}

// A sound name of "-" means silence, an empty one or "*" selects the table by family, and anything
// else is used with its own count. Silent results return a literal without writing to the buffer,
// so callers must use the returned pointer.
const char* CCreatureAnimationMonsterOld::GetWalkingSound(char (&buffer)[9], int32_t) {
  if (m_walkSound.Compare("-") == 0) return "";
  const char* name = nullptr;
  int32_t n = 0;
  if (!m_walkSound.IsEmpty() && m_walkSound.Compare("*") != 0) {
    name = m_walkSound, n = m_walkSoundCount;
  } else {
    switch (m_animationID & 0x0F00) {
      case 0x000: name = "WAL_30 ", n = 4; break;
      case 0x100: name = "WAL_16 ", n = 1; break;
      case 0x200: name = "WAL_12 ", n = 1; break;
      case 0x400: name = "WAL_31 ", n = 1; break;
      case 0x500: case 0x600: name = "WAL_24 ", n = 4; break;
      case 0x700: name = "WAL_18 ", n = 5; break;
      case 0x800: name = "WAL_25 ", n = 2; break;
      case 0x900: name = "WAL_15 ", n = 5; break;
      case 0xA00: name = "WAL_14 ", n = 5; break;
      case 0xB00: name = "WAL_31 ", n = 1; break;
      case 0xC00: name = "WAL_26 ", n = 2; break;
      case 0xD00: name = "WAL_10 ", n = 4; break;
      case 0xE00: name = "WAL_24 ", n = 4; break;
      default: return "";
    }
  }
  // At most eight characters are copied into nine zeroed bytes, so the text always ends in a zero.
  std::memset(buffer, 0, sizeof(buffer));
  std::strncpy(buffer, name, 8);
  // The seventh character is the variant letter, and the last pick leaves it out. With WAL_30 and
  // a count of 4, picks 0 to 2 give WAL_30a, WAL_30b and WAL_30c, and pick 3 gives plain WAL_30. A
  // count of 1 thus gives the bare name.
  const int32_t k = vortan::RandomPick(n);
  // A name given without a count always takes the letter 'a'.
  buffer[6] = (n > 0 && k == n - 1) ? '\0' : char('a' + k);
  return buffer;
}

// The first four letters of each key written here must match a row of kOldKeys, or ReadIni won't
// pick the value up again.
void CCreatureAnimationMonsterOld::WriteIni(char*& text, int32_t& length) {
  vortan::KindIniText ini(*this);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  k.Line("[monster_old]\n");
  k.Line("detected_by_infravision=%d\n", m_detectedByInfravision);
  k.Line("false_color=%d\n", m_falseColor);
  k.Line("resref=%s\n", m_resRef.GetString());
  k.Line("translucent=%d\n", m_translucent);
  ini.Finish(text, length);
}
