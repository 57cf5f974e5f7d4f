// Character generation's identity choices: gender, race, class, kit, alignment and racial enemy, the class's values, the appearance preparation and the dual-class commit.
#include <cstdlib>
#include <memory>

#include "creature/AnimationChange.h"
#include "creature/GameSprite.h"
#include "creature/ButtonData.h"
#include "creature/RefreshMessages.h"
#include "game/GameServices.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"

using namespace vortan::chargen;

namespace {

struct GenderToken {
  const char* token;
  uint32_t male;
  uint32_t female;
};
constexpr GenderToken kGenderTokens[11] = {
    {"PRO_HESHE", 0xF0026A, 0xF002FB},         {"PRO_HISHER", 0xF0026D, 0xF0026B},
    {"PRO_HIMHER", 0xF0026C, 0xF0026B},        {"PRO_SIRMAAM", 0xF002FD, 0xF002AA},
    {"PRO_GIRLBOY", 0xF00214, 0xF00261},       {"PRO_BROTHERSISTER", 0xF00215, 0xF002FE},
    {"PRO_LADYLORD", 0xF002A9, 0xF0029D},      {"PRO_MALEFEMALE", 0xF002AE, 0xF00251},
    {"PRO_MANWOMAN", 0xF002B0, 0xF00321},      {"PRO_SONDAUGHTER", 0xF00302, 0xF0022F},
    {"PRO_MASTERMISTRESS", 0xF002B1, 0xF002B7},
};

constexpr uint16_t kClassAnimationBits = 0x0F00;

// The class part of a character animation ID.
uint16_t ClassAnimationPart(uint8_t cls) {
  if (ClassIn(cls, {1, 19})) return 0x200;
  if (ClassIn(cls, {2, 6, 7, 8, 9, 10, 12, 16, 17, 18})) return 0x100;
  if (ClassIn(cls, {4, 5, 13})) return 0x300;
  if (cls == 20) return 0x500;
  return 0;
}

uint16_t RaceAnimationPart(uint8_t race) {
  switch (race) {
    case 2: case 3: case 153: return 0x01;
    case 4: return 0x02;
    case 5: return 0x03;
    case 6: return 0x04;
    case 7: return 0x05;
    default: return 0;
  }
}

void SetKitWord(CGameSprite& c, uint32_t kit) {
  c.m_baseStats.SetU16(CCreatureFileHeader::kKit, uint16_t(kit >> 16));
  c.m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, uint16_t(kit));
}

constexpr uint16_t kLoreField = 0x066;
constexpr int32_t kBackstabStat = 56, kLayHandsStat = 57;
constexpr int kFirstWeaponSlot = 35, kFirstBackpackSlot = 18, kLastBackpackSlot = 33;

// THAC0, the kit's backstab multiplier, the lay-on-hands amount and lore,
// as the rules give them for the class and levels the creature now has.
void WriteClassValues(CGameSprite& c, const CGameRules& rules) {
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  CCreatureStats& stats = c.GetLiveStats();
  c.m_baseStats.SetU8(CCreatureFileHeader::kTHAC0, uint8_t(rules.GetTHAC0(spec, stats)));
  stats.SetStat(kBackstabStat, rules.GetBackstabMultiplier(spec, stats, c.GetKitWord()));
  stats.SetStat(kLayHandsStat, rules.GetLayHandsAmount(spec, stats));
  c.m_baseStats.SetU8(kLoreField, rules.GetLore(spec, stats));
}

// The class's starting weapon: in the first weapon slot, selected, when
// the creature meets every minimum the item names, else in the first free
// backpack slot (and nowhere when the backpack is full).
void GiveStartingWeapon(CGameSprite& c, const CGameRules& rules) {
  const CResRef name = rules.GetStartingWeapon(c.m_liveTypeAI.m_Class);
  const CString text = name.ToString();
  if (text.IsEmpty() || text == "*") return;
  auto item = std::make_unique<CItemInstance>(name, 1, 1, 1, 0, 0);
  if (!item->IsValid()) return;
  const CCreatureFileHeader& b = c.m_baseStats;
  const uint16_t* f = CScreenCreateChar::kAbilityField;
  const bool usable = b.U8(f[0]) >= item->GetMinStrength() &&
                      b.U8(CScreenCreateChar::kStrengthExtraField) >= item->GetMinStrengthBonus() &&
                      b.U8(f[5]) >= item->GetMinCharisma() && b.U8(f[2]) >= item->GetMinConstitution() &&
                      b.U8(f[1]) >= item->GetMinDexterity() && b.U8(f[3]) >= item->GetMinIntelligence() &&
                      b.U8(f[4]) >= item->GetMinWisdom();
  if (usable) {
    c.m_equipment[kFirstWeaponSlot] = std::move(item);
    c.SelectWeaponAbility(kFirstWeaponSlot, 0, 0, 1);
    CButtonData button;
    if (auto list = c.GetItemButtonList(kFirstWeaponSlot, 1, 0); list != nullptr && !list->empty()) button = list->front();
    c.SetQuickWeaponButton(0, button);
    return;
  }
  for (int slot = kFirstBackpackSlot; slot <= kLastBackpackSlot; ++slot)
    if (!c.m_equipment[slot]) {
      c.m_equipment[slot] = std::move(item);
      return;
    }
}

// A cleric or druid target's first spells: the level-1 priest spells of
// the rules' list that load, suit the alignment, are not hidden and belong
// to the target's kind of priest.
void AddFirstLevelPriestSpells(CGameSprite& c, const CGameRules& rules, uint8_t target) {
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  const CMerGame* game = vortan::chargen::Game();
  const bool clericRanger = game != nullptr && game->m_options.m_bClericRangerSpells != 0;
  const int32_t count = rules.GetPriestSpellsValue(1);
  for (int32_t i = 0; i < count; ++i) {
    const CResRef name = CGameRules::GetPriestSpellResRef(1, uint32_t(i));
    CSpellRef spell(name);
    if (!spell.IsValid()) continue;
    const uint32_t exclusion = spell.GetExclusionFlags();
    if (!CGameRules::IsAlignmentAllowedByMask(exclusion, spec.m_Alignment)) continue;
    if (rules.IsSpellHidden(name.ToString())) continue;
    if (target == 3 && (exclusion & 0x40000000)) continue;
    if (target == 11 && (exclusion & 0x80000000)) continue;
    if ((exclusion & 0x40000000) && clericRanger && spec.m_Class == 18 &&
        rules.GetMaxRangerSpells(spec, c.GetLiveStats(), 1) == 0)
      continue;
    CCreatureFileKnownSpell known;
    name.CopyTo(known.m_spell);
    known.m_level = 0;
    known.m_type = 0;
    c.AddKnownSpellToList(known, c.m_knownSpellsPriest[0]);
  }
}

}  // namespace

void CScreenCreateChar::SetGenderTokens(int32_t gender) {
  for (const GenderToken& t : kGenderTokens)
    SetToken(t.token, gender == 1 ? GetStrrefText(t.male) : gender == 2 ? GetStrrefText(t.female) : CString());
  if (gender == 1 || gender == 2)
    if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->SetSelectedFile(gender == 1 ? 0 : 1);
  vortan::world::SetGlobalNumber("createCharGenderHelp",
                                 gender == 1 ? 0xF001A8 : gender == 2 ? 0xF0015B : 4294967295.0);
}

void CScreenCreateChar::OnGenderSelectButtonClick(int32_t gender) {
  Record("OnGenderSelectButtonClick", gender);
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  c->m_liveTypeAI.m_Gender = c->m_liveTypeAI.m_Gender == uint8_t(gender) ? 0 : uint8_t(gender);
  SyncIdentity(*c);
  c->m_baseStats.SetU8(kGenderField, uint8_t(gender));
  SetGenderTokens(gender);
}

void CScreenCreateChar::OnRaceSelectButtonClick(int32_t race) {
  Record("OnRaceSelectButtonClick", race);
  if (CGameSprite* c = Creature()) {
    c->m_liveTypeAI.m_Race = uint8_t(race);
    SyncIdentity(*c);
  }
}

void CScreenCreateChar::OnClassSelectButtonClick(int32_t cls) {
  Record("OnClassSelectButtonClick", cls);
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  if (m_nCurrentStep == 4) {
    SetKitWord(*c, kNoKit);
    c->m_liveTypeAI.m_Class = uint8_t(cls);
    SyncIdentity(*c);
  } else if (m_nCurrentStep == 24) {
    m_nDualClassTarget = cls;
    m_nDualClassTargetKit = kNoKit;
  }
}

void CScreenCreateChar::OnKitSelectButtonClick(int32_t index) {
  Record("OnKitSelectButtonClick", index);
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  uint32_t kit = kNoKit;
  if (index > 0) {
    uint32_t parsed = 0;
    if (const CGameRules* rules = Rules())
      if (ParseKitValue(rules->Table(RuleTable::KitList).GetAt(CPoint(8, index)).GetString(), parsed)) kit = parsed;
  }
  SetKitWord(*c, kit);
}

void CScreenCreateChar::OnAlignmentSelectButtonClick(int32_t alignment) {
  Record("OnAlignmentSelectButtonClick", alignment);
  if (CGameSprite* c = Creature()) {
    c->m_liveTypeAI.m_Alignment = uint8_t(alignment);
    SyncIdentity(*c);
  }
}

void CScreenCreateChar::OnRacialEnemySelectButtonClick(int32_t race) {
  Record("OnRacialEnemySelectButtonClick", race);
  if (CGameSprite* c = Creature()) c->m_baseStats.SetU8(kRacialEnemyField, uint8_t(race));
}

// The values that follow from the class (and kit): levels, THAC0, colours,
// the animation, the kit the class name gives, and fresh abilities.
void CScreenCreateChar::ApplyClass(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  CScriptObjectSpec& spec = c.m_liveTypeAI;
  CCreatureStats& stats = c.GetLiveStats();
  if (m_nNewClass == 0) {
    stats.m_nLevel1 = stats.m_nLevel2 = stats.m_nLevel3 = 0;
  } else {
    uint8_t first = 0, second = 0;
    spec.GetClassPair(first, second);
    stats.SetClassLevel(spec.m_Class, first, 0);
  }
  rules->GetLevelsForXP(spec, stats);
  c.m_baseStats.SetU8(CCreatureFileHeader::kLevels, uint8_t(stats.m_nLevel1));
  c.m_baseStats.SetU8(CCreatureFileHeader::kLevels + 1, uint8_t(stats.m_nLevel2));
  c.m_baseStats.SetU8(CCreatureFileHeader::kLevels + 2, uint8_t(stats.m_nLevel3));
  c.RefreshState();
  c.ClearMemorizedWizardSpells();
  c.ClearMemorizedPriestSpells();
  WriteClassValues(c, *rules);
  rules->GetDefaultColors(c);
  const uint16_t animation = uint16_t(0x6000 | ClassAnimationPart(spec.m_Class) | RaceAnimationPart(spec.m_Race) |
                                      (spec.m_Gender == 2 ? 0x10 : 0));
  c.m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, animation);
  c.ReplaceAnimation();
  CString name;
  m_nClassKit = rules->GetClassNameLower(spec.m_Class, c.GetKitWord(), 0, name, &c);
  if (m_nClassKit != c.GetKitWord() && c.GetKitWord() == kNoKit) SetKitWord(c, m_nClassKit);
  if (m_nImportedHitPoints == 0) RollAbilities(c, true);
  ForgetStoredAbilities();
  BuildSpellCatalogues(c);
}

// Before the appearance step: the priest spells it may cast, the gold,
// the starting weapon and the class's innate powers.
void CScreenCreateChar::PrepareAppearance(CGameSprite& c) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  c.AddAllPriestSpells();
  // A session that keeps no imported items starts every character bare.
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (CMerGame* game = Game(); game != nullptr && vortan::SessionActive(services) &&
                               (game->m_sessionSettings.m_nImportCharacter & 0x4) == 0)
    UnequipAndClearItems(c);
  c.m_baseStats.SetU32(CCreatureFileHeader::kGold, uint32_t(rules->RollStartingGold(c)));
  if (vortan::EngineMode() != 1 && m_nImportedHitPoints == 0) GiveStartingWeapon(c, *rules);
  c.RefreshState();
  if (m_nCharacterSlot == 0 && (vortan::EngineMode() == 1 || CampaignKeepsPowers())) c.AddInnateAbilities(0);
  // The class abilities are given again from level 0, so a character that
  // went back over its steps holds each one once; a dual-classed import
  // that has not yet passed its old class gets none back.
  CCreatureStats zero = c.GetLiveStats();
  zero.m_nLevel1 = zero.m_nLevel2 = zero.m_nLevel3 = 0;
  c.RemoveClassAbilitiesForLevels(zero);
  if (m_nNewClass == 0 || m_bFormerClassRegained != 0) c.AddClassAbilitiesForLevels(zero, false);
  c.UpdateClassInnateAbilities();
}

// A named campaign may keep the main character's innate powers
// ("KEEP_POWERS" in its CAMPAIGN column).
bool CScreenCreateChar::CampaignKeepsPowers() const {
  const CMerGame* game = Game();
  if (game == nullptr || game->m_bCampaignSet == 0 || game->m_activeCampaignName.empty()) return false;
  return std::atoi(game->GetCampaignCell("KEEP_POWERS").GetString()) != 0;
}

// The dual class made final: the combined class, the old class's level
// kept, the new class at level 1 from no experience.
void CScreenCreateChar::CommitDualClass(CGameSprite& c, uint8_t target) {
  struct Combination {
    uint8_t from;
    uint16_t flag;
    uint8_t to[4][2];
  };
  static constexpr Combination kTable[6] = {
      {1, 0x10, {{2, 7}, {3, 14}, {4, 13}, {0, 0}}},  {2, 0x08, {{1, 7}, {3, 8}, {4, 9}, {11, 16}}},
      {3, 0x20, {{1, 14}, {2, 8}, {4, 15}, {12, 18}}}, {4, 0x40, {{1, 13}, {2, 9}, {3, 15}, {0, 0}}},
      {11, 0x80, {{2, 16}, {0, 0}, {0, 0}, {0, 0}}},   {12, 0x100, {{3, 18}, {0, 0}, {0, 0}, {0, 0}}},
  };
  CScriptObjectSpec& spec = c.m_liveTypeAI;
  const uint8_t old = spec.m_Class;
  c.m_baseStats.SetU32(CCreatureFileHeader::kXP, 0);
  CCreatureStats& stats = c.GetLiveStats();
  for (const Combination& k : kTable) {
    if (k.from != old) continue;
    // The live flags are what the creature reads its former class from; the
    // file's copy goes with them, as everywhere else.
    c.m_dwFlags |= k.flag;
    c.m_baseStats.SetU32(CCreatureFileHeader::kFlags, c.m_baseStats.U32(CCreatureFileHeader::kFlags) | k.flag);
    for (const auto& pair : k.to) {
      if (pair[0] == 0 || pair[0] != target) continue;
      const uint16_t oldLevel = uint16_t(stats.GetClassLevel(old, old));
      spec.m_Class = pair[1];
      stats.m_nLevel1 = stats.m_nLevel2 = stats.m_nLevel3 = 0;
      stats.SetClassLevel(pair[1], old, oldLevel);
      stats.SetClassLevel(pair[1], target, 1);
    }
  }
  c.m_baseStats.SetU8(CCreatureFileHeader::kLevels, uint8_t(stats.m_nLevel1));
  c.m_baseStats.SetU8(CCreatureFileHeader::kLevels + 1, uint8_t(stats.m_nLevel2));
  c.m_baseStats.SetU8(CCreatureFileHeader::kLevels + 2, uint8_t(stats.m_nLevel3));
  SyncIdentity(c);
  c.ClearMemorizedWizardSpells();
  c.ClearMemorizedPriestSpells();
  if (const CGameRules* rules = Rules()) {
    if (target == 3 || target == 11) AddFirstLevelPriestSpells(c, *rules, target);
    if (ClassIn(target, {3, 11, 21, 12, 6}))
      for (int32_t level = 1; level <= 7; ++level) {
        int32_t bonus = 0;
        c.SetPriestSpellSlots(level - 1, int32_t(rules->GetMaxDivineSpells(spec, stats, level, bonus)));
      }
    if (ClassIn(target, {1, 5, 19}))
      for (int32_t level = 1; level <= 9; ++level)
        c.SetWizardSpellSlots(level - 1, int32_t(rules->GetMaxArcaneSpells(spec, stats, c.GetKitWord(), level)));
    // The new class's first level grants its abilities: measured against
    // the same statistics with that class at level 0.
    CCreatureStats before = c.GetLiveStats();
    before.SetClassLevel(spec.m_Class, target, 0);
    c.AddClassAbilitiesForLevels(before, false);
    WriteClassValues(c, *rules);
    const uint8_t con = c.m_baseStats.U8(kAbilityField[2]);
    const char* saves[5] = {"DEATH", "WANDS", "POLY", "BREATH", "SPELL"};
    for (int i = 0; i < 5; ++i)
      c.m_baseStats.SetU8(CCreatureFileHeader::kSaves + i,
                          uint8_t(rules->GetSavingThrows(spec, c.GetLiveStats(), con, CString(saves[i]))));
  }
  // The stars chosen for the new class become the current ones.
  c.SwapProficiencyFields();
  c.RefreshState();
  c.AddAllPriestSpells();
  if (auto* record = dynamic_cast<CScreenCharacter*>(vortan::GetScreenBaseLinks().character))
    record->RemoveUnusableEquipment();
  c.UpdateClassInnateAbilities();
  if (CMerGame* game = Game()) game->UpdateActionBarForSelection();
  const uint16_t animation = uint16_t((c.m_baseStats.U16(CCreatureFileHeader::kAnimationID) & ~kClassAnimationBits) |
                                      ClassAnimationPart(spec.m_Class));
  vortan::ChangeCreatureAnimation(c, animation, true);
  if (c.m_pArea != nullptr) c.JumpToPoint(c.m_pos, 1, 1, 0, 0);
  // The other machines of a session make the same animation.
  c.PostMessage(std::make_unique<CNetMessageSpriteAnimation>(c.m_id, animation));
}
