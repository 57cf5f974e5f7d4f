// The twin spellbooks: the shown member, access, pause, keys, refresh, memorising, unmemorising, erasing and the sparkles.
#include "screens/ingame/spellbook/ScreenSpellbooks.h"

#include <cstdio>

#include "creature/ButtonData.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "game/CharacterTableSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ingame/InGameSteps.h"
#include "screens/ingame/spellbook/Spellbook_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/MenuTemplates.h"

namespace {

// Drives the priest and mage spellbooks through one shared base, with the differences supplied by
// Traits and by the Refresh of each book. A selected slot leads to a creature, UpdateAccess stores
// whether it may be edited, and Refresh sends its data to the Lua menus, ending in RefreshCommon.
// Changes to spells go to the creature first and are followed by Refresh, so the menus show the
// result. Outside a session the book holds the world paused from OnActivate to OnDeactivate and
// returns it as found.
constexpr int32_t kPrintScreenKey = 0x40000046;
// Binding ids count from 1, one above the table index; ids 56 to 61 are the portraits of slots 0
// to 5.
constexpr int32_t kLastBookBinding = 61;
constexpr int32_t kRestBinding = 32;
constexpr int32_t kFirstPortraitBinding = 56;
constexpr int32_t kSparkleInstances = 10;
constexpr uint32_t kFlagNoPriestSpells = 0x200 | 0x400;
constexpr int32_t kStatRedirection = 138;

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// The pause the book holds: never asked for by the user, broadcast, no
// line shown, not locked.
void TogglePause(CScreenWorld& world) { world.TogglePauseGame(0, 1, 0, 0, 0); }

// Builds the key by which UpdateQuickButtonUses is told which spell changed.
CButtonData SpellKey(const CResRef& name) {
  CButtonData key;
  key.m_kind = 1;
  key.m_resource = name;
  return key;
}

}  // namespace

CSpellBookScreen::CSpellBookScreen() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

// Membership of a listed class is not enough: class 6 also needs kit bit 0x10 clear, and either of
// the two flag bits rules the creature out whatever its class.
bool CSpellBookScreen::IsPriestCaster(const CGameSprite& c) {
  const CScriptObjectSpec& id = c.m_fileSpec;
  const bool cls = id.IsClass(3, 1) || id.IsClass(11, 1) || id.IsClass(21, 1) ||
                   (id.IsClass(6, 1) && (c.GetKit() & 0x10) == 0) || id.IsClass(12, 1);
  return cls && (c.m_baseStats.U32(CCreatureFileHeader::kFlags) & kFlagNoPriestSpells) == 0;
}

// Independent of IsPriestCaster; the portrait handlers combine both tests to decide whether to
// change books.
bool CSpellBookScreen::IsMageCaster(const CGameSprite& c) {
  const CScriptObjectSpec& id = c.m_fileSpec;
  return id.IsClass(1, 1) || id.IsClass(19, 1) || id.IsClass(5, 1);
}

// An id of -1 marks a slot without a member and gives null, as does a game that is not there.
CGameSprite* CSpellBookScreen::GetShownCreature() {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game == nullptr) return nullptr;
  const int32_t id = game->GetPartyMemberId(m_nSelectedSlot);
  return id != -1 ? vortan::ResolveCreature(id) : nullptr;
}

// The result is stored, not asked for again by Refresh, so it has to be renewed before Refresh
// whenever the shown member changes.
void CSpellBookScreen::UpdateAccess() {
  // CanBeControlled with the owner counted refuses another player's member
  // in a session.
  CGameSprite* c = GetShownCreature();
  m_bMayEdit = c != nullptr && c->CanBeControlled(0) ? 1 : 0;
}

// The part of a refresh both books share. The globals are set first and the Lua refresh function
// is called last, so that it reads the new values.
void CSpellBookScreen::RefreshCommon(CGameSprite& c, const char* enabledGlobal, const char* nameGlobal,
                                     const char* refreshFunction) {
  char level[16];
  // Levels are stored from 0 and shown from 1, so m_nSpellLevel 2 gives the token "3".
  std::snprintf(level, sizeof level, "%d", m_nSpellLevel + 1);
  vortan::spellbook::SetToken("LEVEL", level);
  // Hit points are stored as an unsigned 16-bit value. Read without the cast, -5 would be 65531
  // and the dead member would pass as alive.
  const bool alive = int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints)) >= 1;
  // This governs editing, not viewing: a dead member or one who may not be edited still has the
  // book filled.
  vortan::spellbook::SetBool(enabledGlobal, IsCaster(c) && alive && m_bMayEdit != 0);
  vortan::spellbook::SetString(nameGlobal, c.GetNameText().GetString());
  vortan::spellbook::Call(refreshFunction);
}

void CSpellBookScreen::OnActivate() {
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (!SessionRunning() && world != nullptr) {
    // Remembers whether the world was already paused, which OnDeactivate needs to leave such a
    // pause alone.
    m_bPausedOnEntry = world->CheckIfPaused() ? 1 : 0;
    if (m_bPausedOnEntry == 0) TogglePause(*world);
  }
  // Access comes before Refresh, which publishes it as part of the enabled flag.
  UpdateAccess();
  Refresh();
}

void CSpellBookScreen::OnDeactivate() {
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  // Only the pause the book took is given back.
  if (!SessionRunning() && world != nullptr && m_bPausedOnEntry == 0 && world->CheckIfPaused()) TogglePause(*world);
  vortan::ui::ClearMenuFocus();
}

void CSpellBookScreen::ResetGameState() {
  m_nSelectedSlot = 0;
  m_nSpellLevel = 0;
  Refresh();
}

void CSpellBookScreen::UpdateLogic() {
  vortan::ingame::RunWorldLogicStep(*this);
  // The menus say which of their memorisation sparkles have run their course.
  for (int32_t n = 1; n <= kSparkleInstances; ++n)
    if (vortan::spellbook::Call("destroyMemorizationSparkle", nullptr, true, n))
      vortan::ui::DestroyTemplateInstance(Traits().sparkleTemplate, n);
}

void CSpellBookScreen::Draw() { vortan::ingame::RunSharedDrawStep(); }

void CSpellBookScreen::OnRestButtonClick() {
  // The qualified name runs the CScreenOptions version itself, bypassing any override.
  if (CScreenOptions* options = vortan::GetScreenBaseLinks().options) options->CScreenOptions::OnRestButtonClick();
}

void CSpellBookScreen::OnPortraitLClick(int16_t slot) {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  // A refused slot leaves the selection and the shown book as they were.
  if (game == nullptr || slot < 0 || slot >= game->m_nPartySize) return;
  m_nSelectedSlot = slot;
  UpdateAccess();
  SetCursorKind(0);
  Refresh();
  if (m_nSpellLevel >= 0 && m_nSpellLevel < Traits().levels) Refresh();
}

void CSpellBookScreen::OnCharacterChanged(int32_t objectId) {
  CVortanEngine::OnCharacterChanged(objectId);
  CGameSprite* c = GetShownCreature();
  // A change to another member does not touch the open book.
  if (c != nullptr && c->m_id == objectId) Refresh();
}

// Takes a level counted from 0, so the mage book accepts 0 to 8 and the priest book 0 to 6. Others
// are ignored and the current level stays.
void CSpellBookScreen::SetSpellLevel(int32_t level) {
  if (level < 0 || level >= Traits().levels) return;
  m_nSpellLevel = level;
  Refresh();
}

bool CSpellBookScreen::MemorizeSpell(int32_t level, int32_t index) {
  CGameSprite* c = GetShownCreature();
  // In a session the spell can be memorised only where the creature is controlled.
  if (c == nullptr || (SessionRunning() && !c->IsControlledHere())) return false;
  const bool priest = Traits().priest;
  // An index with no known spell behind it stops here, before the creature is changed.
  if ((priest ? c->GetKnownPriestSpell(level, index) : c->GetKnownWizardSpell(level, index)) == nullptr) return false;
  int32_t out = -1;
  const int32_t done = priest ? c->MemorizePriestSpell(level, index, out) : c->MemorizeWizardSpell(level, index, out);
  // The book is rebuilt even when memorising did not succeed; the return value tells the caller
  // which it was.
  Refresh();
  return done != 0;
}

// The index names a spell, not necessarily the copy that goes. With ready A, ready B, cast A,
// ready A at indexes 0 to 3, asking for index 0 removes index 2, which costs no usable spell. Were
// index 2 ready as well, index 3 would go.
bool CSpellBookScreen::UnmemorizeSpell(int32_t level, int32_t index) {
  CGameSprite* c = GetShownCreature();
  if (c == nullptr) return false;
  const bool priest = Traits().priest;
  CCreatureFileMemorizedSpell* named = priest ? c->GetMemorizedPriestSpell(level, index)
                                              : c->GetMemorizedWizardSpell(level, index);
  if (named == nullptr) return false;
  // The name is taken before the removal, as the search, the quick buttons and the Lua call below
  // work from it.
  const CResRef name(named->m_spell);
  // Which copy goes: the first cast copy of the spell, else its last ready one.
  int32_t cast = -1, ready = -1;
  // The loop has no count to go by; the first null marks the end of the level's list.
  for (int32_t i = 0;; ++i) {
    CCreatureFileMemorizedSpell* m = priest ? c->GetMemorizedPriestSpell(level, i) : c->GetMemorizedWizardSpell(level, i);
    if (m == nullptr) break;
    if (CResRef(m->m_spell) != name) continue;
    // Bit 0 set means the copy is ready. The first cast copy is kept, while the ready index is
    // overwritten until the last one remains.
    if ((m->m_flags & 1) == 0) {
      if (cast == -1) cast = i;
    } else {
      ready = i;
    }
  }
  const int32_t removed = cast != -1 ? cast : ready;
  // The quick buttons lose a use only when the copy that goes was ready.
  if (cast == -1) {
    c->UpdateQuickButtonUses(SpellKey(name), -1, false, false);
    c->UpdateActionBarIfSelected(255);
  }
  const CString text = name.ToString();
  // The menus are told the spell's name while the copy is still in the list; Refresh follows once
  // it is gone.
  vortan::spellbook::Call(Traits().unmemorizingFunction, text.GetString());
  if (priest) c->RemoveMemorizedPriestSpell(level, removed);
  else c->RemoveMemorizedWizardSpell(level, removed);
  Refresh();
  return true;
}

void CSpellBookScreen::OnKeyDown(int32_t count) {
  // The traits say which key belongs to this book and which opens its twin, so one handler serves
  // both.
  const BookTraits& traits = Traits();
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      continue;
    }
    const CMerGame* game = vortan::GetScreenBaseLinks().game;
    if (game == nullptr) continue;
    // The first binding of the key under the present Ctrl state acts.
    int32_t id = 0;
    for (int32_t entry = 0; entry < CKeyBindingTable::kSlots; ++entry)
      if (game->m_keyBindings.keys[entry] == key && game->m_keyBindings.second[entry] == int32_t(m_bCtrl)) {
        id = entry + 1;
        break;
      }
    // Id 0 means no binding matched; ids above the portraits do nothing in a book.
    if (id == 0 || id > kLastBookBinding) continue;
    // These ids differ between the books and so cannot be switch cases. In the priest book table
    // entry 5 gives id 6 and leads to the mage book, while entry 6 gives id 7, its own key, and
    // presses button 0.
    if (id == 3 || id == traits.ownKeyId) {
      OnLeftPanelButtonClick(0);
      continue;
    }
    if (id == traits.otherKeyId) {
      OnLeftPanelButtonClick(traits.otherPanelButton);
      continue;
    }
    switch (id) {
      case 1: OnLeftPanelButtonClick(3); break;
      case 2: OnLeftPanelButtonClick(4); break;
      case 4: OnLeftPanelButtonClick(2); break;
      case 5: OnLeftPanelButtonClick(1); break;
      case 8: OnLeftPanelButtonClick(7); break;
      case 9:
        if (SessionRunning()) OnLeftPanelButtonClick(8);
        break;
      case kRestBinding: OnRestButtonClick(); break;
      default:
        // The check above caps the id at 61, so the slot stays within 0 to 5.
        if (id >= kFirstPortraitBinding) OnPortraitLClick(int16_t(id - kFirstPortraitBinding));
        break;
    }
  }
}

// --- The priest book.

const CSpellBookScreen::BookTraits& CScreenPriestSpell::Traits() const {
  static const BookTraits traits{7, "PRIEST", 7, 6, 5, "unmemorizingPriestSpell", "TEMPLATE_priestMemorizationSparkle",
                                 true};
  return traits;
}

void CScreenPriestSpell::OnActivate() {
  CSpellBookScreen::OnActivate();
  // The menu is pushed after the base has refreshed, so it opens on filled globals.
  PushMenuByName("PRIEST");
}

void CScreenPriestSpell::OnDeactivate() {
  CSpellBookScreen::OnDeactivate();
  PopMenuByName("PRIEST");
}

void CScreenPriestSpell::Refresh() {
  CGameSprite* c = GetShownCreature();
  // Without a shown creature the globals keep their former values and the Lua refresh is not
  // called.
  if (c == nullptr) return;
  vortan::spellbook::SetNumber("id", c->m_id);
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
  vortan::spellbook::SetNumber("maxPriestPage", 7);
  RefreshCommon(*c, "priestBookEnabled", "priestName", "refreshPriestBook");
}

void CScreenPriestSpell::OnPortraitLClick(int16_t slot) {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  // The base makes the same test but returns nothing. Without repeating it, a refused slot would
  // go on to the class test with the old member and might change books.
  if (game == nullptr || slot < 0 || slot >= game->m_nPartySize) return;
  CSpellBookScreen::OnPortraitLClick(slot);
  const CGameSprite* c = GetShownCreature();
  // The book changes only for a member who is a mage and not a priest; one who is both, or
  // neither, stays here.
  if (c != nullptr && !IsPriestCaster(*c) && IsMageCaster(*c)) OnLeftPanelButtonClick(5);
}

// --- The mage book (the sequencing choice is in SpellSequencing.cpp).

const CSpellBookScreen::BookTraits& CScreenWizSpell::Traits() const {
  static const BookTraits traits{9, "MAGE", 6, 7, 6, "unmemorizingMageSpell", "TEMPLATE_mageMemorizationSparkle",
                                 false};
  return traits;
}

CGameSprite* CScreenWizSpell::GetShownCreature() {
  CGameSprite* member = CSpellBookScreen::GetShownCreature();
  if (member == nullptr) return nullptr;
  // A member whose statistics name another creature shows that one's book.
  const int32_t other = member->GetLiveStats().GetStat(kStatRedirection);
  // If the redirection names a creature that cannot be resolved, the member's own book is shown.
  if (other != -1)
    if (CGameSprite* shown = vortan::ResolveCreature(other)) return shown;
  return member;
}

void CScreenWizSpell::OnActivate() {
  CSpellBookScreen::OnActivate();
  vortan::spellbook::Call("pushSidebars");
  // The sequencing menu needs both a sequence mode and engine mode 2; otherwise the ordinary mage
  // menu opens.
  PushMenuByName(m_nSequenceMode != 0 && vortan::EngineMode() == 2 ? "CONTINGENCY" : "MAGE");
}

void CScreenWizSpell::OnDeactivate() {
  CSpellBookScreen::OnDeactivate();
  // The mode lasts for one opening, so the next one starts as a plain mage book unless it is set
  // again.
  m_nSequenceMode = 0;
  vortan::spellbook::Call("popSidebars");
  // Both menus are popped instead of working out which was pushed; the mode that decided it has
  // just been cleared.
  PopMenuByName("CONTINGENCY");
  PopMenuByName("MAGE");
}

void CScreenWizSpell::Refresh() {
  CGameSprite* c = GetShownCreature();
  if (c == nullptr) return;
  vortan::spellbook::SetNumber("id", c->m_id);
  vortan::CharacterTableExport().ExportCharacterTable(c->m_id);
  RefreshSequencingGlobals();
  // While sequencing, the pages stop at the highest level the sequence takes; otherwise there are
  // nine.
  vortan::spellbook::SetNumber("maxMagePage", m_nSequenceMode != 0 ? m_nMaxSequenceLevel : 9);
  RefreshCommon(*c, "mageBookEnabled", "mageName", "refreshMageBook");
}

void CScreenWizSpell::OnPortraitLClick(int16_t slot) {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game == nullptr || slot < 0 || slot >= game->m_nPartySize) return;
  CSpellBookScreen::OnPortraitLClick(slot);
  const CGameSprite* c = GetShownCreature();
  // Mirrors the priest book: a priest who is no mage is sent there through button 6.
  if (c != nullptr && !IsMageCaster(*c) && IsPriestCaster(*c)) OnLeftPanelButtonClick(6);
}

void CScreenWizSpell::EraseKnownSpell(const CResRef& spell) {
  CGameSprite* c = GetShownCreature();
  // The shown level doubles as the level the spell is removed from, so the spell must belong to
  // the page that is open.
  if (c == nullptr || m_nSpellLevel < 0 || m_nSpellLevel >= 9) return;
  c->UpdateQuickButtonUses(SpellKey(spell), 0, false, false);
  c->UpdateActionBarIfSelected(255);
  // The memorised copies go before the known spell, so that none is left behind without its entry
  // in the book.
  c->RemoveMemorizedWizardSpellCopies(m_nSpellLevel, spell);
  c->RemoveKnownWizardSpell(spell, m_nSpellLevel);
  Refresh();
}
