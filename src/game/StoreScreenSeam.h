// What the store messages ask of the store screen: the two stores it shows and the rebuilds of its panels.
#pragma once

class CStoreData;

namespace vortan {

// The store screen's copies of the stores it shows: the store it buys from
// and sells to, and its second store (the party's side: a bag or the
// party's own list), each null when it shows none; and the rebuilds of the
// two panels and their prices once a copy changed. The base answers as a
// screen that shows no store. The store screen implements it and installs
// itself; header-only, so that the game's messages below the screens
// reach it.
class IStoreScreen {
 public:
  virtual ~IStoreScreen() = default;
  virtual CStoreData* GetShownStore() { return nullptr; }
  virtual CStoreData* GetShownGroupStore() { return nullptr; }
  virtual void UpdateStoreItems() {}
  virtual void UpdateGroupItems() {}
  virtual void UpdateStoreCost() {}
  virtual void UpdateGroupCost() {}
};

namespace detail {
inline IStoreScreen*& StoreScreenSlot() {
  static IStoreScreen* installed = nullptr;
  return installed;
}
}  // namespace detail

// The installed screen, else the base's.
inline IStoreScreen& StoreScreen() {
  static IStoreScreen standIn;
  IStoreScreen* s = detail::StoreScreenSlot();
  return s != nullptr ? *s : standIn;
}
// Installs the screen (null: the base's again); not owned.
inline void SetStoreScreen(IStoreScreen* s) { detail::StoreScreenSlot() = s; }

}  // namespace vortan
