// Fuzzes the character sheet's text builders over a creature made from the input: statistics, slots, item files with abilities and global effects, an effect list and rule tables cut short or missing.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "rules/tables/CGameRules.h"
#include "ui/exports/CharacterEntries.h"
#include "ui/exports/CharacterSummary.h"
#include "ui/exports/ClassLevels.h"
#include "ui/exports/RecordTexts.h"

namespace {

// Bytes taken in order; zeros once they run out.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
};

// A rule table of up to 26 rows and 4 numeric columns, or none at all, or
// one cut inside its text.
std::string TableText(Input& in) {
  const uint8_t shape = in.U8();
  if (shape % 4 == 0) return {};
  std::string t = "2DA V1.0\n0\n A B C D\n";
  const int rows = shape % 27;
  for (int r = 0; r < rows; ++r) {
    t += std::to_string(r);
    for (int c = 0; c < 4; ++c) t += " " + std::to_string(int8_t(in.U8()));
    t += "\n";
  }
  if (shape & 0x80) t.resize(t.size() / 2);
  return t;
}

CGameRules& Rules() {
  static CGameRules* rules = new CGameRules();
  return *rules;
}

// Item files FZITEM0..3, each the next slice of the input.
void AttachItems(Input& in, uint8_t (&storage)[4][1024]) {
  for (int i = 0; i < 4; ++i) {
    const size_t size = std::min<size_t>(in.U16() % 1024, in.n);
    for (size_t k = 0; k < size; ++k) storage[i][k] = in.U8();
    char name[9];
    std::snprintf(name, sizeof name, "FZITEM%d", i);
    CResource* r = dimmFindResource(CResRef(name), 1005, true);
    dimmAttachData(r, storage[i], uint32_t(size), false, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  CGameRules& rules = Rules();
  for (RuleTable t : {RuleTable::STRMOD, RuleTable::STRMODEX, RuleTable::DEXMOD, RuleTable::WSPECIAL,
                      RuleTable::STYLBONU, RuleTable::HPCLASS, RuleTable::XPLevel, RuleTable::HPCONBon})
    rules.Table(t).LoadText(TableText(in));
  static uint8_t items[4][1024];
  AttachItems(in, items);

  auto creature = std::make_unique<CGameSprite>();
  CGameSprite& c = *creature;
  for (size_t k = 0; k < 96; ++k) c.m_baseStats.m_bytes[k] = in.U8();
  c.m_baseStats.SetU8(CCreatureFileHeader::kTHAC0, in.U8());
  c.m_liveTypeAI.m_Class = in.U8() % 24;
  c.m_liveTypeAI.m_Race = in.U8() % 8;
  c.m_dwFlags = in.U32();
  for (int k = 0; k < 24; ++k) {
    const int32_t id = in.U8();
    const int32_t v = int16_t(in.U16());
    c.m_derivedStats.SetStat(id, v);
    c.m_bonusStats.SetStat(in.U8(), int16_t(in.U16()));
    c.GetLiveStats().SetStat(id, v);
  }
  c.m_derivedStats.m_nState = in.U32();
  for (int k = 0; k < 6; ++k) {
    const uint8_t slot = in.U8() % CGameSprite::kSlotCount;
    char name[9];
    std::snprintf(name, sizeof name, "FZITEM%d", in.U8() % 5);  // FZITEM4 has no file
    c.m_equipment[slot].reset(new CItemInstance(CResRef(name), 0, 0, 0, 0, in.U8() & 1));
  }
  c.m_selectedWeapon = int16_t(in.U8() % 41);
  c.m_selectedWeaponAbility = in.U8() % 4;
  static constexpr uint16_t kOpcodes[] = {0, 12, 54, 73, 130, 135, 216, 318};
  const int effects = in.U8() % 8;
  for (int k = 0; k < effects; ++k) {
    CActiveEffect* e = vortan::NewEffect(kOpcodes[in.U8() % 8]);
    if (e == nullptr) continue;
    e->m_param1 = in.U32();
    e->m_param2 = in.U8() % 20;
    e->m_power = in.U8();
    e->m_resource = CResRef("FZSHAPE");
    c.TimedEffectList().AddTail(e);
  }
  const int listed = c.TimedEffectList().GetCount();

  CString ac, hp, toHit, damage;
  vortan::BuildRecordInformationText(c, ac, hp, toHit, damage);
  (void)vortan::GetRecordTHAC0(c);
  (void)vortan::BuildWeaponStyleBonusText(111 + in.U8() % 5, in.U8() % 8);

  lua_State* L = luaL_newstate();
  lua_newtable(L);
  const int top = lua_gettop(L);
  vortan::ExportAttributeEntries(L, c);
  vortan::ExportCombatSummaries(L, c, vortan::HasOffhandWeapon(c), ac, hp, toHit, damage);
  (void)vortan::ExportClassLevels(L, c);
  vortan::ExportStatisticsEntries(L, c);
  vortan::ExportNumericEntry(L, "str", in.U32(), int32_t(in.U32()), 0, 0, 0);
  vortan::ExportArrayEntry(L, int32_t(in.U32()), in.U32(), "x", in.U32());
  if (lua_gettop(L) != top) std::abort();
  lua_close(L);
  // The builders read the effect list and leave it as it was.
  if (c.TimedEffectList().GetCount() != listed) std::abort();
  return 0;
}
