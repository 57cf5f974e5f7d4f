// The world screen's developer commands on Ctrl plus a key while cheat keys are on, and the cheat console's panel.
#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/Containers.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/resources/KeyFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageAddEffect.h"
#include "net/messages/NetMessageQueue.h"
#include "framework/screen/ScreenHost.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuKeyboard.h"
#include "ui/WorldGuiSeam.h"

namespace {

// Index of the session permission that HasCheatPermission looks up for the local player's slot.
constexpr int32_t kCheatPermission = 6;
// Resource type whose names the 'i' and 'l' keys list and step through.
constexpr int32_t kVvcType = 1019;
constexpr int32_t kCreatureType = 0x31;
constexpr int32_t kApostropheEntry = 86;
// Game ticks in one hour: 24 of them make 108000, the day length that DayNightStrref wraps the
// game time at.
constexpr uint32_t kHourTicks = 4500;

// Takes ownership of the message. Without a queue it is destroyed on return, so the key then has
// no effect and nothing is logged.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

CGameArea* Visible(CMerGame& game) { return game.GetVisibleArea(); }

// Gives -1 when no area is visible. Callers don't test for that but for the null pointer that
// resolving the id yields.
int32_t HoveredId(CMerGame& game) {
  CGameArea* area = Visible(game);
  return area != nullptr ? area->m_nHoveredObject : -1;
}

// Falls back to (-1, -1) without a visible area, so the 'x' key still has a position to print.
CPoint PointerWorld(CMerGame& game) {
  CGameArea* area = Visible(game);
  return area != nullptr ? area->m_mouseWorld : CPoint(-1, -1);
}

// An effect of the opcode from the hovered creature to `target`, posted
// as the other machines receive it.
void GiveEffect(int32_t target, const CGameSprite& source, uint16_t opcode, uint32_t param1, uint32_t param2,
                uint8_t timing, uint32_t duration, uint8_t flags = 0) {
  ItemEffectRecord r;
  // Must run before the assignments below: the fields not set here keep the values it gives them.
  InitItemEffectRecord(r, opcode);
  r.param1 = param1;
  r.param2 = param2;
  r.timing = timing;
  r.duration = duration;
  // Combined with OR, so the bits the initialiser may have set survive the caller's flags.
  r.dispelResist = uint8_t(r.dispelResist | flags);
  // Both points and both ids come from the source creature. The creature that receives the effect
  // is named only by the message's target id.
  CActiveEffect* e = CActiveEffect::CreateFromRecord(r, EffectSourcePoint(source.m_pos), source.m_id,
                                                     EffectTargetPoint(source.m_pos), source.m_id);
  // A null result means the opcode could not be turned into an effect; nothing is posted then.
  if (e == nullptr) {
    vortan::LogError("debug keys: opcode %u has no effect class", unsigned(opcode));
    return;
  }
  // The raw pointer is wrapped here and its ownership passes into the message, so nothing in this
  // function deletes it.
  Post(std::make_unique<CNetMessageAddEffect>(target, std::unique_ptr<CActiveEffect>(e), 0));
}

// "Base Res Ref: %s" with the worn resources that are set, then the
// animation's sequence and frame.
std::string AnimationInfo(CCreatureAnimation& animation) {
  CString body, weapon, shield, helmet;
  animation.GetCellResRefs(body, weapon, shield, helmet);
  std::string text = std::string("Base Res Ref: ") + body.GetString();
  // Only the body is printed unconditionally; an empty weapon, shield or helmet name leaves out
  // its whole label.
  if (!weapon.IsEmpty()) text += std::string(", Weapon: ") + weapon.GetString();
  if (!shield.IsEmpty()) text += std::string(", Shield: ") + shield.GetString();
  if (!helmet.IsEmpty()) text += std::string(", Helmet: ") + helmet.GetString();
  uint16_t sequence = 0, frame = 0;
  animation.GetCurrentSequenceFrame(sequence, frame);
  // Two 16-bit values give at most 29 characters ("Sequence: 65535, Frame: 65535"), well within
  // the buffer.
  char line[64];
  std::snprintf(line, sizeof line, "Sequence: %d, Frame: %d", int(sequence), int(frame));
  return text + " " + line;
}

// Outside an active session there is nobody to ask, so the answer is yes. In a session the local
// player needs both a slot and the permission.
bool HasCheatPermission() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  if (!vortan::SessionActive(s) || game == nullptr || s.session == nullptr) return true;
  const int32_t slot = s.session->FindPlayerSlot(vortan::LocalPlayerId(s), false);
  // The slot test comes first so that a negative slot, meaning the player was not found, never
  // reaches GetPermission.
  return slot >= 0 && game->m_sessionSettings.GetPermission(slot, kCheatPermission);
}

}  // namespace

// The row order is the order in which 's' steps, and m_nDebugSequence is a row index, not a
// sequence number: row 5 is sequence 8, "Sequence Attack - Shoot". The count is declared with the
// class and has to match the rows, since a larger one would leave blank rows at the end.
const CScreenWorld::DebugSequence CScreenWorld::kDebugSequences[kDebugSequenceCount] = {
    {6, "Sequence Pause"},
    {7, "Sequence Ready"},
    {11, "Sequence Attack - Slash"},
    {12, "Sequence Attack - Backslash"},
    {13, "Sequence Attack - Jab"},
    {8, "Sequence Attack - Shoot"},
    {4, "Sequence Damage"},
    {5, "Sequence Die"},
    {16, "Sequence Sleep"},
    {1, "Sequence Awake"},
    {3, "Sequence Conjure"},
    {2, "Sequence Cast"},
};

void CScreenWorld::ShowDebugLine(const std::string& text) {
  DisplayTextColored(CString(), CString(text.c_str()), kWhite, kWhite);
}

// Looks up the first selected creature and the object under the pointer once for all keys. Each of
// them can be null, so every case that uses one has to test it first.
void CScreenWorld::OnDebugKey(int32_t key) {
  Record("OnDebugKey", key);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  CGameSprite* selected = vortan::ResolveCreature(game->m_selectionGroup.GetFirstId());
  const int32_t hoveredId = HoveredId(*game);
  CAreaObject* hoveredObject = vortan::ResolveObject(hoveredId);
  CGameSprite* hovered = vortan::ResolveCreature(hoveredId);
  char line[256];
  switch (key) {
    case '1': case '6': case '7':
      // The character code itself is the argument: '1' passes 49, '6' passes 54 and '7' passes 55.
      game->DebugCycleAnimation(uint16_t(key));
      return;
    case '2': case '3':
      game->m_selectionGroup.AddActionToMembers(CScriptAction(uint16_t(key == '2' ? 202 : 203), CScriptObjectSpec(), 0, 0, 0),
                                                false, nullptr);
      return;
    case '4':
      // Flips the lowest bit only, so each press turns the outlines on or off.
      m_bDebugTriggerOutlines ^= 1;
      return;
    case '5':
      // The object and the creature are resolved separately from the same id, so both are tested
      // before the animation is read.
      if (hoveredObject == nullptr || hoveredObject->GetObjectType() != kCreatureType || hovered == nullptr ||
          hovered->m_pAnimation == nullptr)
        return;
      ShowDebugLine(AnimationInfo(*hovered->m_pAnimation));
      return;
    case '8':
      m_bDebugSwitch ^= 1;
      return;
    case 'a': {
      if (selected == nullptr) return;
      // The modulo keeps the index inside the table whatever value the member holds.
      const DebugSequence& s = kDebugSequences[m_nDebugSequence % kDebugSequenceCount];
      selected->SetSequence(int16_t(s.sequence));
      // The creature is remembered by id rather than by pointer, so it must be resolved again
      // before use.
      m_nHeldSequenceCreature = selected->m_id;
      ShowDebugLine(s.name);
      return;
    }
    case 'b':
      // Runs 0 to 22 and wraps. The counter is shared with 'f', 'i' and 'l', so each key goes on
      // from the value another left: after 'f' stops at 15, 'b' gives 16.
      m_nDebugCounter = uint8_t(m_nDebugCounter + 1 > 22 ? 0 : m_nDebugCounter + 1);
      std::snprintf(line, sizeof line, "Speed %d", int(m_nDebugCounter));
      ShowDebugLine(line);
      if (hovered != nullptr) {
        // The effect of opcode 163 is posted ahead of the 126 one, which carries the counter.
        // Without a creature under the pointer the counter still advances and is shown.
        GiveEffect(hoveredId, *hovered, 163, 0, 1, 1, 0);
        GiveEffect(hoveredId, *hovered, 126, m_nDebugCounter, 0, 4, 1);
      }
      return;
    case 'c':
      // The chapter screen's text screen; the demo's data names it.
      if (CScreenChapter* chapter = vortan::GetScreenBaseLinks().chapter) {
        // The text is started before the screen becomes the active engine.
        chapter->StartTextScreen(kDebugTextScreen);
        if (vortan::ScreenHost* host = vortan::GetScreenHost()) host->SelectEngine(chapter);
      }
      return;
    case 'd':
      m_bDebugSwitchD ^= 1;
      return;
    case 'e': {
      if (selected == nullptr) return;
      // A visual range of 448 gives 448 / 32 - 1 = 13. A range below 64 gives less than 1 and is
      // replaced by 24.
      int32_t radius = selected->GetVisualRange() / 32 - 1;
      if (radius < 1) radius = 24;
      selected->RefreshVision(uint8_t(radius));
      return;
    }
    case 'f':
      // Runs 0 to 15 and wraps; a 20 left by 'b' becomes 0 here, as 21 is over the limit. It
      // advances even when no creature is selected.
      m_nDebugCounter = uint8_t(m_nDebugCounter + 1 > 15 ? 0 : m_nDebugCounter + 1);
      if (selected != nullptr) selected->TurnTowards(int16_t(m_nDebugCounter));
      return;
    case 'g':
      ShowDebugLine("The Following Areas are Loaded");
      for (CGameArea* area : game->m_gameAreas)
        if (area != nullptr) ShowDebugLine(area->m_resRef.ToString().GetString());
      return;
    case 'h':
      if (GetOptionInt("Game Options", "WILD SURGE KEYS", 0) == 0) return;
      // Steps by two while the line shows half: 2 reads as surge 1 and 200 as surge 100. The next
      // step, 202, passes the limit and resets the value to 0.
      m_nForcedSurge = uint8_t(m_nForcedSurge + 2 > 201 ? 0 : m_nForcedSurge + 2);
      std::snprintf(line, sizeof line, "Surge Number %d", int(m_nForcedSurge / 2));
      ShowDebugLine(line);
      return;
    case 'i': case 'l': {
      // Only 'i' advances; 'l' uses the name the counter already points at.
      if (key == 'i') ++m_nDebugCounter;
      std::unique_ptr<CStringList> list(dimmListResources(kVvcType, nullptr));
      const int32_t count = list != nullptr ? list->GetCount() : 0;
      // Wraps past the last name and also catches a larger value left by another key. It stands
      // before the empty-list return, so an empty list leaves the counter at 0.
      if (m_nDebugCounter >= count) m_nDebugCounter = 0;
      if (count == 0) return;
      POSITION p = list->GetHeadPosition();
      CString name;
      // Reads counter + 1 names, so a counter of 0 ends on the first one.
      for (int32_t i = 0; i <= m_nDebugCounter && p != nullptr; ++i) name = list->GetNext(p);
      ShowDebugLine(name.GetString());
      if (key == 'i') {
        // Choosing with 'i' only sets this flag; the effect itself is created by 'l', at the
        // pointer.
        m_bDebugVvcChosen = 1;
      } else {
        const CPoint at = PointerWorld(*game);
        if (CVEFComposite::Create(name.GetString(), Visible(*game), at, game->GetGroupLeaderId(), at, 0, 0, 0) < 0)
          vortan::LogWarn("debug keys: no visual effect %s", name.GetString());
      }
      return;
    }
    case 'j': {
      // Read once, so all selected creatures get the same destination.
      const CPoint at = PointerWorld(*game);
      for (int32_t id : game->m_selectionGroup.GetIdArray())
        if (CGameSprite* c = vortan::ResolveCreature(id)) GiveEffect(id, *c, 50, 0xFFFFFF00u, 0x1E0000u, 0, 0);
      // The action with the pointer's position is added ahead of action 83 for the whole
      // selection.
      game->m_selectionGroup.AddActionToMembers(CScriptAction(48, at, 0, 0), true, nullptr);
      game->m_selectionGroup.AddActionToMembers(CScriptAction(83, CScriptObjectSpec(), 3, 0, 0), false, nullptr);
      return;
    }
    case 'k':
      // A creature controlled on this machine needs no permission; any other one does. The action
      // goes out as a message instead of being set on the creature here.
      if (hovered != nullptr && (hovered->IsControlledHere() || HasCheatPermission()))
        Post(std::make_unique<CNetMessageAddAction>(hoveredId, CScriptAction(21, CScriptObjectSpec(), 0, 0, 0)));
      return;
    case 'm':
      // The area is dumped only when no object is under the pointer.
      if (hoveredObject != nullptr)
        hoveredObject->DebugDump(CString(), 1);
      else if (CGameArea* area = Visible(*game))
        area->DebugDump(CString(), 1);
      return;
    case 'n':
      if (CGameArea* area = Visible(*game)) {
        area->m_screenEffectTimers[0] = 90;
        area->m_screenEffectTimers[1] = 30;
        area->m_screenEffectTimers[2] = 128;
      }
      return;
    case 'p':
      m_nDebugTarget = hoveredId;
      return;
    case 'q':
      if (hovered == nullptr) return;
      if (hovered->m_curAction.m_id == 108 && !hovered->m_curAction.m_string1.IsEmpty())
        hovered->m_nActionStatus = 65535;
      Post(std::make_unique<CNetMessageAddAction>(hoveredId, CScriptAction(19, CScriptObjectSpec(), 0, 0, 0)));
      return;
    case 'r':
      if (hovered != nullptr) GiveEffect(hoveredId, *hovered, 17, 200, 0x30000, 0, 0);
      return;
    case 's':
      // Only selects and names the next sequence, going from row 11 back to row 0; 'a' applies it
      // to the creature.
      m_nDebugSequence = uint16_t((m_nDebugSequence + 1) % kDebugSequenceCount);
      ShowDebugLine(kDebugSequences[m_nDebugSequence].name);
      return;
    case 't': {
      // The lighting of an hour later; the clock itself stays.
      CTimerWorld& timer = game->m_worldTimer;
      const uint32_t now = timer.m_gameTime;
      // UpdateDayPhase reads the clock, so it is moved for that one call and must be put back
      // after it, or game time would jump by an hour. Each press starts from the real time, so
      // repeated presses don't add up.
      timer.m_gameTime = now + kHourTicks;
      timer.UpdateDayPhase();
      timer.m_gameTime = now;
      return;
    }
    case 'u':
      m_nDebugCounter2 = int32_t(m_keyTable[kApostropheEntry].m_nDelay) + 1;
      return;
    case 'x': {
      const CPoint p = PointerWorld(*game);
      CGameArea* area = Visible(*game);
      // Tiles are 64 by 64 and search squares 16 by 12, so a pointer at 200,130 is on tile 3,2 and
      // search square 12,10.
      std::snprintf(line, sizeof line, "Mouse Position:%d,%d  Tile Position:%d,%d  Search Square:%d,%d", p.x, p.y,
                    p.x / 64, p.y / 64, p.x / 16, p.y / 12);
      // The area name is appended to a string, outside the fixed buffer; without a visible area
      // the label stays blank.
      std::string text = line;
      text += " Area: ";
      if (area != nullptr) text += area->m_resRef.ToString().GetString();
      ShowDebugLine(text);
      return;
    }
    case 'y':
      if (hovered == nullptr) return;
      // One effect of opcode 12 for each listed value. With Shift held all three carry 8 instead,
      // and the opcode 13 effect is posted last either way.
      for (uint32_t p2 : {0x400000u, 0x80000u, 0x20000u})
        GiveEffect(hoveredId, *hovered, 12, 1149, GetShiftKeyState() ? 8u : p2, 0, 0, 0x2);
      GiveEffect(hoveredId, *hovered, 13, 49, 8, 0, 0, 0x2);
      return;
    case 'z':
      // It finds the creature under the pointer by itself, so nothing is passed or tested here.
      CheatLearnAllSpells();
      return;
    case SDLK_RETURN: case SDLK_SPACE:
      if (vortan::IsWorldGuiHidden()) return;
      if (m_bCheatConsoleOpen == 0) {
        StartCheatConsole();
        // Each opening by key resets the edited object and the dump switch, but the text typed
        // earlier stays unless Shift is held.
        vortan::world::SetGlobalNumber("luaEditObjectId", -1);
        vortan::world::SetGlobalNumber("luaEditDebugDump", 0);
        if (GetShiftKeyState()) vortan::world::SetGlobalString("luaEdit", "");
      } else {
        StopCheatConsole();
      }
      return;
    case SDLK_TAB:
      // Handed to the fixed key handler together with whether the action bar is showing.
      RunFixedKeyDown(*game, SDLK_TAB, IsMenuOnStack("WORLD_ACTIONBAR"));
      return;
    default:
      return;
  }
}

// ---- the cheat console's panel ----

void CScreenWorld::StartCheatConsole() {
  // Replaces the action bar with the console's menu. Call it only while the console is closed, as
  // the callers here check, or the menu would be pushed a second time.
  vortan::ui::FocusMenuItemByName("luaEditArea");
  PopMenuByName("WORLD_ACTIONBAR");
  PushMenuByName("cheatConsole");
  m_bCheatConsoleOpen = 1;
}

void CScreenWorld::StopCheatConsole() {
  // Counts every call, including those made while the console is already closed.
  ++m_nCheatConsoleStops;
  m_bCheatConsoleKeyCapture = 0;
  // The menus are swapped back only if the console was open; otherwise a second action bar would
  // be pushed.
  if (m_bCheatConsoleOpen != 0) {
    PushMenuByName("WORLD_ACTIONBAR");
    PopMenuByName("cheatConsole");
  }
  m_bCheatConsoleOpen = 0;
}

void CScreenWorld::ToggleCheatConsole() {
  Record("ToggleCheatConsole");
  // Unlike Enter and Space in OnDebugKey, this leaves the console's Lua globals as they are and
  // doesn't ask whether the GUI is hidden.
  if (m_bCheatConsoleOpen != 0)
    StopCheatConsole();
  else
    StartCheatConsole();
}
