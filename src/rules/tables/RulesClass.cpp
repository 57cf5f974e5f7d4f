// Class keys, kit keys, class texts and names, class ability tables and alignments.
#include <cstdlib>
#include <cstring>

#include "framework/resources/TableResources.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/RulesText.h"
#include "rules/tables/detail/RulesLocal.h"

namespace {

// Turns a class byte and a kit word into row keys, display texts and ability tables, and an
// alignment byte into its key, texts and permission. A kit word takes one of two forms: a built-in
// bit value found in a fixed list, or 0x4000 combined with an index into the KitList table. Key
// and ability lookups try the kit list first, accept its row only if the row names the same class,
// and otherwise fall back to the class itself. Class names also depend on the creature's own name
// texts, race and tables, and the lookup publishes text tokens on the way. The keys built here
// address rows and columns in many other rule tables.
constexpr uint32_t kKitListBit = 0x4000;
// The same number as kKitListBit: the list bit alone carries index 0, which KitListIndex rejects,
// so 0x4000 means no kit at all.
constexpr uint32_t kNoKit = 16384;

// Indexed directly by class byte, so the order is fixed. Slot 0 is unused, and the 22 entries
// match the range check 1 to 21 in GetClassString.
const char* const kClassKeys[22] = {
    "",        "MAGE",         "FIGHTER",      "CLERIC",       "THIEF",          "BARD",
    "PALADIN", "FIGHTER_MAGE", "FIGHTER_CLERIC", "FIGHTER_THIEF", "FIGHTER_MAGE_THIEF", "DRUID",
    "RANGER",  "MAGE_THIEF",   "CLERIC_MAGE",  "CLERIC_THIEF", "FIGHTER_DRUID",  "FIGHTER_MAGE_CLERIC",
    "CLERIC_RANGER", "SORCERER", "MONK", "SHAMAN"};

struct KitKey {
  uint8_t cls;
  // Compared with the whole kit word for equality, not tested as a mask, so a word with any
  // further bit set matches no entry.
  uint32_t bit;
  const char* key;
  const char* abilities;
};

// Each built-in kit bit with its class, row key and class ability table.
constexpr KitKey kKits[] = {
    {1, 0x40, "ABJURER", "CLABMA02"},         {1, 0x80, "CONJURER", "CLABMA06"},
    {1, 0x100, "DIVINER", "CLABMA05"},        {1, 0x200, "ENCHANTER", "CLABMA09"},
    {1, 0x400, "ILLUSIONIST", "CLABMA08"},    {1, 0x800, "INVOKER", "CLABMA07"},
    {1, 0x1000, "NECROMANCER", "CLABMA03"},   {1, 0x2000, "TRANSMUTER", "CLABMA04"},
    {1, 0x80000000, "WILDMAGE", "CLABMA01"},  {2, 0x1, "BERSERKER", "CLABFI02"},
    {2, 0x2, "WIZARD_SLAYER", "CLABFI03"},    {2, 0x4, "KENSAI", "CLABFI04"},
    {2, 0x40000000, "BARBARIAN", "CLABFI05"}, {3, 0x1000000, "KORVEN", "CLABPR02"},
    {3, 0x2000000, "AUBRIN", "CLABPR03"},     {3, 0x4000000, "SELOVAR", "CLABPR04"},
    {4, 0x40000, "ASSASIN", "CLABTH02"},      {4, 0x80000, "BOUNTY_HUNTER", "CLABTH03"},
    {4, 0x100000, "SWASHBUCKLER", "CLABTH04"}, {5, 0x200000, "BLADE", "CLABBA02"},
    {5, 0x400000, "JESTER", "CLABBA03"},      {5, 0x800000, "SKALD", "CLABBA04"},
    {6, 0x8, "CAVALIER", "CLABPA02"},         {6, 0x10, "INQUISITOR", "CLABPA03"},
    {6, 0x20, "UNDEAD_HUNTER", "CLABPA04"},   {11, 0x8000000, "TOTEMIC_DRUID", "CLABDR02"},
    {11, 0x10000000, "SHAPESHIFTER", "CLABDR03"}, {11, 0x20000000, "BEAST_FRIEND", "CLABDR04"},
    {12, 0x8000, "FERALAN", "CLABRN02"},      {12, 0x10000, "STALKER", "CLABRN03"},
    {12, 0x20000, "BEASTMASTER", "CLABRN04"},
};

// The class ability table of a class without a kit (null: none).
const char* BaseAbilityTable(uint8_t cls) {
  switch (cls) {
    // Classes 1 and 19 share one table. Multi-classes such as 7 have none and reach the default.
    case 1:
    case 19: return "CLABMA01";
    case 2: return "CLABFI01";
    case 3: return "CLABPR01";
    case 4: return "CLABTH01";
    case 5: return "CLABBA01";
    case 6: return "CLABPA01";
    case 11: return "CLABDR01";
    case 12: return "CLABRN01";
    case 20: return "CLABMO01";
    case 21: return "CLABSH01";
    default: return nullptr;
  }
}

// Linear, case-sensitive search over the table names. RuleTable::Count is the answer for an
// unknown name, so callers must test for it before using the result.
RuleTable TableByName(const char* name) {
  for (int i = 0; i < CGameRules::kTableCount; ++i)
    if (std::strcmp(CGameRules::TableName(RuleTable(i)), name) == 0) return RuleTable(i);
  return RuleTable::Count;
}

// Splits a kit-list word: 0x4024 gives index 36 and true. The index is written even when the
// answer is false, so it means something only on true.
bool KitListIndex(uint32_t kit, uint32_t& index) {
  index = kit & ~kKitListBit;
  return (kit & kKitListBit) && index != 0;
}

struct AlignmentRow {
  // High nibble 1 to 3 for the L, N, C half of the key, low nibble 1 to 3 for the G, N, E half:
  // 0x13 is L_E.
  uint8_t code;
  const char* key;
  uint32_t name;
  uint32_t help;
};
constexpr AlignmentRow kAlignments[] = {
    {0x11, "L_G", 0xF0043A, 0xF001A2}, {0x12, "L_N", 0xF0043B, 0xF001A3}, {0x13, "L_E", 0xF00439, 0xF001A1},
    {0x21, "N_G", 0xF0045F, 0xF001B6}, {0x22, "N_N", 0xF004C7, 0xF001E2}, {0x23, "N_E", 0xF0045E, 0xF001B5},
    {0x31, "C_G", 0xF00387, 0xF00126}, {0x32, "C_N", 0xF00388, 0xF00127}, {0x33, "C_E", 0xF00386, 0xF00125},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a code outside
// the nine rows.
const AlignmentRow* FindAlignment(uint8_t code) {
  for (const AlignmentRow& a : kAlignments)
    if (a.code == code) return &a;
  return nullptr;
}

}  // namespace

// The key is the kit's own when the kit belongs to the class, else the plain class key. Class 0 or
// one above 21 gives an empty string unless a kit-list row claims it.
CString CGameRules::GetClassString(uint8_t cls, uint32_t kit) const {
  uint32_t index = 0;
  if (KitListIndex(kit, index)) {
    const C2DATable& kits = Table(RuleTable::KitList);
    int32_t row = vortan::rules::Row(index);
    if (uint32_t(vortan::RuleInt(kits.GetAt(CPoint(7, row)))) == cls) return kits.GetAt(CPoint(0, row));
    // A listed kit of another class is reduced to no kit. This value matches no built-in entry, so
    // the search below ends at the class key.
    kit = kKitListBit;
  }
  if (cls < 1 || cls > 21) return CString();
  for (const KitKey& k : kKits)
    if (k.cls == cls && k.bit == kit) return CString(k.key);
  return CString(kClassKeys[cls]);
}

// Finds the first kit-list row whose column 8, read as hexadecimal, equals the ID and answers the
// class in column 7. 0 means no row matched.
uint32_t CGameRules::GetKitClass(uint32_t kitId) const {
  const C2DATable& kits = Table(RuleTable::KitList);
  for (int y = 0; y < kits.m_nSizeY; ++y)
    if (vortan::RuleHex(kits.GetAt(CPoint(8, y))) == kitId) return uint32_t(vortan::RuleInt(kits.GetAt(CPoint(7, y))));
  return 0;
}

// Shared search behind the class text getters. The first row that agrees on class, kit and flag
// state wins, and -1 means none does. The table stores plain numbers, so kit 0 becomes 16384 and a
// list word loses its marker bit: 0x4024 is looked up as 36.
int32_t CGameRules::ClassTextSearch(uint8_t cls, uint32_t kit, uint32_t flags, int column) const {
  if (kit == 0)
    kit = kNoKit;
  else if (kit != kNoKit)
    kit &= ~kKitListBit;
  const C2DATable& t = Table(RuleTable::CLASTEXT);
  // Either of the two bits is enough. Column 6 must then be nonzero, and with neither bit set it
  // must be zero, so the two sorts of row never stand in for each other.
  bool flagged = (flags & 0x600) != 0;
  for (int y = 0; y < t.m_nSizeY; ++y) {
    if (vortan::RuleInt(t.GetAt(CPoint(0, y))) != cls) continue;
    // Parsed as unsigned because the highest kit bit, 0x80000000, is 2147483648 and exceeds a
    // signed 32-bit number.
    if (uint32_t(std::strtoul(t.GetAt(CPoint(1, y)).GetString(), nullptr, 10)) != kit) continue;
    if ((vortan::RuleInt(t.GetAt(CPoint(6, y))) != 0) != flagged) continue;
    return vortan::RuleInt(t.GetAt(CPoint(column, y)));
  }
  return -1;
}

// Retries without the kit but with the same flags. A matching row whose cell itself holds -1 also
// triggers the retry.
int32_t CGameRules::ClassTextWithFallback(uint8_t cls, uint32_t kit, uint32_t flags, int column) const {
  int32_t found = ClassTextSearch(cls, kit, flags, column);
  return found != -1 ? found : ClassTextSearch(cls, kNoKit, flags, column);
}

int32_t CGameRules::GetClassTextColumn2(uint8_t cls, uint32_t kit, uint32_t flags) const {
  return ClassTextSearch(cls, kit, flags, 2);
}
int32_t CGameRules::GetClassTextColumn3(uint8_t cls, uint32_t kit, uint32_t flags) const {
  return ClassTextSearch(cls, kit, flags, 3);
}
int32_t CGameRules::GetClassTextColumn4(uint8_t cls, uint32_t kit, uint32_t flags) const {
  return ClassTextSearch(cls, kit, flags, 4);
}
int32_t CGameRules::GetClassTextColumn5(uint8_t cls, uint32_t kit, uint32_t flags) const {
  return ClassTextWithFallback(cls, kit, flags, 5);
}
int32_t CGameRules::GetClassTextColumn7(uint8_t cls, uint32_t kit, uint32_t flags) const {
  return ClassTextWithFallback(cls, kit, flags, 7);
}
int32_t CGameRules::GetClassTextColumn8(uint8_t cls, uint32_t kit, uint32_t flags) const {
  // Older class-text tables have no column 8; two classes had engine texts for it.
  if (Table(RuleTable::CLASTEXT).m_nSizeX < 10) return cls == 6 ? 0xF00090 : cls == 12 ? 0xF00091 : -1;
  return ClassTextWithFallback(cls, kit, flags, 8);
}

// Writes the text to name and returns the kit that text stands for, which may differ from the one
// passed in. The mixed variant reads column 4, the other column 2, each with its own default
// texts.
uint32_t CGameRules::ClassName(uint8_t cls, uint32_t kit, uint32_t flags, CString& name, const CGameSprite* creature,
                               bool mixed) const {
  const int textColumn = mixed ? 4 : 2;
  const uint32_t noFighterType = mixed ? 0xF00461 : 0xF002CB;
  const uint32_t anySchool = mixed ? 0xF00428 : 0xF0028F;
  const C2DATable& clastext = Table(RuleTable::CLASTEXT);

  if (creature) {
    uint8_t first = 0, second = 0;
    vortan::rules::IdentityOf(*creature).GetClassPair(first, second);
    const vortan::CreatureRuleReader& reader = vortan::GetCreatureRuleReader();
    const CCreatureStats* live = reader.LiveStats(*creature);
    // A name carried by the live statistics takes precedence, except when a dual-classed creature
    // is asked about its second class. A class limit of 0 lets the name serve any class. This path
    // returns early and sets no tokens.
    if (!(reader.IsDualClassed(*creature) && second == cls) && live) {
      const vortan::CreatureRuleReader::OwnClassNames names = reader.ClassNames(*live);
      int32_t own = mixed ? names.mixed : names.lower;
      uint8_t limit = mixed ? names.mixedClass : names.lowerClass;
      if (own != -1 && (limit == 0 || limit == cls)) {
        name = vortan::RulesText(uint32_t(own));
        return vortan::rules::KitOf(*creature);
      }
    }
  }

  CString fighterType;
  CString remembered;
  if (!creature) {
    fighterType = vortan::RulesText(noFighterType);
  } else {
    uint8_t race = vortan::rules::IdentityOf(*creature).m_Race;
    const CString raceKey = GetRaceString(race);
    C2DATable kitTable;
    vortan::Load2DA(kitTable, CResRef(Table(RuleTable::KitTable).GetAt(raceKey, vortan::RulesText(0xF00253))));
    int32_t fighterNumber = 0;
    if (kitTable.m_nSizeY > 0 && !(kitTable.GetAt(CPoint(0, 0)) == "0"))
      fighterNumber = vortan::RuleInt(kitTable.GetAt(CPoint(0, 0)));

    const C2DATable& schools = Table(RuleTable::MGSRCREQ);
    remembered = schools.GetAt(CPoint(race, 0));
    // A "1" in row 0 of the race's column leaves the school open. Otherwise the first later row
    // with "1" fixes it, and remembered becomes that row's column 0 entry. If no row has "1",
    // remembered keeps the last cell read, normally "0", which selects the general school text
    // below.
    if (!(remembered == "1")) {
      for (int y = 1; y < schools.m_nSizeY; ++y) {
        remembered = schools.GetAt(CPoint(race, y));
        if (remembered == "1") {
          remembered = schools.GetAt(CPoint(0, y));
          // Only the lower variant replaces the kit, so the school found here also steers the
          // final text search and the returned value.
          if (!mixed) kit = vortan::RuleAnyBase(schools.m_pNamesY[size_t(y)]);
          break;
        }
      }
    }
    fighterType = vortan::RulesText(noFighterType);
    if (fighterNumber != 0)
      for (int y = 0; y < clastext.m_nSizeY; ++y)
        if (vortan::RuleInt(clastext.GetAt(CPoint(1, y))) == fighterNumber) {
          fighterType = vortan::RulesText(uint32_t(vortan::RuleInt(clastext.GetAt(CPoint(textColumn, y)))));
          break;
        }
  }
  // Set before the class text is fetched at the end, so that a text using the token finds the
  // value for this creature.
  vortan::SetRulesToken("FIGHTERTYPE", fighterType);

  CString school;
  // With the school left open, a real kit is named through the texts of class 1, whatever class
  // was asked for.
  if (remembered == "1" && kit != 0 && kit != kNoKit) {
    school = vortan::RulesText(uint32_t(ClassTextSearch(1, kit, 0, textColumn)));
    vortan::SetRulesToken("MAGESCHOOL", school);
  }
  // Without a creature, with an open school that gave no text, or with "0", the general text is
  // used. Otherwise remembered serves as a row name in the class text table.
  if (!creature || (remembered == "1" && school.IsEmpty()) || remembered == "0")
    school = vortan::RulesText(anySchool);
  else if (school.IsEmpty())
    school = vortan::RulesText(uint32_t(vortan::RuleInt(clastext.GetAt(CString(mixed ? "MIXED" : "LOWER"), remembered))));
  vortan::SetRulesToken("MAGESCHOOL", school);

  int32_t text = ClassTextSearch(cls, kit, flags, textColumn);
  // This fallback drops the flags as well as the kit, unlike ClassTextWithFallback, so a flagged
  // request can end at the ordinary class text.
  if (text == -1) text = ClassTextSearch(cls, kNoKit, 0, textColumn);
  name = vortan::RulesText(uint32_t(text));
  return kit;
}

uint32_t CGameRules::GetClassNameLower(uint8_t cls, uint32_t kit, uint32_t flags, CString& name,
                                       const CGameSprite* creature) const {
  return ClassName(cls, kit, flags, name, creature, false);
}

void CGameRules::GetClassNameMixed(uint8_t cls, uint32_t kit, uint32_t flags, CString& name,
                                   const CGameSprite* creature) const {
  ClassName(cls, kit, flags, name, creature, true);
}

// Null means the class or kit has no ability table. The pointer refers to a table held elsewhere,
// so callers must not free it.
const C2DATable* CGameRules::GetClassAbilityTable(uint8_t cls, uint32_t kit) const {
  uint32_t index = 0;
  bool listed = KitListIndex(kit, index);
  if (listed) {
    int32_t row = vortan::rules::Row(index);
    if (uint32_t(vortan::RuleInt(Table(RuleTable::KitList).GetAt(CPoint(7, row)))) == cls)
      return GetKitAbilityTable(int(index) - 1);  // rows beyond the 256 slots have no table
    // The row names another class, so the kit is dropped; listed stays true for the class 20 case
    // below.
    kit = kNoKit;
  }
  const char* name = BaseAbilityTable(cls);
  // Leaves before the built-in kits are tried, so a multi-class gets a table only through a
  // kit-list row of its own class.
  if (!name) return nullptr;
  // Reached only when the kit-list row did not name class 20: 0x4024 (index 36) gives CLABMO02 and
  // 0x4025 gives CLABMO03.
  if (cls == 20 && listed) name = index == 36 ? "CLABMO02" : index == 37 ? "CLABMO03" : name;
  for (const KitKey& k : kKits)
    if (k.cls == cls && k.bit == kit) name = k.abilities;
  RuleTable table = TableByName(name);
  return table == RuleTable::Count ? nullptr : &Table(table);
}

CString CGameRules::GetAlignmentString(uint8_t alignment) {
  const AlignmentRow* a = FindAlignment(alignment);
  return a ? CString(a->key) : CString();
}

int32_t CGameRules::GetAlignmentNameStrref(uint8_t alignment) {
  const AlignmentRow* a = FindAlignment(alignment);
  return a ? int32_t(a->name) : -1;
}

void CGameRules::GetAlignmentName(uint8_t alignment, CString& name) {
  name = vortan::RulesText(uint32_t(GetAlignmentNameStrref(alignment)));
}

int32_t CGameRules::GetAlignmentDescriptionStrref(uint8_t alignment) {
  const AlignmentRow* a = FindAlignment(alignment);
  return a ? int32_t(a->help) : -1;
}

// Mask bits forbid rather than permit. With mask 0x12, 0x13 is refused because its low nibble is
// 3, while 0x22 passes because neither of its bits is set.
bool CGameRules::IsAlignmentAllowedByMask(uint32_t mask, uint8_t alignment) {
  const uint8_t lawChaos = alignment >> 4, goodEvil = alignment & 0xF;
  // An unknown alignment code is allowed whatever the mask says.
  if (!FindAlignment(alignment)) return true;
  if ((mask & 0x4) && goodEvil == 1) return false;
  if ((mask & 0x8) && goodEvil == 2) return false;
  if ((mask & 0x2) && goodEvil == 3) return false;
  if ((mask & 0x10) && lawChaos == 1) return false;
  if ((mask & 0x20) && lawChaos == 2) return false;
  if ((mask & 0x1) && lawChaos == 3) return false;
  return true;
}

// Returns the table cell as a number, in the column of the alignment key and the row of the class
// or kit key.
int32_t CGameRules::IsAlignmentAllowed(uint8_t cls, uint8_t alignment, uint32_t kit) const {
  return vortan::RuleInt(Table(RuleTable::Alignmnt).GetAt(GetAlignmentString(alignment), GetClassString(cls, kit)));
}

// Keeps the low byte of the cell and reads it as signed, so -5 survives unchanged.
int8_t CGameRules::GetStartingReputation(uint8_t alignment) const {
  return int8_t(uint8_t(vortan::RuleInt(Table(RuleTable::repstart).GetAt(CString("VALUE"), GetAlignmentString(alignment)))));
}

// The parameter holds 16 bits, so a higher kit bit such as 0x80000000 is cut to 0 and gives 0. The
// value 0x4000, no kit, answers 9.
int8_t CGameRules::GetSpecialistSchool(uint16_t kit) {
  switch (kit) {
    case 0x40: return 1;
    case 0x80: return 2;
    case 0x100: return 3;
    case 0x200: return 4;
    case 0x400: return 5;
    case 0x800: return 6;
    case 0x1000: return 7;
    case 0x2000: return 8;
    case 0x4000: return 9;
    default: return 0;
  }
}
