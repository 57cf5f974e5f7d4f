// Opcode 135, the form change into the creature of a creature file, made again at every rebuild while it lasts.
#include <span>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureStats.h"
#include "creature/GameSprite.h"
#include "creature/RefreshMessages.h"
#include "effects/EffectDisplay_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "net/NetMessageSpriteUpdate.h"

namespace {

using F = CCreatureFileHeader;

constexpr int32_t kCreatureType = 1009;
constexpr int32_t kSummonedWeaponSlot = 34;
// The statistics a full form change takes from the new form: the armour
// classes, the attacks, the resistances, strength, dexterity and two more.
constexpr int32_t kCopiedStats[] = {2,  3,  4,  5,  6,  8,  14, 15, 16, 17, 18, 19, 20,
                                    21, 22, 23, 24, 36, 37, 40, 73, 74};
// Frames stepped at most to reach the old frame in the new animation.
constexpr int32_t kMaxFrameSteps = 256;

uint16_t CurrentAnimationId(const CGameSprite& c) { return c.m_pAnimation != nullptr ? c.m_pAnimation->m_animationID : 0; }

}  // namespace

void CEffect135::EndFormChanges(CGameSprite& c) {
  vortan::detail::RemoveFromBothLists(c, 135, int32_t(m_param2));
  c.RemoveItemFromSlot(kSummonedWeaponSlot, false);
  m_bPermanent = true;
  m_bSpent = true;
}

uint32_t CEffect135::ApplyEffect(CGameSprite& c) {
  c.m_bAnimationChanged = 1;
  if (!m_resource.IsValid()) {
    EndFormChanges(c);
    return 1;
  }
  const bool first = m_firstApplication != 0;
  // The worn items' effects come off while the form is made, and go on
  // again over it.
  if (first) {
    c.UnequipAllItems(c.m_derivedStats.GetStat(59) == 0);
  } else {
    if (uint16_t(m_extraWord2) == CurrentAnimationId(c) && m_param2 != 0) return 1;
    c.UnequipAllItems(true);
  }
  if (first) {
    m_extraWord2 = m_param1 & 0xFFFF;
    m_firstApplication = 0;
  }

  // The new form's creature file: its header is all the form takes.
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(m_resource);
  const uint8_t* image = holder.GetData();
  CCreatureFile file;
  const std::string name = m_resource.ToString().GetString();
  if (image == nullptr || !vortan::ReadCreatureFile(std::span<const uint8_t>(image, holder.GetDataSize()), name.c_str(), file)) {
    // Without a form the creature keeps its own, with its equipment back on.
    vortan::LogError("Form change of creature %d: creature file %s cannot be read; the effect ends", c.m_id,
                     name.c_str());
    c.EquipAllItems(true);
    m_bSpent = true;
    return 1;
  }
  const CCreatureFileHeader& form = file.m_header;
  uint8_t colours[7];
  for (int i = 0; i < 7; ++i) colours[i] = form.U8(F::kColors + i);

  CCreatureStats& d = c.m_derivedStats;
  const bool full = m_param2 == 0;
  if (full) {
    d.m_spellTypeDisabled[0] = d.m_spellTypeDisabled[1] = 1;
    for (int button = 2; button <= 5; ++button) d.m_disabledButtonTypes[button] = 1;
  }
  m_extraWord2 = form.U16(F::kAnimationID);
  const uint16_t formId = uint16_t(m_extraWord2);
  if (first) {
    CCreatureAnimation* probe = CreateCreatureAnimation(formId, c.m_colors, uint16_t(c.m_nDirection));
    m_extraWord1 = probe != nullptr ? probe->GetPersonalSpace() : 0;
    delete probe;
  }

  bool changed = formId != CurrentAnimationId(c);
  for (int i = 0; i < 7; ++i) changed = changed || colours[i] != c.m_colors[i];
  if (!changed) {
    c.EquipAllItems(true);
  } else {
    if (formId != CurrentAnimationId(c)) c.SetSequence(7);
    const int32_t oldSpace = c.GetPersonalSpace();
    const bool spaceChanged = m_extraWord1 != 0 && int32_t(m_extraWord1) != oldSpace;
    // A footprint of another size cannot follow the old path: the machine
    // that controls the creature drops it and its pending search.
    if (first && spaceChanged && c.m_pArea != nullptr)
      c.PostMessage(std::make_unique<CNetMessageSpriteResetPath>(c.m_id));
    int32_t rememberedSpeed = -1;
    if (c.m_pAnimation != nullptr &&
        (m_param2 != 0 || c.m_pAnimation->GetCurrentMoveScale() != c.m_pAnimation->GetMoveScale()))
      rememberedSpeed = c.m_pAnimation->GetCurrentMoveScale();
    const bool footprint = spaceChanged && c.m_pArea != nullptr &&
                           (c.m_pAnimation == nullptr || c.m_pAnimation->GetListType() != 2);
    if (footprint) c.RemoveFromSearchMap();
    for (uint8_t i = 0; i < 7; ++i) {
      d.m_byteEntries.push_back(CByteEntry{i, colours[i]});
      c.m_colors[i] = colours[i];
    }
    c.PostMessage(std::make_unique<CNetMessageSpriteAnimation>(c.m_id, formId));
    c.PostMessage(std::make_unique<CNetMessageSpriteColors>(c.m_id, c.m_colors, true));

    uint16_t sequence = uint16_t(c.m_nSequence), frame = 0;
    if (c.m_pAnimation != nullptr) c.m_pAnimation->GetCurrentSequenceFrame(sequence, frame);
    delete c.m_pAnimation;
    c.m_pAnimation = CreateCreatureAnimation(formId, colours, uint16_t(c.m_nDirection));
    if (footprint) c.AddToSearchMap();
    c.EquipAllItems(true);
    c.SetSequence(int16_t(sequence));
    if (CCreatureAnimation* anim = c.m_pAnimation) {
      uint16_t s = 0, f = 0;
      for (int32_t step = 0; step < kMaxFrameSteps && anim->GetCurrentSequenceFrame(s, f) && f < frame; ++step)
        anim->IncrementFrame();
      if (rememberedSpeed >= 0 && anim->GetCurrentMoveScale() != rememberedSpeed)
        anim->SetCurrentMoveScale(uint8_t(rememberedSpeed));
    }
  }

  if (full) {
    d.SetStat(59, 1);
    CCreatureStats formStats;
    formStats.SetFromBaseStats(form);
    for (int32_t id : kCopiedStats) d.SetStat(id, formStats.GetStat(id));
    if (changed) c.UpdateActionBarIfSelected(255);
  }
  if (changed && (!vortan::SessionActive(vortan::CurrentGameServices()) || c.m_bLocallyControlled != 0))
    c.PostMessage(std::make_unique<CNetMessageSpriteUpdate>(c, c.m_id, c.m_id));
  return 1;
}

void CEffect135::OnRemove(CGameSprite& c) {
  // The creature makes its own animation again at its next rebuild, in its
  // own colours.
  c.m_bAnimationChangeWanted = 1;
  for (int i = 0; i < 7; ++i) {
    const uint8_t own = c.m_baseStats.U8(F::kColors + i);
    if (own < 200) c.m_colors[i] = own;
  }
  c.m_bColoursChanged = 1;
}
