// The layered monster kinds: named weapons, the attack groups, dual attack, the drawing order and the tints kept after drawing.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "MonsterTestSupport.h"
#include "animation/monster/CreatureAnimationMonsterLayered.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Layered = CCreatureAnimationMonsterLayered;
using Spell = CCreatureAnimationMonsterLayeredSpell;
constexpr std::array<uint16_t, 6> kNoWords{};

// Sprite mirroring is process-wide state, so it is off before and after each test. A test that
// wants it must switch it on before Make, which already chooses files and sequence.
class LayeredMonsterAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMonsterFixtures();
    SetSpriteMirror(false);
  }
  void TearDown() override { SetSpriteMirror(false); }
};

std::string Name(const CVidCell* c) { return std::string(c->GetResRef().ToString().GetString()); }

TEST_F(LayeredMonsterAnimation, NamedWeaponsChooseTheAttackGroups) {
  auto m = Make<Layered>(0x8100);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->m_resRef.GetString(), "MHOB");
  m->SetWeaponCode(CString("BW"), nullptr, 0, kNoWords);
  ASSERT_TRUE(m->HasWeaponLayer());
  EXPECT_EQ(Name(m->m_pWeaponCell), "MHOBBG1");
  EXPECT_EQ(m->m_weaponIndex, 1);
  // BW forces group 2 for all three attack sequences. 13 is repeated because with S1 below it
  // draws its group at random, so a single result would not prove a fixed choice.
  for (int16_t n : {11, 12, 13, 13, 13}) {
    EXPECT_EQ(m->SetSequence(n), 0);
    EXPECT_EQ(m->m_sequenceGroup, 2) << n;
    EXPECT_EQ(m->m_pWeaponCell, &m->m_weaponCellG2);
  }
  // The loop left the animation in sequence 13, so the new weapon has to bind its G2 file at once,
  // with no SetSequence call in between.
  m->SetWeaponCode(CString("S1"), nullptr, 0, kNoWords);
  EXPECT_EQ(m->m_weaponIndex, 0);
  EXPECT_EQ(Name(m->m_pWeaponCell), "MHOBSG2");  // equipped during an attack
  m->SetSequence(11);
  EXPECT_EQ(m->m_sequenceGroup, 0);
  m->SetSequence(12);
  EXPECT_EQ(m->m_sequenceGroup, 1);
  std::set<uint16_t> jabs;
  // A fixed seed makes the 40 draws the same on each run; both groups must turn up.
  SeedRand15(9);
  for (int i = 0; i < 40; ++i) {
    m->SetSequence(13);
    jabs.insert(m->m_sequenceGroup);
  }
  EXPECT_EQ(jabs, (std::set<uint16_t>{0, 1}));
  // Codes match exactly.
  for (const char* code : {"bw", "", "XX"}) {
    // The first pass still has the S1 layer: a code that names no weapon must drop it rather than
    // keep it.
    m->SetWeaponCode(CString(code), nullptr, 0, kNoWords);
    EXPECT_FALSE(m->HasWeaponLayer()) << code;
    EXPECT_EQ(m->m_weaponIndex, 0);
  }
  CString a, b, c, d;
  EXPECT_TRUE(m->GetCellResRefs(a, b, c, d));
  EXPECT_TRUE(b.IsEmpty());
  m->SetSequence(1);
  EXPECT_EQ(uint16_t(m->m_pCurrentCell->m_nCurrentFrame), 0xFFFF);
  EXPECT_EQ(m->m_drawWeapon, 0);
}

TEST_F(LayeredMonsterAnimation, DrawingOrderAndKeptTints) {
  SetSpriteMirror(true);
  auto m = Make<Layered>(0x8100, 12);
  m->SetWeaponCode(CString("BW"), nullptr, 0, kNoWords);
  EXPECT_TRUE(m->IsMirrored());
  EXPECT_EQ(m->m_pCurrentCell, &m->m_cellG1);
  // Group 1 of eight orientations starts at 8. Direction 12 halves to 6, which is mirrored to 8 -
  // 6 = 2, so body and weapon both stand at sequence 10.
  EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, 8 + 2);
  EXPECT_EQ(m->m_pWeaponCell->m_nCurrentSequence, 8 + 2);
  // Bit 0x80 reverses the order. Unmirrored directions draw the body first unless it is set,
  // mirrored ones the weapon first unless it is set. 9 halves to 4 and so still counts as
  // unmirrored.
  const struct {
    int16_t direction;
    uint32_t itemFlags;
    bool weaponFirst;
  } cases[] = {{12, 0, true}, {12, 0x80, false}, {1, 0, false}, {8, 0x80, true}, {9, 0, false}, {9, 0x80, true}};
  for (const auto& c : cases) {
    m->SetDirection(c.direction);
    m->SetWeaponCode(CString("BW"), nullptr, c.itemFlags, kNoWords);
    CAnimationRenderArgs args;
    args.tint = 0x808080;
    CRecordingAnimationViewport vp;
    m->Render(vp, 0, args);
    ASSERT_EQ(vp.Names(), "lock begin cell cell walls blt frame_ex");
    EXPECT_EQ(vp.calls[2].cell == m->m_pWeaponCell, c.weaponFirst) << c.direction << " " << c.itemFlags;
    EXPECT_EQ((vp.calls[2].flags & 0x10) != 0, c.direction > 9);
    EXPECT_EQ(vp.calls[2].flags & 0x1, 0x1u);
    // This kind leaves the caller's tint on both cells after Render, where
    // CCreatureAnimationMonster puts the old one back.
    EXPECT_EQ(m->m_pCurrentCell->GetTintColor(), 0x808080u);
    EXPECT_EQ(m->m_pWeaponCell->GetTintColor(), 0x808080u);
  }
  EXPECT_EQ(m->m_palette.GetEntry(1) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(LayeredMonsterAnimation, EasternFilesWithoutMirroring) {
  auto m = Make<Layered>(0x8100, 12);
  m->SetWeaponCode(CString("BW"), nullptr, 0, kNoWords);
  EXPECT_FALSE(m->IsMirrored());
  EXPECT_EQ(Name(m->m_pCurrentCell), "MHOBG1E");
  EXPECT_EQ(Name(m->m_pWeaponCell), "MHOBBG1E");
  // The eastern file stores the orientation directly: 12 / 2 = 6, so 8 + 6 = 14, and nothing is
  // flipped.
  EXPECT_EQ(m->m_pWeaponCell->m_nCurrentSequence, 8 + 6);
  CRecordingAnimationViewport vp;
  CAnimationRenderArgs args;
  args.transparency = 40;
  m->Render(vp, 0, args);
  EXPECT_EQ(vp.calls[2].flags & 0x86, 0x86u);
  EXPECT_EQ(vp.calls[2].alpha, 40);
  m->SetSequence(8);
  EXPECT_EQ(Name(m->m_pWeaponCell), "MHOBBG2E");
}

TEST_F(LayeredMonsterAnimation, SpellKindRows) {
  auto ujex = Make<Spell>(0x2100);
  ASSERT_NE(ujex, nullptr);
  EXPECT_TRUE(ujex->IsInvulnerable());
  EXPECT_FALSE(ujex->IsFalseColor());
  EXPECT_EQ(ujex->GetPalette(0), nullptr);
  CString a, b, c, d;
  EXPECT_FALSE(ujex->GetCellResRefs(a, b, c, d));

  auto dual = Make<Spell>(0x2200);
  EXPECT_EQ(dual->m_dualAttack, 1);
  // With dual attack, sequence 8 is turned into 7, and the caller learns it from the return value.
  EXPECT_EQ(dual->SetSequence(8), 7);
  EXPECT_EQ(dual->m_sequenceGroup, 2);
  std::set<uint16_t> groups;
  SeedRand15(4);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(dual->SetSequence(11), 0);
    groups.insert(dual->m_sequenceGroup);
  }
  EXPECT_EQ(groups, (std::set<uint16_t>{0, 2}));
  auto single = Make<Spell>(0x2000);
  EXPECT_EQ(single->SetSequence(8), 8);
  EXPECT_FALSE(single->IsInvulnerable());
  EXPECT_TRUE(single->IsFalseColor());
  char buffer[9];
  EXPECT_EQ(ujex->GetWalkingSound(buffer, 0), nullptr);  // by terrain: none for type 0
  auto kobold = Make<Layered>(0x8200);
  std::set<std::string> seen;
  // A null result could not become a std::string, so this kind must yield a name even for terrain
  // 0.
  for (int i = 0; i < 60; ++i) seen.insert(kobold->GetWalkingSound(buffer, 0));
  EXPECT_EQ(seen, (std::set<std::string>{"WAL_26a", "WAL_26"}));
}

}  // namespace
}  // namespace vortan::testing
