// The quests table: the protagonist's talk-table tokens and file, then the journal screen's quests table rebuilt.
#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CTalkTable.h"
#include "game/GameMessages_local.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr uint8_t kFemale = 2, kMale = 1;

struct GenderedToken {
  const char* token;
  uint32_t female, male;
};
constexpr GenderedToken kGendered[] = {
    {"PRO_SIRMAAM", 0xF002AA, 0xF002FD},       {"PRO_GIRLBOY", 0xF00261, 0xF00214},
    {"PRO_BROTHERSISTER", 0xF002FE, 0xF00215}, {"PRO_LADYLORD", 0xF0029D, 0xF002A9},
    {"PRO_MALEFEMALE", 0xF00252, 0xF002AF},    {"PRO_HESHE", 0xF002FB, 0xF0026A},
    {"PRO_HISHER", 0xF0026B, 0xF0026D},        {"PRO_HIMHER", 0xF0026B, 0xF0026C},
    {"PRO_MANWOMAN", 0xF00321, 0xF002B0},      {"PRO_SONDAUGHTER", 0xF0022F, 0xF00302},
    {"PRO_MASTERMISTRESS", 0xF002B7, 0xF002B1},
};

}  // namespace

void CMerGame::BuildQuestsTable(int32_t id) {
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) return;
  CTalkTable* talk = vortan::ApplicationTalkTable();
  const CScriptObjectSpec& spec = c->GetAIType();
  const uint8_t gender = spec.m_Gender;
  if (talk != nullptr) {
    if (gender == kMale) talk->SetSelectedFile(0);
    if (gender == kFemale) talk->SetSelectedFile(1);

    talk->m_tokens.SetAt("CHARNAME", c->GetNameText().GetString());
    talk->m_tokens.SetAt("PRO_RACE",
                         vortan::detail::TalkText(uint32_t(m_rules.GetRaceTextColumn1(spec.m_Race))).GetString());
    CString className;
    m_rules.GetClassNameLower(spec.m_Class, c->GetKit(), c->m_dwFlags, className, c);
    talk->m_tokens.SetAt("PRO_CLASS", className.GetString());
    for (const GenderedToken& t : kGendered)
      talk->m_tokens.SetAt(t.token, vortan::detail::TalkText(gender == kFemale ? t.female : t.male).GetString());

    // Data-driven tokens: the text of column 5 when the protagonist's
    // statistic passes the row's comparison, else that of column 6.
    vortan::ApplyStatTokens(
        m_rules.Table(RuleTable::TOKENTXT), true, false,
        [&](int32_t stat) { return c->GetLiveStats().GetStat(stat); },
        [&](const CString& token, const CString& value) { talk->m_tokens.SetAt(token.GetString(), value.GetString()); });
  }

  // The Lua side rebuilds its table from nothing; every entry is then
  // announced again under the new tokens.
  std::vector<CGameJournalRecord> records = m_journal.Marshal();
  if (lua_State* L = vortan::LuaState()) {
    const int top = lua_gettop(L);
    vortan::GetGlobalRaw(L, "buildQuestsTable");
    vortan::CallProtected(L, 0, 0, "buildQuestsTable", true);
    lua_settop(L, top);
  }
  m_journal.Clear();
  m_journal.Unmarshal(records.data(), uint32_t(records.size()));
}
