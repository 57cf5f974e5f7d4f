// Entering and leaving character generation, the portrait panel, the per-tick logic and the step resets.
#include <cctype>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/MenuKeyboard.h"

using namespace vortan::chargen;

namespace {

// Creates the creature that generation works on, shows its portraits, clears single choices and
// frees it again. ResetToCharBase makes a fresh one from CHARBASE, while StartChargenStep takes an
// existing creature and marks that with engine state 6. Other methods find the creature through
// m_nSpriteId, so ReleaseSprite drops that id along with it. The portrait methods share a list and
// a position that ShowPortraitPanel sets up, and WritePortraitChoice gives the list up. The resets
// of gender, race, class and alignment write 0, the value the step logic reads as not chosen.
constexpr int32_t kCreatureType = 1009;
constexpr int kFistSlot = 10;

// The game's mark of the creature being generated (the paper doll and the
// creation support read it).
void MarkGenerated(int32_t id) {
  if (CMerGame* game = Game()) {
    game->m_nCharGenCreature = id;
    game->m_bCharGenActive = id != -1 ? 1 : 0;
  }
}

}  // namespace

// Returns false with the id at -1 when the base creature cannot be read or registered. It does not
// free an earlier creature, so ReleaseSprite must have run first if there is one.
bool CScreenCreateChar::ResetToCharBase(int32_t slot, int32_t state) {
  Record("ResetToCharBase", slot, state);
  m_nCharacterSlot = slot;
  SetSelectedPartySlot(int16_t(slot));
  m_nEngineState = state;
  m_nResumeStep = 0;
  m_nCurrentStep = 0;
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(CResRef("CHARBASE"));
  const uint8_t* image = holder.GetData();
  if (image == nullptr) {
    vortan::LogError("Character generation: the base creature CHARBASE cannot be read");
    m_nSpriteId = -1;
    MarkGenerated(-1);
    return false;
  }
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true,
                            "CHARBASE");
  // Other methods reach the creature by its id, so one that does not resolve back to this object
  // is of no use and is freed here.
  if (c->m_id == -1 || vortan::ResolveCreature(c->m_id) != c) {
    vortan::LogError("Character generation: the base creature CHARBASE cannot be registered");
    delete c;
    m_nSpriteId = -1;
    MarkGenerated(-1);
    return false;
  }
  c->SetResRef(CResRef("CHARBASE"));
  c->m_bInCharacterGeneration = 1;
  SetNewCharacterDefaults(*c);
  m_nSpriteId = c->m_id;
  MarkGenerated(c->m_id);
  // A fresh character: nothing stored, nothing imported.
  m_nExtraAbilityPoints = 0;
  ForgetStoredAbilities();
  m_nDualClassTarget = 0;
  m_nClassKit = kNoKit;
  // Set after the defaults so that the zeros win: IsDoneButtonClickable takes 0 as not yet chosen.
  // SyncIdentity follows because the fields were written directly.
  c->m_liveTypeAI.m_Race = 0;
  c->m_liveTypeAI.m_Class = 0;
  c->m_liveTypeAI.m_Gender = 0;
  SyncIdentity(*c);
  for (int32_t& v : m_anSkillBefore) v = -1;
  for (int32_t& v : m_anSkillMinimum) v = -1;
  // Drops the backup of an earlier character so that it cannot be restored into this one.
  m_pStartBackup.reset();
  ClearImportedFields();
  return true;
}

// Enters with a creature that already exists, for the record screen's flows. An id that does not
// resolve still switches the screen but opens no menu.
void CScreenCreateChar::StartChargenStep(int32_t id, int32_t step) {
  Record("StartChargenStep", id, step);
  m_nCurrentStep = step;
  m_nSpriteId = id;
  if (CMerGame* game = Game()) {
    const int16_t slot = int16_t(game->GetPortraitSlot(id));
    SetSelectedPartySlot(slot);
  }
  // Has to be set before the switch: OnActivate opens no main menu in state 6, which leaves the
  // sub-menu pushed below on its own.
  m_nEngineState = 6;
  m_nChosenHLACount = 0;
  SwitchToEngine(this);
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  switch (step) {
    case 1:
      ShowPortraitPanel();
      break;
    case 11:
      PushMenuByName("CHARGEN_CHOOSE_SPELLS");
      break;
    case 24:
      PushMenuByName("CHARGEN_DUALCLASS");
      break;
    case 28:
      PrepareLevelUp(*c);
      UpdateSkillTables(*c);
      PushMenuByName(vortan::EngineMode() == 2 ? "LEVELUP_PROFICIENCIES" : "CHARGEN_PROFICIENCIES");
      break;
    default:
      break;
  }
}

void CScreenCreateChar::ReleaseCharacter() {
  Record("ReleaseCharacter");
  CMerGame* game = Game();
  if (m_nEngineState == 4) {
    // The world's teardown only forgets the objects no area holds, and the
    // character made for export is in none: this screen made it and frees
    // it before the world goes.
    ReleaseSprite();
    if (game != nullptr) game->DestroyGameWorld();
  } else if (game != nullptr && m_nCharacterSlot >= 0 && m_nCharacterSlot < 6 &&
             game->m_sessionSettings.GetCharacterSlotState(m_nCharacterSlot) != 1) {
    game->m_sessionSettings.ChangeCharacterSlot(m_nCharacterSlot, 10, true, true);
  }
  m_nCharacterSlot = -1;
  m_nEngineState = 0;
  MarkGenerated(-1);
}

// The creature being generated leaves the registry and is freed; a party
// member (the record screen's flows) stays where it is.
void CScreenCreateChar::ReleaseSprite() {
  CGameSprite* c = Creature();
  CMerGame* game = Game();
  // A slot below 0 means the creature is not in the party; without a game there is no party to
  // belong to, so it is freed as well.
  if (c != nullptr && (game == nullptr || game->GetPortraitSlot(c->m_id) < 0)) {
    // Freed after the registry confirms the removal, so no id is left leading to a deleted object.
    if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
  }
  m_nSpriteId = -1;
  MarkGenerated(-1);
}

// Lists the portraits of the creature's gender from Lua, then appends the game's own list
// unfiltered. It sets step 1 itself, because both the done button and StartChargenStep come
// through here.
void CScreenCreateChar::ShowPortraitPanel() {
  Record("ShowPortraitPanel");
  CGameSprite* c = Creature();
  if (c == nullptr) return;
  m_nCurrentStep = 1;
  auto list = std::make_unique<CStringList>(10);
  vortan::AppHost& app = vortan::GetAppHost();
  if (lua_State* L = vortan::LuaState()) {
    lua_getglobal(L, "portraits");
    if (lua_istable(L, -1)) {
      const size_t count = lua_rawlen(L, -1);
      for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, int(i));
        if (lua_istable(L, -1)) {
          lua_rawgeti(L, -1, 1);
          // The name was pushed first, so the row has moved to -2; afterwards the name is at -2
          // and the gender at -1.
          lua_rawgeti(L, -2, 2);
          // Tests the type first, since lua_tostring would turn a number into a string and accept
          // it.
          const char* name = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
          const bool genderMatches = lua_isnumber(L, -1) && lua_tonumber(L, -1) == c->m_liveTypeAI.m_Gender;
          if (name != nullptr && genderMatches && (!app.HasAddOn(name) || app.IsAddOnEnabled(name)))
            list->AddTail(CString(name));
          lua_pop(L, 2);
        }
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  if (CMerGame* game = Game()) {
    std::unique_ptr<CStringList> custom(game->GetPortraitList());
    if (custom)
      for (POSITION pos = custom->GetHeadPosition(); pos != nullptr;) list->AddTail(custom->GetNext(pos));
  }
  m_pPortraitList = std::move(list);
  m_posCurrentPortrait = 0;
  PushMenuByName("CHARGEN_PORTRAIT");
}

namespace {

constexpr int32_t kBitmapType = 1;

bool BitmapExists(const std::string& name) {
  return !name.empty() && dimmFindResource(CResRef(name.c_str()), kBitmapType, false) != nullptr;
}

// A name ending in "M" whose large bitmap exists is the small half of a
// pair that its large name already offers.
bool IsSkippedPortrait(const CString& name) {
  std::string text = name.GetString();
  if (text.empty() || (text.back() != 'M' && text.back() != 'm')) return false;
  text.pop_back();
  // With "ELFM" in the list, it is skipped when "ELFL" exists.
  return BitmapExists(text + "L");
}

}  // namespace

// Moves by step through the list, round at either end, past the names that
// are skipped; a list of nothing but skipped names is searched once only.
void CScreenCreateChar::StepPortrait(int32_t step) {
  const int32_t count = m_pPortraitList ? m_pPortraitList->GetCount() : 0;
  if (count <= 0) return;
  int32_t pos = m_posCurrentPortrait;
  for (int32_t tries = 0; tries < count; ++tries) {
    // The remainder of a negative number is negative in C++, so count is added: with 5 entries,
    // going back from 0 gives -1, then 4.
    pos = ((pos + step) % count + count) % count;
    POSITION at = m_pPortraitList->FindIndex(pos);
    if (at == nullptr || !IsSkippedPortrait(m_pPortraitList->GetAt(at))) break;
  }
  m_posCurrentPortrait = pos;
}

void CScreenCreateChar::IncCurrentPortrait(int32_t which) {
  Record("IncCurrentPortrait", which);
  StepPortrait(1);
}

void CScreenCreateChar::DecCurrentPortrait(int32_t which) {
  Record("DecCurrentPortrait", which);
  StepPortrait(-1);
}

// Returns a pointer into m_portrait, which the next call overwrites, so a caller that needs two
// names copies the first. Without a creature or list the result is an empty string.
const char* CScreenCreateChar::GetCurrentPortrait(int32_t which, char size) {
  Record("GetCurrentPortrait", which, int32_t(size));
  m_portrait.clear();
  if (m_nSpriteId == -1 || !m_pPortraitList) return m_portrait.c_str();
  POSITION at = m_posCurrentPortrait >= 0 ? m_pPortraitList->FindIndex(m_posCurrentPortrait) : nullptr;
  if (at == nullptr) return m_portrait.c_str();
  const std::string name = m_pPortraitList->GetAt(at).GetString();
  const char letter = char(std::toupper(static_cast<unsigned char>(size)));
  if (BitmapExists(name + letter)) {
    m_portrait = name + letter;
  } else if (!name.empty()) {
    const char last = char(std::toupper(static_cast<unsigned char>(name.back())));
    const std::string stem = name.substr(0, name.size() - 1);
    // Swaps the size letter: "ELFM" asked for as 'L' tries "ELFML" first, then "ELFL", and falls
    // back to "ELFM" itself.
    if (((last == 'M' && letter != 'M') || (last == 'L' && letter != 'L')) && BitmapExists(stem + letter))
      m_portrait = stem + letter;
    else
      m_portrait = name;
  }
  return m_portrait.c_str();
}

void CScreenCreateChar::WritePortraitChoice(CGameSprite& c) {
  const std::string small = GetCurrentPortrait(0, 'M');
  const std::string large = GetCurrentPortrait(0, 'L');
  // A size without a bitmap leaves the creature's old field alone. The field offsets count from
  // the file header, so kImageOffset is taken off to index m_bytes.
  if (BitmapExists(small))
    CResRef(small.c_str()).CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset]);
  if (BitmapExists(large))
    CResRef(large.c_str()).CopyTo(&c.m_baseStats.m_bytes[CCreatureFileHeader::kPortraitLarge - CCreatureFileHeader::kImageOffset]);
  // An appearance change started from the record screen hands the choice
  // back to it: its customisation applies or restores it.
  if (m_nEngineState == 6)
    if (auto* record = dynamic_cast<CScreenCharacter*>(vortan::GetScreenBaseLinks().character)) {
      record->m_pendingPortraitSmall = CResRef(small.c_str());
      record->m_pendingPortraitLarge = CResRef(large.c_str());
    }
  m_pPortraitList.reset();
}

void CScreenCreateChar::UpdateLogic() {
  if (vortan::SessionActive(vortan::CurrentGameServices()))
    if (CScreenMultiPlayer* lobby = vortan::GetScreenBaseLinks().multiPlayer) lobby->UpdateLuaSlots();
  SetCursorKind(0);
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetCursor(0, false, -1);
}

// ---- resets ----

void CScreenCreateChar::ResetGender(CGameSprite& c) {
  c.m_liveTypeAI.m_Gender = 0;
  SyncIdentity(c);
  SetChargenString("portrait", "");
}

void CScreenCreateChar::ResetRace(CGameSprite& c) {
  c.m_liveTypeAI.m_Race = 0;
  SyncIdentity(c);
}

void CScreenCreateChar::ResetClass(CGameSprite& c) {
  c.m_liveTypeAI.m_Class = 0;
  SyncIdentity(c);
  // The kit depends on the class; its 32 bits are cleared as two 16-bit halves.
  c.m_baseStats.SetU16(CCreatureFileHeader::kKit, 0);
  c.m_baseStats.SetU16(CCreatureFileHeader::kKit + 2, 0);
}

void CScreenCreateChar::ResetAlignment(CGameSprite& c) {
  c.m_liveTypeAI.m_Alignment = 0;
  SyncIdentity(c);
}

void CScreenCreateChar::ResetName(CGameSprite& c) {
  vortan::world::SetGlobalString("charNameEdit", c.m_sName.GetString());
  if (m_nEngineState == 4)
    vortan::ui::FocusMenuItemByName("charNameEditPregenArea");
  else if (m_nEngineState == 2 || m_nEngineState == 3)
    vortan::ui::FocusMenuItemByName("charNameEditMpArea");
}

void CScreenCreateChar::UpdateNameTable(CGameSprite& c) { SetChargenString("name", c.m_sName.GetString()); }

void CScreenCreateChar::PrepareHatedRace(CGameSprite& c) {
  // 255 means no racial enemy chosen and keeps Done disabled; an imported character keeps the one
  // it has.
  if (m_nImportedHitPoints == 0) c.m_baseStats.SetU8(kRacialEnemyField, 255);
  m_nHatedRaceChoice = 0;
  const CGameRules* rules = Rules();
  // A negative row count is raised to 0 first, as -1 would become 65535 in the unsigned field.
  m_nHatedRaceCount = rules != nullptr ? uint16_t(std::max<int16_t>(rules->Table(RuleTable::HateRace).m_nSizeY, 0)) : 0;
}

void CScreenCreateChar::UnequipAndClearItems(CGameSprite& c) {
  c.m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
  // The fist is selected before the items go, and its slot is the one not emptied below.
  c.SelectWeaponAbility(kFistSlot, 0, 0, 0);
  c.UnequipAllItems(false);
  for (int slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot)
    if (slot != kFistSlot) c.m_equipment[slot].reset();
}

// Drops what neither the old nor the new class uses. It reads the old class from the creature, so
// it has to run before the new class is written.
void CScreenCreateChar::StripOldClassFeatures(CGameSprite& c, uint8_t newClass, bool classAbilities) {
  const uint8_t cls = c.m_liveTypeAI.m_Class;
  auto either = [&](std::initializer_list<uint8_t> set) { return ClassIn(newClass, set) || ClassIn(cls, set); };
  if (!either({1, 5, 19})) c.PruneWizardMemorization();
  if (!either({3, 11, 6, 12, 21})) c.PrunePriestMemorization();
  // A new ranger keeps the thief skills; the racial enemy stays whenever
  // either class is a ranger.
  if (!either({4}) && newClass != 12 && cls != 12 && !either({20}))
    for (int32_t skill = 0; skill < 7; ++skill) c.SetThiefSkill(skill, 0);
  if (!either({12})) c.m_baseStats.SetU8(kRacialEnemyField, 255);
  if (classAbilities) {
    // A copy, because the second call below works from the levels as they were before the removal.
    CCreatureStats previous = c.GetLiveStats();
    c.RemoveClassAbilitiesForLevels(previous);
    if (newClass == 0) {
      CCreatureStats zero = previous;
      zero.SetClassLevel(cls, cls, 0);
      c.AddClassAbilitiesForLevels(zero, false);
    }
  }
}
