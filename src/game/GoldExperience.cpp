// The party's purse, the experience the game hands out and the party reputation, with their messages.
#include <algorithm>
#include <cstring>
#include <vector>
#include <cstdint>
#include <memory>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/FeedbackMessages.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessages.h"

#include <lua.hpp>

namespace {

// Changes the party's shared gold, hands out experience and moves the party reputation, directly
// or through network messages. During a session AddPartyGold leaves the gold to the message it
// posts, and outside one it writes the field at once. Experience is split over the living members
// and travels as effect messages. A reputation change updates the field first and then posts a
// happiness message and an effect for the members it handles. PostGameMessage is the common way
// out, and the Run methods bring messages back into the game object.
constexpr uint32_t kStateDead = 0x800;
// Reputation is stored times ten, so these limits stand for 1 to 20 points. The lower one also
// keeps the table row m_nReputation / 10 - 1 from going negative.
constexpr int16_t kReputationMax = 200, kReputationMin = 10;
constexpr uint16_t kOpcodeExperience = 104;
constexpr uint16_t kOpcodeReputation = 108;

std::unique_ptr<CActiveEffect> MakeEffect(uint16_t opcode, uint32_t param1, uint32_t param2) {
  ItemEffectRecord record;
  record.opcode = opcode;
  record.param1 = param1;
  record.param2 = param2;
  record.timing = 1;
  record.dispelResist = 0;
  return std::unique_ptr<CActiveEffect>(
      CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
}

// The gold after adding `amount`: never below 0 and, where the sum would
// pass 32 bits, held at 0xFFFFFFFF rather than wrapping to a small purse.
uint32_t AddedGold(uint32_t gold, int32_t amount) {
  // With gold 100 and amount -250 the 64-bit sum is -150 and the result 0; a 32-bit sum would wrap
  // to 4294967146.
  const int64_t sum = int64_t(gold) + int64_t(amount);
  if (sum < 0) return 0;
  if (sum > int64_t(UINT32_MAX)) return UINT32_MAX;
  return uint32_t(sum);
}

bool OnHostOrAlone() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  return !vortan::SessionActive(s) || vortan::SessionHost(s);
}

}  // namespace

namespace vortan::detail {

void PostGameMessage(const CMerGame& game, std::unique_ptr<CNetMessage> message) {
  // The game's own queue comes first and the one of the current services is the fallback. With
  // neither, the message is destroyed along with its unique_ptr.
  CNetMessageQueue* q = game.m_pPartyMessageQueue;
  if (q == nullptr) q = vortan::CurrentGameServices().queue;
  if (q != nullptr) q->Add(std::move(message));
}

void RunLuaStatement(const char* statement, const char* chunkName) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr || statement == nullptr) return;
  const int top = lua_gettop(L);
  if (luaL_loadbufferx(L, statement, strlen(statement), chunkName, "t") == LUA_OK) {
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      // Null when the error value is neither a string nor a number, hence the substitute text in
      // the log call.
      const char* message = lua_tostring(L, -1);
      vortan::LogWarn("%s: %s", statement, message != nullptr ? message : "(error)");
    }
  }
  // Drops whatever a failed load or call left on the stack. The log call has to come before this,
  // as the message text is only sure to live while its value is on the stack.
  lua_settop(L, top);
}

CString TalkText(uint32_t strref) {
  CTalkTable* talk = vortan::ApplicationTalkTable();
  if (talk == nullptr) return CString();
  vortan::TalkEntry entry;
  talk->Lookup(strref, entry);
  return entry.text;
}

}  // namespace vortan::detail

void CMerGame::AddPartyGold(int32_t amount) {
  if (amount == 0) return;
  // In a session the change is left to CNetMessagePartyGold::Run, which adds through the same
  // AddedGold, so both ways keep the same limits.
  if (vortan::SessionActive(vortan::CurrentGameServices())) {
    vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessagePartyGold>(amount, 1, 0));
    return;
  }
  m_nPartyGold = AddedGold(m_nPartyGold, amount);
}

int32_t CNetMessagePartyGold::GetCategory() const {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_nPermissionOverride != 0 ? 6 : 4;  // local only : broadcast
}

void CNetMessagePartyGold::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Mode 1 adds (a loss larger than the gold leaves 0); any other mode sets
  // the gold and never shows feedback.
  const bool add = m_bAdd == 1;
  game->m_nPartyGold = add ? AddedGold(game->m_nPartyGold, m_amount) : uint32_t(m_amount);
  // A session's clients change their gold silently; only the host, or a game without a session,
  // shows the line.
  if (add && m_bFeedback != 0 && OnHostOrAlone()) game->DisplayFeedback(1, m_amount);
}

void CMerGame::AddPartyExperience(uint32_t amount) {
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  // The bonus is worked out in 64 bits and the total held to 32 bits: a
  // large award at a high multiplier must not wrap into a small one.
  uint64_t total = amount;
  if (m_options.m_bNoDifficultyBasedXPBonus == 0) {
    int64_t m = session ? m_options.m_nMPDifficultyMultiplier : m_options.m_nDifficultyMultiplier;
    if (m < 0) m = -2 * m;
    // m is zero or more here, so only the upper limit can take effect. An award of 1000 at a
    // multiplier of 50 gives 1000 + 500 = 1500.
    const int64_t sum = int64_t(amount) + (m * int64_t(amount)) / 100;
    total = uint64_t(std::clamp<int64_t>(sum, 0, int64_t(UINT32_MAX)));
  }
  const uint32_t t = uint32_t(total);

  std::vector<int32_t> living;
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i) {
    const int32_t id = m_portraitOrder[i];
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c != nullptr && (c->GetLiveStats().m_nState & kStateDead) == 0) living.push_back(id);
  }
  // At least 1, so the divisions below stay defined when nobody is alive; the posting loop then
  // has nothing to do.
  const uint32_t n = living.empty() ? 1u : uint32_t(living.size());
  // The remainder goes out one point each to the first members: 100 among three gives share 33 and
  // rest 1, so 34, 33 and 33.
  const uint32_t share = t / n, rest = t % n;

  // The feedback value is signed, so a total above INT32_MAX is held there instead of showing as
  // negative.
  DisplayFeedback(2, int32_t(std::min<uint32_t>(t, INT32_MAX)));
  for (size_t k = 0; k < living.size(); ++k) {
    const uint32_t part = share + (k < rest ? 1u : 0u);
    vortan::detail::PostGameMessage(
        *this, std::make_unique<CNetMessageAddEffect>(living[k], MakeEffect(kOpcodeExperience, part, 0), 0));
  }
}

void CMerGame::SetReputation(int32_t reputation, uint32_t clamp) {
  // Takes whole points and stores tenths: 12 becomes 120, and 25 with clamp set becomes 250 and is
  // cut to 200.
  m_nReputation = int16_t(reputation * 10);
  if (clamp != 0) {
    if (m_nReputation > kReputationMax) m_nReputation = kReputationMax;
    if (m_nReputation < kReputationMin) m_nReputation = kReputationMin;
  }
}

void CMerGame::ApplyReputationEvent(int16_t column) {
  const C2DATable& table = m_rules.Table(RuleTable::Reputati);
  // Rows start at 0 for one point, so a stored 120 reads row 11. The cell is passed on unscaled,
  // which means the table counts in tenths.
  const int32_t cell = vortan::RuleInt(table.GetAt(CPoint(column, m_nReputation / 10 - 1)));
  if (cell != 0) ChangeReputation(cell, 0);
}

void CMerGame::ChangeReputation(int32_t value, uint32_t absolute) {
  const vortan::GameServices services = vortan::CurrentGameServices();
  const bool session = vortan::SessionActive(services);
  int16_t d = int16_t(value);
  // Turns a target into a difference, so the rest handles changes only: a target of 150 at a
  // stored 120 gives 30.
  if (absolute != 0) d = int16_t(int32_t(d) - m_nReputation);

  // Outside a session nobody else would receive it; posting it there would
  // only make the stand-in queue apply it a second time.
  if (m_bApplyingReputationMessage == 0 && session)
    vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageChangeReputation>(GetGroupLeaderId(), d));

  const int32_t next = std::max<int32_t>(std::min<int32_t>(m_nReputation + d, kReputationMax), kReputationMin);
  m_nReputation = int16_t(next);

  // Built after the limits were applied, since it carries the new total and not the change.
  std::unique_ptr<CActiveEffect> effect = MakeEffect(kOpcodeReputation, uint32_t(m_nReputation), 1);
  const C2DATable& happy = m_rules.Table(RuleTable::HAPPY);
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i) {
    const int32_t id = m_portraitOrder[i];
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    // In a session each machine serves only the creatures it controls, so a member is not served
    // again by the others.
    if (session && !c->IsControlledHere()) continue;
    const uint8_t alignment = c->GetAIType().m_Alignment & 0x0F;
    const int32_t column = alignment == 2 ? 1 : alignment == 3 ? 2 : 0;
    const int32_t value16 = vortan::RuleInt(happy.GetAt(CPoint(column, m_nReputation / 10 - 1)));
    vortan::detail::PostGameMessage(*this, std::make_unique<CNetMessageHappiness>(id, int16_t(value16)));
    // Each message gets its own copy; the original is freed when the function ends.
    vortan::detail::PostGameMessage(
        *this, std::make_unique<CNetMessageAddEffect>(id, std::unique_ptr<CActiveEffect>(effect->Copy()), 0));
    // The creature keeps no reputation of its own yet; the opcode-108
    // effect carries the value to it.
  }
  if (!session || vortan::SessionHost(services)) DisplayFeedback(5, d / 10);
}

void CNetMessageChangeReputation::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // While this is set, ChangeReputation does not post the change again. Without it a received
  // change would be sent out anew.
  game->m_bApplyingReputationMessage = 1;
  game->ChangeReputation(m_change, 0);
  game->m_bApplyingReputationMessage = 0;
}
