// The charm effect (opcodes 5 and 241): the target's allegiance turned to its charmer's side.
#include <memory>

#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"

namespace {

using F = CCreatureFileHeader;

// A charm rewrites the creature's allegiance to suit the side its charmer is on and marks it as
// charmed. The charmer's side is worked out at the first application and kept in the two dice
// fields, which the on-add step resets. The live allegiance is set at each application, while the
// one in the file specification changes only for a permanent charm or for a mode that leaves the
// creature hostile afterwards. Parameter 2 gives the mode, and adding 1000 to it silences the
// feedback.
constexpr uint32_t kStateCharmed = 0x2000;
constexpr uint32_t kSilent = 1000;
constexpr uint32_t kUnknown = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xBED7D7;

// 1003 and 3 are both mode 3.
uint32_t Mode(uint32_t param2) { return param2 >= kSilent ? param2 - kSilent : param2; }

}  // namespace

uint32_t CEffect5::OnAddSpecific(CGameSprite&) {
  // The charmer is looked up at the first application.
  m_diceCount = m_diceSides = kUnknown;
  return 1;
}

uint32_t CEffect5::ApplyEffect(CGameSprite& c) {
  // A parameter 1 other than 0 limits the charm to one general type. A mismatch still returns 1,
  // with the creature untouched.
  if (m_param1 != 0 && m_param1 != c.m_liveTypeAI.m_General) return 1;
  if (m_firstApplication != 0) {
    m_firstApplication = 0;
    c.ClearActions(1);
  }
  // Looked up once, so later applications do not need the charmer to be there. An allegiance above
  // 30 is kept as 255; a charmer that cannot be found counts as 0, the good side.
  if (m_diceCount == kUnknown) {
    CGameSprite* source = nullptr;
    uint32_t ea = 0, pair = 0;
    if (CObjectRegistry::Lookup(m_sourceId, source) == CObjectRegistry::kFound && source != nullptr) {
      ea = source->GetEA() > 30 ? 255 : 0;
      pair = c.IsPartyMember() && source->IsPartyMember() ? 1 : 0;
    }
    m_diceCount = ea, m_diceSides = pair;
  }
  const uint8_t charmer = uint8_t(m_diceCount);
  const bool pair = m_diceSides == 1;
  // The side the charmer fights: the evil side for a good charmer, the
  // good side for an evil one.
  const uint8_t enemy = charmer == 0 ? 200 : 30;
  const bool permanent = m_timing == kTimingPermanent;
  const uint32_t mode = Mode(m_param2);
  int32_t ea = -1;
  bool turnsAfter = false;
  switch (mode) {
    // A good charmer gives 7 and an evil one 254. Mode 1 gives the same values but also turns the
    // creature hostile afterwards.
    case 0: ea = charmer == 0 ? 7 : 254; break;
    case 1: ea = charmer == 0 ? 7 : 254, turnsAfter = true; break;
    case 2: ea = charmer == 0 ? 5 : 255; break;
    case 3: case 4: ea = charmer == 0 ? 5 : 255, turnsAfter = true; break;
    case 5:
      // This mode ignores the charmer's side: the allegiance is 255 either way.
      c.m_derivedStats.SetStat(149, 1);
      ea = 255;
      break;
    default: break;
  }
  if (ea != -1) {
    // A permanent charm goes into the file specification and is then spent, so it needs no further
    // application.
    if (permanent) {
      c.m_fileSpec.m_EnemyAlly = uint8_t(ea);
      m_bSpent = true;
    } else if (!turnsAfter) {
      m_bSpent = false;
    } else if (!pair && !c.IsPartyMember()) {
      // Once the charm is over the creature is its charmer's enemy.
      c.m_fileSpec.m_EnemyAlly = enemy;
      m_bSpent = false;
    }
    CScriptObjectSpec spec = c.m_liveTypeAI;
    spec.m_EnemyAlly = uint8_t(ea);
    c.SetObjectSpecs(spec, false, false);
    c.m_liveSpec.m_EnemyAlly = uint8_t(ea);
  }
  c.m_derivedStats.m_nState |= kStateCharmed;
  // The line above marks only the derived state; a permanent charm is spent, so its mark has to be
  // in the base state too.
  if (permanent) c.m_baseStats.SetU32(F::kState, c.m_baseStats.U32(F::kState) | kStateCharmed);
  switch (mode) {
    case 0: case 1: case 5: c.AddStateOverlay(0); break;
    // Modes 1002 and 1003 get overlay 43 where 2 and 3 get 1. Mode 4 gets none.
    case 2: case 3: c.AddStateOverlay(m_param2 >= kSilent ? 43 : 1); break;
    default: break;
  }
  return 1;
}

void CEffect5::DisplayFeedback(CGameSprite& target) {
  if (m_param1 != 0 && m_param1 != target.m_liveTypeAI.m_General) return;
  // Silent modes leave here, so the switch below can use parameter 2 without Mode.
  if (m_param2 >= kSilent || (vortan::detail::EffectOptions().m_nEffectTextLevel & 8) == 0) return;
  uint32_t text = 0;
  switch (m_param2) {
    case 0: case 1: case 5: text = 0xF0001F; break;
    case 2: case 3: text = 0xF00020; break;
    case 4: text = 0xF00025; break;
    default: return;
  }
  target.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(target.GetNameStrRef()), text,
                                                                 vortan::NameColor(target.m_colors[2]), kTextColour,
                                                                 target.m_id, target.m_id));
}
