// CGameRules: every rule table of the game and the rules questions answered from them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/core/C2DATable.h"
#include "framework/core/CIdsList.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"
#include "rules/tables/RuleTableList.h"

class CCreatureStats;
class CGameSprite;
class CMerGame;
class CScriptObjectSpec;

// The 2DA member tables, by their place in the load order.
enum class RuleTable : int {
#define VORTAN_RT_ENUM(id, name) id,
#define VORTAN_RT_SKIP(id, name, indexed)
  VORTAN_RULE_TABLES(VORTAN_RT_ENUM, VORTAN_RT_SKIP)
#undef VORTAN_RT_ENUM
#undef VORTAN_RT_SKIP
      Count
};

// The IDS member lists, by their place in the load order.
enum class RuleIds : int {
#define VORTAN_RI_SKIP(id, name)
#define VORTAN_RI_ENUM(id, name, indexed) id,
  VORTAN_RULE_TABLES(VORTAN_RI_SKIP, VORTAN_RI_ENUM)
#undef VORTAN_RI_SKIP
#undef VORTAN_RI_ENUM
      Count
};

// The numbers a switch table resolves to: a pointer list whose element data
// are 32-bit numbers. The caller owns it.
class CSwitchNumberList : public CPtrList {
 public:
  CSwitchNumberList() : CPtrList(10) {}
  ~CSwitchNumberList() override = default;
  void AddNumber(int32_t n) { AddTail(reinterpret_cast<void*>(intptr_t(n))); }
  static int32_t Number(void* data) { return int32_t(reinterpret_cast<intptr_t>(data)); }
};

// One ability a class may pick at a level-up, from a row of its ability
// table: the ability's resource (cell 1), an integer (cell 2; -1 until it is
// read), the row's first text, three integers (cells 3 to 5) and three texts
// (cells 6 to 8).
struct CLevelUpAbility {
  CResRef m_resRef;
  int32_t m_nValue = -1;
  CString m_sName;
  int32_t m_nValues[3] = {};
  CString m_sTexts[3];
};

// The abilities of one ability table, in row order; the array owns them.
class CLevelUpAbilityList : public CPtrArray {
 public:
  CLevelUpAbilityList() = default;
  ~CLevelUpAbilityList() override;
  CLevelUpAbility* At(int i) const { return static_cast<CLevelUpAbility*>(GetAt(i)); }
};

// The one object that holds every rule table of the game: 224 2DA tables and
// 7 IDS lists loaded once by name, the summoning-table family named by
// SMTABLES, the kit ability tables named by KitList, and a few values copied
// into plain fields. Its accessors answer the rules questions of creatures,
// actions, effects, screens and the game object; every look-up falls back to
// the table's default value, which each rule turns into its own default, so
// nothing here fails loudly. The game object owns it and hands itself over
// for the expansion flag, which picks the "25" tables and columns at each
// look-up.
class CGameRules {
 public:
  static constexpr int kTableCount = int(RuleTable::Count);
  static constexpr int kIdsCount = int(RuleIds::Count);
  static constexpr int kCampaignSlotCount = 18;
  static constexpr int kKitTableSlots = 256;
  static constexpr int kDamageTypes = 16;
  static constexpr int kSpeechEvents = 50;

  CGameRules();
  ~CGameRules();
  CGameRules(const CGameRules&) = delete;
  CGameRules& operator=(const CGameRules&) = delete;

  // The game object whose flags the look-ups read (none: both flags 0).
  void SetGame(const CMerGame* game) { m_pGame = game; }
  const CMerGame* GetGame() const { return m_pGame; }

  const C2DATable& Table(RuleTable t) const { return m_tables[int(t)]; }
  C2DATable& Table(RuleTable t) { return m_tables[int(t)]; }
  const CIdsList& Ids(RuleIds l) const { return m_ids[int(l)]; }
  static const char* TableName(RuleTable t);
  static const char* IdsName(RuleIds l);

  // Class keys, kit keys and class texts.
  CString GetClassString(uint8_t cls, uint32_t kit) const;
  uint32_t GetKitClass(uint32_t kitId) const;
  int32_t GetClassTextColumn2(uint8_t cls, uint32_t kit, uint32_t flags) const;
  int32_t GetClassTextColumn3(uint8_t cls, uint32_t kit, uint32_t flags) const;
  // The name of a class with a kit: the class-name column.
  int32_t GetKitNameStrRef(uint8_t cls, uint32_t kit, uint32_t flags) const { return GetClassTextColumn3(cls, kit, flags); }
  int32_t GetClassTextColumn4(uint8_t cls, uint32_t kit, uint32_t flags) const;
  int32_t GetClassTextColumn5(uint8_t cls, uint32_t kit, uint32_t flags) const;
  int32_t GetClassTextColumn7(uint8_t cls, uint32_t kit, uint32_t flags) const;
  int32_t GetClassTextColumn8(uint8_t cls, uint32_t kit, uint32_t flags) const;
  uint32_t GetClassNameLower(uint8_t cls, uint32_t kit, uint32_t flags, CString& name,
                             const CGameSprite* creature) const;
  void GetClassNameMixed(uint8_t cls, uint32_t kit, uint32_t flags, CString& name, const CGameSprite* creature) const;

  // Class ability tables: owned here, null for the multi-classes.
  const C2DATable* GetClassAbilityTable(uint8_t cls, uint32_t kit) const;

  // Alignments.
  static CString GetAlignmentString(uint8_t alignment);
  static int32_t GetAlignmentNameStrref(uint8_t alignment);
  static void GetAlignmentName(uint8_t alignment, CString& name);
  static int32_t GetAlignmentDescriptionStrref(uint8_t alignment);
  static bool IsAlignmentAllowedByMask(uint32_t mask, uint8_t alignment);
  int32_t IsAlignmentAllowed(uint8_t cls, uint8_t alignment, uint32_t kit) const;
  int8_t GetStartingReputation(uint8_t alignment) const;

  // Single-table look-ups.
  int32_t GetAnimationSpeed(uint16_t animationId, int32_t defaultSpeed) const;
  static int32_t GetCharacterAnimationId(const CScriptObjectSpec& identity);
  void GetDefaultColors(CGameSprite& creature) const;
  int32_t GetCharSoundEntry(const CString& soundSet, int32_t index, uint8_t gender) const;
  int32_t GetCSoundEntry(CString& entry, uint8_t index) const;
  int32_t GetBanterFrequency() const;
  int32_t GetBanterProbability() const;
  int32_t GetBanterReplayDelay() const;
  int32_t GetBanterSpecialProbability() const;
  int32_t GetAreaNodeValue(const CString& area) const;
  CString& GetInteractionDialogFile(CString& file, const CString& row) const;
  CString& GetAchievementId(CString& id, const CString& key) const;
  bool GetFallenFlag(uint8_t cls, uint32_t kit) const;
  void GetBardPickPockets(int32_t level, uint8_t& value) const;
  int32_t GetBountyChance(uint16_t index) const;
  void GetStatDescription(int32_t statId, CString& text) const;
  int32_t GetConstitutionColumn4(uint8_t constitution) const;
  CResRef& GetSplAutoPEntry(CResRef& entry, uint8_t level, uint8_t row) const;
  bool GetContingencyConditionRow(int32_t& first, int32_t& second, uint16_t row) const;
  bool GetContingencyTargetRow(int32_t& first, int32_t& second, uint16_t row) const;
  static void ClearSevenSkillValues(int32_t, int32_t, uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d, uint8_t& e,
                                    uint8_t& f, uint8_t& g);

  // Switch tables, loaded on each call and released before returning.
  std::unique_ptr<CSwitchNumberList> ResolveSwitchTable(const CResRef& table, uint8_t race, uint8_t cls,
                                                        uint16_t reputation, CResRef& power) const;
  void ResolveSwitchTableList(const CResRef& table, uint8_t race, uint8_t cls, uint16_t reputation, CResRef& name,
                              CPtrList& list) const;
  int32_t GetSongFromTable(const CResRef& table) const;

  // Campaign-dependent tables.
  bool LoadCampaignTables(const CString& campaign);
  void ResetCampaignTables();
  CString GetDreamScriptFile(const CString& row) const;
  CString GetJoinDialogFile(const CString& row) const;
  CString GetPostDialogFile(const CString& row) const;
  const C2DATable& GetNPCLevelTable() const;
  void GetStartArea(CResRef& area, CPoint& position) const;
  void GetStartAreaMultiplayer(CResRef& area, CPoint& position) const;
  void GetStartAreaTutorial(CResRef& area, CPoint& position) const;
  void GetStartPos(CPoint& position, int32_t slot) const;
  void GetStartPosMultiplayer(CPoint& position, int32_t slot) const;
  void GetStartPosTutorial(CPoint& position, int32_t slot) const;
  CResRef GetStartingWeapon(uint8_t cls) const;
  int32_t RollStartingGold(const CGameSprite& creature) const;
  uint32_t GetExperienceCap(const CGameSprite& creature) const;
  CResRef GetTpxPartyCharacter(int32_t row) const;

  // Race, class and text look-ups.
  static CString GetRaceString(uint8_t race);
  int32_t GetRaceTextColumn1(int32_t race) const;
  int32_t GetRaceTextColumn3(int32_t race) const;
  int32_t GetRaceTextColumn4(int32_t race) const;
  void GetRaceName(int32_t race, CString& text) const;
  int32_t GetRaceTHAC0Bonus(int32_t value, uint8_t race) const;
  int32_t GetRaceFeatValue(uint8_t race, int32_t mask) const;
  bool IsClassAllowedForRace(uint8_t cls, uint8_t race) const;
  int32_t GetHateRaceColumn0(int32_t row) const;
  uint8_t GetHateRaceColumn1(int32_t row) const;
  int32_t GetHateRaceColumn2(int32_t row) const;
  int32_t FindHateRaceRow(uint16_t value) const;
  // The name strref of a racial enemy: column 0 of the first HateRace row
  // whose column 1 holds the byte; -1 when no row does.
  int32_t GetHateRaceName(uint8_t value) const;
  static bool GetMultiClassId(uint8_t first, uint8_t second, uint8_t& combination);
  void GetDualClassTargetRequirements(uint8_t cls, uint32_t kit, uint8_t (&mins)[6]) const;
  void GetDualClassSourceRequirements(uint8_t cls, uint32_t kit, uint8_t (&mins)[6]) const;
  bool CanDualClass(uint8_t cls, uint8_t target, uint32_t kit) const;
  int32_t GetClassSkillValue(const CGameSprite& creature, const CString& skill) const;
  void GetPartyAIScript(CResRef& script, const CGameSprite& creature) const;
  CResRef GetFamiliar(uint8_t alignment) const;
  static void GetGenderName(uint8_t gender, CString& text);
  uint32_t GetLoreBonus(uint8_t scoreA, uint8_t scoreB) const;
  int32_t GetReputationText(int16_t row) const;
  int32_t GetTooltipEntry(const CString& item, int32_t index) const;
  void GetMovieDescription(const CString& movie, CString& text) const;
  void GetScriptDescription(const CString& script, CString& title, CString& description) const;
  int32_t GetDonationRumourChance(int32_t amount) const;
  static int32_t GetAnimationTableValue(uint16_t animationId, const int32_t (&values)[19]);

  // Item rule tables. The exclusion look-up takes the item's resource name
  // (null for no item).
  CResRef GetItemTypeDropSound(int32_t type) const;
  CResRef GetItemTypeTakeSound(int32_t type) const;
  int32_t GetItemTypeSlot(int32_t type) const;
  int32_t GetItemUseFlag(const CString& row) const;
  int32_t GetItemUseStrref(const CString& row) const;
  CString GetItemUseUser(const CString& row) const;
  CString GetItemUseText(const CString& row) const;
  CString GetMonkFistItem(int32_t level) const;
  int32_t GetItemSpecValue(const CResRef& item, int32_t mask) const;
  int32_t GetItemExclusionValue(const CResRef* item) const;

  // Environment, fog and effect look-ups.
  bool GetSoundEnvironment(const CString& key, int32_t& environment, float& damping, float& decay, float& volume,
                           float& reverbLevel) const;
  bool GetFogAreaSettings(const CString& key, int32_t& contrast, uint32_t& inner, uint32_t& outer, float& alpha,
                          int32_t& preDisperseSeconds) const;
  bool GetFogPointSettings(const CString& key, int32_t& amount, int32_t& duration, CPoint& point, float& u,
                           float& v) const;
  int32_t GetSummonLimit(const CString& row) const;
  const C2DATable& GetSummonTable(int32_t index) const;
  CString GetStatName(int32_t stat) const;
  float GetStatValue(const CString& row) const;
  int32_t FindSevenEyesRow(const CGameSprite& creature, uint32_t a, uint32_t b, const CString& name,
                           int32_t& value) const;

  // The specialist school of a mage kit (1 to 9), 0 for any other kit.
  static int8_t GetSpecialistSchool(uint16_t kit);

  // ---- Character numbers: experience and levels, proficiencies and thief
  // skills, combat values, hit points, spell slots, spell protection and
  // starting equipment (RulesExperience.cpp ... RulesStartEquipment.cpp).

  // Experience and levels.
  void GetLevelsForXP(const CScriptObjectSpec& identity, CCreatureStats& stats) const;
  void GetClassLevelForXP(uint8_t cls, uint8_t component, uint8_t first, uint8_t second,
                          const CScriptObjectSpec& identity, CCreatureStats& stats) const;
  uint32_t GetXPForLevel(uint8_t cls, uint32_t level) const;
  int32_t ComputeLevelUpGains(const CScriptObjectSpec& identity, const CCreatureStats& before,
                              const CCreatureStats& after, uint8_t& flags) const;
  std::unique_ptr<CLevelUpAbilityList> GetLevelUpAbilities(const CGameSprite& creature, uint8_t flags) const;
  void GetLevelUpAbilityTable(const CGameSprite& creature, uint8_t flags, CString& name) const;

  // Proficiencies, weapon styles and thief skills.
  uint32_t GetProficiencyPointsGained(uint8_t cls, uint32_t oldLevel, uint32_t newLevel) const;
  uint32_t GetProficiencySlots(const CScriptObjectSpec& identity, const CCreatureStats& before,
                               const CCreatureStats& after, bool useSecondClass) const;
  int32_t GetMaxProficiencyPoints(int32_t level, uint8_t cls) const;
  int32_t GetNumWeaponSlots(uint8_t cls, int32_t, int32_t, int32_t, uint32_t kit) const;
  void GetWeaponStyleBonus(int32_t style, int32_t level, int32_t* damageRight, int32_t* damageLeft,
                           int32_t* thac0Right, int32_t* thac0Left, int32_t* acBase, int32_t* acMissile,
                           int32_t* speed, int32_t* criticalRoll) const;
  int32_t GetWeapProfId(int32_t row) const;
  int32_t GetWeapProfValue(int32_t id) const;
  int32_t GetWeapProfDescription(int32_t id) const;
  void GetRaceDexThiefSkills(const CScriptObjectSpec& identity, const CCreatureStats& stats, int32_t& pickPockets,
                             int32_t& openLocks, int32_t& findTraps, int32_t& moveSilently, int32_t& hideInShadows,
                             int32_t& detectIllusion, int32_t& setTraps) const;
  void GetThiefSkillBonuses(const CScriptObjectSpec& identity, const CCreatureStats& stats, int16_t (&skills)[7]) const;
  int32_t GetThiefSkillClassModifier(const CGameSprite& creature, const CString& skill, uint8_t cls) const;
  int32_t GetThiefStartPoints(const CGameSprite& creature) const;
  int32_t GetClassThiefStartPoints(const CGameSprite& creature) const;
  int32_t GetThiefLevelPoints(const CGameSprite& creature) const;
  void GetRangerMoveSilently(int32_t level, uint8_t& value) const;
  void GetShamanDetectIllusion(int32_t level, uint8_t& value) const;
  int32_t GetTrapLimit(const CGameSprite& creature) const;
  int32_t GetSltStealValue(int32_t row) const;

  // Per-class combat values.
  static int GetBaseClasses(uint8_t cls, uint8_t (&out)[3]);
  int32_t GetClassSavingThrows(uint8_t cls, uint8_t baseClass, const CCreatureStats& stats,
                               const CString& save) const;
  int32_t GetSavingThrows(const CScriptObjectSpec& identity, const CCreatureStats& stats, uint8_t constitution,
                          const CString& save) const;
  int32_t GetClassTHAC0(uint8_t cls, uint8_t baseClass, const CCreatureStats& stats) const;
  int32_t GetClassTHAC0Bonus(const CGameSprite& creature) const;
  int32_t GetTHAC0(const CScriptObjectSpec& identity, const CCreatureStats& stats) const;
  int32_t GetBackstabMultiplier(const CScriptObjectSpec& identity, const CCreatureStats& stats, uint32_t kit) const;
  int32_t GetCripplingStrike(const CScriptObjectSpec& identity, const CCreatureStats& stats, uint32_t kit) const;
  int32_t GetSneakAttackDice(const CScriptObjectSpec& identity, const CCreatureStats& stats, uint32_t kit) const;
  uint8_t GetLore(const CScriptObjectSpec& identity, const CCreatureStats& stats) const;
  bool GetsProficiencyAttacks(uint8_t cls, uint32_t kit) const;
  int32_t GetUnarmedDivisor(uint8_t cls, uint32_t kit) const;
  int32_t GetZeroSkillTHAC0(uint8_t cls, uint32_t kit) const;
  int32_t GetProficiencyAttacks(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                                int32_t points) const;
  int32_t FindWeapProfRow(uint8_t cls, uint8_t current, uint8_t former, int32_t dual, int32_t profId,
                          uint32_t kit) const;

  // Hit points and constitution.
  void GetConstitutionHPBonus(uint8_t cls, uint8_t constitution, int32_t& bonus, int32_t& minimumRoll) const;
  int32_t GetConHitPointBonus(const CScriptObjectSpec& identity, const CCreatureStats& stats,
                              uint8_t constitution) const;
  int32_t RollLevelHitPoints(const CScriptObjectSpec& identity, const CCreatureStats& before,
                             const CCreatureStats& after, uint8_t constitution) const;
  uint32_t RollClassHitPoints(uint8_t cls, uint8_t component, const CCreatureStats& before,
                              const CCreatureStats& after, int32_t minimumRoll, int32_t divisor,
                              bool singleClass) const;
  // The same from a given level of the component class before.
  uint32_t RollClassHitDice(uint8_t cls, uint8_t component, uint32_t fromLevel, const CCreatureStats& after,
                            int32_t minimumRoll, int32_t divisor, bool singleClass) const;
  uint32_t SumHitDice(const C2DATable& dice, uint32_t oldLevel, uint32_t newLevel, int32_t minimumRoll,
                      int32_t divisor, bool overrideSides = false, int32_t sides = 0, bool overrideModifier = false,
                      int32_t modifier = 0) const;
  int32_t RollHitDie(int32_t sides, int32_t rolls, int32_t level, int32_t minimumRoll, int32_t modifier) const;
  int32_t GetLayHandsAmount(const CScriptObjectSpec& identity, const CCreatureStats& stats) const;
  void GetIntoxConValues(uint8_t constitution, int32_t& first, int32_t& second, int32_t& third) const;
  int32_t GetRaiseDeadCost(const CScriptObjectSpec& identity, const CCreatureStats& stats) const;

  // Spell slots and spell names.
  uint32_t GetMaxArcaneSpells(const CScriptObjectSpec& identity, const CCreatureStats& stats, uint32_t kit,
                              int32_t level) const;
  uint32_t GetMaxDivineSpells(const CScriptObjectSpec& identity, const CCreatureStats& stats, int32_t level,
                              int32_t& wisdomBonus) const;
  int32_t GetMaxRangerSpells(const CScriptObjectSpec& identity, const CCreatureStats& stats, int32_t level) const;
  int32_t GetMaxSpellLevelByInt(const CCreatureStats& stats) const;
  int32_t GetMaxSpellsPerLevelByInt(const CCreatureStats& stats) const;
  int32_t GetPriestSpellsValue(int32_t level) const;
  static CResRef GetWizardSpellResRef(int32_t level, uint32_t number);
  static CResRef GetPriestSpellResRef(int32_t level, uint32_t number);
  bool IsSpellHidden(const CString& spell) const;
  bool IsSpellRemoved(const CString& spell) const;
  int32_t GetClsSplAbValue(int32_t row, int32_t column) const;
  void GetSpellDescription(const CString& spell, CString& text) const;

  // Spell protection.
  bool EvaluateSplProt(uint32_t row, const CGameSprite* target, const CGameSprite* caster,
                       uint32_t callerValue) const;
  uint32_t GetSplProtStat(uint32_t row) const;
  uint32_t GetSplProtValue(uint32_t row) const;
  int32_t GetSplProtRelation(uint32_t row) const;
  static bool TestRelation(uint32_t actual, uint32_t value, int32_t relation);

  // Starting equipment.
  void GiveStartingEquipment(CGameSprite& creature, bool commonColumn) const;
  uint32_t GetClassKitColumn(uint8_t cls, uint32_t kit) const;

  // ---- End of the character numbers.

  // Copied at construction.
  int32_t GetSummonTableCount() const { return m_nSummonTables; }
  const C2DATable* GetKitAbilityTable(int slot) const;

  uint8_t m_nPPBehave[3] = {};
  int32_t m_nConcentration = 0;
  CResRef m_damageEffect[kDamageTypes];
  CResRef m_damageVisual1[kDamageTypes];
  CResRef m_damageVisual2[kDamageTypes];
  int32_t m_damageValue[kDamageTypes] = {};
  int32_t m_speechFirst[kSpeechEvents] = {};
  int32_t m_speechCount[kSpeechEvents] = {};

 private:
  int32_t ClassTextSearch(uint8_t cls, uint32_t kit, uint32_t flags, int column) const;
  int32_t ClassTextWithFallback(uint8_t cls, uint32_t kit, uint32_t flags, int column) const;
  uint32_t ClassName(uint8_t cls, uint32_t kit, uint32_t flags, CString& name, const CGameSprite* creature,
                     bool mixed) const;
  int32_t RaceTextColumn(int32_t race, int column) const;
  int32_t DualClassTarget(uint8_t cls, uint32_t kit, uint8_t target) const;
  uint32_t Expansion() const;
  void ReadStart(const char* area, const char* x, const char* y, CResRef& name, CPoint& position) const;
  void ReadStartPos(const char* x, const char* y, CPoint& position, int32_t slot) const;

  C2DATable m_tables[kTableCount];
  CIdsList m_ids[kIdsCount];
  std::unique_ptr<C2DATable[]> m_summonTables;
  int32_t m_nSummonTables = 0;
  std::array<std::unique_ptr<C2DATable>, kKitTableSlots> m_kitTables;
  const CMerGame* m_pGame = nullptr;
};

namespace vortan {

// The rules object built last (the game object's), until it is destroyed;
// null without one. Services of other subsystems that read the rules without a
// game object at hand (the creature's kit) find it here.
const CGameRules* GetActiveRules();

// The number of save-slot names: SAVENAME's row count once a rules object
// was built, 6 before.
int32_t GetSaveNameCount();

// The program-wide current values the banter rules fall back to, and the
// path search's current node budget (the option "Path Search Nodes").
struct RulesCurrentValues {
  int32_t banterFrequency = 600;
  int32_t banterProbability = 10;
  int32_t banterReplayDelay = 150;
  int32_t banterSpecialProbability = 25;
  int32_t pathSearchNodes = 32000;
};
RulesCurrentValues& GetRulesCurrentValues();

// Cell readings shared by the rules: decimal (leading blanks and a sign;
// text without digits reads 0; beyond 32 bits saturates), hexadecimal, any
// base ("0x" hexadecimal, leading 0 octal), and decimal fractions.
int32_t RuleInt(const CString& cell);
uint32_t RuleHex(const CString& cell);
uint32_t RuleAnyBase(const CString& cell);
float RuleFloat(const CString& cell);

// The campaign's statistic tokens, one a row of a token table: rows whose
// column 1 reads 0 (with `flaggedRows`, those whose column 1 does not)
// give the token of column 0 the text of column 5 when the comparison
// holds for the statistic numbered in column 2, else that of column 6.
// Column 4 at 0 compares for equality, else the row's value (column 3,
// read as 16 bits with `narrowValue`) below the statistic.
template <class StatOf, class SetToken>
void ApplyStatTokens(const C2DATable& tokens, bool flaggedRows, bool narrowValue, StatOf statOf, SetToken set) {
  for (int16_t row = 0; row < tokens.m_nSizeY; ++row) {
    auto cell = [&](int16_t x) -> const CString& { return tokens.GetAt(CPoint(x, row)); };
    if ((RuleInt(cell(1)) != 0) != flaggedRows) continue;
    const int32_t stat = statOf(RuleInt(cell(2)));
    const int32_t value = narrowValue ? int16_t(RuleInt(cell(3))) : RuleInt(cell(3));
    const bool holds = RuleInt(cell(4)) == 0 ? value == stat : value < stat;
    set(cell(0), holds ? cell(5) : cell(6));
  }
}

}  // namespace vortan
