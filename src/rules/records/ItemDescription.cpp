// The usability paragraph of an item's description: who cannot, or who can, use it.
#include "rules/records/CItemInstance.h"
#include "rules/records/ItemSeams.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesText.h"

namespace {

// Builds two competing lists from the item's usability and kit masks, one of who is excluded and
// one of who is permitted, and shows the one that reads better. A set bit in either mask means
// exclusion. BuildDescription first handles items with a use flag in the rules, then fills the
// lists in the fixed order of the tables below, adds lines from the item's usability effects and
// finally picks one heading. The table orders are therefore the order of the printed lines.
constexpr uint32_t kHeadingExcluded = 0xF004CA;
constexpr uint32_t kHeadingPermitted = 0xF004CC;
constexpr uint32_t kNobody = 0xF0050A;

// Class names used alone and inside the multi-class combinations.
constexpr uint32_t kC7 = 0xF0038D, kC11 = 0xF00461, kC18 = 0xF0050B, kC21 = 0xF0047E, kC22 = 0xF004BF,
                   kC30 = 0xF003C7;

CString T(uint32_t strref) { return vortan::RulesText(strref); }
bool Bit(uint32_t mask, int bit) { return (mask >> bit) & 1u; }
// Puts the line break before the text, so a finished list can be appended straight to a heading.
void Line(CString& list, const CString& text) { list += "\n" + text; }

// The nine alignments, each a law-chaos bit and a good-evil bit.
struct Alignment {
  // Both values are bit numbers in the usability mask: 0, 4 or 5 for the first and 1 to 3 for the
  // second. An alignment is usable only if both of its bits are clear.
  int lawChaos, goodEvil;
  uint32_t strref;
};
constexpr Alignment kAlignments[] = {{0, 2, 0xF00387}, {0, 1, 0xF00386}, {0, 3, 0xF00388},
                                     {5, 1, 0xF0045E}, {5, 3, 0xF004C7}, {4, 1, 0xF00439},
                                     {5, 2, 0xF0045F}, {4, 2, 0xF0043A}, {4, 3, 0xF0043B}};
CString AlignmentLine(int lawChaos, int goodEvil) {
  for (const Alignment& a : kAlignments)
    if (a.lawChaos == lawChaos && a.goodEvil == goodEvil) return T(a.strref);
  // The table holds all nine pairs, so this is reached only for a pair outside those ranges.
  return CString();
}

struct ClassLine {
  int bit;
  uint32_t strref;
};
// 30 appears twice: its two lines stand apart in the lists.
constexpr ClassLine kExcludedClasses[] = {{6, 0xF00343}, {7, kC7},       {30, kC30},       {11, kC11},
                                          {18, kC18},    {29, 0xF00459}, {20, 0xF0046D},   {21, kC21},
                                          {30, 0xF0052E}, {22, kC22}};
// Class 18 is left out because its line depends on the kit mark and is added separately.
constexpr ClassLine kPermittedClasses[] = {{6, 0xF00343}, {7, kC7},       {30, kC30},     {11, kC11},
                                           {29, 0xF00459}, {20, 0xF0046D}, {21, kC21},     {30, 0xF0052E},
                                           {22, kC22}};
constexpr ClassLine kRaces[] = {{24, 0xF003C9}, {23, 0xF003CA}, {28, 0xF003F2}, {31, 0xF003F7},
                                {25, 0xF003F8}, {26, 0xF003F6}, {27, 0xF00400}};
constexpr uint32_t kRaceBits = 0x9F800000u;  // bits 23..28 and 31

// A combination: its bit and its class bits with their names (0 ends).
struct Combination {
  // Unused class places hold -1, and loops stop at the first negative entry.
  int bit;
  int classes[3];
};
// The order is relied on by position: the first nine rows pair with the permitted array in
// BuildDescription, and row 9 is used there by index.
constexpr Combination kCombinations[] = {{8, {7, 18, -1}},  {9, {7, 22, -1}},  {10, {7, 21, -1}},
                                         {12, {11, 30, -1}}, {13, {11, 18, -1}}, {14, {11, 7, -1}},
                                         {15, {11, 18, 7}},  {16, {11, 18, 22}}, {17, {11, 22, -1}},
                                         {19, {18, 22, -1}}};
uint32_t ClassName(int bit) {
  switch (bit) {
    case 7: return kC7;
    case 11: return kC11;
    case 18: return kC18;
    case 21: return kC21;
    case 22: return kC22;
    // Class 30 is the one remaining class in the combinations, so the default stands for it. A new
    // class needs its own case.
    default: return kC30;
  }
}
// The combination's line; `c18` replaces the name of class 18 when given.
CString CombinationLine(const Combination& c, const CString* c18) {
  CString text;
  for (int k = 0; k < 3 && c.classes[k] >= 0; ++k) {
    // The row for bit 15 gives the names of classes 11, 18 and 7 joined by " / ".
    if (k) text += " / ";
    text += (c.classes[k] == 18 && c18) ? *c18 : T(ClassName(c.classes[k]));
  }
  return text;
}

// Kits: the kit bit, the class bit of the mask it belongs to (-1 for none)
// and its line, in the order of the lists.
struct Kit {
  // Tested against the kit mask, whereas classBit refers to the usability mask.
  uint32_t mask;
  int classBit;
  uint32_t strref;
};
constexpr Kit kKits[] = {
    {0x4000, 18, 0xF00428},     {0x1, 11, 0xF00419},        {0x2, 11, 0xF00434},        {0x4, 11, 0xF00423},
    {0x8, 20, 0xF0041C},        {0x10, 20, 0xF00421},       {0x20, 20, 0xF00432},       {0x40, 18, 0xF00424},
    {0x80, 18, 0xF00425},       {0x100, 18, 0xF00426},      {0x200, 18, 0xF00427},      {0x400, 18, 0xF00429},
    {0x800, 18, 0xF0042A},      {0x1000, 18, 0xF0042B},     {0x2000, 18, 0xF0042C},     {0x8000, 21, 0xF0041D},
    {0x10000, 21, 0xF0042F},    {0x20000, 21, 0xF00418},    {0x40000, 22, 0xF00416},    {0x80000, 22, 0xF0041B},
    {0x100000, 22, 0xF00430},   {0x200000, 6, 0xF0041A},    {0x400000, 6, 0xF00422},    {0x800000, 6, 0xF0042E},
    {0x1000000, 7, 0xF00420},   {0x2000000, 7, 0xF0041E},   {0x4000000, 7, 0xF0041F},   {0x8000000, 30, 0xF00431},
    {0x10000000, 30, 0xF0042D}, {0x20000000, 30, 0xF00417}, {0x40000000, -1, 0xF00342}, {0x80000000, 18, 0xF00433},
};
// This bit is a mark as well as a kit row. It has a line in the excluded list but is skipped in
// the permitted one.
constexpr uint32_t kSpecialKitMark = 0x4000;

// The name of class 18 in the permission list's combinations: with the
// kit mark, the first of its kits that the item leaves usable.
CString Class18KitName(uint32_t kits) {
  // With kits 0x4040 the mark is set and 0x40 is excluded, so the next class 18 row, 0x80,
  // supplies the name. If every such kit is excluded, the plain class name is used.
  if (kits & kSpecialKitMark)
    for (const Kit& k : kKits)
      if (k.classBit == 18 && k.mask != kSpecialKitMark && !(kits & k.mask)) return T(k.strref);
  return T(kC18);
}

// Kits of an excluded class get no line in either list, since the class line already covers them.
bool KitClassClear(const Kit& k, uint32_t mask) { return k.classBit < 0 || !Bit(mask, k.classBit); }

// Expands the six alignment bits into lines without naming a pair twice. With bits 2 and 4 set,
// the first loop adds (0,2), (5,2) and (4,2); the second skips (4,2) and adds (4,1) and (4,3),
// five lines in all.
void ExcludedAlignments(uint32_t m, CString& x) {
  auto add = [&](int lc, int ge) { Line(x, AlignmentLine(lc, ge)); };
  if (Bit(m, 0)) add(0, 2), add(0, 1), add(0, 3);
  for (int ge = 1; ge <= 3; ++ge) {
    if (!Bit(m, ge)) continue;
    if (!Bit(m, 0)) add(0, ge);
    add(5, ge);
    add(4, ge);
  }
  for (int lc : {4, 5}) {
    if (!Bit(m, lc)) continue;
    if (!Bit(m, 2)) add(lc, 2);
    if (!Bit(m, 1)) add(lc, 1);
    if (!Bit(m, 3)) add(lc, 3);
  }
}

}  // namespace

void CItemInstance::BuildDescription(CString& text) {
  text.Empty();
  const uint32_t m = GetUsability(), k = GetKitUsability();
  const CGameRules* rules = vortan::GetActiveRules();
  // GetResRef is empty for an item with no bound resource, so the rules are then asked about an
  // empty row name.
  const CString row = GetResRef().ToString();
  const int32_t f = rules ? (rules->GetItemUseFlag(row) & 3) : 0;
  auto userText = [&]() { return rules ? rules->GetItemUseText(row) : CString(); };

  CString x, p, r;
  bool lists = true;
  if (f != 0) {
    // A flagged item with any restriction shows only the text from the rules. With both masks
    // empty it goes on without the lists, so that its usability effects can still speak, and the
    // rules text becomes the last resort.
    if (m != 0 || k != 0) {
      text = T(kHeadingPermitted) + "\n" + userText();
      return;
    }
    lists = false;
  }
  if (lists && m == 0xFFFFFFFFu) {
    text = T(kHeadingExcluded) + "\n" + T(kNobody);
    return;
  }
  if (lists && m != 0) {
    ExcludedAlignments(m, x);
    for (const ClassLine& c : kExcludedClasses)
      if (Bit(m, c.bit)) Line(x, T(c.strref));
    for (const Combination& c : kCombinations) {
      if (!Bit(m, c.bit)) continue;
      // A combination whose classes are all excluded needs no line of its own. With bits 7, 18 and
      // 8 set it is dropped; with bit 8 alone it is listed.
      bool implied = true;
      for (int j = 0; j < 3 && c.classes[j] >= 0; ++j) implied = implied && Bit(m, c.classes[j]);
      if (!implied) Line(x, CombinationLine(c, nullptr));
    }
    for (const ClassLine& c : kRaces)
      if (Bit(m, c.bit)) Line(x, T(c.strref));

    const CString c18 = Class18KitName(k);
    // Alignments are listed as permitted only if at least one is restricted; otherwise they would
    // be noise. Races follow the same rule further down.
    if (m & 0x3F)
      for (const Alignment& a : kAlignments)
        if (!Bit(m, a.lawChaos) && !Bit(m, a.goodEvil)) Line(p, T(a.strref));
    for (const ClassLine& c : kPermittedClasses)
      if (!Bit(m, c.bit)) Line(p, T(c.strref));
    auto ex = [&](int bit) { return Bit(m, bit); };
    // Matches kCombinations by position. Apart from the two constant entries, a usable combination
    // is worth a line only when one of its classes is excluded alone.
    const bool permitted[] = {true,                              // 8
                              ex(7) || ex(22),                   // 9
                              ex(7) || ex(21),                   // 10
                              ex(11) || ex(30),                  // 12
                              true,                              // 13
                              ex(11) || ex(7),                   // 14
                              ex(11) || ex(18) || ex(7),         // 15
                              ex(11) || ex(18) || ex(22),        // 16
                              ex(11) || ex(22)};                 // 17
    for (int i = 0; i < 9; ++i) {
      const Combination& c = kCombinations[i];
      if (Bit(m, c.bit) || !permitted[i]) continue;
      // Only bits 8 and 13 show the kit name here; the three-class rows with class 18 keep its
      // plain name.
      Line(p, CombinationLine(c, (c.bit == 8 || c.bit == 13) ? &c18 : nullptr));
    }
    // Under the kit mark the plain class line would promise too much, so the kit loop below names
    // the usable kits instead.
    if (!Bit(m, 18) && !(k & kSpecialKitMark)) Line(p, T(kC18));
    // Row 9 stays outside the loop so that its line comes after the one for class 18.
    if (!Bit(m, 19)) Line(p, CombinationLine(kCombinations[9], &c18));
    if (m & kRaceBits)
      for (const ClassLine& c : kRaces)
        if (!Bit(m, c.bit)) Line(p, T(c.strref));
  }
  // Runs even when the usability mask is 0, in which case no class hides its kits.
  if (lists && k != 0) {
    for (const Kit& kit : kKits)
      if ((k & kit.mask) && KitClassClear(kit, m)) Line(x, T(kit.strref));
    for (const Kit& kit : kKits)
      if (kit.mask != kSpecialKitMark && !(k & kit.mask) && KitClassClear(kit, m)) Line(p, T(kit.strref));
  }

  bool anyUsabilityEffect = !m_usabilityEffects.IsEmpty();
  for (POSITION pos = m_usabilityEffects.GetHeadPosition(); pos;) {
    const auto* e = static_cast<const CActiveEffect*>(m_usabilityEffects.GetNext(pos));
    const vortan::EffectFacts facts = vortan::GetItemEffectSeam().Facts(*e);
    // An effect without special text adds no line, but it still counts in anyUsabilityEffect and
    // so in the choice of heading.
    if (facts.special == 0) continue;
    // A power of 1 marks a permission and goes to its own list; other values join the exclusions.
    Line(facts.power == 1 ? r : x, T(facts.special));
  }

  // Lines in r win outright and the other lists are dropped. Otherwise the exclusions are shown if
  // they are shorter in characters than the permissions, say 40 against 300, or if the item has
  // usability effects. Equal lengths go to the permissions. An unrestricted item without a use
  // flag leaves the text empty.
  if (!r.IsEmpty())
    text = T(kHeadingPermitted) + r;
  else if ((!x.IsEmpty() && x.GetLength() < p.GetLength()) || anyUsabilityEffect)
    text = T(kHeadingExcluded) + x;
  else if (!p.IsEmpty())
    text = T(kHeadingPermitted) + p;
  else if (f != 0)
    text = T(kHeadingPermitted) + "\n" + userText();
}
