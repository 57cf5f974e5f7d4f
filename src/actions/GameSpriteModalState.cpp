// The modal state step: the party's passive secret-door search, then the song, the trap search, the stealth check or the turning, once per 100 ticks of the creature's own clock.
#include <algorithm>
#include <vector>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/KeyFile.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"

namespace {
constexpr int16_t kHighlight = 400;
constexpr uint32_t kDoorSecret = 0x80, kDoorSecretFound = 0x100, kTrapFindable = 0x8;
constexpr int32_t kSpellResourceType = 1006;
// The range queries' last argument: area objects match the match-all pattern.
constexpr int32_t kWithAreaObjects = 1;

// Takes a copy of the ids, so that the callers' loops no longer depend on the list while they post
// messages and change objects.
std::vector<int32_t> Ids(const CObjectIdList& list) {
  std::vector<int32_t> out;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) out.push_back(list.GetNext(p));
  return out;
}

// Builds an effect that comes from the source creature and ends at the given game time. The caller
// owns the result and has to test it for null, as Sing does.
CActiveEffect* MakeTimed(uint16_t opcode, uint32_t p1, uint32_t p2, uint32_t expiry, const CGameSprite& source) {
  ItemEffectRecord r;
  InitItemEffectRecord(r, opcode);
  r.param1 = p1;
  r.param2 = p2;
  r.timing = 0;
  r.dispelResist = uint8_t(CActiveEffect::kTimingAbsolute >> 8);
  r.duration = expiry;
  return CActiveEffect::CreateFromRecord(r, EffectSourcePoint(source.m_pos), source.m_id, EffectTargetPoint(), -1);
}

// Posts a copy and leaves the caller's effect untouched, so one prepared effect can be sent to
// many creatures.
void Send(const CGameSprite& from, int32_t to, const CActiveEffect& effect) {
  from.PostMessage(std::make_unique<CNetMessageAddEffect>(to, std::unique_ptr<CActiveEffect>(effect.Copy()), 0));
}

uint32_t GameTime() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}
}  // namespace

void CGameSprite::UpdateModalState() {
  // The id picks the tick within each hundred, which spreads the creatures' work over time. Id 250
  // runs when the counter ends in 50. The added 100 keeps negative ids in range: -30 becomes 70.
  if (int64_t(m_nUpdateCount2 % 100) != (int64_t(m_id) % 100 + 100) % 100) return;
  // Counted before the tests below, so steps that a state or an exclusive object suppresses still
  // bring the next stealth check nearer.
  ++m_nHidingTimer;
  const CCreatureStats& live = GetLiveStats();
  // Any one of these state bits suspends the whole step, the door search included, but leaves
  // m_nModalState as it is.
  if (live.m_nState & (0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x800 | 0x80000000u)) return;
  const int32_t holder = vortan::GetCreatureRefreshFlags().exclusiveObject;
  // While another object holds the exclusive flag, only creatures with a nonzero stat 197 carry
  // on.
  if (holder != 0 && holder != m_id && live.GetStat(197) == 0) return;
  const CMerGame* game = vortan::GetGame();
  // Party members search for doors whatever their modal state, even with none set. A slot of -1
  // means the creature is not in the party.
  if (game != nullptr && game->GetCharacterSlot(m_id) != -1) SearchSecretDoors();
  switch (m_nModalState) {
    case 1: Sing(true); break;
    case 5: Sing(false); break;
    case 2: SearchTraps(); break;
    case 3: CheckStealth(); break;
    case 4: TurnUndead(); break;
    default: break;
  }
}

void CGameSprite::SearchSecretDoors() {
  if (m_pArea == nullptr) return;
  // In the trap search state the skill counts as 100 here, whatever the creature's own skill is.
  const int32_t skill = m_nModalState == 2 ? 100 : GetSearchSkill();
  // One roll serves every door of this pass.
  const int32_t roll = RandomClamped(100, -GetLiveStats().GetStat(32));
  // Doors keep the plain area-object identity, which the match-all pattern
  // leaves out unless asked to take area objects in.
  CObjectIdList found(10);
  m_pArea->GetObjectsInRangeAll(m_pos, CScriptObjectSpec::ANYONE, int16_t(GetSightRadius() / 2),
                                GetVisibleTerrainTable(), found, 0, kWithAreaObjects);
  for (int32_t id : Ids(found)) {
    CAreaObject* o = nullptr;
    if (CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound) continue;
    auto* door = dynamic_cast<CGameDoor*>(o);
    if (door == nullptr || !(door->m_doorFlags & kDoorSecret)) continue;
    // A door already found only has its highlight renewed: no comparison, sound or message.
    if (door->m_doorFlags & kDoorSecretFound) {
      door->SetHighlightTimer(kHighlight);
      continue;
    }
    // A difficulty of 0 is taken as 100, not as the easiest value.
    const int32_t difficulty = door->m_secretDifficulty == 0 ? 100 : int32_t(door->m_secretDifficulty);
    // With skill 20 and difficulty 60, a roll of 70 gives 29 and the door is missed, while a roll
    // of 60 gives 19 and it is found. A tie is a miss.
    if (skill <= difficulty + roll - 101) continue;
    PlayCreatureSound(CResRef("ACT_09"), false);
    door->SetHighlightTimer(kHighlight);
    // The flag has to be set before the message is built, because the message carries m_doorFlags.
    door->m_doorFlags |= kDoorSecretFound;
    PostMessage(std::make_unique<CNetMessageDoorState>(door->m_id, uint8_t(door->IsOpen()), door->m_doorFlags,
                                                       door->m_trapped, door->m_detected));
  }
}

// Tries three sources in order and stops at the first that exists: the creature's own song
// resource, the common BARDSONG spell, then the built-in effects. The flag asks for the state test
// that modal state 1 needs and state 5 goes without.
void CGameSprite::Sing(bool stateTest) {
  if (stateTest && (m_derivedStats.m_nState & 0x1000)) return;
  const CMerGame* game = vortan::GetGame();
  // A cutscene skips this pass before any feedback; the modal state stays set, so the song resumes
  // afterwards.
  if (game != nullptr && game->m_bCutscene == 1) return;
  BuildFeedbackText(57, 0, 0, 0, -1, 0, CString());
  const CResRef song = GetLiveStats().m_songResource;
  if (song.IsValid()) {
    CastSpellOnObject(song, this, false, -1, nullptr, true, false);
    return;
  }
  if (dimmHasResource("BARDSONG", kSpellResourceType)) {
    CastSpellOnObject(CResRef("BARDSONG"), this, false, -1, nullptr, true, false);
    return;
  }
  // The built-in song: four effects to every party member, the singer too.
  const uint32_t expiry = GameTime() + uint32_t(int32_t(GetLiveStats().m_nSongDuration));
  // Each row is an opcode with its two parameters. All four share the expiry computed above, so
  // they end together.
  static constexpr struct {
    uint16_t opcode;
    uint32_t p1, p2;
  } kSong[4] = {{142, 0, 40}, {23, 10, 0}, {161, 1, 0}, {101, 1, 24}};
  for (const auto& s : kSong) {
    std::unique_ptr<CActiveEffect> effect(MakeTimed(s.opcode, s.p1, s.p2, expiry, *this));
    // An effect that could not be built is skipped and the remaining rows still go out.
    if (!effect || game == nullptr) continue;
    for (int32_t i = 0; i < game->m_nPartySize; ++i) {
      const int32_t member = game->GetPartyMemberId(i);
      if (member != -1) Send(*this, member, *effect);
    }
  }
}

// Serves doors, regions and containers alike by writing the mark through the reference. It returns
// true only in the call that finds the trap, which is the callers' cue to post the new state.
bool CGameSprite::FindTrap(uint16_t& detected, uint16_t difficulty, const uint32_t* flags, int32_t objectId) {
  // A known trap is never reported again, even if its object comes up twice in one pass.
  if (detected != 0) return false;
  // Skill equal to the difficulty is enough: 40 finds a 40. A difficulty of 100 is never found,
  // whatever the skill.
  if (int16_t(GetLiveStats().GetStat(28)) < int16_t(difficulty) || difficulty == 100) return false;
  // Containers pass null for the flags and so skip this test; doors and regions must have the bit
  // set.
  if (flags != nullptr && !(*flags & kTrapFindable)) return false;
  PostMessage(std::make_unique<CNetMessageAddTrigger>(objectId, m_id, int16_t(0x0054), 0, m_id));
  detected = 1;
  BuildFeedbackText(11, 0, 0, 0, -1, 0, CString());
  OnAutoPause(0x400);
  return true;
}

void CGameSprite::SearchTraps() {
  if (m_pArea == nullptr) return;
  const uint16_t upper = uint16_t(GetLiveStats().GetStat(136));
  // Both effects are made once as patterns, and Send copies them for each creature in range.
  std::unique_ptr<CActiveEffect> detect(vortan::NewEffect(220));
  std::unique_ptr<CActiveEffect> reveal(vortan::NewEffect(177));
  if (!detect || !reveal) return;
  detect->m_param1 = 9;
  detect->m_param2 = 5;
  reveal->m_param1 = 7;
  reveal->m_param2 = 7;
  reveal->m_resource = CResRef("destself");
  for (CActiveEffect* e : {detect.get(), reveal.get()}) {
    e->m_probability2 = 0;
    // Stat 136 becomes the upper probability bound above a lower bound of 0, so a higher stat
    // makes the effects more likely to take hold.
    e->m_probability1 = upper;
  }
  CObjectIdList all(10);
  const int16_t range = int16_t(GetSightRadius() / 2);
  // Trapped doors, regions and containers are area objects: taken in as well.
  m_pArea->GetObjectsInRangeAll(m_pos, CScriptObjectSpec::ANYONE, range, GetVisibleTerrainTable(), all, 1,
                                kWithAreaObjects);
  m_pArea->GetObjectsInRange(m_pos, CScriptObjectSpec::ANYONE, range, GetVisibleTerrainTable(), all, 1, 0,
                             kWithAreaObjects);
  for (int32_t id : Ids(all)) {
    CAreaObject* o = nullptr;
    if (CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound || o == nullptr) continue;
    if (auto* c = dynamic_cast<CGameSprite*>(o)) {
      // The searcher and creatures on its own side receive neither effect.
      if (c == this || c->m_liveTypeAI.IsSameSide(m_liveTypeAI)) continue;
      Send(*this, c->m_id, *detect);
      Send(*this, c->m_id, *reveal);
    } else if (auto* door = dynamic_cast<CGameDoor*>(o)) {
      if (door->m_trapped == 0) continue;
      const bool found = FindTrap(door->m_detected, door->m_trapDetect, &door->m_doorFlags, door->m_id);
      // This tests the mark and not the result, so a trap found on an earlier pass lights up again
      // each time.
      if (door->m_detected != 0) door->SetHighlightTimer(kHighlight);
      // Posting only on a new find keeps every later pass over the same trap from sending its
      // state again.
      if (found)
        PostMessage(std::make_unique<CNetMessageDoorState>(door->m_id, uint8_t(door->IsOpen()), door->m_doorFlags,
                                                           door->m_trapped, door->m_detected));
    } else if (auto* region = dynamic_cast<CGameTrigger*>(o)) {
      if (!region->IsTrapArmed()) continue;
      const bool found = FindTrap(region->m_detected, region->m_trapDetect, &region->m_triggerFlags, region->m_id);
      if (region->m_detected != 0) region->SetHighlightTimer(kHighlight);
      if (found)
        PostMessage(std::make_unique<CNetMessageRegionState>(region->m_id, region->m_triggerFlags, region->m_trapped,
                                                             region->m_detected));
    } else if (auto* box = dynamic_cast<CGameContainer*>(o)) {
      // Entry 2 of the array tells whether there is a trap, entry 0 holds its difficulty and entry
      // 3 the detected mark that FindTrap sets.
      if (box->m_trap[2] == 0) continue;
      const bool found = FindTrap(box->m_trap[3], box->m_trap[0], nullptr, box->m_id);
      if (found) {
        box->SetTrapDetected(1);
        box->SetHighlightTimer(kHighlight);
      }
      if (box->m_trap[3] != 0) box->SetHighlightTimer(kHighlight);
      if (found) PostMessage(std::make_unique<CNetMessageContainerState>(box->m_id, box->m_flags, box->m_trap[2], box->m_trap[3]));
    }
  }
}

void CGameSprite::CheckStealth() {
  // HideAction sets the timer to 0 and the step raises it by one each time, so the check runs on
  // every third step.
  if (m_nHidingTimer % 3 != 0) return;
  const int32_t roll = RandomClamped(100, -GetLiveStats().GetStat(32)) + 1;
  bool success = false;
  // A roll of 100 or a block on hiding fails outright, without looking for enemies.
  if (roll != 100 && GetLiveStats().m_bHidingBlocked == 0) {
    int32_t enemy = -1;
    if (m_pArea != nullptr) {
      CScriptObjectSpec pattern;
      m_liveTypeAI.GetEnemySpec(pattern);
      enemy = m_pArea->GetNthNearestObject(m_id, pattern, GetSightRadius(), GetVisibleTerrainTable(), 1, 1, 0, 0, 1);
    }
    // An enemy in sight matters only while m_bHiddenOnce is 0. A creature that is already hidden
    // keeps its cover on the roll alone.
    success = roll <= HidingChance() && (enemy == -1 || m_bHiddenOnce != 0);
  }
  if (!success) {
    m_bHiddenOnce = 0;
    BuildFeedbackText(13, 0, 0, 0, -1, 0, CString());
    SetModalState(0, true);
    m_nStealthRetryCountdown = 90;
    UpdateActionBarIfSelected(0xFF);
    return;
  }
  // Must come before the flag is set below, or the sound would never play.
  if (m_bHiddenOnce == 0) PlayCreatureSound(CResRef("ACT_07"), false);
  BuildFeedbackText(17, 0, 0, 0, -1, 0, CString());
  PostHidingEffect();
  m_bHiddenOnce = 1;
}

namespace {
// Matches the three exact values, not just the low digit, so a pattern value such as 0x01 is
// neither good nor evil.
bool IsGood(uint8_t a) { return a == 0x11 || a == 0x21 || a == 0x31; }
bool IsEvil(uint8_t a) { return a == 0x13 || a == 0x23 || a == 0x33; }
}  // namespace

// Works in two passes: first every creature of general type 4 through TurnCreature, then members
// of class 207 whose alignment opposes the turner's. The second pass needs a good or evil turner.
void CGameSprite::TurnUndead() {
  BuildFeedbackText(54, 0, 0, 0, -1, 0, CString());
  if (m_pArea == nullptr) return;
  const int16_t range = int16_t(GetSightRadius() / 2);
  // Collects the creatures in range that match the pattern. Ids that no longer resolve to a
  // creature are dropped, and so is the turner itself.
  auto creaturesMatching = [&](const CScriptObjectSpec& pattern) {
    CObjectIdList list(10);
    m_pArea->GetObjectsInRangeAll(m_pos, pattern, range, GetTerrainTable(), list, 1, 0);
    std::vector<CGameSprite*> out;
    for (int32_t id : Ids(list)) {
      CGameSprite* c = nullptr;
      if (CObjectRegistry::Lookup(id, c) == CObjectRegistry::kFound && c != nullptr && c != this) out.push_back(c);
    }
    return out;
  };
  CScriptObjectSpec undead = CScriptObjectSpec::ANYONE;
  undead.m_General = 4;
  bool any = false;
  // TurnCreature runs for every creature; the flag only records that at least one was affected.
  for (CGameSprite* c : creaturesMatching(undead))
    if (TurnCreature(c) != 0) any = true;
  if (any) PlayCreatureSound(CResRef("ACT_06"), false);
  const uint8_t alignment = m_liveTypeAI.m_Alignment;
  if (!IsGood(alignment) && !IsEvil(alignment)) return;
  CScriptObjectSpec group = CScriptObjectSpec::ANYONE;
  group.m_Class = 207;
  bool affected = false;
  for (CGameSprite* c : creaturesMatching(group)) {
    const uint8_t theirs = c->m_liveTypeAI.m_Alignment;
    // A good turner affects evil members and an evil one affects good members. Members that are
    // neither are always passed over.
    if (!(IsGood(alignment) ? IsEvil(theirs) : IsGood(theirs))) continue;
    // Scales a 15-bit random number to 0 through 3: 8192 gives 1 and 32767 gives 3.
    const int32_t r = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 4) >> 15);
    // With a stat 55 of 10 the turner brings 7. Against a stat 34 of 5, a random 2 makes 7 and the
    // turning works, while a 3 makes 8 and it is resisted.
    if (GetLiveStats().GetStat(55) - 3 < c->GetLiveStats().GetStat(34) + r) continue;
    affected = true;
    BuildFeedbackText(74, 0, 0, 0, -1, 0, CString());
    // Higher levels are affected for a shorter time: level 10 gives 31.
    const int32_t duration = 41 - c->GetLiveStats().GetAverageLevel(c->m_liveTypeAI.m_Class);
    std::unique_ptr<CActiveEffect> glow(vortan::NewEffect(141));
    glow->m_param2 = 0;
    glow->m_sourceId = m_id;
    glow->m_sourcePoint = m_pos;
    Send(*this, c->m_id, *glow);
    // Unlike in MakeTimed, the duration stored here is the length itself, not a game time at which
    // the effect ends.
    for (auto [opcode, p2] : {std::pair<uint16_t, uint32_t>{24, 1}, {142, 36}}) {
      std::unique_ptr<CActiveEffect> e(vortan::NewEffect(opcode));
      e->m_param2 = p2;
      e->m_timing = 0;
      e->m_duration = uint32_t(duration);
      e->m_sourcePoint = m_pos;
      e->m_targetPoint = c->m_pos;
      e->m_sourceId = m_id;
      Send(*this, c->m_id, *e);
    }
    PostMessage(std::make_unique<CNetMessageAddTrigger>(c->m_id, m_id, int16_t(0x0008), 0, m_id));
  }
  if (any || affected) PlayCreatureSound(CResRef("ACT_06"), false);
}
