// The monster kind: built-in rows, directions, the sequence table, split BAMs, the weapon layer, colours, drawing and walking sounds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "MonsterTestSupport.h"
#include "animation/AnimationIni.h"
#include "animation/monster/CreatureAnimationMonster.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Monster = CCreatureAnimationMonster;
constexpr std::array<uint16_t, 6> kNoWords{};
// Differs from kNoWords in the last word only. That 1 makes SetWeaponCode move the shoot sequence
// from group 3 to group 4.
constexpr std::array<uint16_t, 6> kLauncherWords{0, 0, 0, 0, 0, 1};

// One test installs a process-wide source of area variables; TearDown takes it out so that later
// tests do not read from it. There is no mirror switch to set, since the tests here expect eastern
// directions to be mirrored without one.
class MonsterAnimation : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMonsterFixtures(); }
  void TearDown() override { SetShownAreaVariableSource(nullptr); }
};

std::string Name(const CVidCell* c) { return c ? std::string(c->GetResRef().ToString().GetString()) : "-"; }

TEST_F(MonsterAnimation, FactoryMakesTheKindForNewMonsterIds) {
  auto m = Make<Monster>(0x7F3B);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetKindId(), uint8_t(AnimationKind::Monster));
  EXPECT_EQ(Name(m->m_pCurrentCell), "MSOLG1");
  EXPECT_EQ(m->m_glow, 1);
  EXPECT_EQ(Name(m->m_pGlowCell), "MSOGG1");
  EXPECT_EQ(m->m_brightest, 1);
  EXPECT_EQ(m->m_lightSource, 1);
  EXPECT_FALSE(m->HasWeaponLayer());
  CRect r;
  CPoint ref;
  m->GetExtentRect(r, ref);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 1024);
  EXPECT_EQ(ref.x, 512);
  EXPECT_EQ(ref.y, 512);
}

TEST_F(MonsterAnimation, MirroredDirectionsUseTheStoredOnes) {
  // Nine directions, 0 to 8, are stored per group, without halving. Group 1 starts at 9, and a
  // direction d above 8 becomes 16 - d, mirrored: 12 gives 4 and sequence 13, 9 gives 7 and 16, 15
  // gives 1 and 10. Direction 8 is the last stored one, 9 + 8 = 17.
  const struct {
    int16_t direction;
    uint16_t sequence;  // ready group 1
    bool mirrored;
  } cases[] = {{12, 13, true}, {8, 17, false}, {9, 16, true}, {0, 9, false}, {15, 10, true}};
  auto m = Make<Monster>(0x7F3B);
  for (const auto& c : cases) {
    m->SetDirection(c.direction);
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, c.sequence) << c.direction;
    EXPECT_EQ(m->m_pGlowCell->m_nCurrentSequence, c.sequence) << c.direction;
    EXPECT_EQ(m->IsMirrored(), c.mirrored) << c.direction;
    CRecordingAnimationViewport vp;
    m->Render(vp, 0, CAnimationRenderArgs{});
    ASSERT_GE(vp.calls.size(), 3u);
    EXPECT_EQ((vp.calls[2].flags & 0x10) != 0, c.mirrored) << c.direction;
  }
}

TEST_F(MonsterAnimation, SequenceTable) {
  // Direction 2 is stored, so each row expects sequence group * 9 + 2, for example 6 * 9 + 2 = 56
  // for sequence 2.
  auto m = Make<Monster>(0x7F3B, 2);
  const struct {
    int16_t n, used;
    bool g2;
    uint16_t group;
    bool weapon;
  } rows[] = {
      {2, 2, true, 6, false},  {3, 3, true, 5, false},  {4, 4, false, 3, true},  {5, 5, false, 4, false},
      {7, 7, false, 1, true},  {14, 7, false, 1, true}, {15, 7, false, 1, true}, {8, 8, true, 3, true},
      {9, 9, false, 5, false}, {10, 10, false, 0, true}, {11, 11, true, 0, true}, {12, 12, true, 1, true},
      {13, 13, true, 2, true}, {16, 16, false, 4, false}, {6, 6, false, 2, true},
  };
  // Equipped once, before the loop: rows 2, 3, 5, 9 and 16 hide the weapon, and the rows after
  // them prove that it returns without a new SetWeaponCode.
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  ASSERT_TRUE(m->HasWeaponLayer());
  for (const auto& r : rows) {
    EXPECT_EQ(m->SetSequence(r.n), r.used) << r.n;
    EXPECT_EQ(m->m_sequenceGroup, r.group) << r.n;
    EXPECT_EQ(m->m_pCurrentCell, r.g2 ? &m->m_cellG2 : &m->m_cellG1) << r.n;
    EXPECT_EQ(m->m_pGlowCell, r.g2 ? &m->m_glowCellG2 : &m->m_glowCellG1) << r.n;
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, r.group * 9 + 2) << r.n;
    EXPECT_EQ(m->m_drawWeapon != 0, r.weapon) << r.n;
    // Hidden, not dropped: the layer comes back with the next sequence that shows it.
    EXPECT_TRUE(m->HasWeaponLayer()) << r.n;
    CRecordingAnimationViewport vp;
    m->Render(vp, 0, CAnimationRenderArgs{});
    bool weaponDrawn = false;
    for (const auto& call : vp.calls) weaponDrawn |= call.cell == m->m_pWeaponCell;
    EXPECT_EQ(weaponDrawn, r.weapon) << r.n;
    if (r.weapon) {
      EXPECT_EQ(m->m_pWeaponCell, r.g2 ? &m->m_weaponCellG2 : &m->m_weaponCellG1) << r.n;
    }
  }
  // 0 and 17 keep the group, turn again and start at frame 0.
  m->SetSequence(13);
  m->IncrementFrame();
  for (int16_t n : {0, 17}) {
    m->IncrementFrame();
    // Written directly, because SetDirection would choose the new sequence by itself; this way the
    // turn to 2 * 9 + 3 = 21 has to come from SetSequence.
    m->m_direction = 3;
    EXPECT_EQ(m->SetSequence(n), n);
    EXPECT_EQ(m->m_sequenceGroup, 2);
    EXPECT_EQ(m->m_pCurrentCell, &m->m_cellG2);
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, 2 * 9 + 3);
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentFrame, 0);
  }
}

TEST_F(MonsterAnimation, AwakeEndsAtTheLastFrameExceptTheSpecialMonster) {
  auto plain = Make<Monster>(0x7F3B);
  EXPECT_EQ(plain->SetSequence(1), 1);
  EXPECT_EQ(uint16_t(plain->m_pCurrentCell->m_nCurrentFrame), 0xFFFF);
  EXPECT_EQ(plain->m_sequenceGroup, 4);
  EXPECT_EQ(plain->GetAwakePlayback(), 1);

  auto special = Make<Monster>(0x7F3D);
  // Here sequence 1 starts at frame 0 and uses group 7, where the plain monster has 0xFFFF and
  // group 4.
  EXPECT_EQ(special->SetSequence(1), 1);
  EXPECT_EQ(special->m_pCurrentCell->m_nCurrentFrame, 0);
  EXPECT_EQ(special->m_sequenceGroup, 7);
  EXPECT_EQ(special->GetAwakePlayback(), 0);
  EXPECT_EQ(special->m_personalSpace, 6);
  EXPECT_EQ(special->m_splitBams, 0);
  special->SetSequence(16);
  EXPECT_EQ(special->m_sequenceGroup, 6);
  // The setters change what the next SetSequence picks, so they come before it. The digit is for
  // split file names, which this monster does not use, as m_splitBams is 0.
  special->SetShootSequenceGroup(4);
  special->SetShootSplitDigit('4');
  special->SetSequence(8);
  EXPECT_EQ(special->m_sequenceGroup, 4);
}

int32_t g_finalFight = 0;
bool FinalFight(const char* name, int32_t& value) {
  if (std::strcmp(name, "FINALFIGHT") != 0) return false;
  value = g_finalFight;
  return true;
}

TEST_F(MonsterAnimation, FinalFightChoosesTheDyingGroup) {
  auto m = Make<Monster>(0x7F3D);
  m->SetSequence(5);
  EXPECT_EQ(m->m_sequenceGroup, 6);  // the variable missing counts as below 8
  // Installed after the monster was made, so the value has to be read when sequence 5 is set and
  // not at construction.
  SetShownAreaVariableSource(FinalFight);
  // 8 is the first value that selects group 4. 7 checks the other side of the limit, and coming
  // after 8 it shows that the earlier choice does not stick.
  for (auto [value, group] : {std::pair{8, 4}, std::pair{7, 6}, std::pair{20, 4}}) {
    g_finalFight = value;
    m->SetSequence(5);
    EXPECT_EQ(m->m_sequenceGroup, group) << value;
  }
}

TEST_F(MonsterAnimation, SplitBamsBindOneFilePerGroup) {
  auto m = Make<Monster>(0x7F00);
  ASSERT_EQ(m->m_splitBams, 1);
  // A digit after G1 or G2 names the group's file. In G2 the digit is the group, and group 0 has
  // none: 11 is group 0, MTROG2, and 8 is group 3, MTROG23. In G1 it is group 1 that has no digit:
  // 7 gives MTROG1, while 10, group 0, gives MTROG11 and 6, group 2, gives MTROG12.
  const struct {
    int16_t n;
    const char* file;
  } cases[] = {{10, "MTROG11"}, {7, "MTROG1"}, {11, "MTROG2"}, {12, "MTROG21"}, {6, "MTROG12"},
               {2, "MTROG26"},  {8, "MTROG23"}, {1, "MTROG14"}};
  for (const auto& c : cases) {
    m->SetSequence(c.n);
    EXPECT_EQ(Name(m->m_pCurrentCell), c.file) << c.n;
  }
  // A weapon with a launcher word moves the shoot sequence to group 4 and its file.
  m->m_resRef = "MSOL";
  // The prefix is changed for this call because weapon files are named by it, as in MSOLG2SW; it
  // goes back to MTRO before the body's file is checked.
  m->SetWeaponCode(CString("SW"), nullptr, 0, kLauncherWords);
  EXPECT_EQ(m->m_shootGroup, 4);
  EXPECT_EQ(m->m_shootSplitDigit, '4');
  m->m_resRef = "MTRO";
  m->SetSequence(8);
  EXPECT_EQ(Name(m->m_pCurrentCell), "MTROG24");
  EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, 4 * 9);
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  m->m_resRef = "MSOL";
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  // A weapon without the launcher word takes both values back to 3, so they follow the weapon now
  // held.
  EXPECT_EQ(m->m_shootGroup, 3);
  EXPECT_EQ(m->m_shootSplitDigit, '3');
}

TEST_F(MonsterAnimation, HeadTurnStartsAtRandomOnlyWhenTheGroupChanges) {
  bool sawNonZero = false;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SeedRand15(seed * 0x9E3779B1u);
    auto m = Make<Monster>(0x7F3B, 2);  // head turn: BAM sequence 20, four frames
    // Going from the ready group to group 2 is a change, so the start frame is drawn at random;
    // the second call keeps the group and must start at 0. Twenty seeds are tried because a single
    // one may well draw 0.
    m->SetSequence(6);
    ASSERT_EQ(m->m_pCurrentCell->GetFrameCount(20), 4);
    int16_t first = m->m_pCurrentCell->m_nCurrentFrame;
    EXPECT_LT(first, 4);
    sawNonZero |= first != 0;
    // The glow takes the body's random frame; a draw of its own would put the layers out of step.
    EXPECT_EQ(m->m_pGlowCell->m_nCurrentFrame, first);
    m->SetSequence(6);
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentFrame, 0);
  }
  EXPECT_TRUE(sawNonZero);
}

TEST_F(MonsterAnimation, BuiltinRowsAndTheFallback) {
  // prefix is the name held in m_resRef, resRefString the name reported, and the two can differ:
  // 0x7305 holds ARAB but reports MEAE.
  const struct {
    uint16_t id;
    const char* prefix;
    int32_t ellipseRight;  // an "ellipse" of 12 makes 13; personal space 3 makes 17
    uint8_t blood;
    int32_t split;
    const char* resRefString;
  } cases[] = {
      {0x7F42, "ARAB", 13, 47, 1, "ARAB"}, {0x7305, "ARAB", 13, 50, 1, "MEAE"},
      {0x7302, "MEAE", 17, 50, 0, ""},     {0x7301, "MEAS", 17, 50, 0, "MEAE"},
      {0x7F0F, "MTRS", 17, 47, 1, "MTRO"}, {0x7F17, "ARAB", 13, 47, 1, "ARAB"},
      {0x7F2B, "MMAX", 17, 47, 0, "MMAX"}, {0x7312, "MFIE", 17, 50, 0, "MFIE"},
      {0x7E05, "", 17, 47, 0, "MGWE"},
  };
  for (const auto& c : cases) {
    auto m = Make<Monster>(c.id);
    ASSERT_NE(m, nullptr) << std::hex << c.id;
    EXPECT_STREQ(m->m_resRef.GetString(), c.prefix) << std::hex << c.id;
    EXPECT_EQ(m->m_ellipseRect.right, c.ellipseRight) << std::hex << c.id;
    EXPECT_EQ(m->m_colorBlood, c.blood) << std::hex << c.id;
    EXPECT_EQ(m->m_splitBams, c.split) << std::hex << c.id;
    EXPECT_EQ(m->m_falseColor, 0) << std::hex << c.id;
    CString s;
    m->GetResRefString(s, 0);
    EXPECT_STREQ(s.GetString(), c.resRefString) << std::hex << c.id;
    m->GetResRefString(s, 1);
    EXPECT_TRUE(s.IsEmpty());
  }
  auto fallback = Make<Monster>(0x7F42);
  EXPECT_EQ(fallback->m_colorChunks, 255);
  EXPECT_STREQ(fallback->m_soundDeath, "FAL_01B");
  EXPECT_EQ(fallback->m_moveScale, 9);
  auto fire = Make<Monster>(0x7312);
  EXPECT_EQ(fire->m_lightSource, 1);
  EXPECT_EQ(fire->m_hasPalettes, 1);
  EXPECT_EQ(fire->m_hasNewPalette, 1);
  EXPECT_EQ(Make<Monster>(0x7325)->m_translucent, 1);  // the fallback keeps the sub-family's translucency
  EXPECT_EQ(Make<Monster>(0x7C05)->m_falseColor, 1);   // the unnamed bodies of 0xC00 keep false colours
}

TEST_F(MonsterAnimation, DescriptionKeysAndWriter) {
  auto m = Make<Monster>(0x7F50);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->m_resRef.GetString(), "msol");
  EXPECT_EQ(m->m_glow, 1);
  EXPECT_STREQ(m->m_glowResRef.GetString(), "msog");
  EXPECT_EQ(Name(m->m_pGlowCell), "MSOGG1");
  EXPECT_EQ(m->m_translucent, 1);
  EXPECT_EQ(m->m_pathSmooth, 1);
  EXPECT_EQ(m->m_falseColor, 1);
  EXPECT_FALSE(m->CanLieDown());
  EXPECT_FALSE(m->IsDetectedByInfravision());
  EXPECT_EQ(m->m_hasPalettes, 1);
  EXPECT_STREQ(m->m_paletteName2.ToString().GetString(), "PALTWO");
  EXPECT_EQ(m->m_hasNewPalette, 1);
  EXPECT_EQ(m->m_moveScale, 5);
  char* text = nullptr;
  int32_t length = 0;
  // WriteIni allocates the text and passes ownership to the caller, who frees it with delete[].
  // The copy uses the returned length and does not depend on a terminator.
  m->WriteIni(text, length);
  std::string written(text, size_t(length));
  delete[] text;
  EXPECT_NE(written.find("\n[monster]\ncan_lie_down=0\ndetected_by_infravision=0\nfalse_color=1\npath_smooth=1\n"
                         "resref=msol\nsplit_bams=0\ntranslucent=1\npalette1=PALONE\npalette2=PALTWO\n"),
            std::string::npos)
      << written;
  // [general] alone: the built-in row, the general values kept where it sets none.
  auto general = Make<Monster>(0x7F51);
  EXPECT_STREQ(general->m_resRef.GetString(), "ARAB");
  EXPECT_EQ(general->m_colorBlood, 33);
}

TEST_F(MonsterAnimation, WeaponLayerEdgeCases) {
  auto m = Make<Monster>(0x7F3B);
  CString a, b, c, d;
  for (const char* code : {"", "ZZ"}) {
    // Equipped anew in each pass, so that each refused code has a layer to remove.
    m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
    ASSERT_TRUE(m->HasWeaponLayer());
    m->SetWeaponCode(CString(code), nullptr, 0, kNoWords);
    EXPECT_FALSE(m->HasWeaponLayer()) << code;
    m->GetCellResRefs(a, b, c, d);
    EXPECT_STREQ(a.GetString(), "MSOLG1");  // split: the ready group's own file
    EXPECT_TRUE(b.IsEmpty()) << code;
  }
  auto hidden = Make<Monster>(0x7F52);
  hidden->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  EXPECT_FALSE(hidden->HasWeaponLayer());
  hidden->IncrementFrame();
  EXPECT_EQ(hidden->m_pCurrentCell->m_nCurrentFrame, 1);

  // Equipped during an attack: the G2 weapon file at the body's sequence and frame.
  m->SetDirection(3);
  m->SetSequence(12);
  m->IncrementFrame();
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  EXPECT_EQ(m->m_pWeaponCell, &m->m_weaponCellG2);
  // Group 1, direction 3: sequence 12, the same as the body's. The body reads it from the split
  // file MSOLG21, the weapon from MSOLG2SW, whose name has no group digit.
  EXPECT_EQ(m->m_pWeaponCell->m_nCurrentSequence, 1 * 9 + 3);
  EXPECT_EQ(m->m_pWeaponCell->m_nCurrentFrame, 1);
  m->GetCellResRefs(a, b, c, d);
  EXPECT_STREQ(a.GetString(), "MSOLG21");
  EXPECT_STREQ(b.GetString(), "MSOLG2SW");
  m->IncrementFrame();
  EXPECT_EQ(m->m_pWeaponCell->m_nCurrentFrame, 2);
  m->DecrementFrame();
  EXPECT_EQ(m->m_pWeaponCell->m_nCurrentFrame, 1);
  EXPECT_EQ(m->m_pGlowCell->m_nCurrentFrame, 1);

  // A G1 file without its G2 twin: a layer that draws nothing in G2 sequences.
  m->SetWeaponCode(CString("G1"), nullptr, 0, kNoWords);
  ASSERT_TRUE(m->HasWeaponLayer());
  EXPECT_EQ(Name(&m->m_weaponCellG2), "");
}

TEST_F(MonsterAnimation, FrameRectCoversBodyGlowAndWeapon) {
  auto m = Make<Monster>(0x7F3B);
  CRect r;
  CPoint ref;
  m->GetFrameRect(r, ref, 0);
  // Body 6 x 5 at (2, 3), glow 8 x 5 at (2, 3), two pixels of margin.
  EXPECT_EQ(r.right, 10);
  // Height 5 plus the margin gives 7. The margin is one pixel on each side, which moves the
  // reference from (2, 3) to (3, 4).
  EXPECT_EQ(r.bottom, 7);
  EXPECT_EQ(ref.x, 3);
  EXPECT_EQ(ref.y, 4);
  EXPECT_EQ(m->m_height, 5);
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  m->GetFrameRect(r, ref, 0);
  // The weapon's centre is 4 further: the reference moves to (6, 7).
  EXPECT_EQ(r.right, 8 + 6 - 2 + 2);
  // The layers are aligned at their centres. With the reference at (6, 7) the glow spans 6 - 2 = 4
  // to 12 across, plus 2 makes 14, and 7 - 3 = 4 to 9 down, plus 2 makes 11.
  EXPECT_EQ(r.bottom, 5 + 7 - 3 + 2);
  EXPECT_EQ(ref.x, 7);
  EXPECT_EQ(ref.y, 8);
}

TEST_F(MonsterAnimation, WeaponColourRanges) {
  auto m = Make<Monster>(0x7F50);  // false colours
  ASSERT_EQ(m->m_falseColor, 1);
  // 20 is 16 + 4, range 4 of the weapon. A range has twelve palette entries and the first range
  // starts at 4, so entry 4 + 4 * 12 = 52 opens range 4.
  const uint32_t before = m->m_weaponPalette.GetEntry(4 + 4 * 12);
  m->SetColorRange(20, 2);  // no weapon layer: nothing
  EXPECT_EQ(m->m_weaponPalette.GetEntry(4 + 4 * 12), before);
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  const uint32_t body = m->m_palette.GetEntry(4 + 4 * 12);
  m->SetColorRange(20, 3);
  EXPECT_NE(m->m_weaponPalette.GetEntry(4 + 4 * 12), before);
  EXPECT_EQ(m->m_palette.GetEntry(4 + 4 * 12), body);

  for (int32_t falseColor : {1, 0}) {
    m->m_falseColor = falseColor;
    // Marked by hand on both cells, although just one is current: the reset has to reach the G2
    // cell too, or the mark would still be there at the next attack.
    m->m_weaponCellG1.SetRangeEffectFlag(4);
    m->m_weaponCellG2.SetRangeEffectFlag(4);
    m->ResetRangeColor(20);
    EXPECT_EQ(m->m_weaponCellG1.m_rangeMask & (1 << 4), 0) << falseColor;
    EXPECT_EQ(m->m_weaponCellG2.m_rangeMask & (1 << 4), 0) << falseColor;
  }
  // Without false colours a weapon effect is the global form: a tint.
  m->SetColorEffect(0, 20, 0x123456, 10);
  EXPECT_EQ(m->m_weaponCellG1.GetTintColor(), 0x123456u);
  EXPECT_EQ(m->m_cellG1.GetTintColor(), 0xFFFFFFu);
  m->SetWeaponCode(CString(""), nullptr, 0, kNoWords);
  m->m_weaponCellG1.SetRangeEffectFlag(4);
  m->ResetRangeColor(20);  // no layer: untouched
  EXPECT_NE(m->m_weaponCellG1.m_rangeMask & (1 << 4), 0);
  m->ResetRangeColor(40);
  m->SetColorEffect(1, 40, 0, 0);
}

TEST_F(MonsterAnimation, TransparencyAndTints) {
  auto m = Make<Monster>(0x7F3B);
  // This monster is made with both set; they are cleared so that the rows below vary translucency,
  // glow and transparency alone.
  m->m_brightest = 0, m->m_lightSource = 0;
  // The translucent rows fit 128 + t / 2 in whole numbers: 51 gives 128 + 25 = 153, and 255 gives
  // 255, the top of the byte. An opaque body takes t as its alpha, and 0 leaves bit 0x2 clear.
  // With glow, a t of 100 is ignored: alpha 0 and no bit.
  const struct {
    int32_t translucent, glow;
    uint8_t t;
    int32_t alpha;
    bool halfFlag;
  } cases[] = {
      {1, 0, 0, 128, true}, {1, 0, 255, 255, true}, {1, 0, 51, 153, true},
      {0, 1, 100, 0, false}, {0, 0, 100, 100, true}, {0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    m->m_translucent = c.translucent;
    m->m_glow = c.glow;
    CAnimationRenderArgs args;
    args.transparency = c.t;
    CRecordingAnimationViewport vp;
    m->Render(vp, 0, args);
    ASSERT_EQ(vp.calls[2].op, "cell");
    EXPECT_EQ(vp.calls[2].alpha, c.alpha) << int(c.t);
    EXPECT_EQ((vp.calls[2].flags & 0x2) != 0, c.halfFlag) << int(c.t);
    EXPECT_EQ(vp.calls[2].flags & 0x84, 0x84u);
  }
  // The caller's tint combines with the cell's for the draw, then the cell's comes back.
  m->m_glow = 1;
  m->SetWeaponCode(CString("SW"), nullptr, 0, kNoWords);
  m->m_cellG1.m_tintColor = 0xFF80FF;
  CAnimationRenderArgs args;
  args.tint = 0x80FFFF;
  CRecordingAnimationViewport vp;
  m->Render(vp, 0, args);
  EXPECT_EQ(vp.Names(), "lock begin cell cell cell walls blt frame_ex");
  // In each byte at least one of the two tints is 0xFF, so the other's value comes through: 0x80
  // from the caller, 0x80 from the cell, then 0xFF.
  EXPECT_EQ(vp.calls[2].tint, 0x8080FFu);
  EXPECT_EQ(vp.calls[3].flags & 0x8, 0x8u);  // glow
  EXPECT_EQ(vp.calls[4].flags & 0x8, 0x8u);  // weapon over a glowing body
  EXPECT_EQ(vp.calls[4].tint, 0x80FFFFu);
  EXPECT_EQ(m->m_cellG1.GetTintColor(), 0xFF80FFu);
  EXPECT_EQ(m->m_weaponCellG1.GetTintColor(), 0xFFFFFFu);
  // A surface that cannot be begun: nothing drawn.
  CRecordingAnimationViewport refused;
  refused.beginResult = false;
  m->Render(refused, 0, args);
  // After a failed begin Render stops: no cells, walls or blit follow.
  EXPECT_EQ(refused.Names(), "lock begin");
}

TEST_F(MonsterAnimation, WalkingSounds) {
  char buffer[9];
  auto ps = Make<Monster>(0x7F03);
  for (int i = 0; i < 20; ++i) EXPECT_STREQ(ps->GetWalkingSound(buffer, 1), "WAL_PS");
  EXPECT_STREQ(ps->GetAltWalkSound(0), "WAL_PS");
  EXPECT_STREQ(Make<Monster>(0x7F2D)->GetAltWalkSound(0), "WAL_PS");
  EXPECT_STREQ(Make<Monster>(0x7F00)->GetAltWalkSound(0), "");

  auto troll = Make<Monster>(0x7F00);
  std::set<std::string> seen;
  SeedRand15(5);
  for (int i = 0; i < 200; ++i) seen.insert(troll->GetWalkingSound(buffer, 1));
  EXPECT_EQ(seen, (std::set<std::string>{"WAL_30a", "WAL_30b", "WAL_30c", "WAL_30"}));

  troll->m_walkSound = "*";
  seen.clear();
  for (int i = 0; i < 200; ++i) seen.insert(troll->GetWalkingSound(buffer, 2));
  EXPECT_EQ(seen, (std::set<std::string>{"WAL_MTa", "WAL_MTb", "WAL_MTc", "WAL_MT"}));
  // Null and the empty string differ: under * terrain 0 has no sound and gives null, while a dash
  // gives an empty name.
  EXPECT_EQ(troll->GetWalkingSound(buffer, 0), nullptr);
  troll->m_walkSound = "-";
  EXPECT_STREQ(troll->GetWalkingSound(buffer, 2), "");
  // A low byte the table does not name: no sound.
  EXPECT_STREQ(Make<Monster>(0x7F02)->GetWalkingSound(buffer, 2), "");
}

}  // namespace
}  // namespace vortan::testing
