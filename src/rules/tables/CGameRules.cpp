// Building and tearing down the rule tables, the campaign switch and the shared cell readings.
#include "rules/tables/CGameRules.h"

#include <cstdlib>

#include "framework/core/Random.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/detail/RulesLocal.h"

namespace {

// Loads the rule tables and ID lists when the rules object is built, makes that object the active
// one, and reads typed values out of the cells. One macro list is expanded three times, into the
// table names, the list names and the load order. A campaign switch reloads a fixed group of
// tables in place, so later readings of start areas, starting gold or experience caps see the new
// campaign without any change to their callers.
struct TableEntry {
  const char* name;
};
struct IdsEntry {
  const char* name;
  bool indexed;
};

#define VORTAN_RT_NAME(id, name) {name},
#define VORTAN_RT_NONE(id, name, indexed)
// The list holds both kinds of entry, so this expansion gives the other kind's macro an empty
// body. TableName indexes the array by enum value, so its order must match RuleTable.
constexpr TableEntry kTables[] = {VORTAN_RULE_TABLES(VORTAN_RT_NAME, VORTAN_RT_NONE)};
#undef VORTAN_RT_NAME
#undef VORTAN_RT_NONE
#define VORTAN_RI_NONE(id, name)
#define VORTAN_RI_NAME(id, name, indexed) {name, indexed},
constexpr IdsEntry kIdsLists[] = {VORTAN_RULE_TABLES(VORTAN_RI_NONE, VORTAN_RI_NAME)};
#undef VORTAN_RI_NONE
#undef VORTAN_RI_NAME

// The load order interleaves the lists with the tables: one entry per
// member, a table when ids < 0.
struct LoadStep {
  int table;
  int ids;
};
#define VORTAN_LS_TABLE(id, name) {int(RuleTable::id), -1},
#define VORTAN_LS_IDS(id, name, indexed) {-1, int(RuleIds::id)},
constexpr LoadStep kLoadOrder[] = {VORTAN_RULE_TABLES(VORTAN_LS_TABLE, VORTAN_LS_IDS)};
#undef VORTAN_LS_TABLE
#undef VORTAN_LS_IDS

static_assert(sizeof(kTables) / sizeof(kTables[0]) == 224, "224 rule tables");
static_assert(sizeof(kIdsLists) / sizeof(kIdsLists[0]) == 7, "7 IDS lists");

// The campaign-dependent slots in reload order: the "CAMPAIGN" column that
// names a campaign's table, whose first 8 characters are also the slot's
// own resource name.
struct CampaignSlot {
  const char* column;
  RuleTable slot;
};
constexpr CampaignSlot kCampaignSlots[CGameRules::kCampaignSlotCount] = {
    {"INTERDIA", RuleTable::INTERDIA}, {"LOADHINT", RuleTable::LOADHINT}, {"MASTAREA", RuleTable::MastArea},
    {"NPCLEVEL", RuleTable::NPCLevel}, {"TPXPARTY", RuleTable::TPXPARTY}, {"PDIALOG", RuleTable::PDIALOG},
    {"STARTARE", RuleTable::STARTARE}, {"STRTGOLD", RuleTable::StrtGold}, {"STARTPOS", RuleTable::STARTPOS},
    {"STWEAPON", RuleTable::STWEAPON}, {"XPCAP", RuleTable::xpcap},       {"XPLIST", RuleTable::XPLIST},
    {"25STWEAP", RuleTable::StWeap25}, {"INTERACT", RuleTable::INTERACT}, {"YEARS", RuleTable::YEARS},
    {"REPUTATION", RuleTable::Reputati}, {"CLASTEXT", RuleTable::CLASTEXT}, {"RACETEXT", RuleTable::RACETEXT},
};

// Not owned. It is null until a constructor has finished and again after the active object is
// destroyed.
const CGameRules* g_activeRules = nullptr;
// Holds 6 until SAVENAME is loaded, then that table's row count; destroying the rules does not set
// it back.
int32_t g_saveNameCount = 6;

}  // namespace

namespace vortan {

const CGameRules* GetActiveRules() { return g_activeRules; }
int32_t GetSaveNameCount() { return g_saveNameCount; }

RulesCurrentValues& GetRulesCurrentValues() {
  static RulesCurrentValues values;
  return values;
}

int32_t RuleInt(const CString& cell) { return vortan::ParseCellInt(cell.GetString()); }

// Base 16 reads "10" as 16 with or without a 0x prefix. Base 0 in RuleAnyBase goes by the prefix:
// "10" is 10, "0x10" is 16 and "010" is 8.
uint32_t RuleHex(const CString& cell) { return uint32_t(std::strtoul(cell.GetString(), nullptr, 16)); }
uint32_t RuleAnyBase(const CString& cell) { return uint32_t(std::strtoul(cell.GetString(), nullptr, 0)); }
float RuleFloat(const CString& cell) { return float(ParseDecimal(cell.GetString())); }

}  // namespace vortan

namespace vortan::rules {

CString Decimal(int64_t n) {
  CString s;
  s.Format("%lld", static_cast<long long>(n));
  return s;
}

// An index too large for a signed row gives -1, which is no row.
int32_t Row(uint32_t index) { return index > uint32_t(INT32_MAX) ? -1 : int32_t(index); }

}  // namespace vortan::rules

const char* CGameRules::TableName(RuleTable t) {
  int i = int(t);
  return i >= 0 && i < kTableCount ? kTables[i].name : "";
}

const char* CGameRules::IdsName(RuleIds l) {
  int i = int(l);
  return i >= 0 && i < kIdsCount ? kIdsLists[i].name : "";
}

CGameRules::CGameRules() {
  for (const LoadStep& step : kLoadOrder) {
    if (step.ids < 0) {
      vortan::Load2DA(m_tables[step.table], CResRef(kTables[step.table].name));
      if (step.table == int(RuleTable::SAVENAME)) g_saveNameCount = m_tables[step.table].m_nSizeY;
    } else {
      vortan::LoadIds(m_ids[step.ids], CResRef(kIdsLists[step.ids].name), kIdsLists[step.ids].indexed);
    }
  }

  C2DATable scratch;
  vortan::Load2DA(scratch, CResRef("PPBEHAVE"));
  // Cells are cut to 8 bits, so 256 would be stored as 0.
  for (int i = 0; i < 3; ++i) m_nPPBehave[i] = uint8_t(vortan::RuleInt(scratch.GetAt(CPoint(0, i))));
  scratch = C2DATable();
  vortan::Load2DA(scratch, CResRef("CONCENTR"));
  m_nConcentration = vortan::RuleInt(scratch.GetAt(CPoint(0, 0)));

  // SMTABLES is itself one of the tables loaded above, so this must come after the loop. Column 0
  // of each row names one further table.
  const C2DATable& summon = Table(RuleTable::SMTABLES);
  m_nSummonTables = summon.m_nSizeY;
  m_summonTables = std::make_unique<C2DATable[]>(size_t(m_nSummonTables));
  for (int i = 0; i < m_nSummonTables; ++i) vortan::Load2DA(m_summonTables[i], CResRef(summon.GetAt(CPoint(0, i))));

  // Row 0 of the kit list is its "no kit" row and never gets a table.
  const C2DATable& kits = Table(RuleTable::KitList);
  // Row 0 is left out and the rest is capped at kKitTableSlots. Row 5 fills slot 4; a list of no
  // rows gives -1 and the loop does not run.
  int kitRows = kits.m_nSizeY - 1 < kKitTableSlots ? kits.m_nSizeY - 1 : kKitTableSlots;
  for (int r = 1; r <= kitRows; ++r) {
    m_kitTables[r - 1] = std::make_unique<C2DATable>();
    vortan::Load2DA(*m_kitTables[r - 1], CResRef(kits.GetAt(CPoint(4, r))));
  }

  scratch = C2DATable();
  vortan::Load2DA(scratch, CResRef("DMGTYPES"));
  for (int i = 0; i < kDamageTypes && i < scratch.m_nSizeY; ++i) {
    m_damageEffect[i] = CResRef(scratch.GetAt(CPoint(0, i)));
    m_damageVisual1[i] = CResRef(scratch.GetAt(CPoint(1, i)));
    m_damageVisual2[i] = CResRef(scratch.GetAt(CPoint(2, i)));
    m_damageValue[i] = vortan::RuleInt(scratch.GetAt(CPoint(3, i)));
  }

  scratch = C2DATable();
  vortan::Load2DA(scratch, CResRef("SPEECH"));
  for (int i = 0; i < kSpeechEvents && i < scratch.m_nSizeY; ++i) {
    // Kept in 64 bits so that two large cells cannot wrap to a sum under 75. An event whose range
    // is refused keeps its initial first and count.
    int64_t first = vortan::RuleInt(scratch.GetAt(CPoint(0, i)));
    int64_t count = vortan::RuleInt(scratch.GetAt(CPoint(1, i)));
    // A range that reaches entry 75 would run past the sound set's entries.
    if (first >= 0 && count >= 0 && first + count < 75) {
      m_speechFirst[i] = int32_t(first);
      m_speechCount[i] = int32_t(count);
    }
  }
  // Set last, so GetActiveRules does not hand out these rules while their tables are still being
  // loaded.
  g_activeRules = this;
}

CGameRules::~CGameRules() {
  // If a newer object has become active, destroying this one must leave that pointer alone.
  if (g_activeRules == this) g_activeRules = nullptr;
}

// The slot is the kit's row less one. Null means a slot out of range or one that the kit list had
// no row for.
const C2DATable* CGameRules::GetKitAbilityTable(int slot) const {
  if (slot < 0 || slot >= kKitTableSlots) return nullptr;
  return m_kitTables[size_t(slot)].get();
}

uint32_t CGameRules::Expansion() const { return vortan::GetExpansionFlag(m_pGame); }

bool CGameRules::LoadCampaignTables(const CString& campaign) {
  const C2DATable& table = Table(RuleTable::CAMPAIGN);
  auto given = [&](const char* column, CString& cell) {
    cell = table.GetAt(CString(column), campaign);
    // A column counts as given only if its cell differs from the table's default, so a cell that
    // spells out the default text counts as not given.
    return !(cell == table.m_default);
  };
  CString cell;
  // The description serves as the test that the campaign exists; on false no table has been
  // touched yet.
  if (!given("DESCRIPTION", cell)) return false;
  for (const CampaignSlot& s : kCampaignSlots) {
    CResRef name = given(s.column, cell) ? CResRef(cell) : CResRef(s.column);
    vortan::Load2DA(Table(s.slot), name);
  }
  // The loop has already loaded STARTARE as a plain table. This second load into the same slot
  // must come after it, or the loop would overwrite the result.
  vortan::LoadStartAreaTable(Table(RuleTable::STARTARE), given("STARTARE", cell) ? CResRef(cell) : CResRef("STARTARE"));
  return true;
}

void CGameRules::ResetCampaignTables() {
  for (const CampaignSlot& s : kCampaignSlots) vortan::Load2DA(Table(s.slot), CResRef(s.column));
  vortan::LoadStartAreaTable(Table(RuleTable::STARTARE),
                             CResRef(vortan::GetArenaCampaignFlag(m_pGame) == 1 ? "STARTPX" : "STARTARE"));
}

CString CGameRules::GetDreamScriptFile(const CString& row) const {
  return Table(RuleTable::PDIALOG).GetAt(CString(Expansion() ? "25DREAM_SCRIPT_FILE" : "DREAM_SCRIPT_FILE"), row);
}

CString CGameRules::GetJoinDialogFile(const CString& row) const {
  return Table(RuleTable::PDIALOG).GetAt(CString(Expansion() ? "25JOIN_DIALOG_FILE" : "JOIN_DIALOG_FILE"), row);
}

CString CGameRules::GetPostDialogFile(const CString& row) const {
  return Table(RuleTable::PDIALOG).GetAt(CString(Expansion() ? "25POST_DIALOG_FILE" : "POST_DIALOG_FILE"), row);
}

const C2DATable& CGameRules::GetNPCLevelTable() const {
  // NPCLvl25 is not among the campaign slots, so with the expansion flag set a campaign switch
  // does not change which rows are read here.
  return Table(Expansion() ? RuleTable::NPCLvl25 : RuleTable::NPCLevel);
}

void CGameRules::ReadStart(const char* area, const char* x, const char* y, CResRef& name, CPoint& position) const {
  const C2DATable& t = Table(RuleTable::STARTARE);
  const CString value("VALUE");
  name = CResRef(t.GetAt(value, CString(area)));
  position = CPoint(vortan::RuleInt(t.GetAt(value, CString(x))), vortan::RuleInt(t.GetAt(value, CString(y))));
}

void CGameRules::GetStartArea(CResRef& area, CPoint& position) const {
  ReadStart("START_AREA", "START_XPOS", "START_YPOS", area, position);
}
void CGameRules::GetStartAreaMultiplayer(CResRef& area, CPoint& position) const {
  ReadStart("START_AREA_MP", "START_XPOS_MP", "START_YPOS_MP", area, position);
}
void CGameRules::GetStartAreaTutorial(CResRef& area, CPoint& position) const {
  ReadStart("START_AREA_TUTORIAL", "START_XPOS_TUTORIAL", "START_YPOS_TUTORIAL", area, position);
}

void CGameRules::ReadStartPos(const char* x, const char* y, CPoint& position, int32_t slot) const {
  const C2DATable& t = Table(RuleTable::STARTPOS);
  // Slots count from 0 and columns from 1, so slot 0 reads column "1". The 64-bit sum keeps the
  // largest slot from overflowing.
  CString column = vortan::rules::Decimal(int64_t(slot) + 1);
  position = CPoint(vortan::RuleInt(t.GetAt(column, CString(x))), vortan::RuleInt(t.GetAt(column, CString(y))));
}

void CGameRules::GetStartPos(CPoint& position, int32_t slot) const {
  ReadStartPos("START_XPOS", "START_YPOS", position, slot);
}
void CGameRules::GetStartPosMultiplayer(CPoint& position, int32_t slot) const {
  ReadStartPos("START_XPOS_MP", "START_YPOS_MP", position, slot);
}
void CGameRules::GetStartPosTutorial(CPoint& position, int32_t slot) const {
  ReadStartPos("START_XPOS_TUTORIAL", "START_YPOS_TUTORIAL", position, slot);
}

CResRef CGameRules::GetStartingWeapon(uint8_t cls) const {
  return CResRef(Table(RuleTable::STWEAPON).GetAt(CString("WEAPON"), GetClassString(cls, 0)));
}

int32_t CGameRules::RollStartingGold(const CGameSprite& creature) const {
  const C2DATable& t = Table(RuleTable::StrtGold);
  CString row = GetClassString(vortan::rules::IdentityOf(creature).m_Class, 0);
  int32_t sides = vortan::RuleInt(t.GetAt(CString("SIDES"), row));
  int32_t rolls = vortan::RuleInt(t.GetAt(CString("ROLLS"), row));
  int32_t modifier = vortan::RuleInt(t.GetAt(CString("MODIFIER"), row));
  int32_t multiplier = vortan::RuleInt(t.GetAt(CString("MULTIPLIER"), row));
  // Sums wrap as 32-bit words rather than overflow; a die of fewer than one
  // side (a missing row or a negative count) draws nothing instead of
  // dividing by zero or by a negative number.
  uint32_t gold = 0;
  for (int32_t i = 0; i < rolls; ++i) {
    int32_t die = sides < 1 ? 0 : vortan::Rand15() % sides;
    // With 3 rolls, 4 sides, modifier 0 and multiplier 10, each roll adds 1 to 4 and the result
    // lies between 30 and 120. The modifier goes in with each roll, not once at the end.
    gold += uint32_t(die) + 1u + uint32_t(modifier);
  }
  return int32_t(gold * uint32_t(multiplier));
}

uint32_t CGameRules::GetExperienceCap(const CGameSprite& creature) const {
  const CScriptObjectSpec& identity = vortan::rules::IdentityOf(creature);
  uint32_t tableCap = 0xFFFFFFFFu;
  // The 8-bit cast turns class 0 into 255, so only classes 1 to 21 pass; others are held by the
  // program cap alone.
  if (uint8_t(identity.m_Class - 1) <= 20) {
    uint8_t first = 0, second = 0;
    identity.GetClassPair(first, second);
    // Only the first class of the pair decides. A cell of -1 becomes 0xFFFFFFFF here and so sets
    // no limit of its own.
    tableCap = uint32_t(vortan::RuleInt(Table(RuleTable::xpcap).GetAt(CString("VALUE"), GetClassString(first, 0))));
  }
  uint32_t programCap = vortan::GetStartExperience().xpCap;
  return tableCap < programCap ? tableCap : programCap;
}

CResRef CGameRules::GetTpxPartyCharacter(int32_t row) const {
  // The number is looked up as a row label, so it need not be the row's position.
  return CResRef(Table(RuleTable::TPXPARTY).GetAt(CString("CHAR"), vortan::rules::Decimal(row)));
}
