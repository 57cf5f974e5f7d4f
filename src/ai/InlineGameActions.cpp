// The inline base actions on the game state: time, reputation, experience, the journal, the master area, scripted saves, variables, tokens and the party's saved places.
#include "ai/InlineGameActions.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "ai/TextVisualExportActions.h"
#include "ai/TravelActions.h"
#include "ai/VariableActions.h"
#include "creature/GameSprite.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "area/GameArea.h"
#include "game/CampaignMessages.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/WorldMap.h"
#include "game/WorldScreenSeam.h"
#include "net/session/MultiplayerSession.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "net/NetMessageSetVariable.h"
#include "net/messages/PendingMessages.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "rules/tables/CGameRules.h"

namespace vortan::inline_actions {
namespace {

constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
// Answered by the travel stepper between its stages, when the action still has work left.
constexpr uint16_t kRunning = 0;
// Action 66 multiplies its hours by this: 2 hours advance the clock by 9000 ticks.
constexpr uint32_t kTicksPerHour = 4500;
// The highest stage at which the travel stepper still answers kRunning.
constexpr int32_t kTravelWaitEnd = 15;
constexpr int32_t kStoreResource = 0x3F6;

std::string Upper(const CString& text) {
  // MakeUpper works in place, so a copy is changed and the caller's string keeps its case.
  CString upper = text;
  upper.MakeUpper();
  return upper.GetString();
}

// The master area is one of the game's master areas by the rule table,
// and loaded.
uint16_t SetMasterArea(CMerGame& game, const CString& name) {
  CPoint where;
  const C2DATable& table = game.m_rules.Table(RuleTable::MastArea);
  // The table is searched with the upper-case name. The cell found is not used; its being there is
  // the whole test.
  if (!table.Find(CString(Upper(name).c_str()), where, 0)) {
    CString text = name;
    text += ": That's no master area, that's my wife!";  // built and dropped, as the other refusals
    (void)text;
    return kFailed;
  }
  // A name in the table is not enough: an area that is not loaded fails, and the previous master
  // area stays in force.
  CGameArea* area = game.GetLoadedArea(CResRef(name.GetString()));
  if (area == nullptr) return kFailed;
  game.m_pMasterArea = area;
  return kDone;
}

uint16_t ScriptedSave(CScriptedObject& self, CMerGame& game) {
  // A client answers done without posting, so its script goes on while the saving is left to the
  // host. The installed run makes the same test again.
  if (SessionClient(CurrentGameServices())) return kDone;
  // The remapped slot is written back: the action keeps the slot it saved to.
  int32_t& slot = self.m_curAction.m_number1;
  // Slots 0 to 2 move to 3 to 5, so 1 becomes 4. The moved slot lies outside the tested range, so
  // running the same action again does not shift it twice.
  if (game.m_bRemapSaveSlots != 0 && slot >= 0 && slot <= 2) slot += 3;
  self.PostObjectMessage(std::make_unique<CNetMessageSaveGame>(uint8_t(slot & 0xFF), self.m_id, self.m_id));
  return kDone;
}

// 404 and 405: the bits of the split variable (string 1 the name, string 2
// the scope) set or cleared, announced (its run writes it).
uint16_t VariableBits(CScriptedObject& self, bool set) {
  const CScriptAction& a = self.m_curAction;
  // The scope is the first six characters in upper case; a shorter one is taken whole.
  const std::string scope = Upper(a.m_string2).substr(0, 6);
  char normal[32];
  size_t length = 0;
  CGameVariableTable::NormaliseName(a.m_string1.GetString(), normal, length);
  // Built from the length NormaliseName reports, so the buffer does not have to end in a zero.
  const std::string name(normal, length);
  const TriggerVariable found = ReadSplitVariable(self, a.m_string1, a.m_string2);
  // The value for a missing variable: setting bits starts from 0 and gives number 1 itself,
  // clearing gives 0. For a stored 6 and number 1 of 3, setting gives 7 and clearing gives 4.
  int32_t value = set ? a.m_number1 : 0;
  if (found.variable != nullptr)
    value = set ? (found.variable->m_intValue | a.m_number1) : (found.variable->m_intValue & ~a.m_number1);
  self.PostObjectMessage(std::make_unique<CNetMessageSetVariable>(scope, name, value, uint8_t(0), self.m_id, self.m_id));
  return kDone;
}

// A joined variable, created in the game's table when missing (whatever
// scope it named) and looked up again.
CGameVariable* FindOrCreateGlobal(CScriptedObject& self, CMerGame& game, const CString& joined) {
  // A joined name is a six-character scope followed directly by the variable's name: GLOBALDoor
  // splits into GLOBAL and DOOR. Text of six characters or fewer leaves the name empty.
  const std::string upper = Upper(joined);
  const CString scope(upper.substr(0, std::min<size_t>(6, upper.size())).c_str());
  const CString name(upper.size() > 6 ? upper.substr(6).c_str() : "");
  if (CGameVariable* v = self.FindVariableRef(scope, name)) return v;
  CGameVariable record;
  record.SetName(name.GetString());
  record.m_intValue = 0;
  game.m_variables.SetVariable(record);
  // This can still be null, as the record went into the game's table and the scope may lead the
  // lookup elsewhere. Callers must test the result.
  return self.FindVariableRef(scope, name);
}

uint16_t OnceOnlyAdd(CScriptedObject& self, CMerGame& game) {
  const CScriptAction& a = self.m_curAction;
  CGameVariable* first = FindOrCreateGlobal(self, game, a.m_string1);
  // The first variable is the guard: once it is non-zero, the sum is not made again and the action
  // still counts as done.
  if (first == nullptr || first->m_intValue != 0) return kDone;
  CGameVariable* second = FindOrCreateGlobal(self, game, a.m_string2);
  // The lookup of the first may move when the second is created in the
  // same table: found again before writing.
  first = FindOrCreateGlobal(self, game, a.m_string1);
  // Both are tested before either is written, so the guard is not set for a sum that could not be
  // made.
  if (first == nullptr || second == nullptr) return kDone;
  first->m_intValue = 1;
  // Added as unsigned values because signed overflow is undefined in C++; a sum past the range
  // wraps around.
  second->m_intValue = int32_t(uint32_t(second->m_intValue) + uint32_t(a.m_number1));
  return kDone;
}

// Works across several calls, with its stage kept in number 2 of the current action. Stage 0 or
// below moves the party, stage 1 synchronizes the players and the later stages count calls. Number
// 2 therefore has to survive between calls, and a script must start it at 0 for the party to
// travel.
uint16_t TravelStepper(CScriptedObject& self, CMerGame& game) {
  CScriptAction& a = self.m_curAction;
  int32_t& stage = a.m_number2;
  if (stage <= 0) {
    const uint16_t status =
        uint16_t(game.TravelPartyFromList(dynamic_cast<CGameSprite*>(&self), a.m_id == 237 ? 0 : 1));
    // Any other status goes back as it is with the stage unchanged, so a further call tries the
    // travel again.
    if (status != kDone) return status;
    stage = 1;
    return kRunning;
  }
  if (stage == 1) {
    // A done answer ends the action at once, without the wait. Any other status leads into the
    // counting stages.
    if (travel::SynchronizePlayers(self, nullptr) == kDone) return kDone;
    stage = 2;
    return kRunning;
  }
  // The wait enters at stage 2. Stages 2 to 15 answer kRunning and stage 16 answers kDone, which
  // makes 15 calls in all.
  const bool over = stage > kTravelWaitEnd;
  ++stage;
  return over ? kDone : kRunning;
}

// 325: the session left first (a leave that forces), then the start screen
// in mode 3.
void LeaveToStartScreen() {
  // Held by value, so the screen hooks used after Leave come from the services as they were before
  // it.
  const GameServices s = CurrentGameServices();
  if (SessionActive(s) && s.session != nullptr) s.session->Leave(true);
  ScreenHooks(s).ReturnToStartScreen(3);
}

void SetToken(const CString& token, const CString& text) {
  // Without a talk table no token is set, and the actions calling this still answer done.
  if (CTalkTable* talk = ApplicationTalkTable()) talk->m_tokens.SetAt(token.GetString(), text.GetString());
}

}  // namespace

uint16_t GameStateAction(CScriptedObject& self, CAreaObject* target) {
  CMerGame* game = GetGame();
  // Tested once for all the cases, so without a game every id fails, even those that only post a
  // message.
  if (game == nullptr) return kFailed;
  CScriptAction& a = self.m_curAction;
  switch (a.m_id) {
    case 66:
      game->GetWorldTimer().AdvanceCurrentTime(uint32_t(a.m_number1) * kTicksPerHour);
      return kDone;
    case 353:
      // Number 1 counts units of 15 ticks: 10 advances the time by 150.
      game->GetWorldTimer().AdvanceTime(uint32_t(a.m_number1) * 15u);
      return kDone;
    // Sets the reputation rather than adding to it, by asking for the difference. The stored value
    // is ten times the script's: for a wanted 12 and a stored 105, 105 / 10 is 10, so the change
    // is 20. The division drops the last digit, here 5, from the reckoning.
    case 162:
      // In 64 bits: a script's number times ten may leave the int range.
      game->ChangeReputation(int16_t((int64_t(a.m_number1) - game->m_nReputation / 10) * 10), 0);
      return kDone;
    case 163:
      // A relative change, unlike 162: number 1 of -2 asks for -20.
      game->ChangeReputation(int16_t(int64_t(a.m_number1) * 10), 0);
      return kDone;
    case 164:
      game->AddPartyExperience(uint32_t(a.m_number1));
      return kDone;
    case 173:
      game->m_journal.AddEntry(uint32_t(a.m_number1), uint16_t(a.m_number2));
      return kDone;
    case 263:
      game->m_journal.RemoveEntry(uint32_t(a.m_number1));
      return kDone;
    case 235:
      game->m_journal.MarkEntryDone(uint32_t(a.m_number1));
      return kDone;
    case 185: return SetMasterArea(*game, a.m_string1);
    case 190: return ScriptedSave(self, *game);
    case 387:
      // The value is stored although the answer is 0xFFFE, so here that status does not mean that
      // nothing happened.
      game->m_nScriptValue = uint32_t(a.m_number1);
      return kFailed;
    case 404: return VariableBits(self, true);
    case 405: return VariableBits(self, false);
    case 446: return OnceOnlyAdd(self, *game);
    case 247:
      SetToken(a.m_string1, GetStrrefText(uint32_t(a.m_number1)));
      return kDone;
    case 248: {
      auto* creature = dynamic_cast<CGameSprite*>(target);
      // A target that is null or not a creature leaves the token as it was.
      if (creature != nullptr) SetToken(a.m_string1, creature->GetNameText());
      return kDone;
    }
    case 335: {
      // String 1 names the variable and string 2 the token, whereas in 247 and 248 string 1 is the
      // token.
      const TriggerVariable v = ReadJoinedVariable(self, a.m_string1);
      SetToken(a.m_string2, CString(std::to_string(v.Value()).c_str()));
      return kDone;
    }
    case 236:
      game->StorePartyLocations(0);
      return kDone;
    case 237:
    case 326: return TravelStepper(self, *game);
    case 310:
      if (a.m_string1.IsEmpty() || a.m_string2.IsEmpty()) return kFailed;
      game->MoveKeptCreatures(a.m_string1, a.m_string2, a.m_point, uint32_t(self.m_id));
      return kDone;
    case 292: return texts::DisplayStringOverCarriers(self, target);
    case 230:
      // Raised just for the length of the RestParty call. A return added between these lines would
      // leave later rests marked as scripted.
      game->m_bScriptedRest = 1;
      // Number 1 is used twice, as a yes or no and as a value. Number 3 is inverted, so 0 passes
      // true, and number 2 is passed one higher.
      game->RestParty(0xFF, uint32_t(a.m_number2) + 1, a.m_number1 != 0, a.m_number3 == 0, uint32_t(a.m_number1));
      game->m_bScriptedRest = 0;
      return kDone;
    case 343:
      game->TransitionToExpansion(0, 0, -1);
      return kDone;
    case 309:
      // Goes back without leaving the session first, which is what sets it apart from 325.
      ScreenHooks(CurrentGameServices()).ReturnToStartScreen(-1);
      return kDone;
    case 325:
      LeaveToStartScreen();
      return kDone;
    case 406:
      // Only the low byte is looked at, so 256 clears the last save just as 0 does.
      if ((a.m_number1 & 0xFF) == 0) ScreenHooks(CurrentGameServices()).ClearStartScreenLastSave();
      return kFailed;
    case 347:
      game->m_worldMap.SetEncounterChance(a.m_string1, a.m_string2, uint32_t(a.m_number1));
      return kDone;
    case 360: {
      const CResRef store(a.m_string1.GetString());
      // The store must exist as a resource before its prices are recorded; a misspelt name fails
      // here and changes nothing. Each price keeps its low 16 bits.
      if (dimmFindResource(store, kStoreResource, false) == nullptr) return kFailed;
      game->SetStorePrices(store, uint32_t(a.m_number1) & 0xFFFF, uint32_t(a.m_number2) & 0xFFFF);
      return kDone;
    }
    case 367:
      self.PostObjectMessage(std::make_unique<CNetMessageSetWorldMap>(CResRef(a.m_string1.GetString()), self.m_id, self.m_id));
      return kDone;
    case 372:
      self.PostObjectMessage(std::make_unique<CNetMessageSetCampaign>(a.m_string1, self.m_id, self.m_id));
      return kDone;
    case 373:
    case 374:
      // 373 and 374 send the same flags; the byte after them is 1 for the first and 0 for the
      // second.
      self.PostObjectMessage(std::make_unique<CNetMessageWorldMapAreaFlags>(
          CResRef(a.m_string1.GetString()), uint32_t(a.m_number1), uint8_t(a.m_id == 373 ? 1 : 0), self.m_id, self.m_id));
      return kDone;
    default: return kFailed;
  }
}

void RunScreenFade(const CNetMessageScreenFade& m) {
  CVideo* video = ProcessVideo();
  if (video == nullptr) return;
  // The length is a global that outlives the message, so a later message with 0 reuses the last
  // length given.
  if (m.m_x != 0) g_nFadeLength = m.m_x;
  // A fade out starts from the full picture and a fade in from black; the
  // visible area's viewport steps the rest, one step a frame.
  video->m_nFadeDirection = m.m_direction != 0 ? 1 : 0;
  // Reads the length updated above, so it has to come after it. A fade out of length 30 starts
  // with the counter at 30, a fade in at 0.
  video->m_nFadeCounter = video->m_nFadeDirection != 0 ? g_nFadeLength : 0;
  // The test is on the message's length and not on g_nFadeLength, so a message with 0 also takes
  // the twenty steps, whatever length was kept.
  if (m.m_x < 10)
    for (int i = 0; i < 20; ++i) StepVideoFade(*video);
  video->m_bRedrawEntireScreen = 1;
  LogInfo("Screen fade: %s, level %d of %d", m.m_direction != 0 ? "out" : "in", int(video->m_nFadeCounter),
          int(g_nFadeLength));
}

// Gives the posted messages their effect: ScriptedSave and PostCutsceneMode only queue them. The
// lambdas capture nothing and ask for the game when they run, so they hold no pointer to a
// particular game object.
void InstallGameStateMessageRuns() {
  CNetMessageSaveGame::Installed() = [](const CNetMessageSaveGame& m) {
    CMerGame* game = GetGame();
    // ScriptedSave does not check the slot against the number of save names, so a slot past the
    // end is dropped here.
    if (game == nullptr || SessionClient(CurrentGameServices()) || m.m_slot >= GetSaveNameCount()) return;
    // SaveGame is not told the slot; it has to find the name already set.
    game->m_saveName = game->GetSaveSlotName(m.m_slot, 1);
    // An answer of 0 means the save failed. It is logged and goes no further, since the action
    // that posted the message has already answered done.
    if (game->SaveGame(1, 0, 1, 0) == 0) LogWarn("Script save: slot %d was not written", int(m.m_slot));
  };
  CNetMessageScreenFade::Installed() = [](const CNetMessageScreenFade& m) { RunScreenFade(m); };
  CNetMessageCutsceneMode::Installed() = [](const CNetMessageCutsceneMode& m) {
    CMerGame* game = GetGame();
    if (game == nullptr) return;
    const GameServices services = CurrentGameServices();
    if (m.m_flag != 0) {
      // A game the player paused runs on for the cut-scene; the host (or a
      // game without a session) decides that, clients follow its pause.
      WorldScreenSeam* world = services.world;
      // The pause call is a toggle, so it must be made only while the game is paused; otherwise it
      // would stop a running one.
      if (world != nullptr && world->m_bPaused && !SessionClient(services)) world->TogglePauseGame(0, 1, 0, 1, 0);
      game->SetInteractionMode(CMerGame::kModeCutscene);
      // Only the first script level runs while the countdown lasts.
      game->m_bCutscene = 1;
      // Each message that turns the mode on starts the countdown again from 45.
      game->m_nCutsceneCountdown = 45;
      if (services.cursor != nullptr) services.cursor->SetCursor(0, false, -1);
      game->m_nCursorOverride = 4;
      if (CGameArea* visible = game->GetVisibleArea()) visible->m_nScrollDirection = 0;
      ScreenHooks(services).SwitchToWorldScreen();
    } else {
      // The normal mode comes back only if the cut-scene mode is still set, so a mode chosen by
      // something else in the meantime is kept. The steps below run in either case.
      if (game->m_nInteractionMode == CMerGame::kModeCutscene) game->SetInteractionMode(CMerGame::kModeNormal);
      game->m_bCutscene = 0;
      if (services.world != nullptr) services.world->m_nCutsceneEndCountdown = 15;
    }
    LogInfo("Cut-scene mode: %s, interaction mode 0x%X", m.m_flag != 0 ? "on" : "off",
            unsigned(game->m_nInteractionMode));
  };
}

}  // namespace vortan::inline_actions
