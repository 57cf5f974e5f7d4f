// The old monster kind: orientations with eastern files or mirroring, its sequence table, built-in rows, drawing flags and walking sounds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MonsterTestSupport.h"
#include "animation/monster/CreatureAnimationMonsterOld.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Old = CCreatureAnimationMonsterOld;

// Some tests here leave mirroring on when they end; TearDown switches it off so that it does not
// carry over into the next test.
class OldMonsterAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMonsterFixtures();
    SetSpriteMirror(false);
  }
  void TearDown() override { SetSpriteMirror(false); }
};

std::string Name(const CVidCell* c) { return std::string(c->GetResRef().ToString().GetString()); }

// Draws once and returns the flags of the third recorded call, the first cell after lock and
// begin. With fewer calls it returns 0 instead of reading past the end.
uint32_t DrawFlags(Old& m, uint8_t t = 0) {
  CRecordingAnimationViewport vp;
  CAnimationRenderArgs args;
  args.transparency = t;
  m.Render(vp, 0, args);
  return vp.calls.size() > 2 ? vp.calls[2].flags : 0;
}

TEST_F(OldMonsterAnimation, DirectionsWithEasternFilesOrMirroring) {
  // A direction is halved to an orientation. 12 gives 6: with eastern files that is sequence 8 + 6
  // = 14 of MGHLG1E, with mirroring 8 - 6 = 2 and so sequence 10 of MGHLG1. 15 gives 7, mirrored
  // to 1, sequence 9. Directions 8 and 9 both give 4, the last orientation that needs neither,
  // hence 12 in either mode.
  const struct {
    bool mirror;
    int16_t direction;
    const char* file;
    uint16_t sequence;  // ready group 1: 8 + orientation
    bool mirrored;
  } cases[] = {
      {false, 12, "MGHLG1E", 14, false}, {true, 12, "MGHLG1", 10, true},
      {false, 8, "MGHLG1", 12, false},   {false, 9, "MGHLG1", 12, false},
      {true, 8, "MGHLG1", 12, false},    {true, 9, "MGHLG1", 12, false},
      {true, 15, "MGHLG1", 9, true},     {true, 10, "MGHLG1", 11, true},
  };
  for (const auto& c : cases) {
    SetSpriteMirror(c.mirror);
    auto m = Make<Old>(0x7700, uint16_t(c.direction));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Name(m->m_pCurrentCell), c.file) << c.mirror << " " << c.direction;
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, c.sequence) << c.mirror << " " << c.direction;
    EXPECT_EQ(m->IsMirrored(), c.mirrored) << c.mirror << " " << c.direction;
    EXPECT_EQ((DrawFlags(*m) & 0x10) != 0, c.mirrored) << c.mirror << " " << c.direction;
  }
}

TEST_F(OldMonsterAnimation, SequenceTable) {
  // Direction 2 is orientation 1, so each row expects sequence group * 8 + 1; row 12, for
  // instance, is group 1 and sequence 9 of the G2 file.
  auto m = Make<Old>(0x7700, 2);
  const struct {
    int16_t n, returned;
    bool g2;
    uint16_t group;
  } rows[] = {{11, 0, true, 0}, {13, 0, true, 0}, {12, 0, true, 1}, {14, 7, false, 1}, {15, 7, false, 1},
              {8, 8, true, 2},  {10, 10, false, 0}, {4, 4, false, 3}, {9, 9, false, 5}, {16, 16, false, 4}};
  // The return value does not tell the group: 11 to 13 all return 0, yet 12 selects group 1 and
  // the other two group 0.
  for (const auto& r : rows) {
    EXPECT_EQ(m->SetSequence(r.n), r.returned) << r.n;
    EXPECT_EQ(m->m_sequenceGroup, r.group) << r.n;
    EXPECT_EQ(m->m_pCurrentCell, r.g2 ? &m->m_cellG2 : &m->m_cellG1) << r.n;
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, r.group * 8 + 1) << r.n;
  }
  EXPECT_EQ(m->SetSequence(1), 1);
  // 0xFFFF is -1 in 16 bits; the cast keeps the comparison independent of the field's sign.
  EXPECT_EQ(uint16_t(m->m_pCurrentCell->m_nCurrentFrame), 0xFFFF);
  m->SetDirection(12);  // an eastern direction keeps the group in the eastern file
  EXPECT_EQ(m->m_pCurrentCell, &m->m_cellG1E);
  // Sequence 1 uses group 4. Mirroring is off, so direction 12 becomes orientation 6 and the
  // sequence is 32 + 6 = 38.
  EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, 4 * 8 + 6);
}

TEST_F(OldMonsterAnimation, BuiltinRows) {
  const struct {
    uint16_t id;
    const char* resRefString;
    const char* soundRef;
    uint8_t blood;
  } cases[] = {
      {0x7903, "MSLI3", "MSLM5", 37}, {0x7904, "MSLI4", "MSLM", 27}, {0x7E00, "MGWE", "MWER", 47},
      {0x7B06, "MWLS6", "MWLS", 47},  {0x7B03, "MWLF3", "MWLF2", 47}, {0x7600, "METT", "METT", 50},
  };
  for (const auto& c : cases) {
    auto m = Make<Old>(c.id);
    ASSERT_NE(m, nullptr) << std::hex << c.id;
    CString s;
    m->GetResRefString(s, 0);
    EXPECT_STREQ(s.GetString(), c.resRefString) << std::hex << c.id;
    EXPECT_STREQ(m->m_soundRef.ToString().GetString(), c.soundRef) << std::hex << c.id;
    EXPECT_EQ(m->m_colorBlood, c.blood) << std::hex << c.id;
    m->GetResRefString(s, 1);
    EXPECT_TRUE(s.IsEmpty());
  }
  auto slime = Make<Old>(0x7904);
  EXPECT_EQ(slime->m_translucent, 1);
  EXPECT_FALSE(slime->IsDetectedByInfravision());
  EXPECT_EQ(Make<Old>(0x7000)->m_falseColor, 1);
  EXPECT_EQ(Make<Old>(0x7C01)->m_falseColor, 0);
}

TEST_F(OldMonsterAnimation, TranslucentFlagsAndTheKeptEntry) {
  for (bool mirror : {false, true}) {
    SetSpriteMirror(mirror);
    auto m = Make<Old>(0x7903);
    CRecordingAnimationViewport vp;
    m->Render(vp, 0, CAnimationRenderArgs{});
    ASSERT_EQ(vp.calls[2].op, "cell");
    // A translucent body gets alpha 128 even though the caller's arguments are the defaults.
    EXPECT_EQ(vp.calls[2].alpha, 128);
    EXPECT_EQ(vp.calls[2].flags & 0x2, 0x2u);
    EXPECT_EQ(vp.calls[2].flags & 0x80, 0x80u);
    EXPECT_EQ(vp.calls[2].flags & 0x1, 0u) << mirror;
    CAnimationRenderArgs most;
    most.transparency = 255;
    CRecordingAnimationViewport vp2;
    m->Render(vp2, 0, most);
    EXPECT_EQ(vp2.calls[2].alpha, 255);  // held inside the byte
  }
  SetSpriteMirror(true);
  // The opaque body reverses the translucent case above: 0x1 set and 0x80 clear. The temporary
  // animation lives until the whole expression ends, so DrawFlags can take it by reference.
  EXPECT_EQ(DrawFlags(*Make<Old>(0x7700)) & 0x81, 0x1u);  // opaque with mirroring: 0x1
  EXPECT_EQ(Make<Old>(0x7700)->m_cellG1.m_bShadow, 0);     // BAM colours: entry 1 not kept
  auto colored = Make<Old>(0x7000);
  EXPECT_EQ(colored->m_palette.GetEntry(1) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(colored->m_cellG1.m_bShadow, 1);
  EXPECT_TRUE(colored->m_cellG1E.GetResRef().ToString().IsEmpty());  // no eastern files with mirroring
}

TEST_F(OldMonsterAnimation, WalkingSounds) {
  char buffer[9];
  auto ghoul = Make<Old>(0x7700);
  std::set<std::string> seen;
  SeedRand15(77);
  // The fixed seed makes the 300 draws repeatable; they must yield all four letters and the bare
  // name, and nothing else.
  for (int i = 0; i < 300; ++i) seen.insert(ghoul->GetWalkingSound(buffer, 0));
  EXPECT_EQ(seen, (std::set<std::string>{"WAL_18a", "WAL_18b", "WAL_18c", "WAL_18d", "WAL_18"}));
  ghoul->m_walkSound = "WAL_XX ";
  ghoul->m_walkSoundCount = 0;
  EXPECT_STREQ(ghoul->GetWalkingSound(buffer, 0), "WAL_XXa");
  ghoul->m_walkSound = "-";
  // A dash means silence, given as an empty string and not as null.
  EXPECT_STREQ(ghoul->GetWalkingSound(buffer, 0), "");
}

}  // namespace
}  // namespace vortan::testing
