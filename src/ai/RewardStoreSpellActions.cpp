// Resurrection points in variables, experience from the experience table, an item added to a store and a spell's effects applied without a cast, for the base actions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "ai/SpellCasting.h"
#include "ai/VariableActions.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/C2DATable.h"
#include "framework/resources/CResource.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/VariableRecordMessage.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"

namespace vortan::vars {
namespace {

// Carries out four script actions, each reading its arguments from the object's m_curAction and
// answering with kDone or kFailed. Variable records and effects go out as messages through
// PostObjectMessage, while party experience and store stock are passed straight to the game
// object. Spell effects aimed at wider groups take a third path, through HandOutSpellEffect.
// Effects are held by unique_ptr until a message or that call takes them over, so one that goes
// nowhere is freed here.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr int32_t kItemResource = 1005, kStoreResource = 1014;
constexpr uint16_t kOpcodeLuck = 104;

// Builds the value from single bytes, low byte first, so the address needs no alignment: 0x34 0x12
// gives 0x1234. The caller must make sure that two bytes can be read.
uint16_t U16At(const uint8_t* bytes, size_t at) { return uint16_t(bytes[at] | (bytes[at + 1] << 8)); }

// The number the cell's text starts with ("%d": sign and digits, else 0).
int32_t ReadNumber(const std::string& text) {
  int value = 0;
  // Empty text makes sscanf answer EOF, not 0, so the test asks for exactly one conversion.
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? int32_t(value) : 0;
}

}  // namespace

// The action id chooses the variable table and the scope name sent with the record. One record
// then holds the whole point: x in m_intValue, y in m_dwValue and the first string in m_name2.
uint16_t StoreResurrectionPoint(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  const CScriptAction& a = self.m_curAction;
  CGameVariableTable* table = nullptr;
  std::string scope;
  switch (a.m_id) {
    case 303:
      if (game == nullptr) return kFailed;
      table = &game->m_variables;
      scope = "GLOBAL";
      break;
    case 305: {
      auto* creature = dynamic_cast<CGameSprite*>(&self);
      if (creature == nullptr) return kDone;
      // The local table is made on first use and stays owned by the creature; the code below only
      // borrows it.
      if (!creature->m_pLocalVariables) creature->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
      table = creature->m_pLocalVariables.get();
      scope = "LOCALS";
      break;
    }
    default:
      // An object on no area (the game's runner) has no area table to write.
      if (self.m_pArea == nullptr) return kFailed;
      table = &self.m_pArea->m_variables;
      scope = self.m_pArea->m_resRef.ToString().GetString();
      break;
  }
  char name[40];
  // With m_number1 = 2 the name is DEATHMATCH_RESURRECT2. The 20 fixed characters, at most 11 for
  // the number and the closing zero fit in 40.
  std::snprintf(name, sizeof(name), "DEATHMATCH_RESURRECT%d", int(a.m_number1));
  CGameVariable record;
  // Starting from the stored record keeps the fields that are not set below.
  if (const CGameVariable* found = table->FindVariable(name)) record = *found;
  record.SetName(name);
  record.m_intValue = a.m_point.x;
  record.m_dwValue = uint32_t(a.m_point.y);
  // Cleared first so that a shorter text leaves no tail of the old one. Longer text is cut to the
  // field, and text that fills it has no zero byte after it.
  std::memset(record.m_name2, 0, sizeof(record.m_name2));
  const std::string text = a.m_string1.GetString();
  std::memcpy(record.m_name2, text.data(), std::min(text.size(), sizeof(record.m_name2)));
  // The table gets its own copy, so the record put in the message stays as built here.
  CGameVariable stored = record;
  table->SetVariable(stored);
  self.PostObjectMessage(std::make_unique<CNetMessageSetVariableRecord>(scope, record, self.m_id, self.m_id));
  return kDone;
}

// The row is the action's first string and the column the party's average level. A cell of P_500
// hands 500 to AddPartyExperience once, while a cell of 500 sends each party member that resolves
// an effect with 500 in param1.
uint16_t AddExperienceFromTable(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return kDone;
  const CScriptAction& a = self.m_curAction;
  const C2DATable& table = game->m_rules.Table(RuleTable::XPLIST);
  const CString row = a.m_string1;
  CString column;
  column.Format("%d", int(game->GetPartyAverageLevel()));
  CString cell = table.GetAt(column, row);
  // A cell equal to the table's default counts as missing. Column 0 is then tried for the same
  // row, and if that is missing too, the action ends as done with nothing given.
  if (cell == table.m_default) cell = table.GetAt(CString("0"), row);
  if (cell == table.m_default) return kDone;
  const std::string text = cell.GetString();
  if (text.rfind("P_", 0) == 0) {
    game->AddPartyExperience(uint32_t(ReadNumber(text.substr(2))));
    return kDone;
  }
  const int32_t value = ReadNumber(text);
  for (int index = 0; index < game->m_nPartySize; ++index) {
    CGameSprite* member = ResolveCreature(game->GetPartyMemberId(index));
    if (member == nullptr) continue;
    ItemEffectRecord record;
    InitItemEffectRecord(record, kOpcodeLuck);
    record.timing = 1;
    record.param1 = uint32_t(value);
    std::unique_ptr<CActiveEffect> effect(CActiveEffect::CreateFromRecord(
        record, EffectSourcePoint(CPoint(-1, -1)), -1, EffectTargetPoint(CPoint(-1, -1)), -1));
    // Posted by this object but addressed to the member's id; the message takes over the effect.
    if (effect) self.PostObjectMessage(std::make_unique<CNetMessageAddEffect>(member->m_id, std::move(effect), 0));
    member->BuildFeedbackText(50, value, 0, 0, -1, 0, CString());
  }
  return kDone;
}

uint16_t AddItemToStoreAction(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  const CScriptAction& a = self.m_curAction;
  const CResRef store(a.m_string1.GetString()), item(a.m_string2.GetString());
  // Both resources must be found before the store is touched. A negative first number fails, zero
  // passes.
  if (game == nullptr || a.m_number1 < 0 || dimmFindResource(store, kStoreResource, false) == nullptr ||
      dimmFindResource(item, kItemResource, false) == nullptr)
    return kFailed;
  game->AddItemToStore(store, item, uint16_t(a.m_number1), uint32_t(a.m_number2));
  return kDone;
}

// Applies the effects of the spell's first ability, number 0, without a cast. Each return after
// the CSpellRef is built releases it first, and a new exit must do the same.
uint16_t ApplySpellAction(CScriptedObject& self, CAreaObject* target) {
  const CScriptAction& a = self.m_curAction;
  // A name in the string wins; the number is turned into a spell name only when the string is
  // empty.
  const CString name = a.m_string1.IsEmpty() ? SpellIdToResRef(a.m_number1) : a.m_string1;
  const CResRef spellName(name.GetString());
  CSpellRef spell(spellName);
  if (target == nullptr || !self.IsValidSpellTarget(spellName, target) || spell.GetAbilityCount() == 0) {
    spell.Release();
    return kFailed;
  }
  const uint8_t* ability = spell.GetAbility(0);
  if (ability == nullptr) {
    spell.Release();
    return kFailed;
  }
  // Null when the acting object is not a creature; the effects are then created with a null
  // caster.
  auto* caster = dynamic_cast<CGameSprite*>(&self);
  const int32_t count = U16At(ability, 0x1E);
  for (int32_t e = 0; e < count; ++e) {
    CActiveEffect* raw = spell.CreateAbilityEffect(0, e, caster);
    if (raw == nullptr) continue;
    std::unique_ptr<CActiveEffect> effect(raw);
    effect->m_sourcePoint = self.m_pos;
    effect->m_sourceId = self.m_id;
    effect->m_targetPoint = target->m_pos;
    // The effect's own target code picks the receiver: this object for 1 and 9, the action's
    // target for 2, HandOutSpellEffect for 3 to 8. With another code the effect is freed at the
    // end of this pass.
    switch (effect->m_target) {
      case 1:
      case 9:
        effect->m_flags |= 0x2;
        self.PostObjectMessage(std::make_unique<CNetMessageAddEffect>(self.m_id, std::move(effect), 0));
        break;
      case 2:
        // A spell aimed at its own caster gets the same flag as the self-targeted codes above.
        if (target == &self) effect->m_flags |= 0x2;
        self.PostObjectMessage(std::make_unique<CNetMessageAddEffect>(target->m_id, std::move(effect), 0));
        break;
      case 3: case 4: case 5: case 6: case 7: case 8:
        // release() gives up ownership, so the effect must not be used here after this call.
        self.HandOutSpellEffect(effect.release(), nullptr, target, false, nullptr);
        break;
      default: break;
    }
  }
  spell.Release();
  return kDone;
}

}  // namespace vortan::vars
