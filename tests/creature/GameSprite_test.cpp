// The creature object: construction with the registry, scripts by level, identities, ranges and the area actor record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "creature/CreatureRecords.h"
#include "creature/CreatureRules.h"
#include "creature/GameSprite.h"
#include "framework/core/Options.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "net/NetMessageMakeGlobal.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/core/ProcessContext.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "effects/CActiveEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/ItemSeams.h"
#include "rules/tables/ItemWorldSeam.h"
#include "game/TimerWorld.h"
#include "creature/InventoryCursor.h"
#include "rules/tables/RulesFixture.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

Bytes GenerateCre(const std::string& spec) {
  TempDir dir;
  std::string out = dir / "c.cre";
  if (RunFixtureGen({"cre", out, "--json", spec}) != 0) return {};
  auto bytes = ReadFile(out);
  return bytes ? *bytes : Bytes();
}

// A registered creature built from an image, unregistered again at the end.
struct Built {
  CGameSprite* c = nullptr;
  explicit Built(const Bytes& image, uint32_t schedule = 0x00FFFFFF, int16_t facing = 18) {
    c = new CGameSprite(image.data(), uint32_t(image.size()), 1, 450, 7, 9, schedule, 30, 40, facing, false);
  }
  ~Built() {
    CObjectRegistry::Remove(c->m_id);
    delete c;
  }
};

TEST(GameSprite, ConstructionRegistersReadsAndSettlesHitPoints) {
  Bytes image = GenerateCre(R"({"hp": 0, "max_hp": 2, "levels": [6, 0, 0], "identity": [2,0,0,2,0,0,0,0,0,0,0,0,0,0,0,0]})");
  ASSERT_FALSE(image.empty());
  Built b(image);
  CGameSprite& c = *b.c;
  CGameSprite* found = nullptr;
  ASSERT_EQ(CObjectRegistry::Lookup(c.m_id, found), CObjectRegistry::kFound);
  EXPECT_EQ(found, &c);
  EXPECT_EQ(c.m_nDirection, 2);  // facing 18 wraps to 2
  EXPECT_EQ(c.m_nDesiredFacing, 2);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(c.m_nRandomRolls[i] >= 1 && c.m_nRandomRolls[i] <= 20) << i;
  for (int i = 5; i < 7; ++i) EXPECT_LT(c.m_nRandomRolls[i], 100) << i;
  for (int i = 7; i < 9; ++i) EXPECT_LT(c.m_nRandomRolls[i], 20) << i;
  EXPECT_EQ(c.m_bSpawned, 1);
  EXPECT_EQ(c.m_nRemovalTime, 450u);
  EXPECT_EQ(c.m_ptDestination, CPoint(30, 40));
  EXPECT_EQ(c.m_bVisible, 1);
  EXPECT_EQ(c.m_nSequence, 6);
  // Maximum hit points are at least the level; no hit points means dead.
  EXPECT_EQ(c.m_derivedStats.GetStat(1), 6);
  EXPECT_NE(c.GetLiveStats().m_nState & 0x800, 0u);
  EXPECT_NE(c.m_baseStats.U32(F::kState) & 0x800, 0u);
  EXPECT_EQ(c.m_nRangeUnits, 14);
  EXPECT_EQ(c.m_cResRefFirstLetter, '*');
  // The members that start away from 0: no round of attacks, no part in a
  // dialog, the flash colour's red and the highest hit points' ceiling.
  EXPECT_EQ(c.m_nAttackFrame, -2);
  EXPECT_EQ(c.m_nDialogRole, -1);
  EXPECT_EQ(c.m_rgbFlashColor, 0x1E1EFFu);
  EXPECT_EQ(c.m_nHighestHitPoints, 0x7FFF);
  ASSERT_NE(c.m_pAnimation, nullptr);  // the factory's kind for ID 0
  EXPECT_GT(c.GetMoveScale(), 0);
  // An ID the factory has no animation for: nothing moves or draws.
  Built none(GenerateCre(R"({"animation": 61440})"));
  EXPECT_EQ(none.c->m_pAnimation, nullptr);
  EXPECT_EQ(none.c->GetMoveScale(), 0);
  none.c->m_pos = CPoint(100, 100);
  none.c->UpdateAnimationOffset();
  EXPECT_EQ(none.c->m_animationOffset, CPoint(100, 100));
  EXPECT_EQ(none.c->m_bNonCharacterAnimation, 1);

  // Absent at the hour the schedule leaves out.
  Built away(image, 0);
  EXPECT_EQ(away.c->m_bVisible, 0);
}

TEST(GameSprite, ScriptsByLevelAndTheirNames) {
  CGameSprite c;
  auto* s0 = new CScript(CResRef("OVR1"));
  c.SetScript(0, s0);
  EXPECT_EQ(c.m_scripts[0], s0);
  EXPECT_STREQ(c.m_baseStats.ResRef(F::kScripts).GetString(), "OVR1");
  // Level 7 goes to slot 6, where the script passes read it; slot 7 is
  // the trigger-less script's.
  auto* s7 = new CScript(CResRef("DEFAULTS"));
  c.SetScript(7, s7);
  EXPECT_EQ(c.m_scripts[6], s7);
  EXPECT_EQ(c.m_scripts[7], nullptr);
  EXPECT_STREQ(c.m_baseStats.ResRef(F::kScripts + 32).GetString(), "DEFAULTS");
  c.SetScript(0, nullptr);
  EXPECT_EQ(c.m_scripts[0], nullptr);
  EXPECT_STREQ(c.m_baseStats.ResRef(F::kScripts).GetString(), "");
  // Levels 3 and 9 have no slot: nothing changes, and the script handed
  // over is dropped (the leak check sees one that is kept nowhere).
  for (int16_t level : {3, 9}) {
    auto* three = new CScript(CResRef("THREE"));
    c.SetScript(level, three);
    for (CScript* slot : c.m_scripts) EXPECT_NE(slot, three);
  }
  // Level 2 keeps its name apart; a null script empties it.
  c.SetScript(2, new CScript(CResRef("SPEC")));
  EXPECT_TRUE(c.m_specificScript == "SPEC");
  c.SetScript(2, nullptr);
  EXPECT_TRUE(c.m_specificScript.ToString().IsEmpty());
}

TEST(GameSprite, LoadScriptsDropsScriptsWithoutBlocks) {
  // No resources here: every script reads empty and only the class script
  // (read without the alternate type) stays.
  Bytes image = GenerateCre(R"({"scripts": ["OVR", "CLS", "RACE", "GEN", "DEF"]})");
  CGameSprite c;
  c.InitFromImage(image.data(), uint32_t(image.size()), 0);
  c.LoadScripts(false);
  // The class script (level 4) sits in slot 3.
  for (int slot : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(c.m_scripts[slot], nullptr) << slot;
  ASSERT_NE(c.m_scripts[3], nullptr);
  EXPECT_TRUE(c.m_scripts[3]->m_cResRef == "CLS");
  c.LoadScripts(true);
  EXPECT_EQ(c.m_scripts[3], nullptr);
  // The names stay in the image either way.
  EXPECT_STREQ(c.m_baseStats.ResRef(F::kScripts + 8).GetString(), "CLS");
}

TEST(GameSprite, RangesIdentitiesAndResourceNames) {
  CGameSprite c;
  EXPECT_EQ(c.GetVisualRange(), 448);
  EXPECT_EQ(c.GetAudibleRange(), 672);
  EXPECT_EQ(c.GetSightRadius(), 448);
  EXPECT_EQ(c.GetTerrainTable()[8], 0xFF);
  EXPECT_EQ(c.GetVisibleTerrainTable()[8], 5);
  EXPECT_FALSE(c.CanSeeInvisible());
  c.m_derivedStats.SetStat(81, 1);
  EXPECT_TRUE(c.CanSeeInvisible());

  CScriptObjectSpec file(2, 4, 1, 2, 0, 1, 0, -1);
  c.SetObjectSpecs(file, true, true);
  CScriptObjectSpec charmed = file;
  charmed.m_EnemyAlly = 255;
  charmed.m_General = 3;
  c.SetObjectSpecs(charmed, true, false);
  c.RestoreObjectSpec();
  EXPECT_EQ(c.GetAIType().m_EnemyAlly, 2);
  EXPECT_EQ(c.GetAIType().m_General, 4);
  EXPECT_EQ(c.m_liveSpec.m_EnemyAlly, 2);
  EXPECT_EQ(c.m_liveSpec.m_General, 3);  // the live General stays
  c.CopyLiveGeneral();
  EXPECT_EQ(c.GetAIType().m_General, 3);
  EXPECT_EQ(c.m_fileSpec.m_General, 3);

  c.SetResRef(CResRef("GOBLIN"));
  EXPECT_EQ(c.m_cResRefFirstLetter, 'G');
  c.SetResRef(CResRef("*OBLIN"));
  EXPECT_EQ(c.m_cResRefFirstLetter, 'G');  // an embedded mark keeps the letter
}

TEST(GameSprite, AreaActorRecordClampsWritesAndReadsBack) {
  Bytes image = GenerateCre(R"({"flags": 2048, "hp": 9, "max_hp": 9,
                                 "script_name": "Guard"})");
  ASSERT_FALSE(image.empty());
  Built b(image, 0x00800001, 3);
  CGameSprite& c = *b.c;
  c.SetResRef(CResRef("GUARD"));
  c.m_sName = "Sir Custom";
  c.m_bNameLooked = true;
  c.m_nTimesTalkedTo = 5;
  c.m_specificScript = CResRef("SPECIFIC");
  c.m_dwFlags |= 0x80000000u;
  CGameArea area;
  area.m_nAreaWidth = 1000;
  area.m_nAreaHeight = 800;
  c.m_pArea = &area;
  c.m_pos = CPoint(-250, 950);  // 150 outside on both axes
  c.m_walkFraction[0] = 0.5;

  CAreaActorRecord r;
  uint8_t* written = nullptr;
  c.WriteAreaActorRecord(r, written);
  std::unique_ptr<uint8_t[]> own(written);
  c.m_pArea = nullptr;
  EXPECT_EQ(r.m_x, -100);
  EXPECT_EQ(r.m_y, 900);
  EXPECT_EQ(c.m_pos, CPoint(-100, 900));  // the creature itself moves
  EXPECT_EQ(c.m_walkFraction[0], 0.0);
  EXPECT_EQ(c.m_walkFraction[1], 1.0);
  EXPECT_EQ(r.m_resRef[0], '*');
  EXPECT_EQ(std::memcmp(r.m_resRef + 1, "UARD", 4), 0);
  EXPECT_EQ(r.m_firstLetter, 'G');
  EXPECT_EQ(r.m_removalSeconds, 30u);
  EXPECT_EQ(r.m_schedule, StoreSchedule(0x00800001));
  EXPECT_EQ(r.m_facing, 2);  // facing 3, rounded by the ready sequence of construction
  EXPECT_EQ(r.m_timesTalkedTo, 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.m_name), "Sir Custom");
  EXPECT_STREQ(reinterpret_cast<const char*>(r.m_scriptName), "Guard");
  EXPECT_EQ(std::memcmp(r.m_scripts[5], "SPECIFIC", 8), 0);
  EXPECT_EQ(c.m_dwFlags & 0x80000000u, 0u);
  ASSERT_EQ(r.m_imageSize, image.size());
  EXPECT_EQ(Bytes(written, written + r.m_imageSize), image);

  // The area loader's path: the record's fields into a new creature.
  r.m_flags = 0x08;
  std::memcpy(r.m_scriptName, "Watchman", 9);
  std::memcpy(r.m_dialog, "GDLG", 4);
  std::memcpy(r.m_scripts[0], "  OVRX", 6);  // leading blanks go
  std::unique_ptr<CGameSprite> back(CGameSprite::CreateFromActorRecord(r, written, r.m_imageSize));
  EXPECT_EQ(back->m_nRemovalTime, 450u);
  EXPECT_EQ(back->m_dwSchedule, 0x00800001u);
  EXPECT_EQ(back->m_ptDestination, CPoint(30, 40));
  EXPECT_EQ(back->m_nMoveRestrictDistance, 7);
  EXPECT_EQ(back->m_nMoveRestrictDistanceToObject, 9);
  EXPECT_EQ(back->m_nDirection, 2);
  EXPECT_EQ(back->m_nTimesTalkedTo, 5u);
  EXPECT_STREQ(back->m_dialogResRef.GetString(), "GDLG");
  EXPECT_STREQ(back->m_sName.GetString(), "Sir Custom");
  EXPECT_TRUE(back->GetAIType().NameEquals("Watchman"));
  EXPECT_TRUE(back->m_fileSpec.NameEquals("Watchman"));
  EXPECT_EQ(back->m_cResRefFirstLetter, 'G');
  ASSERT_NE(back->m_scripts[0], nullptr);
  EXPECT_TRUE(back->m_scripts[0]->m_cResRef == "OVRX");
  EXPECT_STREQ(back->m_baseStats.ResRef(F::kScripts).GetString(), "OVRX");
  EXPECT_TRUE(back->m_specificScript == "SPECIFIC");
  EXPECT_NE(back->m_scripts[2], nullptr);
  CObjectRegistry::Remove(back->m_id);
}

TEST(GameSprite, ActorRecordOfACreatureInNoAreaSkipsTheClamp) {
  // No area of its own and no visible one: written at 0, 0, nothing to clamp to.
  Bytes image = GenerateCre("{}");
  Built b(image);
  b.c->m_pos = CPoint(5000, 5000);
  CAreaActorRecord r;
  uint8_t* written = nullptr;
  b.c->WriteAreaActorRecord(r, written);
  delete[] written;
  EXPECT_EQ(r.m_x, 0);
  EXPECT_EQ(r.m_y, 0);
  EXPECT_EQ(r.m_removalSeconds, 30u);
  b.c->m_nRemovalTime = 0xFFFFFFFFu;
  b.c->WriteAreaActorRecord(r, written);
  delete[] written;
  EXPECT_EQ(r.m_removalSeconds, 0xFFFFFFFFu);
}

TEST(GameSprite, RegisteredCopiesDropTheirItemsUnlessKept) {
  Bytes image = GenerateCre(R"({"flags": 2048, "gold": 50, "scripts": ["", "", "", "", "DEF"], "dialog": "DLG1",
      "items": [{"name": "HELM01"}, {"name": "SW1H01", "flags": 8}], "slots": {"0": 0, "9": 1, "weapon": 0}})");
  Built b(image);
  b.c->SetResRef(CResRef("KNIGHT"));
  std::unique_ptr<CGameSprite> kept(b.c->CreateCopy(true, true, true, false));
  EXPECT_EQ(kept->m_bCopy, 1);
  EXPECT_TRUE(kept->m_resRef == "KNIGHT");
  EXPECT_EQ(kept->m_cResRefFirstLetter, 'K');
  EXPECT_EQ(kept->m_dwFlags & 0x800u, 0u);
  EXPECT_TRUE(kept->m_dialogResRef.IsEmpty());
  EXPECT_STREQ(kept->m_baseStats.ResRef(F::kScripts + 32).GetString(), "");  // no default script
  EXPECT_EQ(kept->m_dwSchedule, 0x7FFFFFFFu);
  EXPECT_EQ(kept->m_baseStats.U32(F::kGold), 50u);
  ASSERT_TRUE(kept->m_equipment[6]);
  EXPECT_EQ(kept->m_equipment[6]->GetFlags() & 0x8u, 0x8u);  // marked
  EXPECT_EQ(kept->m_selectedWeapon, 35);
  CObjectRegistry::Remove(kept->m_id);

  std::unique_ptr<CGameSprite> bare(b.c->CreateCopy(false, false, true, false));
  EXPECT_EQ(bare->m_baseStats.U32(F::kGold), 0u);
  EXPECT_FALSE(bare->m_equipment[6]);
  EXPECT_FALSE(bare->m_equipment[35]);
  ASSERT_TRUE(bare->m_equipment[10]);  // the fist stays
  EXPECT_EQ(bare->m_selectedWeapon, 10);
  CObjectRegistry::Remove(bare->m_id);

  bare->ClearAll(false);
  for (const auto& item : bare->m_equipment) EXPECT_FALSE(item);
  EXPECT_EQ(bare->m_baseStats.U32(F::kFlags), 0u);
  EXPECT_TRUE(bare->TimedEffectList().IsEmpty());
}

TEST(GameSprite, SavedCharacterRecordOfAPartyMemberInNoArea) {
  CMerGame game;
  Bytes image = GenerateCre(R"({"flags": 2048, "long_name": 5, "short_name": 6})");
  Built b(image, 0x00FFFFFF, 5);
  CGameSprite& c = *b.c;
  ASSERT_TRUE(game.AddCharacterToParty(c.m_id, -1));
  c.SetResRef(CResRef("HERO"));
  c.m_sName = "Renamed";
  c.m_bNameLooked = true;
  c.m_bSelected = 1;
  c.m_nModalState = 3;
  c.m_nTriggerCounters[23] = -9;
  c.m_quickWeapons[2].m_slot = 37;
  c.m_quickWeapons[2].m_index = 1;
  c.m_quickSpells[0].m_resource = CResRef("SPWI101");
  c.m_characterStats.m_nBestKillName = 0;
  c.m_soundSetPrefix = CResRef("HEROSND");
  c.m_pos = CPoint(120, 340);

  CSavedCharacterRecord r;
  uint8_t* written = nullptr;
  c.FillGameCharacterRecord(r, written, false);
  std::unique_ptr<uint8_t[]> own(written);
  EXPECT_EQ(std::memcmp(r.m_area, "NO_AREA\0", 8), 0);  // no area and none remembered
  EXPECT_EQ(r.m_flags, 0x8001);
  EXPECT_EQ(r.m_viewX, 0);
  EXPECT_EQ(r.m_partyOrder, 0);
  EXPECT_EQ(r.m_resRef[0], '*');
  EXPECT_EQ(r.m_firstLetter, 'H');
  EXPECT_EQ(r.m_facing, 4u);  // facing 5, rounded by the sequence of construction
  EXPECT_EQ(r.m_modalState, 3);
  EXPECT_EQ(r.m_triggerCounters[23], -9);
  EXPECT_EQ(r.m_quickWeaponSlots[2], 37);
  EXPECT_EQ(r.m_quickWeaponAbilities[2], 1);
  EXPECT_EQ(std::memcmp(r.m_quickSpells[0], "SPWI101", 7), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.m_name), "Renamed");
  // The custom name stands in for both strrefs in the image.
  Bytes img(written, written + r.m_imageSize);
  EXPECT_EQ(img[0x08] & img[0x09] & img[0x0A] & img[0x0B] & img[0x0C] & img[0x0F], 0xFF);

  // Read back, to be placed: flag 0x8000 keeps it off every area.
  Built back(img);
  back.c->ReadGameCharacterRecord(r, true, false);
  EXPECT_EQ(back.c->m_bGlobal, 1);
  EXPECT_EQ(back.c->m_pArea, nullptr);
  EXPECT_EQ(back.c->m_pos, CPoint(120, 340));
  EXPECT_STREQ(back.c->m_sName.GetString(), "Renamed");
  EXPECT_EQ(back.c->m_nDirection, 4);
  EXPECT_EQ(back.c->m_nModalState, 3);
  EXPECT_EQ(back.c->m_nTriggerCounters[23], -9);
  EXPECT_EQ(back.c->m_characterStats.m_nBestKillName, -1);  // 0 reads as -1
  EXPECT_TRUE(back.c->m_soundSetPrefix == "HEROSND");
  EXPECT_EQ(back.c->m_cResRefFirstLetter, 'H');
  // Written again from the party, the record is the same: "NO_AREA" read
  // back is still no area.
  ASSERT_TRUE(game.AddCharacterToParty(back.c->m_id, -1));
  CSavedCharacterRecord again;
  uint8_t* image2 = nullptr;
  back.c->SetResRef(CResRef("HERO"));
  back.c->m_bSelected = 1;
  back.c->m_quickWeapons[2] = c.m_quickWeapons[2];
  back.c->m_quickSpells[0] = c.m_quickSpells[0];
  back.c->FillGameCharacterRecord(again, image2, false);
  delete[] image2;
  EXPECT_EQ(again.m_flags, r.m_flags);
  EXPECT_EQ(std::memcmp(again.m_area, "NO_AREA\0", 8), 0);
  EXPECT_EQ(again.m_triggerCounters[23], -9);
  EXPECT_EQ(std::memcmp(again.m_name, r.m_name, 32), 0);
  bool overflow = false;
  game.RemoveFromParty(back.c->m_id, overflow, 0);
  game.RemoveFromParty(c.m_id, overflow, 0);

  // A record naming a loaded area places the creature there, with the
  // area's view where the record had it; an area not loaded stops it.
  CGameArea area;
  area.m_resRef = CResRef("AR0100");
  area.SetAreaSize(640, 480);
  game.m_gameAreas[0] = &area;
  std::memcpy(r.m_area, "AR0100\0\0", 8);
  r.m_flags = 0;
  r.m_viewX = 32;
  Built placed(img);
  placed.c->ReadGameCharacterRecord(r, true, false);
  EXPECT_EQ(placed.c->m_pArea, &area);
  EXPECT_EQ(placed.c->m_pos, CPoint(120, 340));
  EXPECT_EQ(area.m_viewPosition.x, 32);
  placed.c->RemoveFromArea();
  std::memcpy(r.m_area, "AR9999\0\0", 8);
  Built lost(img);
  lost.c->ReadGameCharacterRecord(r, true, false);
  EXPECT_EQ(lost.c->m_pArea, nullptr);
  EXPECT_TRUE(lost.c->m_sName.IsEmpty() || lost.c->m_sName != "Renamed");  // the reading stopped
  game.m_gameAreas[0] = nullptr;
}

// Registers a generated record as a resident resource for the rest of the run.
void Attach(const std::string& command, const char* name, int32_t type, const std::string& spec) {
  TempDir dir;
  std::string out = dir / "r.bin";
  ASSERT_EQ(RunFixtureGen({command, out, "--json", spec}), 0);
  static std::vector<std::unique_ptr<Bytes>> kept;
  kept.push_back(std::make_unique<Bytes>(*ReadFile(out)));
  CResource* r = dimmFindResource(CResRef(name), type, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, kept.back()->data(), uint32_t(kept.back()->size()), false, true);
}

TEST(GameSprite, QuickButtonsFromSlotsAndMemorisedSpells) {
  Attach("itm", "QPOTN", 1005, R"({"name": 77, "ident_name": 77, "max_stack": 5,
      "abilities": [{"type": 3, "icon": "QICON", "target": 5, "target_count": 1}]})");
  Attach("itm", "QBOW", 1005, R"({"name": 78, "abilities": [{"type": 4, "icon": "BOWI"}]})");
  Attach("itm", "QARROW", 1005, R"({"name": 79, "abilities": [{"type": 2, "icon": "ARRI"}]})");
  Attach("spl", "QSPELL", 1006, R"({"name": 88, "abilities": [{"level": 1, "icon": "I1", "target": 4},
      {"level": 5, "icon": "I5"}]})");
  Bytes image = GenerateCre(R"({"items": [{"name": "QPOTN", "usage": [4, 0, 0]}, {"name": "QBOW"}, {"name": "QARROW"}],
      "slots": {"19": 0, "9": 1, "13": 2},
      "memorization": [{"level": 0, "count": 3, "effective": 3, "type": 1,
          "spells": [{"spell": "QSPELL", "flags": 1}, {"spell": "QSPELL", "flags": 0}, {"spell": "QSPELL", "flags": 3}]}]})");
  CGameSprite c;
  c.InitFromImage(image.data(), uint32_t(image.size()), 0);
  ASSERT_TRUE(c.m_equipment[16]);
  c.RefreshQuickSlotButton(6);  // the second quick item button, from slot 16
  const CButtonData& q = c.m_quickItems[1];
  EXPECT_EQ(q.m_kind, 2);
  EXPECT_EQ(q.m_slot, 16);
  EXPECT_EQ(q.m_index, 0);
  EXPECT_TRUE(q.m_icon == "QICON");
  EXPECT_TRUE(q.m_resource == "QPOTN");
  EXPECT_EQ(q.m_name, 77);
  EXPECT_EQ(q.m_tooltip, 77);  // no tooltip entry: the item's name
  EXPECT_EQ(q.m_count, 4);     // a stack counts its uses
  EXPECT_EQ(q.m_targetType, 5);
  EXPECT_EQ(q.m_targetCount, 1);
  // Nothing built leaves the button alone: an empty slot, a launcher, a
  // ranged ability without a launcher, a missing ability, other numbers.
  c.RefreshQuickSlotButton(2);
  EXPECT_EQ(c.m_quickWeapons[1].m_kind, 0xFFFF);
  c.RefreshQuickSlotButton(1);
  EXPECT_EQ(c.m_quickWeapons[0].m_kind, 0xFFFF);
  CButtonData b;
  c.BuildItemButton(12, 0, b);
  EXPECT_EQ(b.m_kind, 0xFFFF);
  c.BuildItemButton(16, 1, b);
  c.BuildItemButton(0xFFFF, 0, b);
  EXPECT_EQ(b.m_kind, 0xFFFF);
  c.RefreshQuickSlotButton(8);

  CButtonData s;
  c.BuildSpellButton(CResRef("QSPELL"), s);
  EXPECT_EQ(s.m_kind, 1);
  EXPECT_EQ(s.m_count, 2);  // the available copies only
  EXPECT_TRUE(s.m_icon == "I1");  // level 1 reaches the first ability only
  EXPECT_EQ(s.m_name, 88);
  EXPECT_EQ(s.m_tooltip, 88);
  EXPECT_EQ(s.m_targetType, 4);
  CButtonData none;
  c.BuildSpellButton(CResRef(""), none);
  EXPECT_EQ(none.m_kind, 0xFFFF);
}


TEST(GameSprite, RangedButtonsNeedAFittingLauncherInAWeaponSlot) {
  Attach("itm", "LBOW", 1005, R"({"name": 60, "ident_name": 60, "type": 15, "icon": "LBOWINV", "abilities": [{"type": 4}]})");
  Attach("itm", "LARROW", 1005, R"({"name": 61, "abilities": [{"type": 2, "icon": "LARRI", "launcher": 1}]})");
  Attach("itm", "LBOLT", 1005, R"({"name": 62, "abilities": [{"type": 2, "icon": "LBOLI", "launcher": 2}]})");
  Attach("itm", "LDART", 1005, R"({"name": 63, "abilities": [{"type": 2, "icon": "LDARI"}]})");
  Attach("itm", "LODD", 1005, R"({"name": 64, "abilities": [{"type": 2, "launcher": 7}]})");
  // Bow in slot 36 (word 10); arrows, bolts, darts and the odd kind in the quivers 11..14.
  Bytes image = GenerateCre(R"({"items": [{"name": "LBOW"}, {"name": "LARROW"}, {"name": "LBOLT"}, {"name": "LDART"},
      {"name": "LODD"}], "slots": {"10": 0, "13": 1, "14": 2, "15": 3, "16": 4}})");
  CGameSprite c;
  c.InitFromImage(image.data(), uint32_t(image.size()), 0);
  ASSERT_TRUE(c.m_equipment[36] && c.m_equipment[11] && c.m_equipment[14]);
  CButtonData arrow, bolt, dart, odd;
  c.BuildItemButton(11, 0, arrow);
  EXPECT_EQ(arrow.m_kind, 2);
  EXPECT_TRUE(arrow.m_icon == "LARRI");
  EXPECT_TRUE(arrow.m_launcherIcon == "LBOWINV");
  EXPECT_EQ(arrow.m_launcherName, 60);
  c.BuildItemButton(12, 0, bolt);  // no crossbow
  EXPECT_EQ(bolt.m_kind, 0xFFFF);
  c.BuildItemButton(13, 0, dart);  // thrown: no launcher wanted, none shown
  EXPECT_EQ(dart.m_kind, 2);
  EXPECT_FALSE(dart.m_launcherIcon.IsValid());
  c.BuildItemButton(14, 0, odd);
  EXPECT_EQ(odd.m_kind, 0xFFFF);
  EXPECT_EQ(c.FindLauncherSlot(11, 0), 36);
  EXPECT_EQ(c.FindLauncherSlot(12, 0), -1);
  EXPECT_EQ(c.FindLauncherSlot(13, 0), -1);  // kind 0
  EXPECT_EQ(c.FindLauncherSlot(36, 0), -1);  // not a ranged ability
  EXPECT_EQ(c.FindLauncherSlot(20, 0), -1);  // empty slot
  EXPECT_FALSE(c.HasLauncherFor(uint16_t(20), uint16_t(0)));
  // A given launcher is judged by its type alone.
  CItemInstance bow(CResRef("LBOW"), 0, 0, 0, 0, 0);
  CItemInstance dartItem(CResRef("LDART"), 0, 0, 0, 0, 0);
  CItemInstance boltItem(CResRef("LBOLT"), 0, 0, 0, 0, 0);
  CItemInstance arrowItem(CResRef("LARROW"), 0, 0, 0, 0, 0);
  EXPECT_TRUE(c.HasLauncherFor(arrowItem.GetAbility(0), &bow));
  EXPECT_FALSE(c.HasLauncherFor(boltItem.GetAbility(0), &bow));
  EXPECT_FALSE(c.HasLauncherFor(arrowItem.GetAbility(0), &dartItem));
  for (int kind = 0; kind <= 4; ++kind)
    for (uint16_t type : {15, 27, 18, 0})
      EXPECT_EQ(CGameSprite::LauncherFits(uint8_t(kind), type),
                (kind == 1 && type == 15) || (kind == 2 && type == 27) || (kind == 3 && type == 18))
          << kind << " " << type;
}

void SetPortraits(CGameSprite& c, const char* small, const char* large) {
  std::memset(c.m_baseStats.m_bytes + (F::kPortraitSmall - F::kImageOffset), 0, 16);
  std::memcpy(c.m_baseStats.m_bytes + (F::kPortraitSmall - F::kImageOffset), small, std::strlen(small));
  std::memcpy(c.m_baseStats.m_bytes + (F::kPortraitLarge - F::kImageOffset), large, std::strlen(large));
}

bool IsKept(CMerGame& game, int32_t id) {
  return game.m_keptCreatures.Find(reinterpret_cast<void*>(static_cast<intptr_t>(id))) != nullptr;
}

TEST(GameSprite, MakeGlobalKeepsNamesAndReleasesTheOlderCreature) {
  RulesResources res;
  static const std::string portraits = Table2DA("*", "REPLACEMENT", "LEADS NEWS\nLEADL NEWL\n");
  AttachText("PORTRAIT", 1012, portraits);
  CGameRules rules;
  CMerGame game;
  Bytes named = GenerateCre(R"({"script_name": "Wanderer"})");
  Built leader(GenerateCre("{}"));
  ASSERT_TRUE(game.AddCharacterToParty(leader.c->m_id, -1));
  SetPortraits(*leader.c, "LEADS", "LEADL");

  // A newcomer wearing the leader's small portrait (any case) gets its
  // replacement; its own large portrait stays.
  CPostedMessageQueue queue;
  game.m_pPartyMessageQueue = &queue;
  Built first(named);
  SetPortraits(*first.c, "leads", "OWNL");
  first.c->MakeGlobal(true);
  first.c->MakeGlobal(true);  // already global: nothing more, nothing sent
  ASSERT_EQ(queue.m_queued.size(), 1u);
  auto* sent = dynamic_cast<CNetMessageMakeGlobal*>(queue.m_queued[0].get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->GetKind(), 'C');
  EXPECT_EQ(sent->GetSubtype(), 126);
  EXPECT_EQ(sent->m_target, first.c->m_id);
  EXPECT_EQ(sent->m_caller, first.c->m_id);
  game.m_pPartyMessageQueue = nullptr;
  EXPECT_EQ(first.c->m_bGlobal, 1);
  EXPECT_EQ(game.m_keptCreatures.GetCount(), 1);
  EXPECT_TRUE(IsKept(game, first.c->m_id));
  CGameVariable* v = game.m_removedCreatures.FindVariable("WANDERER");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_intValue, first.c->m_id);
  EXPECT_STREQ(first.c->m_baseStats.ResRef(F::kPortraitSmall).GetString(), "NEWS");
  EXPECT_STREQ(first.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "OWNL");

  // Not releasing: both stay kept, the name follows the newer one.
  Built second(named);
  second.c->MakeGlobal(false);
  EXPECT_EQ(first.c->m_bGlobal, 1);
  EXPECT_TRUE(IsKept(game, first.c->m_id));
  EXPECT_EQ(game.m_removedCreatures.FindVariable("WANDERER")->m_intValue, second.c->m_id);

  // Releasing: the creature the name held leaves the kept and non-party lists.
  game.AddToNpcListA(second.c->m_id);
  Built third(named);
  SetPortraits(*third.c, "LEADS", "LEADL");
  third.c->m_dwFlags |= 0x8000;  // no replacement for flag 0x8000
  third.c->MakeGlobal(true);
  EXPECT_EQ(second.c->m_bGlobal, 0);
  EXPECT_EQ(second.c->m_bMarkedForRemoval, 1);
  EXPECT_FALSE(IsKept(game, second.c->m_id));
  EXPECT_FALSE(game.IsInNpcListA(second.c->m_id));
  EXPECT_EQ(first.c->m_bMarkedForRemoval, 0);
  EXPECT_EQ(game.m_removedCreatures.FindVariable("WANDERER")->m_intValue, third.c->m_id);
  EXPECT_STREQ(third.c->m_baseStats.ResRef(F::kPortraitSmall).GetString(), "LEADS");

  // Party members, the dead and engine_mode 2 keep their portraits; a
  // portrait without a table row is kept too.
  Built member(GenerateCre("{}"));
  ASSERT_TRUE(game.AddCharacterToParty(member.c->m_id, -1));
  Built dead(GenerateCre("{}"));
  Built unlisted(GenerateCre("{}"));
  SetPortraits(*member.c, "LEADS", "LEADL");
  SetPortraits(*dead.c, "LEADS", "LEADL");
  dead.c->m_baseStats.SetU32(F::kState, 0x800);
  SetPortraits(*leader.c, "LEADX", "LEADL");
  SetPortraits(*unlisted.c, "LEADX", "LEADL");
  member.c->MakeGlobal(false);
  dead.c->MakeGlobal(false);
  unlisted.c->MakeGlobal(false);
  EXPECT_STREQ(member.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "LEADL");
  EXPECT_STREQ(dead.c->m_baseStats.ResRef(F::kPortraitSmall).GetString(), "LEADS");
  EXPECT_STREQ(unlisted.c->m_baseStats.ResRef(F::kPortraitSmall).GetString(), "LEADX");
  EXPECT_STREQ(unlisted.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "NEWL");
  SetEngineMode(2);
  Built modeTwo(GenerateCre("{}"));
  SetPortraits(*modeTwo.c, "LEADX", "LEADL");
  modeTwo.c->MakeGlobal(false);
  SetEngineMode(0);
  EXPECT_STREQ(modeTwo.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "LEADL");
  EXPECT_TRUE(IsKept(game, modeTwo.c->m_id));
}

TEST(GameSprite, ConstructionReplacesThePortraitOfTheLeadersLook) {
  RulesResources res;
  static const std::string portraits = Table2DA("*", "REPLACEMENT", "LEADL NEWL\n");
  AttachText("PORTRAIT", 1012, portraits);
  CGameRules rules;
  CMerGame game;
  Built leader(GenerateCre(R"({"portrait_small": "LEADS", "portrait_large": "LEADL"})"));
  ASSERT_TRUE(game.AddCharacterToParty(leader.c->m_id, -1));
  struct Case {
    const char* large;
    bool replaced;
  } cases[] = {{"LEADX", true}, {"leadl", true}, {"LEADLX", false}, {"MEADL", false}, {"LEAD", false}};
  for (const Case& k : cases) {
    Built c(GenerateCre(std::string(R"({"portrait_small": "OWNS", "portrait_large": ")") + k.large + "\"}"));
    EXPECT_STREQ(c.c->m_baseStats.ResRef(F::kPortraitSmall).GetString(), k.replaced ? "NEWL" : "OWNS") << k.large;
    std::string own = k.large;
    for (char& ch : own) ch = char(std::toupper(uint8_t(ch)));
    EXPECT_STREQ(c.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), k.replaced ? "NEWL" : own.c_str()) << k.large;
  }
  // Nothing in engine_mode 2, in a multiplayer session, or for a leader's
  // portrait the table has no row for.
  SetEngineMode(2);
  Built modeTwo(GenerateCre(R"({"portrait_large": "LEADX"})"));
  SetEngineMode(0);
  EXPECT_STREQ(modeTwo.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "LEADX");
  struct Multiplayer : CharacterRuleServices {
    bool InMultiplayerSession() override { return true; }
  } multiplayer;
  CharacterRuleServices* previous = SetCharacterRuleServices(&multiplayer);
  Built remote(GenerateCre(R"({"portrait_large": "LEADX"})"));
  SetCharacterRuleServices(previous);
  EXPECT_STREQ(remote.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "LEADX");
  SetPortraits(*leader.c, "LEADS", "ROWLESS");
  Built rowless(GenerateCre(R"({"portrait_large": "ROWLESX"})"));
  EXPECT_STREQ(rowless.c->m_baseStats.ResRef(F::kPortraitLarge).GetString(), "ROWLESX");
}

// --- Items held as item instances.

Bytes MarshalOf(CGameSprite& c, bool full) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  c.Marshal(image, size, facing, full);
  Bytes out(image, image + size);
  delete[] image;
  return out;
}

void AttachGeneratedItem(const std::string& name, const std::string& spec) {
  TempDir dir;
  std::string out = dir / "i.itm";
  ASSERT_EQ(RunFixtureGen({"itm", out, "--json", spec}), 0);
  static std::vector<Bytes> kept;  // resources borrow their bytes
  kept.push_back(*ReadFile(out));
  CResource* r = dimmFindResource(CResRef(name.c_str()), 1005, true);
  dimmAttachData(r, kept.back().data(), uint32_t(kept.back().size()), false, true);
}

size_t EquippedEffects(CGameSprite& c) {
  return size_t(c.EquippedEffects().GetCount() + c.TimedEffectList().GetCount());
}

// Worn slots and the selected weapon are equipped as the image is read;
// quivers, weapon slots not selected and the backpack are not. Items whose
// resource is missing stay in their slots and write back unchanged.
TEST(GameSprite, ReadingEquipsWornItemsAndTheSelectedWeapon) {
  const char* effect = R"({"lore": 5, "abilities": [{"type": 1}], "equip_effects": [{"opcode": 1, "timing": 2}]})";
  AttachGeneratedItem("EQHELM", effect);
  AttachGeneratedItem("EQSWORD", effect);
  AttachGeneratedItem("EQSPARE", effect);
  // Items in the writer's order: by slot table word.
  Bytes image = GenerateCre(R"({"items": [{"name": "EQHELM"}, {"name": "GONE01", "usage": [7, 8, 9], "flags": 6,
      "wear": 400}, {"name": "EQSWORD"}, {"name": "EQSPARE"}, {"name": "EQSPARE"}],
      "slots": {"0": 0, "1": 1, "9": 2, "10": 3, "21": 4, "weapon": 0}})");
  Built b(image);
  CGameSprite& c = *b.c;
  EXPECT_EQ(EquippedEffects(c), 2u);  // the helmet and the selected sword
  EXPECT_EQ(c.m_selectedWeapon, 35);
  ASSERT_TRUE(c.m_equipment[1]);
  EXPECT_TRUE(c.m_equipment[1]->GetItemName() == "GONE01");
  EXPECT_FALSE(c.m_equipment[1]->HasResource());
  EXPECT_EQ(GetItemCreatureServices().Fields(c).slots[6], c.m_equipment[6].get());
  EXPECT_EQ(MarshalOf(c, true), image);
  // Removing everything takes the worn and selected items' effects off.
  c.m_equipment.RemoveAll(true);
  EXPECT_EQ(c.EquippedEffects().GetCount(), 0);
  EXPECT_EQ(c.m_selectedWeapon, 10);
  for (const auto& item : c.m_equipment) EXPECT_FALSE(item);
}

// The selection falls back to the fist when the ability index is not below
// the weapon's ability count; a weapon without its resource keeps it.
TEST(GameSprite, SelectedAbilityBeyondTheWeaponsAbilities) {
  AttachGeneratedItem("ONEABIL", R"({"lore": 5, "abilities": [{"type": 1}]})");
  struct Case {
    const char* item;
    int ability;
    int selected;
  } cases[] = {{"ONEABIL", 0, 35}, {"ONEABIL", 1, 10}, {"NOFILE", 3, 35}};
  for (const Case& k : cases) {
    Built b(GenerateCre(std::string(R"({"items": [{"name": ")") + k.item + R"("}], "slots": {"9": 0, "weapon": 0,
        "ability": )" + std::to_string(k.ability) + "}}"));
    EXPECT_EQ(b.c->m_selectedWeapon, k.selected) << k.item << " " << k.ability;
  }
}

// A day count in an item's wear word becomes an expiry mark when the item
// is built; a mark stays.
TEST(GameSprite, ItemDayCountsBecomeExpiryMarks) {
  GetWorldTimer().m_gameTime = 45000;  // hour 10
  Built b(GenerateCre(R"({"items": [{"name": "DAYS01", "wear": 3}, {"name": "MARK01", "wear": 600}],
      "slots": {"21": 0, "22": 1}})"));
  GetWorldTimer().m_gameTime = 0;
  EXPECT_EQ(b.c->m_equipment[18]->GetWear(), 10 + 72 + 255);
  EXPECT_EQ(b.c->m_equipment[19]->GetWear(), 600);
}

// "T2..." names in slots 15..34 are tables: their rows fill the free
// slots of 15..34 in order, and what finds no slot is dropped.
TEST(GameSprite, ItemTablesFillTheFreeBackpackSlots) {
  static const std::string table = "2DA V1.0\n*\n  A B C D E F\n"
                                   "R1 TBLA 3 0 0 0 1\nR2 TBLB 1 2 0 500 4\nR3 * 0 0 0 0 0\n";
  CResource* r = dimmFindResource(CResRef("T2LOOT"), 1012, true);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(table.data())), uint32_t(table.size()), false,
                 true);
  Bytes image = GenerateCre(R"({"items": [{"name": "T2LOOT"}, {"name": "KEEP01"}, {"name": "QUICK1"}],
      "slots": {"21": 0, "18": 2, "22": 1}})");
  Built b(image);
  CGameSprite& c = *b.c;
  ASSERT_TRUE(c.m_equipment[15] && c.m_equipment[16] && c.m_equipment[17] && c.m_equipment[19]);
  EXPECT_TRUE(c.m_equipment[15]->GetItemName() == "QUICK1");
  EXPECT_TRUE(c.m_equipment[16]->GetItemName() == "TBLA");
  EXPECT_TRUE(c.m_equipment[17]->GetItemName() == "TBLB");
  EXPECT_TRUE(c.m_equipment[19]->GetItemName() == "KEEP01");
  EXPECT_FALSE(c.m_equipment[18]);
  ItemFileRecord rec;
  c.m_equipment[17]->GetFileRecord(rec);
  EXPECT_EQ(rec.usage[0], 1);
  EXPECT_EQ(rec.usage[1], 2);
  EXPECT_EQ(rec.wear, 500);
  EXPECT_EQ(rec.flags, 4u);
  // A full backpack leaves no room for the table's items.
  std::string full = R"({"items": [{"name": "T2LOOT"})";
  std::string slots = R"("21": 0)";
  for (int w = 18; w <= 37; ++w) {
    if (w == 21) continue;
    full += R"(, {"name": "FILL)" + std::to_string(w) + "\"}";
    slots += ", \"" + std::to_string(w) + "\": " + std::to_string(w < 21 ? w - 17 : w - 18);
  }
  Built packed(GenerateCre(full + "], \"slots\": {" + slots + "}}"));
  for (int s = 15; s <= 34; ++s) {
    if (s != 18) {
      EXPECT_EQ(packed.c->m_equipment[s]->GetItemName().ToString().Left(4), CString("FILL")) << s;
    }
  }
  // The table's own slot is free: its first row takes it.
  EXPECT_TRUE(packed.c->m_equipment[18]->GetItemName() == "TBLA");
}

// A held item goes to the inventory cursor; the image of the party member
// the inventory shows carries it again, and the cursor keeps it. In a
// multiplayer game the creature keeps it itself.
TEST(GameSprite, HeldItemGoesToTheCursorAndBack) {
  CMerGame game;
  Bytes image = GenerateCre(R"({"flags": 65536, "items": [{"name": "HELD01", "usage": [2, 0, 0], "flags": 1},
      {"name": "HELM01"}], "slots": {"0": 1}})");
  Built b(image);
  CItemInstance* cursor = InventoryCursor().GetCursorItem();
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(cursor->GetItemName() == "HELD01");
  EXPECT_FALSE(b.c->m_equipment.m_pHeldItem);
  // Outside the party, or for another party position, the image goes without.
  Bytes outside = MarshalOf(*b.c, true);
  EXPECT_EQ(outside[0x12] & 0x1, 0);  // flag 0x10000
  ASSERT_TRUE(game.AddCharacterToParty(b.c->m_id, -1));
  InventoryCursor().m_nSelectedPartySlot = game.GetCharacterSlot(b.c->m_id);
  EXPECT_EQ(MarshalOf(*b.c, true), image);
  EXPECT_EQ(InventoryCursor().GetCursorItem(), cursor);
  InventoryCursor().m_nSelectedPartySlot = game.GetCharacterSlot(b.c->m_id) + 1;
  EXPECT_EQ(MarshalOf(*b.c, true)[0x12] & 0x1, 0);
  InventoryCursor().SetCursorItem(nullptr);
  InventoryCursor().m_nSelectedPartySlot = 0;

  struct Multiplayer : CharacterRuleServices {
    bool InMultiplayerSession() override { return true; }
  } multiplayer;
  CharacterRuleServices* previous = SetCharacterRuleServices(&multiplayer);
  Built remote(image);
  SetCharacterRuleServices(previous);
  EXPECT_EQ(InventoryCursor().GetCursorItem(), nullptr);
  ASSERT_TRUE(remote.c->m_equipment.m_pHeldItem);
  EXPECT_EQ(MarshalOf(*remote.c, true), image);
  EXPECT_TRUE(remote.c->m_equipment.m_pHeldItem);
}

// A monk's fist is the rules' fist item for its level.
TEST(GameSprite, MonksGetTheRulesFistForTheirLevel) {
  RulesResources res;
  static const std::string fists = Table2DA("FIST", "ITEM", "1 MFIST1\n2 MFIST2\n3 MFIST3\n");
  AttachText("MONKFIST", 1012, fists);
  CGameRules rules;
  struct Case {
    int cls, level;
    const char* fist;
  } cases[] = {{20, 2, "MFIST2"}, {20, 1, "MFIST1"}, {2, 2, "FIST"}};
  for (const Case& k : cases) {
    Built b(GenerateCre("{\"identity\": [2, 1, 1, " + std::to_string(k.cls) + ", 0, 1, 0, 0, 0, 0, 0, 17], " +
                        "\"levels\": [" + std::to_string(k.level) + ", 0, 0]}"));
    EXPECT_TRUE(b.c->m_equipment[10]->GetItemName() == k.fist) << k.cls << " " << k.level;
  }
}

// Placing a saved character record while the game rebuilds its party puts
// the creature back at its join position; the dream script is the one the
// rules name for its script name when that script exists.
TEST(GameSprite, SavedRecordRejoinsARebuiltPartyAndFindsItsDreamScript) {
  RulesResources res;
  static const std::string dreams = Table2DA("*", "DREAM_SCRIPT_FILE", "DREAMER DRMSCR\nNODREAM NOSUCHSC\n");
  AttachText("PDIALOG", 1012, dreams);
  static const std::string script = "SC\nSC\n";  // only its existence counts
  AttachText("DRMSCR", 1007, script);
  CGameRules rules;
  CMerGame game;
  Built other(GenerateCre("{}"));
  ASSERT_TRUE(game.AddCharacterToParty(other.c->m_id, -1));
  CSavedCharacterRecord r;
  r.m_flags = 0x8000;  // in no area
  r.m_partyOrder = 1;
  Built dreamer(GenerateCre(R"({"script_name": "Dreamer"})"));
  game.m_bRebuildingParty = 1;
  dreamer.c->ReadGameCharacterRecord(r, true, false);
  game.m_bRebuildingParty = 0;
  EXPECT_EQ(game.GetCharacterSlot(dreamer.c->m_id), 1);
  ASSERT_NE(dreamer.c->m_pDreamScript, nullptr);
  EXPECT_TRUE(dreamer.c->m_pDreamScript->m_cResRef == "DRMSCR");
  // Without the rebuild mark, or not placed, nothing joins; a dream script
  // that does not exist is none, and reading again replaces the old one.
  Built sleeper(GenerateCre(R"({"script_name": "NoDream"})"));
  sleeper.c->ReadGameCharacterRecord(r, true, false);
  EXPECT_LT(game.GetCharacterSlot(sleeper.c->m_id), 0);
  EXPECT_EQ(sleeper.c->m_pDreamScript, nullptr);
  game.m_bRebuildingParty = 1;
  Built kept(GenerateCre(R"({"script_name": "Dreamer"})"));
  kept.c->ReadGameCharacterRecord(r, false, false);
  game.m_bRebuildingParty = 0;
  EXPECT_LT(game.GetCharacterSlot(kept.c->m_id), 0);
  EXPECT_EQ(kept.c->m_pDreamScript, nullptr);
}

// An image's unavailable mark (state 0x80000) is read once by the AI step:
// a non-member still available leaves the scene, anyone else only loses
// the mark.
TEST(GameSprite, AIStepReadsTheUnavailableMarkOnce) {
  CMerGame game;
  struct Case {
    bool member, available, visibleAfter;
  } cases[] = {{false, true, false}, {false, false, true}, {true, true, true}};
  for (const Case& k : cases) {
    Built b(GenerateCre(R"({"state": 524288})"));
    if (k.member) {
      ASSERT_TRUE(game.AddCharacterToParty(b.c->m_id, -1));
    }
    b.c->m_bVisible = 1;
    b.c->m_bAvailable = k.available;
    b.c->AIUpdate();
    EXPECT_EQ(b.c->m_bVisible, k.visibleAfter) << k.member << k.available;
    EXPECT_EQ(b.c->m_baseStats.U32(F::kState) & 0x80000u, 0u);
    b.c->m_bVisible = 1;
    b.c->AIUpdate();  // the mark is gone: nothing more happens
    EXPECT_EQ(b.c->m_bVisible, 1);
  }
}

// A handed effect joins the saved effects; stopping drops pending triggers.
TEST(GameSprite, TakesEffectsAndStops) {
  Built b(GenerateCre("{}"));
  b.c->AddEffect(nullptr, 1, true, true);
  EXPECT_TRUE(b.c->TimedEffectList().IsEmpty());
  ItemEffectRecord rec;
  rec.opcode = 12;
  rec.timing = 1;
  CActiveEffect* e = CActiveEffect::CreateFromRecord(rec, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
  ASSERT_NE(e, nullptr);
  b.c->AddEffect(e, 1, true, true);
  EXPECT_EQ(b.c->TimedEffectList().GetCount(), 1);
  b.c->AddTrigger(CScriptTrigger(7, 1));
  b.c->AppendAction(CScriptAction(3, CScriptObjectSpec::ANYONE, 0, 0, 0));
  b.c->StopAll(false);
  // As every scripted object stops: triggers, queue and current action go.
  EXPECT_TRUE(b.c->m_pendingTriggers.empty());
  EXPECT_TRUE(b.c->m_actionQueue.empty());
  EXPECT_EQ(b.c->m_curAction.m_id, 0);
}

// The rules and the identities read a creature through their own seams;
// the creature's answers are in place and are the creature's own numbers.
TEST(GameSprite, TheRulesReadTheCreatureThroughTheirSeams) {
  const CreatureRuleReader& r = GetCreatureRuleReader();
  ASSERT_EQ(&r, &CreatureRulesReader());
  ASSERT_EQ(&GetIdentityCreatureLookup(), &CreatureIdentityLookup());
  CGameSprite c;
  c.m_kit = 0x40000010;
  c.m_sPartyAI = "BDFIGHT";
  c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(-4));
  c.m_derivedStats.m_nState = 0x28;
  c.m_derivedStats.SetFlag256(40);
  c.m_derivedStats.SetClassLevel(7, 1, 3);
  c.m_derivedStats.SetClassLevel(7, 2, 8);
  c.m_derivedStats.m_nClassNameMixed = 77;
  c.m_derivedStats.m_nClassNameMixedClass = 7;
  EXPECT_EQ(&r.Identity(c), &c.GetAIType());
  EXPECT_EQ(r.Id(c), c.m_id);
  EXPECT_EQ(r.KitWord(c), 0x40000010u);
  EXPECT_EQ(r.Kit(c), c.GetKit());
  EXPECT_EQ(r.BaseHitPoints(c), -4);
  EXPECT_EQ(r.DerivedState(c), 0x28u);
  EXPECT_TRUE(r.HasDerivedFlag(c, 40));
  EXPECT_FALSE(r.HasDerivedFlag(c, 41));
  EXPECT_STREQ(r.PartyAIScript(c), "BDFIGHT");
  ASSERT_EQ(r.LiveStats(c), &c.m_derivedStats);
  EXPECT_EQ(r.ClassLevel(c.m_derivedStats, 7, 1), 3);
  EXPECT_EQ(r.ClassLevel(c.m_derivedStats, 7, 2), 8);
  EXPECT_EQ(r.Stat(c.m_derivedStats, 34), c.m_derivedStats.GetStat(34));
  EXPECT_EQ(r.LevelOfKind(c.m_derivedStats, CreatureRuleReader::LevelKind::kWarrior, 7),
            c.m_derivedStats.GetWarriorLevel(7));
  EXPECT_EQ(r.ClassNames(c.m_derivedStats).mixed, 77);
  EXPECT_EQ(r.ClassNames(c.m_derivedStats).mixedClass, 7);
  r.SetClassLevel(c.m_derivedStats, 7, 1, 5);
  EXPECT_EQ(c.m_derivedStats.GetClassLevel(7, 1), 5);
  r.SetColor(c, 2, 99);
  r.SetColor(c, 7, 1);  // past the seven colours: nothing is written
  EXPECT_EQ(c.m_colors[2], 99);
  EXPECT_EQ(r.Colors(c), c.m_colors);
  c.m_bStatsLive = 0;
  EXPECT_FALSE(r.StatsLive(c));
  EXPECT_EQ(r.LiveStats(c), &c.GetLiveStats());
  EXPECT_EQ(r.SlotItem(c, 39), nullptr);
  EXPECT_EQ(r.FindCreature(c.m_id), ResolveCreature(c.m_id));
}

}  // namespace
}  // namespace vortan::testing
