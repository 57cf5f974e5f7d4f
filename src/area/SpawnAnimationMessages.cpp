// The runs of the spawn-point and static-animation messages on the object they name.
#include "area/SpawnAnimationMessages.h"

#include "area/objects/AreaAnimation.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "game/ObjectRegistrySeam.h"

namespace {

template <class T>
T* Target(int32_t id) {
  return dynamic_cast<T*>(vortan::ResolveObject(id));
}

}  // namespace

void CNetMessageSetSpawnPointEnabled::Run() {
  if (auto* point = Target<CAreaSpawnPoint>(m_targetId)) point->GetRecord().enabled = m_value;
}

void CNetMessageSpawnCreatures::Run() {
  if (auto* point = Target<CAreaSpawnPoint>(m_targetId)) point->SpawnAt(CPoint(m_x, m_y));
}

void CNetMessageSetAnimationActive::Run() {
  if (auto* animation = Target<CAreaAnimation>(m_targetId)) animation->SetFlagBit(CAreaAnimation::kFrozen, m_value == 0);
}

void CNetMessageSetAnimationSequence::Run() {
  if (auto* animation = Target<CAreaAnimation>(m_targetId)) animation->SetSequence(m_sequence);
}

void CNetMessageSetAnimationPalette::Run() {
  if (auto* animation = Target<CAreaAnimation>(m_targetId))
    animation->SetPaletteBitmap(m_palette.ToString().GetString());
}
