// The previous game's importer: party names, party members and kept creatures built anew, listed variables and deaths.
#include "game/PreviousGame.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ByteReader.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/TableResources.h"
#include "game/GameFileReader.h"
#include "game/MerGame.h"

namespace {

// A file larger than this is no game file we wrote.
constexpr size_t kMaxFileSize = size_t(256) << 20;

// Builds the little-endian value byte by byte, so the offset needs no alignment: 34 12 00 00 gives
// 0x1234. There is no range check; callers pass offsets inside a full kRecordSize record.
uint32_t U32(const std::vector<uint8_t>& b, size_t off) {
  return uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) | (uint32_t(b[off + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t off) { return uint16_t(b[off] | (b[off + 1] << 8)); }

// A field may fill all n bytes without a terminator. strnlen stops at n, so a full eight-byte name
// comes out whole and nothing behind it is read.
std::string Text(const std::vector<uint8_t>& rec, size_t off, size_t n) {
  const char* p = reinterpret_cast<const char*>(rec.data() + off);
  return std::string(p, strnlen(p, n));
}

}  // namespace

// Puts the importer back to its initial state, in which CreatePartyMember gives -1 for every
// index.
void CGameImport::Clear() {
  m_bDeadFlag = 0;
  m_nVersion = 0;
  m_partyRecords.clear();
  m_otherRecords.clear();
  m_partyImages.clear();
  m_otherImages.clear();
  m_variables.clear();
  m_nPartyGold = 0;
  m_nReputation = 0;
}

bool CGameImport::ImportPreviousGameVariables(const CString& folder) {
  const std::string path = dimmResolvedPath((std::string(folder.GetString()) + "/VORTAN.gam").c_str());
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A failed open must also drop an earlier import, or the old party would still be on offer.
    Clear();
    return false;
  }
  std::vector<uint8_t> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so the sign is tested before the cast to size_t would turn it into
  // a huge number.
  if (size < 0 || size_t(size) > kMaxFileSize) {
    vortan::LogWarn("%s: not a game file to import", path.c_str());
    Clear();
    return false;
  }
  in.seekg(0);
  bytes.resize(size_t(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // A short read sets the fail bit, so a file that shrank after it was measured is refused instead
  // of being parsed with a zero-filled tail.
  if (!in) {
    Clear();
    return false;
  }
  // ReadGameFileBytes leaves the importer empty when it fails, so no Clear is needed on this path.
  const bool ok = ReadGameFileBytes(bytes);
  if (!ok) vortan::LogWarn("%s: the previous game could not be read", path.c_str());
  return ok;
}

// Checks signature, version and header, then reads the party, the other creatures and the
// variables straight into the members. Because they fill up on the way, each failure after that
// point has to call Clear.
bool CGameImport::ReadGameFileBytes(std::span<const uint8_t> file) {
  Clear();
  vortan::ByteReader r(file);
  uint8_t sig[4] = {}, ver[4] = {};
  if (!r.bytes(sig, 4) || !r.bytes(ver, 4) || std::memcmp(sig, "GAME", 4) != 0) return false;
  // Packs the second and fourth version characters into one byte: "V2.1" gives 2 * 16 + 1 = 0x21.
  // The first and third characters play no part.
  const uint8_t code = uint8_t((ver[1] - '0') * 16 + (ver[3] - '0'));
  if (code != 0x10 && code != 0x11 && code != 0x20 && code != 0x21) return false;
  // From here on every header field that h32 reads, the last one at 0x54, lies inside the file.
  if (file.size() < kHeaderSize) return false;
  auto h32 = [&](size_t off) {
    uint32_t v = 0;
    r.seek(off);
    r.u32le(v);
    return v;
  };
  const uint32_t partyOffset = h32(0x20), partyCount = h32(0x24);
  const uint32_t otherOffset = h32(0x30), otherCount = h32(0x34);
  const uint32_t varOffset = h32(0x38), varCount = h32(0x3C);
  const uint32_t gold = h32(0x18);
  const uint32_t reputation = h32(0x54);
  // A game without party members counts as unreadable, while a variable count of 0 only skips that
  // block.
  if (!r.ok() || partyCount == 0) return false;
  auto readRecords = [&](uint32_t offset, uint32_t count, std::vector<std::vector<uint8_t>>& records,
                         std::vector<std::vector<uint8_t>>& images) {
    // Counts are checked against the file before anything is allocated.
    if (count > file.size() / kRecordSize) return false;
    // The division above keeps the product in range: a file of 3520 bytes allows at most 10
    // records. The size comparison below then refuses a block that the file cannot supply whole.
    vortan::ByteReader block = r.sub(offset, size_t(count) * kRecordSize);
    if (!block.ok() || block.size() != size_t(count) * kRecordSize) return false;
    for (uint32_t i = 0; i < count; ++i) {
      std::vector<uint8_t> rec(kRecordSize);
      if (!block.bytes(rec.data(), kRecordSize)) return false;
      // The image's position counts from the start of the file, not from the record or its block.
      const uint32_t imageOffset = U32(rec, 4), imageSize = U32(rec, 8);
      // Subtracting after the offset check avoids a 32-bit wrap: 0xFFFFFFF0 + 0x20 would come out
      // as 0x10 and pass.
      if (imageOffset > file.size() || imageSize > file.size() - imageOffset) return false;
      // Records and images grow in step, since Create is given both by the same index. An image of
      // size 0 still takes its place as an empty entry.
      images.emplace_back(file.begin() + imageOffset, file.begin() + imageOffset + imageSize);
      records.push_back(std::move(rec));
    }
    return true;
  };
  if (!readRecords(partyOffset, partyCount, m_partyRecords, m_partyImages) ||
      !readRecords(otherOffset, otherCount, m_otherRecords, m_otherImages)) {
    Clear();
    return false;
  }
  if (varCount != 0) {
    if (varCount > file.size() / 84) {
      Clear();
      return false;
    }
    vortan::ByteReader vars = r.sub(varOffset, size_t(varCount) * 84);
    if (!vars.ok() || vars.size() != size_t(varCount) * 84) {
      Clear();
      return false;
    }
    for (uint32_t i = 0; i < varCount; ++i) {
      CGameVariable v;
      if (!vortan::ReadGameVariable(vars, v)) {
        Clear();
        return false;
      }
      m_variables.push_back(v);
    }
  }
  // The header values are stored only when every block has been read, so a version of 0 means that
  // nothing is loaded.
  m_nVersion = code;
  m_nPartyGold = gold;
  m_nReputation = int32_t(reputation);
  for (const CGameVariable& v : m_variables)
    if (strncmp(v.m_name, "SPRITE_IS_DEADKAELOS", 32) == 0) {
      // Any non-zero value among the three sets the flag, and only the first variable of that name
      // is looked at.
      m_bDeadFlag = (v.m_dwValue != 0 || v.m_intValue != 0 || v.m_floatValue != 0.0) ? 1 : 0;
      break;
    }
  return true;
}

// Without `all`, records that have no name or carry bit 0x800 in their first word are left out.
// With it every record is listed, and one without a name appears under its resource name.
CStringList* CGameImport::ListPartyNames(bool all) const {
  std::vector<std::string> names;
  for (const std::vector<uint8_t>& rec : m_partyRecords) {
    std::string name = Text(rec, 192, 32);
    if (!all && (name.empty() || (U16(rec, 0) & 0x800) != 0)) continue;
    if (all && name.empty()) name = Text(rec, 12, 8);
    // An insertion sort by strcmp, so capitals come before small letters. The <= steps past equal
    // names, which keeps duplicates in file order.
    auto at = names.begin();
    while (at != names.end() && std::strcmp(at->c_str(), name.c_str()) <= 0) ++at;
    names.insert(at, name);
  }
  if (names.empty()) return nullptr;
  auto* list = new CStringList(10);
  for (const std::string& n : names) list->AddTail(CString(n.c_str()));
  return list;
}

// Builds a live creature from its image, then adds what the record holds beside it: resource name,
// display name and quick buttons. The result is the creature's registry ID or -1; whoever takes
// the ID must keep the creature or remove and delete it.
int32_t CGameImport::Create(const std::vector<uint8_t>& rec, const std::vector<uint8_t>& image) {
  if (image.empty()) return -1;
  const std::string resource = Text(rec, 12, 8);
  auto* c = new (std::nothrow) CGameSprite(image.data(), uint32_t(image.size()), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1,
                                          -1, 0, true, resource.c_str());
  if (c == nullptr) return -1;
  // Without an ID no caller could reach the creature, so it has to be deleted here.
  if (c->m_id == -1) {
    delete c;
    return -1;
  }
  c->SetResRef(CResRef(resource.c_str()));
  const std::string name = Text(rec, 192, 32);
  if (!name.empty()) {
    c->m_sName = CString(name.c_str());
    c->m_bNameLooked = true;
  }
  // Each button takes one value from each of two parallel 16-bit arrays: button 2 reads offsets
  // 144 and 152.
  for (int i = 0; i < 4; ++i) c->BuildItemButton(U16(rec, 140 + 2 * i), U16(rec, 148 + 2 * i), c->m_quickWeapons[i]);
  for (int i = 0; i < 3; ++i) {
    uint8_t field[8];
    // The three spell names lie at 156, 164 and 172, directly before the item arrays at 180 and
    // 186.
    std::memcpy(field, rec.data() + 156 + 8 * i, 8);
    c->BuildSpellButton(CResRef(field), c->m_quickSpells[i]);
    c->BuildItemButton(U16(rec, 180 + 2 * i), U16(rec, 186 + 2 * i), c->m_quickItems[i]);
  }
  // Effects of timing mode 9 (permanent after death) stay; the others go.
  CEffectList& timed = c->TimedEffectList();
  for (POSITION p = timed.GetHeadPosition(); p != nullptr;) {
    // The position is saved and p moved on first, because RemoveAt invalidates the current node.
    POSITION here = p;
    auto* e = static_cast<CActiveEffect*>(timed.GetNext(p));
    if (e->m_timing == 9) continue;
    timed.RemoveAt(here);
    delete e;
  }
  return c->m_id;
}

int32_t CGameImport::CreatePartyMember(int32_t i) {
  if (i < 0 || size_t(i) >= m_partyRecords.size()) return -1;
  return Create(m_partyRecords[size_t(i)], m_partyImages[size_t(i)]);
}

int32_t CGameImport::CreateNonPartyCreature(int32_t i) {
  if (i < 0 || size_t(i) >= m_otherRecords.size()) return -1;
  return Create(m_otherRecords[size_t(i)], m_otherImages[size_t(i)]);
}

// The comparison is exact, case included, and the first match wins, so a second member of the same
// name can only be built by index.
int32_t CGameImport::CreatePartyMemberByName(const CString& name) {
  for (size_t i = 0; i < m_partyRecords.size(); ++i)
    if (Text(m_partyRecords[i], 192, 32) == name.GetString()) return CreatePartyMember(int32_t(i));
  return -1;
}

int32_t CGameImport::JoinPartyMember(CMerGame& game, int32_t index) {
  CGameSprite* c = vortan::ResolveCreature(CreatePartyMember(index));
  if (c == nullptr) return -1;
  c->m_bInPartyFlag = 1;
  if (!game.AddCharacterToParty(c->m_id, -1)) {
    vortan::LogError("Party import: a character cannot join the party");
    // The creature leaves the registry before it is deleted, or its ID would lead to freed memory.
    if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
    return -1;
  }
  return c->m_id;
}

void CGameImport::ApplyPartyTotals(CMerGame& game) const {
  game.AddPartyGold(int32_t(m_nPartyGold));
  // Integer division drops the remainder: a stored 125 is set as 12.
  game.SetReputation(m_nReputation / 10, 1);
  if (game.m_bCampaignSet != 0 && !game.m_activeCampaignName.empty())
    game.SetGlobalVariable((game.m_activeCampaignName + "_fromimport").c_str(), 1);
}

// Copies the variables whose names stand in column 0 of VARIMPRT. When asked, it then builds each
// kept creature in turn to learn whether it died.
void CGameImport::ImportVariables(CMerGame& game, bool applyDeaths) {
  C2DATable table;
  vortan::Load2DA(table, CResRef("VARIMPRT"));
  const int32_t rows = table.m_nSizeY;
  int32_t imported = 0;
  for (const CGameVariable& prev : m_variables) {
    // The table's row count limits the imports: with 3 rows the walk ends after the third match,
    // and with none it ends at once.
    if (imported >= rows) break;
    for (int32_t row = 0; row < rows; ++row) {
      const CString& cell = table.GetAt(CPoint(0, row));
      // strncmp alone would accept a longer cell whose first 32 characters equal a full-length
      // name; the length test rules that out.
      if (strncmp(prev.m_name, cell.GetString(), 32) != 0 || std::strlen(cell.GetString()) > 32) continue;
      CGameVariable v;
      std::memcpy(v.m_name, prev.m_name, 32);
      v.m_dwValue = prev.m_dwValue;
      v.m_intValue = prev.m_intValue;
      v.m_floatValue = prev.m_floatValue;
      game.m_variables.SetVariable(v);
      ++imported;
      break;
    }
  }
  if (!applyDeaths) return;
  for (size_t i = 0; i < m_otherRecords.size(); ++i) {
    const int32_t id = CreateNonPartyCreature(int32_t(i));
    // The creature exists only for this pass: it is built in full to read its flags and script
    // name, then removed and deleted at the end.
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    // The creature file's flag 0x8000 records the death.
    const bool dead = (c->m_baseStats.U32(CCreatureFileHeader::kFlags) & 0x8000) != 0;
    if (dead) {
      // The death is kept in the game's record of removed creatures, under
      // the creature's script name.
      CGameVariable v;
      v.SetName(std::string_view(reinterpret_cast<const char*>(c->m_scriptName),
                                 strnlen(reinterpret_cast<const char*>(c->m_scriptName), 32)));
      v.m_intValue = 1;
      if (!v.IsFree()) game.m_removedCreatures.SetVariable(v);
    }
    if (CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete c;
  }
}
