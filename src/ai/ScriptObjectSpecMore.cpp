// The shared specifiers, identity comparisons, side tests and pattern matching of a specifier.
#include "ai/ScriptObjectSpec.h"

#include <cstring>

// Compares identities with each other and tests an identity against a script pattern. Match
// settles the special NOONE and AREA_OBJECT identities first, then requires every byte to fit,
// using group rules for EA, class and alignment, and compares names last. The three shared
// constants serve both as values to copy and as markers to compare with.
const CScriptObjectSpec CScriptObjectSpec::ANYONE{0, 0, 0, 0, 0, 0, 0, -1};
const CScriptObjectSpec CScriptObjectSpec::NOONE{255, 255, 255, 255, 255, 255, 255, -1};
const CScriptObjectSpec CScriptObjectSpec::AREA_OBJECT{127, 255, 255, 255, 255, 255, 255, INT32_MIN};

// Just the space character is dropped, so tabs stay, and letters outside a-z are unchanged: "Old
// Guard 1" becomes "OLDGUARD1".
CString vortan::NormalizeScriptName(std::string_view name) {
  CString out;
  for (char c : name) {
    if (c == ' ') continue;
    out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  return out;
}

// A non-null identifiers pointer must have five readable bytes. Null arguments leave the zero
// identifiers and the empty name of a new specifier.
CScriptObjectSpec CScriptObjectSpec::CScriptObjectSpecFull(uint8_t ea, uint8_t general, uint8_t race, uint8_t cls,
                                                           uint8_t specific, uint8_t gender, uint8_t alignment,
                                                           int32_t instance, const uint8_t* identifiers,
                                                           const char* name) {
  CScriptObjectSpec s(ea, general, race, cls, specific, gender, alignment, instance);
  if (identifiers != nullptr) std::memcpy(s.m_Identifiers, identifiers, sizeof s.m_Identifiers);
  if (name != nullptr) s.m_name = name;
  return s;
}

void CScriptObjectSpec::SetIdentifiers(uint8_t i1, uint8_t i2, uint8_t i3, uint8_t i4, uint8_t i5) {
  m_Identifiers[0] = i1;
  m_Identifiers[1] = i2;
  m_Identifiers[2] = i3;
  m_Identifiers[3] = i4;
  m_Identifiers[4] = i5;
}

bool CScriptObjectSpec::IsSameIdentityBytes(const CScriptObjectSpec& o) const {
  return m_EnemyAlly == o.m_EnemyAlly && m_General == o.m_General && m_Race == o.m_Race && m_Class == o.m_Class &&
         m_Specifics == o.m_Specifics && m_Gender == o.m_Gender && m_Alignment == o.m_Alignment;
}

// The name and the object functions do not count, so two specifiers that differ just in those are
// the same here.
bool CScriptObjectSpec::IsSameIdentity(const CScriptObjectSpec& o) const {
  return IsSameIdentityBytes(o) && m_Instance == o.m_Instance;
}

// EA values 31 to 199 belong to no side: two objects at 128 are neither on the same side nor on
// opposite ones.
bool CScriptObjectSpec::IsSameSide(const CScriptObjectSpec& other) const {
  return (m_EnemyAlly < 31 && other.m_EnemyAlly < 31) || (m_EnemyAlly >= 200 && other.m_EnemyAlly >= 200);
}

bool CScriptObjectSpec::IsOppositeSide(const CScriptObjectSpec& other) const {
  return (m_EnemyAlly < 31 && other.m_EnemyAlly >= 200) || (m_EnemyAlly >= 200 && other.m_EnemyAlly < 31);
}

void CScriptObjectSpec::GetEnemySpec(CScriptObjectSpec& out) const {
  // This reset comes before the EA is read, so out must not be the specifier the method is called
  // on.
  out = ANYONE;
  out.m_EnemyAlly = m_EnemyAlly >= 200 ? 30 : 200;
}

namespace {

bool EaMatches(uint8_t want, uint8_t have, bool flag253) {
  // With the flag, an EA of 253 fits just these wanted values. It changes the answer both ways: 30
  // now accepts 253, while 198 no longer does.
  if (flag253 && have == 253) {
    for (uint8_t ok : {0, 253, 126, 2, 30, 200, 31, 199})
      if (want == ok) return true;
    return false;
  }
  switch (want) {
    case 0:
    case 126: return true;
    case 30: return have <= 30 || want == have;
    case 200: return have >= 200;
    case 31: return have >= 31;
    case 199: return have <= 199;
    // Accepts both sides but not the middle: 20 and 220 fit, 100 does not.
    case 198: return have < 31 || have > 199 || want == have;
    default: return want == have;
  }
}

// Class ids each class group (and the three base classes that stand for a
// family) covers besides itself.
bool ClassMatches(uint8_t want, uint8_t have) {
  if (want == 0 || want == have) return true;
  struct Group {
    uint8_t group;
    uint8_t members[8];
  };
  // Short rows are padded with 0, which the loop skips so that class 0 joins no group. Membership
  // runs one way: a wanted 1 accepts 19, but a wanted 19 does not accept 1.
  static constexpr Group kGroups[] = {
      {202, {1, 7, 10, 13, 14, 17, 19}}, {203, {2, 7, 8, 9, 10, 16, 17, 20}}, {204, {3, 8, 14, 15, 17, 18}},
      {205, {4, 9, 10, 13, 15}},         {206, {5}},                          {207, {6}},
      {208, {11, 16, 21}},               {209, {12, 18}},                     {1, {19}},
      {2, {20}},                         {11, {21}},
  };
  for (const Group& g : kGroups)
    if (g.group == want)
      for (uint8_t m : g.members)
        if (m != 0 && m == have) return true;
  return false;
}

bool AlignmentMatches(uint8_t want, uint8_t have) {
  if (want == 0 || want == have) return true;
  // An alignment holds one part in each half of the byte. For 0x21, a wanted 1 fits the low half
  // and 0x20 the high half, while 0x22 fits neither way.
  if (want >= 1 && want <= 3) return want == (have & 0x0F);
  if (want == 0x10 || want == 0x20 || want == 0x30) return want == (have & 0xF0);
  return false;
}

}  // namespace

bool CScriptObjectSpec::Match(const CScriptObjectSpec& p, int32_t flag1, int32_t flag2, int32_t flag3) const {
  // Tested first because NOONE's bytes would otherwise pass an ANYONE pattern; it fits just
  // another NOONE.
  if (IsSameIdentity(NOONE)) return IsSameIdentity(p);
  const bool areaObject = IsSameIdentityBytes(AREA_OBJECT);
  // The comparison ignores names, so a pattern with nothing but a name also counts as ANYONE here
  // and is refused without flag1.
  if (areaObject && !flag1 && p.IsSameIdentity(ANYONE)) return false;
  if (areaObject && flag2) return false;
  auto any = [](uint8_t want, uint8_t have) { return want == 0 || want == have; };
  if (!EaMatches(p.m_EnemyAlly, m_EnemyAlly, flag3 != 0)) return false;
  if (!any(p.m_General, m_General) || !any(p.m_Race, m_Race)) return false;
  if (!ClassMatches(p.m_Class, m_Class)) return false;
  if (!any(p.m_Specifics, m_Specifics) || !any(p.m_Gender, m_Gender)) return false;
  if (!AlignmentMatches(p.m_Alignment, m_Alignment)) return false;
  if (p.m_name.IsEmpty()) return true;
  return vortan::NormalizeScriptName(p.m_name.GetString()) == vortan::NormalizeScriptName(m_name.GetString());
}
