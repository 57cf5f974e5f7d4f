// The old character kind: built-in rows, western and eastern pairs, the shadow, walking pairs, sequences and drawing.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/character/CreatureAnimationCharacterOld.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Old = CCreatureAnimationCharacterOld;
const uint8_t kColors[7] = {0, 1, 2, 3, 0, 1, 2};

std::unique_ptr<Old> Make(uint16_t id, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, kColors, direction);
  EXPECT_NE(a, nullptr) << std::hex << id;
  EXPECT_EQ(a ? a->GetKindId() : 0xFF, uint8_t(AnimationKind::CharacterOld));
  return std::unique_ptr<Old>(static_cast<Old*>(a));
}

std::string Name(const CVidCell& cell) { return cell.GetResRef().ToString().GetString(); }
std::string Str(const CString& s) { return s.GetString(); }

class CharacterOldAnimation : public ::testing::Test {
 protected:
  // The mirror switch is global and outlives the animation, so it is cleared before and after each
  // test; left on, it would change which files later animations bind.
  void SetUp() override {
    RegisterAnimationFixtures();
    SetSpriteMirror(false);
    SeedRand15(11);
  }
  void TearDown() override { SetSpriteMirror(false); }
};

TEST_F(CharacterOldAnimation, BuiltInRowsAndTheShadowTwins) {
  auto a = Make(0x6404);
  EXPECT_EQ(Str(a->m_resRef), "UBRO");
  EXPECT_EQ(Str(a->m_shadowResRef), "SSHD");
  // Cells come in pairs, the western file at the even index and the eastern one, with an added E,
  // right after it. Body names contain the armour digit, shadow names do not: UBRO1G1 but SSHDG1.
  EXPECT_EQ(Name(a->m_body.cells[0]), "UBRO1G1");
  EXPECT_EQ(Name(a->m_body.cells[1]), "UBRO1G1E");
  EXPECT_EQ(Name(a->m_shadow.cells[0]), "SSHDG1");
  EXPECT_EQ(Name(a->m_shadow.cells[1]), "SSHDG1E");
  EXPECT_EQ(a->m_falseColor, 0);
  EXPECT_EQ(a->m_equipHelmet, 0);
  EXPECT_EQ(a->m_canLieDown, 0);
  EXPECT_EQ(a->m_soundFreq, 5);
  EXPECT_STREQ(a->m_soundDeath, "FAL_01B");  // set before the row, by the variant
  EXPECT_EQ(Str(a->m_soundRef.ToString()), "UBRO");
  EXPECT_EQ(a->GetPalette(0x00), nullptr);

  // The switch is set before Make, because the file names are already chosen when the animation is
  // built.
  SetSpriteMirror(true);
  auto m = Make(0x6404);
  EXPECT_EQ(Name(m->m_shadow.cells[1]), "SSHDG1X");
  EXPECT_EQ(Name(m->m_body.cells[1]), "");  // eastern body files are not bound while mirroring

  SetSpriteMirror(false);
  // This id shares the body UBRO with 0x6404 but has a height code and no sound name, so the
  // prefix alone does not tell the rows apart.
  auto f = Make(0x6801);
  EXPECT_EQ(Str(f->m_resRef), "UBRO");
  EXPECT_EQ(Str(f->m_heightCode), "WPL");
  EXPECT_EQ(Str(f->m_soundRef.ToString()), "");
  auto k = Make(0x6403);
  EXPECT_EQ(Str(k->m_resRef), "MSKL");
  EXPECT_EQ(k->m_colorBlood, 37);
  EXPECT_EQ(k->m_detectedByInfravision, 0);
  EXPECT_EQ(Make(0x6406)->m_personalSpace, 7);
}

TEST_F(CharacterOldAnimation, WalkingTakesThePairOfTheDirectionsParity) {
  auto a = Make(0x6404, 3);
  EXPECT_EQ(a->SetSequence(10), 10);
  EXPECT_EQ(a->m_direction, 3);
  // Walking spreads its directions over two file pairs: odd ones use W2, even ones G1, and the
  // sequence is half the direction. So 3 gives W2 with sequence 1, and 4 gives G1 with sequence 2.
  // Body and shadow must switch together.
  EXPECT_EQ(a->m_body.west, &a->m_body.cells[2 * Old::kW2]);
  EXPECT_EQ(a->m_shadow.west, &a->m_shadow.cells[2 * Old::kW2]);
  EXPECT_EQ(a->m_body.current->m_nCurrentSequence, 1);
  a->SetDirection(4);
  EXPECT_EQ(a->m_body.west, &a->m_body.cells[2 * Old::kG1]);
  EXPECT_EQ(a->m_body.current->m_nCurrentSequence, 2);
  // Every other sequence leaves the direction even.
  a->SetDirection(7);
  // Other sequences have pictures for even directions only, so leaving the walk at direction 7
  // rounds it down to 6.
  EXPECT_EQ(a->SetSequence(6), 6);
  EXPECT_EQ(a->m_direction, 6);
  EXPECT_EQ(a->m_sequenceGroup, 2);
  EXPECT_EQ(a->SetSequence(4), 4);
  EXPECT_EQ(a->m_sequenceGroup, 5);
  EXPECT_EQ(a->SetSequence(9), 9);
  EXPECT_EQ(a->m_sequenceGroup, 7);
  EXPECT_EQ(a->m_drawHelmet, 0);
}

TEST_F(CharacterOldAnimation, EasternFilesOrTheMirroredWesternOnes) {
  auto a = Make(0x6404, 12);
  EXPECT_FALSE(a->IsMirrored());
  EXPECT_EQ(a->m_body.current, &a->m_body.cells[1]);
  // Each group has eight sequences, one per even direction: group 1 and direction 12 give 8 + 12 /
  // 2 = 14, taken from the eastern file.
  EXPECT_EQ(a->m_body.current->m_nCurrentSequence, 8 + 6);
  EXPECT_EQ(a->m_shadow.current, &a->m_shadow.cells[1]);

  SetSpriteMirror(true);
  auto m = Make(0x6404, 12);
  EXPECT_TRUE(m->IsMirrored());
  EXPECT_EQ(m->m_body.current, &m->m_body.cells[0]);
  // The division drops the remainder, so 5 / 2 is 2 and the western file is used at sequence 10.
  EXPECT_EQ(m->m_body.current->m_nCurrentSequence, 8 + 2);  // (17 - 12) / 2
  // The shadow keeps its eastern ("X") file and the unmirrored sequence.
  EXPECT_EQ(m->m_shadow.current, &m->m_shadow.cells[1]);
  EXPECT_EQ(m->m_shadow.current->m_nCurrentSequence, 8 + 6);
  CRecordingAnimationViewport v;
  CAnimationRenderArgs args;
  m->Render(v, 0, args);
  ASSERT_FALSE(v.calls.empty());
  EXPECT_EQ(v.calls[0].flags & 0x10, 0x10u);
}

TEST_F(CharacterOldAnimation, RenderDrawsTheShadowFirstAndOpaqueAndIgnoresBrightness) {
  auto a = Make(0x6404, 2);
  // Both switches are turned on to show that they leave no trace: the bits 0x8 and 0x2200 must
  // stay clear in the body's flags.
  a->m_brightest = 1;
  a->m_multiplyBlend = 1;
  CRecordingAnimationViewport v;
  CAnimationRenderArgs args;
  args.transparency = 100;
  a->Render(v, 0, args);
  std::vector<CRecordingAnimationViewport::Call> cells;
  for (const auto& c : v.calls)
    if (c.op == "cell") cells.push_back(c);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].cell, a->m_shadow.current);
  EXPECT_EQ(cells[0].alpha, 0);
  EXPECT_EQ(cells[1].cell, a->m_body.current);
  EXPECT_EQ(cells[1].alpha, 100);
  EXPECT_EQ(cells[1].flags & (0x8 | 0x2200), 0u);
  EXPECT_EQ(cells[1].flags & 0x86, 0x86u);
  CRect r;
  CPoint ref;
  a->GetFrameRect(r, ref, 0);
  // Body 16 x 24 centre (8, 22), shadow 24 x 8 centre (12, 4).
  EXPECT_EQ(ref.x, 12 + 1);
  EXPECT_EQ(ref.y, 22 + 1);
  EXPECT_EQ(r.right, 24 + 2);
  EXPECT_EQ(r.bottom, 8 + (22 - 4) + 2);  // the shadow reaches lower
}

TEST_F(CharacterOldAnimation, AttackStyleIsASetOfBits) {
  auto a = Make(0x6400);  // UKLS, helmets and false colours
  const std::array<uint16_t, 6> twoHanded = {5, 0, 5, 0, 0, 0};
  a->EquipWeapon(CString("S2"), kColors, 0x1000, twoHanded);
  EXPECT_EQ(a->m_attackStyle, 0x20 | 0x80);
  EXPECT_EQ(a->SetSequence(7), 7);
  EXPECT_EQ(a->m_sequenceGroup, 3);
  const std::array<uint16_t, 6> launchers = {0, 0, 0, 1, 1, 0};
  a->EquipWeapon(CString("B1"), kColors, 0x400, launchers);
  // The new weapon replaces the whole set, so neither 0x20 nor 0x80 is left over from the
  // two-handed one. The weapon layer is filled here even though flag 0x400 is given, which in the
  // other character kind means the off hand.
  EXPECT_EQ(a->m_attackStyle, 2);
  EXPECT_NE(a->m_weapon.current, nullptr);
  a->EquipArmor('2', kColors);  // above the maximum '1'
  EXPECT_EQ(a->m_armorCode, '1');
  CString s;
  a->GetResRefString(s, 0x00);
  EXPECT_EQ(Str(s), "");  // family 0x400 names no paper doll but for variant 2
  EXPECT_EQ(Str(Make(0x6402)->m_resRef), "CMNK");
}

TEST_F(CharacterOldAnimation, WalkingSoundOfItsOwn) {
  auto a = Make(0x6403);
  std::set<std::string> seen;
  char buffer[9];
  for (int i = 0; i < 300; ++i) seen.insert(a->GetWalkingSound(buffer, 2));
  // The same terrain 2 gives WAL_MT names in the other character kind. Here it is WAL_19 with four
  // letters and the bare name, and comparing whole sets also rules out a fifth letter in the 300
  // draws.
  EXPECT_EQ(seen, (std::set<std::string>{"WAL_19a", "WAL_19b", "WAL_19c", "WAL_19d", "WAL_19"}));
}

}  // namespace
}  // namespace vortan::testing
