// The runs of the visual-effect messages.
#include "area/effects/EffectMessages.h"

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Runs the visual-effect messages and packs the create message for the network. Objects are looked
// up by ID when a message runs, so a target or area that is gone by then ends the run quietly.
// Marshal and Unmarshal must keep the same field order.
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
  // A creature with no attached effect answers -1, which resolves to null, and the cast passes
  // null on.
  auto* composite = dynamic_cast<CVEFComposite*>(Resolve(GetEffectWorld().GetAttachedEffect(m_targetId)));
  if (composite != nullptr) composite->RemoveChildByName(m_resource.ToString().GetString(), m_nKind);
}

void CNetMessageCreateVisualEffect::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.ResNameText(m_effect);
  w.ResNameText(m_area);
  w.I32(m_x);
  w.I32(m_y);
  w.I32(m_targetX);
  w.I32(m_targetY);
  // The height travels as 16 bits and regains its sign on reading: -5 is sent as 65531.
  w.U16(uint16_t(m_z));
  payload = w.Take();
}

bool CNetMessageCreateVisualEffect::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader r(packet);
  uint16_t value = 0;
  // A short packet or leftover bytes fail the read, though fields read before the failure keep
  // their new values.
  if (!r.Optional(m_targetId) || !r.ResNameText(m_effect) || !r.ResNameText(m_area) || !r.I32(m_x) ||
      !r.I32(m_y) || !r.I32(m_targetX) || !r.I32(m_targetY) || !r.U16(value) || !r.AtEnd())
    return false;
  m_z = int16_t(value);
  m_target = m_targetId;
  // Source and caller are not in the packet, so both are set to none.
  m_source = m_callerId = -1;
  return true;
}
