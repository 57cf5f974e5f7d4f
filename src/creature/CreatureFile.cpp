// Reading and writing creature file images through the checked reader and writer.
#include "creature/CreatureFile.h"

#include <algorithm>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

using vortan::ByteReader;
using vortan::ByteWriter;
using vortan::CheckedMul;
using vortan::RangeInside;

// Turns a creature file image into a CCreatureFile and back, and raises or lowers header numbers
// for the strengthening mode. The header stays raw bytes, reached by image offset through
// little-endian accessors that do no range check, so a field must lie wholly within 0x008..0x26F.
// ReadCreatureFile reads the fixed part first, then passes each variable section through Section,
// which rejects those that do not fit. WriteCreatureFile works out offsets, counts and first
// indices again from the lists, so the stored ones do not matter to it.
uint16_t CCreatureFileHeader::U16(size_t field) const {
  const uint8_t* p = m_bytes + (field - kImageOffset);
  return uint16_t(p[0] | (p[1] << 8));
}

uint32_t CCreatureFileHeader::U32(size_t field) const {
  const uint8_t* p = m_bytes + (field - kImageOffset);
  // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a signed
  // int. Bytes 10 27 00 00 give 10000.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void CCreatureFileHeader::SetU16(size_t field, uint16_t v) {
  uint8_t* p = m_bytes + (field - kImageOffset);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void CCreatureFileHeader::SetU32(size_t field, uint32_t v) {
  uint8_t* p = m_bytes + (field - kImageOffset);
  // Writes the low byte first, whatever the host's byte order.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

CString CCreatureFileHeader::ResRef(size_t field) const {
  const char* p = reinterpret_cast<const char*>(m_bytes + (field - kImageOffset));
  // A name that fills all eight bytes has no terminator, so the length is capped at 8.
  CString s(p, int(strnlen(p, 8)));
  s.MakeUpper();
  return s;
}

void CCreatureFile::ResetSlots() {
  // Fills all 40 words, including the last two, so the selection must be set afterwards.
  for (uint16_t& w : m_slots.m_words) w = CCreatureFileItemSlots::kEmpty;
  m_slots.m_words[38] = CCreatureFileItemSlots::kFist;
  m_slots.m_words[39] = 0;
}

namespace {

// The highest level (counted from 0) each spell type keeps: priest, wizard, innate.
constexpr uint16_t kTopLevel[3] = {6, 8, 0};

// The type is tested first because it indexes kTopLevel. Wizard level 8 fits and 9 does not;
// innate has level 0 only.
bool LevelFits(uint16_t type, uint16_t level) { return type < 3 && level <= kTopLevel[type]; }

// The section [offset, offset + count * size) of the image, or nothing
// (logged) when it does not fit. A zero count is an empty section wherever
// its offset points.
bool Section(const ByteReader& image, uint32_t offset, uint32_t count, size_t size, const char* what,
             const char* resource, ByteReader& out) {
  if (count == 0) {
    // Clears the caller's reader, which is reused between sections and would otherwise still hold
    // the previous one.
    out = ByteReader();
    return true;
  }
  size_t bytes = 0;
  // The count comes from the file, so the product is checked before the range. With a 32-bit
  // size_t, 0x20000000 records of 16 bytes would wrap to 0 and seem to fit.
  if (!CheckedMul(count, size, bytes) || !RangeInside(offset, bytes, image.size())) {
    vortan::LogError("creature %s: %s section (offset %u, count %u) lies outside the %zu-byte image; dropped",
                     resource ? resource : "?", what, offset, count, image.size());
    return false;
  }
  out = image.sub(offset, bytes);
  return true;
}

}  // namespace

namespace vortan {

bool ReadCreatureFile(std::span<const uint8_t> image, const char* resource, CCreatureFile& out) {
  // Starts from an empty creature, so nothing from an earlier read survives, even when this one
  // fails. A dropped section does not make the result false; only a short image does.
  out = CCreatureFile();
  out.ResetSlots();
  const char* name = resource ? resource : "?";
  // This one test covers all the fixed reads below: 8 + 616 + 16 + 32 + 11 * 4 + 8 = 724 bytes.
  if (image.size() < CCreatureFile::kHeaderSize) {
    LogError("creature %s: the image has %zu bytes, shorter than the %zu-byte header; read as empty", name,
             image.size(), CCreatureFile::kHeaderSize);
    return false;
  }
  ByteReader r(image);
  // The signature is not kept in m_header; WriteCreatureFile writes it anew.
  r.skip(8);
  r.bytes(out.m_header.m_bytes, CCreatureFileHeader::kSize);
  r.bytes(out.m_identity, sizeof out.m_identity);
  r.bytes(out.m_scriptName, sizeof out.m_scriptName);
  uint32_t knownOff = 0, knownCount = 0, memOff = 0, memCount = 0, spellOff = 0, spellCount = 0;
  uint32_t slotOff = 0, itemOff = 0, itemCount = 0, effectOff = 0, effectCount = 0;
  // These reads follow the file's order, which WriteCreatureFile must match.
  r.u32le(knownOff), r.u32le(knownCount), r.u32le(memOff), r.u32le(memCount);
  r.u32le(spellOff), r.u32le(spellCount), r.u32le(slotOff), r.u32le(itemOff), r.u32le(itemCount);
  r.u32le(effectOff), r.u32le(effectCount);
  r.bytes(out.m_dialog, sizeof out.m_dialog);

  ByteReader s;
  if (Section(r, knownOff, knownCount, CCreatureFileKnownSpell::kSize, "known-spell", name, s)) {
    for (uint32_t i = 0; i < knownCount; ++i) {
      CCreatureFileKnownSpell k;
      s.bytes(k.m_spell, 8), s.u16le(k.m_level), s.u16le(k.m_type);
      // Tested after the whole record is read, so a skipped one still moves the reader on to the
      // next.
      if (LevelFits(k.m_type, k.m_level)) out.m_knownSpells.push_back(k);
    }
  }

  ByteReader spells;
  // Fetched before the memorisation records, which index into it.
  bool spellsFit = Section(r, spellOff, spellCount, CCreatureFileMemorizedSpell::kSize, "memorised-spell", name,
                           spells);
  // With the count at 0 no index is valid, so the records are still kept, with empty spell lists.
  if (!spellsFit) spellCount = 0;
  if (Section(r, memOff, memCount, CCreatureFileMemorizedSpellLevel::kSize, "memorisation", name, s)) {
    for (uint32_t i = 0; i < memCount; ++i) {
      CCreatureFileMemorizedSpellLevel m;
      s.u16le(m.m_level), s.u16le(m.m_count), s.u16le(m.m_countEffective), s.u16le(m.m_type);
      s.u32le(m.m_first), s.u32le(m.m_memorizedCount);
      if (!LevelFits(m.m_type, m.m_level)) continue;
      // Entries outside the section are skipped one by one, so a record
      // that runs past the end keeps those that are there.
      for (uint32_t j = 0; j < m.m_memorizedCount; ++j) {
        // Added in 64 bits: in 32, a first index of 0xFFFFFFFF plus 1 would wrap to 0 and pick the
        // wrong spell.
        uint64_t index = uint64_t(m.m_first) + j;
        // Indices only grow, so the first one outside ends the record, and a huge count cannot run
        // on. First 3, count 4 in a section of 5 keeps entries 3 and 4.
        if (index >= spellCount) break;
        ByteReader e = spells.sub(size_t(index) * CCreatureFileMemorizedSpell::kSize,
                                  CCreatureFileMemorizedSpell::kSize);
        CCreatureFileMemorizedSpell spell;
        e.bytes(spell.m_spell, 8), e.u32le(spell.m_flags);
        m.m_spells.push_back(spell);
      }
      // m_memorizedCount keeps the file's number, which may exceed what was gathered; go by
      // m_spells.size().
      out.m_memorization.push_back(std::move(m));
    }
  }

  // The table has no count in the file, so one is assumed. If it does not fit, the table from
  // ResetSlots stands.
  if (Section(r, slotOff, 1, CCreatureFileItemSlots::kSize, "item slot", name, s)) {
    for (uint16_t& w : out.m_slots.m_words) s.u16le(w);
  }
  if (Section(r, itemOff, itemCount, CCreatureFileItem::kSize, "item", name, s)) {
    // Sized only after Section has accepted the count, so the image's length bounds the
    // allocation.
    out.m_items.resize(itemCount);
    for (CCreatureFileItem& it : out.m_items) {
      s.bytes(it.m_item, 8), s.u16le(it.m_wear);
      for (uint16_t& u : it.m_usage) s.u16le(u);
      s.u32le(it.m_flags);
    }
  }

  // Settled before the effect section is measured, since the format decides the record size.
  out.m_effectFormat48 = out.m_header.U8(CCreatureFileHeader::kEffectFormat) == 0;
  size_t effectSize = out.m_effectFormat48 ? CCreatureFile::kEffectRecordSize : CCreatureFile::kEffectImageSize;
  if (Section(r, effectOff, effectCount, effectSize, "effect", name, s)) {
    out.m_effectCount = effectCount;
    // The bytes are copied, so the effects do not depend on the image afterwards.
    out.m_effects.assign(s.data().begin(), s.data().end());
  }
  return true;
}

std::vector<uint8_t> WriteCreatureFile(const CCreatureFile& file) {
  // The writer's order: priest levels, wizard levels, innate, each level in list order.
  std::vector<const CCreatureFileKnownSpell*> known;
  for (const auto& k : file.m_knownSpells) known.push_back(&k);
  // Sorts pointers, leaving the caller's lists alone. The sort is stable, so spells of equal type
  // and level keep their list order.
  std::stable_sort(known.begin(), known.end(), [](const auto* a, const auto* b) {
    return a->m_type != b->m_type ? a->m_type < b->m_type : a->m_level < b->m_level;
  });
  std::vector<const CCreatureFileMemorizedSpellLevel*> levels;
  for (const auto& m : file.m_memorization) levels.push_back(&m);
  std::stable_sort(levels.begin(), levels.end(), [](const auto* a, const auto* b) {
    return a->m_type != b->m_type ? a->m_type < b->m_type : a->m_level < b->m_level;
  });
  size_t memorized = 0;
  for (const auto* m : levels) memorized += m->m_spells.size();
  size_t effectSize = file.m_effectFormat48 ? CCreatureFile::kEffectRecordSize : CCreatureFile::kEffectImageSize;
  // Counted from the bytes present, not from m_effectCount. A partial record at the end is left
  // out: 100 bytes in the 48-byte format give 2 records, and 96 bytes are written.
  uint32_t effectCount = uint32_t(file.m_effects.size() / effectSize);

  // Each offset is the previous one plus that section's size, so this chain and the writes below
  // must keep the same order. Two known spells, one record, three memorised spells and no items
  // give 724, 748, 764, 800, 880 and 880.
  uint32_t knownOff = uint32_t(CCreatureFile::kHeaderSize);
  uint32_t memOff = knownOff + uint32_t(known.size() * CCreatureFileKnownSpell::kSize);
  uint32_t spellOff = memOff + uint32_t(levels.size() * CCreatureFileMemorizedSpellLevel::kSize);
  uint32_t slotOff = spellOff + uint32_t(memorized * CCreatureFileMemorizedSpell::kSize);
  uint32_t itemOff = slotOff + uint32_t(CCreatureFileItemSlots::kSize);
  uint32_t effectOff = itemOff + uint32_t(file.m_items.size() * CCreatureFileItem::kSize);

  ByteWriter w;
  w.reserve(effectOff + effectCount * effectSize);
  w.bytes("CRE V1.0", 8);
  CCreatureFileHeader header = file.m_header;
  // Set on a copy so that the format byte agrees with the effects written, and a later read picks
  // the same record size.
  header.SetU8(CCreatureFileHeader::kEffectFormat, file.m_effectFormat48 ? 0 : 1);
  w.bytes(header.m_bytes, CCreatureFileHeader::kSize);
  w.bytes(file.m_identity, sizeof file.m_identity);
  w.bytes(file.m_scriptName, sizeof file.m_scriptName);
  auto offsetCount = [&](uint32_t off, size_t count) {
    w.u32le(count ? off : 0);
    w.u32le(uint32_t(count));
  };
  offsetCount(knownOff, known.size());
  offsetCount(memOff, levels.size());
  offsetCount(spellOff, levels.empty() ? 0 : memorized);
  // Bypasses offsetCount because the table is always present and has no count field.
  w.u32le(slotOff);
  offsetCount(itemOff, file.m_items.size());
  offsetCount(effectOff, effectCount);
  w.bytes(file.m_dialog, sizeof file.m_dialog);

  for (const auto* k : known) w.bytes(k->m_spell, 8), w.u16le(k->m_level), w.u16le(k->m_type);
  uint32_t first = 0;
  for (const auto* m : levels) {
    w.u16le(m->m_level), w.u16le(m->m_count), w.u16le(m->m_countEffective), w.u16le(m->m_type);
    // Records with 2, 0 and 3 spells get first indices 0, 2 and 2.
    w.u32le(first), w.u32le(uint32_t(m->m_spells.size()));
    first += uint32_t(m->m_spells.size());
  }
  // Must walk the levels in the same order as the loop above, or the first indices would point at
  // the wrong spells.
  for (const auto* m : levels)
    for (const auto& s : m->m_spells) w.bytes(s.m_spell, 8), w.u32le(s.m_flags);
  for (uint16_t word : file.m_slots.m_words) w.u16le(word);
  for (const auto& it : file.m_items) {
    w.bytes(it.m_item, 8), w.u16le(it.m_wear);
    for (uint16_t u : it.m_usage) w.u16le(u);
    w.u32le(it.m_flags);
  }
  w.bytes(file.m_effects.data(), size_t(effectCount) * effectSize);
  return w.take();
}

bool StrengtheningExempt(const CCreatureFileHeader& header, uint8_t ea) {
  // This flag bit exempts a creature by itself, whatever its ea and experience value.
  if (header.U32(CCreatureFileHeader::kFlags) & 0x400000) return true;
  // With no experience value only ea 2 is exempt: ea 4 needs a nonzero value, while 5 and anything
  // above 6 never pass here.
  return ea <= 6 && ea != 5 && (header.U32(CCreatureFileHeader::kXPValue) != 0 || ea == 2);
}

// Works in place and does not look at the kStrengthened mark first, so a second call raises the
// numbers again; the caller must keep track.
void StrengthenHeader(CCreatureFileHeader& h, uint8_t ea, bool experience, bool gold) {
  using F = CCreatureFileHeader;
  h.SetU8(F::kStrengthened, 1);
  uint32_t xp = h.U32(F::kXPValue);
  // A value of 100 becomes 1200, and zero stays zero.
  if (experience && xp) h.SetU32(F::kXPValue, xp * 2 + 1000);
  // Stored modulo 256: 3 becomes 254, which is -2 when read as a signed byte.
  h.SetU8(F::kTHAC0, uint8_t(h.U8(F::kTHAC0) - 5));
  h.SetU16(F::kArmorClassNatural, uint16_t(h.U16(F::kArmorClassNatural) - 11));
  h.SetU16(F::kArmorClass, uint16_t(h.U16(F::kArmorClass) - 11));
  for (size_t i = 0; i < 5; ++i) h.SetU8(F::kSaves + i, uint8_t(h.U8(F::kSaves + i) + 5));
  for (size_t field : {size_t(F::kHitPoints), size_t(F::kMaxHitPoints)}) {
    uint16_t hp = h.U16(field);
    // Starting from 20 points, an ea above 6 gives 140 and the others 60.
    h.SetU16(field, ea > 6 ? uint16_t(hp * 3 + 80) : uint16_t((hp + 10) * 2));
  }
  uint32_t g = h.U32(F::kGold);
  if (gold && g) h.SetU32(F::kGold, g + 75);
  // A zero level marks an unused entry and stays zero: 3, 0, 0 becomes 15, 0, 0.
  for (size_t i = 0; i < 3; ++i)
    if (uint8_t level = h.U8(F::kLevels + i)) h.SetU8(F::kLevels + i, uint8_t(level + 12));
}

// Takes the same ea and switches as the raising did; with others, the steps would not match.
void WeakenHeader(CCreatureFileHeader& h, uint8_t ea, bool experience, bool gold) {
  using F = CCreatureFileHeader;
  h.SetU8(F::kStrengthened, 0);
  uint32_t xp = h.U32(F::kXPValue);
  if (experience && xp > 500) h.SetU32(F::kXPValue, xp / 2 - 500);
  h.SetU8(F::kTHAC0, uint8_t(h.U8(F::kTHAC0) + 5));
  h.SetU16(F::kArmorClassNatural, uint16_t(h.U16(F::kArmorClassNatural) + 11));
  h.SetU16(F::kArmorClass, uint16_t(h.U16(F::kArmorClass) + 11));
  for (size_t i = 0; i < 5; ++i) h.SetU8(F::kSaves + i, uint8_t(h.U8(F::kSaves + i) - 5));
  // The current points are read signed, the maximum unsigned; division truncates toward zero.
  int32_t cur = int16_t(h.U16(F::kHitPoints));
  int32_t max = h.U16(F::kMaxHitPoints);
  // The lower formula takes off 20 because (hp + 10) * 2 adds it: 60 goes back to 20, and for an
  // ea above 6, 140 does too.
  h.SetU16(F::kHitPoints, uint16_t(ea > 6 ? (cur - 80) / 3 : (cur - 20) / 2));
  h.SetU16(F::kMaxHitPoints, uint16_t(ea > 6 ? (max - 80) / 3 : (max - 20) / 2));
  uint32_t g = h.U32(F::kGold);
  // Raised gold is normally at least 76, so 75 or less is left alone; 100 goes back to 25.
  if (gold && g > 75) h.SetU32(F::kGold, g - 75);
  // A raised level is at least 13, so 12 or lower stays: 15 becomes 3.
  for (size_t i = 0; i < 3; ++i)
    if (uint8_t level = h.U8(F::kLevels + i); level > 12) h.SetU8(F::kLevels + i, uint8_t(level - 12));
}

}  // namespace vortan
