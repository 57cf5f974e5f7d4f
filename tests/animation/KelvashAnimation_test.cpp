// The one-file-per-action monster kind: its rows, action fallbacks, the weapon layer, mirroring and drawing order, sounds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "animation/other/CreatureAnimationMonsterKelvash.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Kelvash = CCreatureAnimationMonsterKelvash;

// Hands ownership to the caller. The expectations only record a failure and carry on, so the kind
// is read through a null check, and a failed creation comes back as an empty pointer. The kind
// check is what justifies the static cast.
std::unique_ptr<Kelvash> Make(uint16_t id, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, nullptr, direction);
  EXPECT_NE(a, nullptr) << std::hex << id;
  EXPECT_EQ(a ? a->GetKindId() : 0xFF, uint8_t(AnimationKind::MonsterKelvash));
  return std::unique_ptr<Kelvash>(static_cast<Kelvash*>(a));
}
// Takes anything with a GetResRef, which here means both drawn cells and combat round bitmaps. The
// text is copied into a std::string, so the result outlives the temporary it comes from.
template <class T>
std::string Name(const T& holder) { return holder.GetResRef().ToString().GetString(); }
const uint16_t kWords[6] = {};

void Equip(Kelvash& a, const char* code, uint32_t flags = 0) {
  a.EquipWeapon(CString(code), nullptr, flags, std::span<const uint16_t, 6>(kWords));
}

// The cells drawn, in order: "body" or "weapon".
std::string Order(Kelvash& a) {
  CRecordingAnimationViewport view;
  a.Render(view, 0, CAnimationRenderArgs());
  std::string out;
  // Other recorded calls are skipped. A cell counts as the weapon simply because it is not the
  // current body, so a cell drawn twice would show up as a repeated word.
  for (const auto& c : view.calls)
    if (c.op == "cell") out += std::string(out.empty() ? "" : " ") + (c.cell == a.m_currentBody ? "body" : "weapon");
  return out;
}

// Mirroring is a global switch, so it is turned off before each test and again after it. The fixed
// seed makes the random walking sounds repeatable.
class KelvashAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SetSpriteMirror(false);
    SeedRand15(3);
  }
  void TearDown() override { SetSpriteMirror(false); }
};

TEST_F(KelvashAnimation, RowWithCombatRoundsAndItsWeaponFiles) {
  auto a = Make(0xE810);
  EXPECT_STREQ(a->m_prefix.GetString(), "MOr2");
  EXPECT_EQ(Name(a->m_combatRound[0]), "RBF22_1");
  EXPECT_EQ(Name(a->m_combatRound[1]), "RBF22_2");
  EXPECT_EQ(Name(*a->m_currentBody), "MOR2SC");
  EXPECT_EQ(a->m_currentWeapon, nullptr);
  Equip(*a, "SW");
  ASSERT_NE(a->m_currentWeapon, nullptr);
  EXPECT_EQ(Name(a->Weapon(0, false)), "MOR2SA1");
  // File names are the row's prefix, the first letter of the weapon code and the action: MOR2 + S
  // + WK for the last weapon action, with a final E for the eastern file.
  EXPECT_EQ(Name(a->Weapon(Kelvash::kWeaponActions - 1, false)), "MOR2SWK");
  EXPECT_EQ(Name(a->Weapon(Kelvash::kWeaponActions - 1, true)), "MOR2SWKE");
  EXPECT_EQ(a->m_currentWeapon, &a->Weapon(Kelvash::WeaponActionOf(Kelvash::Sc), false));
  Equip(*a, "X1");  // no MOr2X files: the layer goes
  EXPECT_EQ(a->m_currentWeapon, nullptr);

  auto hidden = Make(0xE811);  // hide_weapons
  Equip(*hidden, "SW");
  EXPECT_EQ(hidden->m_currentWeapon, nullptr);
}

TEST_F(KelvashAnimation, ActionsFallBackWhereTheirFilesAreMissing) {
  auto a = Make(0xE810);
  // SetSequence returns the sequence really shown, not the one asked for: 3 is asked here, but 7
  // comes back and the action becomes Sc. Row 0xE800 below keeps 3 and reaches Sp.
  EXPECT_EQ(a->SetSequence(3), 7);  // no Sp file
  EXPECT_EQ(a->m_action, Kelvash::Sc);
  EXPECT_EQ(a->SetSequence(8), 7);  // no A4 file
  EXPECT_EQ(a->SetSequence(2), 2);
  EXPECT_EQ(a->m_action, Kelvash::Ca);
  auto b = Make(0xE800);
  EXPECT_EQ(b->SetSequence(3), 3);
  EXPECT_EQ(b->m_action, Kelvash::Sp);
  EXPECT_EQ(b->SetSequence(13), 0);
  EXPECT_EQ(b->m_action, Kelvash::A3);
  EXPECT_EQ(b->GetAwakePlayback(), 0);

  // Dying hides the weapon; the next action shows it again.
  Equip(*a, "SW");
  a->SetSequence(10);
  EXPECT_EQ(a->m_currentWeapon, &a->Weapon(Kelvash::WeaponActionOf(Kelvash::Wk), false));
  EXPECT_EQ(a->SetSequence(5), 5);
  EXPECT_EQ(a->m_weaponShown, 0u);
  EXPECT_EQ(Order(*a), "body");
  a->SetSequence(7);
  EXPECT_EQ(Order(*a), "body weapon");
  EXPECT_EQ(Name(*a->m_currentWeapon), "MOR2SSC");
}

TEST_F(KelvashAnimation, MirroringAndTheDrawingOrder) {
  SetSpriteMirror(true);
  auto a = Make(0xE810, 12);
  Equip(*a, "SW");
  EXPECT_TRUE(a->IsMirrored());
  EXPECT_EQ(a->m_currentBody, &a->Body(Kelvash::Sc, false));
  // Integer division: 5 / 2 gives cycle 2 of the western file. Without mirroring, the same facing
  // uses the eastern file and cycle 12 / 2 = 6, as checked further down.
  EXPECT_EQ(a->m_currentBody->m_nCurrentSequence, 2);  // (17 - 12) / 2
  EXPECT_EQ(a->m_currentBody->m_bShadow, 0);
  EXPECT_EQ(Order(*a), "weapon body");  // drawn as 4: a right-hand weapon behind
  // Same facing and same files, so flag 0x80 alone moves the weapon from behind the body to the
  // front.
  Equip(*a, "SW", 0x80);
  EXPECT_EQ(Order(*a), "body weapon");

  SetSpriteMirror(false);
  auto e = Make(0xE810, 12);
  Equip(*e, "SW");
  EXPECT_FALSE(e->IsMirrored());
  EXPECT_EQ(e->m_currentBody, &e->Body(Kelvash::Sc, true));
  EXPECT_EQ(e->m_currentBody->m_nCurrentSequence, 6);
  EXPECT_EQ(Order(*e), "body weapon");  // 12: the weapon in front
  // Turning is enough to change the order; the weapon is not equipped again.
  e->SetDirection(8);
  EXPECT_EQ(Order(*e), "weapon body");
  e->SetDirection(1);
  EXPECT_EQ(Order(*e), "body weapon");
}

TEST_F(KelvashAnimation, BuiltInRowsAndWalkingSounds) {
  const struct {
    uint16_t id;
    const char* prefix;
    int moveScale, personalSpace;
  } rows[] = {
      {0xE000, "MCyc", 4, 7}, {0xE030, "", 0, 3},    {0xE0F1, "MGLA", 9, 3}, {0xE0F5, "", 0, 3},
      {0xE230, "MBrh", 10, 7}, {0xE150, "MMyc", 0, 3}, {0xE2F0, "MMyc", 0, 3}, {0xE510, "MLi2", 4, 3},
      {0xEF70, "MWWe", 6, 3},
  };
  for (const auto& r : rows) {
    // The trace prints the id in decimal, so a failure in the 0xE000 row is reported under 57344.
    SCOPED_TRACE(r.id);
    auto a = Make(r.id);
    EXPECT_STREQ(a->m_prefix.GetString(), r.prefix);
    EXPECT_EQ(a->m_moveScale, r.moveScale);
    EXPECT_EQ(a->m_personalSpace, r.personalSpace);
  }
  EXPECT_EQ(Make(0xE2F0)->m_colorChunks, 255);
  EXPECT_EQ(Make(0xE080)->m_detectedByInfravision, 0);
  EXPECT_EQ(Name(Make(0xE410)->m_combatRound[4]), "RBF18_5");

  char buffer[9];
  std::set<std::string> walk;
  auto g = Make(0xE400);
  // Thirty draws from the fixed seed must bring up both names and no third one.
  for (int i = 0; i < 30; ++i) walk.insert(g->GetWalkingSound(buffer, 1));
  EXPECT_EQ(walk, (std::set<std::string>{"WAL_26a", "WAL_26"}));
  EXPECT_STREQ(Make(0xE100)->GetWalkingSound(buffer, 1), "");
  EXPECT_EQ(std::string(Make(0xE0F4)->GetWalkingSound(buffer, 2)).substr(0, 6), "WAL_MT");
}

}  // namespace
}  // namespace vortan::testing
