// The creature's side of the rules' seams: what rule code and identities read of a creature and its statistics.
#include "creature/CreatureRules.h"

#include "creature/ButtonData.h"
#include "creature/CreatureStats.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Answers questions from rule code about a creature or its statistics by passing them on to
// CGameSprite and CCreatureStats. One class works on a reference the caller already holds; the
// other starts from an object id, resolves it first and reports whether a creature was found.
// Neither has fields of its own, so one shared object of each is enough. InstallCreatureRules
// hands both to the seams, together with the item effect and character services, and has to run
// before rule code asks anything.
class CreatureRules final : public vortan::CreatureRuleReader {
 public:
  const CScriptObjectSpec& Identity(const CGameSprite& c) const override { return c.GetAIType(); }
  int32_t Id(const CGameSprite& c) const override { return c.m_id; }
  uint32_t KitWord(const CGameSprite& c) const override { return c.m_kit; }
  uint32_t Kit(const CGameSprite& c) const override { return c.GetKit(); }
  bool IsDualClassed(const CGameSprite& c) const override { return c.IsDualClassed(); }
  CItemInstance* SlotItem(const CGameSprite& c, int32_t slot) const override {
    // The slot number is checked before the array is read, so a number out of range gives null,
    // just as an empty slot does. The creature keeps ownership of the item.
    return slot >= 0 && slot < vortan::kInventorySlotCount ? c.m_equipment[slot].get() : nullptr;
  }
  bool StatsLive(const CGameSprite& c) const override { return c.m_bStatsLive != 0; }
  const CCreatureStats* LiveStats(const CGameSprite& c) const override { return &c.GetLiveStats(); }
  int16_t BaseHitPoints(const CGameSprite& c) const override {
    // The stored 16 bits are taken as signed: 0xFFFF comes back as -1.
    return int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  }
  uint32_t DerivedState(const CGameSprite& c) const override { return c.m_derivedStats.m_nState; }
  bool HasDerivedFlag(const CGameSprite& c, int32_t flag) const override {
    return c.m_derivedStats.HasFlag256(flag);
  }
  CString PartyAIScript(const CGameSprite& c) const override { return c.m_sPartyAI; }
  const uint8_t* Colors(const CGameSprite& c) const override { return c.m_colors; }
  void SetColor(CGameSprite& c, int32_t index, uint8_t value) const override {
    // The entries are single bytes, so sizeof equals their count. An index outside the array
    // changes nothing.
    if (index >= 0 && index < int32_t(sizeof c.m_colors)) c.m_colors[index] = value;
  }
  void SetQuickWeaponButton(CGameSprite& c, int32_t index, int32_t slot, int32_t ability) const override {
    CButtonData b;
    // A slot outside the inventory, such as -1, skips the build, and the quick weapon then gets a
    // default button.
    if (slot >= 0 && slot < vortan::kInventorySlotCount) c.BuildItemButton(uint16_t(slot), uint16_t(ability), b);
    c.SetQuickWeaponButton(index, b);
  }
  CGameSprite* FindCreature(int32_t id) const override { return vortan::ResolveCreature(id); }

  int32_t Stat(const CCreatureStats& s, int32_t id) const override { return s.GetStat(id); }
  uint32_t State(const CCreatureStats& s) const override { return s.m_nState; }
  int32_t ClassLevel(const CCreatureStats& s, uint8_t cls, uint8_t base) const override {
    return s.GetClassLevel(cls, base);
  }
  void SetClassLevel(CCreatureStats& s, uint8_t cls, uint8_t base, uint16_t level) const override {
    s.SetClassLevel(cls, base, level);
  }
  uint8_t LevelOfKind(const CCreatureStats& s, LevelKind kind, uint8_t cls) const override {
    switch (kind) {
      case LevelKind::kMage: return s.GetMageLevel(cls);
      case LevelKind::kPriest: return s.GetPriestLevel(cls);
      case LevelKind::kThief: return s.GetThiefLevel(cls);
      case LevelKind::kWarrior: return s.GetWarriorLevel(cls);
    }
    // Reached only when kind holds a value outside the four cases.
    return 0;
  }
  uint32_t ClassExperience(const CCreatureStats& s, uint8_t cls, uint8_t dualFrom, uint8_t base,
                           uint8_t levelClass) const override {
    return s.GetClassExperience(cls, dualFrom, base, levelClass);
  }
  OwnClassNames ClassNames(const CCreatureStats& s) const override {
    return OwnClassNames{s.m_nClassNameLower, s.m_nClassNameLowerClass, s.m_nClassNameMixed,
                         s.m_nClassNameMixedClass};
  }
};

class IdentityCreatures final : public vortan::IdentityCreatureLookup {
 public:
  // On false the caller's marks are left untouched, so the result must be tested before they are
  // used.
  bool FormerClassMarks(int32_t id, uint32_t& marks) const override {
    const CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) return false;
    marks = c->m_dwFlags;
    return true;
  }
  bool ClassLevel(int32_t id, uint8_t cls, uint8_t base, int32_t& level) const override {
    const CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) return false;
    // The level arrives as a signed byte and is widened: a low byte of 200 gives -56.
    level = c->GetLiveStats().GetClassLevel(cls, base);
    return true;
  }
};

}  // namespace

namespace vortan {

const CreatureRuleReader& CreatureRulesReader() {
  // A local static is built on the first call, so the reader exists even when another file asks
  // for it during static initialisation.
  static const CreatureRules reader;
  return reader;
}

const IdentityCreatureLookup& CreatureIdentityLookup() {
  static const IdentityCreatures lookup;
  return lookup;
}

// Runs during static initialisation, so nothing called here may rely on another file's globals
// being built already.
void InstallCreatureRules() {
  SetCreatureRuleReader(&CreatureRulesReader());
  SetIdentityCreatureLookup(&CreatureIdentityLookup());
  SetItemEffectSeam(&CreatureItemEffectSeam());
  SetCharacterRuleServices(&CreatureCharacterRuleServices());
}

}  // namespace vortan
