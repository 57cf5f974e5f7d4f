// The [general] and [sounds] key tables, the [general] reader and writer, and the bounded text the writers fill.
#include "animation/AnimationIni.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "animation/CreatureAnimation.h"
#include "framework/resources/KeyFile.h"

namespace vortan {

// Maps the keys of animation description files to fields and sound lists, and writes descriptions
// back as text. A key is lower-cased and its first four characters packed into a code; a table row
// matches on that code and, in some rows, on the exact name as well. For [general] the matching
// row's function stores the value in the animation, while for [sounds] the row yields a list
// number. Writing goes through IniTextWriter, which appends whole lines within a bound, and
// FinishIniText then joins the general and kind texts into one allocated buffer.
uint32_t KeyCodeOf(const char* text) {
  if (!text) return 0;
  uint32_t code = 0;
  // Stops at the terminator, leaving the missing bytes zero: "die" gives the same code as
  // KeyCode("DIE\0").
  for (int i = 0; i < 4 && text[i]; ++i) code |= uint32_t(uint8_t(text[i])) << (8 * i);
  // Clearing bit 0x20 of each byte folds letter case: 'm' (0x6D) and 'M' (0x4D) both give 0x4D, so
  // lower-cased keys meet the tables' upper-case codes.
  return code & 0xDFDFDFDFu;
}

CString LowerKey(const CString& key) {
  CString k = key;
  k.MakeLower();
  return k;
}

CString DescriptionName(uint16_t animationId) {
  CString name;
  name.Format("%04x", animationId);
  return name;
}

namespace {
using A = CCreatureAnimation;
using Row = AnimationKeyRow<A>;

void SetCombatRound(A& a, const CString& key, const CString& value) {
  // "combat_round_" is 13 characters long, so index 13 is the digit. The table's exact names
  // ensure the key is long enough.
  int i = key[13] - '0';
  if (i >= 0 && i < 5) a.m_combatRound[i].SetResRef(CResRef(value));
}

void SetWalkSound(A& a, const CString&, const CString& value) {
  CString v = value;
  v.TrimRight();
  v.MakeUpper();
  a.m_walkSound = v;
  // The values "*" and "-" are stored as they are, and the variant count is left untouched.
  if (v.Compare("*") != 0 && v.Compare("-") != 0) {
    // Must run before the space is added, or a name shorter than six characters would be searched
    // for with the space in it.
    a.CountWalkSoundVariants();
    if (a.m_walkSound.GetLength() < 8) a.m_walkSound += ' ';
  }
}

// A null name takes any key with that code. COLO, SOUN and COMB are shared by several keys, so
// those rows need the exact name. Casts to uint8_t keep the low eight bits: 300 is stored as 44.
constexpr Row kGeneral[] = {
    {KeyCode("MOVE"), nullptr, [](A& a, const CString&, const CString& v) { a.m_moveScale = uint8_t(AnimationInt(v)); }},
    {KeyCode("ELLI"), nullptr, [](A& a, const CString&, const CString& v) { a.m_ellipseRect.right = AnimationInt(v); }},
    {KeyCode("COLO"), "color_blood",
     [](A& a, const CString&, const CString& v) { a.m_colorBlood = uint8_t(AnimationInt(v)); }},
    {KeyCode("COLO"), "color_chunks",
     [](A& a, const CString&, const CString& v) { a.m_colorChunks = uint8_t(AnimationInt(v)); }},
    {KeyCode("SOUN"), "sound_freq", [](A& a, const CString&, const CString& v) { a.m_soundFreq = AnimationInt(v); }},
    {KeyCode("SOUN"), "sound_ref", [](A& a, const CString&, const CString& v) { a.m_soundRef = CResRef(v); }},
    {KeyCode("PERS"), nullptr,
     [](A& a, const CString&, const CString& v) { a.m_personalSpace = uint8_t(AnimationInt(v)); }},
    {KeyCode("CAST"), nullptr, [](A& a, const CString&, const CString& v) { a.m_castFrame = uint16_t(AnimationInt(v)); }},
    {KeyCode("BRIG"), nullptr, [](A& a, const CString&, const CString& v) { a.m_brightest = uint8_t(AnimationInt(v)); }},
    {KeyCode("MULT"), nullptr,
     [](A& a, const CString&, const CString& v) { a.m_multiplyBlend = uint8_t(AnimationInt(v)); }},
    {KeyCode("LIGH"), nullptr,
     [](A& a, const CString&, const CString& v) { a.m_lightSource = uint8_t(AnimationInt(v)); }},
    {KeyCode("COMB"), "combat_round_0", SetCombatRound},
    {KeyCode("COMB"), "combat_round_1", SetCombatRound},
    {KeyCode("COMB"), "combat_round_2", SetCombatRound},
    {KeyCode("COMB"), "combat_round_3", SetCombatRound},
    {KeyCode("COMB"), "combat_round_4", SetCombatRound},
    {KeyCode("HEIG"), nullptr, [](A& a, const CString&, const CString& v) { a.m_height = AnimationInt(v); }},
    {KeyCode("OUTL"), nullptr, [](A& a, const CString&, const CString& v) { a.m_outline = AnimationInt(v) != 0; }},
    {KeyCode("WALK"), nullptr, SetWalkSound},
    {KeyCode("NEW_"), nullptr,
     [](A& a, const CString&, const CString& v) {
       a.m_newPalette.SetResRef(CResRef(v));
       // Raised whatever the value holds, even when it is empty.
       a.m_hasNewPalette = 1;
     }},
};

struct SoundRow {
  uint32_t code;
  const char* exact;
  int32_t list;
};
// Eight attack keys share one code and feed four lists, so each needs its exact name; a key ending
// in _frame goes to the same list as the key without it.
constexpr SoundRow kSounds[] = {
    {KeyCode("ATTA"), "attack", 0},
    {KeyCode("ATTA"), "attack_frame", 0},
    {KeyCode("AWAK"), nullptr, 1},
    {KeyCode("CAST"), nullptr, 2},
    {KeyCode("CONJ"), nullptr, 3},
    {KeyCode("DAMA"), nullptr, 4},
    {KeyCode("DIE\0"), "die", 5},
    {KeyCode("HEAD"), nullptr, 6},
    {KeyCode("READ"), nullptr, 7},
    {KeyCode("SHOO"), nullptr, 8},
    {KeyCode("TWIT"), nullptr, 9},
    {KeyCode("WALK"), nullptr, 10},
    {KeyCode("ATTA"), "attack_slash", 11},
    {KeyCode("ATTA"), "attack_slash_frame", 11},
    {KeyCode("ATTA"), "attack_backslash", 12},
    {KeyCode("ATTA"), "attack_backslash_frame", 12},
    {KeyCode("ATTA"), "attack_jab", 13},
    {KeyCode("ATTA"), "attack_jab_frame", 13},
    {KeyCode("EMER"), nullptr, 14},
    {KeyCode("HIDE"), nullptr, 15},
    {KeyCode("SLEE"), nullptr, 16},
    {KeyCode("BATT"), nullptr, 17},
    {KeyCode("SELE"), nullptr, 18},
    {KeyCode("FALL"), nullptr, 19},
};
}  // namespace

std::span<const AnimationKeyRow<CCreatureAnimation>> GeneralKeyTable() { return kGeneral; }

// Expects a key already in lower case, since exact names are compared with case. "attack_jab"
// passes over the other ATTA rows and gives 13; an unlisted key such as "attack_x" gives -1.
int32_t SoundListOfKey(const CString& lowerKey) {
  uint32_t code = KeyCodeOf(lowerKey);
  for (const SoundRow& r : kSounds) {
    if (r.code != code) continue;
    if (r.exact && lowerKey.Compare(r.exact) != 0) continue;
    return r.list;
  }
  return -1;
}

bool IniTextWriter::Line(const char* format, ...) {
  // Also refuses every line after one that did not fit, because that failure sets the capacity to
  // 0.
  if (m_capacity <= 0) return false;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // vsnprintf returns the length the full text needs, so 512 or more means the line was truncated;
  // it is dropped whole.
  if (n < 0 || n >= int(sizeof(line))) return false;
  // The bound counts characters; one byte more holds the terminator.
  if (n > m_capacity - 1 - m_length) {
    m_capacity = 0;  // a section cut short stays cut: later lines would skip one
    return false;
  }
  // Copies the terminator too but does not count it, so the next line overwrites it. With capacity
  // 1024 and 1000 characters held, a line of 23 still fits.
  std::memcpy(m_buffer + m_length, line, size_t(n) + 1);
  m_length += n;
  return true;
}

void WriteGeneralSection(CCreatureAnimation& a, IniTextWriter& out) {
  // Held in a local so that the pointer passed to the sound_ref line stays valid.
  CString soundRef = a.m_soundRef.ToString();
  out.Line("[general]\n");
  // Only the top digit is kept: 0x7205 is written as 7000.
  out.Line("animation_type=%04x\n", unsigned(a.m_animationID & 0xF000));
  out.Line("move_scale=%d\n", a.m_moveScale);
  out.Line("ellipse=%d\n", a.m_ellipseRect.right);
  out.Line("color_blood=%d\n", a.m_colorBlood);
  out.Line("color_chunks=%d\n", a.m_colorChunks);
  out.Line("sound_freq=%d\n", a.m_soundFreq);
  // A null pointer must not reach %s, so it is written as an empty value.
  out.Line("sound_death=%s\n", a.m_soundDeath ? a.m_soundDeath : "");
  out.Line("personal_space=%d\n", a.m_personalSpace);
  out.Line("cast_frame=%d\n", a.m_castFrame);
  out.Line("brightest=%d\n", a.m_brightest);
  out.Line("multiply_blend=%d\n", a.m_multiplyBlend);
  out.Line("light_source=%d\n", a.m_lightSource);
  out.Line("sound_ref=%s\n", soundRef.GetString());
  out.Line("\n");
}

void FinishIniText(const IniTextWriter& general, const IniTextWriter* kind, char*& text, int32_t& length) {
  int32_t g = general.Length();
  int32_t k = kind ? kind->Length() : 0;
  // With 1000 general characters and 1100 for the kind, the kind's part is cut to 1048.
  if (g + k > kIniTotalLimit) k = kIniTotalLimit - g;  // the kind writer is sized so; kept as a guard
  length = g + k;
  text = new char[size_t(length) + 1];
  std::memcpy(text, general.Text(), size_t(g));
  // The test also keeps a null kind from being dereferenced, as its length was taken as 0.
  if (k > 0) std::memcpy(text + g, kind->Text(), size_t(k));
  text[length] = 0;
}

}  // namespace vortan

// False means there was no section; one whose keys match no row still answers true.
bool CCreatureAnimation::ReadGeneralKeys(const CIniSection* section) {
  if (!section) return false;
  vortan::ApplyKeyTable(*this, *section, vortan::GeneralKeyTable());
  return true;
}

void CCreatureAnimation::CountWalkSoundVariants() {
  int len = m_walkSound.GetLength() < 6 ? m_walkSound.GetLength() : 6;
  CString base = m_walkSound.Left(len);
  uint8_t count = 0;
  for (int k = 0; k < 10; ++k) {
    CString name = base;
    // The first pass tries the bare name, the next nine add 'A' to 'I'.
    if (k > 0) name += char('A' + k - 1);
    // The first missing name ends the count: with the bare name, A and C present the result is 2,
    // and without the bare name it is 0.
    if (!dimmHasResource(name, 4)) break;
    ++count;
  }
  m_walkSoundCount = count;
}
