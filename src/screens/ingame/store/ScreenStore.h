// CScreenStore: the store screen (shops, taverns, inns, temples and bags): opening and closing a store, its panels, the buy and sell lists and the trade.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/CResRef.h"
#include "framework/core/StandInCalls.h"
#include "game/StoreScreenSeam.h"
#include "screens/Engine.h"
#include "screens/ingame/InGameSteps.h"

class CGameSprite;
class CItemInstance;
class CStoreData;

// The screen of every visit to a proprietor, and of a bag opened from the
// inventory (a store of kind 5). It owns the open store's data while the
// visit lasts and writes it back when it ends: in a single-player game as
// the store's resource image, on the host through the game's counted open
// stores, on a client through the store messages. It opens on the chooser
// menu "STORE_CHOOSER"; each of its up to four buttons names a panel. The
// buy/sell panel lists the store's stock and the shown member's backpack
// (or an open bag's contents) with their selections, counts and totals,
// and moves items for gold. The service panels identify the backpack's
// items, buy a priest's spells, drinks (with rumours), rooms and donations
// (StoreServices.cpp). Installed as the game's store
// screen, so that the store messages rebuild its lists.
class CScreenStore : public CVortanEngine, public vortan::StandInCalls, public vortan::IStoreScreen {
 public:
  // Panel ids.
  static constexpr int32_t kPanelBuySell = 2, kPanelIdentify = 4, kPanelHealing = 5, kPanelRooms = 7,
                           kPanelDrinks = 8, kPanelDonate = 9;
  static constexpr int32_t kVisibleRows = 6;
  static constexpr int32_t kBackpackSlots = 16, kFirstBackpackSlot = 18;
  static constexpr uint32_t kUnlimited = 65535;
  // Store kinds and flags the screen reads.
  static constexpr uint32_t kShop = 0, kTavern = 1, kInn = 2, kTemple = 3, kNoServices = 4, kBag = 5;
  static constexpr uint32_t kSells = 0x1, kBuys = 0x2, kIdentifies = 0x4, kCures = 0x20, kDrinks = 0x40,
                            kNoDonations = 0x100, kBuysStolen = 0x1000, kBuysCritical = 0x8000;
  static constexpr uint32_t kItemStolen = 0x4;   // item flag
  static constexpr uint32_t kItemCritical = 0x1;  // item header flag
  static constexpr uint16_t kContainerType = 36;
  static constexpr int16_t kTriggerStoreRobbed = 94;

  // One row of a list: a sale entry of the store, a backpack slot or a bag
  // entry. Prices are those of one unit and of the chosen amount; a group
  // row of an open bag may cost gold (its price below 0).
  struct ItemRow {
    CResRef name;
    CItemInstance* item = nullptr;      // the item shown
    std::unique_ptr<CItemInstance> owned;  // a row's own item (store rows, bag rows)
    int32_t selected = 0;
    int32_t valid = 0;
    int32_t index = -1;  // sale entry, backpack slot (0..15) or bag entry
    int64_t price = 0;
    int64_t unit = 0;
    uint32_t amount = 1;
    uint32_t maxCount = 1;
    uint32_t inStock = 1;
  };

  CScreenStore();
  ~CScreenStore() override;
  CScreenStore(const CScreenStore&) = delete;
  CScreenStore& operator=(const CScreenStore&) = delete;

  // The world runs on behind the screen and is drawn shaded behind its
  // menus (the in-game screens' shared steps).
  void UpdateLogic() override { vortan::ingame::RunWorldLogicStep(*this); }
  void Draw() override { vortan::ingame::RunSharedDrawStep(); }
  void OnActivate() override;
  void OnDeactivate() override;
  void ResetGameState() override;
  void ReleaseGameState() override;
  void OnPortraitLClick(int16_t slot) override;
  void Hook72() override { UpdateBuySellPanel(); }

  // ---- the store messages' seam ----
  CStoreData* GetShownStore() override { return m_pStore.get(); }
  CStoreData* GetShownGroupStore() override { return m_pBag.get(); }
  void UpdateStoreItems() override;
  void UpdateGroupItems() override;
  void UpdateStoreCost() override;
  void UpdateGroupCost() override;

  // ---- opening and closing (StoreOpen.cpp) ----
  // Opens the store for the customer; false when it could not be loaded
  // (nothing is open then).
  bool OpenStore(const CResRef& store, int32_t proprietor, int32_t customer);
  void CloseStore();
  int32_t GetFirstPanel() const;
  void SetPanel(int32_t panel);
  virtual void OpenBag(const CResRef& bag);
  void CloseBag(bool writeBack);
  bool IsOpen() const { return m_bStoreOpen != 0; }

  // ---- the chooser ----
  virtual int32_t GetPanelButtonPanelId(int32_t button);
  virtual uint16_t GetPanelButtonSequence(int32_t button);
  virtual int32_t GetPanelButtonEnabled(int32_t button);
  virtual int32_t GetPanelButtonToolTip(int32_t button);
  static const char* GetMenuName(int32_t panel);
  virtual int32_t GetPanelButtonId(int32_t panel);
  int32_t GetStoreName() const;
  bool IsContainer() const;
  uint32_t GetStoreType() const;
  uint32_t GetStoreFlags() const;

  // ---- the lists (StoreLists.cpp) ----
  virtual void SelectStoreItem(int32_t row, bool on);
  virtual void SelectGroupItem(int32_t row, bool on);
  virtual void SetStoreItemCount(int32_t row, int32_t count);
  virtual void SetGroupItemCount(int32_t row, int32_t count);
  virtual void UpdateBuySellPanel();
  int64_t GetStoreCost() const { return m_nStoreCost; }
  int64_t GetGroupCost() const { return m_nGroupCost; }

  // ---- trade (StoreTrade.cpp) ----
  bool IsCharacterControlled() const;
  bool CanUseStore(int32_t slot) const;
  bool IsThief() const;
  bool IsStealEnabled() const;
  virtual bool IsBuyItemButtonClickable();
  virtual bool IsSellItemButtonClickable();
  virtual bool IsStealItemButtonClickable();
  virtual void OnBuyItemButtonClick();
  virtual void OnSellItemButtonClick();
  virtual void OnStealItemButtonClick();
  virtual void OnCloseBagButtonClick();
  virtual void OnMainDoneButtonClick();
  virtual bool IsMainCancelButtonClickable();

  // ---- services (StoreServices.cpp) ----
  virtual void SelectIdentifyItem(int32_t row, bool on);
  virtual void SelectSpellItem(int32_t row, bool on);
  virtual int32_t GetRoomCost();
  virtual void OnIdentifyItemButtonClick();
  virtual void OnBuySpellButtonClick();
  virtual void OnRentRoomButtonClick();
  virtual void OnBuyDrinkButtonClick(int32_t drink);
  virtual void OnDonateButtonClick();
  virtual bool IsIdentifyItemButtonClickable();
  virtual bool IsBuySpellButtonClickable();
  virtual bool IsRentRoomButtonClickable() { return m_nRoomType != 0; }
  virtual bool IsDonateButtonClickable();
  virtual bool IsRoomTypeClickable(int32_t type);
  virtual void UpdateIdentifyPanel();
  virtual void UpdateBuySpellPanel();
  virtual void UpdateRentRoomPanel();
  virtual void UpdateBuyDrinksPanel();
  virtual void RestParty();
  void UpdateIdentifyItems();
  void RefreshGroupAfterRefresh();
  void UpdateSpellItems();
  // Whether casting the spell on the creature would do it any good.
  static bool IsSpellUseful(int32_t creatureId, const CResRef& spell);
  // The amount in the donation edit; only an amount above 0 is given.
  static int64_t GetDonateAmount();
  // The engine strings of the room types' texts (types 1..4), else 0.
  static uint32_t RoomTextRef(int32_t type);

  // ---- state ----
  std::unique_ptr<CStoreData> m_pStore;  // the open store
  std::unique_ptr<CStoreData> m_pBag;    // a bag opened inside it
  CResRef m_rStore;
  CScriptObjectSpec m_proprietor, m_customer;
  int32_t m_nProprietorId = -1, m_nCustomerId = -1;
  int32_t m_panelButtons[4] = {-1, -1, -1, -1};
  std::vector<ItemRow> m_lGroupItems, m_lStoreItems;
  std::vector<ItemRow> m_lIdentifyItems, m_lSpellItems;
  int32_t m_nGroupTop = 0, m_nStoreTop = 0;
  // Totals of the selections, summed in 64 bits and held to the u32 range
  // (a group total of an open bag may go below 0).
  int64_t m_nStoreCost = 0, m_nGroupCost = 0;
  int32_t m_nSpellCost = 0, m_nIdentifyCost = 0;
  int32_t m_nRoomType = 0;
  std::string m_roomText;
  int32_t m_nTavernRumourState = -1, m_nTempleRumourState = -1;
  uint8_t m_nCharisma = 9;
  int32_t m_bStoreOpen = 0;
  uint32_t m_nContainersSkipped = 0;
  int32_t m_nCurrentPanel = -1;
  int32_t m_bWorldWasPaused = 0;
  // Where a store of this screen came from: the host holds its references
  // in the game object, a client holds the host's copy open.
  enum class Source : uint8_t { kSinglePlayer, kHost, kClient };
  Source m_storeSource = Source::kSinglePlayer, m_bagSource = Source::kSinglePlayer;

 private:
  CGameSprite* ShownMember() const;
  int64_t Gold() const;
  std::unique_ptr<CStoreData> LoadStore(const CResRef& name, Source& source);
  void ReleaseStoreData(std::unique_ptr<CStoreData>& store, Source source, bool writeBack);
  void FillLuaTables();
  uint32_t StoreRowUnits(const ItemRow& row) const;
  bool FitsBought(uint64_t units) const;
  // One unit of a store row into the backpack (or the bag); the made item
  // when it was placed, else null. `stolen` marks it.
  bool TakeOneUnit(ItemRow& row, bool stolen, std::vector<std::unique_ptr<CItemInstance>>& unplaced);
  void ScrollTo(int32_t storeRow, int32_t groupRow);
  void PostStoreMessage(std::unique_ptr<class CNetMessage> message) const;
  // A rumour of the store's tavern or temple dialog for the member ("" when
  // none holds); the state is remembered in `state`.
  std::string DrawRumour(uint32_t dialogOffset, CGameSprite& member, int32_t& state);
};
