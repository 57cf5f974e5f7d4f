// Resting: the entry of every rest, the rest rounds, inn cost, dreams, the rest movie and the 'r' packets.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/RestScreensSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "game/NewGameMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageDisplayText.h"
#include "framework/core/CTalkTable.h"
#include "net/NetMessages.h"

namespace {

// Carries a rest from the request to its last screen, in a single game or across a session.
// RestParty decides who acts: a single game or a host goes on to DoRest, or the host parks the
// rest while it is busy, and a client sends an 'R' packet instead. DoRest works out rounds, time,
// gold and healing on every machine but a client, then handles the dream, the screen and the movie
// on all of them. A host announces its rest with an 'A' packet, which OnRestAnnounced feeds back
// through RestParty on the client.
constexpr uint32_t kRoundTicks = 36000;
constexpr int16_t kActionRested = 96;
constexpr int16_t kTriggerRested = 147;
constexpr int32_t kTableType = 1012;

// The list of followers stores ids in its pointer slots, so the pointer is turned back into a
// number and never followed.
int32_t IdOf(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

CNetMessageQueue* Queue(const CMerGame& game) {
  if (game.m_pPartyMessageQueue != nullptr) return game.m_pPartyMessageQueue;
  return vortan::CurrentGameServices().queue;
}
// Takes ownership of the message. With no queue at hand the message is destroyed here and nothing
// is sent.
void Post(const CMerGame& game, std::unique_ptr<CNetMessage> m) {
  if (CNetMessageQueue* q = Queue(game)) q->Add(std::move(m));
}

// A variable that was never set reads as 0, so a game without DREAM and CHAPTER counts as dream 0
// in chapter 0.
int32_t VariableValue(const CMerGame& game, const char* name) {
  const CGameVariable* v = const_cast<CMerGame&>(game).m_variables.FindVariable(name);
  return v != nullptr ? v->m_intValue : 0;
}

bool DreamTableExists(int32_t n) {
  char name[24];  // room for any int32_t, so the name is never cut
  std::snprintf(name, sizeof name, "DRMTXT%d", n);
  return dimmFindResource(CResRef(name), kTableType, false) != nullptr;
}

// Lowest byte first. GetU32 reads the same order, and the two must change together or hosts and
// clients misread each other.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Reads four bytes without a length check; the packet handlers compare the full size before they
// call it.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::vector<int32_t> PartyAndFollowers(const CMerGame& game, bool followers) {
  std::vector<int32_t> ids;
  if (!followers) {
    for (int32_t i = 0; i < game.m_nPartySize; ++i) ids.push_back(game.GetPartyMemberId(i));
  } else {
    CPtrList& list = const_cast<CPtrList&>(game.m_followingCreatures);
    for (POSITION p = list.GetHeadPosition(); p != nullptr;) ids.push_back(IdOf(list.GetNext(p)));
  }
  return ids;
}

}  // namespace

// Looks for the first dream table after DREAM and up to CHAPTER. With DREAM 2, CHAPTER 5 and a
// table for 4, dream 4 is certain because it belongs to an earlier chapter. If only table 5
// exists, it needs a lucky roll and no dream shown by the rest before. When nothing is chosen the
// old DREAM comes back, which DoRest takes as no new dream.
int32_t CMerGame::ChooseDream() {
  const int32_t d = VariableValue(*this, "DREAM");
  const int32_t c = VariableValue(*this, "CHAPTER");
  int32_t e = -1;
  for (int32_t n = d + 1; n <= c; ++n)
    if (DreamTableExists(n)) {
      e = n;
      break;
    }
  int32_t dream = d;
  // Rolls from 0 to 10922 pass, since 10922 * 3 = 32766 lies below 32768; that is about one in
  // three.
  if (e >= 0 && e < c) dream = e;
  else if (e >= 0 && e == c && m_bDreamShown == 0 && vortan::Rand15() * 3 < 0x8000) dream = e;
  m_bDreamShown = 0;
  return dream;
}

// False means only that the dream scripts took over. True can also mean that the rest was sent to
// the host or put aside for later, so callers must not read it as a finished rest.
bool CMerGame::RestParty(uint8_t dream, uint32_t hours, bool inn, bool movie, uint32_t cost, bool received) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  IRestScreens& screens = vortan::RestScreens();
  if (!inn && screens.IsPaused() && !vortan::SessionClient(s)) screens.TogglePause();
  if (CheckDreamScripts()) {
    // (An inn rest's members clear their rest state through the set-rest-state
    // message once creatures keep it.)
    screens.SwitchTo(IRestScreens::kWorld);
    return false;
  }
  if (!vortan::SessionActive(s)) {
    DoRest(dream, hours, inn, movie, cost);
    return true;
  }
  if (vortan::SessionClient(s)) {
    if (received) {
      DoRest(dream, hours, inn, movie, cost);
    } else if (s.handler != nullptr) {
      // Ten bytes: hours, inn, movie, cost. The dream is left out because the host chooses it.
      // OnRestRequest reads these exact offsets.
      std::vector<uint8_t> p;
      PutU32(p, hours);
      p.push_back(inn ? 1 : 0);
      p.push_back(movie ? 1 : 0);
      PutU32(p, cost);
      s.handler->SendRestPacket('R', p);
    }
    return true;
  }
  if (screens.IsBusy() || m_nInteractionMode == kModeWatchedDialog || m_nInteractionMode == kModeDialog ||
      m_sessionSettings.m_bDialogActive == 1) {
    screens.SetPendingRest(dream, hours, inn, movie, cost);
  } else {
    // The host holds the game paused while DoRest runs, and lifts the pause afterwards only if it
    // was set here.
    const bool wasPaused = screens.IsPaused();
    if (!wasPaused) screens.TogglePause();
    DoRest(dream, hours, inn, movie, cost);
    if (!wasPaused && screens.IsPaused()) screens.TogglePause();
  }
  return true;
}

void CMerGame::DoRest(uint8_t dreamIn, uint32_t hours, bool inn, bool movie, uint32_t cost) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(s);
  const bool client = vortan::SessionClient(s);
  IRestScreens& screens = vortan::RestScreens();
  CGameArea* visible = GetVisibleArea();
  // Read before the clock advances, so day or night is that of the moment the party lies down. It
  // picks the area's movie further down.
  const uint32_t tod = m_worldTimer.m_gameTime % 108000;
  const bool dayRest = tod >= 27000 && tod < 94500;
  int32_t dream = dreamIn == 0xFF ? -1 : int32_t(dreamIn);
  m_nLastRestRounds = 0;
  m_bLastRestInterrupted = 0;

  if (!client) {
    // The dream passed in is replaced here; it counts only on a client, which gets the host's
    // choice.
    dream = ChooseDream();
    if (vortan::SessionHost(s) && s.handler != nullptr) {
      std::vector<uint8_t> p;
      // Eleven bytes, the request's layout with the dream in front; 0xFF stands for no dream and
      // becomes -1 again on the client.
      p.push_back(dream < 0 ? 0xFF : uint8_t(dream));
      PutU32(p, hours);
      p.push_back(inn ? 1 : 0);
      p.push_back(movie ? 1 : 0);
      PutU32(p, cost);
      s.handler->SendRestPacket('A', p);
    }
    bool healed = false, interrupted = false;
    uint32_t rounds = 0;
    uint64_t healingTotal = 0;
    uint64_t wounded = 0;
    const uint32_t n = uint32_t(m_nPartySize);
    // The gold must exceed the price, not just match it: at cost 5, three rounds need 16 gold. It
    // is asked only about further rounds, never about the first.
    auto canPay = [&](uint32_t k) {
      // The cost of k rounds, held at the top instead of wrapping.
      const uint64_t price = std::min<uint64_t>(uint64_t(cost) * k, 0xFFFFFFFFull);
      return uint64_t(m_nPartyGold) > price;
    };
    auto encounter = [&]() {
      if (m_bNoRestEncounter != 0 || inn || visible == nullptr) return false;
      uint32_t ticks = 0;
      return visible->SpawnRestEncounter(ticks);
    };
    if (!session) {
      for (uint32_t r = 0;; ++r) {
        // The threshold grows with the rounds: 8 hours give 8, 16, 24. The first heal comes before
        // the encounter check, so an interrupted rest has already had it.
        const uint64_t threshold = uint64_t(hours) * (r + 1);
        if (RestHealWithSpells(uint32_t(std::min<uint64_t>(threshold, 0xFFFFFFFFull)), r == 0)) healed = true;
        if (r == 0 && encounter()) {
          interrupted = true;
          break;
        }
        ++rounds;
        if (!(m_options.m_bRestHealParty != 0 && m_bStillWounded != 0 && (!inn || canPay(rounds + 1)))) break;
        if (rounds >= 1000) break;  // a heal that never ends is not a reason to hang
      }
    } else {
      // Two passes are needed, because each member's healing capacity is asked with the largest
      // wound in the group. Followers add to the wounds to be healed but not to the capacity.
      uint64_t capacity = hours;
      if (m_options.m_bRestHealParty != 0) {
        int32_t most = 0;
        for (bool f : {false, true})
          for (int32_t id : PartyAndFollowers(*this, f))
            if (CGameSprite* c = vortan::ResolveCreature(id)) {
              const int32_t miss = int32_t(c->GetLiveStats().m_nMaxHitPoints) -
                                   int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints));
              if (miss > 0) wounded += uint64_t(miss);
              most = std::max(most, miss);
            }
        for (int32_t id : PartyAndFollowers(*this, false))
          if (CGameSprite* c = vortan::ResolveCreature(id)) capacity += uint64_t(std::max(0, c->GetRestHealingCapacity(most)));
        if (capacity > 0) healed = true;
      } else {
        wounded = hours;
      }
      if (encounter()) {
        interrupted = true;
      } else {
        for (;;) {
          // The first round counts hours per member, later ones the capacity. Four members, 8
          // hours, capacity 28 and 70 points missing give 32, 60, 88, so three rounds.
          healingTotal += rounds == 0 ? uint64_t(n) * hours : capacity;
          ++rounds;
          if (!(m_options.m_bRestHealParty != 0 && healingTotal < wounded && (!inn || canPay(rounds + 1)))) break;
          // Also ends a rest whose capacity is 0, where the total would never reach the wounds.
          if (rounds >= 1000) break;
        }
      }
    }
    m_bLastRestInterrupted = interrupted ? 1 : 0;
    if (!interrupted && rounds > 0) {
      m_nLastRestRounds = rounds;
      const uint64_t ticks = uint64_t(rounds) * kRoundTicks;
      m_worldTimer.AdvanceTime(uint32_t(std::min<uint64_t>(ticks, 0xFFFFFFFFull)));
      DisplayFeedback(7, int32_t(std::min<uint64_t>(ticks, 0x7FFFFFFF)));
      // The cap keeps the negated price inside int32_t.
      if (inn) AddPartyGold(-int32_t(std::min<uint64_t>(uint64_t(cost) * rounds, 0x7FFFFFFF)));
      uint32_t amount = uint32_t(std::min<uint64_t>(uint64_t(rounds) * hours, 0xFFFFFFFF));
      // If gold or the round limit stopped the healing early, the total is shared out: 60 points
      // among four members give 15 each. Otherwise each gets 1000. The divisor is at least 1, so
      // an empty party cannot divide by zero.
      if (session && m_options.m_bRestHealParty != 0)
        amount = healingTotal < wounded ? uint32_t(healingTotal / std::max<uint32_t>(n, 1)) : 1000;
      // Queues healing, the rested action and the rested trigger, in that order, for one creature.
      // An id that no longer resolves is passed over.
      auto give = [&](int32_t id) {
        if (vortan::ResolveCreature(id) == nullptr) return;
        std::unique_ptr<CActiveEffect> e(vortan::NewEffect(CActiveEffect::kOpcodeHitPoints));
        e->m_param1 = amount;
        e->m_creatorId = id;
        Post(*this, std::make_unique<CNetMessageAddEffect>(id, std::move(e), 0));
        CScriptAction rested;
        rested.m_id = kActionRested;
        Post(*this, std::make_unique<CNetMessageAddAction>(id, rested));
        Post(*this, std::make_unique<CNetMessageAddTrigger>(id, id, kTriggerRested, 0, -1));
      };
      for (int32_t id : PartyAndFollowers(*this, false)) give(id);
      if (visible != nullptr)
        Post(*this, std::make_unique<CNetMessageAddTrigger>(visible->m_nScriptRunner, -1, kTriggerRested, 0, -1));
      Post(*this, std::make_unique<CNetMessageAddTrigger>(m_nGameScriptRunner, -1, kTriggerRested, 0, -1));
      for (int32_t id : PartyAndFollowers(*this, true)) give(id);
    }
    if ((m_options.m_nEffectTextLevel & 0x10) && healed && !interrupted) {
      const uint32_t strref = m_options.m_bRestHealParty != 0 ? 0xF00493 : 0xF00490;
      Post(*this, std::make_unique<CNetMessageDisplayText>(std::string(), GetStrrefText(strref).GetString(),
                                                           0xC8FFC8, 0xC8FFC8));
    }
  }

  // Every machine: the dream, the screens and the movie.
  if (dream >= 0 && dream != VariableValue(*this, "DREAM")) {
    if (!client) m_bDreamShown = 1;
    CGameVariable v;
    v.SetName("DREAM");
    v.m_intValue = dream;
    m_variables.SetVariable(v);
    if (screens.ShowDream(dream, screens.IsStoreActive())) {
      screens.SwitchTo(IRestScreens::kChapter);
      return;
    }
    movie = false;
  }
  if (movie) {
    screens.SwitchTo(inn && screens.IsStoreOpen() ? IRestScreens::kStore : IRestScreens::kWorld);
    CString name;
    if (visible != nullptr) {
      const CResRef& own = dayRest ? visible->m_restMovieDay : visible->m_restMovieNight;
      if (own.IsValid()) name = own.ToString();
    }
    if (name.IsEmpty()) {
      // The order of the tests matters: flags 0x21 give RESTDUNG, as 0x20 is tested before 0x01.
      // Without a visible area the type is 0 and the inn movie plays.
      const uint8_t type = visible != nullptr ? visible->m_areaFlags : 0;
      if (inn) name = "RESTINN";
      else if (type & 0x20) name = "RESTDUNG";
      else if (type & (0x10 | 0x08 | 0x01)) name = "REST";
      else name = "RESTINN";
    }
    screens.PlayMovie(name.GetString());
    return;
  }
  if (client && !inn) {
    if (s.handler != nullptr) s.handler->m_sent.push_back("sync S 1");
  }
  screens.SwitchTo(inn && screens.IsStoreOpen() ? IRestScreens::kStore : IRestScreens::kWorld);
}

bool CMerGame::OnRestRequest(const uint8_t* p, size_t size, bool playerMayRest) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (p == nullptr || size != 10 || !vortan::SessionHost(s)) return false;
  // The host checks the rest as the player's own button would have, with
  // that player's rest permission.
  uint32_t strref = 0;
  if (!CanRest(strref, false, playerMayRest)) return false;
  return RestParty(0xFF, GetU32(p), p[4] != 0, p[5] != 0, GetU32(p + 6));
}

bool CMerGame::OnRestAnnounced(const uint8_t* p, size_t size) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (p == nullptr || size != 11 || !vortan::SessionClient(s)) return false;
  if (s.handler != nullptr) s.handler->m_bApplyingRest = 1;
  // The last argument marks the rest as the host's, so RestParty carries it out here instead of
  // sending another request.
  const bool done = RestParty(p[0], GetU32(p + 1), p[5] != 0, p[6] != 0, GetU32(p + 7), true);
  if (s.handler != nullptr) s.handler->m_bApplyingRest = 0;
  return done;
}
