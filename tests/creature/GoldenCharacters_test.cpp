// Golden characters: the generator's own model of the rules and the engine's refresh agree on armour class, THAC0, attacks and the hand bonuses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "creature/StateFixture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// Builds one creature from each non-empty line of golden.txt, runs a single refresh on it and
// compares seven derived statistics with the numbers after the bar. The rule tables and item files
// are put in place before the loop, because creatures are equipped and refreshed inside it.
// ProficientCreature answers proficiency queries from a map, so a line's two levels take effect
// without any stored proficiency, and an id not in the map counts as zero.
class ProficientCreature : public StateCreature {
 public:
  int32_t GetProficiency(int32_t id) const override {
    auto it = levels.find(id);
    return it != levels.end() ? it->second : 0;
  }
  std::map<int32_t, int32_t> levels;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GoldenCharacters, TheEngineAgreesWithTheGeneratorsModel) {
  const TempDir& dir = GeneratedFixtureDir("golden");
  StateWorld w;
  // The last branch of the chain takes whatever name is left, so a fifth name added here without
  // its own case would be loaded over WSPECIAL.
  for (const char* t : {"STRMOD", "STRMODEX", "DEXMOD", "WSPECIAL"}) {
    RuleTable table = std::string(t) == "STRMOD"     ? RuleTable::STRMOD
                      : std::string(t) == "STRMODEX" ? RuleTable::STRMODEX
                      : std::string(t) == "DEXMOD"   ? RuleTable::DEXMOD
                                                     : RuleTable::WSPECIAL;
    w.Table(table, ReadText(dir / (std::string(t) + ".2DA")));
  }
  std::map<std::string, int32_t> proficiencyOf = {
      {"C6GTWO", 93}, {"C6GSWD", 89}, {"C6GDAG", 90}, {"C6GMACE", 91}, {"C6GSHLD", 0}};
  for (const auto& [name, prof] : proficiencyOf) {
    std::optional<Bytes> bytes = ReadFile(dir / (name + ".ITM"));
    ASSERT_TRUE(bytes);
    AttachBytes(name, 1005, *bytes);
  }
  std::istringstream lines(ReadText(dir / "golden.txt"));
  std::string line;
  int characters = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string name, main, off, bar;
    int strength, extra, dex, ac, thac0, attacks, pmain, poff;
    in >> name >> strength >> extra >> dex >> ac >> thac0 >> attacks >> main >> off >> pmain >> poff >> bar;
    int expect[7];
    for (int& e : expect) in >> e;
    // A line with a field too many or too few would shift the expected numbers, and this stops
    // before they are compared.
    ASSERT_EQ(bar, "|") << line;

    auto c = std::make_unique<ProficientCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
    // Ten goes into all seven bytes 0x238 to 0x23E first; the next lines overwrite 0x238, 0x239
    // and 0x23C, and the other four stay at ten.
    for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, 10);
    c->m_baseStats.SetU8(0x238, uint8_t(strength));
    c->m_baseStats.SetU8(0x239, uint8_t(extra));
    c->m_baseStats.SetU8(0x23C, uint8_t(dex));
    c->m_baseStats.SetU16(F::kArmorClass, uint16_t(ac));
    c->m_baseStats.SetU8(F::kTHAC0, uint8_t(thac0));
    c->m_baseStats.SetU8(F::kAttacks, uint8_t(attacks));
    c->m_baseStats.SetU16(F::kMaxHitPoints, 30);
    c->m_baseStats.SetU16(F::kHitPoints, 30);
    c->levels[proficiencyOf[main]] = pmain;
    // If both hands share a proficiency id, this write replaces the main hand's level. A name the
    // map lacks would be added with id 0 instead of failing.
    c->levels[proficiencyOf[off]] = poff;
    c->m_equipment[35].reset(new CItemInstance(CResRef(main.c_str()), 0, 0, 0, 0, 0));
    c->m_equipment[9].reset(new CItemInstance(CResRef(off.c_str()), 0, 0, 0, 0, 0));
    c->m_selectedWeapon = 35;
    c->SyncItemFields();
    StateWorld::Rebuild(*c);
    const CCreatureStats& d = c->m_derivedStats;
    const int got[7] = {d.GetStat(2), d.GetStat(7), d.GetStat(8), d.GetStat(84), d.GetStat(85), d.GetStat(86),
                        d.GetStat(87)};
    const char* what[7] = {"armour class", "THAC0", "attacks", "to-hit right", "to-hit left", "damage right",
                           "damage left"};
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(got[i], expect[i]) << name << ": " << what[i] << " " << c->m_sToHitTextRight.GetString();
    w.creatures.push_back(std::move(c));
    ++characters;
  }
  // ReadText gives an empty string for a file it cannot open, so without this count an absent
  // golden.txt would pass with no comparison made.
  EXPECT_EQ(characters, 3);
}

}  // namespace
}  // namespace vortan::testing
