// The console's and the cheats' commands: each acts on the game object, the visible area, the world screen, the talk table or the Lua state.
#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ai/CScript.h"
#include "ai/DialogSession.h"
#include "ai/ScriptCompiler.h"
#include "ai/ScriptedObject.h"
#include "area/AreaExploreMessage.h"
#include "area/AreaWeatherFacts.h"
#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "area/weather/AreaWeather.h"
#include "animation/CreatureAnimation.h"
#include "audio/Sound.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/app/Startup.h"
#include "framework/app/StorePlatform.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceZip.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/ItemSeams.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "scripting/console/ConsoleState.h"
#include "scripting/console/LuaConsole.h"

namespace vortan::console {

namespace {

// Type codes that go with a resource name in RequireResource, CResourceHolder and
// dimmListResources; a lookup needs both the name and the type.
constexpr int32_t kAreaType = 1010;
constexpr int32_t kStoreType = 1014;
constexpr int32_t kCreatureType = 1009;
constexpr int32_t kSpellType = 1006;
constexpr int32_t kAnimationType = 1000;
// The effect that gives its creature the spell named by its resource.
constexpr uint16_t kOpcodeLearnSpell = 147;
// The script action that puts a creature at a point at once.
constexpr uint16_t kActionJumpToPoint = 48;
// Both ends are inclusive, so CreateItemForParty searches 33 - 18 + 1 = 16 slots per member.
constexpr int32_t kFirstBackpackSlot = 18;
constexpr int32_t kLastBackpackSlot = 33;

// Holds 128 until a script changes it. The upper limit of 255 is kept by
// CLUAConsole::SetWaterAlpha, not by the plain setter below, so a new caller of that setter must
// limit the value itself.
int32_t g_waterAlpha = 128;

// Null until both the application object and its world screen exist. Commands can run before that,
// so callers test the result.
CScreenWorld* World() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorld : nullptr; }

// Without a world screen the text is dropped silently, so a command must not rely on its message
// having been seen.
void Show(const std::string& text) {
  if (CScreenWorld* w = World()) w->DisplayText(CString(), CString(text.c_str()));
}

// A lookup result other than kFound becomes null. Callers pass ids such as the -1 of
// ObjectUnderMouse or PartySlotId without checking them and test just the pointer.
CGameSprite* LiveCreature(int32_t id) {
  CGameSprite* c = nullptr;
  return CObjectRegistry::Lookup(id, c) == CObjectRegistry::kFound ? c : nullptr;
}

// The same lookup for an object of no particular kind. Callers narrow the result with
// dynamic_cast, which gives null for a null pointer too, so one test covers both a missing object
// and one of the wrong kind.
CAreaObject* LiveObject(int32_t id) {
  CAreaObject* o = nullptr;
  return CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound ? o : nullptr;
}

CGameArea* VisibleArea() {
  CMerGame* game = GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

// Gives -1 when there is no visible area, the same value TargetId takes to mean that nothing is
// under the mouse.
int32_t ObjectUnderMouse() {
  CGameArea* area = VisibleArea();
  return area != nullptr ? area->m_nHoveredObject : -1;
}

// The party member at `slot` in joining order; -1 (no slot given) and any
// slot outside the party name nobody.
int32_t PartySlotId(int32_t slot) {
  CMerGame* game = GetGame();
  return game != nullptr ? game->GetPartyMemberId(slot) : -1;
}

// The object a targeted command works on: the party member of the slot
// when one is given, else the object under the mouse, else (when asked)
// the visible area's own script object.
int32_t TargetId(int32_t slot, bool areaFallback) {
  // A given slot is final: if it names nobody the answer is -1, and neither the mouse nor the area
  // is tried in its place.
  if (slot != -1) return PartySlotId(slot);
  const int32_t under = ObjectUnderMouse();
  if (under != -1 || !areaFallback) return under;
  CGameArea* area = VisibleArea();
  return area != nullptr ? area->m_nScriptRunner : -1;
}

// The world point under the mouse: the framework's last mouse position
// through the area's viewport; (-1, -1) outside the viewport.
CPoint MouseWorldPoint(CGameArea& area) {
  int32_t x = 0, y = 0;
  GetAppHost().LastMousePosition(x, y);
  return area.m_pViewport->ScreenToWorld(CPoint(x, y));
}

// Takes over the message. When the services have no queue, the message is destroyed on return and
// nothing is sent.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* queue = CurrentGameServices().queue) queue->Add(std::move(message));
}

// The animation names DisplayAllBAMFiles hands to the effects that show
// them; the effects keep only a pointer, so every list lives to the end of
// the run.
std::deque<std::vector<std::string>>& AnimationLists() {
  // A deque, because push_back leaves references to its existing elements valid. A vector could
  // move its lists when it grows and leave earlier effects with dangling pointers.
  static std::deque<std::vector<std::string>> lists;
  return lists;
}

// Adds half the viewport's size to the view's world position. The rectangle's own offset on the
// screen cancels out: a view at (1000, 500) with a rectangle from (10, 20) to (810, 620) gives
// (1400, 800).
CPoint ViewCentre(CGameArea& area) {
  int32_t x = 0;
  int32_t y = 0;
  area.m_pViewport->GetViewPosition(x, y);
  const CRect r = area.m_pViewport->GetViewportRect();
  return CPoint(x + (r.right - r.left) / 2, y + (r.bottom - r.top) / 2);
}

std::string Upper(const char* text) {
  // A null argument counts as empty text, so script arguments can be passed in unchecked.
  std::string s = text != nullptr ? text : "";
  // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the cast.
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The table a GLOBAL, LOCALS or area scope names; null when there is none.
CGameVariableTable* VariableTable(const std::string& scope) {
  CMerGame* game = GetGame();
  if (game == nullptr) return nullptr;
  // The scope words are compared in upper case, so callers put the text through Upper first.
  if (scope == "GLOBAL") return &game->m_variables;
  if (scope == "LOCALS") {
    CGameSprite* c = LiveCreature(ObjectUnderMouse());
    if (c == nullptr) return nullptr;
    // The table is made at first use, and a read is enough: GetGlobal on a creature without local
    // variables leaves an empty table behind. The creature owns it, so the returned pointer must
    // not outlive the creature.
    if (!c->m_pLocalVariables) c->m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
    return c->m_pLocalVariables.get();
  }
  // Text that is neither keyword is taken as an area's name; if the game returns no loaded area
  // for it, there is no table.
  CGameArea* area = game->GetLoadedArea(CResRef(scope.c_str()));
  return area != nullptr ? &area->m_variables : nullptr;
}

// A plain file name: no folder separators, no drive, no NUL, no leading dot.
bool IsPlainFileName(const char* name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files, so the loop has just
  // the separators and the drive colon left to find.
  if (name == nullptr || name[0] == '\0' || name[0] == '.') return false;
  for (const char* p = name; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') return false;
  return true;
}

// A folder below the current one: relative and without "..".
bool IsContainedFolder(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return false;
  const std::filesystem::path p(folder);
  // is_absolute alone is not enough on Windows: "C:mods" has a drive but is relative to that
  // drive's current folder, and "\mods" has a root but no drive. The other tests catch these two
  // forms.
  if (p.is_absolute() || p.has_root_name() || folder[0] == '/' || folder[0] == '\\') return false;
  for (const auto& part : p)
    if (part == "..") return false;
  // Stricter than the loop above: ".." is refused inside a name too, as in "a..b". It also catches
  // "a\..\b" where the backslash is no separator and the whole text is a single path component.
  return std::string_view(folder).find("..") == std::string_view::npos;
}

}  // namespace

void ShowMissingResource(const char* name) { Show(std::string("Error File ") + (name ? name : "") + " does not exist\n"); }

// Commands call this first, so that a wrong name gives the player a message instead of silence. A
// null name counts as missing and is shown as an empty one.
bool RequireResource(const char* name, int32_t type) {
  if (name != nullptr && dimmHasResource(name, type)) return true;
  ShowMissingResource(name);
  return false;
}

int32_t WaterAlpha() { return g_waterAlpha; }
void SetWaterAlpha(int32_t alpha) { g_waterAlpha = alpha; }

// Makes at most one item, whatever the party's size. With slot -1 the members are tried in order
// and the first one with an empty backpack slot gets it; with a slot given, that member alone is
// tried. False means a missing resource, no game, or no room.
bool CreateItemForParty(const char* item, uint16_t c1, uint16_t c2, uint16_t c3, int32_t slot) {
  if (!RequireResource(item, CItemInstance::kResourceType)) return false;
  CMerGame* game = GetGame();
  if (game == nullptr) return false;
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
    if (slot != -1 && i != slot) continue;
    CGameSprite* member = LiveCreature(game->GetPartyMemberId(i));
    if (member == nullptr) continue;
    for (int32_t s = kFirstBackpackSlot; s <= kLastBackpackSlot; ++s) {
      if (member->m_equipment[s]) continue;
      auto made = std::make_unique<CItemInstance>(CResRef(item), c1, c2, c3, uint16_t(0), 0u);
      // A count of 0 asks for the ability's full charges. With counts 5, 0, 0 on an item of two
      // abilities, the first keeps 5, the second is filled to its maximum and the third is passed
      // over, because the item has no such ability.
      const uint16_t counts[3] = {c1, c2, c3};
      for (int32_t a = 0; a < 3; ++a)
        if (counts[a] == 0 && a < made->GetAbilityCount()) made->SetUsageCount(a, made->GetAbilityMaxCharges(a));
      // The item is recorded in two places: m_equipment owns it, and the slot table of the item
      // services holds the same pointer without owning it. Both must change together, or the two
      // would disagree about what the creature carries.
      CItemInstance* placed = made.release();
      member->m_equipment[s].reset(placed);
      GetItemCreatureServices().Fields(*member).slots[s] = placed;
      return true;
    }
  }
  return false;
}

// Builds a creature from its resource and puts it on the open spot nearest the centre of the view.
// A missing resource, area or resource image ends it before the creature is made, so there is
// nothing to undo.
bool PlaceCreature(const char* name) {
  if (!RequireResource(name, kCreatureType)) return false;
  CGameArea* area = VisibleArea();
  if (area == nullptr) return false;
  const CPoint centre = ViewCentre(*area);
  // The search map counts in cells, not world points, so the centre is divided by the cell size
  // here and the cell found is multiplied back below. The creature therefore stands at a cell's
  // corner, not exactly at the centre.
  const CPoint cell(centre.x / CAreaSearchMap::kCellWidth, centre.y / CAreaSearchMap::kCellHeight);
  // The constructor below reads the image that this holder supplies, so the holder has to stay in
  // scope until the creature is built.
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(CResRef(name));
  const uint8_t* image = holder.GetData();
  if (image == nullptr) return false;
  const std::string resource = CResRef(name).ToString().GetString();
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true,
                            resource.c_str());
  c->SetResRef(CResRef(name));
  // The name is a fixed-size field that may be filled to its last byte with no terminator; strnlen
  // keeps the read inside it.
  const std::string script(reinterpret_cast<const char*>(c->m_scriptName),
                           strnlen(reinterpret_cast<const char*>(c->m_scriptName), sizeof c->m_scriptName));
  // A creature with a script name is entered in the area's name table with its object id as the
  // value. One without a name is left out, as it would otherwise be stored under an empty name.
  if (!script.empty()) {
    CGameVariable v;
    v.SetName(script.substr(0, 32));
    v.m_intValue = c->m_id;
    area->m_scriptNames.SetVariable(v);
  }
  // The search depends on the creature's own terrain table and personal space, which is why the
  // creature is built before its place is known.
  const CPoint open =
      area->m_searchMap.FindNearestOpenPoint(cell.x, cell.y, c->GetTerrainTable(), c->GetPersonalSpace(), 0xFFFF);
  // A creature without an animation uses list type 0.
  const uint8_t kind = c->m_pAnimation != nullptr ? c->m_pAnimation->GetListType() : 0;
  c->AddToArea(area, CPoint(open.x * CAreaSearchMap::kCellWidth, open.y * CAreaSearchMap::kCellHeight), 0, kind);
  return true;
}

// Sent as a message so that every machine of a session explores the area.
void ExploreVisibleArea() {
  CGameArea* area = VisibleArea();
  Post(std::make_unique<CNetMessageExploreArea>(area != nullptr ? area->m_resRef : CResRef(), 0, 0));
}

}  // namespace vortan::console

using namespace vortan::console;

// ---- CLUAConsole ----

void CLUAConsole::DisplayText(const char* text) {
  if (CScreenWorld* w = World()) w->DisplayText(CString(), CString(text != nullptr ? text : ""));
}

void CLUAConsole::MoveToArea(const char* area) {
  if (!RequireResource(area, kAreaType)) return;
  if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pWorld != nullptr)
    g_pVortanKestra->m_pWorld->MovePartyToArea(area);
}

// The world screen does the work when there is one. Before it exists, the value is written
// straight into the base stats of the selected creatures, and ids that no longer name a live
// creature are passed over.
void CLUAConsole::SetCurrentXP(int32_t xp) {
  if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pWorld != nullptr) {
    g_pVortanKestra->m_pWorld->SetSelectedExperience(xp);
    return;
  }
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  for (int32_t id : game->m_selectionGroup.GetIdArray())
    if (CGameSprite* c = LiveCreature(id)) c->m_baseStats.SetU32(CCreatureFileHeader::kXP, uint32_t(xp));
}

// With a world screen every value of `which` is left to it. Without one just 0 (multiplayer) and 1
// (chapter) do something, and then only if that screen exists.
void CLUAConsole::CreateEngine(int32_t which) {
  if (g_pVortanKestra == nullptr) return;
  if (g_pVortanKestra->m_pWorld != nullptr) {
    g_pVortanKestra->m_pWorld->CreateEngine(which);
    return;
  }
  if (which == 0 && g_pVortanKestra->m_pMultiPlayer != nullptr) {
    g_pVortanKestra->SelectEngine(g_pVortanKestra->m_pMultiPlayer);
  } else if (which == 1 && g_pVortanKestra->m_pChapter != nullptr) {
    g_pVortanKestra->SelectEngine(g_pVortanKestra->m_pChapter);
  }
}

void CLUAConsole::StartStore(const char* store) {
  if (!RequireResource(store, kStoreType)) return;
  CMerGame* game = vortan::GetGame();
  // The leader serves as both parties of the store call below, so a leader id that finds no live
  // creature ends the command here.
  if (game == nullptr || LiveCreature(game->GetGroupLeaderId()) == nullptr) return;
  const int32_t leader = game->GetGroupLeaderId();
  if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pWorld != nullptr)
    g_pVortanKestra->m_pWorld->StartStore(leader, leader, CResRef(store), 1, 1, 1);
}

void CLUAConsole::CreateCreature(const char* creature) { PlaceCreature(creature); }

void CLUAConsole::CreateItem(const char* item, uint16_t charges1, uint16_t charges2, uint16_t charges3, int32_t slot) {
  CreateItemForParty(item, charges1, charges2, charges3, slot);
}

void CLUAConsole::ExploreArea() { ExploreVisibleArea(); }

// A kind beyond a byte names no weather: it is not cut down to one that does.
void CLUAConsole::SetWeather(int32_t kind) {
  CScreenWorld* w = World();
  CMerGame* game = vortan::GetGame();
  // The range is tested before the cast to uint8_t below, which would turn 257 into 1.
  if (w == nullptr || w->m_pWeather == nullptr || game == nullptr || kind < 0 || kind > 0xFF) return;
  const WeatherAreaFacts facts = WeatherFactsOf(game->GetVisibleArea());
  w->m_pWeather->SetWeather(&facts, w->m_pWeatherView, game->m_worldTimer.m_gameTime, uint8_t(kind));
}

// A sound of the visible area, played once at the point under the mouse;
// the mixer keeps a released sound playing after this object is gone.
void CLUAConsole::PlaySound(const char* sound, uint16_t volume, uint32_t rate) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = VisibleArea();
  if (sound == nullptr || game == nullptr || area == nullptr) return;
  CSound s;
  s.SetResRef(CResRef(sound));
  // Only a sound that does not loop is released when done.
  if (s.GetLooping() == 0) s.SetReleaseWhenDone(true);
  s.SetChannel(0, game->m_nVisibleArea);
  s.SetVolume(volume);
  // An integer division: a rate of 22050 gives 44, and a rate below 500 gives 0.
  s.SetFrequency(rate / 500);
  const CPoint at = MouseWorldPoint(*area);
  s.PlayAt(at.x, at.y + 1, 0, 0);
}

void CLUAConsole::AddGold(int32_t amount) {
  if (CMerGame* game = vortan::GetGame()) game->AddPartyGold(amount);
}

// Scope and name are both turned to upper case, so "chapter" and "CHAPTER" reach the same
// variable. A scope without a table changes nothing and shows no message.
void CLUAConsole::SetGlobal(const char* name, const char* scope, int32_t value) {
  CGameVariableTable* table = VariableTable(Upper(scope));
  if (table == nullptr) return;
  const std::string key = Upper(name);
  if (CGameVariable* v = table->FindVariable(key)) {
    // An existing variable is changed in place, so its other fields stay as they are.
    v->m_intValue = value;
    return;
  }
  CGameVariable v;
  v.SetName(key.substr(0, 32));
  v.m_intValue = value;
  table->SetVariable(v);
}

// Shows a line such as "Global: CHAPTER GLOBAL set to 3". When the scope has no table, the line
// holds the name and scope alone.
void CLUAConsole::GetGlobal(const char* name, const char* scope) {
  const std::string key = Upper(name);
  const std::string where = Upper(scope);
  std::string message = "Global: " + key + " " + where;
  if (CGameVariableTable* table = VariableTable(where)) {
    if (CGameVariable* v = table->FindVariable(key)) {
      char line[512];
      // snprintf cuts the line to 511 characters and a terminator, so a long name from a script
      // cannot overrun the buffer.
      std::snprintf(line, sizeof line, "%s set to %d", message.c_str(), int(v->m_intValue));
      message = line;
    } else {
      message += "Does not exist";
    }
  }
  Show(message);
}

namespace {

// The talk table is switched first, so that the quest table rebuilt afterwards is made under the
// new setting. The rebuild needs a live group leader; without one just the switch takes effect.
void SetStrref(bool on) {
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->SetStrrefOn(on);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int32_t leader = game->GetGroupLeaderId();
  if (LiveCreature(leader) != nullptr) game->BuildQuestsTable(leader);
}

}  // namespace

void CLUAConsole::StrrefOn() { SetStrref(true); }
void CLUAConsole::StrrefOff() { SetStrref(false); }

void CLUAConsole::EnableCheatKeys(int32_t on) {
  if (CScreenWorld* w = World()) w->m_bCheatKeysEnabled = on;
}

void CLUAConsole::AddSpell(const char* spell, int32_t slot) {
  if (!RequireResource(spell, kSpellType)) return;
  // The same choice as TargetId without its area fallback.
  const int32_t target = slot != -1 ? PartySlotId(slot) : ObjectUnderMouse();
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeLearnSpell);
  record.timing = 1;
  std::unique_ptr<CActiveEffect> effect(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
  if (effect == nullptr) return;
  // The spell's name is set on the finished effect, not in the record it was made from, so this
  // must come before the effect is moved into the message.
  effect->m_resource = CResRef(spell);
  // Without a target object the message finds nobody and the effect goes.
  Post(std::make_unique<CNetMessageAddEffect>(target, std::move(effect), uint8_t(0)));
}

// The qualified name is needed: a plain SetWaterAlpha would find this method and call it without
// end. A value of 300 is stored as 255, while 40 stays 40.
void CLUAConsole::SetWaterAlpha(int32_t alpha) { vortan::console::SetWaterAlpha(alpha < 255 ? alpha : 255); }

void CLUAConsole::CreateVEFVidCell(const char* effect) {
  CGameArea* area = VisibleArea();
  if (effect == nullptr || area == nullptr) return;
  // Create returns an object id, not a pointer. The id is looked up again and cast, so a failed
  // creation shows as null below.
  const int32_t id = CVEFComposite::Create(effect, area, ViewCentre(*area), -1, CPoint(-1, -1), 0, 0, 0);
  auto* made = dynamic_cast<CVEFComposite*>(LiveObject(id));
  if (made == nullptr) return;
  made->m_targetId = ObjectUnderMouse();
  made->m_attached = 1;
  made->m_speed = 6;
}

void CLUAConsole::AdvanceRealTime(int32_t ticks) {
  if (CMerGame* game = vortan::GetGame()) game->m_nFrameCounter += uint32_t(ticks);
}

// The first animation that makes a live effect at the view centre shows
// them all, one after another, and stays until the list is done.
void CLUAConsole::DisplayAllBAMFiles() {
  CGameArea* area = VisibleArea();
  if (area == nullptr) return;
  std::unique_ptr<CStringList> names(dimmListResources(kAnimationType, nullptr));
  if (names == nullptr) return;
  std::vector<std::string> list;
  // The names are copied because the resource list is freed when this method returns, while the
  // effect goes on using them.
  for (POSITION p = names->GetHeadPosition(); p != nullptr;) list.emplace_back(names->GetNext(p).GetString());
  const CPoint centre = ViewCentre(*area);
  for (const std::string& name : list) {
    auto* shown = dynamic_cast<CVEFComposite*>(
        LiveObject(CVEFComposite::Create(name, area, centre, -1, CPoint(-1, -1), 0, 0, 0)));
    if (shown == nullptr) continue;
    // This moves the very list the loop runs over, so the loop must not take another step; the
    // return below makes sure of that. The list has to be in its final place before its address is
    // given to the effect.
    AnimationLists().push_back(std::move(list));
    shown->SetNameSequence(&AnimationLists().back());
    shown->m_flags |= CVEFComposite::kKeepAlive;
    return;
  }
}

// Each dialog is read and its conditions compiled as a conversation with
// the object under the mouse would need them; what fails to read or compile
// shows in the log.
void CLUAConsole::TestAllDialog() {
  const int32_t id = ObjectUnderMouse();
  if (id == -1) return;
  CStringList* names = dimmListResources(1011, nullptr);
  if (names == nullptr) return;
  CDialogSession session;
  session.Reset();
  for (POSITION p = names->GetHeadPosition(); p != nullptr;) {
    // The reference points into the list, which is why the list is deleted after the loop. The
    // list belongs to this method once dimmListResources has returned it.
    const CString& name = names->GetNext(p);
    Show(name.GetString());
    session.SetDialog(CResRef(name), id, id, 0);
    vortan::LogInfo("Console: TestAllDialog %s: %zu states", name.GetString(), session.m_states.size());
  }
  session.Reset();
  delete names;
}

void CLUAConsole::PlayMovie(const char* movie) {
  if (CScreenWorld* w = World()) w->PlayMovie(CResRef(movie).ToString().GetString());
}

// LogSet and LogMessages accept their argument and do nothing with it.
void CLUAConsole::LogSet(const char*) {}
void CLUAConsole::LogMessages(int32_t) {}

// The folder lies under the user folder, where the script writer writes and
// which it guards; a target that cannot be found writes and shows nothing.
void CLUAConsole::WriteScript(const char* folder, int32_t slot) {
  if (folder == nullptr) return;
  // With no slot given and nothing under the mouse, the visible area's script object is the
  // target, so its scripts are written.
  const int32_t id = TargetId(slot, true);
  CAreaObject* object = LiveObject(id);
  auto* scripted = dynamic_cast<CScriptedObject*>(object);
  if (scripted == nullptr) return;
  std::string relative = folder;
  if (!IsContainedFolder(folder)) {
    vortan::LogError("Console: WriteScript refuses the folder \"%s\": not a folder below the user folder", folder);
    return;
  }
  std::error_code ec;
  // With the error code overload a folder that cannot be created does not throw. The full path is
  // used just here; the script writer below gets the folder as it was passed in.
  std::filesystem::create_directories(vortan::ResolvePath(("home:/" + relative).c_str()), ec);
  for (CScript* script : scripted->m_scripts)
    if (script != nullptr) script->WriteSource(CString(folder), *scripted);
  // A creature is reported by its own resource name. For any other scripted target the message
  // names the visible area.
  if (auto* c = dynamic_cast<CGameSprite*>(scripted)) {
    Show(std::string("Wrote Sprite Scripts: ") + c->m_resRef.ToString().GetString());
  } else if (CGameArea* area = VisibleArea()) {
    Show(std::string("Wrote Area Scripts: ") + area->m_resRef.ToString().GetString());
  }
}

// The whole text is compiled before a target is looked for, so a single error means that none of
// its actions is added. The errors go to the world screen, if there is one.
void CLUAConsole::Eval(const char* actions, int32_t slot) {
  const std::string text = actions != nullptr ? actions : "";
  vortan::LogInfo("eval: %s\n", text.c_str());
  CScriptCompiler compiler;
  compiler.CompileActionText(text);
  if (!compiler.m_sErrors.IsEmpty()) {
    if (CScreenWorld* w = World())
      w->DisplayTextColored(CString("Action Errors:"), compiler.m_sErrors, 0xD7C8A0, 0xD7C8A0);
    return;
  }
  auto* target = dynamic_cast<CScriptedObject*>(LiveObject(TargetId(slot, true)));
  if (target == nullptr || compiler.m_pResponse == nullptr) return;
  for (CScriptAction* action : compiler.m_pResponse->m_actions)
    if (action != nullptr) target->AppendAction(*action);
}

void CLUAConsole::Exec(lua_State* L, const char* file) {
  if (file == nullptr) return;
  std::ifstream in(vortan::ResolvePath(file), std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int top = lua_gettop(L);
  // Mode "t" accepts source text alone; a precompiled chunk fails to load.
  if (luaL_loadbufferx(L, text.data(), text.size(), file, "t") == LUA_OK) vortan::CallProtected(L, 0, LUA_MULTRET, nullptr, true);
  // Drops whatever was left above the old top: the error message of a failed load or the results
  // of the chunk, whose number is not known beforehand because of LUA_MULTRET.
  lua_settop(L, top);
}

// The name must be a plain file name and the folder one below the current
// folder: the archive path and the packed tree are built from them.
void CLUAConsole::WorkshopUpload(const char* name, const char* folder) {
  if (name == nullptr || folder == nullptr) return;
  if (!IsPlainFileName(name)) {
    vortan::LogError("Console: WorkshopUpload refuses the name \"%s\": not a plain file name", name);
    return;
  }
  if (!IsContainedFolder(folder)) {
    vortan::LogError("Console: WorkshopUpload refuses the folder \"%s\": absolute or leaving the current folder", folder);
    return;
  }
  std::error_code ec;
  // The staging folder is created before the paths are compared, because weakly_canonical resolves
  // links just in the part of a path that exists.
  std::filesystem::create_directories(vortan::ResolvePath("mod_staging"), ec);
  // The name "mymod" gives "mod_staging/mymod.mod".
  const std::string archive = vortan::ResolvePath((std::string("mod_staging/") + name + ".mod").c_str());
  // A folder that holds the staging folder ("." among them) would pack the
  // archive being written into itself, growing until the disk is full.
  const std::filesystem::path source = std::filesystem::weakly_canonical(vortan::ResolvePath(folder), ec);
  const std::filesystem::path staging = std::filesystem::weakly_canonical(vortan::ResolvePath("mod_staging"), ec);
  std::string sourceText = source.generic_string();
  // Both texts end in a slash so that the prefix test compares whole folder names. Without it
  // "/g/mod" would count as holding "/g/mod_staging". With it "/g/mod/" passes, while "/g/" and
  // "/g/mod_staging/" itself are refused.
  if (sourceText.empty() || sourceText.back() != '/') sourceText += '/';
  const std::string stagingText = staging.generic_string() + "/";
  if (ec || stagingText.compare(0, sourceText.size(), sourceText) == 0) {
    vortan::LogError("Console: WorkshopUpload refuses the folder \"%s\": it holds the staging folder", folder);
    return;
  }
  // The upload below is given the bare name and no path, so the archive is written first.
  dimmZipFolder(source.c_str(), archive.c_str());
  if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pStorePlatform != nullptr)
    g_pVortanKestra->m_pStorePlatform->UploadWorkshopMod(name);
}

// `choices` is a stack index. It is used before anything else is pushed, so a negative index still
// means what the caller meant. Each lua_setglobal pops the value pushed just before it, which
// leaves the stack as it was.
void CLUAConsole::PickDialog(lua_State* L, int choices) {
  lua_pushvalue(L, choices);
  lua_setglobal(L, "debugResponseTable");
  lua_pushinteger(L, 1);
  lua_setglobal(L, "debugResponseIndex");
}

void CLUAConsole::ResetAchievements() {
  if (g_pVortanKestra != nullptr) g_pVortanKestra->ResetPlatformAchievements();
}

// ---- CLUACheats ----

void CLUACheats::GiveItemToParty(const char* item, uint16_t charges1, uint16_t charges2, uint16_t charges3) {
  // Slot -1 lets the first member with room take the item; the party gets one item, not one for
  // each member.
  CreateItemForParty(item, charges1, charges2, charges3, -1);
}

void CLUACheats::KaelosAttacks() { PlaceCreature("kaelsatt"); }
void CLUACheats::KaelosDefends() { PlaceCreature("kaelsdef"); }

void CLUACheats::Midas() {
  if (CMerGame* game = vortan::GetGame()) game->AddPartyGold(500);
}

void CLUACheats::CowKill() { GiveItemToParty("scrlzz", 1, 0, 0); }

// Every call searches for room afresh, so when one member's backpack fills up the remaining items
// go to the next member.
void CLUACheats::CriticalItems() {
  GiveItemToParty("misc78", 1, 0, 0);
  GiveItemToParty("scrl2k", 1, 0, 0);
  GiveItemToParty("scrl3F", 1, 0, 0);
}

// The potions get 5 charges on their first ability; the zeros fill up any further abilities an
// item has.
void CLUACheats::FirstAid() {
  GiveItemToParty("potn08", 5, 0, 0);
  GiveItemToParty("potn20", 5, 0, 0);
  GiveItemToParty("scrlpet", 1, 0, 0);
}

void CLUACheats::Tovik() {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = VisibleArea();
  if (game == nullptr || area == nullptr) return;
  // One action with one target point is built for the whole selection, so all its members are sent
  // to the same point.
  const CScriptAction jump(kActionJumpToPoint, MouseWorldPoint(*area), 0, -1);
  game->m_selectionGroup.AddActionToMembers(jump, true, nullptr);
}

void CLUACheats::ExploreArea() { ExploreVisibleArea(); }

void CLUACheats::TheGreatGonzo() {
  // Each pass searches for an open point again from the same view centre. Results are not looked
  // at, so a missing resource shows its message ten times.
  for (int i = 0; i < 10; ++i) PlaceCreature("chickdef");
}
