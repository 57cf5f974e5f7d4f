// CStoreData: a shop, tavern, inn, temple or bag over its STOR V1.0 resource; stock, prices and the written-back image.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/Containers.h"

class CItemInstance;

// One sale entry: the item's saved record, the units in stock and the
// infinite-stock bit. 28 bytes in the file.
struct StoreSaleEntry {
  static constexpr uint32_t kSize = 28;
  uint8_t name[8] = {};
  uint16_t wear = 0;
  uint16_t usage[3] = {};
  uint32_t flags = 0;
  uint32_t count = 0;
  uint32_t infinite = 0;  // bit 0: the stock never runs out
};

struct StoreDrink {
  static constexpr uint32_t kSize = 20;
  uint8_t kept[8] = {};
  uint32_t name = 0;
  uint32_t price = 0;
  uint32_t rumourChance = 0;
};

struct StoreCure {
  static constexpr uint32_t kSize = 12;
  uint8_t spell[8] = {};
  uint32_t price = 0;
};

// The in-memory store: read from its resource, changed while the party
// trades, and written back as a new image that the save slot keeps, so the
// changed stock travels with the saved game. It also prices items for
// buying and selling and says which items it buys or identifies.
class CStoreData {
 public:
  static constexpr int32_t kResourceType = 1014;
  static constexpr uint32_t kHeaderSize = 156;
  static constexpr int32_t kHeaderWords = 37;  // file offsets 0x08 to 0x9B
  static constexpr int32_t kNoEntry = 0x7FFFFFFF;
  static constexpr uint32_t kTypeBag = 5;

  CStoreData();
  explicit CStoreData(const CResRef& name);
  ~CStoreData();
  CStoreData(const CStoreData&) = delete;
  CStoreData& operator=(const CStoreData&) = delete;

  void Load(const CResRef& name);
  void Write();
  // Marks a store image of the first folder "STOO" so that it loads empty
  // (the clients' copies in a multiplayer game); non-null when the store
  // resource exists: the marked image, or the resource itself.
  static const void* DemandResource(const CResRef& name);

  // Stock.
  int32_t InsertItem(CItemInstance& item);
  int32_t AddItem(CItemInstance& item, uint32_t mode);
  void RemoveEmptyEntries();
  bool TakeItem(int32_t index, CItemInstance& item);
  bool DecrementSaleItem(int32_t index, bool clearInfinite);
  int32_t ReplaceSaleItemResRef(int32_t index, const CResRef& name);
  int32_t FindSaleItem(const CResRef& name, bool matchIdentified, bool identified) const;
  StoreSaleEntry* GetSaleEntry(int32_t index) const;
  CResRef GetSaleItemResRef(int32_t index) const;
  uint32_t GetSaleItemCount(int32_t index) const;
  uint32_t CountStock() const;
  int32_t GetSaleCount() const { return m_sales.GetCount(); }
  bool GetDrink(int32_t index, uint32_t& name, uint32_t& price, uint32_t& rumourChance) const;
  bool GetCure(int32_t index, CResRef& spell, uint32_t& price) const;

  // Rules.
  int32_t GetSellPrice(CItemInstance& item, uint8_t charisma, int16_t reputation) const;
  int32_t GetBuyPrice(CItemInstance& item) const;
  bool BuysItemType(CItemInstance& item) const;
  bool CanIdentifyItem(CItemInstance& item) const;

  // The header word at a file offset (0x08 to 0x98, multiples of 4).
  uint32_t HeaderWord(uint32_t offset) const;
  void SetHeaderWord(uint32_t offset, uint32_t value);
  uint32_t GetStoreType() const { return HeaderWord(0x08); }
  bool IsBag() const { return GetStoreType() == kTypeBag; }
  // The store holds data read from a "STOR" "V1.0" image.
  bool IsValid() const {
    static constexpr uint8_t kSig[4] = {'S', 'T', 'O', 'R'}, kVer[4] = {'V', '1', '.', '0'};
    return m_name.IsValid() && std::equal(kSig, kSig + 4, m_signature) && std::equal(kVer, kVer + 4, m_version);
  }

  const CResRef& GetResRef() const { return m_name; }
  const uint8_t* GetSignature() const { return m_signature; }
  const uint8_t* GetVersion() const { return m_version; }
  bool FromFolder() const { return m_bFromFolder; }
  const std::vector<uint32_t>& GetBoughtTypes() const { return m_boughtTypes; }
  std::vector<uint32_t>& BoughtTypes() { return m_boughtTypes; }
  std::vector<StoreDrink>& Drinks() { return m_drinks; }
  std::vector<StoreCure>& Cures() { return m_cures; }
  // Appends an owned copy of the entry to the stock.
  void AppendSaleEntry(const StoreSaleEntry& entry);

  // The canonical image of the store as Write lays it out.
  std::vector<uint8_t> BuildImage() const;
  size_t ImageSize() const;

 private:
  void Clear();
  // Writes the ImageSize() bytes of BuildImage's layout at out.
  void LayOutImage(uint8_t* out) const;
  bool IsBoughtType(uint32_t type) const;
  // The loaded run ends before the list entry at index, which is removed or
  // replaced.
  void CutLoadedRun(int32_t index) { m_loadedRun = std::min(m_loadedRun, index); }
  // Sale entries live in blocks that never move: one block of the loaded
  // count, further blocks for entries added later; a removed entry's place
  // is reused. A fresh entry is all zero.
  StoreSaleEntry* NewEntry();
  void FreeEntry(StoreSaleEntry* entry);
  // A block whose bytes stay as they come unless zeroed: the loaded block is
  // filled by one copy of the file's section right after.
  void ReserveEntries(size_t count, bool zeroed = true);
  // The entries are plain bytes (an aggregate of integers), so a block is
  // raw storage that a copy or a zero fill gives its values.
  struct BlockDelete {
    void operator()(StoreSaleEntry* p) const { ::operator delete[](p); }
  };

  CResRef m_name;
  uint32_t m_header[kHeaderWords] = {};
  CPtrList m_sales{10};  // StoreSaleEntry pointers into m_entryBlocks, in file order
  // The loaded run: the first m_loadedRun list entries are the first block's
  // entries 0 .. m_loadedRun - 1 in that order (in memory the file's layout),
  // as Load leaves them. Entries change in place and are appended without
  // ending it; removing or replacing one of them cuts it there.
  int32_t m_loadedRun = 0;
  std::vector<std::unique_ptr<StoreSaleEntry[], BlockDelete>> m_entryBlocks;
  std::vector<StoreSaleEntry*> m_freeEntries;
  size_t m_lastBlockUsed = 0, m_lastBlockSize = 0;
  std::vector<uint32_t> m_boughtTypes;
  std::vector<StoreDrink> m_drinks;
  std::vector<StoreCure> m_cures;
  uint8_t m_signature[4] = {};
  uint8_t m_version[4] = {};
  bool m_bFromFolder = false;
};
