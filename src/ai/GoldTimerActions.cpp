// The base actions that move gold between the party, creatures and containers, and the one that sets a script timer.
#include <algorithm>
#include <memory>

#include "ai/ScriptedObject.h"
#include "ai/VariableActions.h"
#include "area/GameContainer.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "game/FeedbackMessages.h"
#include "game/MerGame.h"

namespace vortan::vars {
namespace {

constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;

uint32_t BaseGold(const CGameSprite& c) { return c.m_baseStats.U32(CCreatureFileHeader::kGold); }

// A creature's gold is kept in its base statistics and its live ones; the
// two change alike here.
void SetGoldBoth(CGameSprite& c, uint32_t gold) {
  c.m_baseStats.SetU32(CCreatureFileHeader::kGold, gold);
  c.GetLiveStats().m_stat45 = gold;
}

// A gold change of the party announced to every player with the feedback.
void PostPartyGold(CScriptedObject& self, int32_t amount) {
  self.PostObjectMessage(std::make_unique<CNetMessagePartyGold>(amount, uint8_t(1), uint8_t(1)));
}

uint32_t PartyGold() {
  const CMerGame* game = GetGame();
  return game != nullptr ? game->GetPartyGold() : 0;
}

// 118 and 141: the acting creature pays what it has of the amount; any
// other kind gives the whole amount.
uint16_t GiveFromActor(CScriptedObject& self, int32_t requested) {
  int32_t amount = requested;
  if (auto* creature = dynamic_cast<CGameSprite*>(&self)) {
    const uint32_t gold = BaseGold(*creature);
    const uint32_t paid = std::min(uint32_t(requested), gold);
    SetGoldBoth(*creature, gold - paid);
    amount = int32_t(paid);
  }
  PostPartyGold(self, amount);
  return kDone;
}

}  // namespace

uint16_t GiveGoldToParty(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  if (a.m_id == 171) {
    PostPartyGold(self, a.m_number1);
    return kDone;
  }
  return GiveFromActor(self, a.m_number1);
}

uint16_t GiveVariableGoldToParty(CScriptedObject& self, CAreaObject*) { return GiveFromActor(self, ReadSplit(self)); }

uint16_t TakeGoldFromParty(CScriptedObject& self, CAreaObject*) {
  const uint32_t amount = std::min(uint32_t(self.m_curAction.m_number1), PartyGold());
  if (auto* creature = dynamic_cast<CGameSprite*>(&self)) {
    // The creature's purse saturates rather than wrapping past its top.
    const uint32_t gold = BaseGold(*creature);
    SetGoldBoth(*creature, gold > UINT32_MAX - amount ? UINT32_MAX : gold + amount);
  }
  PostPartyGold(self, -int32_t(amount));
  return kDone;
}

uint16_t StoreGoldInVariable(CScriptedObject& self, CAreaObject* target) {
  int32_t amount = 0;
  if (auto* container = dynamic_cast<CGameContainer*>(target)) {
    amount = container->TakeGold();
  } else if (auto* creature = dynamic_cast<CGameSprite*>(target)) {
    if (creature->IsPartyMember()) {
      CMerGame* game = GetGame();
      amount = int32_t(PartyGold());
      if (game != nullptr) game->AddPartyGold(-amount);
    } else {
      amount = int32_t(BaseGold(*creature));
      creature->m_baseStats.SetU32(CCreatureFileHeader::kGold, 0);
    }
  } else {
    return kFailed;
  }
  WriteSplit(self, amount);
  return kDone;
}

uint16_t GiveVariableGold(CScriptedObject& self, CAreaObject* target) {
  auto* container = dynamic_cast<CGameContainer*>(target);
  auto* creature = dynamic_cast<CGameSprite*>(target);
  if (container == nullptr && creature == nullptr) return kFailed;
  const int32_t amount = ReadSplit(self);
  if (container != nullptr) {
    container->SpawnGoldItem(amount);
  } else if (creature->IsPartyMember()) {
    PostPartyGold(self, amount);
  } else {
    // Held within the purse's unsigned range: a negative variable empties it.
    const int64_t gold = int64_t(BaseGold(*creature)) + amount;
    creature->m_baseStats.SetU32(CCreatureFileHeader::kGold, uint32_t(std::clamp<int64_t>(gold, 0, UINT32_MAX)));
  }
  return kDone;
}

uint16_t SetTimer(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  const uint8_t id = uint8_t(a.m_number1 & 0xFF);
  for (size_t i = 0; i < self.m_timers.size(); ++i) {
    if (self.m_timers[i]->m_nId == id) {
      self.m_timers[i]->m_nRemaining = a.m_number2;
      return kDone;
    }
  }
  self.m_timers.push_back(new CScriptTimer{a.m_number2, id});
  return kDone;
}

}  // namespace vortan::vars
