// CStoreData's rules: selling and buying prices, the item types a store buys and the items it identifies.
#include <algorithm>

#include "rules/records/CItemInstance.h"
#include "rules/records/detail/RecordData.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/CStoreData.h"

namespace {

constexpr uint32_t kIdentifiesAnyType = 0x80;
constexpr uint32_t kIgnoresReputation = 0x2000;
constexpr uint32_t kAlwaysCharged = 0x800;

// The value of a non-stackable item by the charges it has left of those its
// abilities can hold; `fullAbilities` counts abilities marked always charged
// as full. Worked in 64 bits: a price times a count of charges or pieces
// outgrows 32.
int64_t ChargedValue(CItemInstance& item, bool fullAbilities) {
  const int64_t price = item.GetPrice();
  int64_t most = 0, left = 0;
  for (int k = 0; k < 3; ++k) {
    uint16_t m = item.GetAbilityMaxCharges(k);
    if (m == 0) continue;
    most += m;
    const uint8_t* a = item.GetAbility(k);
    if (fullAbilities && a && (vortan::detail::AbilityU32(a, 0x26) & kAlwaysCharged))
      left += m;
    else
      left += item.GetUsageCount(k);
  }
  return most > 0 ? left * price / most : price;
}

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// value x markup / 100 without overflow: both may come near 2^48 from the
// records and the tables.
int64_t Percent(int64_t value, int64_t markup) {
  const __int128 p = __int128(value) * markup / 100;
  return p > INT64_MAX ? INT64_MAX : (p < INT64_MIN ? INT64_MIN : int64_t(p));
}

}  // namespace

int32_t CStoreData::GetSellPrice(CItemInstance& item, uint8_t charisma, int16_t reputation) const {
  if (!item.GetResRef().IsValid()) return 0;
  const int64_t value = item.GetMaxStackable() > 1 ? int64_t(item.GetPrice()) * item.GetUsageCount(0)
                                                   : ChargedValue(item, false);
  if (HeaderWord(0x10) & kIgnoresReputation) reputation = 10;
  int64_t adjust = 0;
  if (const CGameRules* rules = vortan::GetActiveRules()) {
    adjust = int64_t(rules->Table(RuleTable::REPMODST).GetIntAt(CPoint(int32_t(reputation) - 1, 0))) +
             rules->Table(RuleTable::CHRMODST).GetIntAt(CPoint(int32_t(charisma) - 1, 0));
  }
  const int64_t markup = adjust * int64_t(HeaderWord(0x14)) / 100;
  const int64_t price = Percent(value, markup);
  return Clamp32(std::max<int64_t>(price, IsBag() ? 0 : 1));
}

int32_t CStoreData::GetBuyPrice(CItemInstance& item) const {
  if (!item.GetResRef().IsValid()) return 0;
  const uint32_t buyMarkup = HeaderWord(0x18);
  if (!(item.GetFlags() & CItemInstance::kIdentified)) return int32_t(std::min<uint32_t>(1, buyMarkup));
  if (item.GetPrice() == 0) return 0;
  const bool stackable = item.GetMaxStackable() > 1;

  int64_t markup = buyMarkup;
  uint16_t type = item.GetItemType();
  if (type != 1 && type != 10 && type != 34) {
    // The more of the item the store already holds, the less it pays, down
    // to a floor.
    const int64_t floor = buyMarkup < 20 ? buyMarkup : 20;
    bool infinite = false;
    int64_t stock = 0;
    for (POSITION pos = m_sales.GetHeadPosition(); pos;) {
      const auto* e = static_cast<const StoreSaleEntry*>(m_sales.GetNext(pos));
      if (!(CResRef(e->name) == item.GetResRef())) continue;
      if (e->infinite & 1) infinite = true;
      stock += int64_t(e->count) * (stackable ? std::max<uint16_t>(1, e->usage[0]) : 1);
    }
    // A depreciation times the stock beyond 32 bits still lowers the markup
    // to its floor (it does not wrap around to a high one).
    const __int128 lowered = __int128(buyMarkup) - __int128(HeaderWord(0x1C)) * stock;
    markup = infinite || lowered < floor ? floor : int64_t(lowered);
  }
  const int64_t value = stackable ? int64_t(item.GetPrice()) : ChargedValue(item, true);
  const int64_t price = Percent(value, markup);
  return Clamp32(std::max<int64_t>(price, IsBag() ? 0 : 1));
}

bool CStoreData::IsBoughtType(uint32_t type) const {
  return std::find(m_boughtTypes.begin(), m_boughtTypes.end(), type) != m_boughtTypes.end();
}

bool CStoreData::BuysItemType(CItemInstance& item) const {
  if (!item.GetResRef().IsValid()) return false;
  if (item.GetItemType() == 36 && IsBag()) return false;
  return IsBoughtType(item.GetItemType());
}

bool CStoreData::CanIdentifyItem(CItemInstance& item) const {
  if (!item.GetResRef().IsValid()) return false;
  if (!(HeaderWord(0x10) & kIdentifiesAnyType) && !IsBoughtType(item.GetItemType())) return false;
  return !(item.GetFlags() & CItemInstance::kIdentified) && HeaderWord(0x3C) >= item.GetLoreToIdentify();
}
