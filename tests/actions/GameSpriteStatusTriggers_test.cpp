// The creature's own status triggers, and the ids it leaves to the scripted object's test.
#include <gtest/gtest.h>

#include "ai/CScript.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

TEST(CreatureStatusTriggers, CountersModalStateAndTheBaseForTheRest) {
  CMerGame game;
  CGameSprite c;
  c.m_nTriggerCounters[0] = 4;
  c.m_nTriggerCounters[23] = -2;
  c.m_nModalState = 3;
  c.m_nTimesTalkedTo = 2;
  struct Case {
    uint16_t id;
    int32_t n1, n2;
    int32_t answer;
  } cases[] = {
      {0x4059, 0, 4, 1},   {0x4059, 0, 5, 0},   {0x405A, 0, 3, 1},  {0x405A, 0, 4, 0},  {0x405B, 23, -1, 1},
      {0x405B, 23, -2, 0}, {0x4059, 24, 0, 0},  {0x4059, -1, 0, 0}, {0x40C9, 3, 0, 1},  {0x40C9, 2, 0, 0},
      {0x4039, 2, 0, 1},   {0x4039, 3, 0, 0},   {0x403A, 1, 0, 1},  {0x403A, 2, 0, 0},  {0x403B, 3, 0, 1},
      {0x403B, 2, 0, 0},
      {0x4023, 0, 0, 1},   // the base's "always"
      {0x4020, 0, 0, 0},   // an id without a case anywhere
  };
  for (const Case& k : cases) {
    CScriptTrigger t(k.id, k.n1);
    t.m_param2 = k.n2;
    EXPECT_EQ(c.TestStatusTrigger(t), k.answer) << std::hex << k.id << std::dec << " " << k.n1 << " " << k.n2;
  }
}

}  // namespace
}  // namespace vortan::testing
