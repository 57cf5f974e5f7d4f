// Key bindings: the default tables, the framework's repeat defaults and the firing rule.
#include <gtest/gtest.h>

#include <SDL.h>

#include "AppTestSupport.h"
#include "EngineTestSupport.h"
#include "framework/screen/KeyBindings.h"
#include "framework/core/Options.h"

namespace vortan::testing {
namespace {

// The events (1-based) of a held key on which the binding fires.
std::vector<int> FiringEvents(CKeyBinding binding, int events) {
  // The binding is a copy, so the caller's repeat count is untouched and each pattern can be read
  // alone.
  std::vector<int> fired;
  for (int i = 1; i <= events; ++i) {
    if (binding.CountKeyDown()) fired.push_back(i);
  }
  return fired;
}

class KeyBindingsTest : public ProcessTest {};

TEST_F(KeyBindingsTest, FullTableInOrderWithDefaultRepeat) {
  // Has to exist before the tables are built, because keys without a repeat of their own take the
  // framework's values.
  TestKestra kestra;  // default options: delay 4, interval 1
  std::vector<CKeyBinding> table(kScreenKeymapSize);
  // Filled with 77 so that the zeros checked below must come from the build.
  std::vector<int32_t> buffer(kScreenKeymapSize, 77);
  BuildScreenKeymap(table.data(), buffer.data(), kScreenKeymapSize);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int32_t v) { return v == 0; }));

  struct Entry {
    int index;
    int32_t key;
    int delay;
    int interval;
  };
  // A sample of the table. Delay 255 marks keys meant to fire once per press, 4 is the framework's
  // default, and the tab key repeats from the first event with delay 1.
  for (Entry e : {Entry{0, SDLK_ESCAPE, 255, 1}, Entry{1, SDLK_1, 4, 1}, Entry{10, SDLK_SPACE, 255, 1},
                  Entry{11, SDLK_a, 4, 1}, Entry{37, SDLK_0, 4, 1}, Entry{41, SDLK_LEFT, 4, 1},
                  Entry{45, SDLK_PRINTSCREEN, 255, 1}, Entry{48, SDLK_KP_0, 255, 1}, Entry{59, SDLK_PLUS, 4, 1}, Entry{60, SDLK_SEPARATOR, 255, 1},
                  Entry{77, SDLK_RETURN, 255, 1}, Entry{78, SDLK_BACKQUOTE, 4, 1}, Entry{95, SDLK_KP_ENTER, 255, 1},
                  Entry{93, SDLK_TAB, 1, 1}, Entry{96, SDLK_PAGEDOWN, 4, 1}, Entry{94, 229, 255, 1}, Entry{97, SDLK_PAGEUP, 4, 1}}) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(table[e.index].m_nKey, e.key);
    EXPECT_EQ(table[e.index].m_nDelay, e.delay);
    EXPECT_EQ(table[e.index].m_nInterval, e.interval);
    EXPECT_EQ(table[e.index].m_nRepeatCount, 0u);
  }
  // No key is bound twice, so one key-down never fires two bindings.
  for (int i = 0; i < kScreenKeymapSize; ++i) {
    for (int j = i + 1; j < kScreenKeymapSize; ++j) EXPECT_NE(table[i].m_nKey, table[j].m_nKey) << i << " " << j;
  }
}

TEST_F(KeyBindingsTest, ShortTable) {
  TestKestra kestra;
  CKeyBinding table[kBasicKeymapSize];
  // Values other than 0 show that each element is cleared.
  int32_t buffer[kBasicKeymapSize] = {1, 2, 3, 4, 5};
  BuildBasicKeymap(table, buffer, kBasicKeymapSize);
  const int32_t keys[] = {SDLK_ESCAPE, SDLK_RETURN, SDLK_PRINTSCREEN, SDLK_8, SDLK_TAB};
  for (int i = 0; i < kBasicKeymapSize; ++i) {
    EXPECT_EQ(table[i].m_nKey, keys[i]);
    EXPECT_EQ(buffer[i], 0);
  }
  EXPECT_EQ(table[3].m_nDelay, 4);
  EXPECT_EQ(table[4].m_nDelay, 1);
}

TEST_F(KeyBindingsTest, FiringPatterns) {
  TestKestra kestra;
  // A delay and interval of 0 ask for the defaults 4 and 1: the binding fires on event 1, pauses,
  // and fires on each event from the 4th on.
  EXPECT_EQ(FiringEvents(CKeyBinding(SDLK_a, 0, 0), 7), std::vector<int>({1, 4, 5, 6, 7}));
  EXPECT_EQ(FiringEvents(CKeyBinding(SDLK_TAB, 1, 1), 4), std::vector<int>({1, 2, 3, 4}));
  // The 254 events end one short of the delay, so only the first press fires.
  EXPECT_EQ(FiringEvents(CKeyBinding(SDLK_ESCAPE, 255, 0), 254), std::vector<int>({1}));
  // Delay 3 and interval 2: after event 1 the next is event 3, then every second one, 5 and 7.
  EXPECT_EQ(FiringEvents(CKeyBinding(SDLK_b, 3, 2), 8), std::vector<int>({1, 3, 5, 7}));
  CKeyBinding zero(SDLK_c, 2, 1);
  // Written straight into the field, since a 0 given to the constructor is replaced by the
  // default. It then behaves like an interval of 1.
  zero.m_nInterval = 0;  // a hand-filled table must not divide by zero
  EXPECT_EQ(FiringEvents(zero, 3), std::vector<int>({1, 2, 3}));
}

TEST_F(KeyBindingsTest, DefaultsFollowTheKeyboardOptions) {
  SetOptionString("Keyboard", "Repeat Delay", "3");
  SetOptionString("Keyboard", "Repeat Rate", "4");
  TestKestra kestra;  // reads the options at construction
  CKeyBinding b(SDLK_a, 0, 0);
  EXPECT_EQ(b.m_nDelay, 8);
  // Rate 4 gives 30 / (4 + 1) + 1, which is 7 events between repeats.
  EXPECT_EQ(b.m_nInterval, 30 / 5 + 1);
  // A count left over from an earlier press shows that SetRepeat starts the count again, so the
  // new pattern begins at its first event.
  b.m_nRepeatCount = 9;
  b.SetRepeat(1, 1);
  EXPECT_EQ(b.m_nDelay, 1);
  EXPECT_EQ(b.m_nRepeatCount, 0u);
}

}  // namespace
}  // namespace vortan::testing
