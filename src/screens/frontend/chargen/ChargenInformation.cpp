// Character generation's running summary (`chargen.information`) and the portrait shown beside it.
#include <cstdio>
#include <string>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "rules/records/CSpellRef.h"
#include "rules/tables/CGameRules.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"

using namespace vortan::chargen;

namespace {

constexpr int32_t kImageType = 1;  // the portrait images' resource type

std::string EngineText(uint32_t strref) { return GetStrrefText(strref).GetString(); }

// The label and the value are joined with a colon, and the line break is included, so callers can
// append results directly.
std::string Line(uint32_t label, const std::string& value) { return EngineText(label) + ": " + value + "\n"; }

// One row ties a skill number, as GetThiefSkill takes it, to the column name
// GetThiefSkillClassModifier is asked with and to the heading's text. The three must describe the
// same skill, since nothing checks them against each other.
struct SkillLabel {
  int index;
  const char* column;
  uint32_t label;
};
// Listed in this order; the class tables are asked by column name.
constexpr SkillLabel kListedSkills[7] = {
    {3, "MOVE_SILENTLY", 0xF0045A}, {2, "FIND_TRAPS", 0xF003EB},      {0, "PICK_POCKETS", 0xF0046E},
    {1, "OPEN_LOCKS", 0xF0046C},    {4, "HIDE_IN_SHADOWS", 0xF003FB}, {5, "DETECT_ILLUSION", 0xF003B2},
    {6, "SET_TRAPS", 0xF004A3},
};

// A spell whose record does not load is listed under its resource name, so a known spell still
// gets a line.
std::string SpellName(const CResRef& name) {
  CSpellRef spell(name);
  return spell.IsValid() ? EngineText(spell.GetName()) : std::string(name.ToString().GetString());
}

}  // namespace

// Names one class of the pair and returns it without a line break, which GetClassText adds. For
// the pair 2 and 4, shown 2 takes label 0xF0038C and shown 4 takes 0xF00404; without rules the
// name is empty.
std::string CScreenCreateChar::GetClassTextPart(const CGameSprite& c, uint8_t shown, uint8_t first, uint8_t second) const {
  const CGameRules* rules = Rules();
  uint32_t flags = c.m_baseStats.U32(CCreatureFileHeader::kFlags);
  const bool dual = first != second;
  // Bits 0x200 and 0x400 are dropped from the local copy only, while the first class of a pair
  // ending in 12 or 6 is named. The creature's own flags stay as they are.
  if (dual && (second == 12 || second == 6) && shown != second) flags &= ~0x600u;
  CString name;
  if (rules != nullptr) rules->GetClassNameMixed(shown, c.GetKitWord(), flags, name, &c);
  const uint32_t label = dual && shown != first ? 0xF00404 : 0xF0038C;
  return EngineText(label) + ": " + name.GetString();
}

// An equal pair means there is no second class to show, and the creature's full class value is
// named instead of the pair's first half.
std::string CScreenCreateChar::GetClassText(const CGameSprite& c) const {
  uint8_t first = 0, second = 0;
  c.m_liveTypeAI.GetClassPair(first, second);
  if (first != second) return GetClassTextPart(c, first, first, second) + " " + GetClassTextPart(c, second, first, second) + "\n";
  return GetClassTextPart(c, c.m_liveTypeAI.m_Class, first, second) + "\n";
}

// Rebuilds both strings from scratch on each call. The step thresholds are cumulative, so a later
// step keeps the earlier lines and adds its own, and stepping back drops them again.
void CScreenCreateChar::UpdateInformationText(CGameSprite& c) {
  const int32_t s = m_nCurrentStep;
  std::string portrait;
  if (s > 0) {
    std::string small = c.m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall).GetString();
    // The small portrait's name ends in M and the large one's in L, so "ABCM" is looked up as
    // "ABCL". If that image is not found, or the name ends otherwise, the portrait is published
    // empty.
    if (!small.empty() && (small.back() == 'M' || small.back() == 'm')) {
      small.back() = 'L';
      if (dimmFindResource(CResRef(small.c_str()), kImageType, false) != nullptr) portrait = small;
    }
  }
  SetChargenString("portrait", portrait);
  if (s <= 0) {
    SetChargenString("information", EngineText(0xF00128));
    return;
  }
  const CGameRules* rules = Rules();
  const CScriptObjectSpec& spec = c.m_liveTypeAI;
  std::string text;
  if (s > 17) text += Line(0xF0045C, c.m_sName.GetString());
  CString value;
  CGameRules::GetGenderName(spec.m_Gender, value);
  text += Line(0xF003EE, value.GetString());
  if (s > 3 && rules != nullptr) {
    rules->GetRaceName(spec.m_Race, value);
    text += Line(0xF0047D, value.GetString());
  }
  if (s > 4) text += GetClassText(c);
  if (s > 7) {
    CGameRules::GetAlignmentName(spec.m_Alignment, value);
    text += Line(0xF00332, value.GetString());
  }
  if (s > 8) {
    static constexpr uint32_t kLabels[6] = {0xF004BA, 0xF003B3, 0xF003A1, 0xF00407, 0xF004DC, 0xF0038B};
    text += "\n";
    char line[256];
    for (int i = 0; i < 6; ++i) {
      const int v = c.m_baseStats.U8(kAbilityField[i]);
      const int extra = c.m_baseStats.U8(kStrengthExtraField);
      // Only the first ability at exactly 18 shows the extra part. The remainder by 100 turns 100
      // into "18/00", while 76 gives "18/76".
      if (i == 0 && v == 18 && extra != 0)
        std::snprintf(line, sizeof line, "%s: %d/%02d\n", EngineText(kLabels[i]).c_str(), 18, extra % 100);
      else
        std::snprintf(line, sizeof line, "%s: %d\n", EngineText(kLabels[i]).c_str(), v);
      text += line;
    }
  }
  if (s > 9 && rules != nullptr) {
    // Collected apart from the main text so that the heading appears only when at least one skill
    // passed the class modifier test.
    std::string skills;
    for (const SkillLabel& k : kListedSkills) {
      if (rules->GetThiefSkillClassModifier(c, CString(k.column), 0) == 0) continue;
      skills += EngineText(k.label) + ": " + std::to_string(c.GetThiefSkill(uint8_t(k.index), 0, false)) + "%\n";
    }
    if (!skills.empty()) text += "\n" + EngineText(0xF00478) + "\n" + skills;
    if (spec.m_Class == 12 || spec.m_Class == 18) {
      const int32_t enemy = rules->GetHateRaceName(c.m_baseStats.U8(kRacialEnemyField));
      text += Line(0xF003F9, enemy >= 0 ? EngineText(uint32_t(enemy)) : std::string());
    }
    const uint8_t cls = spec.m_Class;
    // Wizard spells come first, then priest spells. Classes 14 and 17 are in both lists and get
    // both sections.
    for (int priest = 0; priest < 2; ++priest) {
      const bool has = priest ? ClassIn(cls, {3, 6, 8, 11, 12, 14, 15, 16, 17, 18, 21})
                              : ClassIn(cls, {1, 5, 7, 10, 13, 14, 17, 19});
      if (!has) continue;
      const auto known = [&](int32_t level, int32_t n) {
        return priest ? c.GetKnownPriestSpell(level, n) : c.GetKnownWizardSpell(level, n);
      };
      if (known(0, 0) != nullptr) text += "\n" + EngineText(priest ? 0xF00436 : 0xF00435) + "\n";
      // Levels are counted from zero here, and the inner loop ends at the first null entry of a
      // level.
      for (int32_t level = 0; level < (priest ? 7 : 9); ++level)
        for (int32_t n = 0; const CCreatureFileKnownSpell* k = known(level, n); ++n)
          text += SpellName(CResRef(k->m_spell)) + "\n";
    }
    text += "\n" + EngineText(0xF004DA) + "\n";
    for (int32_t row = 0; row < 32; ++row) {
      const int32_t id = rules->GetWeapProfId(row);
      const int32_t stars = c.GetProficiency(id);
      // Ratings outside 1 to 19 get no line; a rating of 2 prints as "++".
      if (stars < 1 || stars > 19) continue;
      const int32_t name = rules->GetWeapProfValue(id);
      text += (name >= 0 ? EngineText(uint32_t(name)) : std::string()) + " " + std::string(size_t(stars), '+') + "\n";
    }
  }
  SetChargenString("information", text);
}
