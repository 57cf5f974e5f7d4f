// The contingency and sequencer effects: stored spells, their release and the mage book that chooses them.
#include "ai/CScript.h"
#include "ai/ScriptObjectSpec.h"
#include "creature/GameSprite.h"
#include "effects/CContingency.h"
#include "effects/EffectSequencers_local.h"
#include "effects/EffectShared_local.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int32_t kOverlaySingleUse = 75, kOverlaySequencer = 92;
constexpr uint32_t kProtectedText = 0xF0002A;
constexpr int32_t kStatImageMaster = 138;

// The script trigger a contingency waits for, by the low byte of the second
// parameter: id, its number (-1: the special field) and its object (0 the
// default specifier, else the object-function identifier).
struct TriggerKind {
  uint16_t id;
  int32_t number;
  uint8_t object;
};
constexpr int32_t kSpecial = -1;
constexpr TriggerKind kTriggerKinds[] = {
    {0x0020, 0, 0},      {0x401C, 0, 12},        {0x402D, 50, 1},       {0x402D, 25, 1},
    {0x402D, 10, 1},     {0x4037, 0x20, 1},      {0x4037, 0x4000, 1},   {0x0002, 0, 0},
    {0x40B3, 4, 0},      {0x40B3, 10, 0},        {0x4027, kSpecial, 0}, {0x00CC, 0, 0},
    {0x004B, 0, 0},      {0x401F, kSpecial, 0},  {0x40B3, kSpecial, 0}, {0x4037, kSpecial, 1},
    {0x0025, 0, 0},      {0x004A, 0, 0},         {0x0008, 0, 0},        {0x4012, kSpecial, 1},
    {0x402D, kSpecial, 1}, {0x40E2, kSpecial, 1},
};

CScriptTrigger TriggerOf(const CActiveEffect& e) {
  const uint32_t kind = e.m_param2 & 0xFF;
  if (kind >= std::size(kTriggerKinds)) return CScriptTrigger();
  const TriggerKind& k = kTriggerKinds[kind];
  CScriptTrigger trigger(k.id, k.number == kSpecial ? int32_t(e.m_special) : k.number);
  if (k.object != 0) trigger.m_object.SetIdentifiers(k.object, 0, 0, 0, 0);
  return trigger;
}

// While the contingency or sequencer lasts its spell cannot be cast on the
// creature again; a creature of the party's sides is told why.
void ProtectParentSpell(const CActiveEffect& e, CGameSprite& c) {
  if (e.m_sourceType != CActiveEffect::kSourceSpell || !e.m_sourceRes.IsValid()) return;
  const uint32_t value = c.GetEA() <= 15 ? kProtectedText : 0xFFFFFFFFu;
  c.m_derivedStats.m_resRefGuards206.push_back({e.m_sourceRes, value, 0});
}

bool InCutscene() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr &&
         (game->m_nInteractionMode == CMerGame::kModeCutscene || game->m_nInteractionMode == CMerGame::kModeCutscene2);
}

int32_t PartySlot(const CGameSprite& c) {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetCharacterSlot(c.m_id) : -1;
}

// The mage book in contingency or sequencer mode for a party slot; with
// `needSlot`, a slot of -1 leaves the book closed.
uint32_t OpenSpellBook(CActiveEffect& e, CGameSprite& c, int32_t slot, int32_t kind, bool needSlot) {
  if (InCutscene()) {
    e.m_bSpent = true;
    return 1;
  }
  vortan::GameScreenHooks& screens = vortan::ScreenHooks(vortan::CurrentGameServices());
  // The book is open already: wait until it closes.
  if (screens.MageSpellbookActive()) {
    c.m_bRefreshRequested = 1;
    return 1;
  }
  const CString name = e.m_sourceType == CActiveEffect::kSourceSpell ? e.m_sourceRes.ToString() : CString();
  if (slot != -1 || !needSlot) {
    screens.SelectMageSpellbookCharacter(int16_t(slot));
    screens.StartSpellSequencing(int32_t(e.m_param1 & 0xFF), int32_t(e.m_param2 & 0xFFFF), kind, name);
  }
  e.m_bSpent = true;
  return 1;
}

}  // namespace

uint32_t CEffect232::ApplyEffect(CGameSprite& c) {
  CContingency record;
  record.m_spells[0] = m_resource, record.m_spells[1] = m_resource2, record.m_spells[2] = m_resource3;
  record.m_condition = TriggerOf(*this);
  switch (m_param1) {
    case 0: record.m_target.SetIdentifiers(1, 0, 0, 0, 0); break;
    case 1: record.m_target.SetIdentifiers(15, 0, 0, 0, 0); break;
    case 2: record.m_target.SetIdentifiers(12, 0, 0, 0, 0); break;
    default: break;
  }
  record.m_flags = m_special;
  if (m_extraWord1 != 0) {
    record.m_flags |= CContingency::kSingleUse;
    c.AddStateOverlay(kOverlaySingleUse);
  }
  record.m_effect = *this;
  if (const CGameRules* rules = vortan::detail::EffectRules()) {
    int32_t first = 0, second = 0;
    if (rules->GetContingencyConditionRow(first, second, uint16_t(m_param2 & 0xFFFF))) record.m_conditionText = first;
    if (rules->GetContingencyTargetRow(first, second, uint16_t(m_param1))) record.m_targetText = first;
  }
  c.m_derivedStats.m_contingencies.AddTail(record);
  ProtectParentSpell(*this, c);
  return 1;
}

uint32_t CEffect256::ApplyEffect(CGameSprite& c) {
  CContingency record;
  record.m_spells[0] = m_resource, record.m_spells[1] = m_resource2, record.m_spells[2] = m_resource3;
  record.m_flags = m_extraWord1 != 0 ? CContingency::kSingleUse : 0;
  record.m_effect = *this;
  c.m_derivedStats.m_contingencies256.AddTail(record);
  ProtectParentSpell(*this, c);
  c.AddStateOverlay(kOverlaySequencer);
  return 1;
}

uint32_t CEffect258::ApplyEffect(CGameSprite& c) {
  CAreaObject* target = nullptr;
  if (CObjectRegistry::Lookup(m_creatorId, target) == CObjectRegistry::kFound)
    c.m_tempStats.m_contingencies256.FireByResourceAtObject(c, m_resource, target);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect260::ApplyEffect(CGameSprite& c) {
  c.m_tempStats.m_contingencies256.FireByResourceAtPoint(c, m_resource, m_targetPoint);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect234::ApplyEffect(CGameSprite& c) {
  int32_t slot = PartySlot(c);
  if (slot == -1) {
    // An image of a party member chooses for its master.
    const CMerGame* game = vortan::GetGame();
    const int32_t master = c.m_derivedStats.GetStat(kStatImageMaster);
    if (game != nullptr && master != 0 && master != -1) slot = game->GetCharacterSlot(master);
  }
  return OpenSpellBook(*this, c, slot, int32_t(m_param2 >> 16), true);
}

uint32_t CEffect257::ApplyEffect(CGameSprite& c) { return OpenSpellBook(*this, c, PartySlot(c), 2, false); }
