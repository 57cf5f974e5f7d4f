// The store screen's visit: loading and writing back its stores, the chooser's buttons, the panels, and opening and leaving the screen.
#include <memory>

#include "creature/CreatureStateMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/StoreMessages.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/MultiplayerSession.h"
#include "rules/tables/CStoreData.h"
#include "rules/tables/RulesText.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "framework/screen/ScreenHost.h"
#include "screens/ScreenInventory.h"
#include "screens/ingame/store/ScreenStore.h"
#include "screens/ingame/store/Store_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

using vortan::store::SetLuaNumber;
using vortan::store::SetLuaString;

CScreenStore::CScreenStore() { vortan::SetStoreScreen(this); }

CScreenStore::~CScreenStore() {
  CloseBag(false);
  ReleaseStoreData(m_pStore, m_storeSource, false);
  // Another screen may have registered itself since, so only this screen's own registration is
  // cleared. The cast gives the base class pointer, so both sides of the comparison have the same
  // type and address.
  if (&vortan::StoreScreen() == static_cast<vortan::IStoreScreen*>(this)) vortan::SetStoreScreen(nullptr);
}

void CScreenStore::PostStoreMessage(std::unique_ptr<CNetMessage> message) const {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.queue != nullptr) s.queue->Add(std::move(message));
}

// Loads a store or a bag and reports in `source` how it was obtained. The caller must keep that
// value beside the pointer, because ReleaseStoreData needs it to take the matching step: a file
// write, a release of the counted copy or a close message.
std::unique_ptr<CStoreData> CScreenStore::LoadStore(const CResRef& name, Source& source) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  source = Source::kSinglePlayer;
  if (vortan::SessionHost(s) && game != nullptr) {
    // The game's counted copy is written out first, so the screen's copy
    // starts from the stock every other visitor changed.
    game->OpenStore(name, 1);
    source = Source::kHost;
  } else if (vortan::SessionActive(s)) {
    source = Source::kClient;
    // A client asks the host for the resource before CStoreData reads it by name. If that fails,
    // the client leaves the session and no store is returned.
    if (s.handler == nullptr ||
        !s.handler->RequestResource(name.ToString().GetString(), CStoreData::kResourceType, true, true)) {
      vortan::LogWarn("store %s: the host's copy could not be fetched; leaving the session\n",
                      name.ToString().GetString());
      if (s.session != nullptr) s.session->Leave(true);
      return nullptr;
    }
  }
  auto store = std::make_unique<CStoreData>(name);
  if (!store->IsValid()) {
    // A store that did not read counts as not received.
    vortan::LogError("store %s: no readable STOR V1.0 image; the store stays closed\n", name.ToString().GetString());
    // The host opened the game's counted copy above and must release it again on a failed read. A
    // client has nothing to undo, since its open message is posted only after the store proved
    // valid.
    if (source == Source::kHost && game != nullptr) game->ReleaseStore(name);
    return nullptr;
  }
  store->RemoveEmptyEntries();
  if (source == Source::kClient) PostStoreMessage(std::make_unique<CNetMessageOpenStore>(name));
  return store;
}

// Ends what LoadStore began and leaves the pointer empty; an empty pointer is ignored, so a second
// call does nothing. writeBack matters in single player alone, where the screen's own copy is the
// one written.
void CScreenStore::ReleaseStoreData(std::unique_ptr<CStoreData>& store, Source source, bool writeBack) {
  if (store == nullptr) return;
  const CResRef name = store->GetResRef();
  switch (source) {
    case Source::kSinglePlayer:
      if (writeBack) store->Write();
      break;
    case Source::kHost:
      if (CMerGame* game = vortan::GetGame()) game->ReleaseStore(name);
      break;
    case Source::kClient:
      PostStoreMessage(std::make_unique<CNetMessageCloseStore>(name));
      break;
  }
  store.reset();
}

bool CScreenStore::OpenStore(const CResRef& storeName, int32_t proprietor, int32_t customer) {
  CloseBag(true);
  // The old visit must end before the new ids are stored: CloseStore clears the shopping mark of
  // m_nCustomerId, which still names the previous customer at this point.
  if (m_pStore != nullptr) CloseStore();
  m_rStore = storeName;
  m_nProprietorId = proprietor;
  m_nCustomerId = customer;
  const CAreaObject* p = vortan::ResolveObject(proprietor);
  const CAreaObject* c = vortan::ResolveObject(customer);
  m_proprietor = p != nullptr ? p->GetObjectSpec() : CScriptObjectSpec();
  m_customer = c != nullptr ? c->GetObjectSpec() : CScriptObjectSpec();
  m_nTavernRumourState = m_nTempleRumourState = -1;
  m_pStore = LoadStore(storeName, m_storeSource);
  if (m_pStore == nullptr) {
    m_rStore = CResRef();
    return false;
  }
  // Every machine marks the customer as shopping until the store closes.
  PostStoreMessage(std::make_unique<CNetMessageSetStoreMark>(customer, uint8_t(1)));

  CMerGame* game = vortan::GetGame();
  // The shown member is the customer when he is in the party.
  if (game != nullptr)
    for (int32_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i)
      if (game->m_portraitOrder[i] == customer) m_nSelectedSlot = int16_t(i);

  // 9 is used when nobody suitable is found. In a session or at a bag the customer's own charisma
  // counts, if he is the shown member; otherwise that of the first party member who can use the
  // store. The slot chosen above must be set first, since ShownMember reads it.
  m_nCharisma = 9;
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  if (session || IsContainer()) {
    if (const CGameSprite* member = ShownMember(); member != nullptr && member->m_id == customer)
      m_nCharisma = uint8_t(member->GetLiveStats().m_nCHR);
  } else if (game != nullptr) {
    for (int32_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i)
      if (CanUseStore(i)) {
        if (CGameSprite* member = game->GetPartyCreature(i)) m_nCharisma = uint8_t(member->GetLiveStats().m_nCHR);
        break;
      }
  }

  // -1 marks an unused button. The calls to add fill the buttons from index 0 without gaps, so the
  // order of the calls is the order of the buttons: a temple that takes no donations but trades
  // gets healing, then buy/sell.
  for (int32_t& b : m_panelButtons) b = -1;
  const uint32_t flags = GetStoreFlags();
  const bool trades = (flags & (kSells | kBuys)) != 0;
  int32_t n = 0;
  auto add = [&](int32_t panel, bool offered) {
    if (offered && n < 4) m_panelButtons[n++] = panel;
  };
  switch (GetStoreType()) {
    case kTavern:
      add(kPanelDrinks, true);
      add(kPanelBuySell, trades);
      add(kPanelIdentify, (flags & kIdentifies) != 0);
      break;
    case kInn:
      add(kPanelRooms, true);
      add(kPanelBuySell, trades);
      add(kPanelDrinks, (flags & kDrinks) != 0);
      break;
    case kTemple:
      add(kPanelHealing, true);
      add(kPanelDonate, (flags & kNoDonations) == 0);
      add(kPanelBuySell, trades);
      add(kPanelIdentify, (flags & kIdentifies) != 0);
      break;
    case kNoServices:
      break;
    default:  // shops, bags and kinds the screen does not know
      add(kPanelBuySell, true);
      add(kPanelIdentify, (flags & kIdentifies) != 0);
      add(kPanelHealing, (flags & kCures) != 0);
      break;
  }
  m_bStoreOpen = 1;
  return true;
}

void CScreenStore::CloseStore() {
  CloseBag(true);
  // The mark is posted while m_pStore still shows that a visit was open; ReleaseStoreData empties
  // it on the next line. With no store open no message is sent, so a second close only resets
  // fields.
  if (m_pStore != nullptr) PostStoreMessage(std::make_unique<CNetMessageSetStoreMark>(m_nCustomerId, uint8_t(0)));
  ReleaseStoreData(m_pStore, m_storeSource, true);
  m_lStoreItems.clear();
  m_lGroupItems.clear();
  m_nStoreCost = m_nGroupCost = 0;
  m_rStore = CResRef();
  for (int32_t& b : m_panelButtons) b = -1;
  m_bStoreOpen = 0;
}

void CScreenStore::OpenBag(const CResRef& bag) {
  CloseBag(true);
  m_pBag = LoadStore(bag, m_bagSource);
  // Both selections are dropped before the rebuild because their meaning changes with the bag. Old
  // backpack rows hold plain pointers to the member's items, and SameBagItem would follow them if
  // they were kept. If the bag failed to load, m_pBag is null and the backpack is listed again.
  for (ItemRow& r : m_lStoreItems) r.selected = 0;
  for (ItemRow& r : m_lGroupItems) r.selected = 0;
  UpdateBuySellPanel();
}

void CScreenStore::CloseBag(bool writeBack) {
  ReleaseStoreData(m_pBag, m_bagSource, writeBack);
}

void CScreenStore::OnCloseBagButtonClick() {
  CloseBag(true);
  // Only the sell side is cleared: its rows came from the bag that has just closed. Chosen store
  // rows are kept, and the rebuild gives them their price without the bag's share.
  for (ItemRow& r : m_lGroupItems) r.selected = 0;
  UpdateBuySellPanel();
}

int32_t CScreenStore::GetFirstPanel() const {
  if (m_pStore == nullptr) return -1;
  switch (GetStoreType()) {
    case kTavern: return kPanelDrinks;
    case kInn: return kPanelRooms;
    case kTemple: return (GetStoreFlags() & kNoDonations) != 0 ? kPanelHealing : kPanelDonate;
    case kNoServices: return -1;
    default: return kPanelBuySell;
  }
}

// Closing the bag changes the store rows' prices and limits, so the rows and their total are
// rebuilt here whichever panel is shown.
void CScreenStore::SetPanel(int32_t panel) {
  CloseBag(true);
  m_nCurrentPanel = panel;
  UpdateStoreItems();
  UpdateStoreCost();
  SetLuaNumber("storeCurMenuId", panel);
}

uint32_t CScreenStore::GetStoreType() const { return m_pStore != nullptr ? m_pStore->GetStoreType() : kNoServices; }
uint32_t CScreenStore::GetStoreFlags() const { return m_pStore != nullptr ? m_pStore->HeaderWord(0x10) : 0; }
int32_t CScreenStore::GetStoreName() const { return m_pStore != nullptr ? int32_t(m_pStore->HeaderWord(0x0C)) : -1; }
bool CScreenStore::IsContainer() const { return m_pStore != nullptr && m_pStore->IsBag(); }

namespace {

const char* StoreIcon(uint32_t kind) {
  switch (kind) {
    case CScreenStore::kShop: return "STORSTOR";
    case CScreenStore::kTavern: return "STORTVRN";
    case CScreenStore::kInn: return "STORINN";
    case CScreenStore::kTemple: return "STORTMPL";
    case CScreenStore::kBag: return "STORBAG";
    default: return "";
  }
}

bool InSinglePlayer() { return !vortan::SessionActive(vortan::CurrentGameServices()); }

}  // namespace

void CScreenStore::OnActivate() {
  vortan::store::SetStoreField("icon", StoreIcon(GetStoreType()));
  SetCursorKind(0);
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (InSinglePlayer() && world != nullptr && IsContainer()) {
    // A bag pauses the game while it is open; the pause state before it
    // comes back when the screen is left.
    m_bWorldWasPaused = world->CheckIfPaused() ? 1 : 0;
    // The call is a toggle, so it may run only when the world is not paused; otherwise it would
    // start the game again.
    if (m_bWorldWasPaused == 0) world->TogglePauseGame(1, 1, 0, 0, 0);
  }
  PushMenuByName("STORE_CHOOSER");
}

void CScreenStore::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  // This must come before CloseStore, because IsContainer is false once the store is gone. The
  // pause is lifted only if OnActivate found the world running and it is still paused now.
  if (InSinglePlayer() && world != nullptr && IsContainer() && m_bWorldWasPaused == 0 && world->CheckIfPaused())
    world->TogglePauseGame(1, 1, 0, 0, 0);
  // The rest that follows a rented room still needs the store.
  if (!IsMenuOnStack("STORE_ROOMS")) CloseStore();
  PopMenuByName("STORE_CHOOSER");
}

// Clears the panels' choices and totals but keeps the open store and bag; ReleaseGameState is the
// one that lets those go.
void CScreenStore::ResetGameState() {
  m_lStoreItems.clear();
  m_lGroupItems.clear();
  m_nStoreCost = m_nGroupCost = 0;
  m_nSpellCost = m_nIdentifyCost = 0;
  m_nRoomType = 0;
  m_nTavernRumourState = m_nTempleRumourState = -1;
}

void CScreenStore::ReleaseGameState() {
  CloseBag(false);
  // Unlike CloseStore, this writes nothing back in single player and posts no message about the
  // customer's shopping mark.
  ReleaseStoreData(m_pStore, m_storeSource, false);
  m_lStoreItems.clear();
  m_lGroupItems.clear();
  m_bStoreOpen = 0;
}

// The new member brings other free slots, items and raising prices, so the lists are rebuilt after
// the slot changes. The bag is closed before that, so the sell list shows the new member's
// backpack.
void CScreenStore::OnPortraitLClick(int16_t slot) {
  if (!CanUseStore(slot)) return;
  m_nSelectedSlot = slot;
  CloseBag(true);
  UpdateStoreItems();
  UpdateBuySellPanel();
  UpdateIdentifyPanel();
  UpdateBuySpellPanel();
}

void CScreenStore::OnMainDoneButtonClick() {
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (world == nullptr || world->m_bStoreOwnCustomer == 0) return;
  if (vortan::ScreenHost* host = vortan::GetScreenHost()) {
    CVortanEngine* back = world;
    // A bag returns to the inventory when that screen exists, any other store to the world. The
    // choice is made before StopStore, while the store can still be asked what it is.
    if (IsContainer() && vortan::GetScreenBaseLinks().inventory != nullptr) back = vortan::GetScreenBaseLinks().inventory;
    host->SelectEngine(back);
  }
  world->StopStore(1);
}

bool CScreenStore::IsMainCancelButtonClickable() {
  const CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  return world != nullptr && world->m_bStoreOwnCustomer != 0;
}

// ---- the chooser's buttons ----

namespace {

// The getters below that take a button go through this check, so a button outside 0 to 3 or a
// closed store gives -1 and their default answers.
int32_t PanelOfButton(const CScreenStore& store, int32_t button) {
  if (store.m_pStore == nullptr || button < 0 || button > 3) return -1;
  return store.m_panelButtons[button];
}

}  // namespace

int32_t CScreenStore::GetPanelButtonPanelId(int32_t button) { return PanelOfButton(*this, button); }

uint16_t CScreenStore::GetPanelButtonSequence(int32_t button) {
  switch (PanelOfButton(*this, button)) {
    case kPanelIdentify: return 1;
    case kPanelHealing: return 3;
    case kPanelRooms: return 6;
    case kPanelDrinks: return 5;
    case kPanelDonate: return 4;
    default: return 0;
  }
}

int32_t CScreenStore::GetPanelButtonEnabled(int32_t button) { return PanelOfButton(*this, button) != -1 ? 1 : 0; }

int32_t CScreenStore::GetPanelButtonToolTip(int32_t button) {
  switch (PanelOfButton(*this, button)) {
    case kPanelBuySell: return 0xF00360;
    case kPanelIdentify: return 0xF00401;
    case kPanelHealing: return 0xF004AD;
    case kPanelRooms: return 0xF00497;
    case kPanelDrinks: return 0xF003C4;
    case kPanelDonate: return 0xF003BC;
    default: return -1;
  }
}

const char* CScreenStore::GetMenuName(int32_t panel) {
  switch (panel) {
    case kPanelBuySell: return "STORE_BUYSELL";
    case kPanelIdentify: return "STORE_IDENTIFY";
    case kPanelHealing: return "STORE_HEALING";
    case kPanelRooms: return "STORE_ROOMS";
    case kPanelDrinks: return "STORE_DRINKS";
    case kPanelDonate: return "STORE_DONATE";
    default: return nullptr;
  }
}

int32_t CScreenStore::GetPanelButtonId(int32_t panel) {
  if (m_pStore == nullptr) return -1;
  for (int32_t b = 0; b < 4; ++b)
    if (m_panelButtons[b] == panel) return b;
  return -1;
}

// ---- rooms (the panel's choice; renting is a kept call) ----

int32_t CScreenStore::GetRoomCost() {
  if (m_pStore == nullptr || m_nRoomType < 1 || m_nRoomType > 4) return 0;
  // The four prices are consecutive 32-bit words: type 3 reads 0x60 + 8 = 0x68.
  return int32_t(m_pStore->HeaderWord(0x60 + 4 * uint32_t(m_nRoomType - 1)));
}

bool CScreenStore::IsRoomTypeClickable(int32_t type) {
  if (m_pStore == nullptr || type < 1 || type > 4) return false;
  // Bit type - 1 stands for a room type, so a word of 5 offers types 1 and 3.
  return (m_pStore->HeaderWord(0x5C) & (1u << (type - 1))) != 0;
}

uint32_t CScreenStore::RoomTextRef(int32_t type) {
  static constexpr uint32_t kRooms[] = {0xF001BD, 0xF001AE, 0xF001B7, 0xF001C6};
  return type >= 1 && type <= 4 ? kRooms[type - 1] : 0;
}

void CScreenStore::UpdateRentRoomPanel() {
  // Only the four room types have a text; any other type leaves it.
  const uint32_t strref = RoomTextRef(m_nRoomType);
  // After a rest m_nRoomType is 0, so this return is what keeps the text RestParty has just stored
  // from being overwritten.
  if (strref == 0) return;
  const CString text = vortan::RulesText(strref);
  m_roomText = text.GetString() != nullptr ? text.GetString() : "";
  vortan::store::SetStoreField("roomText", m_roomText.c_str());
}
