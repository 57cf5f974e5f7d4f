// The running game turned into a game of the expansion campaign: its flags, world, the party's experience, variables and dialogs.
#include <cstring>
#include <memory>
#include <string>

#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "effects/CActiveEffect.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "game/GameRulesSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetVariable.h"

namespace {

constexpr uint16_t kOpcodeExperience = 104;

CNetMessageQueue* MessageQueue(const CMerGame& game) {
  if (game.m_pPartyMessageQueue != nullptr) return game.m_pPartyMessageQueue;
  return g_pVortanKestra != nullptr ? &g_pVortanKestra->m_messageQueue : nullptr;
}

void Post(const CMerGame& game, std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = MessageQueue(game)) q->Add(std::move(message));
}

std::unique_ptr<CActiveEffect> ExperienceEffect(uint32_t amount) {
  ItemEffectRecord record;
  record.opcode = kOpcodeExperience;
  record.param1 = amount;
  record.timing = 1;
  record.dispelResist = 0;
  return std::unique_ptr<CActiveEffect>(CActiveEffect::CreateFromRecord(record, CPoint(-1, -1), -1, CPoint(-1, -1), -1));
}

CString ScriptNameOf(const CGameSprite& c) {
  const auto* name = reinterpret_cast<const char*>(c.m_scriptName);
  return CString(name, int(strnlen(name, 32)));
}

// The creature file's experience, with what a dual-classed member earned
// in its new class.
uint32_t MemberExperience(const CGameSprite& c) {
  uint32_t xp = c.m_baseStats.U32(CCreatureFileHeader::kXP);
  uint8_t first = 0, second = 0;
  const CScriptObjectSpec& spec = c.GetAIType();
  spec.GetClassPair(first, second);
  if (first != second) xp += c.GetLiveStats().GetClassExperience(spec.m_Class, first, spec.m_Class, spec.m_Class);
  return xp;
}

}  // namespace

void CMerGame::SetGlobalVariable(const char* name, int32_t value) {
  if (CGameVariable* v = m_variables.FindVariable(name)) {
    v->m_intValue = value;
    return;
  }
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = value;
  m_variables.SetVariable(v);
}

uint32_t CMerGame::GiveExpansionExperience(CGameSprite& c, uint32_t xp) {
  const uint32_t start = vortan::GetStartExperience().mpXp;
  if (xp >= start) return 0;
  const uint32_t deficit = start - xp;
  SetGlobalVariable("XPGiven", int32_t(deficit));
  Post(*this, std::make_unique<CNetMessageSetVariable>("GLOBAL", "XPGiven", int32_t(deficit), 0, c.m_id, c.m_id));
  Post(*this, std::make_unique<CNetMessageAddEffect>(c.m_id, ExperienceEffect(deficit), 0));
  return deficit;
}

void CMerGame::TransitionToExpansion(uint32_t newStart, uint32_t lobbyStart, int32_t previousXp) {
  m_bExpansion = 1;
  if (m_bExpansionTables) return;
  const int32_t count = m_nPartySize < kPartySlots ? m_nPartySize : kPartySlots;

  if (vortan::EngineMode() == 2) {
    if (m_bExpansionAreas) return;
    m_variables.Clear();
    m_journal.Clear();
    for (int32_t i = 0; i < count; ++i) {
      CGameSprite* c = vortan::ResolveCreature(m_characterSlots[i]);
      if (c == nullptr) continue;
      GiveExpansionExperience(*c, MemberExperience(*c));
      bool empty = true;
      for (int slot = 0; slot <= 38 && empty; ++slot)
        if (slot != 10 && slot < CGameSpriteEquipment::kSlotCount && c->m_equipment[slot] != nullptr) empty = false;
      if (empty) m_rules.GiveStartingEquipment(*c, false);
    }
    CResRef area;
    CPoint at;
    m_rules.GetStartAreaMultiplayer(area, at);
    if (!m_bNewGame) MovePartyToNewWorld(CString("WorldM25"), area.ToString(), at.x, at.y);
    else m_worldMap.Read(CResRef("WorldM25"));
    m_bExpansionAreas = 1;
    m_worldMap.SetAreaVisited(0, area);
    return;
  }

  MovePartyToNewWorld(CString("WorldM25"), CString("AR4000"), 1300, 1840);
  if (!m_bCampaignSet) m_bExpansionTables = 1;
  ReplaceGameScript(CString("VORTAN25"));
  SetGlobalVariable("INCRX", 1);
  // The companions' dream markers are the earlier campaign's names: they
  // come with its data, which this installation does not hold.
  if (CGameSprite* first = vortan::ResolveCreature(m_characterSlots[0]))
    for (const char* name : {"StartMP", "HadSlayerDream"})
      Post(*this, std::make_unique<CNetMessageSetVariable>("GLOBAL", name, 1, 0, first->m_id, first->m_id));

  const uint32_t start = vortan::GetStartExperience().mpXp, cap = vortan::GetStartExperience().xpCap;
  const C2DATable& pdialog = m_rules.Table(RuleTable::PDIALOG);
  uint32_t total = 0;
  for (int32_t k = 0; k < count; ++k) {
    CGameSprite* c = vortan::ResolveCreature(m_characterSlots[k]);
    if (c == nullptr) continue;
    const uint32_t xp = MemberExperience(*c);
    if ((newStart != 0 && k == 0) || (previousXp != -1 && start - uint32_t(previousXp) <= cap))
      m_rules.GiveStartingEquipment(*c, false);
    if (newStart != 0) {
      SetGlobalVariable("StartMP", 1);
      Post(*this, std::make_unique<CNetMessageSetVariable>("GLOBAL", "StartMP", 1, 0, c->m_id, c->m_id));
    }
    if (xp < start && newStart == 0 && k == 0) m_rules.GiveStartingEquipment(*c, true);
    total += GiveExpansionExperience(*c, xp);
    const CString row = ScriptNameOf(*c);
    CString interaction;
    m_rules.GetInteractionDialogFile(interaction, row);
    vortan::CreaturePartyHooks().SetInteractionDialog(*c, interaction);
    const CString join = m_rules.GetJoinDialogFile(row);
    vortan::CreaturePartyHooks().SetDialog(*c, join == pdialog.m_default ? CString("MULTIJ") : join);
  }
  (void)lobbyStart;  // the lobby's bag waits for the inventory's add
  if (total > 0) DisplayFeedback(2, int32_t(total));
}
