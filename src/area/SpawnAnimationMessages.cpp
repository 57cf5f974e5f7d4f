// The runs of the spawn-point, static-animation and exploration messages on what they name.
#include "area/SpawnAnimationMessages.h"

#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"

#include "area/objects/AreaAnimation.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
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

void CNetMessageExploreArea::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ResNameText(m_area);
  payload = w.Take();
}

bool CNetMessageExploreArea::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader in(packet);
  CResRef area;
  if (!in.ResNameText(area)) return false;
  m_area = area;
  m_targetId = m_callerId = -1;
  return true;
}

// Area names compare without regard to letter case (the loaded-area
// look-up normalises both).
void CNetMessageExploreArea::Run() {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetLoadedArea(m_area) : nullptr;
  if (area != nullptr) area->m_visionMap.ExploreAll();
}
