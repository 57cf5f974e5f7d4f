// The animation changes: a borrowed body (opcode 53) and the switch between a character's two gendered bodies (opcode 71).
#include <memory>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "effects/EffectBodies_local.h"
#include "effects/EffectShared_local.h"
#include "game/ObjectRegistrySeam.h"

namespace {

using F = CCreatureFileHeader;

// Both effects swap the creature's animation object in place, with the items' effects taken off
// before and put on again after, and then post a message with the new ID. Opcode 53 takes the ID
// from its own first parameter, which the on-add step may fill from the source creature. Opcode 71
// starts from the ID in the base statistics and changes one bit of it. The base ID is the way
// back: it is rewritten only under permanent timing, and opcode 71's removal rebuilds from it,
// while opcode 53's removal just raises a flag on the creature.
constexpr int16_t kSequenceReady = 7;
constexpr uint8_t kGender1 = 1, kGender2 = 2;
constexpr uint16_t kSecondBody = 0x10;
constexpr int32_t kStatGenderToggle = 193;

// The old object is deleted before the new one is made, so a caller must read what it needs from
// it first and keep no pointer to it.
void MakeAnimation(CGameSprite& c, uint16_t id) {
  delete c.m_pAnimation;
  c.m_pAnimation = CreateCreatureAnimation(id, c.m_colors, uint16_t(c.m_nDirection));
  c.SyncItemFields();
}

// Opcode 71's rebuild, also its removal's: the items' effects off and on
// around a new animation, the lying and sitting sequences set again on the
// new body, the walking speed kept.
void RebuildKeepingSpeed(CGameSprite& c, uint16_t id) {
  // Read here because MakeAnimation destroys the object that holds it; a creature without an
  // animation carries 0 over.
  const uint8_t speed = c.m_pAnimation != nullptr ? c.m_pAnimation->GetCurrentMoveScale() : 0;
  c.UnequipAllItems(true);
  MakeAnimation(c, id);
  const int16_t sequence = c.m_nSequence;
  // The creature still holds this sequence number, so the step through sequence 7 makes the second
  // call a real change on the new body instead of a repeat.
  if (sequence == 5 || sequence == 16) {
    c.SetSequence(kSequenceReady);
    c.SetSequence(sequence);
  }
  c.EquipAllItems(true);
  c.PostMessage(std::make_unique<CNetMessageSpriteAnimation>(c.m_id, id));
  if (c.m_pAnimation != nullptr) c.m_pAnimation->SetCurrentMoveScale(speed);
}

// The top four bits give the kind: 0x6110 masks to 0x6000 and passes, 0x7400 masks to 0x7000 and
// does not.
bool IsCharacterBody(uint16_t id) {
  const uint16_t kind = id & 0xF000;
  return kind == 0x5000 || kind == 0x6000;
}

}  // namespace

uint32_t CEffect53::OnAddSpecific(CGameSprite& target) {
  // This copies the source's base ID, not a body it may be wearing at the time. If the source
  // cannot be found, the parameter stays as it came.
  if (m_param2 == 1)
    if (const CGameSprite* source = vortan::ResolveCreature(m_sourceId))
      m_param1 = source->m_baseStats.U32(F::kAnimationID);
  (void)target;
  return 1;
}

uint32_t CEffect53::ApplyEffect(CGameSprite& c) {
  const uint16_t body = uint16_t(m_param1);
  if (m_param2 == 2) vortan::detail::RemoveFromBothLists(c, 53);
  c.m_bAnimationChanged = 1;
  if (m_timing == kTimingPermanent) {
    c.m_baseStats.SetU32(F::kAnimationID, m_param1);
    m_bSpent = true;
  } else {
    m_bSpent = false;
  }
  // A repeated application stops here once the body is on. The first-application flag is not
  // cleared on this path, so the footprint is still measured when a rebuild is first needed.
  if (c.m_pAnimation != nullptr && c.m_pAnimation->m_animationID == body) return 1;
  c.SetSequence(kSequenceReady);
  if (m_firstApplication != 0) {
    m_firstApplication = 0;
    // The new body's footprint, known before the old one is taken off.
    std::unique_ptr<CCreatureAnimation> probe(CreateCreatureAnimation(body, c.m_colors, uint16_t(c.m_nDirection)));
    m_extraWord1 = probe != nullptr ? probe->GetPersonalSpace() : 0;
  }
  const uint32_t oldSpace = c.m_pAnimation != nullptr ? c.m_pAnimation->GetPersonalSpace() : 0;
  const bool footprint = oldSpace != m_extraWord1;
  // A footprint of another size cannot follow the path it is on.
  if (footprint && c.m_pPath != nullptr && c.m_nPathLength > 0)
    c.PostMessage(std::make_unique<CNetMessageSpriteResetPath>(c.m_id));
  c.UnequipAllItems(true);
  // The old footprint has to come off the map while the old animation still exists, and the new
  // one goes on only after MakeAnimation. List type 2 is left out on both sides.
  if (footprint && c.m_pArea != nullptr && (c.m_pAnimation == nullptr || c.m_pAnimation->GetListType() != 2))
    c.RemoveFromSearchMap();
  MakeAnimation(c, body);
  if (footprint && c.m_pArea != nullptr && c.m_pAnimation != nullptr && c.m_pAnimation->GetListType() != 2)
    c.AddToSearchMap();
  c.EquipAllItems(true);
  c.JumpToPoint(c.m_pos, 1, 1, 0, 0);
  c.PostMessage(std::make_unique<CNetMessageSpriteAnimation>(c.m_id, body));
  return 1;
}

void CEffect53::OnRemove(CGameSprite& c) { c.m_bAnimationChangeWanted = 1; }

uint32_t CEffect71::ApplyEffect(CGameSprite& c) {
  c.m_bAnimationChanged = 1;
  uint16_t id = uint16_t(c.m_baseStats.U32(F::kAnimationID));
  if (!IsCharacterBody(id)) {
    m_bSpent = true;
    return 1;
  }
  if (m_firstApplication != 0) m_firstApplication = 0;
  else m_bPermanent = false;
  const bool permanent = m_timing == kTimingPermanent;
  CScriptObjectSpec a = c.m_liveTypeAI, b = c.m_liveSpec, original = c.m_liveSpec;
  if (m_param2 == 0) {
    CCreatureStats& d = c.m_derivedStats;
    // Two toggles in one rebuild cancel out. From base 0x6010 the first gives 0x6000, gender 1 and
    // statistic 1; the second finds the statistic set, keeps 0x6010 with gender 2 and puts it back
    // to 0.
    const bool first = d.GetStat(kStatGenderToggle) == 0;
    if (first) id ^= kSecondBody;
    d.SetStat(kStatGenderToggle, first ? 1 : 0);
    const uint8_t gender = (id & kSecondBody) != 0 ? kGender2 : kGender1;
    a.m_Gender = b.m_Gender = gender;
    if (permanent) {
      if (original.m_Gender == kGender1) original.m_Gender = kGender2;
      else if (gender == kGender2) original.m_Gender = kGender1;
      c.m_baseStats.SetU32(F::kAnimationID, id);
      m_bSpent = true;
    }
  } else if (m_param2 == 1) {
    // Gender 1 turns 0x6010 into 0x6000 and gender 2 turns 0x6000 into 0x6010. Another value
    // leaves the body alone.
    if (m_param1 == kGender1) id &= uint16_t(~kSecondBody);
    else if (m_param1 == kGender2) id |= kSecondBody;
    a.m_Gender = b.m_Gender = uint8_t(m_param1);
    if (permanent) {
      original.m_Gender = uint8_t(m_param1);
      c.m_baseStats.SetU32(F::kAnimationID, id);
      m_bSpent = true;
    }
  }
  c.SetObjectSpecs(a, false, false);
  c.m_liveSpec = b;
  c.m_fileSpec = original;
  RebuildKeepingSpeed(c, id);
  return 1;
}

void CEffect71::OnRemove(CGameSprite& c) { RebuildKeepingSpeed(c, uint16_t(c.m_baseStats.U32(F::kAnimationID))); }
