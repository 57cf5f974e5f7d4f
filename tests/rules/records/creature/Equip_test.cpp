// Equipping: default slots, appearance codes, the calls made on the animation and the creature, the off-hand rule and the re-entry guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CreatureRecordsFixture.h"
#include "animation/CreatureAnimation.h"
#include "creature/CreatureRules.h"
#include "effects/CActiveEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"

namespace {

using namespace vortan::testing;

// Equips and unequips items on a real CGameSprite whose animation and creature services are
// recorders. Each recorder turns a call into a line of text, and Calls() hands both lists over and
// empties them, so a check sees just the calls since the last one. Colours are shortened to bytes
// 0 and 6, which the fixture sets to 3 and 9, hence "3.9". Effects also pass on to the base
// services, so the creature's effect lists can be checked. The services and the effect seam are
// process-wide and must be put back.
std::string Colors(const uint8_t* c) { return std::to_string(c[0]) + "." + std::to_string(c[6]); }

class RecordingAnimation : public CCreatureAnimation {
 public:
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
  void SetArmorCode(char level, const uint8_t* colors) override {
    calls.push_back(std::string("armor ") + level + " " + Colors(colors));
  }
  void SetHeadgearCode(const CString& code, const uint8_t* colors) override {
    calls.push_back("head '" + std::string(code) + "' " + Colors(colors));
  }
  void SetShieldCode(const CString& code, const uint8_t* colors) override {
    calls.push_back("shield '" + std::string(code) + "' " + Colors(colors));
  }
  void SetWeaponCode(const CString& code, const uint8_t* colors, uint32_t flags,
                     std::span<const uint16_t, 6> words) override {
    // %#x writes no 0x prefix for zero, so cleared flags appear as a bare "0" in the expected
    // lines.
    char buf[128];
    snprintf(buf, sizeof buf, "weapon '%s' %s %#x %u/%u/%u %u/%u/%u", code.GetString(), Colors(colors).c_str(),
             flags, words[0], words[1], words[2], words[3], words[4], words[5]);
    calls.push_back(buf);
  }
  std::vector<std::string> calls;
};

class RecordingCreature : public vortan::ItemCreatureServices {
 public:
  bool IsRangedWeaponSelected(CGameSprite&, uint16_t type) override {
    calls.push_back("ranged? " + std::to_string(type));
    return ranged;
  }
  // Recorded but not passed to the base: the off-hand tests look at which slot the rules ask for,
  // not at the result.
  void EquipItem(CGameSprite&, int32_t slot, bool visual) override {
    calls.push_back("equip " + std::to_string(slot) + (visual ? " visual" : ""));
  }
  void UnequipItem(CGameSprite&, int32_t slot, bool visual) override {
    calls.push_back("unequip " + std::to_string(slot) + (visual ? " visual" : ""));
  }
  // Writes its line before the base gets the effect pointer, then passes it on so that the effect
  // is really filed. With againOnEffect set it asks for another equip pass from inside the running
  // one, which is the case the re-entry guard handles.
  void AddEffect(CGameSprite& c, CActiveEffect* e, int32_t list, int32_t unused, int32_t refresh) override {
    char buf[96];
    snprintf(buf, sizeof buf, "effect %u list %d refresh %d flags %#x id %d/%d level %u slot %u src %s kind %u",
             e->m_opcode, list, refresh, e->m_flags, e->m_sourceId, e->m_creatorId, e->m_casterLevel,
             e->m_sourceSlot, e->m_sourceRes.ToString().GetString(), e->m_sourceType);
    calls.push_back(buf);
    if (againOnEffect) Fields(c).equipAgain = 1;
    ItemCreatureServices::AddEffect(c, e, list, unused, refresh);
  }
  void RefreshState(CGameSprite&, int32_t now) override { calls.push_back("refresh " + std::to_string(now)); }

  bool ranged = false;
  bool againOnEffect = false;
  std::vector<std::string> calls;
};

class Equip : public RecordsTest {
 protected:
  Equip() {
    vortan::SetItemCreatureServices(&creature_);
    sprite_.m_id = 42;
    sprite_.m_colors[0] = 3;
    sprite_.m_colors[6] = 9;
    fields().animation = &animation_;
  }
  // Forget needs both the sprite and the services alive, and the global pointer must not outlive
  // creature_, so both steps come before the members are destroyed.
  ~Equip() override {
    creature_.Forget(sprite_);
    vortan::SetItemCreatureServices(nullptr);
  }
  vortan::CreatureItemFields& fields() { return creature_.Fields(sprite_); }
  CEffectList& equipped() { return sprite_.EquippedEffects(); }
  CEffectList& timed() { return sprite_.TimedEffectList(); }
  // Puts the animation's calls ahead of the creature's whatever their real order, so a list such
  // as "shield 'D1' 3.9", "ranged? 12" does not tell which was made first.
  std::vector<std::string> Calls() {
    std::vector<std::string> all = animation_.calls;
    all.insert(all.end(), creature_.calls.begin(), creature_.calls.end());
    animation_.calls.clear();
    creature_.calls.clear();
    return all;
  }

  RecordingAnimation animation_;
  RecordingCreature creature_;
  CGameSprite sprite_;
};

using Strings = std::vector<std::string>;

TEST_F(Equip, DefaultSlotsAndAppearanceCodes) {
  // Types 45 and 46 get their slots 17 and 6 from this table, so it must be attached before
  // Rules() builds the rules object.
  AttachTable("ITEMTYPE", "2DA V1.0\n0\nDROPSOUND TAKESOUND SLOT\n45 A B 17\n46 A B 6\n");
  Rules();
  const struct {
    int type;
    int slot;
  } slots[] = {{12, 9}, {16, 35}, {24, 35}, {45, 17}, {2, 1}, {1, 0}, {7, 6}, {0, 15}, {36, 15}, {32, 4}, {31, 11}};
  for (const auto& s : slots) {
    AttachItem("T" + std::to_string(s.type), "{\"type\": " + std::to_string(s.type) + "}");
    EXPECT_EQ(CItemInstance(CResRef(("T" + std::to_string(s.type)).c_str()), 1, 1, 1, 0, 0).GetDefaultSlot(), s.slot)
        << s.type;
  }
  EXPECT_EQ(CItemInstance().GetDefaultSlot(), 15);

  // Armour codes depend on the creature's animation: "2W" gives "2" on 0x6200 but falls back to
  // "1" on 0x6100, and "4A" does the reverse. The trailing space of "H " is dropped. Type 46,
  // which the table puts in slot 6 like type 7, also gets kind 2, while type 24 has a kind but an
  // empty code.
  const struct {
    const char* spec;
    uint32_t animation;
    int kind;
    const char* code;
  } codes[] = {
      {R"({"type": 2, "anim": "2W"})", 0x6200, 1, "2"}, {R"({"type": 2, "anim": "2W"})", 0x6100, 1, "1"},
      {R"({"type": 2, "anim": "4A"})", 0x6100, 1, "4"}, {R"({"type": 2, "anim": "4A"})", 0x6200, 1, "1"},
      {R"({"type": 7, "anim": "H "})", 0, 2, "H"},      {R"({"type": 12, "anim": "D3"})", 0, 3, "D3"},
      {R"({"type": 20, "anim": "SS"})", 0, 4, "SS"},    {R"({"type": 24, "anim": "BW"})", 0, 4, ""},
      {R"({"type": 46, "anim": "H2"})", 0, 2, "H2"},    {R"({"type": 45, "anim": "XX"})", 0, 0, ""},
      {R"({"type": 9, "anim": "XX"})", 0, 0, ""},
  };
  for (const auto& c : codes) {
    AttachItem("LOOK", c.spec);
    CItemInstance item(CResRef("LOOK"), 1, 1, 1, 0, 0);
    item.BuildUsabilityEffectList();
    fields().animationId = c.animation;
    CString code;
    EXPECT_EQ(item.GetPaperdollCode(code, sprite_), c.kind) << c.spec;
    EXPECT_EQ(std::string(code), c.code) << c.spec << " on " << c.animation;
  }
}

// One effect for each list: timing 2 is filed in list 2, the equipped effects, and timing 1 in
// list 1, the timed ones. Unequip takes back the first and leaves the second.
const char* kArmour = R"({"type": 2, "anim": "3A", "flags": 1,
  "equip_effects": [{"opcode": 0, "timing": 2, "param1": 2}, {"opcode": 1, "timing": 1}]})";

TEST_F(Equip, EffectsAndAppearanceAndTheirRemoval) {
  AttachItem("PLAT01", kArmour);
  CItemInstance armour(CResRef("PLAT01"), 1, 1, 1, 0, 0);
  // With the last argument true the pass is visual: the armour layer is set and no effect is
  // filed.
  armour.Equip(sprite_, 1, true);
  EXPECT_EQ(Calls(), Strings{"armor 3 3.9"});
  armour.Equip(sprite_, 1, false);
  EXPECT_EQ(Calls(), (Strings{"armor 3 3.9",
                              "effect 0 list 2 refresh 1 flags 0x80000002 id 42/42 level 10 slot 1 src PLAT01 kind 2",
                              "effect 1 list 1 refresh 1 flags 0x80000002 id 42/42 level 10 slot 1 src PLAT01 kind 2"}));
  EXPECT_EQ(equipped().GetCount(), 1);
  EXPECT_EQ(timed().GetCount(), 1);

  // Another item's effect with the same opcode stays.
  auto* other = new CActiveEffect;
  // Agrees with the armour's first effect in opcode, parameter, timing, source type and source id,
  // so the name RING01 is what keeps it from being removed.
  other->m_opcode = 0;
  other->m_param1 = 2;
  other->m_timing = 2;
  other->m_sourceRes = "RING01";
  other->m_sourceType = 2;
  other->m_sourceId = 42;
  equipped().AddHead(other);
  clock_.running = true;
  armour.Unequip(sprite_, 1, true, false);
  EXPECT_EQ(Calls(), Strings{"armor 1 3.9"});  // no refresh while the world timer runs
  ASSERT_EQ(equipped().GetCount(), 1);
  EXPECT_EQ(equipped().GetHead(), other);
  EXPECT_EQ(timed().GetCount(), 1);  // timed effects are not the item's to take back
  EXPECT_EQ(fields().effectsChanged, 1);
  clock_.running = false;
  // The armour's effect is already gone, yet with the clock stopped the refresh still goes out.
  armour.Unequip(sprite_, 1, true, false);
  EXPECT_EQ(Calls(), (Strings{"armor 1 3.9", "refresh 1"}));
  fields().effectsChanged = 0;
  armour.Unequip(sprite_, 1, true, true);
  EXPECT_EQ(Calls(), Strings{"armor 1 3.9"});
  EXPECT_EQ(fields().effectsChanged, 0);

  AttachItem("HELM", R"({"type": 7, "anim": "H1"})");
  CItemInstance helm(CResRef("HELM"), 1, 1, 1, 0, 0);
  helm.Equip(sprite_, 6, false);  // no equipping effects: appearance only
  helm.Unequip(sprite_, 6, true, false);
  EXPECT_EQ(Calls(), (Strings{"head 'H1' 3.9", "head '' 0.0"}));
  CItemInstance().Equip(sprite_, 1, false);
  EXPECT_EQ(Calls(), Strings{});
}

TEST_F(Equip, OffHandRules) {
  AttachItem("SHLD", R"({"type": 12, "anim": "D1"})");
  AttachItem("SWORD", R"({"type": 20, "anim": "SS", "flags": 4096,
    "abilities": [{"type": 1, "melee": [40, 30, 30]}, {"type": 2, "melee": [1, 2, 3]}]})");
  AttachItem("BOW", R"({"type": 15, "anim": "BW", "flags": 2, "abilities": [{"type": 4, "melee": [5, 5, 90, 7]}]})");
  CItemInstance shield(CResRef("SHLD"), 1, 1, 1, 0, 0), sword(CResRef("SWORD"), 1, 1, 1, 0, 0),
      offSword(CResRef("SWORD"), 1, 1, 1, 0, 0), bow(CResRef("BOW"), 1, 1, 1, 0, 0);

  creature_.ranged = true;
  shield.Equip(sprite_, 9, false);
  EXPECT_EQ(Calls(), Strings{"ranged? 12"});
  creature_.ranged = false;
  shield.Equip(sprite_, 9, false);
  EXPECT_EQ(Calls(), (Strings{"shield 'D1' 3.9", "ranged? 12"}));

  fields().selectedAbility = 5;  // beyond the off-hand weapon's abilities: ability 0
  offSword.Equip(sprite_, 9, true);
  // 0x1400 is the item's own 4096 (0x1000) plus 0x400, which goes with slot 9, as does the O added
  // to the code.
  EXPECT_EQ(Calls(), (Strings{"weapon 'SSO' 3.9 0x1400 40/30/30 0/0/0", "ranged? 20"}));

  // The sword's flag 0x1000 reaches the animation when slot 9 is empty and is dropped when it is
  // filled. With live stats the shield is taken off and put on again; without them the sword
  // leaves it alone. A ranged ability with a weapon in slot 9, or the two-handed bow, takes the
  // off hand off for good, the bow even with m_bStatsLive at 0.
  const struct {
    CItemInstance* mainHand;
    CItemInstance* offHand;
    uint16_t ability;
    int32_t live;
    Strings want;
  } cases[] = {
      {&sword, nullptr, 0, 1, {"weapon 'SS' 3.9 0x1000 40/30/30 0/0/0"}},
      {&sword, &shield, 0, 1, {"weapon 'SS' 3.9 0 40/30/30 0/0/0", "unequip 9", "equip 9"}},
      {&sword, &shield, 0, 0, {"weapon 'SS' 3.9 0 40/30/30 0/0/0"}},
      {&sword, &offSword, 1, 1, {"weapon 'SS' 3.9 0 1/2/3 0/0/0", "unequip 9"}},  // ranged ability: the off hand stays off
      {&sword, &shield, 1, 1, {"weapon 'SS' 3.9 0 1/2/3 0/0/0", "unequip 9", "equip 9"}},  // a shield is no weapon
      {&bow, &shield, 0, 0, {"weapon 'BW' 3.9 0x2 5/5/90 7/0/0", "unequip 9"}},           // flag 0x2: two hands
      {&sword, nullptr, 7, 1, {}},  // no such ability: no weapon layer
  };
  for (const auto& c : cases) {
    // Letting go first keeps reset from deleting the previous case's item, which lives on the
    // test's stack.
    sprite_.m_equipment[9].release();  // the cases' items are the test's own
    sprite_.m_equipment[9].reset(c.offHand);
    fields().selectedAbility = c.ability;
    sprite_.m_bStatsLive = c.live;
    c.mainHand->Equip(sprite_, 35, false);
    Strings got = Calls();
    // The record holds the animation's calls first, then the creature's.
    EXPECT_EQ(got, c.want) << c.mainHand->GetResRef().ToString().GetString() << " ability " << c.ability;
  }
  sprite_.m_equipment[9].release();

  // Taking a weapon off sends an empty code, zero colours and the words 34/33/33. Slot 9 is still
  // marked with 0x400, but the item's own flags are not sent.
  bow.Unequip(sprite_, 9, false, true);
  sword.Unequip(sprite_, 35, false, true);
  EXPECT_EQ(Calls(), (Strings{"weapon '' 0.0 0x400 34/33/33 0/0/0", "weapon '' 0.0 0 34/33/33 0/0/0"}));
}

TEST_F(Equip, ReentryGuardRunsOneMoreVisualPass) {
  AttachItem("PLAT01", kArmour);
  CItemInstance armour(CResRef("PLAT01"), 1, 1, 1, 0, 0);
  creature_.againOnEffect = true;
  armour.Equip(sprite_, 1, false);
  Strings got = Calls();
  // Two armour calls and two effect lines. Each filed effect asks for another pass, but the extra
  // pass is visual and files none, so it cannot ask again and the repetition ends there.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "armor 3 3.9");
  EXPECT_EQ(got[1], "armor 3 3.9");  // the second, visual pass adds no effects
  EXPECT_EQ(fields().equipInProgress, 0);
  EXPECT_EQ(equipped().GetCount() + timed().GetCount(), 2);

  // An inner call while one is in progress leaves the guard to the outer one.
  creature_.againOnEffect = false;
  // Plays the part of an outer call in progress: the inner one does its single pass, runs no extra
  // one though equipAgain is set, and leaves equipInProgress at 1.
  fields().equipInProgress = 1;
  fields().equipAgain = 1;
  armour.Equip(sprite_, 1, true);
  EXPECT_EQ(fields().equipInProgress, 1);
  EXPECT_EQ(Calls(), Strings{"armor 3 3.9"});
  fields().equipInProgress = 0;
}

// The creature library puts its effect side in place before main; without
// one (the null object) items and spells build no effect, equipping files
// none and no equipment layer is drawn, as in a process without a world.
TEST_F(Equip, EffectSideInstalledByTheCreatureAndTheNullOne) {
  EXPECT_EQ(&vortan::GetItemEffectSeam(), &vortan::CreatureItemEffectSeam());
  AttachItem("PLAT01", kArmour);
  AttachItem("USE319", R"({"equip_effects": [{"opcode": 319, "power": 1, "special": 77}],
      "abilities": [{"type": 1, "effects": [{"opcode": 12}]}]})");
  AttachSpell("SPWI101", R"({"abilities": [{"effects": [{"opcode": 12}]}], "casting_effects": [{"opcode": 5}]})");

  // Until the seam is put back below, the checks are all EXPECT: a failing ASSERT would leave the
  // test early with the null seam still installed for whatever runs next.
  vortan::SetItemEffectSeam(nullptr);
  CItemInstance usable(CResRef("USE319"), 1, 1, 1, 0, 0);
  EXPECT_EQ(usable.GetUsabilityEffects().GetCount(), 0);
  EXPECT_EQ(usable.CreateAbilityEffect(0, 0, nullptr), nullptr);
  CSpellRef spell(CResRef("SPWI101"));
  EXPECT_EQ(spell.CreateAbilityEffect(0, 0, nullptr), nullptr);
  EXPECT_EQ(spell.CreateCastingEffect(0), nullptr);
  CItemInstance armour(CResRef("PLAT01"), 1, 1, 1, 0, 0);
  armour.Equip(sprite_, 1, false);
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_TRUE(equipped().IsEmpty());
  EXPECT_TRUE(timed().IsEmpty());
  armour.Unequip(sprite_, 1, true, false);
  EXPECT_EQ(Calls(), Strings{"refresh 1"});  // the creature is still told its equipment changed
  vortan::SetItemEffectSeam(&vortan::CreatureItemEffectSeam());

  // The usability effects are checked on a fresh item, built with the real seam in place. The
  // earlier spell object serves again, as its casting effect is made at the call.
  CItemInstance again(CResRef("USE319"), 1, 1, 1, 0, 0);
  ASSERT_EQ(again.GetUsabilityEffects().GetCount(), 1);
  std::unique_ptr<CActiveEffect> e(again.CreateAbilityEffect(0, 0, nullptr));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_opcode, 12u);
  std::unique_ptr<CActiveEffect> cast(spell.CreateCastingEffect(0));
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->m_opcode, 5u);
}

// The stamp writes only what it names: flags are set, then cleared, and a
// name kept for effects without a source leaves a named source alone.
TEST(ItemEffectStamp, WritesOnlyWhatItNames) {
  vortan::ItemEffectSeam& seam = vortan::CreatureItemEffectSeam();
  CActiveEffect e;
  e.m_flags = 0x80000001u;
  e.m_sourceRes = "RING01";
  e.m_casterLevel = 7;
  e.m_savingThrowBonus = 1;
  // Bit 0x2 is both set and cleared, which shows the order: 0x80000001 with 0x2 set is 0x80000003,
  // and clearing 0x80000002 leaves 0x1. Clearing first would end at 0x3.
  vortan::EffectStamp stamp;
  stamp.setFlags = 0x2;
  stamp.clearFlags = 0x80000002u;
  stamp.sourceRes = CResRef("PLAT01");
  stamp.sourceResOnlyIfUnset = true;
  stamp.savingThrowDelta = -2;
  seam.Stamp(e, stamp);
  EXPECT_EQ(e.m_flags, 0x1u);
  EXPECT_TRUE(e.m_sourceRes == "RING01");
  EXPECT_EQ(e.m_casterLevel, 7u);
  EXPECT_EQ(e.m_savingThrowBonus, -1);
  EXPECT_EQ(e.m_sourceType, 0u);
  stamp.sourceResOnlyIfUnset = false;
  stamp.source = vortan::EffectStamp::Source::kSpell;
  seam.Stamp(e, stamp);
  EXPECT_TRUE(e.m_sourceRes == "PLAT01");
  EXPECT_EQ(e.m_sourceType, CActiveEffect::kSourceSpell);
}

}  // namespace
