// The creature actions that change its side, copy another's appearance, set its dialog and give it the party's AI script.
#include "creature/GameSprite.h"

#include <memory>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "creature/AppearanceMessages.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/RefreshMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessageSetDialog.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr uint8_t kEnemy = 255, kAlly = 4;
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
constexpr int32_t kCharmOpcode = 5;

void SetSide(CGameSprite& c, uint8_t ea) {
  c.m_liveTypeAI.m_EnemyAlly = ea;
  c.m_liveSpec.m_EnemyAlly = ea;
  c.m_fileSpec.m_EnemyAlly = ea;
  // The other machines learn the new side from the creature's next state
  // update, which only its controller sends.
  if (c.IsControlledHere()) c.m_bSpriteUpdatePending = 1;
  for (CEffectList* list : {&c.EquippedEffects(), &c.TimedEffectList()}) list->RemoveByOpcode(c, kCharmOpcode);
}

}  // namespace

// The conversation break and the charm's end both call it by this name.
void CGameSprite::TurnHostile() { BecomeEnemy(); }

void CGameSprite::BecomeEnemy() {
  SetSide(*this, kEnemy);
  if (CMerGame* game = vortan::GetGame()) {
    game->RemoveFromNpcListA(m_id);
    game->RemoveFromNpcListB(m_id);
  }
}

void CGameSprite::BecomeAlly() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || game->IsInNpcListA(m_id) || game->IsInFollowingList(m_id) || IsPartyMember()) return;
  SetSide(*this, kAlly);
  game->AddToNpcListA(m_id);
}

uint16_t CGameSprite::CopyAppearanceAction(CGameSprite* target) {
  if (target == nullptr) return kFailed;
  UnequipAllItems(true);
  const uint16_t fileAnimation = target->m_baseStats.U16(CCreatureFileHeader::kAnimationID);
  // A polymorphed target shows another animation than its file names.
  const uint16_t current = target->m_pAnimation != nullptr ? target->m_pAnimation->m_animationID : fileAnimation;
  const uint16_t animation = m_curAction.m_id == 285 ? fileAnimation : current;
  m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, animation);
  for (int i = 0; i < 7; ++i) {
    m_colors[i] = target->m_colors[i];
    m_baseStats.SetU8(CCreatureFileHeader::kColors + i, target->m_colors[i]);
  }
  m_nDirection = target->m_nDirection;
  ReplaceAnimation();
  m_sName = target->GetNameText();
  const uint32_t longName = target->m_baseStats.U32(CCreatureFileHeader::kLongName);
  m_baseStats.SetU32(CCreatureFileHeader::kLongName, longName);
  m_baseStats.SetU32(CCreatureFileHeader::kShortName, longName);
  EquipAllItems(true);
  PostMessage(std::make_unique<CNetMessageSpriteAnimation>(m_id, animation));
  PostMessage(std::make_unique<CNetMessageSpriteColors>(m_id, m_colors, true));
  return kDone;
}

uint16_t CGameSprite::SetDialogAction() {
  SetDialogResRef(CResRef(m_curAction.m_string1).ToString());
  if (vortan::SessionActive(vortan::CurrentGameServices()))
    PostMessage(std::make_unique<CNetMessageSetDialogResRef>(m_id, m_dialogResRef));
  return kDone;
}

uint16_t CGameSprite::SetPartyAIScriptAction() {
  const CGameRules* rules = vortan::GetActiveRules();
  CResRef name;
  if (rules != nullptr) rules->GetPartyAIScript(name, *this);
  SetScript(4, new CScript(name, false));
  return kDone;
}
