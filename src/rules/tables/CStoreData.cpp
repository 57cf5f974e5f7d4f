// CStoreData: loading a store image, writing it back in the canonical layout, marking client copies, and the stock operations.
#include "rules/tables/CStoreData.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/records/CItemInstance.h"

// Holds a store in memory between its file image and the game: a checked load fills the sale list,
// bought types, drinks, cures and header words, and a write lays them all out again in a fixed
// section order. Sale entries live in blocks owned by the store, while the list holds only
// pointers into them. After a load the first m_loadedRun list nodes match the first block in
// order, which lets the image writer copy them in one piece. Any change that removes or replaces
// an entry must therefore shorten that run.
static_assert(StoreSaleEntry::kSize == 8 + 2 + 3 * 2 + 4 + 4 + 4);
static_assert(StoreDrink::kSize == 8 + 3 * 4);
static_assert(StoreCure::kSize == 8 + 4);
static_assert(CStoreData::kHeaderSize == 8 + 4 * CStoreData::kHeaderWords);

// On a little-endian machine the records lie in memory as they lie in the
// file, so a section moves in and out with one copy instead of field by
// field; these pin the layouts that copy relies on.
static_assert(std::is_aggregate_v<StoreSaleEntry> && std::is_trivially_copyable_v<StoreSaleEntry> && sizeof(StoreSaleEntry) == StoreSaleEntry::kSize);
// The three 16-bit usage values fill bytes 10 to 15, so flags falls on 16 without padding.
static_assert(offsetof(StoreSaleEntry, wear) == 8 && offsetof(StoreSaleEntry, usage) == 10 &&
              offsetof(StoreSaleEntry, flags) == 16 && offsetof(StoreSaleEntry, count) == 20 &&
              offsetof(StoreSaleEntry, infinite) == 24);
static_assert(std::is_trivially_copyable_v<StoreDrink> && sizeof(StoreDrink) == StoreDrink::kSize);
static_assert(offsetof(StoreDrink, name) == 8 && offsetof(StoreDrink, price) == 12 &&
              offsetof(StoreDrink, rumourChance) == 16);
static_assert(std::is_trivially_copyable_v<StoreCure> && sizeof(StoreCure) == StoreCure::kSize);
static_assert(offsetof(StoreCure, price) == 8);

namespace {

// Section offsets and counts in the header.
constexpr uint32_t kTypesOffset = 0x2C, kTypesCount = 0x30, kSalesOffset = 0x34, kSalesCount = 0x38,
                   kDrinksOffset = 0x4C, kDrinksCount = 0x50, kCuresOffset = 0x70, kCuresCount = 0x74;

// Checks a section's bounds and reads nothing. The product is tested for overflow before the
// range: 3 entries of 28 bytes at offset 200 need a file of at least 284 bytes.
bool ReadSection(uint32_t offset, uint32_t count, uint32_t size, size_t fileSize) {
  size_t bytes = 0;
  return vortan::CheckedMul(count, size, bytes) && vortan::RangeInside(offset, bytes, fileSize);
}

// Chooses between whole-section copies and the field-by-field code in both Load and LayOutImage.
// The two branches must agree on the layout, so a new field has to be added to both.
constexpr bool kFileLayout = std::endian::native == std::endian::little;

void PutU32(uint8_t*& out, uint32_t v) {
  // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) *out++ = uint8_t(v >> (8 * i));
}

void PutU16(uint8_t*& out, uint16_t v) {
  *out++ = uint8_t(v);
  *out++ = uint8_t(v >> 8);
}

void PutBytes(uint8_t*& out, const void* p, size_t n) {
  std::memcpy(out, p, n);
  out += n;
}

// Reads the fields in file order; the order must match the one LayOutImage uses when it writes
// them one by one.
void ReadEntry(vortan::ByteReader& r, StoreSaleEntry& e) {
  r.bytes(e.name, sizeof e.name);
  r.u16le(e.wear);
  for (uint16_t& u : e.usage) r.u16le(u);
  r.u32le(e.flags);
  r.u32le(e.count);
  r.u32le(e.infinite);
}

CString StoreFileName(const CResRef& name) { return name.ToString() + ".sto"; }

}  // namespace

CStoreData::CStoreData() = default;

CStoreData::CStoreData(const CResRef& name) { Load(name); }

CStoreData::~CStoreData() { Clear(); }

// Takes a released entry first, reset to its defaults, and otherwise the next slot of the newest
// block. Blocks are never resized, so pointers already in the list stay valid when the store
// grows.
StoreSaleEntry* CStoreData::NewEntry() {
  if (!m_freeEntries.empty()) {
    StoreSaleEntry* e = m_freeEntries.back();
    m_freeEntries.pop_back();
    *e = StoreSaleEntry();
    return e;
  }
  // A full block is followed by one at least as large: after a load of 40 entries the next block
  // has 40 slots, after one of 3 it has 16. An empty store has both numbers at 0 and comes here
  // too.
  if (m_lastBlockUsed == m_lastBlockSize) ReserveEntries(std::max<size_t>(16, m_lastBlockSize));
  return &m_entryBlocks.back()[m_lastBlockUsed++];
}

// The memory stays in its block until Clear; the pointer only becomes available to NewEntry. The
// entry must be out of the list by the time NewEntry can hand it out again.
void CStoreData::FreeEntry(StoreSaleEntry* entry) {
  if (entry) m_freeEntries.push_back(entry);
}

// Starts a new current block. Slots still unused in the previous one are no longer handed out, as
// NewEntry looks only at the last block. Without zeroing, the caller must fill every slot itself.
void CStoreData::ReserveEntries(size_t count, bool zeroed) {
  if (count == 0) return;
  auto* block = static_cast<StoreSaleEntry*>(::operator new[](count * sizeof(StoreSaleEntry)));
  if (zeroed) std::memset(static_cast<void*>(block), 0, count * sizeof(StoreSaleEntry));
  m_entryBlocks.emplace_back(block);
  m_lastBlockUsed = 0;
  m_lastBlockSize = count;
}

void CStoreData::Clear() {
  // The list goes before the blocks, because its nodes point into them. The name, signature,
  // version and header words are left as they are.
  m_sales.RemoveAll();
  m_loadedRun = 0;
  m_entryBlocks.clear();
  m_freeEntries.clear();
  m_lastBlockUsed = m_lastBlockSize = 0;
  m_boughtTypes.clear();
  m_drinks.clear();
  m_cures.clear();
}

// Offsets count from the start of the file, while m_header starts after the 8 bytes of signature
// and version: 0x30 gives (48 - 8) / 4 = word 10. An offset inside a word gives that whole word,
// and one outside the header reads 0.
uint32_t CStoreData::HeaderWord(uint32_t offset) const {
  if (offset < 8 || offset >= kHeaderSize) return 0;
  return m_header[(offset - 8) / 4];
}

// Offsets outside the header are ignored. Values set for the section offsets and counts don't
// reach the image, since LayOutImage computes those itself.
void CStoreData::SetHeaderWord(uint32_t offset, uint32_t value) {
  if (offset >= 8 && offset < kHeaderSize) m_header[(offset - 8) / 4] = value;
}

// Adds a copy at the tail without looking for an entry to merge with, unlike InsertItem. The
// loaded run is unaffected, as the new node lies behind it.
void CStoreData::AppendSaleEntry(const StoreSaleEntry& entry) {
  StoreSaleEntry* e = NewEntry();
  *e = entry;
  m_sales.AddTail(e);
}

// Empties the store and takes the new name first, so after any early return the store has no stock
// but still knows which resource it belongs to.
void CStoreData::Load(const CResRef& name) {
  Clear();
  m_name = name;
  CResourceHolder<kResourceType> holder;
  holder.SetResRef(name);
  const uint8_t* data = holder.GetData();
  if (!data) return;
  const size_t size = holder.GetDataSize();
  vortan::ByteReader r(data, size);
  uint8_t signature[4], version[4];
  if (!r.bytes(signature, 4) || !r.bytes(version, 4)) return;
  std::memcpy(m_signature, signature, 4);
  std::memcpy(m_version, version, 4);
  if (std::memcmp(signature, "STOR", 4) != 0 || std::memcmp(version, "V1.0", 4) != 0) return;

  // Every section is checked before anything is taken, so a damaged file
  // loads as an empty store rather than as part of its stock.
  uint32_t header[kHeaderWords];
  for (uint32_t& w : header) r.u32le(w);
  if (!r.ok()) {
    vortan::LogError("%s: header cut short (%zu bytes)\n", StoreFileName(name).GetString(), size);
    return;
  }
  // Looks up the freshly read header by file offset; m_header is not filled until all sections
  // have passed.
  auto word = [&](uint32_t offset) { return header[(offset - 8) / 4]; };
  struct {
    uint32_t offset, count, size;
    const char* what;
  } sections[] = {{word(kSalesOffset), word(kSalesCount), StoreSaleEntry::kSize, "sale entries"},
                  {word(kTypesOffset), word(kTypesCount), 4, "bought item types"},
                  {word(kDrinksOffset), word(kDrinksCount), StoreDrink::kSize, "drinks"},
                  {word(kCuresOffset), word(kCuresCount), StoreCure::kSize, "cures"}};
  for (const auto& s : sections) {
    if (!ReadSection(s.offset, s.count, s.size, size)) {
      vortan::LogError("%s: %s run past the end of the file\n", StoreFileName(name).GetString(), s.what);
      return;
    }
  }

  // Only a folder index of -1 leaves the flag false.
  m_bFromFolder = holder.GetResource()->m_folderIndex != -1;
  std::memcpy(m_header, header, sizeof m_header);

  const uint32_t saleCount = word(kSalesCount);
  ReserveEntries(saleCount, !kFileLayout);
  if constexpr (kFileLayout) {
    // The loaded count is the first block's size: the whole section lands in
    // it at once.
    if (saleCount) {
      // All slots are marked used after the copy, so the next NewEntry opens another block instead
      // of handing out a loaded entry.
      std::memcpy(m_entryBlocks.back().get(), data + word(kSalesOffset), size_t(saleCount) * StoreSaleEntry::kSize);
      m_lastBlockUsed = saleCount;
      StoreSaleEntry* block = m_entryBlocks.back().get();
      // The list's nodes for the loaded entries come in one block too, laid
      // out in one pass. The file's size bounds the count (28 bytes an
      // entry) far below what the list counts.
      const int count = int(std::min<uint32_t>(saleCount, uint32_t(INT32_MAX)));
      m_sales.AddTailElements(block, sizeof(StoreSaleEntry), count);
      m_loadedRun = count;
    }
    m_boughtTypes.resize(word(kTypesCount));
    if (!m_boughtTypes.empty())
      std::memcpy(m_boughtTypes.data(), data + word(kTypesOffset), m_boughtTypes.size() * 4);
    m_drinks.resize(word(kDrinksCount));
    if (!m_drinks.empty())
      std::memcpy(m_drinks.data(), data + word(kDrinksOffset), m_drinks.size() * StoreDrink::kSize);
    m_cures.resize(word(kCuresCount));
    if (!m_cures.empty()) std::memcpy(m_cures.data(), data + word(kCuresOffset), m_cures.size() * StoreCure::kSize);
    return;
  }
  // From here on only machines of another byte order run the code: each section gets its own
  // reader and every number is assembled from its bytes.
  vortan::ByteReader sales = r.sub(word(kSalesOffset), size_t(saleCount) * StoreSaleEntry::kSize);
  for (uint32_t i = 0; i < saleCount; ++i) {
    StoreSaleEntry* e = NewEntry();
    ReadEntry(sales, *e);
    m_sales.AddTail(e);
  }
  vortan::ByteReader types = r.sub(word(kTypesOffset), size_t(word(kTypesCount)) * 4);
  m_boughtTypes.resize(word(kTypesCount));
  for (uint32_t& t : m_boughtTypes) types.u32le(t);
  vortan::ByteReader drinks = r.sub(word(kDrinksOffset), size_t(word(kDrinksCount)) * StoreDrink::kSize);
  m_drinks.resize(word(kDrinksCount));
  for (StoreDrink& d : m_drinks) {
    drinks.bytes(d.kept, sizeof d.kept);
    drinks.u32le(d.name);
    drinks.u32le(d.price);
    drinks.u32le(d.rumourChance);
  }
  vortan::ByteReader cures = r.sub(word(kCuresOffset), size_t(word(kCuresCount)) * StoreCure::kSize);
  m_cures.resize(word(kCuresCount));
  for (StoreCure& c : m_cures) {
    cures.bytes(c.spell, sizeof c.spell);
    cures.u32le(c.price);
  }
}

// Must agree exactly with what LayOutImage writes, because that function receives a bare pointer
// and checks no bounds.
size_t CStoreData::ImageSize() const {
  return kHeaderSize + StoreSaleEntry::kSize * size_t(m_sales.GetCount()) + 4 * m_boughtTypes.size() +
         StoreDrink::kSize * m_drinks.size() + StoreCure::kSize * m_cures.size();
}

void CStoreData::LayOutImage(uint8_t* out) const {
  const uint32_t sales = uint32_t(m_sales.GetCount()), types = uint32_t(m_boughtTypes.size()),
                 drinks = uint32_t(m_drinks.size()), cures = uint32_t(m_cures.size());
  // The sections follow the header without gaps. With 2 sale entries, 3 types and 1 drink, the
  // types start 56 bytes after the header, the drinks at 68 and the cures at 88.
  const uint32_t salesAt = kHeaderSize, typesAt = salesAt + StoreSaleEntry::kSize * sales,
                 drinksAt = typesAt + 4 * types, curesAt = drinksAt + StoreDrink::kSize * drinks;
  uint32_t header[kHeaderWords];
  // Works on a copy, so header words that are not section offsets or counts are written back as
  // loaded or set, and the store itself stays unchanged.
  std::memcpy(header, m_header, sizeof header);
  auto set = [&](uint32_t offset, uint32_t v) { header[(offset - 8) / 4] = v; };
  set(kSalesOffset, salesAt);
  set(kSalesCount, sales);
  set(kTypesOffset, typesAt);
  set(kTypesCount, types);
  set(kDrinksOffset, drinksAt);
  set(kDrinksCount, drinks);
  set(kCuresOffset, curesAt);
  set(kCuresCount, cures);

  PutBytes(out, "STOR", 4);
  PutBytes(out, "V1.0", 4);
  if constexpr (kFileLayout) {
    PutBytes(out, header, sizeof header);
    // The loaded run lies in the loaded block as it lies in the file: one
    // copy instead of a walk over its nodes; the list past it is walked.
    if (m_loadedRun > 0) PutBytes(out, m_entryBlocks.front().get(), size_t(m_loadedRun) * StoreSaleEntry::kSize);
    // Starts at the first node behind the loaded run; with a run of 0 that is the head, and with
    // nothing behind the run the loop doesn't start.
    for (POSITION pos = m_sales.FindIndex(m_loadedRun); pos;)
      PutBytes(out, m_sales.GetNext(pos), StoreSaleEntry::kSize);
    if (types) PutBytes(out, m_boughtTypes.data(), 4 * size_t(types));
    if (drinks) PutBytes(out, m_drinks.data(), StoreDrink::kSize * size_t(drinks));
    if (cures) PutBytes(out, m_cures.data(), StoreCure::kSize * size_t(cures));
    return;
  }
  for (uint32_t v : header) PutU32(out, v);
  for (POSITION pos = m_sales.GetHeadPosition(); pos;) {
    const auto* e = static_cast<const StoreSaleEntry*>(m_sales.GetNext(pos));
    PutBytes(out, e->name, sizeof e->name);
    PutU16(out, e->wear);
    for (uint16_t u : e->usage) PutU16(out, u);
    PutU32(out, e->flags);
    PutU32(out, e->count);
    PutU32(out, e->infinite);
  }
  for (uint32_t t : m_boughtTypes) PutU32(out, t);
  for (const StoreDrink& d : m_drinks) {
    PutBytes(out, d.kept, sizeof d.kept);
    PutU32(out, d.name);
    PutU32(out, d.price);
    PutU32(out, d.rumourChance);
  }
  for (const StoreCure& c : m_cures) {
    PutBytes(out, c.spell, sizeof c.spell);
    PutU32(out, c.price);
  }
}

std::vector<uint8_t> CStoreData::BuildImage() const {
  std::vector<uint8_t> image(ImageSize());
  LayOutImage(image.data());
  return image;
}

// Leaves the store in memory as it was, so it can be changed further and written again. Both
// failures are logged and write nothing.
void CStoreData::Write() {
  if (!m_name.IsValid()) {
    vortan::LogError("store without a name: nothing written\n");
    return;
  }
  CResource* resource = dimmFindResource(m_name, kResourceType, true);
  if (!resource) {
    vortan::LogError("%s: no resource to write the store into\n", StoreFileName(m_name).GetString());
    return;
  }
  // The resource takes the image, laid out straight into a block it owns,
  // and belongs to the save slot, so saving the game packs the changed store.
  const size_t size = ImageSize();
  auto* image = new uint8_t[size];
  LayOutImage(image);
  dimmAttachData(resource, image, uint32_t(size), true, false);
}

// Marks the image of a store resource in folder 0 by turning its signature from STOR into STOO.
// Load accepts only STOR, so it takes no stock from a marked image.
const void* CStoreData::DemandResource(const CResRef& name) {
  CResource* resource = dimmFindResource(name, kResourceType, false);
  if (!resource) return nullptr;
  if (resource->m_folderIndex != 0) return resource;
  uint8_t* data = resource->GetData();
  // The mark goes into the fourth byte, so a shorter image is left alone.
  if (!data || resource->m_size < 4) return resource;
  if (!resource->m_owned) {
    // A mapped image may be read-only or shared with the file: the mark
    // goes into a private copy the resource owns.
    uint32_t size = resource->m_size;
    auto* copy = new uint8_t[size];
    std::memcpy(copy, data, size);
    // The index is kept and put back so that, whatever the attach does to it, the resource still
    // passes the folder test above on a later call.
    int32_t folder = resource->m_folderIndex;
    dimmAttachData(resource, copy, size, false, false);
    resource->m_folderIndex = folder;
    // The pointer must be fetched again, as the old one refers to the image that was just
    // replaced.
    data = resource->GetData();
    if (!data) return resource;
  }
  data[3] = 'O';
  return data;
}

// Stock.

namespace {

// Gives null for an index outside the list, which the stock methods rely on instead of checking
// the range themselves. The pointer remains the store's, and the list is walked to reach it.
StoreSaleEntry* EntryAt(const CPtrList& list, int32_t index) {
  if (index < 0 || index >= list.GetCount()) return nullptr;
  POSITION pos = list.FindIndex(index);
  return pos ? static_cast<StoreSaleEntry*>(list.GetAt(pos)) : nullptr;
}

}  // namespace

StoreSaleEntry* CStoreData::GetSaleEntry(int32_t index) const { return EntryAt(m_sales, index); }

CResRef CStoreData::GetSaleItemResRef(int32_t index) const {
  const StoreSaleEntry* e = GetSaleEntry(index);
  return e ? CResRef(e->name) : CResRef();
}

uint32_t CStoreData::GetSaleItemCount(int32_t index) const {
  const StoreSaleEntry* e = GetSaleEntry(index);
  if (!e) return 0;
  // Bit 0 of infinite marks unlimited stock, reported as 65535 whatever count holds.
  return (e->infinite & 1) ? 65535 : e->count;
}

uint32_t CStoreData::CountStock() const {
  uint32_t total = 0;
  for (POSITION pos = m_sales.GetHeadPosition(); pos;) {
    const auto* e = static_cast<const StoreSaleEntry*>(m_sales.GetNext(pos));
    if (e->infinite & 1) {
      // One unlimited entry settles the total for an ordinary store, but in a bag it counts as a
      // single item: entries of 3, 4 and unlimited give 8 there.
      if (!IsBag()) return 0x7FFFFFFF;
      total += 1;
    } else {
      total += e->count;
    }
  }
  return total;
}

// Merges the item into the first matching entry or appends a new one, and returns that entry's
// index. An item without a name also returns 0, so callers must check the name before using the
// index.
int32_t CStoreData::InsertItem(CItemInstance& item) {
  const CResRef& name = item.GetResRef();
  if (!name.IsValid()) return 0;
  const bool bag = IsBag();
  const bool stackable = item.GetMaxStackable() >= 2;
  int32_t index = 0;
  for (POSITION pos = m_sales.GetHeadPosition(); pos; ++index) {
    auto* e = static_cast<StoreSaleEntry*>(m_sales.GetNext(pos));
    if (!(CResRef(e->name) == name)) continue;
    if (bag) {
      // A bag gives items back with their own flags and charges, so only entries equal in both may
      // merge; an ordinary store goes by name alone.
      if (e->flags != item.GetFlags()) continue;
      bool same = true;
      // Abilities without charges are not compared. A stored usage of 0 counts as 1, as it does
      // when stock is sold.
      for (int k = 0; k < 3 && same; ++k)
        if (item.GetAbilityMaxCharges(k) != 0)
          same = std::max<uint16_t>(1, e->usage[k]) == item.GetUsageCount(k);
      if (!same) continue;
    }
    // Unlimited stock absorbs the item with no change to the entry.
    if (e->infinite & 1) return index;
    int64_t q = 1, d = 1;
    if (stackable) {
      // A use count with its top 16-bit sign bit set counts as 0 and adds nothing.
      q = int16_t(item.m_useCount[0]) < 0 ? 0 : item.m_useCount[0];
      // The divisor is read before usage[0] may be set to 1 below, so this item is still counted
      // by the entry's old bundle size.
      d = std::max<uint16_t>(1, e->usage[0]);
      uint16_t type = item.GetItemType();
      if (type == 9 || type == 11) e->usage[0] = 1;
    }
    // Rounds up to whole bundles: 7 pieces in bundles of 3 give (7 - 1 + 3) / 3 = 3, while 0
    // pieces give 0.
    e->count += uint32_t(std::max<int64_t>(0, (q - 1 + d) / d));
    // The merged entry keeps the smaller of the two wear values for all its pieces.
    e->wear = std::min(e->wear, item.GetWear());
    return index;
  }

  int64_t q = stackable ? int64_t(item.m_useCount[0]) : 1, d = 1;
  // Outside a bag, stackable items without a price are counted in full stacks: 50 pieces with a
  // stack limit of 20 become 3 units. Otherwise each piece is one unit.
  if (!bag && stackable && item.GetPrice() == 0) d = item.GetMaxStackable();
  StoreSaleEntry* e = NewEntry();
  name.CopyTo(e->name);
  e->wear = item.GetWear();
  e->flags = item.GetFlags();
  e->count = uint32_t(std::max<int64_t>(0, (q - 1 + d) / d));
  e->infinite = 0;
  e->usage[0] = uint16_t(d);
  for (int k = 0; k < 3; ++k) {
    uint16_t maxCharges = item.GetAbilityMaxCharges(k);
    // A bag remembers the charges left, an ordinary store the full number. For the first ability
    // this replaces the bundle size set just above.
    if (maxCharges != 0) e->usage[k] = bag ? item.GetUsageCount(k) : maxCharges;
  }
  uint16_t type = item.GetItemType();
  // Must come after the charge loop, since it overrides both usage[0] and the count: these types
  // are stocked piece by piece, with at least one.
  if (type == 11 || (type == 9 && stackable)) {
    e->usage[0] = 1;
    e->count = uint32_t(std::max<int64_t>(1, q));
  }
  m_sales.AddTail(e);
  return m_sales.GetCount() - 1;
}

int32_t CStoreData::AddItem(CItemInstance& item, uint32_t mode) {
  int32_t index = InsertItem(item);
  // Bit 1 of mode (value 2) sets the entry's stock directly; without it bit 0 has no effect. The
  // name is tested because InsertItem's 0 for a nameless item would otherwise point at the first
  // entry.
  if ((mode & 2) && item.GetResRef().IsValid()) {
    if (StoreSaleEntry* e = GetSaleEntry(index)) {
      // Mode 3 makes the entry unlimited. Mode 2 replaces the count InsertItem worked out and
      // rounds down: 7 pieces in bundles of 3 give 2.
      if (mode & 1)
        e->infinite |= 1;
      else
        e->count = item.m_useCount[0] / std::max<uint16_t>(1, e->usage[0]);
    }
  }
  return index;
}

void CStoreData::RemoveEmptyEntries() {
  int32_t index = 0;
  for (POSITION pos = m_sales.GetHeadPosition(); pos;) {
    // GetNext has already moved pos on, so the node to remove has to be remembered beforehand.
    POSITION here = pos;
    auto* e = static_cast<StoreSaleEntry*>(m_sales.GetNext(pos));
    if (e->count == 0 && !(e->infinite & 1)) {
      m_sales.RemoveAt(here);
      FreeEntry(e);
      // From this index on the list no longer matches the loaded block, which LayOutImage would
      // otherwise copy with the removed entry in it. The index stays put because the next entry
      // moves into this place.
      CutLoadedRun(index);
    } else {
      ++index;
    }
  }
}

// Builds the item from the entry. On success the count is not reduced; DecrementSaleItem does
// that.
bool CStoreData::TakeItem(int32_t index, CItemInstance& item) {
  StoreSaleEntry* e = GetSaleEntry(index);
  if (!e) return false;
  item.SetResRef(CResRef(e->name));
  item.BuildUsabilityEffectList();

  bool replaced = false;
  const uint16_t hour = uint16_t(vortan::GetGameHour());
  // Wear values up to 255 don't expire here. Larger ones hold the expiry hour plus 255, so 300
  // expires once the hour reaches 45.
  if (e->wear > 255 && uint32_t(e->wear - 255) <= hour) {
    CResRef replacement;
    item.GetReplacementItem(replacement);
    if (replacement.IsValid()) {
      item.SetResRef(replacement);
      item.BuildUsabilityEffectList();
      item.SetExpiry(0);
      replaced = true;
    } else {
      // An expired item without a replacement costs one unit of limited stock. The clean-up may
      // drop the entry and shift later indexes, so e must not be used after it.
      if (!(e->infinite & 1) && e->count > 0) e->count -= 1;
      RemoveEmptyEntries();
      return false;
    }
  }
  if (!item.GetResRef().IsValid()) return false;
  // A replacement keeps the expiry of 0 set above and doesn't inherit the wear of the expired
  // item.
  if (!replaced) item.SetExpiry(e->wear);
  uint32_t flags = e->flags;
  // Only the item handed out becomes identified; the entry keeps its flags.
  if (item.GetLoreToIdentify() == 0 || (e->infinite & 1)) flags |= CItemInstance::kIdentified;
  item.SetFlags(flags);
  const bool bag = IsBag();
  // A bag returns the exact charges, even 0, while an ordinary store hands out at least 1.
  for (int k = 0; k < 3; ++k) item.m_useCount[k] = bag ? e->usage[k] : std::max<uint16_t>(1, e->usage[k]);
  return true;
}

bool CStoreData::DecrementSaleItem(int32_t index, bool clearInfinite) {
  StoreSaleEntry* e = GetSaleEntry(index);
  if (!e) return false;
  // Ends the entry's stock altogether, but the entry stays in the list with a count of 0 until
  // RemoveEmptyEntries runs, so indexes hold meanwhile.
  if (clearInfinite) {
    e->infinite &= ~1u;
    e->count = 0;
    return true;
  }
  // Unlimited stock succeeds without counting down; false means a bad index or nothing left.
  if (e->infinite & 1) return true;
  if (e->count == 0) return false;
  e->count -= 1;
  return true;
}

// Puts a fresh entry at the same place, so other indexes don't change. The result is 0 whether or
// not the index was valid.
int32_t CStoreData::ReplaceSaleItemResRef(int32_t index, const CResRef& name) {
  if (index < 0 || index >= m_sales.GetCount()) return 0;
  POSITION pos = m_sales.FindIndex(index);
  auto* old = static_cast<StoreSaleEntry*>(m_sales.GetAt(pos));
  StoreSaleEntry* e = NewEntry();
  name.CopyTo(e->name);
  e->wear = old->wear;
  e->usage[0] = old->usage[0];
  e->flags = old->flags;
  e->count = old->count;
  e->infinite = old->infinite & 1;
  // The list points to the new entry before the old one is released, so no node refers to a
  // reusable slot.
  m_sales.SetAt(pos, e);
  FreeEntry(old);
  // The new entry lies outside its place in the loaded block, so the one-piece copy must stop
  // before this index.
  CutLoadedRun(index);
  return 0;
}

// Returns the first match by name, or kNoEntry. The identified argument counts only when
// matchIdentified is set.
int32_t CStoreData::FindSaleItem(const CResRef& name, bool matchIdentified, bool identified) const {
  int32_t index = 0;
  for (POSITION pos = m_sales.GetHeadPosition(); pos; ++index) {
    const auto* e = static_cast<const StoreSaleEntry*>(m_sales.GetNext(pos));
    if (!(CResRef(e->name) == name)) continue;
    if (matchIdentified && ((e->flags & CItemInstance::kIdentified) != 0) != identified) continue;
    return index;
  }
  return kNoEntry;
}

// On a bad index the output arguments keep their former values, so the caller must test the
// result.
bool CStoreData::GetDrink(int32_t index, uint32_t& name, uint32_t& price, uint32_t& rumourChance) const {
  if (index < 0 || size_t(index) >= m_drinks.size()) return false;
  const StoreDrink& d = m_drinks[size_t(index)];
  name = d.name;
  price = d.price;
  rumourChance = d.rumourChance;
  return true;
}

// Like GetDrink, it writes the outputs only when the index is valid.
bool CStoreData::GetCure(int32_t index, CResRef& spell, uint32_t& price) const {
  if (index < 0 || size_t(index) >= m_cures.size()) return false;
  spell = CResRef(m_cures[size_t(index)].spell);
  price = m_cures[size_t(index)].price;
  return true;
}
