// Character generation's voice list, choice and preview, the default biography, and the biography typed in its own sub-menu.
#include <algorithm>
#include <cstdio>

#include <lua.hpp>

#include "audio/ProcessSoundMixer.h"
#include "audio/Sound.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

using namespace vortan::chargen;

namespace {

// Runs the voice and biography choices: it lists the voice sets with DEFAULT first, plays sample
// lines of the chosen one, and writes that choice and a matching biography into the creature. The
// list, the chosen index and a preview letter are shared state, so BuildSoundList has to run
// before selection, preview or writing. When the voice step is done, WriteVoice sets the prefix,
// ApplyVoice sets the string references and default biography, and the list is dropped. A typed
// biography goes through step 21 and becomes an override string of the talk table.
constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;
constexpr uint32_t kSlotBiography = 0xF0000D;
constexpr uint32_t kDefaultBiography = 0xF00353;
constexpr uint32_t kDefaultBiographyFirstSlot = 0xF003B0;
constexpr uint32_t kNoStrref = 0xFFFFFFFFu;
constexpr int32_t kWavType = 4;
constexpr int32_t kBiographyEntry = 74;

// Entry i of a string list ("" outside it).
CString ListEntry(const CStringList* list, int32_t index) {
  if (list == nullptr || index < 0) return CString();
  int32_t i = 0;
  for (POSITION pos = list->GetHeadPosition(); pos != nullptr; ++i) {
    const CString& name = list->GetNext(pos);
    if (i == index) return name;
  }
  return CString();
}

// Fills the 100 four-byte string references from the set's entries for the creature's gender;
// entry 3 lands at kSoundSet + 12. Without rules the old references stay.
void SetVoiceStrrefs(CGameSprite& c, const CString& set) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return;
  for (int32_t i = 0; i < 100; ++i) {
    // This entry holds the biography reference, which ApplyVoice inspects after this call, so a
    // voice change must not overwrite it.
    if (i == kBiographyEntry) continue;
    c.m_baseStats.SetU32(CCreatureFileHeader::kSoundSet + 4 * size_t(i),
                         uint32_t(rules->GetCharSoundEntry(set, i, c.m_liveTypeAI.m_Gender)));
  }
}

}  // namespace

// a..z, 1..9, 0, _ and round again.
char CScreenCreateChar::AdvanceSoundVariant(char letter) {
  if (letter == '0') return '_';
  if ((letter >= '1' && letter <= '8') || (letter >= 'a' && letter <= 'y')) return char(letter + 1);
  if (letter == '9') return '0';
  if (letter == 'z') return '1';
  // '_' closes the 37-letter cycle here, and an unknown letter joins it at 'a'.
  return 'a';
}

// List index 0 is DEFAULT and the game's sets follow it. The same order goes to Lua as
// chargen.customSound, whose keys start at 1, so Lua key 3 is list index 2.
void CScreenCreateChar::BuildSoundList() {
  auto list = std::make_unique<CStringList>(10);
  list->AddTail(CString("DEFAULT"));
  if (CMerGame* game = Game()) {
    std::unique_ptr<CStringList> sets(game->GetSoundSetList());
    if (sets)
      for (POSITION pos = sets->GetHeadPosition(); pos != nullptr;) list->AddTail(sets->GetNext(pos));
  }
  if (lua_State* L = vortan::LuaState()) {
    lua_getglobal(L, "chargen");
    if (lua_istable(L, -1)) {
      lua_newtable(L);
      int32_t key = 1;
      for (POSITION pos = list->GetHeadPosition(); pos != nullptr; ++key) {
        lua_pushstring(L, list->GetNext(pos).GetString());
        lua_rawseti(L, -2, key);
      }
      lua_setfield(L, -2, "customSound");
    }
    lua_pop(L, 1);
    lua_pushnumber(L, 1);
    lua_setglobal(L, "currentChargenCustomSound");
  }
  m_pSoundList = std::move(list);
  m_nSoundIndex = 0;
  // A preview advances before its first try, so the first letter tried is 'b'.
  m_nSoundLetter = 'a';
}

void CScreenCreateChar::OnSoundItemSelect(int32_t index) {
  Record("OnSoundItemSelect", index);
  // The menu hands over a position in the voice list; one outside it
  // chooses nothing.
  const int32_t count = m_pSoundList ? m_pSoundList->GetCount() : 0;
  if (index < 0 || index >= count) return;
  if (index == m_nSoundIndex) return;
  m_nSoundIndex = index;
  m_nSoundLetter = 'a';
}

std::string CScreenCreateChar::NextPreviewSound() {
  // Advancing first brings the letter into the cycle, which the loops below and in
  // NextDefaultVoiceSound need in order to meet their start again and stop.
  m_nSoundLetter = AdvanceSoundVariant(m_nSoundLetter);
  if (m_nSoundIndex == 0) return NextDefaultVoiceSound();
  if (m_nSoundIndex < 0 || !m_pSoundList || m_nSoundIndex >= m_pSoundList->GetCount()) return std::string();
  const std::string set = ListEntry(m_pSoundList.get(), m_nSoundIndex).GetString();
  const char start = m_nSoundLetter;
  do {
    char name[16];
    // Seven characters of the set leave room for the letter as the eighth: a set "ABCDEFGHI" with
    // 'b' gives "ABCDEFGb".
    std::snprintf(name, sizeof name, "%.7s%c", set.c_str(), m_nSoundLetter);
    m_nSoundLetter = AdvanceSoundVariant(m_nSoundLetter);
    if (dimmFindResource(CResRef(name), kWavType, false) != nullptr) return name;
  } while (m_nSoundLetter != start);
  return std::string();
}

// The sound-set entry a preview letter of the default voice speaks, through
// the speech table's first entries of the events; -1 for letters with none.
int32_t CScreenCreateChar::DefaultVoiceEntry(char letter) {
  const CGameRules* rules = Rules();
  if (rules == nullptr) return -1;
  const int32_t* first = rules->m_speechFirst;
  switch (letter) {
    case 'a': return first[10];
    case 'b': return first[7];
    case 'c': return first[8];
    case 'd': return first[9];
    case 'e': return first[14];
    // Three letters share consecutive entries: 'g' gives first[21] + 1 and 'h' gives first[21] +
    // 2.
    case 'f': case 'g': case 'h': return first[21] + (letter - 'f');
    case 'i': case 'j': case 'k': return first[22] + (letter - 'i');
    case 'l': return first[12];
    case 'm': return first[13];
    default: return -1;
  }
}

// The default voice has no files of its own: its lines are the talk
// table's sounds of the default set's entries for the creature's gender.
std::string CScreenCreateChar::NextDefaultVoiceSound() {
  const CGameRules* rules = Rules();
  CGameSprite* c = Creature();
  CTalkTable* talk = vortan::ApplicationTalkTable();
  if (rules == nullptr || c == nullptr || talk == nullptr) return std::string();
  const char start = m_nSoundLetter;
  do {
    const int32_t entry = DefaultVoiceEntry(m_nSoundLetter);
    m_nSoundLetter = AdvanceSoundVariant(m_nSoundLetter);
    // In a do-while, continue still tests the condition, so a run of letters without entries ends
    // at the start letter.
    if (entry < 0) continue;
    const int32_t strref = rules->GetCharSoundEntry(CString("DEFAULT"), entry, c->m_liveTypeAI.m_Gender);
    vortan::TalkSound sound;
    // A missing line ends this press in silence; the letter has already moved on, so the next
    // press tries further along.
    if (strref < 0 || !talk->LookupSound(uint32_t(strref), sound)) return std::string();
    return sound.resRef.ToString().GetString();
  } while (m_nSoundLetter != start);
  return std::string();
}

void CScreenCreateChar::OnPlayButtonClick() {
  Record("OnPlayButtonClick");
  CSoundMixer* mixer = vortan::ProcessSoundMixer();
  if (mixer != nullptr) mixer->StopAllSounds();
  const std::string sound = NextPreviewSound();
  if (sound.empty()) return;
  // The member keeps the sound alive after this call returns; assigning it frees the previous
  // preview, which was stopped above.
  m_pPreviewSound = std::make_unique<CSound>();
  m_pPreviewSound->SetResRef(CResRef(sound.c_str()));
  m_pPreviewSound->Play(0);
}

// An empty choice counts as DEFAULT, which gets an empty prefix. It reads m_pSoundList, so it has
// to run before the list is reset.
void CScreenCreateChar::WriteVoice(CGameSprite& c) {
  const CString chosen = ListEntry(m_pSoundList.get(), m_nSoundIndex);
  const bool none = chosen.IsEmpty() || chosen.CompareNoCase("DEFAULT") == 0;
  c.m_soundSetPrefix = none ? CResRef() : CResRef(chosen);
  SetVoiceStrrefs(c, none ? CString("DEFAULT") : chosen);
}

void CScreenCreateChar::ApplyVoice(CGameSprite& c) {
  CString chosen = ListEntry(m_pSoundList.get(), m_nSoundIndex);
  if (chosen.IsEmpty()) chosen = CString("DEFAULT");
  SetVoiceStrrefs(c, chosen);
  // Only a default biography gives way to a new default: one the player
  // typed (the slot's own override) stays.
  CTalkTable* talk = vortan::ApplicationTalkTable();
  // Clearing the reference sends the creature through the next block, which rebuilds the text from
  // its present class, kit and race.
  if (c.m_baseStats.U32(kBiographyField) == kDefaultBiography) {
    CString old;
    if (talk != nullptr && talk->GetOverrideString(kDefaultBiography, old)) talk->RemoveOverrideString(kDefaultBiography);
    c.m_baseStats.SetU32(kBiographyField, kNoStrref);
  }
  if (c.m_baseStats.U32(kBiographyField) == kNoStrref) {
    c.m_baseStats.SetU32(kBiographyField, kDefaultBiography);
    CString text;
    const CGameRules* rules = Rules();
    if (vortan::EngineMode() == 1) {
      text = GetStrrefText(kDefaultBiographyFirstSlot);
    } else if (rules != nullptr) {
      const uint8_t cls = c.m_liveTypeAI.m_Class;
      text = GetStrrefText(uint32_t(rules->GetClassTextColumn7(cls, c.GetKitWord(), c.m_baseStats.U32(CCreatureFileHeader::kFlags))));
      text += "\n\n";
      text += GetStrrefText(uint32_t(rules->GetRaceTextColumn4(c.m_liveTypeAI.m_Race)));
    }
    if (CMerGame* game = Game()) game->SetCharacterBiography(uint8_t(m_nCharacterSlot < 0 ? 0 : m_nCharacterSlot), text);
  }
  c.FetchSoundSetStrings();
}

// The current step is kept in m_nReturnStep because both Done and Cancel on step 21 go back to it.
void CScreenCreateChar::OnBiographyButtonClick() {
  Record("OnBiographyButtonClick");
  m_nReturnStep = m_nCurrentStep;
  m_nCurrentStep = 21;
  PushMenuByName("CHARGEN_BIO");
}

// The typed biography becomes the slot's own override string, so it is
// saved with the game and survives the voice step's default.
void CScreenCreateChar::StoreTypedBiography(CGameSprite& c) {
  // Clamps to the six slots: -1 becomes 0 and 7 becomes 5.
  const uint8_t slot = uint8_t(m_nCharacterSlot < 0 ? 0 : std::min(m_nCharacterSlot, 5));
  const uint32_t strref = kSlotBiography + slot;
  CTalkTable* talk = vortan::ApplicationTalkTable();
  const CString text(vortan::world::GetGlobalString("createBioEdit").c_str());
  // The game stores a slot's biography (and tells the session); when it
  // finds no creature for the slot the text goes to this one directly.
  if (CMerGame* game = Game()) {
    game->SetCharacterBiography(slot, text);
    // Reading the field back shows whether the game reached this creature: one of the two default
    // references is accepted as it is, the slot's own reference only when its override equals the
    // typed text.
    const uint32_t now = c.m_baseStats.U32(kBiographyField);
    CString stored;
    if (now == kDefaultBiography || now == kDefaultBiographyFirstSlot ||
        (now == strref && talk != nullptr && talk->GetOverrideString(now, stored) && stored == text))
      return;
  }
  // A field pointing elsewhere is redirected to the slot's string; one already pointing there has
  // its old override removed before the new text is set.
  if (c.m_baseStats.U32(kBiographyField) != strref) {
    c.m_baseStats.SetU32(kBiographyField, strref);
  } else if (talk != nullptr) {
    talk->RemoveOverrideString(strref);
  }
  if (talk != nullptr)
    talk->SetOverrideString(strref, text);
}
