// Game variables: normalised names, probing and growth, clearing, marshalling and the stored effects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CActiveEffect.h"
#include "game/GameVariables.h"

namespace vortan::testing {
namespace {

// Exercises a variable table keyed by name, from storing and lookup through growth, clearing and
// export to the effects it writes onto a creature. Variable fills a record with raw name bytes, at
// most 32 and without normalising, so the upper-casing and removal of spaces seen later is the
// table's work. Each test has its own table, so no state passes between tests. Marshal's array and
// count show what is really stored, whatever the capacity.
CGameVariable Variable(const std::string& name, int32_t value) {
  CGameVariable v;
  std::memcpy(v.m_name, name.data(), name.size() < 32 ? name.size() : 32);
  v.m_intValue = value;
  return v;
}

TEST(GameVariables, NamesAreNormalisedInTheCallersRecordAndFoundEitherWay) {
  CGameVariableTable table(512);
  CGameVariable v = Variable("Dragon Slain", 3);
  // Rewrites the name inside v itself, so the argument has to be a modifiable record, not a
  // temporary.
  table.SetVariable(v);
  EXPECT_EQ(v.Name(), "DRAGONSLAIN");
  CGameVariable* found = table.FindVariable("DRAGONSLAIN");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->m_intValue, 3);
  EXPECT_EQ(table.FindVariable("dragon slain"), found);
  found->m_intValue = 4;  // callers change the stored record in place
  EXPECT_EQ(table.FindVariable("DragonSlain")->m_intValue, 4);

  CGameVariable again = Variable("DRAGONSLAIN", 9);
  table.SetVariable(again);
  // The replacement is written into the slot that found already points to, so the old pointer
  // shows the new value.
  EXPECT_EQ(found->m_intValue, 9);  // replaced, not added
  uint16_t count = 0;
  std::unique_ptr<CGameVariable[]> all;
  table.Marshal(all, count);
  EXPECT_EQ(count, 1);
}

TEST(GameVariables, EmptyNamesStoreNothingAndEmptyTablesMarshalNothing) {
  CGameVariableTable table(16);
  // Three spaces normalise to the empty name, so both cases are the same refusal.
  for (const char* name : {"", "   "}) {
    CGameVariable v = Variable(name, 1);
    table.SetVariable(v);
  }
  // Starts with a wrong count and a live array, so the test fails if Marshal leaves either output
  // untouched when there is nothing to export.
  uint16_t count = 7;
  std::unique_ptr<CGameVariable[]> all(new CGameVariable[1]);
  table.Marshal(all, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(all, nullptr);
  EXPECT_EQ(table.FindVariable("X"), nullptr);
  EXPECT_EQ(table.FindVariable(""), nullptr);
}

TEST(GameVariables, AFullTableDoublesAndKeepsEveryVariable) {
  CGameVariableTable table(512);
  // One variable more than the 512 slots, so the last insertion cannot fit without growth.
  for (int i = 0; i < 513; ++i) {
    CGameVariable v = Variable("VAR" + std::to_string(i), i);
    table.SetVariable(v);
  }
  EXPECT_EQ(table.GetCapacity(), 1024);
  for (int i = 0; i < 513; ++i) {
    const CGameVariable* v = table.FindVariable("VAR" + std::to_string(i));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->m_intValue, i);
  }
  uint16_t count = 0;
  std::unique_ptr<CGameVariable[]> all;
  table.Marshal(all, count);
  EXPECT_EQ(count, 513);

  // Clearing drops the records but keeps the grown capacity.
  table.Clear();
  EXPECT_EQ(table.GetCapacity(), 1024);
  EXPECT_EQ(table.FindVariable("VAR7"), nullptr);
}

TEST(GameVariables, HashFollowsTheWeightsAndMarshalTheSlotOrder) {
  CGameVariableTable table(7);
  // "AB": w0 = (65 % 47) * 2 = 36, w1 = (66 % 47) * 3 = 57; (36 % 7) * (57 % 7) = 1 * 1.
  EXPECT_EQ(table.HashName("AB"), (1u + 36 + 57) % 7);
  // With no characters the product stays at 1 and the weighted sum at 0.
  EXPECT_EQ(table.HashName(""), 1u);
  // A byte above 127 counts as negative, taken unsigned.
  const uint32_t c = uint32_t(int32_t(int8_t('\xE9')));
  // 0xE9 is -23, which modulo 47 as an unsigned word gives 19; 19 * 2 = 38, and (38 % 7 + 38) % 7
  // = 6. Read as 233 it would give 5.
  EXPECT_EQ(table.HashName("\xE9"), ((c % 47) * 2 % 7 + (c % 47) * 2) % 7);

  // By the weights above A, B and C hash to 2, 6 and 3, so slot order differs from the order of
  // insertion.
  for (const char* name : {"A", "B", "C"}) {
    CGameVariable v = Variable(name, 1);
    table.SetVariable(v);
  }
  uint16_t count = 0;
  std::unique_ptr<CGameVariable[]> all;
  table.Marshal(all, count);
  ASSERT_EQ(count, 3);
  int32_t last = -1;
  for (int i = 0; i < count; ++i) {
    int32_t slot = -1;
    for (int32_t s = 0; s < table.GetCapacity(); ++s)
      if (table.Slot(s).Name() == all[i].Name()) slot = s;
    // A name found in no slot leaves slot at -1, which also fails here.
    EXPECT_GT(slot, last);
    last = slot;
  }
}

TEST(GameVariables, AFullLengthNameStaysInsideItsField) {
  CGameVariableTable table(16);
  const std::string name(32, 'Q');
  CGameVariable v = Variable(name, 5);
  std::memset(v.m_name2, 'Z', sizeof v.m_name2);  // no terminator follows the name either
  table.SetVariable(v);
  ASSERT_NE(table.FindVariable(name), nullptr);
  EXPECT_EQ(table.FindVariable(name)->Name().size(), 32u);
  EXPECT_EQ(table.FindVariable(name + "QQ"), table.FindVariable(name));  // cut to the field
  // A shorter run of the same letter is a different name: the comparison covers the length, not
  // just a prefix.
  EXPECT_EQ(table.FindVariable(std::string(31, 'Q')), nullptr);
}

TEST(GameVariables, StoredEffectsCarryEveryField) {
  CGameVariableTable table(16);
  CGameVariable v = Variable("SPIRIT", -7);
  v.m_dwValue = 11;
  v.m_type = 2;
  v.m_reference = 3;
  v.m_floatValue = 4.75;
  // 19 bytes, spread below over three resource names of 8, 8 and 3.
  std::memcpy(v.m_name2, "ABCDEFGHIJKLMNOPQRS", 19);
  table.SetVariable(v);
  CGameSprite creature;
  // Earlier stored variables leave both lists whatever their parameters;
  // other effects stay.
  for (CEffectList* list : {&creature.TimedEffectList(), &creature.EquippedEffects()}) {
    CActiveEffect* old = NewEffect(kOpcodeStoredVariable);
    old->m_param2 = 99;
    old->m_timing = list == &creature.EquippedEffects() ? 2 : 9;
    list->AddTail(old);
  }
  creature.TimedEffectList().AddTail(NewEffect(186));
  table.StoreAsEffects(creature);

  EXPECT_TRUE(creature.EquippedEffects().IsEmpty());
  ASSERT_EQ(creature.TimedEffectList().GetCount(), 2);
  EXPECT_EQ(static_cast<CActiveEffect*>(creature.TimedEffectList().GetHead())->m_opcode, 186u);
  const CActiveEffect& e = *static_cast<CActiveEffect*>(creature.TimedEffectList().GetTail());
  EXPECT_EQ(e.m_opcode, 187u);
  // The parameter is unsigned, so the cast recovers the negative value.
  EXPECT_EQ(int32_t(e.m_param1), -7);
  EXPECT_EQ(e.m_param2, 11u);
  EXPECT_EQ(e.m_timing, 9u);
  EXPECT_EQ(e.m_special, 1u);
  EXPECT_EQ(e.m_flags, 2u);
  EXPECT_EQ(e.m_extraWord1, 3u);
  // 4.75 loses its fraction on the way into the integer word.
  EXPECT_EQ(e.m_extraWord2, 4u);
  EXPECT_TRUE(e.m_resource == "ABCDEFGH");
  EXPECT_TRUE(e.m_resource2 == "IJKLMNOP");
  EXPECT_TRUE(e.m_resource3 == "QRS");
  EXPECT_EQ(std::string(e.m_variableName), "SPIRIT");
}

}  // namespace
}  // namespace vortan::testing
