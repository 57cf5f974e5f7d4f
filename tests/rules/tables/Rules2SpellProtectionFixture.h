// The spell protection tests' fixture, shared by the rule tests and their creature tests: the rows and a clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"
#include "rules/tables/TestWorldClock.h"

namespace vortan::testing {

// Rows by index; the comment names what each one asks.
const char* const kRows =
    "R0 0 10 0\n"          // hit points <= 10
    "R1 0x0 -1 1\n"        // hit points == caller's value (hexadecimal statistic)
    "R2 74 5 1\n"          // statistic 74 == 5
    "R3 0 5 12\n"          // relation 12: false
    "R4 0xFFFF 0 0\n"      // always false
    "R5 263 21 4\n"        // hours 21 to 4
    "R6 261 0 1\n"         // good-evil nibble equal to the caster's (or 2)
    "R7 264 0 1\n"         // law-chaos nibble equal to the caster's (or 0x20)
    "R8 256 0 0\n"         // target is caster
    "R9 257 0 0\n"         // target is not caster
    "R10 259 3 0\n"        // row 0 or row 3
    "R11 260 3 0\n"        // neither row 0 nor row 3
    "R12 259 13 13\n"      // a cycle through rows 12 and 13
    "R13 260 12 12\n"
    "R14 262 0x20 8\n"     // on a dungeon area
    "R15 265 0 0\n"        // the thief's detection test
    "R16 269 202 1\n"      // in class group 202
    "R17 269 202 5\n"      // not in class group 202
    "R18 269 2 1\n"        // class byte 2
    "R19 274 40 1\n"       // flag 40 of the derived record
    "R20 275 1 1\n"        // same side as the caster
    "R21 276 1 1\n"        // opposite side
    "R22 277 2 4\n"        // at least two summons
    "R23 278 3 1\n"        // chapter 3
    "R24 273 0x8 8\n"      // derived state bit 0x8
    "R25 258 3 1\n"        // personal space 3
    "R26 266 0310 1\n"     // EA == 200 (octal)
    "R27 12 0 0\n"         // any other statistic, live record
    "R28 259 28 28\n"      // a row that names itself
    "R29 263 9 17\n"       // hours 9 to 17
    "R30 263 12 12\n"      // hour 12 alone
    "R31 269 209 1\n";     // in class group 209, the last group

class Rules2SpellProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    Attach2DA("SPLPROT", "0", "STAT VALUE RELATION", kRows);
    rules_ = std::make_unique<CGameRules>();
  }

  bool Eval(uint32_t row, const CGameSprite* target, const CGameSprite* caster = nullptr, uint32_t value = 0) {
    return rules_->EvaluateSplProt(row, target, caster, value);
  }
  RulesResources res_;
  TestWorldClock clock_;
  std::unique_ptr<CGameRules> rules_;
};

}  // namespace vortan::testing
