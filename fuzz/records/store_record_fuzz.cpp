// Fuzzes a store file: load, the stock and price questions, write-back and a reload that must give the same image.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CResource* r = dimmFindResource(CResRef("FUZZ"), 1014, true);
  dimmAttachData(r, const_cast<uint8_t*>(data), uint32_t(size), false, true);
  CStoreData store(CResRef("FUZZ"));
  store.CountStock();
  CItemInstance item;
  for (int32_t i = 0; i < store.GetSaleCount() && i < 16; ++i) {
    store.GetSaleItemCount(i);
    if (store.TakeItem(i, item)) {
      store.GetSellPrice(item, 12, 10);
      store.GetBuyPrice(item);
      store.InsertItem(item);
    }
  }
  uint32_t a, b, c;
  store.GetDrink(0, a, b, c);
  CResRef spell;
  store.GetCure(0, spell, a);
  store.RemoveEmptyEntries();
  store.Write();
  std::vector<uint8_t> image = store.BuildImage();
  // The written sale entries are the list's, in list order (the ends of a
  // long list, so that a large input stays quick); in memory they have the
  // file's layout on a little-endian machine.
  const int32_t sales = std::endian::native == std::endian::little ? store.GetSaleCount() : 0;
  for (int32_t i = 0; i < sales; ++i) {
    if (i == 256 && sales > 512) i = sales - 256;
    const StoreSaleEntry* e = store.GetSaleEntry(i);
    if (!e || std::memcmp(image.data() + CStoreData::kHeaderSize + size_t(i) * StoreSaleEntry::kSize, e,
                          StoreSaleEntry::kSize) != 0)
      std::abort();
  }
  CStoreData again(CResRef("FUZZ"));
  if (again.BuildImage() != image) std::abort();
  dimmShutdownResources();
  return 0;
}
