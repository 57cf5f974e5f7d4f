// Fuzzes the character rules with one of the tables they read replaced by the input: the first byte picks the table and the creature.
#include <cstddef>
#include <cstdint>
#include <string>

#include "creature/GameSprite.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"

namespace {

// The first input byte modulo the 21 names picks the entry, so 25 picks index 4, Profs. Reordering
// or adding names makes saved inputs fuzz a different table.
const char* const kSlots[] = {"XPLevel", "LUNumAb", "LUAbbr",  "LUFZ",     "Profs",    "ProfsMax", "SPLPROT",
                              "25StWeap", "HPCLASS", "HPFZ",    "HPCONBon", "MxSplWiz", "WeapProf", "KitList",
                              "STYLBONU", "WSPATCK", "SKillRac", "SaveWar", "THAC0",    "Backstab", "IntoxCON"};
constexpr size_t kSlotCount = sizeof(kSlots) / sizeof(kSlots[0]);

void Attach(const char* name, int32_t type, const std::string& text) {
  CResource* r = dimmFindResource(CResRef(name), type, true);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
}

// The selector is the same byte that picked the table, so table and creature are tied together:
// the first table only meets the selectors 0, 21, 42 and so on up to 252.
void Exercise(uint8_t selector) {
  CMerGame game;
  game.m_bExpansionTables = selector & 0x80;
  game.m_options.m_nDifficultyMultiplier = (selector & 0x40) ? -1 : 0;
  CGameRules rules;
  rules.SetGame(&game);
  CGameSprite creature;
  creature.m_id = 1;
  uint8_t cls = selector % 23;
  creature.m_liveTypeAI = CScriptObjectSpec(2, 1, selector % 8, cls, 0, 1, 0x22, 1);
  // For selector 33 the class is 10 and bit 0x20 is set, so the kit is 0x4000 | 33, that is
  // 0x4021; without that bit it is 0x80.
  creature.m_kit = (selector & 0x20) ? 0x4000u | (selector % 40) : 0x80;
  creature.m_dwFlags = (selector & 0x10) ? CGameSprite::kFormerFighter : 0;
  int32_t creatureId = -1;
  // The registry is handed the address of a local, so creature must be removed again before
  // Exercise returns; an early return added below would leave a stale entry.
  CObjectRegistry::Add(creatureId, &creature, true);

  // before stays as constructed while after gets the largest 32-bit experience, so the gain rules
  // are asked about an extreme jump.
  CCreatureStats before, after;
  after.m_nXP = 0xFFFFFFFFu;
  after.m_nLevel1 = 1 + selector;
  after.m_nLevel2 = 255;
  after.m_nLevel3 = selector;
  after.SetStat(38, selector % 26);
  after.SetStat(39, 18);
  after.SetStat(40, 18);
  const CScriptObjectSpec& id = creature.GetAIType();
  uint8_t flags = 0;
  rules.GetLevelsForXP(id, after);
  rules.ComputeLevelUpGains(id, before, after, flags);
  // Must follow ComputeLevelUpGains, which is given flags first; called earlier, this would always
  // see 0.
  rules.GetLevelUpAbilities(creature, flags);
  rules.GetProficiencySlots(id, before, after, true);
  rules.GetProficiencyPointsGained(cls, 3, 9);
  rules.GetMaxProficiencyPoints(selector, cls);
  int32_t out[8] = {};
  rules.GetWeaponStyleBonus(111 + selector % 5, selector % 6, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                            &out[6], &out[7]);
  rules.GetRaceDexThiefSkills(id, after, out[0], out[1], out[2], out[3], out[4], out[5], out[6]);
  rules.GetSavingThrows(id, after, 18, CString("DEATH"));
  rules.GetTHAC0(id, after);
  rules.GetBackstabMultiplier(id, after, creature.m_kit);
  rules.GetLore(id, after);
  rules.GetProficiencyAttacks(id, after, selector % 4);
  rules.FindWeapProfRow(cls, cls, 2, 1, 89, creature.m_kit);
  rules.GetWeapProfValue(89);
  rules.GetConHitPointBonus(id, after, 18);
  rules.RollLevelHitPoints(id, before, after, selector);
  C2DATable dice;
  // HPFZ is index 9 in kSlots, so this loads the fuzzed text only when the first byte modulo 21 is
  // 9.
  vortan::Load2DA(dice, CResRef("HPFZ"));
  rules.SumHitDice(dice, 0, 255, 3, 1 + selector % 3);
  int32_t a = 0, b = 0, c = 0;
  rules.GetIntoxConValues(selector, a, b, c);
  rules.GetRaiseDeadCost(id, after);
  rules.GetMaxArcaneSpells(id, after, creature.m_kit, selector % 10);
  rules.GetMaxDivineSpells(id, after, selector % 8, a);
  rules.GetMaxSpellLevelByInt(after);
  // Odd rows pass the creature for both pointers and even rows pass null for the second, so the
  // null case is exercised too.
  for (uint32_t row = 0; row < 12; ++row) rules.EvaluateSplProt(row, &creature, (row & 1) ? &creature : nullptr, 7);
  rules.GiveStartingEquipment(creature, selector & 1);
  vortan::GetCharacterRuleServices().Forget(creature);
  CObjectRegistry::Remove(creatureId);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  dimmShutdownResources();
  // Seeding from the input makes the dice rolls repeat, so a failing input fails again on replay.
  vortan::SeedRand15(data[0]);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Attach(kSlots[data[0] % kSlotCount], 1012, text);
  // Tables the fuzzed ones name, so that their walks reach the input.
  Attach("LUAbbr", 1012, "2DA V1.0\n*\nABBREV\nFIGHTER FZ\nMAGE FZ\nTHIEF FZ\n");
  Attach("HPCLASS", 1012, "2DA V1.0\n*\nTABLE\nFIGHTER HPFZ\nMAGE HPFZ\nTHIEF HPFZ\n");
  Attach("SWORD01", 1005, "ITM V1  ");
  Exercise(data[0]);
  dimmShutdownResources();
  return 0;
}
