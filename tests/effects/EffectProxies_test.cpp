// The effects by identity and by carried items: the hold, the EFF proxies (arrival, ending, carried state, items worn and put away, nesting) and the bonuses against one identity.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "effects/StatModifierFixture.h"
#include "effects/TimedSubEffects.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/RulesFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using statmod::Rebuild;

// The generated EFF, ITM, SPL and 2DA files, registered by name and type.
inline bool RegisterProxyFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("effect-proxies").path())) {
    const std::string ext = entry.path().extension().string();
    const int32_t type = ext == ".EFF" ? 1016 : ext == ".ITM" ? 1005 : ext == ".SPL" ? 1006 : ext == ".2DA" ? 1012 : 0;
    if (type != 0) RegisterResource(entry.path().stem().string().c_str(), type, ReadFile(entry.path()).value_or(Bytes{}));
  }
  return true;
}

struct ProxyWorld {
  ProxyWorld() {
    w.b.area->m_pMessageQueue = &w.queue;
    for (uint8_t& d : c->m_nRandomRolls) d = 0;
  }
  // An effect in the creature's timed list, which the rebuild passes over.
  CActiveEffect* Add(uint16_t opcode, uint32_t param1, uint32_t param2, const char* resource = "") {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = param1;
    e->m_param2 = param2;
    e->m_resource = CResRef(resource);
    e->m_duration = 1000;
    c->m_timedEffects.AddTail(e);
    return e;
  }
  void AddFromFile(const char* name) {
    CEffectRef ref{CResRef(name)};
    CActiveEffect* e = ref.CreateEffect();
    ASSERT_NE(e, nullptr) << name;
    c->m_timedEffects.AddTail(e);
  }
  const CObjectSpecList& Bonuses() const { return c->m_derivedStats.m_specifierValues178; }
  bool Holds(const CActiveEffect* e) const { return c->m_timedEffects.Find(const_cast<CActiveEffect*>(e)) != nullptr; }
  void Wear(int slot) { c->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef("PXRING"), 0, 0, 0, 0, 0); }
  void Move(int from, int to) { c->m_equipment[to] = std::move(c->m_equipment[from]); }

  RulesResources res;
  bool files = RegisterProxyFiles();
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
};

// The proxy by identity: the EFF's to-hit bonus (race 7, 5) while the
// identity matches; refused by its arrival test or failing the identity it
// ends, an inner effect that ends takes the proxy with it, and a missing
// file leaves it waiting.
TEST(EffectProxies, TheIdentityProxyAppliesItsFileOrEnds) {
  const struct {
    const char* file;
    uint32_t param2, param1;
    bool bonus, stays;
  } cases[] = {
      {"PXBONUS", 2, 0, true, true},    {"PXBONUS", 2, 128, true, true},  {"PXBONUS", 2, 2, false, false},
      {"PXBONUS", 4, 99, false, false}, {"PXBONUS", 4, 0, true, true},    {"PXBONUS", 10, 0, false, false},
      {"PXBONUS", 1, 0, false, false},  {"PXNOHOLD", 2, 0, false, false}, {"PXONCE", 2, 0, false, false},
      {"PXMISSING", 2, 0, false, true},
  };
  for (const auto& k : cases) {
    ProxyWorld p;
    CActiveEffect* e = p.Add(177, k.param1, k.param2, k.file);
    Rebuild(*p.c);
    ASSERT_EQ(p.Bonuses().size(), k.bonus ? 1u : 0u) << k.file << " " << k.param2 << " " << k.param1;
    if (k.bonus) {
      EXPECT_EQ(p.Bonuses()[0].value, 5);
      EXPECT_EQ(p.Bonuses()[0].spec.m_Race, 7);
    }
    EXPECT_EQ(p.Holds(e), k.stays) << k.file << " " << k.param2;
  }
}

// The inner effect lives one pass; the bonus it fixed at its first pass
// comes back with the proxy's carried state, and the arrival test is made
// once only.
TEST(EffectProxies, TheProxyCarriesItsInnerStateBetweenRebuilds) {
  ProxyWorld p;
  CActiveEffect* e = p.Add(177, 0, 2, "PXBONUS");
  Rebuild(*p.c);
  EXPECT_EQ(e->m_extraWord1, 5u);
  EXPECT_EQ(e->m_extraWord3, 1u);
  EXPECT_EQ(e->m_firstApplication, 0u);
  // A die that would now refuse the inner effect changes nothing.
  for (uint8_t& d : p.c->m_nRandomRolls) d = 127;
  e->m_special = 9;  // only the first pass reads the special field
  Rebuild(*p.c);
  ASSERT_EQ(p.Bonuses().size(), 1u);
  EXPECT_EQ(p.Bonuses()[0].value, 5);
}

// The hold: statistic 58 and the held bit for a matching identity, at
// every rebuild; never for the dead. Alignment matches whole, by its law
// half (1..3) or by its moral half (16, 32, 48).
TEST(EffectProxies, TheHoldGripsTheIdentityItNames) {
  const struct {
    uint32_t param2, param1;
    uint8_t field;  // the value put into the named field
    bool held;
  } cases[] = {
      {2, 0, 128, true},  {2, 128, 128, true}, {2, 2, 128, false}, {3, 4, 4, true},     {3, 4, 5, false},
      {4, 0, 9, true},    {4, 8, 9, false},    {6, 3, 3, true},    {7, 2, 1, false},    {7, 1, 1, true},
      {8, 16, 0x11, true}, {8, 16, 0x13, true}, {8, 16, 0x21, false}, {8, 3, 0x33, true}, {8, 3, 0x32, false},
      {8, 0x22, 0x22, true}, {8, 0x20, 0x23, true}, {8, 4, 0x14, false}, {9, 0x40000002, 2, true},
      {9, 0x40000002, 3, false}, {10, 0, 0, false},  {1, 0, 0, false},
  };
  for (bool dead : {false, true})
    for (const auto& k : cases) {
      ProxyWorld p;
      // The rebuild starts again from the file's identity.
      CScriptObjectSpec& id = p.c->m_fileSpec;
      switch (k.param2) {
        case 2: id.m_EnemyAlly = k.field; break;
        case 3: id.m_General = k.field; break;
        case 4: id.m_Race = k.field; break;
        case 6: id.m_Specifics = k.field; break;
        case 7: id.m_Gender = k.field; break;
        case 8: id.m_Alignment = k.field; break;
        case 9:
          p.c->m_baseStats.SetU16(0x244, 0x4000);
          p.c->m_baseStats.SetU16(0x246, k.field);
          break;
        default: break;
      }
      if (dead) p.c->m_baseStats.SetU32(CCreatureFileHeader::kState, 0x800);
      CActiveEffect* e = p.Add(k.param2 % 2 ? 185 : 175, k.param1, k.param2);
      Rebuild(*p.c);
      const bool held = k.held && !dead;
      EXPECT_EQ(p.c->m_derivedStats.GetStat(58), held ? 1 : 0) << k.param2 << " " << k.param1 << " " << dead;
      EXPECT_EQ((p.c->m_derivedStats.m_nState & 0x20) != 0, held) << k.param2 << " " << k.param1;
      EXPECT_TRUE(p.Holds(e));
    }
}

// Its feedback: the held text for a held creature when the effect texts
// ask for it, and the creature's colour pulse, an opcode-50 effect of its
// own.
TEST(EffectProxies, TheHoldShowsItsTextAndPulse) {
  for (int32_t level : {8, 0x37}) {
    ProxyWorld p;
    p.w.game.m_options.m_nEffectTextLevel = level;
    CActiveEffect* hold = NewEffect(175);
    hold->m_param2 = 2;
    hold->DisplayFeedback(*p.c);
    delete hold;
    int texts = 0;
    for (const auto& m : p.w.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageDisplayTextRef*>(m.get())) texts += t->m_text == 0xF00023;
    // The opcode-50 effect ran at once and left its pulse with the creature.
    const CSubEffectColorPulse* pulse = nullptr;
    for (const auto& v : p.c->m_timedVisualEffects)
      if (auto* cp = dynamic_cast<const CSubEffectColorPulse*>(v.get())) pulse = cp;
    if (level & 8) {
      EXPECT_EQ(texts, 1);
      ASSERT_NE(pulse, nullptr);
      EXPECT_EQ(pulse->m_target[0], 0xED);
      EXPECT_EQ(pulse->m_target[1], 0xC6);
      EXPECT_EQ(pulse->m_target[2], 0x5D);
      EXPECT_EQ(pulse->m_halfPeriod, 0x2D);
    } else {
      EXPECT_EQ(texts, 0);
      EXPECT_EQ(pulse, nullptr);
    }
  }
}

// The bonuses: the match-all pattern with the field the second parameter
// names, the bonus the special field gave at the first pass (0 gives 0,
// a set extra word 1 wins); 178 fills the to-hit list, 179 the damage list.
TEST(EffectProxies, TheBonusEntriesNameOneIdentity) {
  const struct {
    uint16_t opcode;
    uint32_t param2, special, extra;
    int32_t value;
  } cases[] = {{178, 2, 0, 0, 0}, {178, 3, 4, 0, 4}, {179, 4, 4, 0, 4}, {178, 5, 4, 6, 6},
               {179, 6, 0, 0, 0}, {178, 7, 2, 0, 2}, {178, 8, 1, 0, 1}, {179, 9, 3, 0, 3}};
  for (const auto& k : cases) {
    ProxyWorld p;
    CActiveEffect* e = p.Add(k.opcode, 0x105, k.param2);
    e->m_special = k.special;
    e->m_extraWord1 = k.extra;
    Rebuild(*p.c);
    Rebuild(*p.c);
    const CObjectSpecList& mine = k.opcode == 178 ? p.c->m_derivedStats.m_specifierValues178
                                                  : p.c->m_derivedStats.m_specifierValues179;
    const CObjectSpecList& other = k.opcode == 178 ? p.c->m_derivedStats.m_specifierValues179
                                                   : p.c->m_derivedStats.m_specifierValues178;
    ASSERT_EQ(mine.size(), 1u) << k.param2;
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(mine[0].value, k.value) << k.param2;
    CScriptObjectSpec want = CScriptObjectSpec::ANYONE;
    uint8_t* fields[] = {&want.m_EnemyAlly, &want.m_General, &want.m_Race,     &want.m_Class,
                         &want.m_Specifics, &want.m_Gender,  &want.m_Alignment};
    if (k.param2 >= 2 && k.param2 <= 8) *fields[k.param2 - 2] = 5;
    const CScriptObjectSpec& got = mine[0].spec;
    EXPECT_TRUE(got.m_EnemyAlly == want.m_EnemyAlly && got.m_General == want.m_General && got.m_Race == want.m_Race &&
                got.m_Class == want.m_Class && got.m_Specifics == want.m_Specifics && got.m_Gender == want.m_Gender &&
                got.m_Alignment == want.m_Alignment && got.m_Instance == want.m_Instance)
        << k.param2;
  }
}

// The proxy of a worn item: working while the ring is worn or in a quick
// slot, idle (but kept) in the backpack or out of the inventory.
TEST(EffectProxies, TheWornItemProxyFollowsTheItem) {
  ProxyWorld p;
  CActiveEffect* e = p.Add(182, 0, 0, "PXRING");
  e->m_resource2 = CResRef("PXBONUS");
  const struct {
    int from, to;  // -1: none
    bool works;
  } steps[] = {{-1, 7, true}, {7, 20, false}, {20, 33, false}, {33, 15, true},
               {15, 18, false}, {18, 36, true}, {36, -1, false}, {-1, 8, true}};
  for (const auto& s : steps) {
    if (s.from < 0) p.Wear(s.to);
    else if (s.to < 0) p.c->m_equipment[s.from].reset();
    else p.Move(s.from, s.to);
    Rebuild(*p.c);
    EXPECT_EQ(p.Bonuses().size(), s.works ? 1u : 0u) << s.from << " -> " << s.to;
    EXPECT_TRUE(p.Holds(e));
  }
}

// The proxy of an equipped item type: the ring of type 1 worn; not in the
// backpack.
TEST(EffectProxies, TheItemTypeProxyWantsItEquipped) {
  for (int slot : {7, 25}) {
    ProxyWorld p;
    p.Wear(slot);
    p.Add(183, 0, 1, "PXBONUS");
    p.Add(183, 0, 2, "PXBONUS");
    Rebuild(*p.c);
    EXPECT_EQ(p.Bonuses().size(), slot == 7 ? 1u : 0u) << slot;
  }
}

// Files that name themselves, or a chain deeper than eight proxies, stop
// at the eighth with one log line; eight deep still reaches the bonus.
TEST(EffectProxies, NestedFilesStopEightDeep) {
  const struct {
    const char* name;
    bool fromFile;  // the list holds the file's own effect
    int lines;
    bool bonus;
  } cases[] = {{"PXSELF", false, 1, false}, {"PXCHN1", true, 1, false}, {"PXCHN2", true, 0, true},
               {"PXWSELF", true, 1, false}, {"PXTSELF", true, 1, false}};
  for (const auto& k : cases) {
    ProxyWorld p;
    p.Wear(7);
    if (k.fromFile) p.AddFromFile(k.name);
    else p.Add(177, 0, 2, k.name);
    LogCapture log;
    Rebuild(*p.c);
    EXPECT_EQ(log.Count("nest more than 8 deep"), k.lines) << k.name;
    EXPECT_EQ(p.Bonuses().size(), k.bonus ? 1u : 0u) << k.name;
  }
}

// Removing by opcode looks into the files of proxies: a proxy whose file
// holds the opcode goes (the other stays); removing proxies runs their
// files' removal, which for a file naming itself stops at the limit, once
// logged.
TEST(EffectProxies, RemovalLooksIntoProxiesWithinTheLimit) {
  ProxyWorld p;
  CActiveEffect* self = p.Add(177, 0, 2, "PXSELF");
  p.Add(177, 0, 2, "PXBONUS");
  LogCapture log;
  p.c->m_timedEffects.RemoveByOpcode(*p.c, 178);
  EXPECT_EQ(log.Count("nest more than 8 deep"), 0);
  ASSERT_EQ(p.c->m_timedEffects.GetCount(), 1);
  EXPECT_TRUE(p.Holds(self));
  p.c->m_timedEffects.RemoveByOpcode(*p.c, 177);
  EXPECT_EQ(log.Count("nest more than 8 deep"), 1);
  EXPECT_EQ(p.c->m_timedEffects.GetCount(), 0);
}

}  // namespace
}  // namespace vortan::testing
