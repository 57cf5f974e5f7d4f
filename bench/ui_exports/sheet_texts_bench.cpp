// The record page's four texts for a creature fighting with two weapons, against snprintf of as many lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/resources/CResource.h"
#include "rules/tables/CGameRules.h"
#include "ui/exports/RecordTexts.h"

namespace {

// A minimal item file: the header, one melee ability with dice and one
// worn armour effect.
std::vector<uint8_t> ItemBytes(uint16_t type, uint8_t proficiency, uint8_t dice, uint8_t sides) {
  // The header takes 0x72 bytes, the ability 56 and the effect 48, 218 in all. Whatever is not set
  // below stays zero.
  std::vector<uint8_t> b(0x72 + 56 + 48, 0);
  std::memcpy(b.data(), "ITM V1  ", 8);
  // Values are written low byte first whatever the machine's own order: 0x1234 becomes 34 12.
  auto put16 = [&](size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  put16(0x1C, type);
  b[0x31] = proficiency;
  put32(0x64, 0x72);      // abilities
  put16(0x68, 1);
  put32(0x6A, 0x72 + 56);  // effects
  put16(0x70, 1);          // one global effect
  uint8_t* a = &b[0x72];
  a[0] = 1;
  a[0x16] = sides;
  a[0x18] = dice;
  a[0x26] = 1;
  uint8_t* e = &b[0x72 + 56];
  e[0] = 0;      // opcode 0, armour class bonus
  e[4] = 1;      // param1
  e[0x0C] = 2;   // while worn
  return b;
}

// Members are destroyed in reverse order, so the creature goes first, while the rules and the item
// bytes still exist.
struct Armed {
  std::unique_ptr<CGameRules> rules = std::make_unique<CGameRules>();
  std::vector<uint8_t> sword = ItemBytes(20, 89, 1, 8), dagger = ItemBytes(16, 90, 1, 4);
  std::unique_ptr<CGameSprite> c = std::make_unique<CGameSprite>();
  Armed() {
    rules->Table(RuleTable::STRMOD).LoadText("2DA V1.0\n0\n A B\n17 1 1\n18 1 2\n");
    rules->Table(RuleTable::WSPECIAL).LoadText("2DA V1.0\n0\n A B\n0 0 0\n1 0 0\n2 1 2\n");
    rules->Table(RuleTable::DEXMOD).LoadText("2DA V1.0\n0\n A B C\n16 0 1 -2\n");
    // The bytes are attached under the names that the two items below are created with, so no item
    // file is needed on disk. This has to come before the texts are built.
    dimmAttachData(dimmFindResource(CResRef("BNSWORD"), 1005, true), sword.data(), uint32_t(sword.size()), false, true);
    dimmAttachData(dimmFindResource(CResRef("BNDAGGR"), 1005, true), dagger.data(), uint32_t(dagger.size()), false,
                   true);
    c->m_equipment[35].reset(new CItemInstance(CResRef("BNSWORD"), 0, 0, 0, 0, 0));
    c->m_equipment[9].reset(new CItemInstance(CResRef("BNDAGGR"), 0, 0, 0, 0, 0));
    // This is the slot that holds the sword; the dagger sits in slot 9 as the second weapon.
    c->m_selectedWeapon = 35;
    // 89 is the proficiency number written into the sword's bytes. The dagger's, 90, is not set
    // here.
    c->m_derivedStats.SetStat(89, 2);  // a proficiency of 2
    // 17 has a row in the STRMOD table loaded above, as the 16 set next has in DEXMOD.
    c->m_derivedStats.SetStat(36, 17);
    c->m_derivedStats.SetStat(40, 16);
    c->m_derivedStats.SetStat(84, 3);
    c->m_bonusStats.SetStat(7, 1);
  }
};

// Builds the texts once and counts line feeds. The count starts at 4 because each text has one
// line more than it has feeds, so two feeds mean three lines and an empty text counts as one.
int LineCount() {
  Armed w;
  CString ac, hp, toHit, damage;
  vortan::BuildRecordInformationText(*w.c, ac, hp, toHit, damage);
  int n = 4;
  for (const CString* s : {&ac, &hp, &toHit, &damage})
    for (const char* p = s->GetString(); *p; ++p) n += *p == '\n';
  return n;
}

void BM_RecordTextsTwoWeapons(benchmark::State& state) {
  Armed w;
  CString ac, hp, toHit, damage;
  for (auto _ : state) {
    vortan::BuildRecordInformationText(*w.c, ac, hp, toHit, damage);
    benchmark::DoNotOptimize(toHit.GetString());
  }
}
BENCHMARK(BM_RecordTextsTwoWeapons);

// The baseline: snprintf of as many labelled lines into a buffer.
void BM_SnprintfSameLines(benchmark::State& state) {
  // Counted before the loop, so the baseline's time holds none of the work of building the texts.
  const int lines = LineCount();
  char buffer[4096];
  for (auto _ : state) {
    size_t at = 0;
    for (int i = 0; i < lines && at < sizeof buffer - 64; ++i)
      at += size_t(std::snprintf(buffer + at, sizeof buffer - at, "\n%s: %+d", "#F00478", -i));
    // Each line overwrites the terminator of the one before, since snprintf's result leaves it
    // out. For i = 5 a line takes 12 characters, well within the 64 bytes kept free at the end.
    benchmark::DoNotOptimize(buffer);
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_SnprintfSameLines);

}  // namespace

BENCHMARK_MAIN();
