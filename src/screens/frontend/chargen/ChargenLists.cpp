// Character generation's choice lists: races, classes, dual-class candidates, kits, alignments and racial enemies.
#include <cctype>
#include <cstdlib>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/TableResources.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"

using namespace vortan::chargen;

namespace {

// The C library's decimal conversion of a cell (a non-number gives 0).
int32_t Decimal(const CString& cell) { return int32_t(std::strtol(cell.GetString(), nullptr, 10)); }

// The row is given by position and turned into its label before the lookup. A position outside the
// table gives the default cell, so callers parse the default text and need no bounds check of
// their own.
const CString& CellByName(const C2DATable& t, const char* column, int32_t row) {
  if (row < 0 || row >= int32_t(t.m_pNamesY.size())) return t.m_default;
  return t.GetAt(CString(column), t.m_pNamesY[size_t(row)]);
}

// Row n of a table by position, column by index (the default outside).
const CString& CellAt(const C2DATable& t, int32_t column, int32_t row) { return t.GetAt(CPoint(column, row)); }

}  // namespace

namespace vortan::chargen {

// A kit value cell: hexadecimal digits with an optional "0x", nothing
// else. False for any other text, so that a broken cell cannot pass for a
// kit.
bool ParseKitValue(const char* text, uint32_t& value) {
  // The output is written only at the very end, so on every failure the caller's value stays as it
  // was.
  if (text == nullptr) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // The second character is read only when the first is '0', so an empty string is never read past
  // its terminator. A bare "0x" loses both characters here and then fails for having no digits.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  uint64_t v = 0;
  int digits = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
    // Leading zeros count as digits too: "FFFFFFFF" passes, while the nine digits of "000000001"
    // are refused. The limit keeps the sum within 32 bits, so the final narrowing loses nothing.
    if (digits >= 8) return false;
    v = v * 16 + uint64_t(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (std::tolower(*p) - 'a' + 10));
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Refuses blank text and anything after the trailing blanks, such as the second group in "40
  // 00".
  if (digits == 0 || *p != '\0') return false;
  value = uint32_t(v);
  return true;
}

}  // namespace vortan::chargen

// Fills chargen.races from RACETEXT in table order. Without rules it returns early and the list
// already in Lua stays.
void CScreenCreateChar::BuildRaceList() {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const C2DATable& t = rules->Table(RuleTable::RACETEXT);
  std::vector<ChoiceEntry> entries;
  for (int32_t p = 0; p < int32_t(t.m_pNamesY.size()); ++p) {
    const int32_t desc = Decimal(CellByName(t, "DESCSTR", p));
    // A DESCSTR of -1 hides the row. Text that is no number parses as 0 and therefore does not
    // hide it.
    if (desc == -1) continue;
    // The key comes from the table position and not from the number of entries so far, so a hidden
    // row leaves a gap: with row 1 hidden the keys run 1, 3, 4.
    entries.push_back({p + 1, double(Decimal(CellByName(t, "ID", p))), double(Decimal(CellByName(t, "NAME", p))),
                       double(desc)});
  }
  SetChoiceList("races", entries);
}

// Offers the CLASTEXT rows that carry bit 0x4000 in KITID, are not marked FALLEN and suit the
// character's race. KITID is read as decimal, so 16384 passes the bit test while the text "0x4000"
// would read as 0.
void CScreenCreateChar::BuildClassList(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const C2DATable& t = rules->Table(RuleTable::CLASTEXT);
  std::vector<ChoiceEntry> entries;
  for (int32_t r = 0; r < int32_t(t.m_pNamesY.size()); ++r) {
    const int32_t id = Decimal(CellByName(t, "CLASSID", r));
    const int32_t kit = Decimal(CellByName(t, "KITID", r));
    const bool fallen = Decimal(CellByName(t, "FALLEN", r)) != 0;
    if ((kit & 0x4000) == 0 || fallen || !rules->IsClassAllowedForRace(uint8_t(id), c.m_liveTypeAI.m_Race)) continue;
    // Keys count accepted entries, so this list has no gaps whatever rows were skipped.
    entries.push_back({int32_t(entries.size()) + 1, double(id), double(Decimal(CellByName(t, "MIXED", r))),
                       double(Decimal(CellByName(t, "DESCSTR", r)))});
  }
  SetChoiceList("class", entries);
}

// Tests six fixed candidates, and their order here is the order of the list. The result goes into
// the same "class" field that BuildClassList fills, so whichever ran last decides what Lua sees
// there.
void CScreenCreateChar::BuildDualClassList(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const C2DATable& t = rules->Table(RuleTable::CLASTEXT);
  struct Candidate {
    const char* row;
    double help;
  };
  static constexpr Candidate kCandidates[6] = {{"FIGHTER", 0xF00143}, {"CLERIC", 0xF00141}, {"MAGE", 0xF00144},
                                               {"THIEF", 0xF00147},   {"DRUID", 0xF00142},  {"RANGER", 0xF00145}};
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  std::vector<ChoiceEntry> entries;
  for (const Candidate& k : kCandidates) {
    const CString row(k.row);
    const uint8_t id = uint8_t(Decimal(t.GetAt(CString("CLASSID"), row)));
    const int32_t kit = Decimal(t.GetAt(CString("KITID"), row));
    const bool fallen = Decimal(t.GetAt(CString("FALLEN"), row)) != 0;
    if (!rules->CanDualClass(spec.m_Class, id, c.GetKitWord())) continue;
    // The candidate is judged as a plain class, without the character's present kit.
    if (rules->IsAlignmentAllowed(id, spec.m_Alignment, kNoKit) == 0) continue;
    if (!rules->IsClassAllowedForRace(id, spec.m_Race)) continue;
    uint8_t mins[6] = {};
    rules->GetDualClassTargetRequirements(id, kNoKit, mins);
    bool strongEnough = true;
    // Base scores are compared, not live ones, and a single low score is enough to fail: 16
    // against a minimum of 17 drops the candidate whatever the other five are.
    for (int i = 0; i < 6; ++i) strongEnough = strongEnough && c.m_baseStats.U8(kAbilityField[i]) >= mins[i];
    if (!strongEnough) continue;
    if ((kit & 0x4000) == 0 || fallen || !rules->IsClassAllowedForRace(id, spec.m_Race)) continue;
    // The description is the candidate's own help reference instead of the table's DESCSTR.
    entries.push_back({int32_t(entries.size()) + 1, double(id), double(Decimal(t.GetAt(CString("MIXED"), row))), k.help});
  }
  SetChoiceList("class", entries);
}

// Works through three lookups: KitTable gives a table name for the race column and class row, that
// table lists row numbers of KitList, and KitList gives names and keys. A class chosen in
// m_nNewClass takes precedence over the character's own.
void CScreenCreateChar::BuildKitList(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const uint8_t cls = m_nNewClass != 0 ? m_nNewClass : c.m_liveTypeAI.m_Class;
  const CString classKey = rules->GetClassString(cls, kNoKit);
  const CString raceKey = CGameRules::GetRaceString(c.m_liveTypeAI.m_Race);
  const CString tableName = rules->Table(RuleTable::KitTable).GetAt(raceKey, classKey);
  // The table is kept between calls and loaded again only when race or class leads to another
  // name.
  if (!(CResRef(tableName) == m_tKitTable.m_cResRef)) {
    m_tKitTable = C2DATable();
    vortan::Load2DA(m_tKitTable, CResRef(tableName));
    // If loading leaves no resource name, the requested one is recorded, so the next call with
    // that name does not load again.
    if (!m_tKitTable.m_cResRef.IsValid()) m_tKitTable.m_cResRef = CResRef(tableName);
  }
  const C2DATable& kitList = rules->Table(RuleTable::KitList);
  const C2DATable& clasText = rules->Table(RuleTable::CLASTEXT);
  const C2DATable& clsRcReq = rules->Table(RuleTable::CLSRCREQ);
  const uint32_t kitWord = c.GetKitWord();
  std::vector<ChoiceEntry> entries;
  for (int32_t i = 0; i < int32_t(m_tKitTable.m_pNamesY.size()); ++i) {
    const int32_t n = Decimal(CellAt(m_tKitTable, 0, i));
    double name = 0, desc = 0;
    CString key;
    // Number 0 stands for the plain class, which takes its texts from CLASTEXT. Other numbers are
    // row positions in KitList, whose first column supplies the key for the checks below.
    if (n == 0) {
      name = Decimal(clasText.GetAt(CString("MIXED"), classKey));
      desc = Decimal(clasText.GetAt(CString("DESCSTR"), classKey));
      key = classKey;
    } else {
      name = Decimal(CellAt(kitList, 1, n));
      desc = Decimal(CellAt(kitList, 3, n));
      key = CellAt(kitList, 0, n);
    }
    bool permitted = true;
    // Alignment counts only at step 9 and only for real kits; otherwise the entry stays permitted.
    if (m_nCurrentStep == 9 && n != 0) {
      const CString alignment = CGameRules::GetAlignmentString(c.m_liveTypeAI.m_Alignment);
      permitted = Decimal(rules->Table(RuleTable::Alignmnt).GetAt(alignment, key)) != 0;
    }
    if (Decimal(clsRcReq.GetAt(raceKey, key)) == 0 || !permitted) continue;
    const int32_t index = int32_t(entries.size()) + 1;
    // The plain class has n = 0, so it matches a kit word equal to kNoKit. When no entry matches,
    // the global keeps its earlier value.
    if (kitWord == (uint32_t(n) | kNoKit)) vortan::world::SetGlobalNumber("currentChargenKit", index);
    entries.push_back({index, double(n), name, desc});
  }
  m_nKitCount = int32_t(entries.size());
  SetChoiceList("kit", entries);
}

// Builds codes with law in the high four bits and moral in the low ones: law 2 and moral 3 give 2
// * 16 + 3 = 0x23. Moral is the outer loop, so the order starts 0x11, 0x21, 0x31, 0x12.
void CScreenCreateChar::BuildAlignmentList(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  std::vector<ChoiceEntry> entries;
  for (uint8_t moral = 1; moral <= 3; ++moral) {
    for (uint8_t law = 1; law <= 3; ++law) {
      const uint8_t code = uint8_t(law * 16 + moral);
      if (rules->IsAlignmentAllowed(c.m_liveTypeAI.m_Class, code, c.GetKitWord()) == 0) continue;
      entries.push_back({int32_t(entries.size()) + 1, double(code), double(CGameRules::GetAlignmentNameStrref(code)),
                         double(CGameRules::GetAlignmentDescriptionStrref(code))});
    }
  }
  SetChoiceList("alignment", entries);
}

// Lists m_nHatedRaceCount rows unfiltered, so that count must be set beforehand. If two rows share
// the character's enemy id, the later one becomes the current selection.
void CScreenCreateChar::BuildHatedRaceList(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  const uint8_t enemy = c.m_baseStats.U8(kRacialEnemyField);
  std::vector<ChoiceEntry> entries;
  for (int32_t r = 0; r < int32_t(m_nHatedRaceCount); ++r) {
    const uint8_t id = rules->GetHateRaceColumn1(r);
    entries.push_back({r + 1, double(id), double(rules->GetHateRaceColumn0(r)), double(rules->GetHateRaceColumn2(r))});
    if (id == enemy) vortan::world::SetGlobalNumber("currentChargenHatedRace", r + 1);
  }
  SetChoiceList("hatedRace", entries);
}
