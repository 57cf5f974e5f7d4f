// The game file's records field by field and the layout pass that puts the sections in their fixed order.
#include "game/GameFile.h"

#include <cstring>

using vortan::ByteReader;

namespace {

// Converts the game file's records to and from little-endian bytes and lays out a whole file in
// one buffer. The Read methods take fields in file order from a ByteReader, and each Write mirrors
// its Read. For a whole file, GameFileSize sums the sections, LayOutGameFile makes the buffer, and
// LayOutGameFileInto moves one running position through it. On the way it stores offsets and
// counts in the caller's header and records. The header is written last, since its offsets are
// known only then. A change to a section's size must reach both the sum and the layout.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Lowest byte first on every host: 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The 84-byte variable record, field by field (the struct is packed, but
// the file's byte order is written out here, not assumed).
void WriteVariable(uint8_t* p, const CGameVariable& v) {
  std::memcpy(p, v.m_name, 32);
  Put16(p + 32, v.m_type);
  Put16(p + 34, v.m_reference);
  Put32(p + 36, v.m_dwValue);
  Put32(p + 40, uint32_t(v.m_intValue));
  // The double is copied into an integer bit for bit, so shifts can store its low half at 44 and
  // its high half at 48 whatever the host's byte order.
  uint64_t bits = 0;
  std::memcpy(&bits, &v.m_floatValue, 8);
  Put32(p + 44, uint32_t(bits));
  Put32(p + 48, uint32_t(bits >> 32));
  std::memcpy(p + 52, v.m_name2, 32);
}
constexpr size_t kVariableSize = 84;
// The fields written above add up to the same number: 32 + 2 + 2 + 4 + 4 + 8 + 32 = 84. Records
// follow each other at this stride, so a struct that grows must stop the build.
static_assert(sizeof(CGameVariable) == kVariableSize);
static_assert(CSavedCharacterRecord::kSize == 352);

}  // namespace

bool CGameFileHeader::Read(std::span<const uint8_t> data) {
  ByteReader r(data);
  // Filled in a local copy, so that input which ends early cannot leave a half-read header behind.
  CGameFileHeader h;
  r.bytes(h.m_signature, 4);
  r.bytes(h.m_version, 4);
  r.u32le(h.m_gameTime);
  r.u16le(h.m_formationButton);
  for (uint16_t& f : h.m_formations) r.u16le(f);
  r.u32le(h.m_partyGold);
  r.u16le(h.m_visibleAreaSlot);
  r.u16le(h.m_weather);
  r.u32le(h.m_partyOffset);
  r.u32le(h.m_partyCount);
  r.u32le(h.m_unused28);
  r.u32le(h.m_unused2C);
  r.u32le(h.m_nonPartyOffset);
  r.u32le(h.m_nonPartyCount);
  r.u32le(h.m_variablesOffset);
  r.u32le(h.m_variablesCount);
  r.bytes(h.m_worldMapArea, 8);
  r.i32le(h.m_worldMapLink);
  // Here the count comes before the offset; the other offset and count pairs are stored offset
  // first. Write keeps the same exception.
  r.u32le(h.m_journalCount);
  r.u32le(h.m_journalOffset);
  r.u32le(h.m_reputation);
  r.bytes(h.m_masterArea, 8);
  r.u32le(h.m_interfaceFlags);
  r.u32le(h.m_expansionState);
  r.u32le(h.m_familiarOffset);
  r.u32le(h.m_locations1Offset);
  r.u32le(h.m_locations1Count);
  r.u32le(h.m_playTime);
  r.u32le(h.m_locations2Offset);
  r.u32le(h.m_locations2Count);
  r.u32le(h.m_zoomPercent);
  r.bytes(h.m_diversionArea, 8);
  r.bytes(h.m_worldMap, 8);
  r.bytes(h.m_campaign, 8);
  r.u32le(h.m_familiarSummoner);
  r.bytes(h.m_diversionEntry, 20);
  // The position test ties the field list to the 180 bytes: a field added or dropped above makes
  // every read fail. Input may be longer than the header.
  if (!r.ok() || r.pos() != kSize) return false;
  *this = h;
  return true;
}

// Has to list the fields in exactly the order of Read. The copy at the end takes kSize bytes from
// the writer's buffer, so the fields must add up to at least 180.
void CGameFileHeader::Write(uint8_t* out) const {
  vortan::ByteWriter w;
  w.reserve(kSize);
  w.bytes(m_signature, 4);
  w.bytes(m_version, 4);
  w.u32le(m_gameTime);
  w.u16le(m_formationButton);
  for (uint16_t f : m_formations) w.u16le(f);
  w.u32le(m_partyGold);
  w.u16le(m_visibleAreaSlot);
  w.u16le(m_weather);
  w.u32le(m_partyOffset);
  w.u32le(m_partyCount);
  w.u32le(m_unused28);
  w.u32le(m_unused2C);
  w.u32le(m_nonPartyOffset);
  w.u32le(m_nonPartyCount);
  w.u32le(m_variablesOffset);
  w.u32le(m_variablesCount);
  w.bytes(m_worldMapArea, 8);
  w.i32le(m_worldMapLink);
  w.u32le(m_journalCount);
  w.u32le(m_journalOffset);
  w.u32le(m_reputation);
  w.bytes(m_masterArea, 8);
  w.u32le(m_interfaceFlags);
  w.u32le(m_expansionState);
  w.u32le(m_familiarOffset);
  w.u32le(m_locations1Offset);
  w.u32le(m_locations1Count);
  w.u32le(m_playTime);
  w.u32le(m_locations2Offset);
  w.u32le(m_locations2Count);
  w.u32le(m_zoomPercent);
  w.bytes(m_diversionArea, 8);
  w.bytes(m_worldMap, 8);
  w.bytes(m_campaign, 8);
  w.u32le(m_familiarSummoner);
  w.bytes(m_diversionEntry, 20);
  std::memcpy(out, w.buffer().data(), kSize);
}

// Takes 12 bytes from the caller's reader and leaves it at the next entry, so repeated calls walk
// the whole section.
bool CGameJournalRecord::Read(ByteReader& r) {
  r.u32le(m_strref);
  r.u32le(m_time);
  r.u8(m_chapter);
  r.u8(m_flags);
  r.u8(m_type);
  r.u8(m_owners);
  return r.ok();
}

void CGameJournalRecord::Write(uint8_t* out) const {
  Put32(out, m_strref);
  Put32(out + 4, m_time);
  out[8] = m_chapter;
  out[9] = m_flags;
  out[10] = m_type;
  out[11] = m_owners;
}

bool CGameFamiliarBlock::Read(ByteReader& r) {
  for (auto& name : m_defaults) r.bytes(name, 8);
  r.u32le(m_namesOffset);
  for (uint32_t& c : m_counts) r.u32le(c);
  return r.ok();
}

void CGameFamiliarBlock::Write(uint8_t* out) const {
  for (int k = 0; k < kAlignments; ++k) std::memcpy(out + 8 * k, m_defaults[k], 8);
  // Nine names of 8 bytes end at 72 = 0x48. The 4-byte offset follows, and the counts start at
  // 0x4C.
  Put32(out + 0x48, m_namesOffset);
  for (int j = 0; j < kLists; ++j) Put32(out + 0x4C + 4 * j, m_counts[j]);
}
static_assert(0x4C + 4 * CGameFamiliarBlock::kLists == CGameFamiliarBlock::kSize);

bool CGameLocationRecord::Read(ByteReader& r) {
  r.bytes(m_area, 8);
  r.u16le(m_x);
  r.u16le(m_y);
  return r.ok();
}

void CGameLocationRecord::Write(uint8_t* out) const {
  std::memcpy(out, m_area, 8);
  Put16(out + 8, m_x);
  Put16(out + 10, m_y);
}

namespace vortan {

bool GameFileSize(const CGameFileCounts& n, uint32_t& size) {
  // Each count is far below 2^32 in any real game; capping them first keeps
  // every product and the sum inside 64 bits whatever they hold.
  constexpr uint64_t kCap = UINT32_MAX;
  // With every count below 2^32, the largest product, 352 times a count, stays under 2^41.
  if (n.creatures > kCap || n.imageBytes > kCap || n.variables > kCap || n.journal > kCap ||
      n.familiarNames > kCap || n.locations > kCap)
    return false;
  // The header and the familiar block are counted even for an empty game, which gives 180 + 400 =
  // 580 bytes. One creature with a 1000-byte image makes it 1932.
  uint64_t total = CGameFileHeader::kSize + CGameFamiliarBlock::kSize;
  total += CSavedCharacterRecord::kSize * n.creatures + n.imageBytes;
  total += kVariableSize * n.variables + CGameJournalRecord::kSize * n.journal;
  total += 8 * n.familiarNames + CGameLocationRecord::kSize * n.locations;
  if (total > UINT32_MAX) return false;
  size = uint32_t(total);
  return true;
}

bool GameFileSize(const CGameFileContent& c, uint32_t& size) {
  CGameFileCounts n;
  n.creatures = c.party.size() + c.nonParty.size();
  // Images are summed on their own, without regard to how many records there are;
  // LayOutGameFileInto tests that the two numbers match.
  for (const auto& image : c.partyImages) n.imageBytes += image.size();
  for (const auto& image : c.nonPartyImages) n.imageBytes += image.size();
  n.variables = c.variables.size();
  n.journal = c.journal.size();
  for (const auto& list : c.familiars) n.familiarNames += list.size();
  n.locations = c.locations1.size() + c.locations2.size();
  return GameFileSize(n, size);
}

bool LayOutGameFile(CGameFileContent& c, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t size = 0;
  if (!GameFileSize(c, size)) return false;
  out.assign(size, 0);
  if (!LayOutGameFileInto(c, out.data(), size)) {
    out.clear();
    return false;
  }
  return true;
}

bool LayOutGameFileInto(CGameFileContent& c, uint8_t* base, uint32_t size) {
  uint32_t expected = 0;
  // Images are looked up by their record's index and the familiar lists by number up to 80, so
  // lists of the wrong length have to be refused before anything is written.
  if (!GameFileSize(c, expected) || expected != size || c.partyImages.size() != c.party.size() ||
      c.nonPartyImages.size() != c.nonParty.size() || c.familiars.size() != size_t(CGameFamiliarBlock::kLists))
    return false;
  CGameFileHeader& h = c.header;
  uint32_t pos = uint32_t(CGameFileHeader::kSize);

  // Records first, their images behind all of them; each record learns
  // where its image went.
  auto creatures = [&](std::vector<CSavedCharacterRecord>& records, const std::vector<std::vector<uint8_t>>& images,
                       uint32_t& offset, uint32_t& count) {
    offset = pos;
    count = uint32_t(records.size());
    // Two records starting at 180 end at 180 + 704 = 884, where the first image goes. If that
    // image has 100 bytes, the second starts at 984.
    uint32_t imagePos = pos + uint32_t(CSavedCharacterRecord::kSize * records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      CSavedCharacterRecord& r = records[i];
      const std::vector<uint8_t>& image = images[i];
      r.m_imageSize = uint32_t(image.size());
      r.m_imageOffset = imagePos;
      if (!image.empty()) std::memcpy(base + imagePos, image.data(), image.size());
      imagePos += uint32_t(image.size());
      // Serialised only after its image size and offset are set, or the file would hold the old
      // values.
      const std::vector<uint8_t> bytes = r.Write();
      std::memcpy(base + pos, bytes.data(), CSavedCharacterRecord::kSize);
      pos += uint32_t(CSavedCharacterRecord::kSize);
    }
    // The records moved pos only to the first image; the next section starts behind the last one.
    pos = imagePos;
  };
  creatures(c.party, c.partyImages, h.m_partyOffset, h.m_partyCount);
  creatures(c.nonParty, c.nonPartyImages, h.m_nonPartyOffset, h.m_nonPartyCount);

  // Without variables both fields are 0, whereas the journal below gets an offset even when it has
  // no entries.
  h.m_variablesOffset = h.m_variablesCount = 0;
  if (!c.variables.empty()) {
    h.m_variablesOffset = pos;
    h.m_variablesCount = uint32_t(c.variables.size());
    for (const CGameVariable& v : c.variables) {
      WriteVariable(base + pos, v);
      pos += uint32_t(kVariableSize);
    }
  }
  h.m_journalOffset = pos;
  h.m_journalCount = uint32_t(c.journal.size());
  for (const CGameJournalRecord& j : c.journal) {
    j.Write(base + pos);
    pos += uint32_t(CGameJournalRecord::kSize);
  }

  // Written even when all lists are empty, as GameFileSize counts it unconditionally.
  CGameFamiliarBlock block;
  std::memcpy(block.m_defaults, c.defaultFamiliars, sizeof block.m_defaults);
  h.m_familiarOffset = pos;
  block.m_namesOffset = pos + uint32_t(CGameFamiliarBlock::kSize);
  for (int j = 0; j < CGameFamiliarBlock::kLists; ++j) block.m_counts[j] = uint32_t(c.familiars[size_t(j)].size());
  block.Write(base + pos);
  pos += uint32_t(CGameFamiliarBlock::kSize);
  // The names carry no separators. Only the counts tell where a list ends, so the lists must be
  // written in the order of those counts.
  for (const auto& list : c.familiars) {
    for (const CResRef& name : list) {
      name.CopyTo(base + pos);
      pos += 8;
    }
  }

  auto locations = [&](const std::vector<CGameLocationRecord>& list, uint32_t& offset, uint32_t& count) {
    offset = pos;
    count = uint32_t(list.size());
    for (const CGameLocationRecord& l : list) {
      l.Write(base + pos);
      pos += uint32_t(CGameLocationRecord::kSize);
    }
  };
  locations(c.locations1, h.m_locations1Offset, h.m_locations1Count);
  locations(c.locations2, h.m_locations2Offset, h.m_locations2Count);
  h.Write(base);
  // Compares what was written with what was summed, and so catches a section whose size the two
  // passes see differently.
  return pos == size;
}

}  // namespace vortan
