// The screens the application creates that the framework reaches only as screens.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/StandInCalls.h"
#include "screens/Engine.h"
#include "framework/core/Geometry.h"
#include "game/StoreScreenSeam.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/party/ScreenCreateParty.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/frontend/saves/ScreenSave.h"
#include "screens/frontend/start/ScreenSplash.h"
#include "screens/frontend/start/ScreenStart.h"
#include "screens/frontend/movies/Projector.h"
#include "screens/frontend/movies/ScreenMovies.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/ingame/journal/ScreenJournal.h"
#include "screens/ingame/InGameSteps.h"

// Each of these is a screen of its own in the finished game; until the
// in-game and front-end screens land they are plain screens, so the
// application can create and register every one in its fixed order.
#include "screens/ingame/record/ScreenCharacter.h"
#include "screens/ingame/areamap/ScreenMap.h"
#include "screens/ingame/spellbook/ScreenSpellbooks.h"
// The store screen. The stand-in holds the open store's record fields the
// menus read, its four panel buttons (each the panel it opens, or -1) and the
// prices and choices of the panels, and the copies of the two stores it
// shows that the store messages change (installed as the game's store
// screen while it exists; the rebuilds of the panels are kept as calls).
class CScreenStore : public CVortanEngine, public vortan::StandInCalls, public vortan::IStoreScreen {
 public:
  // The world runs on behind the screen and is drawn shaded behind its
  // menus (the in-game screens' shared steps).
  void UpdateLogic() override { vortan::ingame::RunWorldLogicStep(*this); }
  void Draw() override { vortan::ingame::RunSharedDrawStep(); }
  CScreenStore() { vortan::SetStoreScreen(this); }
  ~CScreenStore() override {
    if (&vortan::StoreScreen() == static_cast<vortan::IStoreScreen*>(this)) vortan::SetStoreScreen(nullptr);
  }
  CStoreData* GetShownStore() override { return m_pStoreData; }
  CStoreData* GetShownGroupStore() override { return m_pGroupStoreData; }
  void UpdateStoreItems() override { Record("UpdateStoreItems"); }
  void UpdateGroupItems() override { Record("UpdateGroupItems"); }
  void UpdateStoreCost() override { Record("UpdateStoreCost"); }
  void UpdateGroupCost() override { Record("UpdateGroupCost"); }
  // The store it buys from and its second store; not owned.
  CStoreData* m_pStoreData = nullptr;
  CStoreData* m_pGroupStoreData = nullptr;
  // The store record's header fields (type 5 is a container; flag bit 3
  // allows stealing; room flag bit n offers room type n + 1).
  struct StoreRecord {
    int32_t type = 0;
    int32_t name = -1;
    uint8_t flags = 0;
    uint32_t roomFlags = 0;
    int32_t roomPrices[4] = {};
  };
  virtual void SelectGroupItem(int32_t value1, bool on2) { Record("SelectGroupItem", value1, on2); }
  virtual void SelectStoreItem(int32_t value1, bool on2) { Record("SelectStoreItem", value1, on2); }
  virtual void SelectIdentifyItem(int32_t value1, bool on2) { Record("SelectIdentifyItem", value1, on2); }
  virtual void SelectSpellItem(int32_t value1, bool on2) { Record("SelectSpellItem", value1, on2); }
  virtual void SetStoreItemCount(int32_t value1, int32_t value2) { Record("SetStoreItemCount", value1, value2); }
  virtual void SetGroupItemCount(int32_t value1, int32_t value2) { Record("SetGroupItemCount", value1, value2); }
  virtual int32_t GetRoomCost();
  virtual void OnBuyItemButtonClick() { Record("OnBuyItemButtonClick"); }
  virtual void OnSellItemButtonClick() { Record("OnSellItemButtonClick"); }
  virtual void OnIdentifyItemButtonClick() { Record("OnIdentifyItemButtonClick"); }
  virtual void OnStealItemButtonClick() { Record("OnStealItemButtonClick"); }
  virtual void OnBuySpellButtonClick() { Record("OnBuySpellButtonClick"); }
  virtual void OnRentRoomButtonClick() { Record("OnRentRoomButtonClick"); }
  virtual void OnBuyDrinkButtonClick(int32_t value1) { Record("OnBuyDrinkButtonClick", value1); }
  virtual void OnDonateButtonClick() { Record("OnDonateButtonClick"); }
  virtual void OnCloseBagButtonClick() { Record("OnCloseBagButtonClick"); }
  virtual void OnMainDoneButtonClick() { Record("OnMainDoneButtonClick"); }
  virtual bool IsBuyItemButtonClickable() { Record("IsBuyItemButtonClickable"); return false; }
  virtual bool IsSellItemButtonClickable() { Record("IsSellItemButtonClickable"); return false; }
  virtual bool IsIdentifyItemButtonClickable() { Record("IsIdentifyItemButtonClickable"); return false; }
  virtual bool IsStealItemButtonClickable() { Record("IsStealItemButtonClickable"); return false; }
  virtual bool IsBuySpellButtonClickable() { Record("IsBuySpellButtonClickable"); return false; }
  virtual bool IsRentRoomButtonClickable() { Record("IsRentRoomButtonClickable"); return m_nRoomType != 0; }
  virtual bool IsDonateButtonClickable() { Record("IsDonateButtonClickable"); return false; }
  virtual bool IsMainCancelButtonClickable() { Record("IsMainCancelButtonClickable"); return m_bMainCancelClickable != 0; }
  virtual bool IsRoomTypeClickable(int32_t type);
  virtual void UpdateBuySellPanel() { Record("UpdateBuySellPanel"); }
  virtual void UpdateIdentifyPanel() { Record("UpdateIdentifyPanel"); }
  virtual void UpdateBuySpellPanel() { Record("UpdateBuySpellPanel"); }
  virtual void UpdateRentRoomPanel();
  virtual void UpdateBuyDrinksPanel() { Record("UpdateBuyDrinksPanel"); }
  virtual void RestParty() { Record("RestParty"); }
  virtual int32_t GetPanelButtonPanelId(int32_t button);
  virtual uint16_t GetPanelButtonSequence(int32_t button);
  virtual int32_t GetPanelButtonEnabled(int32_t button);
  virtual int32_t GetPanelButtonToolTip(int32_t button);
  static const char* GetMenuName(int32_t panel);
  virtual int32_t GetPanelButtonId(int32_t panel);
  virtual void OpenBag(const CResRef& bag) { Record("OpenBag", bag); }
  virtual bool IsCharacterControlled(int16_t slot) { Record("IsCharacterControlled", slot); return m_bControlled; }
  virtual bool IsThief(int16_t slot) { Record("IsThief", slot); return m_bThief; }
  // The room types' texts shown by the rooms panel.
  static const char* RoomText(int32_t type);

  StoreRecord* m_pStore = nullptr;  // the open store, null when none
  void* m_pBag = nullptr;           // the open bag
  int32_t m_panelButtons[4] = {-1, -1, -1, -1};
  int32_t m_nStoreCost = 0, m_nGroupCost = 0, m_nSpellCost = 0, m_nIdentifyCost = 0;
  int32_t m_nRoomType = 0;
  std::string m_roomText;
  int32_t m_bMainCancelClickable = 1;
  bool m_bControlled = false, m_bThief = false;
};
#include "screens/ingame/worldmap/ScreenWorldMap.h"
