// The ways out of play: replacement (151), leaving the game (168), moving away (186), a stored local variable (187), the strikes by hit points (209, 210), imprisonment (211), freedom (212) and the maze (213).
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/AppearanceMessages.h"
#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "creature/SpritePartyHooks.h"
#include "effects/EffectOutOfPlay_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/GameStateMessages.h"
#include "game/GameVariables.h"
#include "game/NewGameMessages.h"
#include "game/PartyMessages.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetVariable.h"

namespace {

using F = CCreatureFileHeader;

// Each opcode here is given to an effect this code builds or to a search of the creature's lists.
// Imprisonment is only searched for and removed, while the maze is both built and removed by
// CEffect212.
constexpr uint16_t kOpcodeDeath = 13, kOpcodeStun = 45, kOpcodeFreedom = 212, kOpcodeImprisonment = 211,
                   kOpcodeMaze = 213, kOpcodeFreedomGuard = 312;
constexpr uint32_t kDeadState = 0x800;
constexpr uint32_t kTextColour = 0xBED7D7;
constexpr int32_t kStunnedText = 0xF000B8;
constexpr int32_t kOverlayStun = 55, kOverlayMaze = 78;
constexpr int32_t kStatLuck = 32, kStatIntelligence = 38;

CMerGame* Game() { return vortan::GetGame(); }
uint32_t Now() { return vortan::GetWorldTimer().m_gameTime; }

// The stored word is read as signed. A stored 0xFFF6 is -10 here; read unsigned it would be 65526
// and escape the limits of 60, 30 and 90 in CEffect209 and CEffect210.
int16_t BaseHitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }

// The kind goes into the death effect's second parameter. The strike's source and creator ids go
// along, so the death is put down to whoever caused the strike, and a null effect is skipped.
void GiveDeath(const CActiveEffect& e, CGameSprite& c, uint32_t kind, uint32_t param1) {
  CActiveEffect* death = vortan::detail::MakeEffect(kOpcodeDeath, param1, kind, CActiveEffect::kTimingSeconds, 0,
                                                    e.m_sourcePoint, e.m_sourceId, CPoint(-1, -1), e.m_creatorId);
  if (death != nullptr) c.AddEffect(death, 1, true, true);
}

void PostActive(CGameSprite& c, uint32_t active) {
  c.PostMessage(std::make_unique<CNetMessageSetActive>(c.m_id, active));
}

CString ScriptNameOf(const CGameSprite& c) {
  // One byte more than the 32 copied, all zeroed, so a script name that fills its field still ends
  // in a zero.
  char name[33] = {};
  std::memcpy(name, c.m_scriptName, 32);
  return CString(name);
}

// A member sent away: the dialog it has outside the party, no level-7
// script.
void SetOutsideDialog(CGameSprite& c) {
  const CMerGame* game = Game();
  if (game == nullptr) return;
  const CString post = game->m_rules.GetPostDialogFile(ScriptNameOf(c));
  // A script name without a row of its own gets the table's default back, and that default is
  // turned into MULTIJ.
  c.SetDialogResRef(post == game->m_rules.Table(RuleTable::PDIALOG).m_default ? CString("MULTIJ") : post);
  c.SetScript(7, new CScript(CResRef()));
}

bool IsLeader(const CGameSprite& c) {
  CMerGame* game = Game();
  return game != nullptr && game->GetGroupLeaderId() == c.m_id;
}

// Leaves the party here, or asks the machine that controls the member.
void LeavePartyFromHere(CGameSprite& c) {
  if (!vortan::SessionActive(vortan::CurrentGameServices()) || c.IsControlledHere())
    c.LeaveParty();
  else
    c.PostMessage(std::make_unique<CNetMessageAddAction>(c.m_id, CScriptAction(21, CPoint(-1, -1), 0, -1)));
}

}  // namespace

namespace vortan::detail {

// Declared by hand here, so a change to either signature has to be repeated in these lines or the
// link fails.
void PlaceLikeSummoned(CGameSprite& c, CGameArea* area, const CPoint& at);
void NameInGame(const CGameSprite& c);

}  // namespace vortan::detail

// ---- 151 replacement

uint32_t CEffect151::ApplyEffect(CGameSprite& c) {
  // These two cases return before the spent flag is set, so the effect stays on the creature and
  // can still act later.
  if (c.m_pArea == nullptr || (c.m_baseStats.U32(F::kFlags) & 0x4000) != 0) return 1;
  m_bSpent = true;
  // The file is looked up before the old creature is touched: with a bad resource it stays in play
  // and the effect is simply used up.
  CResourceHolder<1009> holder;
  holder.SetResRef(m_resource);
  if (!m_resource.IsValid() || holder.GetData() == nullptr) {
    vortan::LogInfo("Replacement of %d: no creature file %s", c.m_id, m_resource.ToString().GetString());
    return 1;
  }
  // Without gore, both death kinds become a plain removal.
  const bool gore = vortan::detail::EffectOptions().m_gore != 0;
  if (!c.IsPartyMember()) {
    if (m_param2 == 0 || !gore) c.m_bRemovalRequested = 1;
    else if (m_param2 == 1) GiveDeath(*this, c, 8, 1);
    else if (m_param2 == 2) GiveDeath(*this, c, 4, 1);
  } else if (m_param2 == 0 || !gore) {
    // A party member gives up its place before it is removed or, for parameter 2, killed with kind
    // 4's stronger sibling, kind 8. For parameter 1 it dies while still a member.
    LeavePartyFromHere(c);
    c.m_bRemovalRequested = 1;
  } else if (m_param2 == 1) {
    GiveDeath(*this, c, 8, 0);
  } else if (m_param2 == 2) {
    LeavePartyFromHere(c);
    GiveDeath(*this, c, 8, 1);
  }
  // The old creature is only marked or given an effect above, so its area and position can still
  // be read for placing the new one.
  CGameSprite* next = vortan::detail::BuildCreatureFromFile(m_resource);
  if (next == nullptr) return 1;
  vortan::detail::PlaceLikeSummoned(*next, c.m_pArea, c.m_pos);
  vortan::detail::NameInGame(*next);
  vortan::LogInfo("Replaced %d by %d (%s)", c.m_id, next->m_id, m_resource.ToString().GetString());
  return 1;
}

// ---- 168 leaving the game

uint32_t CEffect168::ApplyEffect(CGameSprite& c) {
  // The leader skips the leaving steps, but its removal is requested like that of the others.
  if (c.IsPartyMember() && !IsLeader(c)) {
    SetOutsideDialog(c);
    c.LeaveParty();
  }
  // The creature leaves with its effects; this one needs no done flag.
  c.m_bRemovalRequested = 1;
  return 1;
}

// ---- 186 moving to an area

uint32_t CEffect186::ApplyEffect(CGameSprite& c) {
  // Both parameters are cut to their low 16 bits and read as signed: 0xFFFF arrives as -1.
  c.MoveToArea(m_resource.ToString(), m_sourcePoint, int16_t(m_param2 & 0xFFFF), int16_t(m_param1 & 0xFFFF), 0,
               m_targetPoint);
  // Spent only once the creature's area carries the wanted name. With no area, or still the old
  // one, the effect stays for another try.
  m_bSpent = c.m_pArea != nullptr && c.m_pArea->m_resRef == m_resource;
  return 1;
}

// ---- 187 a local variable

uint32_t CEffect187::ApplyEffect(CGameSprite& c) {
  CGameVariable v;
  // The name is read within its 32 bytes: a stored name need not end in
  // a zero byte.
  const void* end = std::memchr(m_variableName, 0, sizeof m_variableName);
  // A name "AB" followed by zero gives 2; a field without a zero gives 32, and nothing beyond it
  // is read.
  const size_t length = end != nullptr ? size_t(static_cast<const char*>(end) - m_variableName) : 32;
  if (end == nullptr) vortan::LogInfo("Local variable of %d: the name fills its 32 bytes", c.m_id);
  std::memcpy(v.m_name, m_variableName, length);
  v.m_type = uint16_t(m_flags & 0xFFFF);
  v.m_reference = uint16_t(m_extraWord1 & 0xFFFF);
  v.m_dwValue = m_param2;
  v.m_intValue = int32_t(m_param1);
  // The word is converted as a signed number, not reinterpreted as floating-point bits: 0xFFFFFFFF
  // becomes -1.0.
  v.m_floatValue = double(int32_t(m_extraWord2));
  std::string second = m_resource.ToString().GetString();
  second += m_resource2.ToString().GetString();
  second += m_resource3.ToString().GetString();
  // Three resource names of up to eight characters make at most 24, so the second name is rebuilt
  // whole within its 32 bytes.
  std::memcpy(v.m_name2, second.data(), second.size() < 32 ? second.size() : 32);
  if (c.m_pLocalVariables == nullptr) c.m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  const std::string name(m_variableName, length);
  // With a nonzero special field the effect only supplies a starting value: a variable that
  // already exists keeps what it holds.
  if (m_special != 0 && c.m_pLocalVariables->FindVariable(name) != nullptr) return 1;
  c.m_pLocalVariables->SetVariable(v);
  c.PostMessage(std::make_unique<CNetMessageSetVariable>("LOCALS", name, int32_t(m_param1), 0, c.m_id, c.m_id));
  // With special 0 the variable is written once and the effect goes. Otherwise the effect stays,
  // and later passes end at the check above.
  m_bSpent = m_special == 0;
  return 1;
}

// ---- 209, 210 strikes by hit points

uint32_t CEffect209::ApplyEffect(CGameSprite& c) {
  // The limit is exclusive: 59 dies, 60 is untouched, and the effect is spent in both cases.
  if (BaseHitPoints(c) < 60) GiveDeath(*this, c, 4, 0);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect210::ApplyEffect(CGameSprite& c) {
  const int16_t h = BaseHitPoints(c);
  int dice = 0, k = 0;
  // The order of the tests makes the bands: 29 gives four dice, 30 and 59 give two, 60 and 89 give
  // one. From 90 up dice stays 0 and the function returns below without text, stun or overlay.
  if (h < 30) dice = 4, k = 1;
  else if (h < 60) dice = 2, k = 2;
  else if (h < 90) dice = 1, k = 3;
  // The flag is saved before it is cleared, because the dice and the message further down depend
  // on it.
  const bool first = m_firstApplication != 0;
  m_firstApplication = 0;
  m_bSpent = true;
  if (dice == 0) return 1;
  const int luck = c.m_tempStats.GetStat(kStatLuck);
  uint32_t rounds = 0;
  if (first) {
    for (int i = 0; i < dice; ++i) rounds += uint32_t(RandomClamped(4, k - luck) + 1);
    c.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(c.GetNameStrRef()), uint32_t(kStunnedText),
                                                              vortan::NameColor(c.m_colors[2]), kTextColour, c.m_id,
                                                              c.m_id));
  }
  ItemEffectRecord record;
  InitItemEffectRecord(record, kOpcodeStun);
  record.SetTimingWord(uint16_t(kTimingSeconds));
  // Six seconds a round: a total of 3 rounds makes a stun of 18 seconds.
  record.duration = rounds * 6;
  record.probability1 = 100;
  CActiveEffect* stun = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(m_sourcePoint), m_sourceId,
                                                        EffectTargetPoint(m_targetPoint), m_creatorId);
  if (stun != nullptr) {
    // These fields are not set through the record, so they are copied by hand to let the stun
    // carry the strike's level, school, secondary type and parent resource.
    stun->m_casterLevel = m_casterLevel;
    stun->m_school = m_school;
    stun->m_secondaryType = m_secondaryType;
    stun->m_sourceRes = m_sourceRes;
    // The message takes ownership of the stun; the pointer must not be used after this.
    c.PostMessage(std::make_unique<CNetMessageAddEffect>(c.m_id, std::unique_ptr<CActiveEffect>(stun), 0));
  }
  c.AddStateOverlay(kOverlayStun);
  return 1;
}

void CEffect210::OnRemove(CGameSprite& c) { PlaySoundAt(CResRef("EFF_E06"), c); }

// ---- 211 imprisonment, 212 freedom, 213 the maze

uint32_t CEffect211::ApplyEffect(CGameSprite& c) {
  CMerGame* game = Game();
  // In a deathmatch nobody is imprisoned: the target gets a kind 4 death and the effect is spent.
  if (game != nullptr && game->m_bDeathmatch != 0) {
    GiveDeath(*this, c, 4, 0);
    m_bSpent = true;
    return 1;
  }
  // The last argument is 0 for going in; CEffect212 announces the release with 1.
  vortan::AnnounceDeath(c, m_sourceId, 0);
  const bool party = c.IsPartyMember();
  if (party && game != nullptr && game->GetPartyMemberId(0) == c.m_id) game->StartCutsceneMode();
  const bool leader = IsLeader(c);
  if (party && !leader) {
    SetOutsideDialog(c);
    c.PostMessage(std::make_unique<CNetMessageSetVariable>("LOCALS", "KickedOut", 1, 0, c.m_id, c.m_id));
    c.LeaveParty();
  } else if (!party && !leader) {
    vortan::DropInventory(c, true, false);
    const bool follower = game != nullptr && game->IsInFollowingList(c.m_id);
    // A follower's fate hangs on the special field: 1 only removes it; 2 marks it dead and keeps
    // it in the game; 3 skips this block and imprisons it like anyone else; other values send the
    // two bound-creature messages and then remove it.
    if (follower && m_special != 3) {
      if (m_special == 2) {
        c.m_baseStats.SetU32(F::kState, c.m_baseStats.U32(F::kState) | kDeadState);
        c.ReleaseAreaCounts(true);
        c.m_bRefreshRequested = 1;
      } else if (m_special != 1) {
        c.PostMessage(std::make_unique<CNetMessageBoundCreatureState>(1, 0, c.m_id, c.m_id));
        c.PostMessage(std::make_unique<CNetMessageSetBoundAllegiance>(c.m_id, 0));
      }
      if (m_special != 2) c.m_bRemovalRequested = 1;
      m_bSpent = true;
      return 1;
    }
  }
  // The area's counts are given back once; the flag keeps a later application from releasing them
  // a second time.
  if (m_firstApplication != 0) {
    m_firstApplication = 0;
    c.ReleaseAreaCounts(true);
  }
  // The spent flag stays unset on this path, so the effect remains in the list, where CEffect212
  // looks for it.
  PostActive(c, 0);
  return 1;
}

uint32_t CEffect212::ApplyEffect(CGameSprite& c) {
  m_bSpent = true;
  if (CGameArea* area = c.m_pArea; area != nullptr && m_param2 != 0) {
    // The area counts freedoms by period: the current one, the two before
    // and the returns to the maze of the current one.
    int32_t* n = area->m_counters;
    // With 2 and 3 freedoms in the earlier periods and 1 return, 2 + 3 - 1 = 4 exceeds 3 and the
    // creature goes back in during battle. The return then counts as 2, so the next sum is 3 and
    // lets one out. The 64-bit sum cannot overflow.
    if (int64_t(n[1]) + n[2] - n[3] > 3 && area->m_nBattleCountdown > 0) {
      ++n[3];
      for (const auto& [opcode, seconds] : {std::pair<uint16_t, uint32_t>{kOpcodeMaze, 4}, {kOpcodeFreedomGuard, 6}}) {
        // Parameter 2 is 1, so CEffect213::OnAddSpecific leaves the short time alone, and the
        // freedom that ends this maze is counted here again.
        CActiveEffect* e = vortan::detail::MakeEffect(opcode, 0, 1, kTimingSeconds, seconds, m_sourcePoint,
                                                      m_sourceId, m_targetPoint, m_creatorId);
        if (e != nullptr) c.AddEffect(e, 1, true, true);
      }
      return 1;
    }
    ++n[0];
  }
  // Looked up before the removals below, which would erase the answer. A creature that was only in
  // the maze is not announced.
  const bool imprisoned = c.m_timedEffects.FindByOpcode(kOpcodeImprisonment) != nullptr ||
                          c.m_equippedEffects.FindByOpcode(kOpcodeImprisonment) != nullptr;
  if (imprisoned) vortan::AnnounceDeath(c, m_sourceId, 1);
  vortan::detail::RemoveFromBothLists(c, kOpcodeImprisonment);
  vortan::detail::RemoveFromBothLists(c, kOpcodeMaze);
  PostActive(c, 1);
  vortan::LogInfo("Freedom: %d back in play", c.m_id);
  return 1;
}

uint32_t CEffect213::OnAddSpecific(CGameSprite& c) {
  // A nonzero second parameter means the maker has set the length, which then stands.
  if (m_param2 != 0) return 1;
  const CGameRules* rules = vortan::detail::EffectRules();
  if (rules == nullptr) return 1;
  const C2DATable& table = rules->Table(RuleTable::INTMOD);
  const int32_t row = c.m_tempStats.GetStat(kStatIntelligence);
  // The intelligence row gives the number of dice in column 3 and their sides in column 4.
  const int32_t count = table.GetIntAt(CPoint(3, row)), sides = table.GetIntAt(CPoint(4, row));
  const int luck = c.m_tempStats.GetStat(kStatLuck);
  uint32_t sum = 0;
  for (int32_t i = 0; i < count && i < int32_t(kMaxDicePerRoll); ++i) sum += uint32_t(RandomClamped(sides, -luck) + 1);
  // Each point is worth 100 units of game time, and ApplyEffect divides by 15 to get seconds: a
  // sum of 9 gives 900 units, or 60 seconds.
  m_duration = Now() + 100 * sum;
  return 1;
}

uint32_t CEffect213::ApplyEffect(CGameSprite& c) {
  if (m_firstApplication != 0) {
    m_firstApplication = 0;
    // The maze no longer runs out by itself; the delayed freedom made below takes it away. Without
    // that freedom the creature would stay inactive.
    m_timing = kTimingPermanent;
    const uint32_t now = Now();
    // The times are unsigned, so an end already past must give 0 here rather than wrap to a huge
    // delay.
    const uint32_t delay = m_duration > now ? (m_duration - now) / 15 : 0;
    CActiveEffect* freedom = vortan::detail::MakeEffect(kOpcodeFreedom, 0, m_param2, kTimingDelayedPermanent,
                                                        delay, m_sourcePoint, m_sourceId, m_targetPoint,
                                                        m_creatorId);
    if (freedom != nullptr) c.AddEffect(freedom, 1, true, true);
    vortan::LogInfo("Maze: %d out of play for %u seconds", c.m_id, unsigned(delay));
  }
  // A nonzero special field replaces the usual maze overlay with its own number.
  c.AddStateOverlay(m_special != 0 ? int32_t(m_special) : kOverlayMaze);
  PostActive(c, 0);
  return 1;
}

void CEffect213::OnRemove(CGameSprite& c) { PlaySoundAt(CResRef("EFF_E02"), c); }
