// The world screen's store visits: opening and leaving the store screen, told to the other machines in a session.
#include <memory>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/StoreMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/MultiplayerSession.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/store/ScreenStore.h"

namespace {

// Opens and closes the store screen on this machine and, in a session, posts the matching start or
// stop message. StartStore first settles whether the customer belongs to this player, then checks
// a request, has the host record the customer's player, posts the message and opens the screen.
// StopStore posts its message, clears the host's record, closes the screen and resets the two
// store flags.
constexpr uint32_t kStrNoStorePermission = 0xF00466;
constexpr int32_t kStorePermission = 0;

void Post(const vortan::GameServices& s, std::unique_ptr<CNetMessage> message) {
  // Without a queue the message is dropped silently.
  if (s.queue != nullptr) s.queue->Add(std::move(message));
}

// A live object's specifier; an unknown one is nobody's (its instance -1).
CScriptObjectSpec LiveSpecifier(int32_t id) {
  if (CAreaObject* o = vortan::ResolveObject(id)) return o->GetObjectSpec();
  return CScriptObjectSpec();
}

void Refuse(const vortan::GameServices& s, uint32_t strref) {
  const CString text = GetStrrefText(strref);
  Post(s, std::make_unique<CNetMessageDisplayText>("", text.GetString() != nullptr ? text.GetString() : "", 0xFF, 0xFF));
}

// The host keeps which player's customer is in a store (0: a shared store
// opened for nobody known), so that a player who leaves hands it on; a
// refusal or the store's end clears it.
void MarkStore(const vortan::GameServices& s, bool inUse, int32_t user) {
  CMerGame* game = vortan::GetGame();
  // Callers need no host test of their own: on a machine that is not the host this changes
  // nothing.
  if (game == nullptr || !vortan::SessionHost(s)) return;
  game->m_sessionSettings.m_bStoreActive = inUse ? 1 : 0;
  game->m_sessionSettings.m_nStoreOwner = inUse ? user : 0;
}

}  // namespace

void CScreenWorld::StartStore(const CResRef& store, int32_t customer, int32_t value1, int32_t value2,
                              uint8_t sendRequest, uint8_t shared, uint8_t checkPermission) {
  Record("StartStore", store, customer, value1, value2, sendRequest, shared, checkPermission);
  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(s);
  const CAreaObject* c = vortan::ResolveObject(customer);
  // Outside a session, or with a customer that can't be resolved, the visit counts as this
  // player's own.
  const bool own = !session || c == nullptr || c->m_remotePlayerId == vortan::LocalPlayerId(s);
  if (session && sendRequest != 0) {
    if (c == nullptr) {
      MarkStore(s, false, 0);
      Refuse(s, kStrNoStorePermission);
      return;
    }
    CMerGame* game = vortan::GetGame();
    if (checkPermission != 0 && game != nullptr && s.session != nullptr) {
      const int32_t slot = s.session->FindPlayerSlot(c->m_remotePlayerId, false);
      // A player without a slot (negative) is refused like one without the permission.
      if (slot < 0 || !game->m_sessionSettings.GetPermission(slot, kStorePermission)) {
        MarkStore(s, false, 0);
        Refuse(s, kStrNoStorePermission);
        return;
      }
    }
    // CanStartStore gets this variable to fill with the text shown on refusal.
    uint32_t strref = 0xFFFFFFFFu;
    if (shared != 0 && game != nullptr && !game->CanStartStore(strref)) {
      MarkStore(s, false, 0);
      Refuse(s, strref);
      return;
    }
  }
  if (session && c != nullptr && (shared != 0 || own)) MarkStore(s, true, c->m_remotePlayerId);
  if (session && c == nullptr && sendRequest == 0 && shared != 0) MarkStore(s, true, 0);
  if (sendRequest != 0 && session && (shared != 0 || !own)) {
    CScriptObjectSpec merchantSpec = LiveSpecifier(value1);
    CScriptObjectSpec customerSpec = LiveSpecifier(customer);
    // The ids go in by hand, so the message carries them even when the lookup found nobody and
    // left -1.
    merchantSpec.m_Instance = value1;
    customerSpec.m_Instance = customer;
    Post(s, std::make_unique<CNetMessageStartStore>(merchantSpec, customerSpec, store, customer, customer));
  }
  // Another player's private visit ends here, after the message went out. With local player 1 and
  // a customer of player 2, shared 0 only posts; shared 1 posts and also opens the store here.
  if (shared == 0 && !own) return;
  auto* screen = dynamic_cast<CScreenStore*>(m_pStoreScreen);
  if (screen == nullptr) return;
  m_bStoreOwnCustomer = own ? 1 : 0;
  if (!screen->OpenStore(store, value1, customer)) return;
  // The session state is read afresh: if it changed while the store was opening, the screen is not
  // shown.
  if (session != vortan::SessionActive(vortan::CurrentGameServices())) return;
  m_bStoreShared = shared;
  screen->SetPanel(screen->GetFirstPanel());
  if (vortan::ScreenHost* host = vortan::GetScreenHost()) host->SelectEngine(screen);
}

void CScreenWorld::StopStore(uint8_t sendRequest) {
  WorldScreenSeam::StopStore(sendRequest);
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Called with 0, this posts no message but still closes the local screen.
  if (sendRequest != 0 && vortan::SessionActive(s)) Post(s, std::make_unique<CNetMessageStopStore>(-1, -1));
  Record("StopStore", sendRequest);
  MarkStore(s, false, 0);
  if (auto* screen = dynamic_cast<CScreenStore*>(m_pStoreScreen)) screen->CloseStore();
  m_bStoreOwnCustomer = 0;
  m_bStoreShared = 0;
}
