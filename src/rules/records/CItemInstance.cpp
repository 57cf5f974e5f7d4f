// CItemInstance: construction, the resource, header accessors, counts, expiry, the saved record and ability effects.
#include "rules/records/CItemInstance.h"

#include <algorithm>
#include <cstring>

#include "rules/records/ItemSeams.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/core/ByteReader.h"
#include "framework/resources/CResource.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/records/detail/RecordData.h"
#include "rules/tables/CGameRules.h"

using vortan::detail::AbilityU16;
using vortan::detail::AbilityU32;
using vortan::detail::DemandRecordImage;
using vortan::detail::kItemAbilitySize;
using vortan::detail::RecordImage;

// Reads and writes the 20-byte saved record and runs an item as a name bound to a shared resource
// plus its own counts, wear and flags. The constructors that take data store the raw state first
// and then go through BuildFromName, which binds the name, settles counts and expiry and builds
// the effect list. The readers ask Im() for the record on every call and answer an empty value
// when it gives none. Offsets such as 0x18 or 0x70 are byte positions in the item header, while
// those applied to an ability pointer count from that ability's start.
static_assert(ItemFileRecord::kSize == 8 + 2 + 3 * 2 + 4);

namespace {

constexpr uint16_t kUsabilityOpcode = 319;

RecordImage Image(CResource* r) { return DemandRecordImage(r, kItemAbilitySize); }

}  // namespace

// Parses into a local record and assigns it only once every field has been read, so a failed read
// leaves the old contents whole. Bytes past the twentieth are ignored.
bool ItemFileRecord::Read(const uint8_t* bytes, uint32_t size) {
  if (!bytes || size < kSize) return false;
  vortan::ByteReader r(bytes, kSize);
  ItemFileRecord rec;
  r.bytes(rec.name, sizeof rec.name);
  r.u16le(rec.wear);
  for (uint16_t& u : rec.usage) r.u16le(u);
  r.u32le(rec.flags);
  if (!r.ok()) return false;
  *this = rec;
  return true;
}

// The field order must match Read exactly. The caller provides at least 20 writable bytes, because
// the length is not passed in.
void ItemFileRecord::Write(uint8_t* out) const {
  vortan::ByteWriter w;
  w.bytes(name, sizeof name);
  w.u16le(wear);
  for (uint16_t u : usage) w.u16le(u);
  w.u32le(flags);
  std::memcpy(out, w.buffer().data(), kSize);
}

// Construction.

CItemInstance::CItemInstance() = default;

// The members are stored before BuildFromName because it picks up m_wear and m_flags from them.
CItemInstance::CItemInstance(const CResRef& name, uint16_t count0, uint16_t count1, uint16_t count2, uint16_t wear,
                             uint32_t flags) {
  m_useCount[0] = count0;
  m_useCount[1] = count1;
  m_useCount[2] = count2;
  m_wear = wear;
  m_flags = flags;
  BuildFromName(name, true);
}

CItemInstance::CItemInstance(const ItemFileRecord& record) {
  std::copy(record.usage, record.usage + 3, m_useCount);
  m_wear = record.wear;
  m_flags = record.flags;
  BuildFromName(CResRef(record.name), true);
}

// Counts are copied as they stand: with raiseStacks false, a stack whose count is 0 stays at 0 in
// the copy. The effects are not shared. BuildFromName creates a new list, since each item deletes
// its own in the destructor.
CItemInstance::CItemInstance(const CItemInstance& other) {
  std::copy(other.m_useCount, other.m_useCount + 3, m_useCount);
  m_wear = other.m_wear;
  m_flags = other.m_flags;
  BuildFromName(other.m_name, false);
}

// The order matters here. The name must be resolved and bound before GetMaxStackable,
// GetAbilityCount and the effect list can read the header. Wear and flags are held in locals
// across the roll and put back afterwards, so the caller's values win over anything set meanwhile.
// The signed test on the counts also catches large words: 0xFFFF reads as -1 and becomes 1.
void CItemInstance::BuildFromName(const CResRef& name, bool raiseStacks) {
  uint16_t wear = m_wear;
  uint32_t flags = m_flags;
  m_wear = 0;
  RollRandomTreasure(name);
  if (raiseStacks && GetMaxStackable() > 1)
    for (uint16_t& c : m_useCount)
      if (int16_t(c) < 1) c = 1;
  // Goes through SetExpiry rather than a plain assignment, so that a day count from the caller or
  // a saved record is turned into an hour mark.
  SetExpiry(wear);
  m_flags = flags;
  GetAbilityCount();
  BuildUsabilityEffectList();
  // An item known to need no lore is identified. One whose resource is
  // missing keeps its flags: they are what its holder saves.
  if (!m_name.IsValid() || (Demand() && GetLoreToIdentify() == 0)) m_flags |= kIdentified;
}

CItemInstance::~CItemInstance() {
  DeleteUsabilityEffects();
  // Releasing keeps the resource resident for the next holder.
  m_resource = nullptr;
}

// Also called at the start of each rebuild, so old effects are freed before new ones are added.
// GetNext moves pos on before the effect is deleted, and RemoveAll then drops the pointers that no
// longer lead anywhere.
void CItemInstance::DeleteUsabilityEffects() {
  POSITION pos = m_usabilityEffects.GetHeadPosition();
  vortan::ItemEffectSeam& effects = vortan::GetItemEffectSeam();
  while (pos) effects.Delete(static_cast<CActiveEffect*>(m_usabilityEffects.GetNext(pos)));
  m_usabilityEffects.RemoveAll();
}

// Resource.

void CItemInstance::SetResRef(const CResRef& name) {
  // The same name returns early only when it is already bound or empty. A name whose resource was
  // missing is looked up again. Binding touches neither the cached ability count nor the effect
  // list; BuildFromName refreshes those afterwards.
  if (name == m_name && (m_resource || !name.IsValid())) return;
  // Releasing keeps the previous resource registered and resident.
  m_resource = name.IsValid() ? dimmFindResource(name, kResourceType, false) : nullptr;
  m_name = name;
}

// Returns a reference, so the empty answer needs a static object that outlives the call.
const CResRef& CItemInstance::GetResRef() const {
  static const CResRef kNone;
  return m_resource ? m_name : kNone;
}

// The gate for all header and ability reads. Callers test the image before using it, and an empty
// one leads to their empty value.
RecordImage CItemInstance::Im() {
  if (!m_name.IsValid() || !m_resource) return RecordImage();
  return Image(m_resource);
}

const uint8_t* CItemInstance::Demand() { return Im().data; }

bool CItemInstance::IsValid() { return Demand() != nullptr; }

// Header accessors.

#define VORTAN_ITEM_FIELD(Type, Name, Read, Offset) \
  Type CItemInstance::Name() {                        \
    RecordImage im = Im(); \
    return im ? Type(im.Read(Offset)) : Type(0);      \
  }
// Each reader yields 0 without a record. A missing item therefore has a stack limit of 0 and fails
// every "> 1" stack test, and its lore value of 0 cannot be told from a real 0 unless Demand() is
// checked as well.
VORTAN_ITEM_FIELD(uint32_t, GetItemFlags, U32, 0x18)
VORTAN_ITEM_FIELD(uint16_t, GetItemType, U16, 0x1C)
VORTAN_ITEM_FIELD(uint32_t, GetUsability, U32, 0x1E)
VORTAN_ITEM_FIELD(uint8_t, GetMinLevel, U8, 0x24)
VORTAN_ITEM_FIELD(uint8_t, GetMinStrength, U8, 0x26)
VORTAN_ITEM_FIELD(uint8_t, GetMinStrengthBonus, U8, 0x28)
VORTAN_ITEM_FIELD(uint8_t, GetMinIntelligence, U8, 0x2A)
VORTAN_ITEM_FIELD(uint8_t, GetMinDexterity, U8, 0x2C)
VORTAN_ITEM_FIELD(uint8_t, GetMinWisdom, U8, 0x2E)
VORTAN_ITEM_FIELD(uint8_t, GetMinConstitution, U8, 0x30)
VORTAN_ITEM_FIELD(uint8_t, GetProficiencyType, U8, 0x31)
VORTAN_ITEM_FIELD(uint8_t, GetMinCharisma, U8, 0x32)
VORTAN_ITEM_FIELD(uint32_t, GetPrice, U32, 0x34)
VORTAN_ITEM_FIELD(uint16_t, GetMaxStackable, U16, 0x38)
VORTAN_ITEM_FIELD(uint16_t, GetLoreToIdentify, U16, 0x42)
VORTAN_ITEM_FIELD(int32_t, GetEquipEffectCount, U16, 0x70)
#undef VORTAN_ITEM_FIELD

uint32_t CItemInstance::GetName() {
  RecordImage im = Im();
  if (!im) return 0;
  // Unlike GetDescription, this has no fallback: an identified item answers with whatever 0x0C
  // holds.
  return (m_flags & kIdentified) ? im.U32(0x0C) : im.U32(0x08);
}

uint32_t CItemInstance::GetDescription() {
  RecordImage im = Im();
  if (!im) return uint32_t(-1);
  // The value -1 marks an absent identified text, in which case even an identified item shows the
  // general one at 0x50.
  uint32_t identified = im.U32(0x54);
  return ((m_flags & kIdentified) && identified != uint32_t(-1)) ? identified : im.U32(0x50);
}

uint16_t CItemInstance::GetAnimationCode() {
  RecordImage im = Im();
  // The byte at 0x22 becomes the high half: bytes 0x32 and 0x41 give 0x3241.
  return im ? uint16_t(im.U8(0x22) * 256 + im.U8(0x23)) : 0;
}

uint32_t CItemInstance::GetKitUsability() {
  RecordImage im = Im();
  if (!im) return 0;
  // The four kit bytes lie between the minimum-ability bytes, and the first is the most
  // significant. Bytes 0x00, 0x00, 0x40, 0x00 give 0x4000.
  return (uint32_t(im.U8(0x29)) << 24) | (uint32_t(im.U8(0x2B)) << 16) | (uint32_t(im.U8(0x2D)) << 8) | im.U8(0x2F);
}

void CItemInstance::GetIcon(CResRef& icon) {
  RecordImage im = Im();
  icon = im ? im.Name(0x3A) : CResRef();
}

void CItemInstance::GetGroundIcon(CResRef& icon) {
  RecordImage im = Im();
  // A missing record gives the empty name here, so it ends up with the sack too.
  icon = im ? im.Name(0x44) : CResRef();
  // Items without a picture of their own lie on the ground as a sack.
  if (!icon.IsValid()) icon = CResRef("GSACK01");
}

void CItemInstance::GetReplacementItem(CResRef& item) {
  RecordImage im = Im();
  item = im ? im.Name(0x10) : CResRef();
}

void CItemInstance::GetDescriptionPicture(CResRef& picture) {
  RecordImage im = Im();
  picture = im ? im.Name(0x58) : CResRef();
}

uint32_t CItemInstance::GetWeight() {
  RecordImage im = Im();
  if (!im) return 0;
  uint32_t weight = im.U32(0x4C);
  // Only stackable items weigh by count, and a count of 0 still weighs as one. With a unit weight
  // of 2, a stack of 20 weighs 40.
  if (im.U16(0x38) > 1) weight *= std::max<uint32_t>(1, m_useCount[0]);
  return weight;
}

int32_t CItemInstance::GetAbilityCount() {
  if (!m_name.IsValid()) {
    m_nAbilityCount = 0;
    return 0;
  }
  // With a name but no readable record the answer is 0, yet m_nAbilityCount keeps its last value.
  // Only an empty name resets it.
  RecordImage im = Im();
  if (!im) return 0;
  m_nAbilityCount = im.AbilityCount();
  return m_nAbilityCount;
}

const uint8_t* CItemInstance::GetAbility(int32_t i) {
  RecordImage im = Im();
  if (!im) return nullptr;
  // An ability whose first byte is 0 is treated as absent, although GetAbilityCount still counts
  // it.
  const uint8_t* a = im.Ability(i);
  return (a && a[0] != 0) ? a : nullptr;
}

uint16_t CItemInstance::GetAbilityMaxCharges(int32_t i) {
  int32_t n = GetAbilityCount();
  // Stackable items have no charges, since their first count is the stack size.
  if (i < 0 || i >= n || GetMaxStackable() > 1) return 0;
  const uint8_t* a = GetAbility(i);
  return a ? AbilityU16(a, 0x22) : 0;
}

void CItemInstance::FillWeaponInfo(ItemWeaponInfo& info) {
  RecordImage im = Im();
  // Without a record the caller's structure is left as it was.
  if (!im) return;
  info.itemType = im.U16(0x1C);
  info.itemFlags = im.U32(0x18);
  info.zero = 0;
  info.enchantment = im.U32(0x60);
}

// Counts and wear.

uint16_t CItemInstance::GetUsageCount(int32_t i) {
  GetAbilityCount();
  int32_t n = m_nAbilityCount;
  // There are only three counts, so abilities from index 3 on share slot 0 with the first. On an
  // item with four abilities, index 3 reads m_useCount[0].
  if (i >= 0 && i < n) return m_useCount[i == 1 ? 1 : i == 2 ? 2 : 0];
  // A stack without abilities, such as plain goods, still reports its size under index 0.
  if (i == 0 && GetMaxStackable() > 1) return m_useCount[0];
  return 0;
}

void CItemInstance::SetUsageCount(int32_t i, int32_t count) {
  // Narrowing to 16 signed bits comes before the clamp, so 40000 turns into -25536 and is stored
  // as 0. The slot choice below must mirror GetUsageCount.
  int16_t c = int16_t(count);
  if (c < 0) c = 0;
  GetAbilityCount();
  int32_t n = m_nAbilityCount;
  if (i >= 0 && i < n)
    m_useCount[i == 1 ? 1 : i == 2 ? 2 : 0] = uint16_t(c);
  else if (i == 0 && GetMaxStackable() > 1)
    m_useCount[0] = uint16_t(c);
}

void CItemInstance::SetExpiry(uint16_t wear) {
  // Zero and values above 255 are stored unchanged. At game hour 100 a wear of 2 becomes 100 + 48
  // + 255 = 403, and passing 403 in again leaves it alone, which lets saved and copied items keep
  // their mark.
  m_wear = wear;
  // A day count becomes an absolute hour mark; 255 keeps marks apart from
  // day counts.
  if (wear >= 1 && wear <= 255) m_wear = uint16_t(vortan::GetGameHour() + 24u * wear + 255u);
}

void CItemInstance::GetFileRecord(ItemFileRecord& record) const {
  record = ItemFileRecord();
  // Uses m_name rather than GetResRef, which would be empty for a missing resource and lose the
  // item on saving.
  m_name.CopyTo(record.name);
  record.wear = m_wear;
  std::copy(m_useCount, m_useCount + 3, record.usage);
  record.flags = m_flags;
}

// Effects.

void CItemInstance::BuildUsabilityEffectList() {
  DeleteUsabilityEffects();
  RecordImage im = Im();
  if (!im) return;
  vortan::ItemEffectSeam& effects = vortan::GetItemEffectSeam();
  // The equipping effects are the first entries of the effect table, numbered from 0. Create may
  // return null, so the list can be shorter than the header count.
  for (uint32_t k = 0; k < im.U16(0x70); ++k)
    if (CActiveEffect* e = effects.Create(im.Effect(k), vortan::detail::kEffectRecordSize, kUsabilityOpcode))
      m_usabilityEffects.AddTail(e);
}

CActiveEffect* CItemInstance::CreateAbilityEffect(int32_t i, int32_t j, CGameSprite* caster) {
  RecordImage im = Im();
  if (!im) return nullptr;
  const uint8_t* raw = im.Ability(i);
  // The ability holds its number of effects at 0x1E and the index of its first one at 0x20. With a
  // first index of 3, j = 1 picks effect 4 of the table.
  if (!raw || j < 0 || j >= AbilityU16(raw, 0x1E)) return nullptr;
  vortan::ItemEffectSeam& effects = vortan::GetItemEffectSeam();
  CActiveEffect* e =
      effects.Create(im.Effect(uint32_t(AbilityU16(raw, 0x20)) + uint32_t(j)), vortan::detail::kEffectRecordSize, -1);
  if (!e) return nullptr;
  const uint8_t* a = GetAbility(i);
  // An ability with a zero first byte passes the raw lookup above but not GetAbility, so its
  // effect is returned without a stamp.
  if (!a) return e;
  vortan::EffectStamp stamp;
  const uint32_t school = a[0x17];
  stamp.school = school;
  stamp.secondaryType = a[0x19];
  stamp.source = vortan::EffectStamp::Source::kItem;
  stamp.sourceRes = m_name;
  stamp.sourceFlags = AbilityU32(a, 0x26);
  // Item effects take a fixed level of 10, whoever the caster is.
  stamp.casterLevel = 10;
  // The saving throw penalty of -2 needs a creature whose specialist school, taken from the upper
  // 16 bits of its kit word, equals the ability's school. School 0 never qualifies.
  if (caster && school != 0) {
    vortan::CreatureItemFields& f = vortan::GetItemCreatureServices().Fields(*caster);
    if (f.objectType == vortan::kObjectTypeCreature &&
        int32_t(CGameRules::GetSpecialistSchool(uint16_t(vortan::GetCreatureRuleReader().KitWord(*caster) >> 16))) == int32_t(school))
      stamp.savingThrowDelta = -2;
  }
  effects.Stamp(*e, stamp);
  return e;
}
