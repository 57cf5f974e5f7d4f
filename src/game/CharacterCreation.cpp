// Character creation support: biographies and names, palette sizes, the portrait, sound-set and AI script lists.
#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "game/CharacterTableSeam.h"

namespace {

constexpr uint32_t kFirstBioStrref = 0xF0000D;
constexpr uint32_t kDefaultBio1 = 0xF003B0;
constexpr uint32_t kDefaultBio2 = 0xF00353;
constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;
constexpr int32_t kWavType = 4;
constexpr int32_t kScriptType = 1017;
constexpr size_t kMaxPortraits = 32767;

// Width and height of a BMP file from its header; false when it is none.
bool BitmapSize(const std::string& path, int32_t& w, int32_t& h) {
  std::ifstream in(path, std::ios::binary);
  uint8_t b[26] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b) || b[0] != 'B' || b[1] != 'M') return false;
  auto i32 = [&](size_t o) { return int32_t(uint32_t(b[o]) | (uint32_t(b[o + 1]) << 8) | (uint32_t(b[o + 2]) << 16) | (uint32_t(b[o + 3]) << 24)); };
  w = i32(18);
  h = i32(22);
  if (h < 0 && h != INT32_MIN) h = -h;
  return true;
}

CGameSprite* SlotCreature(const CMerGame& game, uint8_t slot) {
  if (slot < CMerGame::kPartySlots) {
    if (CGameSprite* c = vortan::ResolveCreature(game.GetCharacterSlotId(slot))) return c;
    // In a session an empty place may be another player's, whose character
    // is being made on that player's machine: its name and biography are
    // not for the character this machine is making.
    const vortan::GameServices s = vortan::CurrentGameServices();
    if (vortan::SessionActive(s) && s.session != nullptr &&
        game.m_sessionSettings.GetCharacterSlotOwner(slot) != s.session->m_nLocalPlayerId)
      return nullptr;
  }
  if (game.m_bCharGenActive != 0) return vortan::ResolveCreature(game.m_nCharGenCreature);
  return nullptr;
}

}  // namespace

void CMerGame::SetBiography(uint8_t slot, const CString& text, bool received) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // A client asks the host and changes its copy when the host's answer
  // comes back; the host announces the change and makes it.
  const bool applying = received || (s.handler != nullptr && s.handler->m_bApplyingBiography != 0);
  if (vortan::SessionClient(s) && !applying) {
    if (s.handler != nullptr) s.handler->RequestBiography(slot, text.GetString());
    return;
  }
  if (vortan::SessionHost(s) && s.handler != nullptr) s.handler->SendBiography(slot, text.GetString());
  const CString bio1 = GetStrrefText(kDefaultBio1);
  const CString bio2 = GetStrrefText(kDefaultBio2);
  CGameSprite* c = SlotCreature(*this, slot);
  if (c == nullptr) return;
  CTalkTable* talk = vortan::ApplicationTalkTable();
  const uint32_t current = c->m_baseStats.U32(kBiographyField);
  CString old;
  if (talk != nullptr && talk->GetOverrideString(current, old)) talk->RemoveOverrideString(current);
  if (text == bio1) {
    c->m_baseStats.SetU32(kBiographyField, kDefaultBio1);
  } else if (text == bio2) {
    c->m_baseStats.SetU32(kBiographyField, kDefaultBio2);
  } else {
    const uint32_t strref = kFirstBioStrref + std::min<uint32_t>(slot, 5);
    c->m_baseStats.SetU32(kBiographyField, strref);
    if (talk != nullptr) talk->SetOverrideString(strref, text);
  }
  // Another player's change reaches an open character record: its table
  // entry is rebuilt and the menus refresh from it.
  if (vortan::SessionActive(s) && vortan::GetAppHost().ActiveScreenKind() == vortan::ScreenKind::Character) {
    vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
    vortan::detail::RunLuaStatement("updateAttrTable()", "=updateAttrTable");
  }
}

void CMerGame::SetCharacterName(uint8_t slot, const CString& name, bool received) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const std::string text(name.GetString(),
                         size_t(std::min<int32_t>(name.GetLength(), int32_t(CNetMessageHandler::kCharacterNameMax))));
  const bool applying = received || (s.handler != nullptr && s.handler->m_bApplyingCharacterName != 0);
  // A client only asks: its copy changes when the host's announcement
  // comes back. The host announces first, then renames.
  if (vortan::SessionClient(s) && !applying) {
    if (s.handler != nullptr) s.handler->RequestCharacterName(slot, text);
    return;
  }
  if (vortan::SessionHost(s) && s.handler != nullptr) s.handler->SendCharacterName(slot, text);
  CGameSprite* c = SlotCreature(*this, slot);
  if (c == nullptr) return;
  c->m_sName = CString(text.c_str());
  c->m_bNameLooked = true;
}

int32_t CMerGame::GetPaletteSize(int32_t kind) {
  switch (kind) {
    case 1:
    case 2: return 126;
    case 3: return 52;
    case 6: return 33;
    default: return -1;
  }
}

CStringList* CMerGame::GetPortraitList() const {
  dimmCreateDirectories("home:/portraits");
  const std::string folder = dimmResolvedPath("home:/portraits");
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (names.size() >= kMaxPortraits) break;
      const std::string file = e->d_name;
      const size_t dot = file.find('.');
      if (dot == std::string::npos) continue;
      std::string ext = file.substr(file.rfind('.') + 1);
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      if (ext != "bmp") continue;
      const std::string name = file.substr(0, dot);
      if (name.size() < 2 || name.size() > 8) continue;
      int32_t w = 0, h = 0;
      const std::string path = folder + "/" + file;
      if (e->d_type == DT_DIR || !BitmapSize(path, w, h)) continue;
      if (w < 1 || w > 1024 || h < 1 || h > 1024) continue;
      names.push_back(name);
    }
    closedir(d);
  }
  // The screen adds the size letter itself: each portrait once, without it.
  std::vector<std::string> bases;
  for (const std::string& n : names) bases.push_back(n.substr(0, n.size() - 1));
  std::sort(bases.begin(), bases.end());
  bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
  auto* list = new CStringList(10);
  for (const std::string& b : bases) list->AddTail(CString(b.c_str()));
  return list;
}

CStringList* CMerGame::GetSoundSetList() const {
  std::vector<std::string> sets;
  dimmForEachResource(kWavType, [&](CResource* r) {
    const CResourceFolder f = dimmGetSearchFolder(r->m_folderIndex);
    if (std::string(f.path.GetString()).find("/sounds") == std::string::npos) return;
    std::string name = r->m_name;
    if (name.size() < 2) return;
    name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    // A set that an add-on of the catalogue brings is offered only while
    // that add-on is switched on.
    if (vortan::GetAppHost().HasAddOn(name.c_str()) && !vortan::GetAppHost().IsAddOnEnabled(name.c_str()))
      return;
    sets.push_back(name);
  });
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  auto* list = new CStringList(10);
  for (const std::string& s : sets) list->AddTail(CString(s.c_str()));
  return list;
}

CStringList* CMerGame::GetCharacterScripts() const {
  auto* list = new CStringList(10);
  dimmForEachResource(kScriptType, [&](CResource* r) { list->AddTail(CString(r->m_name)); });
  return list;
}
