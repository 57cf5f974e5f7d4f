// The creature's side of the items' effect seam: effects built from item and spell records, the creature's effect lists and its equipment layers.
#include "animation/CreatureAnimation.h"
#include "creature/CreatureRules.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "rules/records/ItemSeams.h"

namespace {

// Passed for both source and target: an effect built from a record alone has no place yet.
const CPoint kNoPoint(-1, -1);

// Forwards each call to the effect, creature or animation it is given and adds no fields of its
// own, so one object can serve all callers.
class CreatureItemEffects final : public vortan::ItemEffectSeam {
 public:
  // Null means an unreadable record or an opcode other than the wanted one; a negative onlyOpcode
  // accepts all. The opcode is compared before the effect is built, so a mismatch leaves nothing
  // to delete.
  CActiveEffect* Create(const uint8_t* record, uint32_t size, int32_t onlyOpcode) override {
    ItemEffectRecord rec;
    if (!rec.Read(record, size)) return nullptr;
    if (onlyOpcode >= 0 && rec.opcode != uint32_t(onlyOpcode)) return nullptr;
    return CActiveEffect::CreateFromRecord(rec, EffectSourcePoint(kNoPoint), -1, EffectTargetPoint(kNoPoint), -1);
  }
  // Fields the stamp leaves unset keep the effect's own values, so several partial stamps can
  // follow one another.
  void Stamp(CActiveEffect& e, const vortan::EffectStamp& s) override {
    if (s.school) e.m_school = *s.school;
    if (s.secondaryType) e.m_secondaryType = *s.secondaryType;
    if (s.source == vortan::EffectStamp::Source::kSpell) e.m_sourceType = CActiveEffect::kSourceSpell;
    if (s.source == vortan::EffectStamp::Source::kItem) e.m_sourceType = CActiveEffect::kSourceItem;
    // With sourceResOnlyIfUnset, a valid resource name already in the effect wins over the
    // stamp's.
    if (s.sourceRes && (!s.sourceResOnlyIfUnset || !e.m_sourceRes.IsValid())) e.m_sourceRes = *s.sourceRes;
    if (s.sourceFlags) e.m_sourceFlags = *s.sourceFlags;
    if (s.casterLevel) e.m_casterLevel = *s.casterLevel;
    if (s.sourceId) e.m_sourceId = *s.sourceId;
    if (s.creatorId) e.m_creatorId = *s.creatorId;
    if (s.sourceSlot) e.m_sourceSlot = *s.sourceSlot;
    // Setting comes before clearing, so a bit named in both masks ends up clear.
    e.m_flags |= s.setFlags;
    e.m_flags &= ~s.clearFlags;
    // Added, not assigned: stamping a delta of -2 twice changes the bonus by -4.
    e.m_savingThrowBonus += s.savingThrowDelta;
  }
  vortan::EffectFacts Facts(const CActiveEffect& e) override {
    // The values are matched by position, so their order must follow EffectFacts.
    return {e.m_timing == CActiveEffect::kTimingWhileEquipped, e.m_special, e.m_power};
  }
  void Delete(CActiveEffect* e) override { delete e; }
  void File(CGameSprite& creature, CActiveEffect* e, int32_t list) override {
    // The list number is narrowed to 8 bits and must lie within 0 to 255 to arrive unchanged.
    creature.FileEffect(e, uint8_t(list));
  }
  void RemoveEquipped(CGameSprite& creature, const CActiveEffect& e) override {
    creature.EquippedEffects().RemoveMatching(e, creature, 1);
  }

  void SetArmorCode(CCreatureAnimation& a, char level, const uint8_t* colors) override {
    a.SetArmorCode(level, colors);
  }
  void SetHeadgearCode(CCreatureAnimation& a, const CString& code, const uint8_t* colors) override {
    a.SetHeadgearCode(code, colors);
  }
  void SetShieldCode(CCreatureAnimation& a, const CString& code, const uint8_t* colors) override {
    a.SetShieldCode(code, colors);
  }
  void SetWeaponCode(CCreatureAnimation& a, const CString& code, const uint8_t* colors, uint32_t flags,
                     const uint16_t (&words)[6]) override {
    a.SetWeaponCode(code, colors, flags, words);
  }
};

}  // namespace

namespace vortan {

// The object is built on the first call and shared from then on; callers get a reference and must
// not delete it.
ItemEffectSeam& CreatureItemEffectSeam() {
  static CreatureItemEffects seam;
  return seam;
}

}  // namespace vortan
