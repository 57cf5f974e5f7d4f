// The class pair and class membership of an identity specifier.
#include "ai/ScriptObjectSpec.h"

namespace vortan {

namespace {
// Answers which classes an identity counts as, from its class byte and, for a dual-classed
// creature, from marks and levels. GetClassPair picks the new and former class through the
// installed lookup, and IsClass builds on it, falling back to ClassComponents when no dual class
// is found. The lookup pointer is shared by all specifiers.
const IdentityCreatureLookup* g_lookup = nullptr;
}  // namespace

const IdentityCreatureLookup& GetIdentityCreatureLookup() {
  static const IdentityCreatureLookup null;
  return g_lookup != nullptr ? *g_lookup : null;
}

// Just the pointer is stored, so the lookup must outlive its time in place. The answer can be
// null, and passing it back restores the earlier state.
const IdentityCreatureLookup* SetIdentityCreatureLookup(const IdentityCreatureLookup* lookup) {
  const IdentityCreatureLookup* before = g_lookup;
  g_lookup = lookup;
  return before;
}

// Class 10 fills out with 2, 1, 4 and answers 3; class 5 sets just out[0] and answers 1. Callers
// must read no further than the count.
int ClassComponents(uint8_t cls, uint8_t (&out)[3]) {
  struct Split {
    uint8_t cls, n, parts[3];
  };
  static constexpr Split kSplits[] = {
      {7, 2, {2, 1, 0}},  {8, 2, {2, 3, 0}},  {9, 2, {2, 4, 0}},   {10, 3, {2, 1, 4}}, {13, 2, {1, 4, 0}},
      {14, 2, {3, 1, 0}}, {15, 2, {3, 4, 0}}, {16, 2, {2, 11, 0}}, {17, 3, {2, 1, 3}}, {18, 2, {3, 12, 0}},
  };
  for (const Split& s : kSplits)
    if (s.cls == cls) {
      for (int i = 0; i < 3; ++i) out[i] = s.parts[i];
      return s.n;
    }
  if (cls >= 1 && cls <= 21) {
    out[0] = cls;
    return 1;
  }
  return 0;
}

}  // namespace vortan

namespace {

// For each two-class combination, the former-class marks tried in order:
// the first mark set decides (first = the class taken up, second = the
// class left).
struct DualRow {
  uint8_t cls;
  uint32_t bit;
  uint8_t first, second;
};
// Row order decides when several marks are set: class 7 with marks 0x18 takes the 0x8 row and
// gives 1, 2. Classes 10 and 17 have three parts and no row.
constexpr DualRow kDualRows[] = {
    {7, 0x8, 1, 2},    {7, 0x10, 2, 1},    {8, 0x8, 3, 2},    {8, 0x20, 2, 3},   {9, 0x8, 4, 2},
    {9, 0x40, 2, 4},   {13, 0x10, 4, 1},   {13, 0x40, 1, 4},  {14, 0x20, 1, 3},  {14, 0x10, 3, 1},
    {15, 0x20, 4, 3},  {15, 0x40, 3, 4},   {16, 0x8, 11, 2},  {16, 0x80, 2, 11}, {18, 0x20, 12, 3},
    {18, 0x100, 3, 12},
};

}  // namespace

void CScriptObjectSpec::GetClassPair(uint8_t& first, uint8_t& second) const {
  first = second = m_Class;
  if (m_Instance == -1 || m_Class < 7 || m_Class > 18) return;
  uint32_t marks = 0;
  if (!vortan::GetIdentityCreatureLookup().FormerClassMarks(m_Instance, marks)) return;
  for (const DualRow& row : kDualRows)
    if (row.cls == m_Class && (marks & row.bit)) {
      first = row.first;
      second = row.second;
      return;
    }
}

bool CScriptObjectSpec::IsClass(uint8_t classId, int32_t /*dual*/) const {
  uint8_t a = 0, b = 0;
  GetClassPair(a, b);
  // No row names its own combination as first, so a difference here means a dual class was found.
  if (a != m_Class) {
    const vortan::IdentityCreatureLookup& lookup = vortan::GetIdentityCreatureLookup();
    int32_t levelA = 0, levelB = 0;
    if (!lookup.ClassLevel(m_Instance, m_Class, a, levelA)) return false;
    if (classId == a) return true;
    // The former class counts only once the new one is strictly higher: levels 6 and 5 pass, 5 and
    // 5 do not.
    return classId == b && lookup.ClassLevel(m_Instance, m_Class, b, levelB) && levelA > levelB;
  }
  uint8_t parts[3];
  // A combination is not among its own parts: for class byte 7 the classes 2 and 1 answer true,
  // but 7 answers false.
  const int n = vortan::ClassComponents(m_Class, parts);
  for (int i = 0; i < n; ++i)
    if (parts[i] == classId) return true;
  return false;
}
