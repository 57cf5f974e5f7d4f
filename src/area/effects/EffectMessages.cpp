// The runs of the visual-effect messages.
#include "area/effects/EffectMessages.h"

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

CAreaObject* Resolve(int32_t id) {
  CAreaObject* o = nullptr;
  return id != -1 && CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound ? o : nullptr;
}

}  // namespace

void CAreaMessageCreateVisualEffect::Run() {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetLoadedArea(m_area) : nullptr;
  if (area == nullptr) return;
  CVEFComposite::Create(m_effect.ToString().GetString(), area, CPoint{m_x, m_y}, m_target,
                        CPoint{m_targetX, m_targetY}, m_z, 0, -1);
}

void CAreaMessageRemoveVisualEffect::Run() {
  CAreaObject* target = Resolve(m_targetId);
  if (target == nullptr || target->GetObjectType() != CAreaObject::kTypeCreature) return;
  auto* composite = dynamic_cast<CVEFComposite*>(Resolve(GetEffectWorld().GetAttachedEffect(m_targetId)));
  if (composite != nullptr) composite->RemoveChildByName(m_resource.ToString().GetString(), m_nKind);
}
