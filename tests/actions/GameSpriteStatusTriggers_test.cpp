// The creature's own status triggers, and the ids it leaves to the scripted object's test.
#include <gtest/gtest.h>

#include "ai/CScript.h"
#include "ai/ScriptTestSupport.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

TEST(CreatureStatusTriggers, CountersCountdownsButtonsModalStateAndTheBaseForTheRest) {
  CMerGame game;
  CGameSprite c;
  c.m_nTriggerCounters[0] = 4;
  c.m_nTriggerCounters[23] = -2;
  c.m_nModalState = 3;
  c.m_nTimesTalkedTo = 2;
  c.m_nSpecialCountdown = 7;
  c.m_nTriggerCCValue = -3;
  // The flag answers as itself; only the live record counts.
  c.m_bStatsLive = 1;
  c.m_derivedStats.m_disabledButtonTypes[0] = 1;
  c.m_derivedStats.m_disabledButtonTypes[7] = 0x80000000u;
  c.m_derivedStats.m_disabledButtonTypes[15] = 5;
  c.m_tempStats.m_disabledButtonTypes[3] = 1;
  struct Case {
    uint16_t id;
    int32_t n1, n2;
    int32_t answer;
  } cases[] = {
      {0x4059, 0, 4, 1},   {0x4059, 0, 5, 0},   {0x405A, 0, 3, 1},  {0x405A, 0, 4, 0},  {0x405B, 23, -1, 1},
      {0x405B, 23, -2, 0}, {0x4059, 24, 0, 0},  {0x4059, -1, 0, 0}, {0x40C9, 3, 0, 1},  {0x40C9, 2, 0, 0},
      {0x4039, 2, 0, 1},   {0x4039, 3, 0, 0},   {0x403A, 1, 0, 1},  {0x403A, 2, 0, 0},  {0x403B, 3, 0, 1},
      {0x403B, 2, 0, 0},
      {0x406D, 7, 0, 1},   {0x406D, 6, 0, 0},   {0x406E, 6, 0, 1},  {0x406E, 7, 0, 0},  {0x406F, 8, 0, 1},
      {0x406F, 7, 0, 0},
      {0x40CD, -3, 0, 1},  {0x40CD, 3, 0, 0},   {0x40CE, -4, 0, 1}, {0x40CE, -3, 0, 0}, {0x40CF, -2, 0, 1},
      {0x40CF, -3, 0, 0},
      {0x40E7, 0, 0, 1},   {0x40E7, 7, 0, int32_t(0x80000000u)},   {0x40E7, 15, 0, 5},
      {0x40E7, 3, 0, 0},   // set only in the record that is not live
      {0x40E7, 1, 0, 0},   {0x40E7, 16, 0, 0},  {0x40E7, -1, 0, 0},
      {0x4023, 0, 0, 1},   // the base's "always"
      {0x4020, 0, 0, 0},   // an id without a case anywhere
  };
  for (const Case& k : cases) {
    CScriptTrigger t(k.id, k.n1);
    t.m_param2 = k.n2;
    EXPECT_EQ(AskChecked(c, t), k.answer) << std::hex << k.id << std::dec << " " << k.n1 << " " << k.n2;
  }
}

}  // namespace
}  // namespace vortan::testing
