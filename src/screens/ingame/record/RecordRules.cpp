// When a party member may level up or take a second class, and what it must put down after its class or levels changed.
#include <cstdlib>
#include <memory>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/ItemSeams.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ingame/record/ScreenCharacter.h"

namespace {

// The rules of the game the screen shows.
const CGameRules* GameRules() {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  return game != nullptr ? &game->m_rules : nullptr;
}

constexpr uint32_t kStateDead = 0x800;
constexpr uint32_t kLevelDrainOpcode = 216;
// Strength, dexterity, constitution, intelligence, wisdom, charisma.
constexpr uint16_t kAbilityField[6] = {0x238, 0x23C, 0x23D, 0x23A, 0x23B, 0x23E};
constexpr uint32_t kAnyKit = 0x4000;
constexpr int16_t kAnyBackpackSlot = 32767;

bool LevelDrained(CGameSprite& c) {
  return c.TimedEffectList().HasOpcode(kLevelDrainOpcode) || c.EquippedEffects().HasOpcode(kLevelDrainOpcode);
}

bool ControlledHere(const CGameSprite& c) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  return !vortan::SessionActive(s) || c.m_nControllerId == vortan::LocalPlayerId(s);
}

bool MeetsMinimums(const CGameSprite& c, const uint8_t (&mins)[6]) {
  for (int i = 0; i < 6; ++i)
    if (c.m_baseStats.U8(kAbilityField[i]) < mins[i]) return false;
  return true;
}

// The dual-class target test: the rules allow the change, the alignment
// suits the target, the race may take it (when asked) and the base
// abilities reach its minimums.
bool TargetAllowed(const CGameRules& rules, const CGameSprite& c, uint8_t target, bool raceTest) {
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  if (!rules.CanDualClass(spec.m_Class, target, c.GetKitWord())) return false;
  if (rules.IsAlignmentAllowed(target, spec.m_Alignment, kAnyKit) == 0) return false;
  if (raceTest && !rules.IsClassAllowedForRace(target, spec.m_Race)) return false;
  uint8_t mins[6] = {};
  rules.GetDualClassTargetRequirements(target, kAnyKit, mins);
  return MeetsMinimums(c, mins);
}

}  // namespace

bool CScreenCharacter::CanLevelUp(int32_t portrait) {
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  CGameSprite* c = game != nullptr ? game->GetPartyCreature(portrait) : nullptr;
  return c != nullptr && CanLevelUpCreature(*c);
}

bool CScreenCharacter::CanLevelUpCreature(CGameSprite& c) const {
  // A spell choice left for later is always offered, at any level.
  for (uint8_t b : c.m_abPendingLevelUpSpells)
    if (b != 0) return true;
  if (m_bMultiPlayerModifiable == 0 || !ControlledHere(c)) return false;
  const CGameRules* rules = GameRules();
  if (rules == nullptr) return false;
  const CCreatureStats& now = c.GetLiveStats();
  CCreatureStats earned = now;
  rules->GetLevelsForXP(c.m_liveTypeAI, earned);
  const bool differs =
      earned.m_nLevel1 != now.m_nLevel1 || earned.m_nLevel2 != now.m_nLevel2 || earned.m_nLevel3 != now.m_nLevel3;
  if (!differs) return false;
  return (now.m_nState & kStateDead) == 0 && !LevelDrained(c);
}

bool CScreenCharacter::IsDualClassButtonClickable() {
  CGameSprite* c = ShownCharacter();
  const CGameRules* rules = GameRules();
  if (c == nullptr || rules == nullptr || m_bMultiPlayerModifiable == 0 || !ControlledHere(*c)) return false;
  const CScriptObjectSpec& spec = c->m_liveTypeAI;
  const CString dual = rules->Table(RuleTable::CLSRCREQ).GetAt(CGameRules::GetRaceString(spec.m_Race), CString("DUALCLASS"));
  const bool raceMay = !(dual == CString("0"));
  const bool mayLeave = raceMay && c->GetLiveStats().m_nLevel1 >= 2 && rules->CanDualClass(spec.m_Class, 0, c->GetKitWord());
  if (LevelDrained(*c) || !mayLeave) return false;

  static const char* const kTargets[6] = {"FIGHTER", "CLERIC", "MAGE", "THIEF", "DRUID", "RANGER"};
  const C2DATable& classes = rules->Table(RuleTable::CLASTEXT);
  uint8_t ids[6] = {};
  bool anyTarget = false;
  for (int i = 0; i < 6; ++i) {
    ids[i] = uint8_t(std::atoi(classes.GetAt(CString("CLASSID"), CString(kTargets[i])).GetString()));
    // A class the table lacks is no target (class 0 would ask for any).
    if (ids[i] == 0) continue;
    anyTarget = anyTarget || TargetAllowed(*rules, *c, ids[i], true);
  }
  if (!anyTarget) return false;
  uint8_t source[6] = {};
  rules->GetDualClassSourceRequirements(spec.m_Class, c->GetKitWord(), source);
  if (!MeetsMinimums(*c, source)) return false;
  for (uint8_t id : ids)
    if (id != 0 && id != spec.m_Class && TargetAllowed(*rules, *c, id, false)) return true;
  return false;
}

void CScreenCharacter::RemoveUnusableEquipment() {
  CGameSprite* c = ShownCharacter();
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (c == nullptr || game == nullptr) return;
  const int16_t index = GetSelectedPartySlot();
  static constexpr int16_t kOrder[] = {35, 36, 37, 38, 11, 12, 13, 5, 1, 6, 0, 2, 7, 9, 3, 4, 8, 15, 16, 17};
  const int32_t weaponSlots = game->GetNumWeaponSlots(index);
  for (int16_t slot : kOrder) {
    CItemInstance* item = c->m_equipment[slot].get();
    if (item == nullptr) continue;
    const bool weaponSlot = slot >= 35 && slot <= 38;
    if (!(weaponSlot && slot - 35 >= weaponSlots)) {
      uint32_t strref = 0xFFFFFFFF;
      if (game->CanUseItem(*c, item, strref) != 0) continue;
    }
    if (weaponSlot) c->SetQuickWeaponButton(slot - 35, CButtonData{});
    if (slot >= 11 && slot <= 13) {
      const int32_t launcher = c->FindLauncherSlot(uint16_t(slot), 0);
      if (launcher >= 35 && launcher <= 38) c->SetQuickWeaponButton(launcher - 35, CButtonData{});
    }
    // Out of the slot with its equipped effects, into the backpack, else
    // onto the ground at the member's feet.
    std::unique_ptr<CItemInstance> taken = std::move(c->m_equipment[slot]);
    vortan::GetItemCreatureServices().Fields(*c).slots[slot] = nullptr;
    taken->Unequip(*c, slot, true, false);
    CItemInstance* hand = taken.release();
    uint32_t strref = 0xFFFFFFFF;
    game->SwapInventorySlotItem(index, hand, kAnyBackpackSlot, strref, 0, 1, 0, 0);
    if (hand == nullptr) continue;
    const int32_t pile = game->FindOrCreateGroundPile(c->m_id);
    if (pile == -1) {
      vortan::LogWarn("Record screen: no place for %s of %d; it leaves play", hand->GetResRef().ToString().GetString(),
                      c->m_id);
      game->AddDeferredItem(hand);
      continue;
    }
    // The swap tells the other machines of the pile's new item.
    uint32_t outWord = 0;
    game->SwapContainerItem(pile, uint16_t(kAnyBackpackSlot), hand, outWord, 0, 1);
    if (hand != nullptr) game->AddDeferredItem(hand);
  }
}
