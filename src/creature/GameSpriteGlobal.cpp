// Making a creature global: the game file keeps it, scripts find it by its script name.
#include <cstdint>
#include <cstring>
#include <memory>
#include <strings.h>

#include "creature/GameSprite.h"
#include "creature/LeaderPortraits.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/core/C2DATable.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageMakeGlobal.h"
#include "rules/tables/CGameRules.h"

using F = CCreatureFileHeader;

namespace {

// Ids are kept in a pointer list as pointer-sized values, not addresses, so an entry must not be
// dereferenced. Adding and finding both go through here, so the same id gives the same value, -1
// included.
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

// Takes out the first match; an id that is not in the list changes nothing.
void RemoveId(CPtrList& list, int32_t id) {
  if (POSITION pos = list.Find(IdPtr(id))) list.RemoveAt(pos);
}

// The field is an offset in the creature file, while m_bytes starts at kImageOffset, hence the
// subtraction. The limit of 8 matters because a full-length name has no terminating zero. Two
// empty names count as equal.
bool SamePortrait(const CCreatureFileHeader& a, const CCreatureFileHeader& b, size_t field) {
  return strncasecmp(reinterpret_cast<const char*>(a.m_bytes + (field - F::kImageOffset)),
                     reinterpret_cast<const char*>(b.m_bytes + (field - F::kImageOffset)), 8) == 0;
}

// The "REPLACEMENT" cell of the portrait's row; empty when the table has no
// such row (the table's default is no portrait name).
CString PortraitReplacement(const CString& portrait) {
  const CGameRules* rules = vortan::GetActiveRules();
  if (!rules || portrait.IsEmpty()) return CString();
  const C2DATable& t = rules->Table(RuleTable::Portrait);
  for (const CString& row : t.m_pNamesY)
    if (strcasecmp(row.GetString(), portrait.GetString()) == 0) return t.GetAt(CString("REPLACEMENT"), row);
  return CString();
}

void SetPortrait(CCreatureFileHeader& h, size_t field, const CString& name) {
  uint8_t* p = h.m_bytes + (field - F::kImageOffset);
  // Zeroing first pads a short name: "ABC" leaves five zero bytes, with nothing left of the old
  // name. A name of eight letters fills the field without a terminator.
  std::memset(p, 0, 8);
  std::memcpy(p, name.GetString(), std::min<size_t>(8, std::strlen(name.GetString())));
}

}  // namespace

// Each portrait field is compared and replaced separately, so the small one may change while the
// large one stays. A creature that holds a character slot keeps its portraits.
void vortan::StopSharingLeaderPortraits(CGameSprite& c) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const bool alive = (c.m_baseStats.U32(F::kState) & 0x800) == 0;
  CGameSprite* leader = vortan::ResolveCreature(game->GetGroupLeaderId());
  if (!alive || (c.m_dwFlags & 0x8000) || game->GetCharacterSlot(c.m_id) >= 0 || vortan::EngineMode() == 2 ||
      leader == nullptr || leader == &c)
    return;
  for (size_t field : {size_t(F::kPortraitSmall), size_t(F::kPortraitLarge)}) {
    if (!SamePortrait(c.m_baseStats, leader->m_baseStats, field)) continue;
    CString replacement = PortraitReplacement(leader->m_baseStats.ResRef(field));
    if (!replacement.IsEmpty()) SetPortrait(c.m_baseStats, field, replacement);
  }
}

// A second call does nothing, which keeps the id from entering the kept list twice. Without a game
// the flag stays clear, so a later call can still succeed.
void CGameSprite::MakeGlobal(bool releaseOlder) {
  if (m_bGlobal) return;
  CMerGame* game = vortan::GetGame();
  if (!game) return;
  m_bGlobal = 1;
  game->m_keptCreatures.AddTail(IdPtr(m_id));

  // Scripts find the creature by its script name.
  char name[33] = {};
  // The 33rd byte stays zero and ends a script name that uses all 32.
  std::memcpy(name, m_scriptName, 32);
  if (name[0] != 0) {
    CGameVariableTable& names = game->m_removedCreatures;
    if (releaseOlder) {
      // This lookup has to come before SetVariable below, which puts this creature's id under the
      // same name.
      const CGameVariable* old = names.FindVariable(name);
      // A variable left naming this creature itself releases nothing.
      CGameSprite* older = old && old->m_intValue != m_id ? vortan::ResolveCreature(old->m_intValue) : nullptr;
      if (older) {
        older->m_bGlobal = 0;
        RemoveId(game->m_keptCreatures, older->m_id);
        game->RemoveFromNpcListA(older->m_id);
        game->RemoveFromNpcListB(older->m_id);
        older->m_bMarkedForRemoval = 1;
      }
    }
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = m_id;
    names.SetVariable(v);
  }

  // A creature joining the game's own cast does not wear the leader's face.
  vortan::StopSharingLeaderPortraits(*this);

  // The other machines keep it too; another player's creature is theirs to
  // announce.
  if (!IsControlledHere()) return;
  // The party queue goes first, then the services' queue. With neither, the creature is still
  // global on this machine.
  CNetMessageQueue* queue = game->m_pPartyMessageQueue;
  if (!queue) queue = vortan::CurrentGameServices().queue;
  if (queue) queue->Add(std::make_unique<CNetMessageMakeGlobal>(m_id));
}

// Unlike StopSharingLeaderPortraits, this compares the large portraits alone and then writes one
// replacement into both fields.
void CGameSprite::ReplaceLeaderPortrait() {
  if (vortan::GetCharacterRuleServices().InMultiplayerSession() || vortan::EngineMode() == 2) return;
  CMerGame* game = vortan::GetGame();
  CGameSprite* leader = game ? vortan::ResolveCreature(game->GetGroupLeaderId()) : nullptr;
  if (!leader || leader == this) return;
  CString own = m_baseStats.ResRef(F::kPortraitLarge);
  CString theirs = leader->m_baseStats.ResRef(F::kPortraitLarge);
  int n = theirs.GetLength();
  // The last letter is ignored: "HEROL" and "heroM" match, because n is 5 and four letters are
  // compared. The lengths must still be equal.
  if (n == 0 || own.GetLength() != n || strncasecmp(own.GetString(), theirs.GetString(), size_t(n - 1)) != 0) return;
  CString replacement = PortraitReplacement(theirs);
  if (replacement.IsEmpty()) return;
  SetPortrait(m_baseStats, F::kPortraitSmall, replacement);
  SetPortrait(m_baseStats, F::kPortraitLarge, replacement);
}
