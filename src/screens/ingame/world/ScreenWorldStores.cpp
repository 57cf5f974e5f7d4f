// The world screen's store visits: opening and leaving the store screen, told to the other machines in a session.
#include <memory>

#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "game/StoreMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/ScreenWorld.h"

namespace {

void Post(const vortan::GameServices& s, std::unique_ptr<CNetMessage> message) {
  if (s.queue != nullptr) s.queue->Add(std::move(message));
}

// A live object's specifier; an unknown one is nobody's (its instance -1).
CScriptObjectSpec LiveSpecifier(int32_t id) {
  if (CAreaObject* o = vortan::ResolveObject(id)) return o->GetObjectSpec();
  return CScriptObjectSpec();
}

}  // namespace

void CScreenWorld::StartStore(int32_t specifier, int32_t customer, const CResRef& store, uint8_t sendRequest,
                              uint8_t shared, uint8_t checkPermission) {
  WorldScreenSeam::StartStore(specifier, customer, store, sendRequest, shared, checkPermission);
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (sendRequest != 0 && vortan::SessionActive(s)) {
    const CAreaObject* c = vortan::ResolveObject(customer);
    const bool own = c == nullptr || c->m_remotePlayerId == vortan::LocalPlayerId(s);
    if (shared != 0 || !own) {
      CScriptObjectSpec merchantSpec = LiveSpecifier(specifier);
      CScriptObjectSpec customerSpec = LiveSpecifier(customer);
      merchantSpec.m_Instance = specifier;
      customerSpec.m_Instance = customer;
      Post(s, std::make_unique<CNetMessageStartStore>(merchantSpec, customerSpec, store, customer, customer));
    }
  }
  StartStore(store, customer, specifier, 0, sendRequest, shared, checkPermission);
}

void CScreenWorld::StopStore(uint8_t sendRequest) {
  WorldScreenSeam::StopStore(sendRequest);
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (sendRequest != 0 && vortan::SessionActive(s)) Post(s, std::make_unique<CNetMessageStopStore>(-1, -1));
  Record("StopStore", sendRequest);
}
