// Fuzzes the rule object with one of its tables replaced by the input: the first byte picks the table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "creature/GameSprite.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"

namespace {

// The tables whose rows the rules walk, and a switch table of the caller's.
const char* const kSlots[] = {"CLASTEXT", "KitList", "7EYES",    "CAMPAIGN", "SMTABLES", "SPEECH", "DMGTYPES",
                              "SWITCHT",  "SndEnvrn", "FOGAREA", "RACETEXT", "HateRace", "MGSRCREQ", "ITEMSPEC"};
constexpr size_t kSlotCount = sizeof(kSlots) / sizeof(kSlots[0]);

void Attach(const char* name, const std::string& text) {
  CResource* r = dimmFindResource(CResRef(name), 1012, true);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
}

// Builds the rules over the registered tables and asks every rule that walks
// rows or columns, with the selector choosing the creature and the flag.
void Exercise(uint8_t selector) {
  CMerGame game;
  game.m_bExpansionTables = selector & 0x80;
  CGameRules rules;
  rules.SetGame(&game);
  CGameSprite creature;
  creature.m_id = 1;
  creature.m_liveTypeAI = CScriptObjectSpec(2, 1, selector % 8, selector % 22, 0, 1 + (selector & 1), 0x22, 1);
  creature.m_kit = 0x4000 | (selector % 40);
  creature.m_dwFlags = CGameSprite::kFormerFighter;
  for (int f = 0; f < 256; f += 3) creature.m_derivedStats.SetFlag256(f, true);
  int32_t creatureId = -1;
  CObjectRegistry::Add(creatureId, &creature, true);

  for (uint8_t cls = 0; cls < 23; ++cls) {
    uint32_t kits[] = {0, 0x4000, 0x4000u | cls, 0x80, 0x80000000u};
    for (uint32_t kit : kits) {
      rules.GetClassString(cls, kit);
      rules.GetClassTextColumn5(cls, kit, 0x200);
      rules.GetClassTextColumn8(cls, kit, 0);
      rules.GetClassAbilityTable(cls, kit);
      CString name;
      rules.GetClassNameLower(cls, kit, 0, name, &creature);
      rules.GetClassNameMixed(cls, kit, 0, name, nullptr);
    }
  }
  rules.GetKitClass(0x4005);
  int32_t value = 0;
  rules.FindSevenEyesRow(creature, 12, 3, CString("NAME"), value);
  CResRef power;
  rules.ResolveSwitchTable(CResRef("SWITCHT"), 2, 2, 9, power);
  CPtrList names;
  CResRef bmp;
  rules.ResolveSwitchTableList(CResRef("SWITCHT"), 1, 3, 10, bmp, names);
  while (!names.IsEmpty()) delete static_cast<CResRef*>(names.RemoveHead());
  rules.GetSongFromTable(CResRef("SWITCHT"));
  for (const char* campaign : {"ARENA", "MAIN", "*"}) {
    if (!rules.LoadCampaignTables(CString(campaign))) rules.ResetCampaignTables();
  }
  for (int i = -1; i < 4; ++i) rules.GetSummonTable(i);
  int32_t env = 0, contrast = 0, pre = 0;
  uint32_t inner = 0, outer = 0;
  float f[5] = {};
  rules.GetSoundEnvironment(CString("K1"), env, f[0], f[1], f[2], f[3]);
  rules.GetFogAreaSettings(CString("K1"), contrast, inner, outer, f[4], pre);
  rules.GetRaceTextColumn4(2);
  rules.FindHateRaceRow(5);
  rules.GetItemSpecValue(CResRef("SW1H01"), 1);
  rules.GetExperienceCap(creature);
  rules.RollStartingGold(creature);
  CObjectRegistry::Remove(creatureId);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  dimmShutdownResources();
  const char* slot = kSlots[data[0] % kSlotCount];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Attach(slot, text);
  // A sound-reference table naming environments, so that the environment
  // look-up reaches a fuzzed environment table.
  Attach("SndResRf", "2DA\n*\nENVIRONMENT\nK1 CAVE\nK2 HALL\n");
  Exercise(data[0]);
  vortan::GetStartExperience() = vortan::StartExperience();
  // Nothing stays registered between inputs (nor at exit, for the leak check).
  dimmShutdownResources();
  return 0;
}
