// The party creation screen: the arena party, creating and deleting members, an imported party, and the start of the game.
#include "screens/frontend/party/ScreenCreateParty.h"

#include <lua.hpp>

#include <memory>
#include <string>

#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/CharacterTableSeam.h"
#include "game/FeedbackMessages.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PreviousGame.h"
#include "render/image/VideoHelpers.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// Lets the player assemble a party and then starts the game with it. The CMerGame object holds the
// party, and the `partyImport` Lua table is a copy for the menu, so the methods that change
// members finish with RebuildPartyList and then UpdatePartyImportTable. Two orders matter:
// GetPartyMemberId gives the positions the menu lists, GetPortraitId(0) gives the leader. The
// leader must carry kExportableFlag before the play button is enabled. OnDoneButtonClick passes
// the finished party to the character creation screen's AcceptCharacter.
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr int32_t kCreatureType = 1009;
constexpr int kFistSlot = 10;
constexpr uint8_t kPartyMemberAllegiance = 2;
// Offset of entry 74 in the array of 4-byte values that begins at kSoundSet, 296 bytes past its
// start.
constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;
constexpr uint32_t kDeleteLabel = 13957;
constexpr uint32_t kCreateLabel = 13954;

CMerGame* Game() { return vortan::GetScreenBaseLinks().game; }

uint32_t FileFlags(const CGameSprite& c) { return c.m_baseStats.U32(CCreatureFileHeader::kFlags); }

// Everything but the fist: a member that carries nothing there.
bool CarriesItems(const CGameSprite& c) {
  for (int slot = 0; slot < CGameSpriteEquipment::kSlotCount; ++slot)
    if (slot != kFistSlot && c.m_equipment[slot]) return true;
  return false;
}

// Returns an owned string, so callers hold no pointer into the temporary text.
std::string TalkText(uint32_t strref) { return ::GetStrrefText(strref).GetString(); }

// A creature made from a party table's file, registered; null (logged) when
// the file is missing or cannot make one.
CGameSprite* CreateFromFile(const CResRef& name) {
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(name);
  const uint8_t* image = holder.GetData();
  if (image == nullptr) return nullptr;
  const std::string resource = name.ToString().GetString();
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true,
                            resource.c_str());
  // An id of -1, or one that resolves to another object, means the constructor did not get the
  // creature registered. It is deleted here because the caller receives only null.
  if (c->m_id == -1 || vortan::ResolveCreature(c->m_id) != c) {
    vortan::LogError("Party creation: the creature %s cannot be registered", resource.c_str());
    delete c;
    return nullptr;
  }
  c->SetResRef(name);
  return c;
}

}  // namespace

CScreenCreateParty::CScreenCreateParty() { BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize); }

CScreenCreateParty::~CScreenCreateParty() = default;

void CScreenCreateParty::OnActivate() {
  m_font.SetResRef(CResRef("STONESML"));
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(false);
  SetCursorKind(0);
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) {
    cursor->SetCursor(0, false, -1);
    cursor->SetVisible(true);
  }
  PushMenuByName("IMPORTPARTY");
  // The party list is rebuilt first because the table below is filled from it.
  if (CMerGame* game = Game()) game->RebuildPartyList();
  UpdatePartyImportTable();
}

void CScreenCreateParty::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  PopMenuByName("IMPORTPARTY");
}

void CScreenCreateParty::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i)
    if (m_pressedKeys[i] == kPrintScreenKey) vortan::RequestScreenshot();
}

void CScreenCreateParty::UpdateLogic() {
  SetCursorKind(0);
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetCursor(0, false, -1);
}

// Replaces partyImport.character and partyImport.playbuttonclickable from the current party. When
// the global is not a table, it returns with the Lua stack as it found it and creates nothing.
void CScreenCreateParty::UpdatePartyImportTable() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "partyImport");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  CMerGame* game = Game();
  const std::string emptyPortrait = vortan::EngineMode() == 2 ? "noportsm" : "noportls";
  const std::string deleteLabel = TalkText(kDeleteLabel), createLabel = TalkText(kCreateLabel);
  lua_newtable(L);
  // Every position gets an entry, filled or not, so position 0 is always Lua entry 1. An empty one
  // has no name, the placeholder portrait and the create label.
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
    CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(i)) : nullptr;
    lua_newtable(L);
    // lua_pushstring makes its own copy, so these texts need to last only for the call.
    lua_pushstring(L, c != nullptr ? c->GetNameText().GetString() : "");
    lua_setfield(L, -2, "name");
    lua_pushstring(L, c != nullptr ? c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge).GetString()
                                   : emptyPortrait.c_str());
    lua_setfield(L, -2, "portrait");
    // The label matches what OnCreateDeleteButtonClick does for that position: delete a member, or
    // create one where there is none.
    lua_pushstring(L, (c != nullptr ? deleteLabel : createLabel).c_str());
    lua_setfield(L, -2, "createdelete");
    lua_rawseti(L, -2, i + 1);
  }
  lua_setfield(L, -2, "character");
  CGameSprite* leader = game != nullptr ? vortan::ResolveCreature(game->GetPortraitId(0)) : nullptr;
  const bool playable = game != nullptr && game->m_nPartySize > 0 && leader != nullptr &&
                        (FileFlags(*leader) & kExportableFlag) != 0;
  lua_pushboolean(L, playable ? 1 : 0);
  lua_setfield(L, -2, "playbuttonclickable");
  lua_pop(L, 1);
}

// Creates members only when the rebuilt party is empty, so a repeated call refreshes the table
// without adding the party again.
void CScreenCreateParty::FillArenaParty(int32_t value) {
  Record("FillArenaParty", value);
  CMerGame* game = Game();
  CScreenCreateChar* chargen = vortan::GetScreenBaseLinks().createChar;
  if (game == nullptr) return;
  game->RebuildPartyList();
  if (game->m_nPartySize == 0) {
    for (int32_t position = 0; position < CMerGame::kPartySlots; ++position) {
      const CResRef name = game->m_rules.GetTpxPartyCharacter(position);
      if (!name.IsValid()) continue;
      CGameSprite* c = CreateFromFile(name);
      if (c == nullptr) continue;
      c->m_bInPartyFlag = 1;
      // Kept aside because SetNewCharacterDefaults may overwrite the field. The file's own value
      // goes back before FinishCharacter sees the creature.
      const uint32_t biography = c->m_baseStats.U32(kBiographyField);
      if (chargen != nullptr) {
        chargen->SetNewCharacterDefaults(*c);
        c->m_baseStats.SetU32(kBiographyField, biography);
        chargen->FinishCharacter(*c);
      }
      // The creature holds three copies of its allegiance; all are set so that they agree.
      for (CScriptObjectSpec* spec : {&c->m_liveTypeAI, &c->m_liveSpec, &c->m_fileSpec})
        spec->m_EnemyAlly = kPartyMemberAllegiance;
      if (!game->AddCharacterToParty(c->m_id, -1)) {
        vortan::LogError("Party creation: %s cannot join the party", name.ToString().GetString());
        // A creature that could not join has no further owner here. It is freed only if the
        // registry reports that it held the id.
        if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
      }
    }
  }
  game->RebuildPartyList();
  UpdatePartyImportTable();
}

void CScreenCreateParty::OnCreateDeleteButtonClick(int32_t position) {
  Record("OnCreateDeleteButtonClick", position);
  CMerGame* game = Game();
  if (game == nullptr || position < 0 || position >= CMerGame::kPartySlots) return;
  const int32_t id = game->GetPartyMemberId(position);
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) {
    CScreenCreateChar* chargen = vortan::GetScreenBaseLinks().createChar;
    // The switch depends on the reset succeeding; otherwise the player stays on this screen.
    if (chargen != nullptr && chargen->ResetToCharBase(position, 5)) SwitchToEngine(chargen);
    return;
  }
  // Must be read before RemoveFromParty, after which the front portrait may be someone else.
  const bool wasLeader = game->GetPortraitId(0) == id;
  bool overflow = false;
  // The creature leaves the party, then its area, then the registry, and is deleted last, so none
  // of them is left holding a freed object.
  game->RemoveFromParty(id, overflow, 0);
  game->RebuildPartyList();
  if (c->m_pArea != nullptr) c->RemoveFromArea();
  if (CObjectRegistry::Remove(id) == CObjectRegistry::kFound) delete c;
  // With the leader gone, the first remaining member that has kExportableFlag moves to the front.
  // If portrait 0 now lacks the flag and portrait 1 has it, portrait 1 leads. If nobody has it,
  // the order stays and the play button is disabled.
  if (wasLeader) {
    for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
      CGameSprite* next = vortan::ResolveCreature(game->GetPortraitId(i));
      if (next != nullptr && (FileFlags(*next) & kExportableFlag) != 0) {
        game->MovePortraitToFront(next->m_id);
        break;
      }
    }
  }
  game->RebuildPartyList();
  UpdatePartyImportTable();
}

void CScreenCreateParty::OnPortraitButtonClick(int32_t position) {
  Record("OnPortraitButtonClick", position);
  CMerGame* game = Game();
  if (game == nullptr || position < 0 || position >= CMerGame::kPartySlots) return;
  CGameSprite* c = vortan::ResolveCreature(game->GetPartyMemberId(position));
  if (c == nullptr) return;
  m_nLastPortrait = position;
  // The id and the exported table are put in place before the CHARACTER menu is pushed, so the
  // menu opens on this member's data.
  vortan::world::SetGlobalNumber("currentID", c->m_id);
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
  PushMenuByName("CHARACTER");
}

void CScreenCreateParty::OnDoneButtonClick() {
  Record("OnDoneButtonClick");
  CMerGame* game = Game();
  CScreenCreateChar* chargen = vortan::GetScreenBaseLinks().createChar;
  if (game == nullptr) return;
  // The expansion's transition comes before the protagonist is chosen and equipment is handed out.
  if (game->m_bExpansion != 0) {
    game->PlacePartyAtStart(1);
    game->TransitionToExpansion(0, 0, -1);
  }
  // Whoever stands first in portrait order becomes the protagonist. leaderId is read after the
  // rebuild that follows, so it reflects the final order.
  game->SetProtagonist(game->GetPortraitId(0));
  game->RebuildPartyList();
  const int32_t leaderId = game->GetPortraitId(0);
  for (int32_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(game->GetPortraitId(i));
    if (c == nullptr) continue;
    if (game->m_bArenaCampaign == 0) {
      // Outside the arena campaign a member's gold goes into a party gold message and the member's
      // own field is cleared: one with 120 posts 120 and keeps 0. A member without gold posts
      // nothing.
      const uint32_t gold = c->m_baseStats.U32(CCreatureFileHeader::kGold);
      if (gold != 0) c->PostMessage(std::make_unique<CNetMessagePartyGold>(int32_t(gold), uint8_t(1), uint8_t(1)));
      c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
      if (vortan::EngineMode() != 2) game->m_rules.GiveStartingEquipment(*c, false);
    }
    // Tested after the grant above, so a member who received items there is passed over. In engine
    // mode 2 any empty-handed member qualifies; otherwise only exportable members other than the
    // leader do.
    if (game->m_bExpansion != 0 && !CarriesItems(*c) &&
        (vortan::EngineMode() == 2 || ((FileFlags(*c) & kExportableFlag) != 0 && c->m_id != leaderId)))
      game->m_rules.GiveStartingEquipment(*c, false);
  }
  game->PlacePartyAtStart(0);
  if (chargen != nullptr) {
    // State 7 is preserved; any other state becomes 1 before AcceptCharacter runs.
    if (chargen->m_nEngineState != 7) chargen->m_nEngineState = 1;
    chargen->m_nSpriteId = leaderId;
    int32_t difficulty = -1;
    if (vortan::EngineMode() == 2) {
      const CGameOptions& options = game->m_options;
      // Story mode wins over nightmare mode, and both win over the difficulty setting, which is
      // raised by one: a setting of 2 passes 3. Outside engine mode 2 the value stays -1.
      difficulty = options.m_bStoryMode != 0       ? 1
                   : options.m_bNightmareMode != 0 ? 7
                                                    : options.GetDifficulty() + 1;
    }
    chargen->AcceptCharacter(difficulty);
  }
  // Resolved again by id, because AcceptCharacter has run since the loop looked the members up.
  CGameSprite* leader = vortan::ResolveCreature(game->GetPortraitId(0));
  if (leader != nullptr && leader->m_bSelected == 0) {
    game->SelectCharacter(leader->m_id, false);
    game->UpdateActionBarForSelection();
  }
}

void CScreenCreateParty::OnBackButtonClick() {
  Record("OnBackButtonClick");
  CMerGame* game = Game();
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  if (game == nullptr) return;
  // In the arena campaign or engine mode 2, going back abandons the game and returns to the start
  // screen. Otherwise it leads to character creation.
  if (game->m_bArenaCampaign != 0 || vortan::EngineMode() == 2) {
    game->DestroyGameWorld();
    if (links.start != nullptr) SwitchToEngine(links.start);
    return;
  }
  CScreenCreateChar* chargen = links.createChar;
  if (chargen == nullptr) return;
  CGameSprite* first = vortan::ResolveCreature(game->GetPortraitId(0));
  // An exportable leader is kept and shown again at step 18, so going back does not discard the
  // character.
  if (first != nullptr && (FileFlags(*first) & kExportableFlag) != 0) {
    chargen->m_nSpriteId = first->m_id;
    chargen->m_nCurrentStep = 18;
    chargen->m_nEngineState = 5;
    if (CGameSprite* shown = chargen->Creature()) chargen->UpdateInformationText(*shown);
    SwitchToEngine(chargen);
    return;
  }
  // Without such a leader creation starts over for position 0, and the screen changes only if the
  // reset succeeds.
  game->m_sessionSettings.ChangeCharacterSlot(0, 8, true, true);
  if (chargen->ResetToCharBase(0, 1)) SwitchToEngine(chargen);
}

// Moves the imported records into the party. The data is used up on both paths, even without a
// game, so the caller must not expect to read it afterwards.
void CScreenCreateParty::ApplyImportedParty(CGameImport& data) {
  Record("ApplyImportedParty");
  CMerGame* game = Game();
  if (game == nullptr) {
    data.Clear();
    return;
  }
  for (size_t i = 0; i < data.m_partyRecords.size(); ++i) {
    // JoinPartyMember returns an id. One that does not resolve is skipped and the rest still join;
    // each that does sets a global variable under the member's name to 1.
    CGameSprite* c = vortan::ResolveCreature(data.JoinPartyMember(*game, int32_t(i)));
    if (c != nullptr) game->SetGlobalVariable(c->GetNameText().GetString(), 1);
  }
  // The totals are applied after the joins, and Clear must come after both because they read from
  // data.
  data.ApplyPartyTotals(*game);
  game->RebuildPartyList();
  data.Clear();
  UpdatePartyImportTable();
}
