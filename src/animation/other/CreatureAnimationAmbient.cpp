// The one-cell kinds: built-in tables, description sections, sequence groups, directions and the shared drawing procedure.
#include "animation/other/CreatureAnimationAmbient.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "animation/AnimationIni.h"
#include "animation/AnimationShared.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "framework/resources/BmpResource.h"
#include "rules/tables/CGameRules.h"

namespace vortan {
namespace {
// One setting for the whole program. The ambient and ambient static constructors read it once, so
// changing it does not alter a figure that already exists.
bool g_gore = false;
}  // namespace

bool AnimationGoreOption() { return g_gore; }
void SetAnimationGoreOption(bool on) { g_gore = on; }

// The surface must be locked and begun before the cell is drawn, and the walls must go on after
// the cell so that they cover it. If the surface cannot begin, the answer is 0 and the cell is
// untouched; 0 is also the answer for a frame without outline.
int32_t RenderOneCell(IAnimationViewport& viewport, CVidCell& cell, const CAnimationRenderArgs& args, uint32_t flags,
                      OneCellTint tint, bool walls, uint8_t outline, CCreatureAnimation& owner) {
  const int32_t z = args.zOffset;
  // The height offset is already in `at`, so the later steps that use it must not add z again.
  const CPoint at(args.position.x, args.position.y + z);
  viewport.LockFxSurface(args.surfaceRect, flags, at, args.reference);
  if (!viewport.BeginFxSurface()) return 0;
  // The replacement palette goes to the cell at every draw. If the bitmap or its colour table
  // cannot be had, the cell keeps the palette it has.
  if (owner.m_hasNewPalette) {
    if (CBmpResource* bmp = owner.m_newPalette.GetResource()) {
      if (const uint8_t* table = bmp->GetPalette())
        cell.SetPaletteEntries(const_cast<uint8_t*>(table), bmp->GetColorCount(), 0);
    }
  }
  // The cell's own tint is saved because the drawing below may overwrite it. Without putting it
  // back, Combine would start from the last result and darken the cell further on each frame.
  const uint32_t own = cell.m_tintColor;
  if (tint == OneCellTint::Combine) {
    uint32_t combined = 0;
    // Each colour byte becomes the sum of both tints less 255, but not below 0, so 0xFF leaves the
    // other tint as it is. For example 0xC0 with 0x80 gives 192 + 128 - 255 = 65, and 0x40 with
    // 0x80 gives -63, which becomes 0. The top byte is dropped.
    for (int shift = 0; shift < 24; shift += 8) {
      int32_t v = int32_t((args.tint >> shift) & 0xFF) + int32_t((own >> shift) & 0xFF) - 255;
      combined |= uint32_t(v > 0 ? v : 0) << shift;
    }
    cell.m_tintColor = combined;
  } else if (tint == OneCellTint::None) {
    // None ignores both the caller's tint and the cell's. Own enters neither branch, so the cell's
    // tint stands and the caller's is ignored.
    cell.m_tintColor = 0xFFFFFF;
  }
  viewport.RenderToFxSurface(cell, args.reference, flags, args.transparency);
  cell.m_tintColor = own;
  if (walls) {
    // Works on a copy because the caller's arguments are const. The rectangle is moved by z here,
    // while the call below takes the position without z (`at.y - z` is the plain y again) and z as
    // a separate argument.
    CRect occlusion = args.occlusion;
    occlusion.top += z;
    occlusion.bottom += z;
    viewport.RenderWallOcclusion(CPoint(args.position.x, at.y - z), z, args.reference, occlusion, args.wall, flags);
  }
  // With a marker the surface is blitted to an explicit point, the reference plus the raised
  // position. Otherwise no rectangle or point is given.
  if (args.marker) {
    CPoint p(args.reference.x + at.x, args.reference.y + at.y);
    viewport.BltFxSurface(flags, &args.surfaceRect, &p);
  } else {
    viewport.BltFxSurface(flags, nullptr, nullptr);
  }
  const CRect& s = args.surfaceRect;
  // An outlined frame gives up a wider border. A surface of 0, 0, 64, 64 leaves 2, 2, 61, 61 with
  // an outline and 1, 1, 63, 63 without.
  const CRect inner = outline ? CRect(s.left + 2, s.top + 2, s.right - 3, s.bottom - 3)
                              : CRect(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1);
  // The number is not used by the blit call below; it goes back to the caller, and the kinds in
  // this file keep it in m_lastDrawProgram.
  const int32_t program = outline ? ((flags & 0x10000000) ? 7 : 5) : 0;
  viewport.BltFrameToViewportEx(args.surfaceRect, at, args.reference, flags, inner);
  return program;
}

}  // namespace vortan

namespace {


// Pairs of x and y for eight directions, going round from (0, 10) through (-10, 0), (0, -10) and
// (10, 0). The constructor copies the table byte for byte, so its element type and shape must stay
// the same as those of m_directionOffsets.
constexpr int16_t kOffsets[8][2] = {{0, 10}, {-10, 10}, {-10, 0}, {-10, -10}, {0, -10}, {10, -10}, {10, 0}, {10, 10}};

// One of a pair by G: the first when G is 0.
const char* ByG(uint16_t id, const char* first, const char* second) { return (id & 0x00F0) == 0 ? first : second; }

// Writes [general] and the kind's section of (key, value) lines.
void WriteKind(CCreatureAnimation& a, const char* sectionName, std::initializer_list<std::pair<const char*, CString>> keys,
               char*& text, int32_t& length) {
  vortan::KindIniText ini(a);
  vortan::IniTextWriter& k = ini.Kind();
  k.Line("\n");
  // The section name must be the one the kind's ReadIni asks for, or a written description cannot
  // be read back.
  k.Line("[%s]\n", sectionName);
  // GetString() is needed because the value goes through a printf-style argument list, which
  // cannot take a CString object. The lines come out in the order the caller lists them.
  for (const auto& [key, value] : keys) k.Line("%s=%s\n", key, value.GetString());
  ini.Finish(text, length);
}

// The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes are enough.
CString Num(int32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%d", v);
  return CString(buffer);
}

// Call this after the description or the built-in table has set the speed, since the rules' lookup
// receives that speed and its answer, cut to eight bits, replaces both scales. Without active
// rules the speed stays as it was.
void ApplyRulesSpeed(CCreatureAnimation& a) {
  if (const CGameRules* rules = vortan::GetActiveRules())
    a.m_moveScale = a.m_currentMoveScale = uint8_t(rules->GetAnimationSpeed(a.m_animationID, a.m_currentMoveScale));
}

}  // namespace

// ---- shared ----

CCreatureAnimationOneCell::CCreatureAnimationOneCell() {
  std::memcpy(m_directionOffsets, kOffsets, sizeof(kOffsets));
  // The starting value for kinds that set no frequency; the townsfolk rows of the ambient kind
  // replace it with 4 or 5.
  m_soundFreq = -1;
}

// The bundle points into this object and is built anew for each call. All the colour methods below
// go through it, so body, palette and, where there is one, eastern cell are changed together. A
// null eastern cell means there is none to colour.
vortan::ColorCells CCreatureAnimationOneCell::Cells() {
  return {&m_body, HasEast() ? &m_east : nullptr, &m_palette, m_falseColor != 0};
}
void CCreatureAnimationOneCell::ResetRangeColor(uint8_t range) { vortan::ResetRangeColorOn(Cells(), range); }
void CCreatureAnimationOneCell::ResetAllRangeColors() { vortan::ResetAllRangeColorsOn(Cells()); }
void CCreatureAnimationOneCell::SetColorEffect(uint8_t kind, uint8_t range, uint32_t color, int32_t strength) {
  vortan::SetColorEffectOn(Cells(), kind, range, color, strength);
}
void CCreatureAnimationOneCell::SetColorEffectAll(uint8_t kind, uint32_t color, int32_t strength) {
  vortan::SetColorEffectAllOn(Cells(), kind, color, strength);
}
void CCreatureAnimationOneCell::SetColorRange(uint8_t range, uint8_t colorNumber) {
  vortan::SetColorRangeOn(Cells(), range, colorNumber);
}
void CCreatureAnimationOneCell::SetColorRangeAll(uint8_t colorNumber) { vortan::SetColorRangeAllOn(Cells(), colorNumber); }

// The sequence must already be selected, because the random pick is limited by the frame count of
// the current one. Asking again for the same group does not pick a random frame but restarts at
// frame 0.
int16_t CCreatureAnimationOneCell::StartGroupFrame(bool randomStart, bool changed, int16_t n, int16_t shows) {
  uint16_t start = 0;
  if (randomStart && changed)
    start = uint16_t(vortan::RandomPick(m_currentCell->GetFrameCount(m_currentCell->m_nCurrentSequence)));
  m_currentCell->FrameSet(start);
  // In both group tables request 1 has no random start, so the cell stands on frame 0 here and the
  // step back passes uint16_t(0 - 1) = 65535 to FrameSet.
  if (n == 1) DecrementFrame();
  return shows;
}

void CCreatureAnimationOneCell::GetFrameRect(CRect& rect, CPoint& reference, int32_t) {
  int32_t h = 0;
  vortan::UnionFrameRect(*m_currentCell, {}, m_outline, rect, reference, h);
  // The measured height is stored only while GetHeight() answers 0, so later frames of another
  // size do not change a height already known.
  if (GetHeight() == 0) m_height = h;
}

void CCreatureAnimationOneCell::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference, int32_t z,
                                              int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, IsMirrored());
}

// `colors` must point to at least seven bytes, one for each range 0 to 6; the constructors put
// seven zeros in place of a null pointer before they call this.
void CCreatureAnimationOneCell::UsePalette(const uint8_t* colors) {
  for (uint16_t r = 0; r < 7; ++r) m_palette.SetRange(r, colors[r], vortan::ColorGradient());
  m_body.SetPalette(m_palette);
  if (HasEast()) m_east.SetPalette(m_palette);
}

// The first branch hands the changed palette to the cells again. The second clears the flag of the
// body alone, so a kind that also draws the eastern cell must clear that one itself.
void CCreatureAnimationOneCell::ShadowOff() {
  if (m_falseColor) {
    m_palette.SetEntry(1, 0x00FF00);
    m_body.SetPalette(m_palette);
    if (HasEast()) m_east.SetPalette(m_palette);
  } else {
    m_body.m_bShadow = 0;
  }
}

// ---- ambient ----

CCreatureAnimationAmbient::CCreatureAnimationAmbient(uint16_t id, const uint8_t* colors, uint16_t direction) {
  m_animationID = id;
  m_group = 1;
  m_maxDirection = 9;
  // A description found under the ID's name wins, and the built-in rows apply only when there is
  // none. The steps after this block run in both cases.
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) {
    const int f = id & 0x0F00;
    auto animal = [&](const char* prefix, int move) {
      m_prefix = CString(prefix);
      m_moveScale = m_currentMoveScale = uint8_t(move);
      m_colorChunks = 255;
      m_falseColor = 0;
    };
    auto townsfolk = [&](const char* prefix, int move, int freq) {
      m_prefix = CString(prefix);
      m_moveScale = m_currentMoveScale = uint8_t(move);
      m_soundFreq = freq;
    };
    // The third hex digit chooses the row and, for some rows, the second lowest digit chooses the
    // prefix. 0xC600 gives "NBEGH" and 0xC610 gives "NPROH", whose cells are then "NPROHG1" and
    // "NPROHG1E".
    switch (f) {
      // Both IDs use the same images. List type 2, given only to 0x500, also makes SetSequence
      // refuse everything but 10 and turns off detection by infravision.
      case 0x000:
      case 0x500:
        animal("ABAT", 8);
        m_pathSmooth = 1;
        m_soundDeath = nullptr;
        if (f == 0x000) m_personalSpace = 0;
        if (f == 0x500) m_listType = 2;
        break;
      case 0x100: animal("ACAT", 4); break;
      case 0x200: animal("ACHK", 3); break;
      case 0x300: animal("ARAT", 4); break;
      case 0x400: animal("ASQU", 4); break;
      case 0x600: townsfolk(ByG(id, "NBEGH", "NPROH"), 6, 5); break;
      case 0x700:
        townsfolk(ByG(id, "NBOYH", "NGRLH"), 5, 4);
        m_invulnerable = 1;
        m_soundDeath = "FAL_01B";
        break;
      case 0x800: townsfolk(ByG(id, "NFAMH", "NFAWH"), 5, 5); break;
      case 0x900: townsfolk(ByG(id, "NSIMH", "NSIWH"), 6, 5); break;
      case 0xA00: townsfolk(ByG(id, "NNOMH", "NNOWH"), 6, 5); break;
      case 0xB00: townsfolk("NSLVH", 6, 5); break;
      default: break;
    }
    if (f >= 0x100 && f <= 0x400) {
      m_ellipseRect.right = 12;
      m_soundDeath = "FAL_01B";
    }
  }
  // The cells are loaded here and not in ReadIni, so that a prefix from either source takes the
  // same path. An unknown ID without a description has an empty prefix and loads nothing.
  if (!m_prefix.IsEmpty()) {
    m_body.SetResRef(CResRef(m_prefix + CString("G1")));
    if (!vortan::SpriteMirror()) m_east.SetResRef(CResRef(m_prefix + CString("G1E")));
  }
  ApplyRulesSpeed(*this);
  // Only fills a gap: a sound reference that is already set is kept.
  if (m_soundRef.ToString().IsEmpty()) m_soundRef = CResRef(m_prefix);
  // Must come after the rows above, which may change m_ellipseRect.right.
  CalculateEllipseRect();
  // The option overrides both sources, so even a description that sets the invulnerable key loses
  // it here.
  if (vortan::AnimationGoreOption()) m_invulnerable = 0;
  // These pointers lead to members of this same object, so a plain copy of the object would still
  // point at the cells of the first. They must be set before SetDirection, which goes through
  // them.
  m_currentCell = m_groupCell = &m_body;
  m_eastCell = &m_east;
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  if (m_falseColor) UsePalette(colors);
  // With mirroring on this applies to every ambient ID, otherwise only to 0xC500. That case also
  // clears the eastern cell's flag, since the eastern cell can be drawn while mirroring is off.
  if (vortan::SpriteMirror()) {
    ShadowOff();
  } else if (id == 0xC500) {
    ShadowOff();
    if (!m_falseColor) m_east.m_bShadow = 0;
  }
  m_group = 1;
  m_maxDirection = 9;
  // Comes last because it works out the sequence from the group and the direction limit. Group 1
  // is also the one SetSequence picks for 2, 3 and 7.
  SetDirection(int16_t(direction));
}

bool CCreatureAnimationAmbient::ReadIni(CResRef name) {
  using T = CCreatureAnimationAmbient;
  // Each code is the first four letters, in capitals, of a key that WriteIni writes, so a new key
  // needs a row here and a line there. The resref row stores only the prefix; the constructor
  // loads the cells.
  static constexpr vortan::AnimationKeyRow<T> kKeys[] = {
      {vortan::KeyCode("FALS"), nullptr, [](T& a, const CString&, const CString& v) { a.m_falseColor = vortan::AnimationInt(v); }},
      {vortan::KeyCode("PATH"), nullptr, [](T& a, const CString&, const CString& v) { a.m_pathSmooth = vortan::AnimationInt(v); }},
      {vortan::KeyCode("RESR"), nullptr, [](T& a, const CString&, const CString& v) { a.m_prefix = v; }},
      {vortan::KeyCode("LIST"), nullptr,
       [](T& a, const CString&, const CString& v) { a.m_listType = uint8_t(vortan::AnimationInt(v)); }},
      {vortan::KeyCode("INVU"), nullptr,
       [](T& a, const CString&, const CString& v) { a.m_invulnerable = vortan::AnimationInt(v); }},
  };
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "ambient");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<T>>(kKeys));
  return true;
}

// Each sequence serves two directions. In group 1, direction 12 is sequence 8 + 6 = 14 of the
// eastern cell. With mirroring on it becomes 17 - 12 = 5 and uses sequence 8 + 2 = 10 of the body.
// m_direction keeps the 12, because IsMirrored needs the direction asked for.
void CCreatureAnimationAmbient::SetDirection(int16_t direction) {
  int32_t d = direction;
  m_direction = direction;
  if (!vortan::SpriteMirror() && d > m_maxDirection) {
    m_currentCell = m_eastCell;
  } else {
    m_currentCell = m_groupCell;
    if (vortan::SpriteMirror() && d > m_maxDirection) d = (17 - d) & 15;
  }
  m_currentCell->SequenceSet(uint16_t(m_group * 8 + d / 2));
}

// The answer is the sequence the creature now shows, which can differ from the request: 8 and 11
// to 15 play group 1 and answer 7. An unlisted number changes nothing and comes back as it is.
int16_t CCreatureAnimationAmbient::SetSequence(int16_t n) {
  if (m_listType == 2 && n != 10) return 7;
  int32_t group = -1;
  bool randomStart = false;
  int16_t shows = n;
  switch (n) {
    case 1: case 5: case 16: group = 4; break;
    case 4: group = 3; break;
    case 6: group = 2, randomStart = true; break;
    case 2: case 3: case 7: group = 1, randomStart = true; break;
    case 8: case 11: case 12: case 13: case 14: case 15: group = 1, randomStart = true, shows = 7; break;
    case 9: group = 5; break;
    case 10: group = 0; break;
    default: return n;
  }
  // Must be worked out before m_group is overwritten. SetDirection then selects the new sequence,
  // which StartGroupFrame needs for its frame count.
  const bool changed = m_group != group;
  m_group = uint16_t(group);
  SetDirection(m_direction);
  return StartGroupFrame(randomStart, changed, n, shows);
}

void CCreatureAnimationAmbient::GetResRefString(CString& out, int32_t flag) {
  if (flag)
    out.Empty();
  else
    out = m_prefix;
}

// Uses the same ID digit as the constructor's table, so a new townsfolk row there needs a place
// here too; otherwise it is treated like the animals, by the last line.
const char* CCreatureAnimationAmbient::GetWalkingSound(char (&buffer)[9], int32_t terrain) {
  const int f = m_animationID & 0x0F00;
  if (f == 0x600 || f == 0x700 || f == 0xB00) return WalkingSoundByRule(buffer, terrain, "WAL_24 ", 4, false);
  if (f == 0x800 || f == 0x900 || f == 0xA00) return WalkingSoundByRule(buffer, terrain, nullptr, 0, true);
  return WalkingSoundByRule(buffer, terrain, nullptr, 0, false);
}

void CCreatureAnimationAmbient::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags;
  // Only the exact ID 0xC500 counts, not the rest of its row. It is drawn without tint and without
  // walls in front, and does not get the 0x04 flag.
  const bool odd = m_animationID == 0xC500;
  if (!vortan::SpriteMirror()) {
    if (!odd) flags |= 0x04;
  } else if (IsMirrored()) {
    flags |= 0x10;
  }
  // Transparency decides first. With mirroring off, an ordinary figure ends with 0x84 when opaque
  // and 0x86 when transparent; with mirroring on it gets 0x01 or 0x82, plus 0x10 when it is
  // mirrored.
  if (args.transparency != 0)
    flags |= 0x82;
  else if (vortan::SpriteMirror() || odd)
    flags |= 0x01;
  else
    flags |= 0x80;
  m_lastDrawProgram = vortan::RenderOneCell(viewport, *m_currentCell, args, flags,
                                            odd ? vortan::OneCellTint::None : vortan::OneCellTint::Combine, !odd,
                                            m_outline, *this);
}

// The prefix is written without "G1" because the constructor adds the suffix when the description
// is read.
void CCreatureAnimationAmbient::WriteIni(char*& text, int32_t& length) {
  WriteKind(*this, "ambient",
            {{"false_color", Num(m_falseColor)},
             {"invulnerable", Num(m_invulnerable)},
             {"list_type", Num(m_listType)},
             {"path_smooth", Num(m_pathSmooth)},
             {"resref", m_prefix}},
            text, length);
}

// ---- ambient static ----

CCreatureAnimationAmbientStatic::CCreatureAnimationAmbientStatic(uint16_t id, const uint8_t* colors,
                                                                 uint16_t direction) {
  m_animationID = id;
  m_maxDirection = 7;
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) {
    const char* prefix = nullptr;
    // 0xB200 gives "NBEGL" and 0xB210 gives "NPROL". Digits from 0x800 up have no row, so the
    // prefix stays null and no cell is loaded.
    switch (id & 0x0F00) {
      case 0x000: prefix = "ACOW"; break;
      case 0x100: prefix = "AHRS"; break;
      case 0x200: prefix = ByG(id, "NBEGL", "NPROL"); break;
      case 0x300: prefix = ByG(id, "NBOYL", "NGRLL"), m_invulnerable = 1, m_soundDeath = "FAL_01B"; break;
      case 0x400: prefix = ByG(id, "NFAML", "NFAWL"); break;
      case 0x500: prefix = ByG(id, "NSIML", "NSIWL"); break;
      case 0x600: prefix = ByG(id, "NNOML", "NNOWL"); break;
      case 0x700: prefix = "NSLVL"; break;
      default: break;
    }
    // Covers only the first two rows, "ACOW" and "AHRS", which are drawn without false colours.
    if ((id & 0x0F00) <= 0x100) {
      m_colorChunks = 255, m_falseColor = 0, m_personalSpace = 5, m_soundDeath = "FAL_03B";
    }
    if (prefix) LoadCells(CString(prefix));
  }
  CalculateEllipseRect();
  if (vortan::AnimationGoreOption()) m_invulnerable = 0;
  m_currentCell = m_groupCell = &m_body;
  m_eastCell = &m_east;
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  if (m_falseColor) UsePalette(colors);
  if (vortan::SpriteMirror()) ShadowOff();
  m_group = 0;
  m_maxDirection = 7;
  SetDirection(int16_t(direction));
}

void CCreatureAnimationAmbientStatic::LoadCells(const CString& prefix) {
  m_body.SetResRef(CResRef(prefix + CString("G1")));
  if (!vortan::SpriteMirror()) m_east.SetResRef(CResRef(prefix + CString("G1E")));
}

bool CCreatureAnimationAmbientStatic::ReadIni(CResRef name) {
  using T = CCreatureAnimationAmbientStatic;
  // Unlike the ambient kind, the resref row loads the cells at once, so the constructor calls
  // LoadCells only on the built-in path.
  static constexpr vortan::AnimationKeyRow<T> kKeys[] = {
      {vortan::KeyCode("RESR"), nullptr, [](T& a, const CString&, const CString& v) { a.LoadCells(v); }},
      {vortan::KeyCode("FALS"), nullptr, [](T& a, const CString&, const CString& v) { a.m_falseColor = vortan::AnimationInt(v); }},
      {vortan::KeyCode("INVU"), nullptr,
       [](T& a, const CString&, const CString& v) { a.m_invulnerable = vortan::AnimationInt(v); }},
  };
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "ambient_static");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<T>>(kKeys));
  return true;
}

// The limit is 7 here, so the mirror sum uses 15 where the ambient kind uses 17. Direction 12
// becomes 15 - 12 = 3, which is row 1 of the group; 8 becomes 7, row 3. With mirroring off, 12 is
// row 6 of the eastern cell.
void CCreatureAnimationAmbientStatic::SetDirection(int16_t direction) {
  int32_t d = direction;
  m_direction = direction;
  if (!vortan::SpriteMirror() && d > m_maxDirection) {
    m_currentCell = m_eastCell;
  } else {
    m_currentCell = m_groupCell;
    if (vortan::SpriteMirror() && d > m_maxDirection) d = (15 - d) & 15;
  }
  m_currentCell->SequenceSet(uint16_t(m_group * 8 + d / 2));
}

// The standing figures' groups (AmbientStatic and TownStatic); -1: no change.
static int32_t StaticGroup(int16_t n, bool& randomStart, int16_t& shows) {
  // Both outputs are set before the switch, so they hold usable values even when the answer is -1.
  randomStart = false;
  shows = n;
  switch (n) {
    case 1: case 5: case 16: return 3;
    case 4: return 2;
    case 6: randomStart = true; return 1;
    case 2: case 3: case 7: randomStart = true; return 0;
    // Request 10 shares the group of the standing requests and is reported as 7, while the ambient
    // kind gives 10 a group of its own.
    case 8: case 10: case 11: case 12: case 13: case 14: case 15: randomStart = true, shows = 7; return 0;
    case 9: return 4;
    default: return -1;
  }
}

int16_t CCreatureAnimationAmbientStatic::SetSequence(int16_t n) {
  bool randomStart = false;
  int16_t shows = n;
  int32_t group = StaticGroup(n, randomStart, shows);
  // Must come before the group is stored, as -1 would turn into 65535 in the unsigned field.
  if (group < 0) return n;
  const bool changed = m_group != group;
  m_group = uint16_t(group);
  SetDirection(m_direction);
  return StartGroupFrame(randomStart, changed, n, shows);
}

bool CCreatureAnimationAmbientStatic::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_currentCell, sequence, frame);
}

bool CCreatureAnimationAmbientStatic::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  return vortan::OneCellResRefs(*m_currentCell, a, b, c, d);
}

void CCreatureAnimationAmbientStatic::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags;
  if (!vortan::SpriteMirror()) {
    flags |= args.transparency ? 0x86 : 0x84;
  } else {
    if (IsMirrored()) flags |= 0x10;
    flags |= args.transparency ? 0x82 : 0x01;
  }
  m_lastDrawProgram =
      vortan::RenderOneCell(viewport, *m_currentCell, args, flags, vortan::OneCellTint::Combine, true, m_outline, *this);
}

void CCreatureAnimationAmbientStatic::WriteIni(char*& text, int32_t& length) {
  CString prefix = m_body.GetResRef().ToString();
  // Takes off the "G1" that LoadCells added, so "NBEGLG1" is written as "NBEGL" and reading it
  // back does not add the suffix twice. A name shorter than two characters is written as it is.
  if (prefix.GetLength() >= 2) prefix = prefix.Left(prefix.GetLength() - 2);
  WriteKind(*this, "ambient_static",
            {{"false_color", Num(m_falseColor)}, {"invulnerable", Num(m_invulnerable)}, {"resref", prefix}}, text,
            length);
}

// ---- flying ----

CCreatureAnimationFlying::CCreatureAnimationFlying(uint16_t id, const uint8_t* colors, uint16_t direction) {
  m_animationID = id;
  m_colorChunks = 255;
  m_soundDeath = nullptr;
  m_maxDirection = 8;
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) {
    const char* prefix = nullptr;
    switch (id & 0x0F00) {
      case 0x000: prefix = "AEAG"; break;
      case 0x100: prefix = "AGUL"; break;
      case 0x200: prefix = "AVUL"; break;
      // These two rows share their images and differ only in SetSequence, where 0x400 has no
      // random choice.
      case 0x300:
      case 0x400: prefix = "ABIR"; break;
      default: break;
    }
    if (prefix) {
      m_moveScale = m_currentMoveScale = 8;
      m_falseColor = 0;
      m_body.SetResRef(CResRef(CString(prefix) + CString("G1")));
    }
  }
  ApplyRulesSpeed(*this);
  m_currentCell = m_groupCell = &m_body;
  // There is no eastern cell at all: directions past 8 are mirrored from the body whether "Sprite
  // Mirror" is on or off.
  m_eastCell = nullptr;
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  if (m_falseColor) UsePalette(colors);
  ShadowOff();
  m_group = 1;
  m_maxDirection = 8;
  SetDirection(int16_t(direction));
}

bool CCreatureAnimationFlying::ReadIni(CResRef name) {
  using T = CCreatureAnimationFlying;
  // The resref is the full name of the cell here, suffix included, and WriteIni writes it the same
  // way. Only the built-in path adds "G1".
  static constexpr vortan::AnimationKeyRow<T> kKeys[] = {
      {vortan::KeyCode("RESR"), nullptr, [](T& a, const CString&, const CString& v) { a.m_body.SetResRef(CResRef(v)); }},
      {vortan::KeyCode("FALS"), nullptr, [](T& a, const CString&, const CString& v) { a.m_falseColor = vortan::AnimationInt(v); }},
  };
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "flying");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<T>>(kKeys));
  return true;
}

// A group holds nine sequences, one for each direction 0 to 8, and the rest are mirrored.
// Direction 12 becomes 16 - 12 = 4, so in group 1 it plays sequence 9 + 4 = 13.
void CCreatureAnimationFlying::SetDirection(int16_t direction) {
  m_direction = direction;
  m_currentCell = m_groupCell;
  int32_t d = direction <= 8 ? direction : (16 - direction) & 15;
  m_currentCell->SequenceSet(uint16_t(m_group * 9 + d));
}

// Only request 10 changes the picture. The first list answers 7 and the other numbers come back as
// they are, both without touching the cell.
int16_t CCreatureAnimationFlying::SetSequence(int16_t n) {
  switch (n) {
    case 1: case 4: case 5: case 6: case 8: case 11: case 12: case 13: case 14: case 15: case 16: return 7;
    case 10: break;
    default: return n;
  }
  const int f = m_animationID & 0x0F00;
  m_currentCell = m_groupCell;
  // Each request draws the group afresh, with group 0 as the rarer one: one pick in 3, 5 or 6 for
  // the rows that use RandomPick. The mask 0x6000 tests two bits, which are both clear in one of
  // four combinations.
  switch (f) {
    case 0x000: m_group = vortan::RandomPick(3) == 0 ? 0 : 1; break;
    case 0x100: m_group = vortan::RandomPick(5) == 0 ? 0 : 1; break;
    case 0x200: m_group = (vortan::Rand15() & 0x6000) == 0 ? 0 : 1; break;
    case 0x300: m_group = vortan::RandomPick(6) == 0 ? 0 : 1; break;
    case 0x400: m_group = 1; break;
    default: break;
  }
  SetDirection(m_direction);
  m_currentCell->FrameSet(0);
  return n;
}

void CCreatureAnimationFlying::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  uint32_t flags = args.flags;
  if (IsMirrored()) flags |= 0x10;
  flags |= args.transparency ? 0x82 : 0x01;
  // True only for 0xD400, whose built-in prefix is "ABIR". That ID alone takes the caller's tint
  // and has the walls redrawn in front; the other birds keep the cell's own tint.
  const bool eagle = m_animationID == 0xD400;
  m_lastDrawProgram = vortan::RenderOneCell(viewport, *m_currentCell, args, flags,
                                            eagle ? vortan::OneCellTint::Combine : vortan::OneCellTint::Own, eagle,
                                            m_outline, *this);
}

void CCreatureAnimationFlying::WriteIni(char*& text, int32_t& length) {
  WriteKind(*this, "flying", {{"false_color", Num(m_falseColor)}, {"resref", m_body.GetResRef().ToString()}}, text,
            length);
}

// ---- town static ----

CCreatureAnimationTownStatic::CCreatureAnimationTownStatic(uint16_t id, const uint8_t* colors, uint16_t direction) {
  m_animationID = id;
  if (!ReadIni(CResRef(vortan::DescriptionName(id)))) {
    const int f = id & 0x0F00, v = id & 0x000F;
    const char* name = nullptr;
    // The lowest digit matters in the first two rows. 0x4012 has digit 2 and a nonzero middle
    // digit, so it gives "SNOWM"; 0x4001 matches no name and loads no cell. The names are
    // complete, with no suffix added later.
    switch (f) {
      case 0x000:
        if (v == 0) name = ByG(id, "SNOMC", "SNOWC"), m_colorChunks = 255;
        if (v == 2) name = ByG(id, "SNOMM", "SNOWM");
        break;
      case 0x100:
        if (v == 0) name = ByG(id, "SSIMC", "SSIWC"), m_colorChunks = 255;
        if (v == 1) name = "SSIMS", m_colorChunks = 255;
        if (v == 2) name = ByG(id, "SSIMM", "SSIWM");
        break;
      case 0x200: name = "SHMCM"; break;
      case 0x300:
        name = "MSPLG1", m_falseColor = 0, m_personalSpace = 5, m_colorBlood = 45, m_colorChunks = 255;
        break;
      case 0x400: name = ByG(id, "LHMC", "LHFC"); break;
      case 0x500: name = "LFAM"; break;
      case 0x600: name = "LDMF"; break;
      case 0x700: name = ByG(id, "LEMF", "LEFF"); break;
      case 0x800: name = "LIMC"; break;
      default: break;
    }
    if (f <= 0x800) m_soundDeath = nullptr;
    // Applies to built-in figures only; one with a description can lie down unless its own key
    // says otherwise.
    if (f <= 0x300) m_canLieDown = 0;
    if (name) m_body.SetResRef(CResRef(name));
  }
  CalculateEllipseRect();
  m_currentCell = m_groupCell = &m_body;
  m_eastCell = nullptr;
  static const uint8_t kNoColors[7] = {};
  if (!colors) colors = kNoColors;
  if (m_falseColor) UsePalette(colors);
  m_group = 0;
  m_direction = int16_t(direction);
  // A group has 16 sequences, one per direction, so group 3 with direction 5 is 3 * 16 + 5 = 53.
  // The direction is added unchecked and must be 0 to 15, or it would reach into another group. It
  // is fixed for the life of the figure, since SetDirection does nothing here.
  m_currentCell->SequenceSet(uint16_t(m_group * 16 + m_direction));
}

bool CCreatureAnimationTownStatic::ReadIni(CResRef name) {
  using T = CCreatureAnimationTownStatic;
  static constexpr vortan::AnimationKeyRow<T> kKeys[] = {
      {vortan::KeyCode("RESR"), nullptr, [](T& a, const CString&, const CString& v) { a.m_body.SetResRef(CResRef(v)); }},
      {vortan::KeyCode("FALS"), nullptr, [](T& a, const CString&, const CString& v) { a.m_falseColor = vortan::AnimationInt(v); }},
      {vortan::KeyCode("CAN_"), nullptr,
       [](T& a, const CString&, const CString& v) { a.m_canLieDown = uint8_t(vortan::AnimationInt(v)); }},
  };
  CIniFile file;
  const CIniSection* section = vortan::ReadKindSection(*this, file, name, "town_static");
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, std::span<const vortan::AnimationKeyRow<T>>(kKeys));
  return true;
}

void CCreatureAnimationTownStatic::GetPlacedRect(CRect& rect, const CPoint& position, const CPoint& reference,
                                                 int32_t z, int32_t width, int32_t height) {
  vortan::PlaceFrameRect(rect, position, reference, z, width, height, false);
}

int16_t CCreatureAnimationTownStatic::SetSequence(int16_t n) {
  bool randomStart = false;
  int16_t shows = n;
  int32_t group = StaticGroup(n, randomStart, shows);
  if (group < 0) return n;
  const bool changed = m_group != group;
  m_group = uint16_t(group);
  // Selects the sequence directly, because the empty SetDirection of this kind would leave the old
  // one in place.
  m_currentCell->SequenceSet(uint16_t(m_group * 16 + m_direction));
  return StartGroupFrame(randomStart, changed, n, shows);
}

bool CCreatureAnimationTownStatic::GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) {
  return vortan::CellSequenceFrame(*m_currentCell, sequence, frame);
}

bool CCreatureAnimationTownStatic::GetCellResRefs(CString& a, CString& b, CString& c, CString& d) {
  return vortan::OneCellResRefs(*m_currentCell, a, b, c, d);
}

void CCreatureAnimationTownStatic::Render(IAnimationViewport& viewport, int32_t, const CAnimationRenderArgs& args) {
  // The extra 0x400 starts with ID 0x4400: 0x4300 draws with 0x84 and 0x4400 with 0x484.
  // Transparency adds 0x02 to either.
  uint32_t flags = args.flags | (m_animationID > 0x43FF ? 0x484 : 0x84);
  if (args.transparency) flags |= 0x02;
  m_lastDrawProgram =
      vortan::RenderOneCell(viewport, *m_currentCell, args, flags, vortan::OneCellTint::Combine, true, m_outline, *this);
}

void CCreatureAnimationTownStatic::WriteIni(char*& text, int32_t& length) {
  WriteKind(*this, "town_static",
            {{"can_lie_down", Num(m_canLieDown)}, {"false_color", Num(m_falseColor)},
             {"resref", m_body.GetResRef().ToString()}},
            text, length);
}

namespace vortan {
// This and the three functions below return a plain pointer from `new` and keep no copy of it, so
// the caller owns the object.
CCreatureAnimation* MakeAmbientAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationAmbient(id, colors, direction);
}
CCreatureAnimation* MakeAmbientStaticAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationAmbientStatic(id, colors, direction);
}
CCreatureAnimation* MakeFlyingAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationFlying(id, colors, direction);
}
CCreatureAnimation* MakeTownStaticAnimation(uint16_t id, const uint8_t* colors, uint16_t direction) {
  return new CCreatureAnimationTownStatic(id, colors, direction);
}
}  // namespace vortan
