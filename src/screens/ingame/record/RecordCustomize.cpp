// The record screen's customisation panels: portrait, colours, voice, AI script with the smart-script options, biography and the export to a character file.
#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/Sound.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/CharacterTableSeam.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "net/NetMessageSetVariable.h"
#include "net/NetMessages.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/record/ScreenCharacter.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

namespace {

// The rules of the game the screen shows.
const CGameRules* GameRules() {
  // Null while no game exists, so callers test the result before they look anything up.
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  return game != nullptr ? &game->m_rules : nullptr;
}

constexpr int16_t kCustomScriptSlot = 4;
constexpr int32_t kWavType = 4;
constexpr int32_t kAppearanceStep = 1;
constexpr int32_t kBiographyEntry = 74;
constexpr uint32_t kStrOverwriteQuestion = 0xF0039B;
// Offset in the creature's base stats of the string reference that the biography button reads.
// SoundDone leaves the sound entry kBiographyEntry alone for the same reason, since the biography
// is kept among the voice entries.
constexpr size_t kBiographyField = 0x1CC;

// Each option's LOCALS variable and the value that means "on".
struct SmartOption {
  const char* variable;
  int32_t on;
  bool flag;  // a disable flag: on is 0 and off 1
};
// Indexed by the option number, with 0 unused, which is why the loops over the options start at 1.
// kTempSmartScriptFlags must not exceed these 12 entries. Several options can share one variable:
// 2 and 3 are values 1 and 2 of WQAI_ATTACK_MODE, and 8 to 11 are values 1 to 4 of
// WQAI_SKILL_MODE.
constexpr SmartOption kSmartOptions[12] = {
    {nullptr, 0, false},
    {"WQAI_DISABLE_ATTACK", 0, true},   {"WQAI_ATTACK_MODE", 1, false},      {"WQAI_ATTACK_MODE", 2, false},
    {"WQAI_DISABLE_ITEMS", 0, true},    {"WQAI_DISABLE_SPECIAL", 0, true},   {"WQAI_DISABLE_OFFENSIVE", 0, true},
    {"WQAI_DISABLE_DEFENSIVE", 0, true}, {"WQAI_SKILL_MODE", 1, false},      {"WQAI_SKILL_MODE", 2, false},
    {"WQAI_SKILL_MODE", 3, false},      {"WQAI_SKILL_MODE", 4, false},
};

std::string Upper(std::string s) {
  // The cast matters for letters above 127: toupper on a negative char is undefined.
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// The variable's record in the creature's LOCALS, made with 0 (and the
// other machines told) when missing.
CGameVariable& LocalVariable(CGameSprite& c, const char* name) {
  // A creature without local variables gets its table here, so even reading an option can change
  // the creature.
  if (c.m_pLocalVariables == nullptr) c.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  if (CGameVariable* v = c.m_pLocalVariables->FindVariable(name)) return *v;
  CGameVariable fresh;
  std::snprintf(fresh.m_name, sizeof fresh.m_name, "%s", name);
  c.m_pLocalVariables->SetVariable(fresh);
  c.PostMessage(std::make_unique<CNetMessageSetVariable>("LOCALS", name, 0, 0, c.m_id, c.m_id));
  // Looked up again because fresh is a local copy; the caller needs the table's own record to
  // write through.
  return *c.m_pLocalVariables->FindVariable(name);
}

// The text the menus' translation function gives for a key.
std::string Translate(const char* key) {
  // The key itself is the fallback: it comes back when there is no Lua state, when "t" is not a
  // function, when the call fails or when the result is not a string.
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return key;
  const int top = lua_gettop(L);
  lua_getglobal(L, "t");
  std::string out = key;
  if (lua_isfunction(L, -1)) {
    lua_pushstring(L, key);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_isstring(L, -1)) out = lua_tostring(L, -1);
  }
  // Drops whatever the branches above left on the stack, be it a result, an error message or a
  // value that is not a function.
  lua_settop(L, top);
  return out;
}

void SetStringList(const char* name, const std::vector<std::string>& items) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_newtable(L);
  // Lua lists count from 1, so items[0] lands at index 1. The menu's index variables follow the
  // same count, while the C++ selections count from 0.
  for (size_t i = 0; i < items.size(); ++i) {
    lua_pushstring(L, items[i].c_str());
    lua_rawseti(L, -2, int(i + 1));
  }
  lua_setglobal(L, name);
}

std::vector<std::string> ListOf(CStringList* list) {
  std::vector<std::string> out;
  // Takes ownership of the list, which is freed on return; a caller must not pass a list that
  // something else still owns. A null list gives an empty vector.
  std::unique_ptr<CStringList> owned(list);
  if (!owned) return out;
  for (POSITION pos = owned->GetHeadPosition(); pos != nullptr;) out.push_back(owned->GetNext(pos).GetString());
  return out;
}

// May be null, so each use tests it first.
CSoundMixer* Mixer() { return vortan::ProcessSoundMixer(); }

// An empty slot and a script without a name both read as "NONE". The upper case lets
// BuildScriptList compare the result with its own upper-cased names.
std::string ScriptNameOf(const CGameSprite& c) {
  const int slot = CGameSprite::ScriptSlotOfLevel(kCustomScriptSlot);
  const CScript* s = slot >= 0 ? c.m_scripts[slot] : nullptr;
  std::string name = s != nullptr ? std::string(s->m_cResRef.ToString().GetString()) : std::string();
  return name.empty() ? std::string("NONE") : Upper(name);
}

void SetCustomScript(CGameSprite& c, const std::string& name) {
  c.SetScript(kCustomScriptSlot, new CScript(CResRef(name.c_str()), false));
}

// The preview's letter after x: a..w and round again.
char NextLetter(char x) { return char(((x - 96) % 23) + 97); }

// The default voice's entries for the preview letters a..m; -1 for none.
int32_t DefaultVoiceEntry(const CGameRules& rules, char letter) {
  // Each element is the first entry number of a group of sounds. The letters f to h and i to k
  // step through three entries of one group, so 'g' gives first[21] + 1.
  const int32_t* first = rules.m_speechFirst;
  switch (letter) {
    case 'a': return first[10];
    case 'b': return first[7];
    case 'c': return first[8];
    case 'd': return first[9];
    case 'e': return first[14];
    case 'f': case 'g': case 'h': return first[21] + (letter - 'f');
    case 'i': case 'j': case 'k': return first[22] + (letter - 'i');
    case 'l': return first[12];
    case 'm': return first[13];
    default: return -1;
  }
}

std::unique_ptr<CSound>& PreviewSound() {
  // Kept outside the screen object so that a preview outlives the call that started it. Storing a
  // new sound destroys the previous one, so there is one preview at a time.
  static std::unique_ptr<CSound> sound;
  return sound;
}

}  // namespace

// Turns what the player typed into a usable file name: blanks at both ends go, at most 8
// characters stay, and characters that file names can't hold become underscores. "  Jo:hn Smith"
// becomes "Jo_hn Sm". Blank input gives an empty string, which ExportDone takes as nothing to
// export.
std::string vortan::record::SanitizeExportName(const std::string& typed) {
  size_t b = 0, e = typed.size();
  while (b < e && (typed[b] == ' ' || typed[b] == '\t')) ++b;
  while (e > b && (typed[e - 1] == ' ' || typed[e - 1] == '\t')) --e;
  std::string name = typed.substr(b, std::min<size_t>(e - b, 8));
  for (char& ch : name)
    if (std::string_view(".?:<>|*/\\\"").find(ch) != std::string_view::npos) ch = '_';
  const std::string lower = Upper(name);
  // Windows reserves these device names in upper or lower case, so "con" becomes "con_". The test
  // comes after the cut and the replacements because it must see the final name.
  if (lower == "AUX" || lower == "CON" || lower == "PRN") name += "_";
  return name;
}

// ---- the customisation panel ----

void CScreenCharacter::OnCustomizeButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  // The pending portraits start out equal to the saved ones, so CustomizeDone writes back the same
  // portraits when the player picks no other.
  m_savedPortraitLarge = m_pendingPortraitLarge = CResRef(c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge));
  m_savedPortraitSmall = m_pendingPortraitSmall = CResRef(c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall));
  m_savedSoundSet = c->m_soundSetPrefix;
  for (int i = 0; i < 7; ++i) m_savedColors[i] = c->m_baseStats.U8(CCreatureFileHeader::kColors + size_t(i));
  // Also records the current script in m_savedScript, which CustomizeCancel puts back.
  LoadSmartScriptOptions();
  PushMenuByName("CHARACTER_CUSTOMIZE");
}

void CScreenCharacter::LoadSmartScriptOptions() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  m_savedScript = ScriptNameOf(*c);
  for (int32_t o = 1; o < kTempSmartScriptFlags; ++o) {
    const SmartOption& opt = kSmartOptions[o];
    // A variable that is missing is made with 0, so a disable flag the creature never had reads as
    // on (0 == 0), while the attack and skill modes read as off.
    m_tempSmartScriptFlags[o] = LocalVariable(*c, opt.variable).m_intValue == opt.on ? 1 : 0;
  }
}

void CScreenCharacter::ApplySmartScriptOption(int32_t option) {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr || option < 1 || option >= kTempSmartScriptFlags) return;
  const SmartOption& opt = kSmartOptions[option];
  CGameVariable& v = LocalVariable(*c, opt.variable);
  const bool on = m_tempSmartScriptFlags[option] != 0;
  int32_t value = v.m_intValue;
  // A disable flag is written both ways. A mode option writes its value when on, and when off
  // clears the variable only if it still holds that option's own value. Going from attack mode 1
  // to 2, option 2 turns 1 into 0 and option 3 then writes 2; going back, option 2 writes 1 and
  // option 3 leaves it, since 1 is not 2. If two options of one mode are on, the higher number
  // wins.
  if (opt.flag) value = on ? 0 : 1;
  else if (on) value = opt.on;
  else if (value == opt.on) value = 0;
  v.m_intValue = value;
  // The local record is already changed; the message carries the same value to the other machines.
  c->PostMessage(std::make_unique<CNetMessageSetVariable>("LOCALS", opt.variable, value, 0, c->m_id, c->m_id));
}

void CScreenCharacter::CustomizeDone() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  // The field constants count from the start of the file image, but m_bytes begins at
  // kImageOffset, so the difference is the index into the array.
  m_pendingPortraitLarge.CopyTo(&c->m_baseStats.m_bytes[CCreatureFileHeader::kPortraitLarge - CCreatureFileHeader::kImageOffset]);
  m_pendingPortraitSmall.CopyTo(&c->m_baseStats.m_bytes[CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset]);
  for (int32_t o = 1; o < kTempSmartScriptFlags; ++o) ApplySmartScriptOption(o);
  // An empty pending name leaves the creature's script as it is.
  if (!m_pendingScript.empty()) SetCustomScript(*c, m_pendingScript);
  UpdateAttrTable();
  // The other players' copies of the member follow.
  const vortan::GameServices& services = vortan::CurrentGameServices();
  // Sent last, after the portraits, options and script are in place, so the copy carries the new
  // values. Without a session, a handler or a selected slot there is nobody or nothing to send.
  if (const int16_t slot = GetSelectedPartySlot(); vortan::SessionActive(services) && services.handler != nullptr && slot >= 0)
    services.handler->SendPartyCharacters(false, slot, false);
}

void CScreenCharacter::RestorePortraits(CGameSprite& c) {
  // The pending portraits are reset along with the creature's, so a later CustomizeDone can't
  // bring back the rejected choice.
  m_pendingPortraitLarge = m_savedPortraitLarge;
  m_pendingPortraitSmall = m_savedPortraitSmall;
  m_savedPortraitLarge.CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitLarge - CCreatureFileHeader::kImageOffset]);
  m_savedPortraitSmall.CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset]);
}

void CScreenCharacter::CustomizeCancel() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  RestorePortraits(*c);
  c->m_soundSetPrefix = m_savedSoundSet;
  // Colours live in three places: the base stats, the sprite's own array and the animation's
  // ranges. All three must agree, or the figure on screen differs from the stored colours.
  for (int i = 0; i < 7; ++i) {
    c->m_baseStats.SetU8(CCreatureFileHeader::kColors + size_t(i), m_savedColors[i]);
    c->m_colors[i] = m_savedColors[i];
  }
  if (c->m_pAnimation != nullptr)
    for (uint8_t i = 0; i < 7; ++i) c->m_pAnimation->SetColorRange(i, m_savedColors[i]);
  SetCustomScript(*c, m_savedScript);
  // Comes after the restores so that the exported table holds the old values again.
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
}

void CScreenCharacter::OnAppearanceButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  m_bLeavingForChargen = 1;
  if (CScreenCreateChar* create = vortan::GetScreenBaseLinks().createChar)
    create->StartChargenStep(c->m_id, kAppearanceStep);
  PopMenuByName("CHARACTER_CUSTOMIZE");
}

void CScreenCharacter::OnHairSkinButtonClick() {
  if (ShownCharacter() != nullptr) PushMenuByName("CHARACTER_COLOR");
}

void CScreenCharacter::OnCusomizeBiographyButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  // The edit text is filled before the menu is pushed, so the panel opens with the member's
  // present biography.
  vortan::world::SetGlobalString("recBioEdit", GetStrrefText(c->m_baseStats.U32(kBiographyField)).GetString());
  PushMenuByName("CHARACTER_BIOGRAPHY");
}

// ---- the script panel ----

void CScreenCharacter::BuildScriptList() {
  // Fills m_scripts in the order the menu shows: the fixed entries, then scripts with a
  // description sorted by title, then those without one in the order the game listed them. An
  // entry's kind is 0 for none, 1 for the smart script, 2 for the blank script and 3 for a script
  // from the game's list. OnScriptItemSelect uses positions in this list, so it and the Lua list
  // must keep the same order.
  m_scripts.clear();
  const CGameRules* rules = GameRules();
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  bool noneOffered = false;
  std::vector<ScriptEntry> described, plain;
  for (const std::string& raw : ListOf(game != nullptr ? game->GetCharacterScripts() : nullptr)) {
    const std::string name = Upper(raw);
    // Not added as an ordinary script; finding it is what brings in the fixed entries below.
    if (name == "NONE") {
      noneOffered = true;
      continue;
    }
    CString title, description;
    if (rules != nullptr) rules->GetScriptDescription(CString(name.c_str()), title, description);
    ScriptEntry e{3, name, title.GetString(), description.GetString()};
    if (e.description.empty()) {
      plain.push_back(e);
      continue;
    }
    // Inserting before the first greater title keeps the list sorted at each step, and equal
    // titles stay in the order they came. The comparison is by character code, so capitals sort
    // before small letters.
    auto at = std::find_if(described.begin(), described.end(), [&](const ScriptEntry& d) { return d.title > e.title; });
    described.insert(at, e);
  }
  if (noneOffered) {
    m_scripts.push_back({0, "NONE", Translate("CHARACTER_SCRIPT_NONE"), ""});
    if (vortan::EngineMode() != 2) m_scripts.push_back({1, "", Translate("CHARACTER_SCRIPT_SMART_SCRIPT"), ""});
    m_scripts.push_back({2, "", Translate("CHARACTER_SCRIPT_BLANK_SCRIPT"), ""});
  }
  m_scripts.insert(m_scripts.end(), described.begin(), described.end());
  m_scripts.insert(m_scripts.end(), plain.begin(), plain.end());
  std::vector<std::string> shown;
  // Trailing blanks are trimmed for the list alone; the entry keeps its title as read, and the
  // length and order of both lists stay the same.
  for (const ScriptEntry& e : m_scripts) shown.push_back(e.kind == 3 ? TrimRight(e.title) : e.title);
  SetStringList("scriptList", shown);
  CGameSprite* c = ShownCharacter();
  // A script chosen earlier but not yet applied by CustomizeDone takes precedence over the one the
  // creature runs.
  const std::string current = !m_pendingScript.empty() ? m_pendingScript : c != nullptr ? ScriptNameOf(*c) : "";
  // Counted from 1 for the menu: the second line is marked unless an entry of kind 0 or 3 matches
  // the current name. A match at i = 4 gives 5.
  int32_t index = 2;
  for (size_t i = 0; i < m_scripts.size(); ++i)
    if (m_scripts[i].kind == 3 || m_scripts[i].kind == 0)
      if (m_scripts[i].name == current) index = int32_t(i + 1);
  vortan::world::SetGlobalNumber("scriptList_idx", index);
}

void CScreenCharacter::OnScriptButtonClick() {
  if (ShownCharacter() == nullptr) return;
  BuildScriptList();
  // Nothing is chosen until the player picks a line, so ScriptDone without a pick leaves the
  // pending script unchanged.
  m_nSelectedScript = -1;
  PushMenuByName("CHARACTER_SCRIPT");
}

void CScreenCharacter::OnScriptItemSelect(int32_t index) {
  if (ShownCharacter() == nullptr || index < 0) return;
  // The menus hand over a position in the list; one past it selects nothing.
  if (index >= int32_t(m_scripts.size())) return;
  // Counted from 0, unlike scriptList_idx. The choice is just remembered here; ScriptDone turns it
  // into a pending script.
  m_nSelectedScript = index;
  const ScriptEntry& e = m_scripts[size_t(index)];
  std::string text;
  switch (e.kind) {
    case 0: text = e.title; break;
    case 1: text = Translate("CHARACTER_SCRIPT_SMART_SCRIPT_DESCRIPTION"); break;
    case 2: break;
    default: text = e.title + "\n\n" + e.description; break;
  }
  vortan::world::SetGlobalString("scriptDescription", text);
}

void CScreenCharacter::ScriptDone() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr || m_nSelectedScript < 0 || m_nSelectedScript >= int32_t(m_scripts.size())) return;
  const ScriptEntry& e = m_scripts[size_t(m_nSelectedScript)];
  if (e.kind == 1) {
    CResRef party;
    // The smart script has no name of its own in the list; the rules name the one that suits this
    // creature. Without rules the name stays as the default CResRef gives it.
    if (const CGameRules* rules = GameRules()) rules->GetPartyAIScript(party, *c);
    m_pendingScript = Upper(party.ToString().GetString());
  } else {
    m_pendingScript = e.name;
  }
  // Must follow the copy into m_pendingScript, because e refers into this vector and is invalid
  // once it is cleared.
  m_scripts.clear();
  m_nSelectedScript = -1;
}

// ---- the sound panel ----

void CScreenCharacter::OnSoundsButtonClick() {
  if (ShownCharacter() == nullptr) return;
  // Music stays dimmed while voices are tried out; ReleaseSoundList undoes it.
  if (CSoundMixer* mixer = Mixer()) mixer->SetMusicDimmed(true);
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  m_soundSets = ListOf(game != nullptr ? game->GetSoundSetList() : nullptr);
  // Puts the default voice at position 0 and moves the game's sets up by one. PlayNextSound and
  // SoundDone rely on 0 meaning the default.
  m_soundSets.insert(m_soundSets.begin(), "DEFAULT");
  SetStringList("list_GUIREC_20_5", m_soundSets);
  vortan::world::SetGlobalNumber("list_GUIREC_20_5_idx", 1);
  // The menu marks its first line, but no set counts as selected until OnSoundItemSelect is
  // called, and PlayNextSound plays nothing before then.
  m_nSelectedSoundSet = -1;
  m_cSoundLetter = 'a';
  PushMenuByName("CHARACTER_SOUND");
}

void CScreenCharacter::OnSoundItemSelect(int32_t index) {
  if (ShownCharacter() == nullptr || index < 0 || index >= int32_t(m_soundSets.size())) return;
  // Picking the same set again keeps the letter, so the preview goes on from where it was instead
  // of starting over at 'a'.
  if (index == m_nSelectedSoundSet) return;
  m_nSelectedSoundSet = index;
  m_cSoundLetter = 'a';
}

void CScreenCharacter::OnPlayButtonClick() {
  if (ShownCharacter() != nullptr) (void)PlayNextSound();
}

// Plays the next sound the selected set has and returns its letter, or 0 if nothing could be
// played. Sounds already playing stop in either case.
char CScreenCharacter::PlayNextSound() {
  CGameSprite* c = ShownCharacter();
  if (CSoundMixer* mixer = Mixer()) mixer->StopAllSounds();
  if (c == nullptr || m_nSelectedSoundSet < 0 || m_nSelectedSoundSet >= int32_t(m_soundSets.size())) return 0;
  const CGameRules* rules = GameRules();
  CTalkTable* talk = vortan::ApplicationTalkTable();
  const std::string& set = m_soundSets[size_t(m_nSelectedSoundSet)];
  char letter = m_cSoundLetter;
  // 23 tries cover each letter from a to w once, starting at the current one and wrapping, so a
  // set with no sounds ends the loop. If 'c' has no sound, the next try is 'd'.
  for (int tries = 0; tries < 23; ++tries, letter = NextLetter(letter)) {
    std::string sound;
    if (m_nSelectedSoundSet == 0) {
      // The default voice has no files named by letter: the letter gives an entry, the entry and
      // the creature's gender give a string, and the string's talk table record gives the sound.
      // The letters n to w have no entry and are skipped.
      const int32_t entry = rules != nullptr ? DefaultVoiceEntry(*rules, letter) : -1;
      if (entry < 0 || talk == nullptr) continue;
      const int32_t strref = rules->GetCharSoundEntry(CString("DEFAULT"), entry, c->m_liveTypeAI.m_Gender);
      vortan::TalkSound found;
      if (strref < 0 || !talk->LookupSound(uint32_t(strref), found) || !found.resRef.IsValid()) continue;
      sound = found.resRef.ToString().GetString();
    } else {
      char name[16];
      // Seven characters of the set's name plus the letter make at most eight: "FIGHTER1" with 'b'
      // looks for "FIGHTERb".
      std::snprintf(name, sizeof name, "%.7s%c", set.c_str(), letter);
      if (dimmFindResource(CResRef(name), kWavType, false) == nullptr) continue;
      sound = name;
    }
    // Moves past the letter just found, so the next click plays a different one where the set has
    // more than one.
    m_cSoundLetter = NextLetter(letter);
    m_lastPreview = sound;
    PreviewSound() = std::make_unique<CSound>();
    PreviewSound()->SetResRef(CResRef(sound.c_str()));
    PreviewSound()->Play(0);
    return letter;
  }
  return 0;
}

// Shared by SoundDone and SoundCancel. It empties the list and the selection, so a late call to
// PlayNextSound finds nothing to play.
void CScreenCharacter::ReleaseSoundList() {
  m_soundSets.clear();
  m_nSelectedSoundSet = -1;
  PreviewSound().reset();
  if (CSoundMixer* mixer = Mixer()) {
    mixer->StopAllSounds();
    mixer->SetMusicDimmed(false);
  }
}

void CScreenCharacter::SoundDone() {
  CGameSprite* c = ShownCharacter();
  const CGameRules* rules = GameRules();
  if (c == nullptr || m_nSelectedSoundSet < 0 || m_nSelectedSoundSet >= int32_t(m_soundSets.size())) return;
  // Copied rather than referenced, since ReleaseSoundList clears the vector. The default voice is
  // stored with an empty prefix, not with the list's "DEFAULT" label.
  const std::string set = m_nSelectedSoundSet == 0 ? std::string() : m_soundSets[size_t(m_nSelectedSoundSet)];
  if (rules != nullptr)
    for (int32_t i = 0; i < 100; ++i) {
      if (i == kBiographyEntry) continue;
      // The entries are 32-bit string references in a row, so entry 3 lies 12 bytes after
      // kSoundSet. The rules choose each one by set, entry and the creature's gender.
      c->m_baseStats.SetU32(CCreatureFileHeader::kSoundSet + 4 * size_t(i),
                            uint32_t(rules->GetCharSoundEntry(CString(set.c_str()), i, c->m_liveTypeAI.m_Gender)));
    }
  c->m_soundSetPrefix = CResRef(set.c_str());
  ReleaseSoundList();
}

void CScreenCharacter::SoundCancel() {
  ReleaseSoundList();
  if (CGameSprite* c = ShownCharacter()) c->m_soundSetPrefix = m_savedSoundSet;
}

// ---- the export panel ----

void CScreenCharacter::OnExportButtonClick() {
  CGameSprite* c = ShownCharacter();
  if (c == nullptr) return;
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  m_exportList = ListOf(game != nullptr ? game->GetExportedCharacters() : nullptr);
  m_nSelectedExport = -1;
  SetStringList("list_GUIREC_13_0", m_exportList);
  vortan::world::SetGlobalString("characterExportCharacterEdit", "");
  // The list and the empty name field are ready before the menu opens, and are refreshed even if
  // the button's test refuses it.
  if (IsExportButtonClickable()) PushMenuByName("CHARACTER_EXPORT");
}

void CScreenCharacter::SelectExportCharacter(int32_t index) {
  if (ShownCharacter() == nullptr || index == m_nSelectedExport) return;
  // A position past the list selects nothing.
  if (index < -1 || index >= int32_t(m_exportList.size())) return;
  // -1 is accepted and clears the selection, but leaves the text in the name field as the player
  // has it.
  m_nSelectedExport = index;
  if (index != -1) vortan::world::SetGlobalString("characterExportCharacterEdit", m_exportList[size_t(index)]);
}

bool CScreenCharacter::IsExportNameTaken(const std::string& name) const {
  // Compared without regard to case, so "bob" counts as taken when "BOB" is in the list.
  const std::string wanted = Upper(name);
  for (const std::string& n : m_exportList)
    if (Upper(n) == wanted) return true;
  return false;
}

void CScreenCharacter::ExportUnderName(const std::string& name) {
  CGameSprite* c = ShownCharacter();
  CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (c == nullptr || game == nullptr || name.empty()) return;
  game->ExportCharacter(c->m_id, CString(name.c_str()), false);
}

void CScreenCharacter::ExportDone() {
  const std::string name =
      vortan::record::SanitizeExportName(vortan::world::GetGlobalString("characterExportCharacterEdit"));
  // Tested after cleaning, so a name made of blanks ends here and the panel stays open.
  if (name.empty()) return;
  if (IsExportNameTaken(name)) {
    // The popup returns at once and its answer arrives later through OnErrorButtonClick, 0 for
    // overwrite and 1 for cancel. The cleaned name and the question's number are therefore kept in
    // members, and set before the popup is raised.
    m_exportName = name;
    m_nPendingQuestion = 6;
    char statement[320];
    // The statement is Lua source: the question goes in as a number, the button labels as quoted
    // keys and the two handlers as functions.
    std::snprintf(statement, sizeof statement, "popup2Button(%u,%s,%s,%s,%s)", kStrOverwriteQuestion,
                  "'OVERWRITE_BUTTON'", "function() characterScreen:OnErrorButtonClick(0) end", "'CANCEL_BUTTON'",
                  "function() characterScreen:OnErrorButtonClick(1) end");
    (void)vortan::world::RunStatement(statement);
    return;
  }
  ExportUnderName(name);
  // Reached when the name was free. The list is dropped because it lacks the new name;
  // OnExportButtonClick builds it afresh.
  m_exportList.clear();
  m_nSelectedExport = -1;
  PopMenuByName("CHARACTER_EXPORT");
  vortan::world::SetGlobalNumber("currentPanelID", 0);
}
