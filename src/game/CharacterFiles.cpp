// Character files: exporting a party member as a "CHR " file with its biography, importing one, listing them.
#include <cstring>
#include <new>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/GameMessages_local.h"
#include "game/MerGame.h"

namespace {

// An export writes up to two resources under one name: the character under this type and the
// biography text under kBioType. An import finds both again by that name. Export and import spell
// out the same header offsets separately, so an offset changed in one must change in the other.
constexpr int32_t kChrType = 1018;
constexpr int32_t kBioType = 1022;
constexpr int32_t kBmpType = 1;
// The last header field, the third quick item's index, sits at 0x5E + 2 * 2 = 0x62 and takes two
// bytes, so the header ends exactly at 100.
constexpr uint32_t kHeaderSize = 100;
constexpr const char* kFolder = "home:/characters";
// One strref per party slot 0..5, that is 0xF0000D to 0xF00012.
constexpr uint32_t kFirstBioStrref = 0xF0000D;
constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;

// Only 1 turns the touch interface on; the initial -1 reads the same as 0.
int32_t g_touchOverride = -1;

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a signed
// int after 24 bits.
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A name the player typed forms the file's path: one plain component only.
bool IsPlainFileName(const CString& name) {
  const char* s = name.GetString();
  if (name.IsEmpty() || std::strcmp(s, ".") == 0 || std::strcmp(s, "..") == 0) return false;
  // The cast keeps bytes from 0x80 up out of the control-character test; as signed chars they
  // would be negative and refused.
  for (const char* p = s; *p != 0; ++p)
    if (*p == '/' || *p == '\\' || *p == ':' || static_cast<unsigned char>(*p) < 0x20) return false;
  return dimmIsSafeResourceName(s);
}

// The field is eight bytes with no terminator promised, so it is copied as a block and not read as
// a C string.
CResRef SpellName(const uint8_t* p) {
  uint8_t field[8];
  std::memcpy(field, p, 8);
  return CResRef(field);
}

bool ExceedsMpCap(CGameSprite& c) {
  // The sum is 64 bits wide so that adding the second class's experience cannot wrap. A total
  // equal to the cap does not exceed it.
  uint64_t xp = c.m_baseStats.U32(CCreatureFileHeader::kXP);
  uint8_t first = 0, second = 0;
  c.GetObjectSpec().GetClassPair(first, second);
  if (first != 0 && second != 0 && first != second)
    xp += c.GetLiveStats().GetClassExperience(c.GetObjectSpec().m_Class, c.GetFormerClass(), first, second);
  return xp > vortan::GetStartExperience().mpXpCap;
}

}  // namespace

bool CMerGame::IsTouchUI() { return g_touchOverride == 1; }
void CMerGame::SetTouchUIForTest(int32_t on) { g_touchOverride = on; }

void CMerGame::ExportCharacter(int32_t id, const CString& name, bool share) {
  (void)share;  // the platform's share operation does nothing here
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) return;
  if (!IsPlainFileName(name)) {
    vortan::LogWarn("Export character: refused the file name \"%s\"", name.GetString());
    return;
  }
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  // Marshal hands over an array that this method must free. A null image returns before the
  // deletions below, so an earlier export of that name stays.
  c->Marshal(image, size, facing, false);
  if (image == nullptr) return;
  // Zero-filled, so a short name is padded with zeros. An image of 1000 bytes gives a file of
  // 1100.
  std::vector<uint8_t> file(size_t(kHeaderSize) + size, 0);
  std::memcpy(file.data(), "CHR ", 4);
  std::memcpy(file.data() + 4, (m_bExpansion != 0 || ExceedsMpCap(*c)) ? "V2.1" : "V2.0", 4);
  const CString& display = c->GetNameText();
  // A name of 32 bytes or more fills the field without a terminator, which is why the import reads
  // it with a bounded length.
  std::memcpy(file.data() + 8, display.GetString(), std::min<size_t>(32, size_t(display.GetLength())));
  Put32(file.data() + 0x28, kHeaderSize);
  Put32(file.data() + 0x2C, size);
  for (int i = 0; i < 4; ++i) {
    Put16(file.data() + 0x30 + 2 * i, c->m_quickWeapons[i].m_slot);
    Put16(file.data() + 0x38 + 2 * i, c->m_quickWeapons[i].m_index);
  }
  for (int i = 0; i < 3; ++i) {
    std::memcpy(file.data() + 0x40 + 8 * i, c->m_quickSpells[i].m_resource.GetResRef(), 8);
    Put16(file.data() + 0x58 + 2 * i, c->m_quickItems[i].m_slot);
    Put16(file.data() + 0x5E + 2 * i, c->m_quickItems[i].m_index);
  }
  std::memcpy(file.data() + kHeaderSize, image, size);
  delete[] image;
  const char* n = name.GetString();
  // Both old files go first: a character without a biography writes no second file, and the old
  // text would otherwise be imported with the new character.
  dimmDeleteResourceFile(kFolder, n, kChrType);
  dimmDeleteResourceFile(kFolder, n, kBioType);
  dimmWriteResourceFile(kFolder, n, kChrType, file.data(), uint32_t(file.size()));
  const CString bio = GetStrrefText(c->m_baseStats.U32(kBiographyField));
  if (!bio.IsEmpty()) dimmWriteResourceFile(kFolder, n, kBioType, bio.GetString(), uint32_t(bio.GetLength()));
  if (IsTouchUI()) {
    const std::string folder = dimmResolvedPath(kFolder);
    const char* ext = vortan::EngineMode() == 0 ? "vn1character" : vortan::EngineMode() == 2 ? "kmrcharacter" : "vn2character";
    const std::string pattern = std::string(n) + ".*";
    vortan::detail::ShareZippedCopy(folder, folder + "/" + n + "." + ext, pattern.c_str());
  }
}

void vortan::detail::ShareZippedCopy(const std::string& folder, const std::string& zip, const char* pattern) {
  dimmZipFolder(folder.c_str(), zip.c_str(), "", pattern);
  // The platform's share sheet would be offered the file here; the desktop
  // has none.
}

// Returns the new creature's ID, or 0 on failure. The version code is stored before the size
// checks, so a caller can receive it even when 0 comes back.
int32_t CMerGame::ImportCharacter(const CString& name, uint8_t* versionCode, uint8_t partySlot) {
  if (!IsPlainFileName(name)) return 0;
  CResourceHolder<kChrType> holder;
  holder.SetResRef(CResRef(name.GetString()));
  const uint8_t* data = holder.GetData();
  const uint32_t size = holder.GetDataSize();
  // The least size is 110 bytes, so every header read below stays inside the data.
  if (data == nullptr || size < kHeaderSize + 10) return 0;
  const uint32_t d = size - kHeaderSize;
  // Packs the two version digits into one byte: for "V2.1", (50 + 13) * 16 + 49 = 1057, whose low
  // byte is 0x21.
  if (versionCode != nullptr) *versionCode = uint8_t((data[5] + 13) * 16 + data[7]);
  // The stored image size must match the file exactly; a truncated or extended file is refused.
  if (d != Get32(data + 0x2C) || Get32(data + 0x28) != kHeaderSize) return 0;
  auto* c = new (std::nothrow) CGameSprite(data + kHeaderSize, d, 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true,
                                          name.GetString());
  if (c == nullptr) return 0;
  // An ID of -1 after construction counts as failure, and the sprite is still owned here.
  if (c->m_id == -1) {
    delete c;
    return 0;
  }
  c->SetResRef(CResRef(name.GetString()));
  c->m_sName = CString(reinterpret_cast<const char*>(data + 8), int(strnlen(reinterpret_cast<const char*>(data + 8), 32)));
  c->m_bNameLooked = true;
  for (int i = 0; i < 4; ++i) c->BuildItemButton(Get16(data + 0x30 + 2 * i), Get16(data + 0x38 + 2 * i), c->m_quickWeapons[i]);
  for (int i = 0; i < 3; ++i) {
    c->BuildSpellButton(SpellName(data + 0x40 + 8 * i), c->m_quickSpells[i]);
    c->BuildItemButton(Get16(data + 0x58 + 2 * i), Get16(data + 0x5E + 2 * i), c->m_quickItems[i]);
  }
  CResource* bio = dimmFindResource(CResRef(name.GetString()), kBioType, false);
  const uint32_t current = c->m_baseStats.U32(kBiographyField);
  if (bio != nullptr && bio->GetData() != nullptr && m_bArenaCampaign == 0 && partySlot < 6) {
    const CString text(reinterpret_cast<const char*>(bio->GetData()), int(bio->m_size));
    // Slot 2, for example, gets its text under 0xF0000F, and the creature's biography field is
    // pointed there.
    if (CTalkTable* t = vortan::ApplicationTalkTable()) t->SetOverrideString(kFirstBioStrref + partySlot, text);
    c->m_baseStats.SetU32(kBiographyField, kFirstBioStrref + partySlot);
  } else if (current >= kFirstBioStrref && current <= kFirstBioStrref + 5) {
    // A strref from the slot range names a text of the game that exported the character; here it
    // could show another member's biography, so it is cleared. Other strrefs stay.
    c->m_baseStats.SetU32(kBiographyField, 0xFFFFFFFF);
  }
  const CString large = c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge);
  const int len = large.GetLength();
  if (len > 0 && (large.GetString()[len - 1] == 'L' || large.GetString()[len - 1] == 'l') &&
      dimmFindResource(CResRef(large.GetString()), kBmpType, false) == nullptr) {
    std::string medium(large.GetString());
    // A missing "ANNAL" is replaced by "ANNAM", but only if that picture exists; otherwise the
    // field keeps its name.
    medium.back() = 'M';
    if (dimmFindResource(CResRef(medium.c_str()), kBmpType, false) != nullptr) {
      uint8_t field[8] = {};
      std::memcpy(field, medium.data(), std::min<size_t>(8, medium.size()));
      for (int i = 0; i < 8; ++i) c->m_baseStats.SetU8(CCreatureFileHeader::kPortraitLarge + i, field[i]);
    }
  }
  return c->m_id;
}

CStringList* CMerGame::GetExportedCharacters() const {
  // The caller receives the list and must delete it.
  auto* list = new CStringList(10);
  const C2DATable* campaigns = GetCampaignTable();
  const bool filter = campaigns != nullptr && campaigns->m_nSizeY > 0;
  const bool campaignSet = m_bCampaignSet != 0;
  dimmForEachResource(kChrType, [&](CResource* r) {
    const char* n = r->m_name;
    if (n == nullptr || *n == 0) return;
    // With a campaign set, names starting with '0' are hidden; without one, those starting with
    // '1'. Names with another first character are listed either way, and without campaign rows
    // nothing is hidden.
    if (filter && ((campaignSet && n[0] == '0') || (!campaignSet && n[0] == '1'))) return;
    list->AddTail(CString(n));
  });
  return list;
}

bool CMerGame::CanImportFromSavedGame() const {
  return m_bExpansion == 1 || m_bArenaCampaign == 1 || !m_activeCampaignName.empty() || vortan::EngineMode() == 1 ||
         vortan::EngineMode() == 2;
}
