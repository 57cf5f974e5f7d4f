// Single-table look-ups: animation, colours, sounds, banter, races, texts, items, environment, fog and summoning.
#include <cstdlib>

#include "framework/resources/CResource.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/RulesText.h"
#include "rules/tables/detail/RulesLocal.h"

using vortan::RuleFloat;
using vortan::RuleInt;
using vortan::rules::Decimal;

namespace {

// The application's store-platform name: the column of the achievement table.
constexpr const char* kStorePlatformName = "STEAM";

// Column name shared by the look-ups whose table keeps its answer under this heading.
const CString kValue("VALUE");

}  // namespace

int32_t CGameRules::GetAnimationSpeed(uint16_t animationId, int32_t defaultSpeed) const {
  const C2DATable& t = Table(RuleTable::EXTSPEED);
  const CString& cell = t.GetAt(CString("SPEED"), Decimal(animationId));
  // The texts are compared, so a row that spells out the table's default value also yields the
  // caller's speed, just as an absent row does.
  return cell == t.m_default ? defaultSpeed : RuleInt(cell);
}

// Builds the id from fields that do not overlap: the class in the third hex digit from the right,
// the gender in the second and the race in the last. Gender 2, race 4 and class 2 give 0x6000 +
// 0x100 + 0x10 + 2 = 0x6112. Races and classes without a case contribute 0, so they share the id
// of the base figure.
int32_t CGameRules::GetCharacterAnimationId(const CScriptObjectSpec& identity) {
  int32_t gender = identity.m_Gender == 2 ? 0x10 : 0;
  int32_t race = 0;
  switch (identity.m_Race) {
    case 2:
    case 3:
    case 153: race = 1; break;
    case 4: race = 2; break;
    case 5: race = 3; break;
    case 6: race = 4; break;
    case 7: race = 5; break;
    default: break;
  }
  int32_t cls = 0;
  switch (identity.m_Class) {
    case 1:
    case 19: cls = 0x200; break;
    case 2: case 6: case 7: case 8: case 9: case 10: case 12: case 16: case 17: case 18: cls = 0x100; break;
    case 4: case 5: case 13: cls = 0x300; break;
    case 20: cls = 0x500; break;
    default: break;
  }
  return 0x6000 | cls | race | gender;
}

void CGameRules::GetDefaultColors(CGameSprite& creature) const {
  const CScriptObjectSpec& identity = vortan::rules::IdentityOf(creature);
  const CString classKey = GetClassString(identity.m_Class, vortan::rules::KitWordOf(creature));
  const CString raceKey = GetRaceString(identity.m_Race);
  // The position in this list is the colour index handed to SetColor, so reordering the entries
  // would swap a creature's colours. Skin and hair come from the race table, the rest from the
  // class table.
  static constexpr struct {
    const char* row;
    bool fromRace;
  } kColors[7] = {{"METAL", false}, {"MINOR_CLOTH", false}, {"MAIN_CLOTH", false}, {"SKIN", true},
                  {"LEATHER", false}, {"ARMOR", false},      {"HAIR", true}};
  for (int i = 0; i < 7; ++i) {
    const C2DATable& t = Table(kColors[i].fromRace ? RuleTable::RACECOLR : RuleTable::CLASCOLR);
    // The class or race is the column here and the colour name the row, the reverse of many class
    // look-ups in this file.
    vortan::GetCreatureRuleReader().SetColor(
        creature, i, uint8_t(RuleInt(t.GetAt(kColors[i].fromRace ? raceKey : classKey, CString(kColors[i].row)))));
  }
}

// Answers from the CHARSND table when the sound set has a column there. Otherwise it builds a
// resource name from the set's name and the CSOUND suffix, and returns 0 if such a sound exists or
// -1 if it does not.
int32_t CGameRules::GetCharSoundEntry(const CString& soundSet, int32_t index, uint8_t gender) const {
  CString column = soundSet;
  // "DEFAULT" is no column of its own: it stands for the set of the creature's gender, with gender
  // 2 as female and every other value as male.
  if (soundSet.CompareNoCase("DEFAULT") == 0) column = gender == 2 ? "FEMALE" : "MALE";
  const CString row = Decimal(index);
  const C2DATable& t = Table(RuleTable::CHARSND);
  CString foundColumn, foundRow;
  if (t.FindHeaders(column, foundColumn, foundRow, 1)) return RuleInt(t.GetAt(foundColumn, row));
  CString entry;
  // The returned flag is not needed here; the call also strips a leading "!" that must not end up
  // in the resource name.
  GetCSoundEntry(entry, uint8_t(index));
  entry.TrimLeft();
  entry.TrimRight();
  CString sound = column + entry;
  // A suffix cell of "*" leaves the star at the end of the built name, and such a name counts as
  // having no sound.
  if (dimmFindResource(CResRef(sound), 4, false) != nullptr && sound.GetAt(sound.GetLength() - 1) != '*') return 0;
  return -1;
}

// A leading "!" is a mark, not part of the entry: "!A" gives "A" and returns 1, while "A" stays as
// it is and returns 0.
int32_t CGameRules::GetCSoundEntry(CString& entry, uint8_t index) const {
  entry = Table(RuleTable::CSOUND).GetAt(CPoint(0, index));
  if (entry.GetAt(0) == '!') {
    entry = entry.Mid(1);
    return 1;
  }
  return 0;
}

namespace {

int32_t Banter(const C2DATable& t, const char* row, int32_t& current) {
  int32_t v = RuleInt(t.GetAt(kValue, CString(row)));
  // A cell of 0 or below sets nothing, so the current value applies. It is only read through the
  // reference, never changed.
  return v < 1 ? current : v;
}

}  // namespace

int32_t CGameRules::GetBanterFrequency() const {
  return Banter(Table(RuleTable::BANTTIMG), "FREQUENCY", vortan::GetRulesCurrentValues().banterFrequency);
}
int32_t CGameRules::GetBanterProbability() const {
  return Banter(Table(RuleTable::BANTTIMG), "PROBABILITY", vortan::GetRulesCurrentValues().banterProbability);
}
int32_t CGameRules::GetBanterReplayDelay() const {
  return Banter(Table(RuleTable::BANTTIMG), "REPLAYDELAY", vortan::GetRulesCurrentValues().banterReplayDelay);
}
int32_t CGameRules::GetBanterSpecialProbability() const {
  return Banter(Table(RuleTable::BANTTIMG), "SPECIALPROBABILITY",
                vortan::GetRulesCurrentValues().banterSpecialProbability);
}

int32_t CGameRules::GetAreaNodeValue(const CString& area) const {
  int32_t v = RuleInt(Table(RuleTable::AREANODE).GetAt(kValue, area));
  // Only 0 falls back to the current search limit; unlike the banter values, a negative cell is
  // returned as it stands.
  return v == 0 ? vortan::GetRulesCurrentValues().pathSearchNodes : v;
}

CString& CGameRules::GetInteractionDialogFile(CString& file, const CString& row) const {
  // The expansion has its own column in the same table, so both columns are read with the same row
  // key.
  file = Table(RuleTable::INTERDIA).GetAt(CString(Expansion() ? "25FILE" : "FILE"), row);
  return file;
}

CString& CGameRules::GetAchievementId(CString& id, const CString& key) const {
  id = Table(RuleTable::ACHIEVEM).GetAt(CString(kStorePlatformName), key);
  return id;
}

bool CGameRules::GetFallenFlag(uint8_t cls, uint32_t kit) const {
  // The cell is compared as text, so only exactly "1" counts as set.
  return Table(RuleTable::FALLEN).GetAt(CString("FALLEN"), GetClassString(cls, kit)) == "1";
}

void CGameRules::GetBardPickPockets(int32_t level, uint8_t& value) const {
  value = uint8_t(RuleInt(Table(RuleTable::SkillBrd).GetAt(CString("PICK_POCKETS"), Decimal(level))));
}

int32_t CGameRules::GetBountyChance(uint16_t index) const {
  return RuleInt(Table(RuleTable::BntyChnc).GetAt(kValue, Decimal(index)));
}

void CGameRules::GetStatDescription(int32_t statId, CString& text) const {
  // The cell holds a text number rather than the text itself; RulesText resolves it.
  text = vortan::RulesText(uint32_t(RuleInt(Table(RuleTable::StatDesc).GetAt(CString("DESCRIPTION"), Decimal(statId)))));
}

int32_t CGameRules::GetConstitutionColumn4(uint8_t constitution) const {
  // Reads the table of GetConstitutionHPBonus by position instead of by name. Column 4 counts from
  // 0, and the rows must start at score 1 without gaps.
  return RuleInt(Table(RuleTable::HPCONBon).GetAt(CPoint(4, int32_t(constitution) - 1)));
}

CResRef& CGameRules::GetSplAutoPEntry(CResRef& entry, uint8_t level, uint8_t row) const {
  int32_t column = int32_t(level) - 1;
  // Levels 1 to 9 map to columns 0 to 8. A level outside that range takes the nearest column: 0
  // reads column 0 and 12 reads column 8.
  column = column < 0 ? 0 : column > 8 ? 8 : column;
  entry = CResRef(Table(RuleTable::SplAutoP).GetAt(CPoint(column, row)));
  return entry;
}

namespace {

// Both values are written even when the row is rejected, so callers must go by the result. A row
// is usable only if neither cell is 0 or -1.
bool ContingencyRow(const C2DATable& t, int32_t& first, int32_t& second, uint16_t row) {
  first = RuleInt(t.GetAt(CPoint(0, row)));
  second = RuleInt(t.GetAt(CPoint(1, row)));
  return first != 0 && first != -1 && second != 0 && second != -1;
}

}  // namespace

bool CGameRules::GetContingencyConditionRow(int32_t& first, int32_t& second, uint16_t row) const {
  return ContingencyRow(Table(RuleTable::ContCond), first, second, row);
}

bool CGameRules::GetContingencyTargetRow(int32_t& first, int32_t& second, uint16_t row) const {
  return ContingencyRow(Table(RuleTable::ContTarg), first, second, row);
}

void CGameRules::ClearSevenSkillValues(int32_t, int32_t, uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d, uint8_t& e,
                                       uint8_t& f, uint8_t& g) {
  // The two numbers passed in have no influence; all seven outputs are cleared.
  a = b = c = d = e = f = g = 0;
}

// Races and classes.

CString CGameRules::GetRaceString(uint8_t race) {
  // These strings are the headers under which the rule tables list races, so their spelling must
  // match the tables. Race 153 shares the entries of race 2, and an unlisted race gets an empty
  // key.
  switch (race) {
    case 1: return CString("HUMAN");
    case 2:
    case 153: return CString("ELF");
    case 3: return CString("HALF_ELF");
    case 4: return CString("DWARF");
    case 5: return CString("HALFLING");
    case 6: return CString("GNOME");
    case 7: return CString("HALFORC");
    default: return CString();
  }
}

// Finds the row by the race number stored in column 0, not by position, so the table's rows may
// stand in any order. The first match wins and an unlisted race gives -1.
int32_t CGameRules::RaceTextColumn(int32_t race, int column) const {
  const C2DATable& t = Table(RuleTable::RACETEXT);
  for (int y = 0; y < t.m_nSizeY; ++y)
    if (RuleInt(t.GetAt(CPoint(0, y))) == race) return RuleInt(t.GetAt(CPoint(column, y)));
  return -1;
}

int32_t CGameRules::GetRaceTextColumn1(int32_t race) const { return RaceTextColumn(race, 1); }
int32_t CGameRules::GetRaceTextColumn3(int32_t race) const { return RaceTextColumn(race, 3); }
int32_t CGameRules::GetRaceTextColumn4(int32_t race) const { return RaceTextColumn(race, 4); }

void CGameRules::GetRaceName(int32_t race, CString& text) const {
  // For an unlisted race the -1 becomes 0xFFFFFFFF, the same text number GetGenderName passes for
  // an unknown gender.
  text = vortan::RulesText(uint32_t(GetRaceTextColumn3(race)));
}

int32_t CGameRules::GetRaceTHAC0Bonus(int32_t value, uint8_t race) const {
  // The race is the column and the value the row; GetRaceFeatValue has the race as its row
  // instead.
  return RuleInt(Table(RuleTable::RACETHAC).GetAt(GetRaceString(race), Decimal(value)));
}

int32_t CGameRules::GetRaceFeatValue(uint8_t race, int32_t mask) const {
  // Returns the bits shared with the mask, not a plain yes or no: a cell of 5 with mask 4 gives 4.
  return RuleInt(Table(RuleTable::RACEFEAT).GetAt(kValue, GetRaceString(race))) & mask;
}

bool CGameRules::IsClassAllowedForRace(uint8_t cls, uint8_t race) const {
  // Kits play no part in this check, as the class row is looked up with kit 0.
  return RuleInt(Table(RuleTable::CLSRCREQ).GetAt(GetRaceString(race), GetClassString(cls, 0))) != 0;
}

int32_t CGameRules::GetHateRaceColumn0(int32_t row) const { return RuleInt(Table(RuleTable::HateRace).GetAt(CPoint(0, row))); }
uint8_t CGameRules::GetHateRaceColumn1(int32_t row) const {
  return uint8_t(RuleInt(Table(RuleTable::HateRace).GetAt(CPoint(1, row))));
}
int32_t CGameRules::GetHateRaceColumn2(int32_t row) const { return RuleInt(Table(RuleTable::HateRace).GetAt(CPoint(2, row))); }

int32_t CGameRules::GetHateRaceName(uint8_t value) const {
  const int32_t rows = Table(RuleTable::HateRace).m_nSizeY;
  for (int32_t y = 0; y < rows; ++y)
    if (GetHateRaceColumn1(y) == value) return GetHateRaceColumn0(y);
  // The comparison uses the low 8 bits of column 1, as GetHateRaceColumn1 narrows the cell.
  // FindHateRaceRow compares the whole number instead.
  return -1;
}

// The result is the content of column 0 in the matching row, not the row's index. A value of 0 is
// not searched for and gives the table's default.
int32_t CGameRules::FindHateRaceRow(uint16_t value) const {
  const C2DATable& t = Table(RuleTable::HateRace);
  if (value == 0) return RuleInt(t.m_default);
  for (int y = 0; y < t.m_nSizeY; ++y)
    if (RuleInt(t.GetAt(CPoint(1, y))) == value) return RuleInt(t.GetAt(CPoint(0, y)));
  return -1;
}

bool CGameRules::GetMultiClassId(uint8_t first, uint8_t second, uint8_t& combination) {
  // The pairs match in either order, so 1 with 2 and 2 with 1 both give 7. Combinations of three
  // classes cannot be asked for here, and the output stays untouched when no pair matches.
  static constexpr uint8_t kPairs[][3] = {{1, 2, 7},  {2, 3, 8},  {2, 4, 9},   {1, 4, 13},
                                          {3, 1, 14}, {3, 4, 15}, {2, 11, 16}, {3, 12, 18}};
  for (const auto& p : kPairs)
    if ((p[0] == first && p[1] == second) || (p[0] == second && p[1] == first)) {
      combination = p[2];
      return true;
    }
  return false;
}

namespace {

void AbilityMinimums(const C2DATable& t, const CString& row, uint8_t (&mins)[6]) {
  // This order fixes the meaning of the indexes in the caller's array: strength is 0 and charisma
  // is 5. Both dual-class requirement tables share these columns.
  static constexpr const char* kColumns[6] = {"MIN_STR", "MIN_DEX", "MIN_CON", "MIN_INT", "MIN_WIS", "MIN_CHR"};
  for (int i = 0; i < 6; ++i) mins[i] = uint8_t(RuleInt(t.GetAt(CString(kColumns[i]), row)));
}

}  // namespace

void CGameRules::GetDualClassTargetRequirements(uint8_t cls, uint32_t kit, uint8_t (&mins)[6]) const {
  // Minimums for the class being taken up; GetDualClassSourceRequirements reads those for the
  // class being left from a second table.
  AbilityMinimums(Table(RuleTable::AbDCDsRq), GetClassString(cls, kit), mins);
}

void CGameRules::GetDualClassSourceRequirements(uint8_t cls, uint32_t kit, uint8_t (&mins)[6]) const {
  AbilityMinimums(Table(RuleTable::AbDCScRq), GetClassString(cls, kit), mins);
}

int32_t CGameRules::DualClassTarget(uint8_t cls, uint32_t kit, uint8_t target) const {
  // The target is looked up without a kit as the column, the present class with its kit as the
  // row. Only the low 8 bits of the cell count.
  return RuleInt(Table(RuleTable::DualClas).GetAt(GetClassString(target, 0), GetClassString(cls, kit))) & 0xFF;
}

// A target of 0 asks whether any change of class is open at all, which holds as soon as one entry
// of the list below is nonzero. A definite target is checked alone, whether or not it is in that
// list.
bool CGameRules::CanDualClass(uint8_t cls, uint8_t target, uint32_t kit) const {
  if (target != 0) return DualClassTarget(cls, kit, target) != 0;
  static constexpr uint8_t kTargets[] = {2, 3, 1, 4, 11, 12, 19, 20, 21};
  for (uint8_t t : kTargets)
    if (DualClassTarget(cls, kit, t) != 0) return true;
  return false;
}

int32_t CGameRules::GetClassSkillValue(const CGameSprite& creature, const CString& skill) const {
  uint8_t first = 0, second = 0;
  // A dual-classed creature is answered for the first class of the pair, its new one, together
  // with the creature's kit.
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  return RuleInt(Table(RuleTable::clasiskl).GetAt(GetClassString(first, vortan::rules::KitWordOf(creature)), skill));
}

void CGameRules::GetPartyAIScript(CResRef& script, const CGameSprite& creature) const {
  CString row = vortan::GetCreatureRuleReader().PartyAIScript(creature);
  // Capitals make the look-up independent of how the creature's data spells the script name.
  row.MakeUpper();
  script = CResRef(Table(RuleTable::PARTYAI).GetAt(CString("AI_SCRIPT"), row));
}

CResRef CGameRules::GetFamiliar(uint8_t alignment) const {
  return CResRef(Table(RuleTable::FAMILIAR).GetAt(CString("FAMILIAR"), GetAlignmentString(alignment)));
}

void CGameRules::GetGenderName(uint8_t gender, CString& text) {
  // Genders 1 and 2 have fixed text numbers; anything else passes 0xFFFFFFFF, which is what a
  // table value of -1 turns into elsewhere.
  text = vortan::RulesText(gender == 1 ? 0xF00455u : gender == 2 ? 0xF003E3u : 0xFFFFFFFFu);
}

uint32_t CGameRules::GetLoreBonus(uint8_t scoreA, uint8_t scoreB) const {
  const C2DATable& t = Table(RuleTable::LoreBon);
  // Each score is looked up in the same table and the two are added unsigned, so a negative bonus
  // wraps. -10 and 5 give 4294967291, which reads as -5 again in a signed 32-bit number.
  return uint32_t(RuleInt(t.GetAt(kValue, Decimal(scoreA)))) + uint32_t(RuleInt(t.GetAt(kValue, Decimal(scoreB))));
}

int32_t CGameRules::GetReputationText(int16_t row) const { return RuleInt(Table(RuleTable::RepTxt).GetAt(CPoint(0, row))); }

int32_t CGameRules::GetTooltipEntry(const CString& item, int32_t index) const {
  // The columns are named from "1" while the index starts at 0, so index 0 reads column "1". The
  // sum is made in 64 bits so that the largest index cannot overflow.
  return RuleInt(Table(RuleTable::TOOLTIP).GetAt(Decimal(int64_t(index) + 1), item));
}

void CGameRules::GetMovieDescription(const CString& movie, CString& text) const {
  text = vortan::RulesText(uint32_t(RuleInt(Table(RuleTable::MoviDesc).GetAt(CString("DESCRIPTION"), movie))));
}

void CGameRules::GetScriptDescription(const CString& script, CString& title, CString& description) const {
  const C2DATable& t = Table(RuleTable::ScrpDesc);
  const CString kTitle("TITLE"), kDescription("DESCRIPTION");
  CString row = script;
  // If either text is absent, both come from the "CUSTOM" row, so a title never appears with a
  // description from another row.
  if (RuleInt(t.GetAt(kTitle, row)) == -1 || RuleInt(t.GetAt(kDescription, row)) == -1) row = "CUSTOM";
  // Set before the texts are fetched, and to the name asked for even when the row is now "CUSTOM",
  // so that a general text can still refer to the actual script.
  vortan::SetRulesToken("script", script);
  title = vortan::RulesText(uint32_t(RuleInt(t.GetAt(kTitle, row))));
  description = vortan::RulesText(uint32_t(RuleInt(t.GetAt(kDescription, row))));
}

int32_t CGameRules::GetDonationRumourChance(int32_t amount) const {
  // The first cell is the chance per unit of the amount, multiplied in 64 bits so that large
  // amounts do not overflow. A cell of 2 gives 60 for 30 and stops at 100 for 500. Negative
  // results are not raised to 0.
  int64_t chance = int64_t(RuleInt(Table(RuleTable::DONARUMR).GetAt(CPoint(0, 0)))) * amount;
  return chance < 100 ? int32_t(chance < INT32_MIN ? INT32_MIN : chance) : 100;
}

int32_t CGameRules::GetAnimationTableValue(uint16_t, const int32_t (&)[19]) {
  // The animations call this while they are built; no table answers it, so
  // every value keeps what the caller set.
  return 0;
}

// Items.

CResRef CGameRules::GetItemTypeDropSound(int32_t type) const {
  return CResRef(Table(RuleTable::ITEMTYPE).GetAt(CString("DROPSOUND"), Decimal(type)));
}
CResRef CGameRules::GetItemTypeTakeSound(int32_t type) const {
  return CResRef(Table(RuleTable::ITEMTYPE).GetAt(CString("TAKESOUND"), Decimal(type)));
}
int32_t CGameRules::GetItemTypeSlot(int32_t type) const {
  return RuleInt(Table(RuleTable::ITEMTYPE).GetAt(CString("SLOT"), Decimal(type)));
}

int32_t CGameRules::GetItemUseFlag(const CString& row) const { return RuleInt(Table(RuleTable::ITEM_USE).GetAt(CString("FLAG"), row)); }
int32_t CGameRules::GetItemUseStrref(const CString& row) const {
  return RuleInt(Table(RuleTable::ITEM_USE).GetAt(CString("STRREF"), row));
}
CString CGameRules::GetItemUseUser(const CString& row) const { return Table(RuleTable::ITEM_USE).GetAt(CString("USER"), row); }

CString CGameRules::GetItemUseText(const CString& row) const {
  int32_t strref = RuleInt(Table(RuleTable::ITEM_USE).GetAt(CString("USERNAME"), row));
  // Only a positive number names a text; with 0 or -1 the raw "USER" cell is shown instead.
  return strref >= 1 ? vortan::RulesText(uint32_t(strref)) : GetItemUseUser(row);
}

CString CGameRules::GetMonkFistItem(int32_t level) const {
  int64_t row = int64_t(level) - 1;
  // Level 1 reads row 0. Every level below 1 becomes row -1, and the 64-bit subtraction keeps the
  // lowest level from overflowing.
  return Table(RuleTable::MONKFIST).GetAt(CPoint(0, row < 0 ? -1 : int32_t(row)));
}

// Items are the row names of this table. An unlisted item gives -1, a listed one whose flags share
// no bit with the mask gives 0, and otherwise the result is the row's index. The search ends at
// the first row that names the item.
int32_t CGameRules::GetItemSpecValue(const CResRef& item, int32_t mask) const {
  const C2DATable& t = Table(RuleTable::ITEMSPEC);
  for (int y = 0; y < t.m_nSizeY; ++y)
    if (CResRef(t.m_pNamesY[size_t(y)]) == item) return (RuleInt(t.GetAt(CPoint(0, y))) & mask) ? y : 0;
  return -1;
}

int32_t CGameRules::GetItemExclusionValue(const CResRef* item) const {
  // No item means no exclusion flags, and the table is not consulted.
  if (!item) return 0;
  return RuleInt(Table(RuleTable::itemexcl).GetAt(kValue, item->ToString()));
}

// Environment, fog and effects.

namespace {

float Clamp(float v, float low, float high) { return v <= low ? low : v >= high ? high : v; }

}  // namespace

bool CGameRules::GetSoundEnvironment(const CString& key, int32_t& environment, float& damping, float& decay,
                                     float& volume, float& reverbLevel) const {
  const C2DATable& refs = Table(RuleTable::SndResRf);
  const C2DATable& envs = Table(RuleTable::SndEnvrn);
  const CString column("ENVIRONMENT");
  // The look-up takes two steps: the key names an environment in the first table, and that name is
  // the row of the settings in the second.
  const CString e = refs.GetAt(column, key);
  if (e == refs.m_default) return false;
  // An environment without settings counts as not found. Both checks come before the first output
  // is written, so a false result leaves the caller's values alone.
  if (envs.GetAt(column, e) == envs.m_default) return false;
  int32_t env = RuleInt(envs.GetAt(column, e));
  // Environment numbers run from 0 to 25; a cell of 30 becomes 25.
  environment = env < 0 ? 0 : env > 25 ? 25 : env;
  damping = Clamp(RuleFloat(envs.GetAt(CString("DAMPING"), e)), 0.0f, 1.0f);
  // The decay alone has a lower bound above 0, so a cell of 0 gives 0.1.
  decay = Clamp(RuleFloat(envs.GetAt(CString("DECAY"), e)), 0.1f, 100.0f);
  volume = Clamp(RuleFloat(envs.GetAt(CString("VOLUME"), e)), 0.0f, 1.0f);
  reverbLevel = Clamp(RuleFloat(envs.GetAt(CString("REVERB_LEVEL"), e)), 0.0f, 1.0f);
  return true;
}

// Every key succeeds, even one without a row, because contrast, colours and alpha each have a
// fallback of their own.
bool CGameRules::GetFogAreaSettings(const CString& key, int32_t& contrast, uint32_t& inner, uint32_t& outer,
                                    float& alpha, int32_t& preDisperseSeconds) const {
  const C2DATable& t = Table(RuleTable::FOGAREA);
  auto cell = [&](const char* column) { return RuleInt(t.GetAt(CString(column), key)); };
  contrast = cell("CONTRAST");
  if (contrast == -1) contrast = 85;
  auto colour = [&](const char* r, const char* g, const char* b) {
    int32_t red = cell(r), green = cell(g), blue = cell(b);
    // A colour needs all three parts; a single -1 makes the whole colour white instead of mixing
    // in a wrong part.
    if (red == -1 || green == -1 || blue == -1) return 0xFFFFFFu;
    // Red takes the lowest byte and blue the highest: red 255, green 128 and blue 0 give 0x0080FF.
    return (uint32_t(red) & 0xFF) | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF) << 16;
  };
  inner = colour("INNER_RED", "INNER_GREEN", "INNER_BLUE");
  outer = colour("OUTER_RED", "OUTER_GREEN", "OUTER_BLUE");
  alpha = RuleFloat(t.GetAt(CString("ALPHA"), key));
  // Any negative alpha selects the fallback, while contrast falls back only at exactly -1. The
  // disperse time below has no fallback and may come out as -1.
  if (alpha < 0.0f) alpha = 0.85f;
  preDisperseSeconds = cell("PRE_DISPERSE_SECONDS");
  return true;
}

bool CGameRules::GetFogPointSettings(const CString& key, int32_t& amount, int32_t& duration, CPoint& point, float& u,
                                     float& v) const {
  const C2DATable& t = Table(RuleTable::FOGPT);
  auto cell = [&](const char* column) { return RuleInt(t.GetAt(CString(column), key)); };
  // Each cell is stored as it is tested, and the first -1 ends the look-up. A false result can
  // therefore leave some outputs changed and the rest not, so callers may use them only on true.
  // It also means -1 cannot serve as a coordinate.
  if ((amount = cell("AMOUNT")) == -1) return false;
  if ((duration = cell("DURATION")) == -1) return false;
  if ((point.x = cell("X")) == -1) return false;
  if ((point.y = cell("Y")) == -1) return false;
  // The direction is not tested for a missing value, since -1 is a valid component of it.
  u = RuleFloat(t.GetAt(CString("U_VEC"), key));
  v = RuleFloat(t.GetAt(CString("V_VEC"), key));
  return true;
}

int32_t CGameRules::GetSummonLimit(const CString& row) const {
  return RuleInt(Table(RuleTable::SUMMLIMT).GetAt(CString("LIMIT"), row));
}

const C2DATable& CGameRules::GetSummonTable(int32_t index) const {
  // An index outside the loaded tables falls back to the MONSUM01 table, so the caller gets a
  // usable reference for any index.
  if (index >= 0 && index < m_nSummonTables) return m_summonTables[size_t(index)];
  return Table(RuleTable::MONSUM01);
}

CString CGameRules::GetStatName(int32_t stat) const {
  const CIdsEntry* entry = Ids(RuleIds::STATS).Find(stat);
  // A stat number without an entry in the list gives an empty name.
  return entry ? entry->m_line : CString();
}

float CGameRules::GetStatValue(const CString& row) const { return RuleFloat(Table(RuleTable::STATVAL).GetAt(kValue, row)); }

// Finds the row whose flag the creature has and whose cells from column 2 on list either the name
// or the number pair. A cell is a name, a number that must equal a, or two numbers joined by "*"
// that must equal a and b. "5" accepts 5 with any b, while "5*3" accepts only 5 with 3.
int32_t CGameRules::FindSevenEyesRow(const CGameSprite& creature, uint32_t a, uint32_t b, const CString& name,
                                     int32_t& value) const {
  const C2DATable& t = Table(RuleTable::SevenEyes);
  // The walk goes from the last row up, so where several rows match, the one furthest down the
  // table wins.
  for (int y = t.m_nSizeY - 1; y >= 0; --y) {
    int32_t flag = RuleInt(t.GetAt(CPoint(0, y)));
    // Written for each row visited, before it is known to match, so the value means something only
    // when the result is not -1.
    value = RuleInt(t.GetAt(CPoint(1, y)));
    // HasFlag256 answers false for a negative index, so such a row is never
    // taken rather than reading outside the flag set.
    if (!vortan::GetCreatureRuleReader().HasDerivedFlag(creature, flag) || t.m_nSizeX < 3) continue;
    for (int x = 2; x < t.m_nSizeX; ++x) {
      const CString& cell = t.GetAt(CPoint(x, y));
      // The first empty or "*" cell ends the row's list; entries after it are not read.
      if (cell.IsEmpty() || cell == "*") break;
      const char* text = cell.GetString();
      char* end = nullptr;
      // Base 0 lets the table write numbers in decimal or, with a leading 0x, in hexadecimal:
      // "0x10" is 16. A plain leading 0 makes a number octal.
      uint32_t number = uint32_t(std::strtoul(text, &end, 0));
      // No digits were read, so the cell is a name, compared without regard to case. A cell that
      // begins with a number is never tried as a name.
      if (end == text) {
        if (cell.CompareNoCase(name) == 0) return y;
        continue;
      }
      if (number != a) continue;
      if (*end != '*') return y;
      // The second number starts just past the star. If it differs, the search goes on with the
      // row's next cell.
      if (uint32_t(std::strtoul(end + 1, nullptr, 0)) == b) return y;
    }
  }
  return -1;
}
