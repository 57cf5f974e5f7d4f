// The base actions that scroll the view for every player, play a sound in the view, advance the chapter, show a movie or a text screen, reveal world-map areas and fill a creature's dialog tokens.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ai/ScriptedObject.h"
#include "ai/ViewActions.h"
#include "ai/ViewMessages.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "audio/Sound.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/ChapterScreens.h"
#include "game/WorldEventScreens.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MessagePayload.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PresentationPackets.h"
#include "net/SessionRequests.h"
#include "net/messages/NetMessageQueue.h"
#include "net/messages/PendingMessages.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesText.h"

namespace vortan::view {
namespace {

// An action answers kDone even when there is nothing to act on, such as no game or no visible
// area. kFailed comes only from a scroll without a target, a sound that is missing or looping, and
// a movie that is not available.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;
constexpr int32_t kMovieType = 1023;
constexpr uint8_t kFemale = 2;
constexpr int32_t kFeedbackMapUpdated = 10;

// The offset between a view's top left corner and its centre: subtract it from a centre to get the
// corner, add it to a corner to get the centre. A viewport from 0 to 640 gives 320 across. Without
// an area or a view it is (0, 0), so corner and centre fall together.
CPoint HalfView(CGameArea* area) {
  CMeridian* view = area != nullptr ? AreaMeridian(area) : nullptr;
  if (view == nullptr) return CPoint(0, 0);
  const CRect& r = view->m_viewportRect;
  return CPoint((r.right - r.left) >> 1, (r.bottom - r.top) >> 1);
}

CGameArea* VisibleArea() {
  const CMerGame* game = GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

// Fills the caller's string and returns a reference to that same string, so one buffer can serve
// many lookups, but each result is good only until the next. Without a talk table the text is that
// of an empty entry.
const CString& TalkText(uint32_t strref, CString& out) {
  TalkEntry e;
  if (CTalkTable* talk = ApplicationTalkTable()) talk->Lookup(strref, e);
  out = e.text;
  return out;
}

void SetToken(CTalkTable& talk, const char* token, const CString& text) { talk.m_tokens.SetAt(token, text.GetString()); }

// The engine strings of the gendered tokens: female, then any other gender.
struct GenderedToken {
  const char* token;
  uint32_t female, other;
};
// SetCreatureTokens walks this whole table, so a new row is set without any other change.
constexpr GenderedToken kGendered[] = {
    {"SIRMAAM", 0xF002AA, 0xF002FD},     {"GIRLBOY", 0xF00261, 0xF00214},    {"BROTHERSISTER", 0xF002FE, 0xF00215},
    {"LADYLORD", 0xF0029D, 0xF002A9},    {"MALEFEMALE", 0xF00252, 0xF002AF}, {"HESHE", 0xF002FB, 0xF0026A},
    {"HISHER", 0xF0026B, 0xF0026D},      {"HIMHER", 0xF0026B, 0xF0026C},     {"MANWOMAN", 0xF00321, 0xF002B0},
    {"SONDAUGHTER", 0xF0022F, 0xF00302},
};

// The area becomes visible on the map, and with `canTravel` revealable for
// travel; its other flags stay.
void RevealOnWorldMap(CMerGame& game, const CResRef& area, bool canTravel) {
  // The flags are only added, so a later call with `canTravel` false does not take travel away
  // again. An area the map does not list is passed over.
  uint32_t index = 0;
  if (game.m_worldMap.FindArea(0, area, index))
    if (CWorldMapArea* entry = game.m_worldMap.GetArea(0, index))
      entry->m_flags |= CWorldMapArea::kVisible | (canTravel ? uint32_t(CWorldMapArea::kRevealable) : 0u);
}

// The packet's payload after its three header bytes, when the session
// allows its sender.
bool TakePresentationPacket(uint8_t kind, uint8_t subtype, int32_t slot, const uint8_t* packet, size_t size,
                            std::span<const uint8_t>& payload) {
  const CMultiplayerSession* session = CurrentGameServices().session;
  // The size must be tested before the subtraction below: size_t is unsigned, so a packet of 2
  // bytes would give a huge payload length instead of -1. Exactly 3 bytes passes, with an empty
  // payload.
  if (session == nullptr || packet == nullptr || size < 3) return false;
  if (!AcceptPresentationPacket(kind, subtype, slot, *session)) return false;
  // The span points into the packet and copies nothing, so it must be parsed before the packet's
  // buffer goes away.
  payload = std::span<const uint8_t>(packet + 3, size - 3);
  return true;
}

// Runs on the machine that a client's ShowTextScreen asks. The sender is checked before anything
// is parsed, and false means the packet was refused or could not be read; a request kept for later
// still answers true.
bool OnTextScreenRequest(int32_t slot, const uint8_t* packet, size_t size) {
  std::span<const uint8_t> payload;
  TextScreenPacket p;
  if (!TakePresentationPacket(kTextScreenKind, kTextScreenRequestSubtype, slot, packet, size, payload) ||
      !ParseTextScreenPacket(payload, p))
    return false;
  // A dialog or a busy world screen keeps it for the world update.
  const CMerGame* game = GetGame();
  // Without a game there is nothing to wait for, and the screen is shown at once.
  if (game != nullptr && !WorldRequestCarriedOutNow(*game)) {
    WorldEventScreens().SetPendingTextScreen(p.name);
    return true;
  }
  ChapterScreens().ShowTextScreen(p.name.c_str(), true);
  return true;
}

// Applies the reveal sent by RevealWorldMapArea to this machine's map. Unlike a text screen it
// does not wait for the world screen, and it neither posts feedback nor sends the reveal on.
bool OnMapReveal(int32_t slot, const uint8_t* packet, size_t size) {
  std::span<const uint8_t> payload;
  MapRevealPacket p;
  if (!TakePresentationPacket(kWorldMapKind, kMapRevealSubtype, slot, packet, size, payload) ||
      !ParseMapRevealPacket(payload, p))
    return false;
  CMerGame* game = GetGame();
  if (game == nullptr) return false;
  RevealOnWorldMap(*game, CResRef(p.area.c_str()), p.canTravel != 0);
  return true;
}

}  // namespace

// Takes 64-bit values so that callers can add or subtract a half view without overflow: 2147483647
// + 320 would not fit in 32 bits. The limit is applied before the narrowing, on both sides of
// zero.
CPoint HeldViewPoint(int64_t x, int64_t y) {
  return CPoint(int32_t(std::clamp<int64_t>(x, -kViewPointLimit, kViewPointLimit)),
                int32_t(std::clamp<int64_t>(y, -kViewPointLimit, kViewPointLimit)));
}

// Takes the wanted top left corner, but the message carries centres, since the view may differ in
// size on each machine. A corner of 680 with a half view of 320 is sent as 1000; a machine whose
// half view is 400 then scrolls to corner 600. The speed travels as one byte.
uint16_t ScrollViewTo(CScriptedObject& self, int32_t x, int32_t y, int32_t speed) {
  CGameArea* visible = VisibleArea();
  if (visible == nullptr) return kDone;
  CMeridian* view = AreaMeridian(visible);
  const CPoint half = HalfView(self.m_pArea);
  int32_t vx = 0, vy = 0;
  // Without a view the start stays at corner (0, 0).
  if (view != nullptr) view->GetViewPosition(vx, vy);
  auto scroll = std::make_unique<CNetMessageShowAreaAndScroll>(
      visible->m_resRef, HeldViewPoint(int64_t(vx) + half.x, int64_t(vy) + half.y),
      HeldViewPoint(int64_t(x) + half.x, int64_t(y) + half.y), uint8_t(speed), self.m_id, self.m_id);
  self.PostObjectMessage(std::move(scroll));
  return kDone;
}

// Turns the script's point, meant as the centre, into a corner. ScrollViewTo adds the same half
// view back, so the message carries the point itself unless a limit held it.
uint16_t ScrollViewToPoint(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  const CPoint half = HalfView(self.m_pArea);
  const CPoint corner = HeldViewPoint(int64_t(a.m_point.x) - half.x, int64_t(a.m_point.y) - half.y);
  return ScrollViewTo(self, corner.x, corner.y, a.m_number1);
}

// The target's position is read once, here, so the scroll does not follow a target that moves on.
uint16_t ScrollViewToTarget(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  const CPoint half = HalfView(target->m_pArea);
  return ScrollViewTo(self, target->m_pos.x - half.x, target->m_pos.y - half.y, self.m_curAction.m_number1);
}

uint16_t PlaySoundInView(CScriptedObject& self, CAreaObject*) {
  CSound sound;
  sound.SetResRef(CResRef(self.m_curAction.m_string1));
  // A looping sound is refused because it has no end, while the sound started here is released
  // when it is done.
  if (sound.GetRes() == nullptr || sound.GetLooping()) return kFailed;
  CGameArea* visible = VisibleArea();
  // The CSound is a local that goes out of scope right after the start, so this has to be set
  // before PlayAt.
  sound.SetReleaseWhenDone(true);
  sound.SetChannel(2, visible != nullptr ? visible->m_nSlot : CSound::kNoArea);
  int32_t vx = 0, vy = 0;
  if (CMeridian* view = visible != nullptr ? AreaMeridian(visible) : nullptr) view->GetViewPosition(vx, vy);
  const CPoint half = HalfView(self.m_pArea);
  // Corner plus half view places the sound at the centre of the view.
  sound.PlayAt(vx + half.x, vy + half.y, 0, 0);
  return kDone;
}

// A client only asks for the next chapter and changes nothing of its own. A host or a game without
// a session clears the chapter kills, raises the variable and then shows the screen, so the screen
// gets the new number.
uint16_t IncrementChapter(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return kDone;
  const GameServices services = CurrentGameServices();
  CGameVariable* chapter = game->m_variables.FindVariable("CHAPTER");
  const CString text = self.m_curAction.m_string1;
  if (SessionClient(services)) {
    // The request carries the wanted number, not a step: with CHAPTER at 3 it asks for 4, and
    // without the variable for 1.
    if (services.handler != nullptr) SessionRequests().SendChapterRequest(*services.handler, (chapter ? chapter->m_intValue : 0) + 1, text);
    return kDone;
  }
  auto reset = [](int32_t id) {
    if (CGameSprite* c = ResolveCreature(id)) c->m_characterStats.ResetChapterKills();
  };
  // The list stores creature ids in its pointer slots, hence the cast; they are not addresses.
  // GetNext also moves `pos` on. An id that no longer resolves is skipped.
  for (POSITION pos = game->m_keptCreatures.GetHeadPosition(); pos != nullptr;)
    reset(int32_t(reinterpret_cast<intptr_t>(game->m_keptCreatures.GetNext(pos))));
  for (int32_t i = 0; i < game->m_nPartySize; ++i) reset(game->GetPartyMemberId(i));
  // A missing variable is not created; the number shown is then 0.
  if (chapter != nullptr) ++chapter->m_intValue;
  const int32_t number = chapter != nullptr ? chapter->m_intValue : 0;
  // A host shows the chapter even with an empty text, while outside a session an empty text shows
  // nothing, though the chapter has still advanced.
  if (SessionHost(services))
    ChapterScreens().ShowChapter(number, text, true);
  else if (!text.IsEmpty())
    ChapterScreens().ShowChapter(number, text, false);
  return kDone;
}

uint16_t PlayMovieAction(CScriptedObject& self, CAreaObject*) {
  const CString& name = self.m_curAction.m_string1;
  const CResRef movie(name);
  bool available = dimmFindResource(movie, kMovieType, false) != nullptr;
  if (!available) {
    const CMerGame* game = GetGame();
    if (game != nullptr) {
      const C2DATable& sounds = game->m_rules.Table(RuleTable::MVESND);
      // A movie without a resource still counts as available when its cell in the OVERRIDE line of
      // the table differs from the table's default.
      available = !(sounds.GetAt(CString("OVERRIDE"), movie.ToString()) == sounds.m_default);
    }
  }
  if (!available) return kFailed;
  if (WorldScreenSeam* world = CurrentGameServices().world) world->PlayMovie(movie.ToString());
  return kDone;
}

// A client shows nothing here and sends a request, which OnTextScreenRequest handles on the other
// side. Client and host pass an empty text on as well; only outside a session is it dropped.
uint16_t ShowTextScreen(CScriptedObject& self, CAreaObject*) {
  const GameServices services = CurrentGameServices();
  const CString& text = self.m_curAction.m_string1;
  if (SessionClient(services)) {
    if (services.handler != nullptr) SessionRequests().SendTextScreenRequest(*services.handler, text);
  } else if (SessionHost(services)) {
    ChapterScreens().ShowTextScreen(text, true);
  } else if (!text.IsEmpty()) {
    ChapterScreens().ShowTextScreen(text, false);
  }
  return kDone;
}

uint16_t RevealWorldMapArea(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return kDone;
  const CResRef area(self.m_curAction.m_string1);
  // Only action 170 opens the area for travel too; under another id it just becomes visible.
  const bool canTravel = self.m_curAction.m_id == 170;
  RevealOnWorldMap(*game, area, canTravel);
  if (CGameSprite* leader = ResolveCreature(game->GetPartyMemberId(0)))
    leader->BuildFeedbackText(kFeedbackMapUpdated, 0, 0, 0, -1, 0, CString());
  const GameServices services = CurrentGameServices();
  // Host and client alike send the reveal, after their own map has been changed.
  if (SessionActive(services) && services.handler != nullptr)
    SessionRequests().SendWorldMapReveal(*services.handler, area.ToString(), uint8_t(canTravel ? 1 : 0));
  return kDone;
}

// The tokens live in the application's one talk table, so each call overwrites those of the
// creature before. Rows of the token table are applied last and replace a fixed token of the same
// name.
uint16_t SetCreatureTokens(CScriptedObject&, CAreaObject* target) {
  // The cast gives null both for no target and for an object that is not a creature, so the one
  // test below covers both.
  auto* c = dynamic_cast<CGameSprite*>(target);
  CTalkTable* talk = ApplicationTalkTable();
  const CMerGame* game = GetGame();
  if (c == nullptr || talk == nullptr || game == nullptr) return kDone;
  const CScriptObjectSpec& spec = c->GetAIType();
  CString race, cls, text;
  game->m_rules.GetRaceName(spec.m_Race, race);
  game->m_rules.GetClassNameLower(spec.m_Class, c->GetKit(), c->m_dwFlags, cls, c);
  SetToken(*talk, "GABBER", c->GetNameText());
  SetToken(*talk, "RACE", race);
  SetToken(*talk, "CLASS", cls);
  const bool female = spec.m_Gender == kFemale;
  for (const GenderedToken& t : kGendered) SetToken(*talk, t.token, TalkText(female ? t.female : t.other, text));
  // Data-driven tokens: a row is applied while its skip flag reads 0; the
  // statistic is the creature's first statistics record's.
  ApplyStatTokens(
      game->m_rules.Table(RuleTable::TOKENTXT), false, true,
      [&](int32_t stat) { return c->m_derivedStats.GetStat(stat); },
      [&](const CString& token, const CString& value) { SetToken(*talk, token.GetString(), value); });
  return kDone;
}

void InstallPresentationReceivers(CNetMessageHandler& handler) {
  // A chapter request waits for the world screen like the other requests:
  // the handler's receiver keeps it.
  handler.SetReceiver(kChapterKind, kChapterRequestSubtype, [&handler](int32_t slot, const uint8_t* p, size_t n) {
    return handler.OnChapterRequest(slot, p, n);
  });
  handler.SetReceiver(kTextScreenKind, kTextScreenRequestSubtype, OnTextScreenRequest);
  handler.SetReceiver(kWorldMapKind, kMapRevealSubtype, OnMapReveal);
}

// The chapter request goes back to the handler's own receiver, the same one the install sets,
// while the other two are left empty.
void UninstallPresentationReceivers(CNetMessageHandler& handler) {
  handler.SetReceiver(kChapterKind, kChapterRequestSubtype, [&handler](int32_t slot, const uint8_t* p, size_t n) {
    return handler.OnChapterRequest(slot, p, n);
  });
  handler.SetReceiver(kTextScreenKind, kTextScreenRequestSubtype, {});
  handler.SetReceiver(kWorldMapKind, kMapRevealSubtype, {});
}

}  // namespace vortan::view

// The order and widths here must match Unmarshal field by field. The caller's id is not written.
void CNetMessageShowAreaAndScroll::Marshal(std::vector<uint8_t>& payload) const {
  vortan::payload::Writer w;
  w.ReferenceOrNone(m_targetId);
  w.ResNameText(m_area);
  w.I32(m_start.x);
  w.I32(m_start.y);
  w.I32(m_end.x);
  w.I32(m_end.y);
  w.U8(m_speed);
  payload = w.Take();
}

// Reads into locals and sets the members only once every field has been read, so a short packet
// leaves the message as it was.
bool CNetMessageShowAreaAndScroll::Unmarshal(std::span<const uint8_t> packet) {
  vortan::payload::Reader in(packet);
  int32_t target = -1;
  CResRef area;
  CPoint start, end;
  uint8_t speed = 0;
  if (!in.Optional(target) || !in.ResNameText(area) || !in.I32(start.x) || !in.I32(start.y) || !in.I32(end.x) ||
      !in.I32(end.y) || !in.U8(speed))
    return false;
  m_targetId = target;
  // The payload has no caller, so a received message has none.
  m_callerId = -1;
  m_area = area, m_start = start, m_end = end, m_speed = speed;
  return true;
}

// Works in two steps: show the named area with the view at the start point, then scroll to the end
// point in whichever area is visible. An invalid area name skips the first step.
void CNetMessageShowAreaAndScroll::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (m_area.IsValid()) {
    CGameArea* area = game->GetLoadedArea(m_area);
    // The resource is looked up first, so LoadArea is called only for an area that exists.
    if (area == nullptr && dimmFindResource(m_area, CGameArea::kAreaResourceType, false) != nullptr)
      area = game->LoadArea(m_area.ToString(), 0, 0);
    if (area != nullptr) {
      game->SwitchVisibleAreaTo(*area);
      if (CMeridian* view = vortan::AreaMeridian(area)) {
        // Uses this machine's own half view to turn the sent centre back into a corner.
        const CPoint half = vortan::view::HalfView(area);
        const CPoint corner = vortan::view::HeldViewPoint(int64_t(m_start.x) - half.x, int64_t(m_start.y) - half.y);
        view->SetViewPosition(corner.x, corner.y, true);
      }
    } else {
      vortan::LogInfo("View scroll: area %s is neither loaded nor known", static_cast<const char*>(m_area.ToString()));
    }
  }
  // Read again after the switch. If the named area could not be shown, the scroll still runs in
  // the area that was already visible.
  CGameArea* shown = game->GetVisibleArea();
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (shown == nullptr || world == nullptr) return;
  const CPoint half = vortan::view::HalfView(shown);
  const CPoint end = vortan::view::HeldViewPoint(int64_t(m_end.x) - half.x, int64_t(m_end.y) - half.y);
  // A speed of 0 is raised to 1; the largest byte, 255, fits in int16_t.
  world->StartScroll(end.x, end.y, int16_t(m_speed == 0 ? 1 : m_speed));
}
