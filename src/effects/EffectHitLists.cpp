// Effects that fill lists of the statistics under rebuild: hit effects, effect immunities, creature-type bonuses and conditions, resource conditions and the conditional spell protection (opcodes 219..362).
#include <memory>
#include <string>

#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "effects/CEffectRef.h"
#include "effects/EffectShared_local.h"
#include "effects/EffectUpperRange_local.h"
#include "framework/core/Log.h"
#include "framework/core/CTalkTable.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageDisplayText.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"

namespace {

// Each effect here builds an entry and appends it to a list in the creature's derived statistics.
// The helpers above the methods make the parts: effects read from an EFF resource or made bare for
// one opcode, identity patterns, and rows of masks. Entries that are effect objects pass to their
// list as raw pointers, while the others are copied in. The last method also tests a rule first,
// ends itself when the rule fails, and may post a message naming the parent spell or item.
constexpr uint16_t kOpcodeFloatingText = 139, kOpcodeVisual = 215;
constexpr uint32_t kProtectedText = 0xF00074, kProtectedNameless = 0xF00073, kProtectedOther = 0xF00080;
constexpr uint32_t kSplProtStatHitByClass = 0x109;
constexpr uint32_t kProtectionColour = 0xBED7D7;

// The match-all specifier with one identity field set from the low byte of
// parameter 1, chosen by parameter 2 (other values keep the match-all form).
CScriptObjectSpec TypeSpecifier(uint32_t which, uint8_t value) {
  CScriptObjectSpec spec = CScriptObjectSpec::ANYONE;
  switch (which) {
    case 2: spec.m_EnemyAlly = value; break;
    case 3: spec.m_General = value; break;
    case 4: spec.m_Race = value; break;
    case 5: spec.m_Class = value; break;
    case 6: spec.m_Specifics = value; break;
    case 7: spec.m_Gender = value; break;
    case 8: spec.m_Alignment = value; break;
    default: break;
  }
  return spec;
}

// A bare effect of the opcode: probability 100, no points, no source.
std::unique_ptr<CActiveEffect> BareEffect(uint16_t opcode) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  return std::unique_ptr<CActiveEffect>(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
}

// The hit effect from the EFF the resource names, ready for the swing; null
// when the resource cannot be read.
CActiveEffect* HitEffect(const CActiveEffect& maker) {
  CEffectRef ref(maker.m_resource);
  CActiveEffect* e = ref.CreateEffect();
  if (e == nullptr) return nullptr;
  NormalizeResName(e->m_resource);
  NormalizeResName(e->m_resource2);
  NormalizeResName(e->m_resource3);
  // Whatever the resource held, the copy starts as one that has not been applied yet.
  e->m_firstApplication = 1;
  // Bit 4 of the maker's parameter 2 is handed on through the copy's special field.
  if ((maker.m_param2 & 4) != 0) e->m_special |= 4;
  return e;
}

// The selector of a creature-type condition from extra word 1.
int32_t Selector(const CActiveEffect& e, const CGameSprite& creature) {
  // The selected weapon is read when the effect applies, so the entry holds the selection of that
  // moment and does not follow later changes.
  switch (e.m_extraWord1) {
    case 1: return creature.m_selectedWeapon;
    case 2: return 9;
    case 3: return -1;
    default: return e.m_reserved9C;
  }
}

// Shared by opcodes 344 and 345. Extra word 1 must be final before the call, because Selector
// reads it, and only the low half of extra word 2 is stored as the value.
void AddTypeCondition(CActiveEffect& e, CGameSprite& creature, const CScriptObjectSpec& spec, uint32_t mask1,
                      uint32_t mask2, int32_t bonus) {
  CCreatureStats::CreatureTypeCondition entry;
  entry.selector = Selector(e, creature);
  entry.spec = spec;
  entry.value = uint16_t(e.m_extraWord2 & 0xFFFF);
  entry.mask1 = mask1, entry.mask2 = mask2, entry.bonus = bonus;
  creature.m_derivedStats.m_creatureTypeConditions.push_back(entry);
}

// The masks and bonus of opcode 345 by parameter 2: {mask 1, mask 2, bonus};
// row 0 is read apart (its first mask and bonus come from parameter 1).
struct MaskRow {
  uint32_t mask1, mask2;
  int32_t bonus;
};
// Parameter 2 is the index, so the order of the rows is fixed. Row 2, for example, sets only the
// second mask to 64 with a bonus of -1, and row 5 carries masks without a bonus.
constexpr MaskRow kMaskRows[] = {{0, 0, 0},     {64, 64, -1},   {0, 64, -1}, {256, 256, -1}, {0, 256, -1},
                                 {0, 256, 0},   {2, 2, -1},     {0, 2, -1},  {16, 16, -1},   {0, 16, -1},
                                 {512, 512, -1}, {0, 512, -1}};

// The name of the parent spell (source kind other than 2) or item; empty
// when it cannot be found.
std::string ParentName(const CActiveEffect& e) {
  // All ones stands for no name. It stays when the item or spell is not valid, and the method then
  // returns an empty string without asking the talk table.
  uint32_t strref = 0xFFFFFFFFu;
  if (e.m_sourceType == 2) {
    CItemInstance item;
    item.SetResRef(e.m_sourceRes);
    if (item.IsValid()) strref = item.GetName();
  } else {
    CSpellRef spell(e.m_sourceRes);
    if (spell.IsValid()) strref = spell.GetName();
  }
  if (strref == 0xFFFFFFFFu) return {};
  vortan::TalkEntry entry;
  CTalkTable* table = vortan::ApplicationTalkTable();
  if (table == nullptr || !table->Lookup(strref, entry)) return {};
  return entry.text.GetString();
}

// Without a talk table the text of the fresh entry is returned, so the caller always gets a
// string.
std::string TalkLine(uint32_t strref) {
  vortan::TalkEntry entry;
  if (CTalkTable* table = vortan::ApplicationTalkTable()) table->Lookup(strref, entry);
  return entry.text.GetString();
}

}  // namespace

// The list takes over the new effect. When the resource cannot be read nothing is added, and the
// method still returns 1.
uint32_t CEffect248::ApplyEffect(CGameSprite& creature) {
  if (CActiveEffect* e = HitEffect(*this)) creature.m_derivedStats.m_effectCopies248.AddTail(e);
  return 1;
}

uint32_t CEffect249::ApplyEffect(CGameSprite& creature) {
  if (CActiveEffect* e = HitEffect(*this)) creature.m_derivedStats.m_effectCopies249.AddTail(e);
  return 1;
}

// The entry matches only effects of opcode 139 with the same parameter 1, not all of that opcode.
// Ownership passes to the list at release.
uint32_t CEffect267::ApplyEffect(CGameSprite& creature) {
  if (auto entry = BareEffect(kOpcodeFloatingText)) {
    // Each match flag compares the opcode and its own field.
    entry->m_param1 = m_param1;
    entry->m_bMatchParam1 = true;
    creature.m_derivedStats.m_effectImmunities.AddTail(entry.release());
  }
  return 1;
}

// Like opcode 267, but the entry matches opcode 215 by its resource.
uint32_t CEffect296::ApplyEffect(CGameSprite& creature) {
  if (auto entry = BareEffect(kOpcodeVisual)) {
    entry->m_resource = m_resource;
    entry->m_bMatchResource = true;
    creature.m_derivedStats.m_effectImmunities.AddTail(entry.release());
  }
  return 1;
}

// Only the low byte of parameter 1 counts: parameter 2 of 3 with parameter 1 of 0x104 gives a
// pattern for General 4, with the fixed value 2.
uint32_t CEffect219::ApplyEffect(CGameSprite& creature) {
  creature.m_derivedStats.m_specifierBonuses.push_back({TypeSpecifier(m_param2, uint8_t(m_param1)), 2});
  return 1;
}

// The pattern does the selecting here, so both masks stay zero and the special field is the bonus.
uint32_t CEffect344::ApplyEffect(CGameSprite& creature) {
  AddTypeCondition(*this, creature, TypeSpecifier(m_param2, uint8_t(m_param1)), 0, 0, int32_t(m_special));
  return 1;
}

uint32_t CEffect345::ApplyEffect(CGameSprite& creature) {
  // A special field other than zero replaces extra word 1, which then picks the selector: 2 gives
  // selector 9. Zero leaves the word as it was.
  if (m_special != 0) m_extraWord1 = m_special;
  MaskRow row{0, 0, 0};
  // For row 0 the amount itself is the bonus: parameter 1 of 3 gives masks 64 and 0 with bonus 3.
  // A parameter 2 of 12 or more is past the table, and an entry with zero masks and bonus is still
  // added.
  if (m_param2 == 0) row = {m_param1 != 0 ? 64u : 0u, 0, int32_t(m_param1)};
  else if (m_param2 < std::size(kMaskRows)) row = kMaskRows[m_param2];
  AddTypeCondition(*this, creature, CScriptObjectSpec::ANYONE, row.mask1, row.mask2, row.bonus);
  return 1;
}

// One class serves several opcodes. Opcodes 341 and 361 store a resource name and an amount of 0,
// the others an empty name and parameter 1 as the amount. Kind is 1 for 361 and 362, whether named
// or not.
uint32_t CEffectResourceCondition::ApplyEffect(CGameSprite& creature) {
  const uint32_t op = m_opcode & 0xFFFF;
  const bool named = op == 341 || op == 361;
  CCreatureStats::ResourceCondition entry;
  entry.name = named ? m_resource : CResRef();
  entry.kind = (op == 361 || op == 362) ? 1 : 0;
  entry.reference = m_param2 != 0 ? m_reserved9C : -1;
  entry.special = m_special;
  entry.extra = m_extraWord1;
  entry.amount = named ? 0 : int32_t(m_param1);
  creature.m_derivedStats.m_resourceConditions.push_back(entry);
  return 1;
}

uint32_t CEffect318::ApplyEffect(CGameSprite& creature) {
  const CGameRules* rules = vortan::detail::EffectRules();
  // A source that is unset or no longer found is replaced by the creature itself, so the rule
  // below always has two creatures to compare.
  CGameSprite* source = m_sourceId != -1 ? vortan::ResolveCreature(m_sourceId) : nullptr;
  if (source == nullptr) source = &creature;
  // The rule is tested at each application, and the first failure ends the effect for good.
  if (rules == nullptr || !rules->EvaluateSplProt(m_param2, &creature, source, m_param1)) {
    m_bSpent = true;
    return 1;
  }
  creature.m_derivedStats.m_resRefGuards206.push_back({m_resource, 0xFFFFFFFFu, 1});
  // The protection is already added at this point; only opcode 324 goes on to the message, and
  // only once, or each rebuild would repeat it.
  if ((m_opcode & 0xFFFF) != 324 || m_firstApplication == 0) return 1;
  m_firstApplication = 0;
  uint32_t text = rules->GetSplProtStat(m_param2) == kSplProtStatHitByClass ? kProtectedText : kProtectedOther;
  if (m_sourceRes.IsValid()) {
    const std::string name = ParentName(*this);
    if (name.empty()) {
      // The general line is not shown without a name, while the other line has a nameless form to
      // fall back on.
      if (text == kProtectedOther) return 1;
      text = kProtectedNameless;
    } else if (CTalkTable* table = vortan::ApplicationTalkTable()) {
      // The token has to be set before TalkLine looks the line up below.
      table->m_tokens.SetAt("RESOURCE", name.c_str());
    }
  }
  creature.PostMessage(std::make_unique<CNetMessageDisplayText>(std::string(creature.GetNameText().GetString()),
                                                                TalkLine(text), vortan::NameColor(creature.m_colors[2]),
                                                                kProtectionColour, -1, creature.m_id, creature.m_id));
  return 1;
}
