// Header checks and record accessors of the game-format resource classes.
#include "framework/resources/ResourceFormats.h"

#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/ResourceTypes.h"

namespace {

// Parse matches the leading eight bytes against lists each class supplies, then lets ParseTables
// read the table offsets and set pointers into the resource's own data, which these classes never
// copy. The record accessors do not walk those pointers: they compute a 64-bit offset from header
// fields and pass it through Record, which answers null for anything not wholly inside. Record and
// At also require m_parsed, so ParseTables works with Field16 and Field32, which do not test it.
constexpr uint32_t kFeatureSize = 48;
constexpr uint32_t kOverlaySize = 24;
constexpr uint32_t kTilemapEntrySize = 10;
constexpr uint32_t kDoorSize = 26;
constexpr uint32_t kWedSecondarySize = 20;
constexpr uint32_t kWedHeaderSize = 0x20;
constexpr uint32_t kItmHeaderSize = 0x72;
constexpr uint32_t kChuHeaderSize = 0x14;

// The list must end in a null pointer. Exactly four bytes are compared, so the padding spaces in
// entries such as "ITM " count.
bool InList(const uint8_t* field, const char* const* list) {
  for (; *list; ++list)
    if (std::memcmp(field, *list, 4) == 0) return true;
  return false;
}

}  // namespace

bool CBinaryResource::Parse(uint8_t* data) {
  m_body = nullptr;
  // The body follows the 4-byte tag; a shorter record has no body at all.
  if (!data || m_size < 4) return false;
  // A record of exactly 4 bytes is accepted; its body then points at the end of the data and holds
  // nothing.
  m_body = data + 4;
  return true;
}

bool CHeaderResource::Parse(uint8_t* data) {
  if (!data || m_size < 8) return false;
  // Signature and version are matched separately, so each listed signature goes with each listed
  // version of the class.
  if (!InList(data, Signatures()) || !InList(data + 4, Versions())) return false;
  return ParseTables();
}

// A result of 0 can be a stored zero or a field outside the data. Where the difference matters the
// size has to be checked first, as the ParseTables methods do with their header sizes.
uint32_t CHeaderResource::Field16(uint32_t offset) const {
  vortan::ByteReader r(m_data, m_size);
  uint16_t v = 0;
  r.seek(offset);
  r.u16le(v);
  return v;
}

uint32_t CHeaderResource::Field32(uint32_t offset) const {
  vortan::ByteReader r(m_data, m_size);
  uint32_t v = 0;
  r.seek(offset);
  r.u32le(v);
  return v;
}

const uint8_t* CHeaderResource::Record(uint64_t offset, uint64_t size) const {
  // The size is compared with what is left after the offset, so no sum can wrap. With 100 bytes of
  // data, 48 bytes at offset 60 are refused because only 40 remain.
  if (!m_parsed || !m_data || offset > m_size || size > m_size - offset) return nullptr;
  return m_data + offset;
}

bool CHeaderResource::Refuse(const char* what) const {
  vortan::LogError("%s.%s: %s\n", m_name, dimmExtensionFromType(m_type), what);
  return false;
}

// The macro appends the null that InList stops at, and the array is static so that the returned
// pointer outlives the call.
#define VORTAN_SIGNATURES(Class, ...)                   \
  const char* const* Class::Signatures() const {        \
    static const char* const list[] = {__VA_ARGS__, nullptr}; \
    return list;                                         \
  }
#define VORTAN_VERSIONS(Class, ...)                     \
  const char* const* Class::Versions() const {          \
    static const char* const list[] = {__VA_ARGS__, nullptr}; \
    return list;                                         \
  }

// CSplResource has a signature list only; its versions are those inherited from CItmResource.
VORTAN_SIGNATURES(CAreResource, "AREA")
VORTAN_VERSIONS(CAreResource, "V1.0")
VORTAN_SIGNATURES(CChrResource, "CHR ")
VORTAN_VERSIONS(CChrResource, "V1.0", "V2.0", "V2.1")
VORTAN_SIGNATURES(CCreResource, "CRE ")
VORTAN_VERSIONS(CCreResource, "V1.0")
VORTAN_SIGNATURES(CDlgResource, "DLG ")
VORTAN_VERSIONS(CDlgResource, "V1.0")
VORTAN_SIGNATURES(CEffResource, "EFF ")
VORTAN_VERSIONS(CEffResource, "V2.0")
VORTAN_SIGNATURES(CGamResource, "GAME")
VORTAN_VERSIONS(CGamResource, "V2.0", "V1.1", "V2.1")
VORTAN_SIGNATURES(CStoResource, "STOR", "STOO")
VORTAN_VERSIONS(CStoResource, "V1.0")
VORTAN_SIGNATURES(CWmpResource, "WMAP")
VORTAN_VERSIONS(CWmpResource, "V1.0")
VORTAN_SIGNATURES(CItmResource, "ITM ")
VORTAN_VERSIONS(CItmResource, "V1  ")
VORTAN_SIGNATURES(CSplResource, "SPL ")
VORTAN_SIGNATURES(CChuResource, "CHUI")
VORTAN_VERSIONS(CChuResource, "V1  ")
VORTAN_SIGNATURES(CWedResource, "WED ")
VORTAN_VERSIONS(CWedResource, "V1.3")

// Items and spells.

bool CItmResource::ParseTables() {
  m_header = m_data;
  // Cleared before the size check, so a refused header leaves no table pointers from an earlier
  // parse.
  m_abilities = m_features = nullptr;
  // The counts and offsets sit at 0x64 to 0x71; a shorter header cannot
  // hold them.
  if (m_size < kItmHeaderSize) return Refuse("header shorter than its table fields");
  m_abilityOffset = Field32(0x64);
  m_featureOffset = Field32(0x6A);
  // Table pointers are kept only when they point inside the data; each
  // record is checked again by the accessors.
  m_abilities = m_abilityOffset <= m_size ? m_data + m_abilityOffset : nullptr;
  // Unlike the layout classes below, an offset past the end does not refuse the resource: the
  // pointer stays null and lookups of single records in that table answer null.
  m_features = m_featureOffset <= m_size ? m_data + m_featureOffset : nullptr;
  return true;
}

const uint8_t* CItmResource::GetAbility(int32_t i) const {
  if (!m_parsed || i < 0 || uint32_t(i) >= Field16(0x68)) return nullptr;
  // The stride is 56 bytes for items and 40 for spells, so ability 2 of a spell whose table starts
  // at 114 lies at 114 + 80 = 194.
  return Record(uint64_t(m_abilityOffset) + uint64_t(i) * m_abilitySize, m_abilitySize);
}

int32_t CItmResource::GetAbilityEffectCount(int32_t i) const {
  const uint8_t* a = GetAbility(i);
  return a ? int32_t(a[0x1E] | (a[0x1F] << 8)) : 0;
}

const uint8_t* CItmResource::GetAbilityEffect(int32_t i, int32_t j) const {
  const uint8_t* a = GetAbility(i);
  if (!a || j < 0 || j >= int32_t(a[0x1E] | (a[0x1F] << 8))) return nullptr;
  // An ability stores the index of its first effect in the shared feature table, not a byte
  // offset: first 3 and j 1 select block 4, 192 bytes into the table. Bytes 0x1E to 0x21 can be
  // read directly because Record has already vouched for the whole ability.
  uint32_t first = a[0x20] | (a[0x21] << 8);
  return Record(uint64_t(m_featureOffset) + (uint64_t(first) + uint64_t(j)) * kFeatureSize, kFeatureSize);
}

const uint8_t* CItmResource::GetGlobalEffect(int32_t i) const {
  if (!m_parsed || i < 0 || uint32_t(i) >= Field16(0x70)) return nullptr;
  // Global effects are counted from the start of the same feature table, with no first index to
  // add.
  return Record(uint64_t(m_featureOffset) + uint64_t(i) * kFeatureSize, kFeatureSize);
}

int32_t CItmResource::GetGlobalEffectCount() const { return m_parsed ? int32_t(Field16(0x70)) : -1; }

// User-interface layouts.

bool CChuResource::ParseTables() {
  m_header = m_data;
  m_windows = m_controls = nullptr;
  if (m_size < kChuHeaderSize) return Refuse("header shorter than its table fields");
  uint32_t windows = Field32(0x10), controls = Field32(0x0C);
  // An offset equal to the size passes, which gives a pointer to the end of the data. The number
  // of records is not compared with the data here.
  if (windows > m_size || controls > m_size) return Refuse("table offset outside the data");
  m_windows = m_data + windows;
  m_controls = m_data + controls;
  return true;
}

// Tile layouts.

const uint8_t* CWedResource::At(uint32_t offset) const {
  // Only the starting point is checked, and it may be the very end of the data. Callers must bound
  // how far they read.
  return (m_parsed && m_data && offset <= m_size) ? m_data + offset : nullptr;
}

bool CWedResource::ParseTables() {
  m_header = m_data;
  m_overlays = m_secondary = m_wallGroups = m_polygons = m_vertices = nullptr;
  if (m_size < kWedHeaderSize) return Refuse("header shorter than its table fields");
  uint32_t overlays = Field32(0x10), secondary = Field32(0x14);
  // The secondary header's own offsets are read at once, so it must lie
  // wholly inside the data.
  if (overlays > m_size) return Refuse("overlay table offset outside the data");
  if (!vortan::RangeInside(secondary, kWedSecondarySize, m_size)) return Refuse("secondary header outside the data");
  uint32_t walls = Field32(secondary + 0x0C), polygons = Field32(secondary + 0x04),
           vertices = Field32(secondary + 0x08);
  if (walls > m_size || polygons > m_size || vertices > m_size)
    return Refuse("wall, polygon or vertex table offset outside the data");
  // Assigned only after all offsets have passed, so a refusal leaves every table pointer null.
  m_overlays = m_data + overlays;
  m_secondary = m_data + secondary;
  m_wallGroups = m_data + walls;
  m_polygons = m_data + polygons;
  m_vertices = m_data + vertices;
  return true;
}

const uint8_t* CWedResource::GetOverlay(uint32_t i) const {
  if (!m_parsed || i >= Field32(0x08)) return nullptr;
  return Record(uint64_t(Field32(0x10)) + uint64_t(i) * kOverlaySize, kOverlaySize);
}

const uint8_t* CWedResource::GetTilemapEntryByIndex(uint32_t i, int32_t k) const {
  const uint8_t* o = GetOverlay(i);
  if (!o) return nullptr;
  uint32_t width = o[0] | (o[1] << 8), height = o[2] | (o[3] << 8);
  if (k < 0 || uint64_t(k) >= uint64_t(width) * height) return nullptr;
  // The top byte is made unsigned before its shift, since 0x80 or more moved up by 24 does not fit
  // a signed int. An overlay record has 24 bytes, so 0x13 is inside it.
  uint32_t table = o[0x10] | (o[0x11] << 8) | (o[0x12] << 16) | (uint32_t(o[0x13]) << 24);
  return Record(uint64_t(table) + uint64_t(k) * kTilemapEntrySize, kTilemapEntrySize);
}

const uint8_t* CWedResource::GetTilemapEntry(uint32_t i, int32_t x, int32_t y) const {
  const uint8_t* o = GetOverlay(i);
  if (!o) return nullptr;
  int32_t width = o[0] | (o[1] << 8), height = o[2] | (o[3] << 8);
  // Both coordinates are checked before they are joined into one index; otherwise x = width would
  // land on the first cell of the next row. With width 20, x 3 and y 2 give entry 43, which starts
  // 430 bytes into the table.
  if (x < 0 || x >= width || y < 0 || y >= height) return nullptr;
  return GetTilemapEntryByIndex(i, y * width + x);
}

const uint8_t* CWedResource::GetOverlayTileIndices(uint32_t i) const {
  const uint8_t* o = GetOverlay(i);
  if (!o) return nullptr;
  return At(o[0x14] | (o[0x15] << 8) | (o[0x16] << 16) | (uint32_t(o[0x17]) << 24));
}

uint32_t CWedResource::GetDoorCount() const { return m_parsed ? Field32(0x0C) : 0; }
const uint8_t* CWedResource::GetDoors() const { return At(Field32(0x18)); }

const uint8_t* CWedResource::GetDoor(uint32_t i) const {
  // The index is a 16-bit door number.
  uint32_t index = uint16_t(i);
  if (!m_parsed || index >= GetDoorCount()) return nullptr;
  return Record(uint64_t(Field32(0x18)) + uint64_t(index) * kDoorSize, kDoorSize);
}

const uint8_t* CWedResource::GetDoorTileCells() const { return At(Field32(0x1C)); }

const uint8_t* CWedResource::GetPolygonIndexTable() const {
  // The null test must come first, as the subtraction recovers the secondary header's offset from
  // its pointer. The field at 0x10 is the last four bytes of that 20-byte header.
  if (!m_secondary) return nullptr;
  return At(Field32(uint32_t(m_secondary - m_data) + 0x10));
}
