// The rule object's accessors with the game object and creatures: each reads its own table, or answers its default.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

// Reads "NAME VALUE" lines of the generator's defaults listing.
std::map<std::string, std::string> ReadDefaults(const std::string& path) {
  std::map<std::string, std::string> out;
  // A file that can't be opened gives an empty map, not an error here; the look-up with at() in
  // the number test then throws. Names keep their case, and a repeated name keeps its last value.
  std::ifstream in(path);
  std::string name, value;
  while (in >> name >> value) out[name] = value;
  return out;
}

// Each accessor reads back its own table's default, so a misspelt table
// name anywhere reads another default (or none).
TEST(GameRulesBuild, TextAccessorsReadTheirOwnTable) {
  // Declared first so that it is destroyed last, after the rule object that reads from these
  // resources.
  RulesResources res;
  TempDir dir;
  // In this mode the generator gives each table its own name as its default value, so an
  // accessor's answer tells which table it came from.
  ASSERT_EQ(RunFixtureGen({"rules-full", dir / "full", "--defaults", "names"}), 0);
  // Attached before the rule object is built, so the tables are there whenever it comes to read
  // them.
  AttachFolder(dir.path() / "full");
  CMerGame game;
  CGameRules rules;
  // Some choices of table depend on the game object; the last check of this test flips one of its
  // flags.
  rules.SetGame(&game);
  const CString k("KEY");
  CString s;
  CResRef r;
  // The readers capture the rule object and the scratch variables by reference, hence
  // std::function. The variables s and r are shared between cases, which works because each reader
  // fills its variable and copies the result out before the next one runs.
  struct Case {
    const char* table;
    std::function<std::string()> read;
  } cases[] = {
      {"INTERDIA", [&] { return std::string(rules.GetInteractionDialogFile(s, k)); }},
      {"ACHIEVEM", [&] { return std::string(rules.GetAchievementId(s, k)); }},
      {"CSOUND", [&] { rules.GetCSoundEntry(s, 3); return std::string(s); }},
      {"PDIALOG", [&] { return std::string(rules.GetJoinDialogFile(k)); }},
      {"PDIALOG", [&] { return std::string(rules.GetPostDialogFile(k)); }},
      {"PDIALOG", [&] { return std::string(rules.GetDreamScriptFile(k)); }},
      {"NPCLevel", [&] { return std::string(rules.GetNPCLevelTable().m_default); }},
      {"STARTARE", [&] { CPoint p; rules.GetStartArea(r, p); return std::string(r.ToString()); }},
      {"STARTARE", [&] { CPoint p; rules.GetStartAreaMultiplayer(r, p); return std::string(r.ToString()); }},
      {"STARTARE", [&] { CPoint p; rules.GetStartAreaTutorial(r, p); return std::string(r.ToString()); }},
      {"STWEAPON", [&] { return std::string(rules.GetStartingWeapon(2).ToString()); }},
      {"TPXPARTY", [&] { return std::string(rules.GetTpxPartyCharacter(1).ToString()); }},
      {"SPLAUTOP", [&] { return std::string(rules.GetSplAutoPEntry(r, 1, 0).ToString()); }},
      {"FAMILIAR", [&] { return std::string(rules.GetFamiliar(0x11).ToString()); }},
      {"PARTYAI", [&] { CGameSprite c; rules.GetPartyAIScript(r, c); return std::string(r.ToString()); }},
      {"ITEMTYPE", [&] { return std::string(rules.GetItemTypeDropSound(1).ToString()); }},
      {"ITEMTYPE", [&] { return std::string(rules.GetItemTypeTakeSound(1).ToString()); }},
      {"ITEM_USE", [&] { return std::string(rules.GetItemUseUser(k)); }},
      {"ITEM_USE", [&] { return std::string(rules.GetItemUseText(k)); }},
      {"MONKFIST", [&] { return std::string(rules.GetMonkFistItem(1)); }},
      {"MONSUM01", [&] { return std::string(rules.GetSummonTable(0).m_default); }},
      {"CLABMA06", [&] { return std::string(rules.GetClassAbilityTable(1, 0x80)->m_default); }},
      {"CLABMO01", [&] { return std::string(rules.GetClassAbilityTable(20, 0)->m_default); }},
  };
  for (const Case& c : cases) {
    std::string want = c.table;
    // Both sides are put in upper case, since table names such as NPCLevel are mixed while an
    // answer may come back in another case. The cast keeps a negative char away from toupper, for
    // which it would be undefined.
    for (char& ch : want) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::string got = c.read();
    for (char& ch : got) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(got, want);
  }
  // The same accessor must now answer from the other table without the rule object being rebuilt.
  game.m_bExpansionTables = 1;
  EXPECT_EQ(std::string(rules.GetNPCLevelTable().m_default), "NPCLvl25");
}

TEST(GameRulesBuild, NumberAccessorsReadTheirOwnTable) {
  RulesResources res;
  TempDir dir;
  // Now the defaults are numbers, and the generator lists which number belongs to which table in
  // defaults.txt.
  ASSERT_EQ(RunFixtureGen({"rules-full", dir / "full", "--defaults", "numbers"}), 0);
  AttachFolder(dir.path() / "full");
  auto defaults = ReadDefaults(dir / "full/defaults.txt");
  // The name must be spelt as in the listing, including case. An unlisted table throws, so it
  // can't pass as 0.
  auto want = [&](const char* table) { return std::stoi(defaults.at(table)); };
  CGameRules rules;
  TestCreature creature(51, 1, 2);
  const CString k("KEY");
  uint8_t b = 0;
  int32_t i1 = 0, i2 = 0;
  // 64 bits hold both the signed and the unsigned answers without a change of value. Accessors
  // that narrow, combine or only say yes or no can't return the default itself, so their readers
  // check the answer and return the default on success and 0 on failure. A default of 300, for
  // instance, would come back from a byte as 44, and GetLoreBonus adds two cells, so twice the
  // default is expected.
  struct Case {
    const char* table;
    std::function<int64_t()> read;
  } cases[] = {
      {"BANTTIMG", [&] { return rules.GetBanterFrequency(); }},
      {"BANTTIMG", [&] { return rules.GetBanterProbability(); }},
      {"BANTTIMG", [&] { return rules.GetBanterReplayDelay(); }},
      {"BANTTIMG", [&] { return rules.GetBanterSpecialProbability(); }},
      {"AREANODE", [&] { return rules.GetAreaNodeValue(k); }},
      {"SkillBrd", [&] { rules.GetBardPickPockets(3, b); return b == uint8_t(want("SkillBrd")) ? want("SkillBrd") : 0; }},
      {"BntyChnc", [&] { return rules.GetBountyChance(2); }},
      {"HPCONBon", [&] { return rules.GetConstitutionColumn4(10); }},
      {"ContCond", [&] { rules.GetContingencyConditionRow(i1, i2, 0); return i1; }},
      {"ContTarg", [&] { rules.GetContingencyTargetRow(i1, i2, 0); return i2; }},
      {"Alignmnt", [&] { return rules.IsAlignmentAllowed(2, 0x11, 0); }},
      {"repstart", [&] { return rules.GetStartingReputation(0x11) == int8_t(want("repstart")) ? want("repstart") : 0; }},
      {"xpcap", [&] { return rules.GetExperienceCap(creature.sprite); }},
      {"RACETHAC", [&] { return rules.GetRaceTHAC0Bonus(1, 1); }},
      {"RACEFEAT", [&] { return rules.GetRaceFeatValue(1, -1); }},
      {"HateRace", [&] { return rules.GetHateRaceColumn0(0); }},
      {"HateRace", [&] { return rules.GetHateRaceColumn2(0); }},
      {"HateRace", [&] { return rules.FindHateRaceRow(0); }},
      {"clasiskl", [&] { return rules.GetClassSkillValue(creature.sprite, k); }},
      {"LoreBon", [&] { return rules.GetLoreBonus(1, 2) == 2u * uint32_t(want("LoreBon")) ? want("LoreBon") : 0; }},
      {"RepTxt", [&] { return rules.GetReputationText(1); }},
      {"TOOLTIP", [&] { return rules.GetTooltipEntry(k, 0); }},
      {"DONARUMR", [&] { return rules.GetDonationRumourChance(1) == 100 ? want("DONARUMR") : 0; }},
      {"ITEMTYPE", [&] { return rules.GetItemTypeSlot(3); }},
      {"ITEM_USE", [&] { return rules.GetItemUseFlag(k); }},
      {"ITEM_USE", [&] { return rules.GetItemUseStrref(k); }},
      {"itemexcl", [&] { CResRef item("SW1H01"); return rules.GetItemExclusionValue(&item); }},
      {"SUMMLIMT", [&] { return rules.GetSummonLimit(k); }},
      {"STATVAL", [&] { return int64_t(rules.GetStatValue(k)); }},
      {"DualClas", [&] { return rules.CanDualClass(2, 1, 0) ? want("DualClas") : 0; }},
      {"CLSRCREQ", [&] { return rules.IsClassAllowedForRace(2, 1) ? want("CLSRCREQ") : 0; }},
      {"AbDCDsRq", [&] { uint8_t m[6]; rules.GetDualClassTargetRequirements(2, 0, m); return m[5] == uint8_t(want("AbDCDsRq")) ? want("AbDCDsRq") : 0; }},
      {"AbDCScRq", [&] { uint8_t m[6]; rules.GetDualClassSourceRequirements(2, 0, m); return m[0] == uint8_t(want("AbDCScRq")) ? want("AbDCScRq") : 0; }},
      {"StrtGold", [&] { return rules.RollStartingGold(creature.sprite) != 0 ? want("StrtGold") : 0; }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(), want(c.table)) << c.table;
  CPoint p;
  rules.GetStartPos(p, 0);
  // Both coordinates come from cells of the same table, so both equal its default.
  EXPECT_EQ(p, CPoint(want("STARTPOS"), want("STARTPOS")));
  int32_t env = 0;
  float f[4] = {};
  // The environment's cell equals its table's default, so the look-up stops there.
  EXPECT_FALSE(rules.GetSoundEnvironment(k, env, f[0], f[1], f[2], f[3]));
  int32_t amount = 0, duration = 0;
  float u = 0, v = 0;
  EXPECT_TRUE(rules.GetFogPointSettings(k, amount, duration, p, u, v));
  EXPECT_EQ(amount, want("FOGPT"));
  int32_t contrast = 0, pre = 0;
  uint32_t inner = 0, outer = 0;
  float alpha = 0;
  rules.GetFogAreaSettings(k, contrast, inner, outer, alpha, pre);
  EXPECT_EQ(contrast, want("FOGAREA"));
}

// With no rule table at all every accessor answers its default; this runs
// under the sanitizers, so a read outside a table or a walk that never ends
// fails here.
TEST(GameRulesBuild, NoTablesAtAll) {
  // No folder is attached in this test, so whatever the accessors answer comes from their built-in
  // fallbacks.
  RulesResources res;
  CGameRules rules;
  TestCreature creature(52, 2, 7, 2);
  const CString k("KEY");
  // Kit 0x4 has a built-in name even without tables, while the unknown kit 0x4005 falls back to
  // the name of class 2.
  EXPECT_EQ(std::string(rules.GetClassString(2, 0x4)), "KENSAI");
  EXPECT_EQ(std::string(rules.GetClassString(2, 0x4005)), "FIGHTER");
  EXPECT_EQ(rules.GetKitClass(0x4005), 0u);
  EXPECT_EQ(rules.GetClassTextColumn2(2, 0, 0), -1);
  EXPECT_EQ(rules.GetClassTextColumn5(2, 0, 0), -1);
  EXPECT_EQ(rules.GetClassTextColumn8(6, 0, 0), 0xF00090);  // a table narrower than 10 columns
  // Starts as non-empty text, so the check below tells a cleared result from one that was never
  // touched.
  CString name("x");
  EXPECT_EQ(rules.GetClassNameLower(2, 0, 0, name, &creature.sprite), 0u);
  EXPECT_EQ(std::string(name), "");
  // The creature is optional here: a null pointer must be accepted. Only completing the call is
  // tested.
  rules.GetClassNameMixed(2, 0, 0, name, nullptr);
  // Callers get a table even when nothing was loaded, so the result is never null for this class.
  EXPECT_NE(rules.GetClassAbilityTable(2, 0), nullptr);
  EXPECT_EQ(rules.GetClassAbilityTable(2, 0x4005), &rules.Table(RuleTable::CLABFI01));  // no kit list row: the base table
  EXPECT_EQ(rules.IsAlignmentAllowed(2, 0x11, 0), 0);
  EXPECT_EQ(rules.GetStartingReputation(0x11), 0);
  // Without a table the second argument, 9, comes back as the answer.
  EXPECT_EQ(rules.GetAnimationSpeed(3, 9), 9);
  // No result is checked; the call only has to finish without a bad read. The same holds for the
  // other calls below that have no expectation after them.
  rules.GetDefaultColors(creature.sprite);
  EXPECT_EQ(rules.GetCharSoundEntry(CString("default"), 4, 2), -1);
  // The banter settings and the area node value have built-in defaults other than 0, unlike most
  // of the numbers checked below.
  EXPECT_EQ(rules.GetBanterFrequency(), 600);
  EXPECT_EQ(rules.GetBanterProbability(), 10);
  EXPECT_EQ(rules.GetBanterReplayDelay(), 150);
  EXPECT_EQ(rules.GetBanterSpecialProbability(), 25);
  EXPECT_EQ(rules.GetAreaNodeValue(k), 32000);
  EXPECT_FALSE(rules.GetFallenFlag(6, 0));
  int32_t a = 5, b = 5;
  EXPECT_FALSE(rules.GetContingencyConditionRow(a, b, 3));
  // Set to a valid name beforehand, so that the check after the call shows it was cleared.
  CResRef power("X");
  auto list = rules.ResolveSwitchTable(CResRef("CHAPTER1"), 1, 2, 10, power);
  // An empty list, not a null pointer, is the answer when nothing is found, so a caller can walk
  // it directly. The assertion guards the dereference that follows.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(power.IsValid());
  CPtrList names;
  CResRef bmp;
  rules.ResolveSwitchTableList(CResRef("CHAPTER1"), 1, 2, 10, bmp, names);
  EXPECT_EQ(names.GetCount(), 0);
  EXPECT_EQ(rules.GetSongFromTable(CResRef("CHAPTER1")), -1);
  EXPECT_FALSE(rules.LoadCampaignTables(CString("ARENA")));
  // Resetting must also work straight after a campaign load that failed.
  rules.ResetCampaignTables();
  EXPECT_EQ(rules.RollStartingGold(creature.sprite), 0);
  EXPECT_EQ(rules.GetExperienceCap(creature.sprite), 0u);
  EXPECT_EQ(rules.GetRaceTextColumn1(2), -1);
  EXPECT_EQ(rules.FindHateRaceRow(4), -1);
  EXPECT_FALSE(rules.CanDualClass(2, 0, 0));
  CString title, desc;
  rules.GetScriptDescription(CString("MYSCRIPT"), title, desc);
  EXPECT_EQ(rules.GetDonationRumourChance(1000), 0);
  EXPECT_EQ(rules.GetItemSpecValue(CResRef("SW1H01"), 1), -1);
  EXPECT_EQ(rules.GetItemExclusionValue(nullptr), 0);
  int32_t env = 7;
  float f[4] = {1, 2, 3, 4};
  EXPECT_FALSE(rules.GetSoundEnvironment(k, env, f[0], f[1], f[2], f[3]));
  int32_t contrast = 0, pre = 1;
  uint32_t inner = 0, outer = 0;
  float alpha = 0;
  // The fog settings report success even without a table and fill in defaults, whereas
  // GetSoundEnvironment above reports failure.
  EXPECT_TRUE(rules.GetFogAreaSettings(k, contrast, inner, outer, alpha, pre));
  EXPECT_EQ(contrast, 0);
  CPoint p;
  // These two are pure outputs: they go in without a value and are not read afterwards.
  float u, v;
  EXPECT_TRUE(rules.GetFogPointSettings(k, a, b, p, u, v));
  EXPECT_EQ(rules.GetSummonTableCount(), 0);
  // The count is 0, yet index 0 still gives a reference to a real, empty table object, so the
  // count is what tells whether any summon table exists.
  EXPECT_EQ(&rules.GetSummonTable(0), &rules.Table(RuleTable::MONSUM01));
  EXPECT_EQ(std::string(rules.GetStatName(1)), "");
  int32_t value = 9;
  EXPECT_EQ(rules.FindSevenEyesRow(creature.sprite, 1, 2, k, value), -1);
  EXPECT_EQ(value, 9);  // no row visited
  // The remaining look-ups: empty texts and names, zero numbers.
  CString text("x");
  CResRef ref("X");
  // Nonzero starting values make the zeros expected below proof that the accessors wrote to them.
  uint8_t byte = 9, mins[6] = {1, 1, 1, 1, 1, 1};
  rules.GetCSoundEntry(text, 0);
  EXPECT_EQ(std::string(text), "");
  EXPECT_EQ(std::string(rules.GetInteractionDialogFile(text, k)), "");
  EXPECT_EQ(std::string(rules.GetAchievementId(text, k)), "");
  rules.GetBardPickPockets(1, byte);
  EXPECT_EQ(byte, 0);
  rules.GetStatDescription(1, text);
  EXPECT_EQ(std::string(text), "");
  EXPECT_FALSE(rules.GetSplAutoPEntry(ref, 1, 0).IsValid());
  EXPECT_FALSE(rules.GetContingencyTargetRow(a, b, 0));
  EXPECT_EQ(std::string(rules.GetDreamScriptFile(k)), "");
  // The table is handed out by reference even when absent; its height of 0 is what marks it as
  // empty.
  EXPECT_EQ(rules.GetNPCLevelTable().m_nSizeY, 0);
  // Starts away from the origin, so that (0, 0) shows the accessor sets the point even when it
  // finds no table.
  CPoint p2(5, 5);
  rules.GetStartAreaTutorial(ref, p2);
  EXPECT_EQ(p2, CPoint(0, 0));
  rules.GetStartPosTutorial(p2, 5);
  EXPECT_FALSE(rules.GetStartingWeapon(2).IsValid());
  EXPECT_FALSE(rules.GetTpxPartyCharacter(0).IsValid());
  rules.GetRaceName(1, text);
  // These accessors fall back to 0, including the reputation text and the tooltip, whereas the
  // class and race text columns above answer -1. A caller can't use one test for "no text" on both
  // groups.
  EXPECT_EQ(rules.GetRaceTHAC0Bonus(3, 1) + rules.GetRaceFeatValue(1, -1) + rules.GetHateRaceColumn0(0) +
                rules.GetHateRaceColumn1(0) + rules.GetHateRaceColumn2(0) + rules.GetClassSkillValue(creature.sprite, k) +
                rules.GetReputationText(0) + rules.GetTooltipEntry(k, 1) + rules.GetItemTypeSlot(1) +
                rules.GetItemUseFlag(k) + rules.GetItemUseStrref(k) + rules.GetSummonLimit(k),
            0);
  EXPECT_FALSE(rules.IsClassAllowedForRace(2, 1));
  rules.GetDualClassSourceRequirements(2, 0, mins);
  // The first and last of the six minimums stand for the whole array, which was filled with ones.
  EXPECT_EQ(mins[0] + mins[5], 0);
  rules.GetPartyAIScript(ref, creature.sprite);
  EXPECT_FALSE(ref.IsValid());
  EXPECT_FALSE(rules.GetFamiliar(0x22).IsValid());
  EXPECT_EQ(rules.GetLoreBonus(1, 2), 0u);
  rules.GetMovieDescription(k, text);
  EXPECT_EQ(std::string(rules.GetItemUseText(k)), "");
  EXPECT_EQ(std::string(rules.GetMonkFistItem(1)), "");
  EXPECT_FALSE(rules.GetItemTypeDropSound(1).IsValid());
  EXPECT_EQ(rules.GetStatValue(k), 0.0f);
  EXPECT_EQ(rules.m_nConcentration, 0);
  // Joined with a bitwise or, the three values give 0 only if each of them is 0, even if some were
  // negative.
  EXPECT_EQ(rules.m_nPPBehave[0] | rules.m_nPPBehave[1] | rules.m_nPPBehave[2], 0);
  // A free function, not a member of the rule object, and it too must cope with having no tables.
  EXPECT_EQ(vortan::GetSaveNameCount(), 0);
}

}  // namespace
