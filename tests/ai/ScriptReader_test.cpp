// The compiled-script reader: the format field by field, its edge cases, hostile texts, and the text helpers it uses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/CScript.h"
#include "framework/core/TextHelpers.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Feeds generated script texts to the compiled-script reader and compares the resulting tree, from
// blocks through conditions and response sets down to single triggers and actions, with expected
// values. Most tests load a fixture as a string and parse it through one shared helper; the
// resource test registers bytes and goes through Read instead. The damage tests vary the text and
// look at log lines, or only at whether the read returns. The log test swaps SDL's output function
// and puts the old one back at its end. The last test calls the text helpers directly.
std::string Generated(const char* name) {
  Bytes b = GeneratedFixture("bcs", std::string(name) + ".bcs");
  return std::string(b.begin(), b.end());
}

// The name goes both to the script's CResRef and to ReadText. Tests rely on it twice: it comes
// back as m_source of the actions, and the default TESTSCR is part of the expected log lines.
CScript ReadScript(const std::string& text, const char* name = "TESTSCR") {
  CScript s{CResRef(name)};
  s.ReadText(text, name);
  return s;
}

// Expects the object bytes in the order of the array below: seven single fields, then the five
// identifiers. The list may hold at most 12 values, because the loop indexes the array without a
// bound; a shorter list checks just the leading bytes. An instance of -1 means that reading has
// not bound the object to anything in an area.
void ExpectObject(const CScriptObjectSpec& o, std::initializer_list<int> bytes, const char* name = "") {
  const uint8_t have[12] = {o.m_EnemyAlly, o.m_General, o.m_Race, o.m_Class, o.m_Specifics, o.m_Gender,
                            o.m_Alignment, o.m_Identifiers[0], o.m_Identifiers[1], o.m_Identifiers[2],
                            o.m_Identifiers[3], o.m_Identifiers[4]};
  int i = 0;
  // The message is built only on failure, after i++ has run, so i - 1 is the index of the byte
  // that differed.
  for (int b : bytes) EXPECT_EQ(have[i++], b) << "object byte " << i - 1;
  EXPECT_STREQ(o.m_name, name);
  EXPECT_EQ(o.m_Instance, -1);
}

TEST(ScriptReader, ExampleFieldByField) {
  CScript s = ReadScript(Generated("example"), "EXAMPLE");
  // Sizes are asserted rather than expected before an element is used: a fatal failure leaves the
  // test, where going on would index past the end.
  ASSERT_EQ(s.m_caConditionResponses.size(), 1u);
  const CScriptBlock& b = *s.m_caConditionResponses[0];
  ASSERT_EQ(b.m_condition.m_triggers.size(), 1u);
  const CScriptTrigger& t = *b.m_condition.m_triggers[0];
  EXPECT_EQ(t.m_id, 16399);  // 0x400F: a status trigger
  EXPECT_TRUE(t.IsStatus());
  EXPECT_EQ(t.m_param1, 5);
  EXPECT_TRUE(t.IsNegated());
  EXPECT_EQ(t.m_param2, 0);
  EXPECT_EQ(t.m_param3, 0);
  EXPECT_STREQ(t.m_string1, "");
  ExpectObject(t.m_object, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const CScriptResponseSet& rs = b.m_responseSet;
  ASSERT_EQ(rs.m_responses.size(), 1u);
  EXPECT_EQ(rs.m_totalWeight, 100);
  const CScriptResponse& r = *rs.m_responses[0];
  EXPECT_EQ(r.m_weight, 100);
  // These three comparisons need unsigned fields: a signed 16-bit -1 would promote to int -1 and
  // differ from 65535.
  EXPECT_EQ(r.m_responseNumber, 0xFFFF);
  EXPECT_EQ(r.m_blockNumber, 0xFFFF);
  EXPECT_EQ(r.m_scriptSlot, 0xFFFF);
  ASSERT_EQ(r.m_actions.size(), 1u);
  const CScriptAction& a = *r.m_actions[0];
  EXPECT_EQ(a.m_id, 7);
  ExpectObject(a.m_actor, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ExpectObject(a.m_target, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ExpectObject(a.m_target2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(a.m_number1, 1);
  EXPECT_EQ(a.m_point, CPoint(100, 200));
  EXPECT_EQ(a.m_number2, 0);
  EXPECT_EQ(a.m_number3, 0);
  EXPECT_EQ(a.m_flags, 0);
  EXPECT_STREQ(a.m_source, "EXAMPLE");
}

TEST(ScriptReader, EveryFieldStringsObjectsAndTheEmptyCondition) {
  CScript s = ReadScript(Generated("fields"), "FIELDS");
  ASSERT_EQ(s.m_caConditionResponses.size(), 2u);
  const CScriptCondition& c = s.m_caConditionResponses[0]->m_condition;
  ASSERT_EQ(c.m_triggers.size(), 3u);
  EXPECT_EQ(c.m_triggers[0]->m_id, 0x4089);
  EXPECT_EQ(c.m_triggers[0]->m_param1, 2);
  const CScriptTrigger& v = *c.m_triggers[1];
  EXPECT_EQ(v.m_param2, -4);
  // 70000 does not fit in 16 bits, so this parameter must keep its full width, unlike the response
  // weight in the overflow test.
  EXPECT_EQ(v.m_param3, 70000);
  EXPECT_STREQ(v.m_string1, "GLOBAL");
  EXPECT_STREQ(v.m_string2, "Var");
  // The seventh value, 0x12, is the alignment byte, and 1 and 12 after it are the first two
  // identifiers. The name has a space in it, so it must be read up to its closing quote.
  ExpectObject(c.m_triggers[2]->m_object, {30, 1, 2, 203, 4, 1, 0x12, 1, 12, 0, 0, 0}, "Big Bad");
  const CScriptResponseSet& rs = s.m_caConditionResponses[0]->m_responseSet;
  ASSERT_EQ(rs.m_responses.size(), 2u);
  EXPECT_EQ(rs.m_totalWeight, 80);
  const CScriptResponse& r2 = *rs.m_responses[1];
  ASSERT_EQ(r2.m_actions.size(), 2u);
  const CScriptAction& a = *r2.m_actions[0];
  // Actor, target and target2 are each told apart by a different value, so reading them in the
  // wrong order fails here.
  EXPECT_STREQ(a.m_actor.m_name, "helper");
  EXPECT_EQ(a.m_target.m_EnemyAlly, 200);
  EXPECT_EQ(a.m_target2.m_Identifiers[0], 70);
  EXPECT_EQ(a.m_number1, -1);
  EXPECT_EQ(a.m_point, CPoint(5, -6));
  EXPECT_EQ(a.m_number2, 2);
  EXPECT_EQ(a.m_number3, 3);
  EXPECT_STREQ(a.m_string1, "one");
  EXPECT_STREQ(a.m_string2, "two");
  EXPECT_EQ(r2.m_actions[1]->m_id, 83);
  for (const CScriptBlock* b : s.m_caConditionResponses)
    for (const CScriptResponse* r : b->m_responseSet.m_responses)
      for (const CScriptAction* act : r->m_actions) EXPECT_STREQ(act->m_source, "FIELDS");
  // "CO" directly followed by "CO": no triggers.
  EXPECT_TRUE(s.m_caConditionResponses[1]->m_condition.m_triggers.empty());
}

TEST(ScriptReader, NumbersOutsideTheirFieldsKeepTheLowBits) {
  CScript s = ReadScript(Generated("overflow"));
  ASSERT_EQ(s.m_caConditionResponses.size(), 1u);
  const CScriptTrigger& t = *s.m_caConditionResponses[0]->m_condition.m_triggers[0];
  // 99999 - 65536 = 34463 is what remains in the 16-bit id.
  EXPECT_EQ(t.m_id, 99999 & 0xFFFF);
  // The low 32 bits of 2^40 are all zero, so this value shows that 32-bit fields are clamped; only
  // the narrower fields wrap.
  EXPECT_EQ(t.m_param1, INT32_MAX);  // 2^40 saturates
  EXPECT_EQ(t.m_object.m_EnemyAlly, 0);    // 256
  EXPECT_EQ(t.m_object.m_General, 255);    // -1
  const CScriptResponse& r = *s.m_caConditionResponses[0]->m_responseSet.m_responses[0];
  // 70000 - 65536 = 4464, which is still positive as a signed 16-bit weight.
  EXPECT_EQ(r.m_weight, int16_t(70000 & 0xFFFF));
  EXPECT_EQ(r.m_actions[0]->m_id, 0xFFFF);
  EXPECT_EQ(r.m_actions[0]->m_number1, INT32_MIN);
}

TEST(ScriptReader, ResponsesWithoutActionsAndTriggersWithoutStrings) {
  CScript s = ReadScript(Generated("nostrings"));
  ASSERT_EQ(s.m_caConditionResponses.size(), 1u);
  const CScriptResponseSet& rs = s.m_caConditionResponses[0]->m_responseSet;
  ASSERT_EQ(rs.m_responses.size(), 2u);
  EXPECT_EQ(rs.m_responses[0]->m_weight, 0);   // "100": the weight stands only before an action marker
  EXPECT_EQ(rs.m_responses[1]->m_weight, 50);  // "50": shorter than a marker, itself the weight text
  EXPECT_EQ(rs.m_totalWeight, 50);
  // Without its two strings the trigger takes the object's name as string 1
  // and reads its object from what is left.
  const CScriptTrigger& t = *s.m_caConditionResponses[0]->m_condition.m_triggers[0];
  EXPECT_EQ(t.m_id, 1);
  EXPECT_EQ(t.m_param3, 5);
  EXPECT_STREQ(t.m_string1, "N");
  EXPECT_EQ(t.m_object.m_EnemyAlly, 0);
}

TEST(ScriptReader, TextBetweenSectionsIsSkipped) {
  CScript s = ReadScript(Generated("gaps"));
  ASSERT_EQ(s.m_caConditionResponses.size(), 1u);  // the empty "CR" pair after it ends the run
  const CScriptBlock& b = *s.m_caConditionResponses[0];
  EXPECT_TRUE(b.m_condition.m_triggers.empty());
  ASSERT_EQ(b.m_responseSet.m_responses.size(), 1u);
  EXPECT_EQ(b.m_responseSet.m_responses[0]->m_weight, 5);
  ASSERT_EQ(b.m_responseSet.m_responses[0]->m_actions.size(), 1u);
  EXPECT_EQ(b.m_responseSet.m_responses[0]->m_actions[0]->m_id, 1);
}

TEST(ScriptReader, MissingMarkersGiveEmptyPartsAndEnd) {
  EXPECT_TRUE(ReadScript(Generated("nosc")).m_caConditionResponses.empty());
  EXPECT_TRUE(ReadScript(Generated("empty")).m_caConditionResponses.empty());
  // An unclosed script section is read as the rest of the text.
  EXPECT_EQ(ReadScript(Generated("unclosedsc")).m_caConditionResponses.size(), 2u);
  // An unclosed block is read once, as the last of its run.
  EXPECT_EQ(ReadScript(Generated("unclosedcr")).m_caConditionResponses.size(), 2u);
  // Nothing is expected of the result here; the two reads only have to return.
  ReadScript(Generated("markersonly"));
  ReadScript(Generated("unclosedac"));
}

// A damaged script text is named in one line saying which marker is wrong,
// and so is a resource without bytes; a whole text logs nothing.
TEST(ScriptReader, DamagedTextsAreNamedInOneLineEach) {
  struct Case {
    const char* fixture;
    const char* line;  // null: nothing is logged
  } cases[] = {
      {"example", nullptr},
      {"nosc", "Compiled script TESTSCR: no \"SC\" section"},
      {"empty", "Compiled script TESTSCR: no \"SC\" section"},
      {"unclosedsc", "Compiled script TESTSCR: a \"SC\" section has no closing marker"},
      {"unclosedcr", "Compiled script TESTSCR: a \"SC\" section has no closing marker"},  // the outer one first
      {"unclosedac", "Compiled script TESTSCR: a \"AC\" section has no closing marker"},
  };
  // SDL takes a plain function pointer, so the lambda below cannot capture, and the list must be
  // static for it to reach. Being static it also outlives a single case, hence the clear before
  // each read.
  static std::vector<std::string> lines;
  SDL_LogOutputFunction oldOutput = nullptr;
  void* oldData = nullptr;
  SDL_LogGetOutputFunction(&oldOutput, &oldData);
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char* m) { lines.push_back(m); }, nullptr);
  for (const Case& c : cases) {
    lines.clear();
    ReadScript(Generated(c.fixture));
    if (c.line) {
      // One line is required even where several sections are left open, as in unclosedcr.
      ASSERT_EQ(lines.size(), 1u) << c.fixture;
      EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.fixture << ": " << lines[0];
    } else {
      // lines[0] is evaluated only when the expectation fails, and then the list has at least one
      // entry.
      EXPECT_TRUE(lines.empty()) << c.fixture << ": " << lines[0];
    }
  }
  // A resource that is listed but has no bytes to read.
  lines.clear();
  // The entry must be found first; otherwise the read below would test an unknown name instead of
  // a resource without bytes.
  ASSERT_NE(dimmFindResource(CResRef("RDNODATA"), 1007, true), nullptr);
  CScript s;
  s.Read(CResRef("RDNODATA"), false);
  EXPECT_TRUE(s.m_caConditionResponses.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Compiled script RDNODATA: its resource cannot be read"), std::string::npos) << lines[0];
  SDL_LogSetOutputFunction(oldOutput, oldData);
}

// Every prefix of a valid script and every marker byte flipped: each read
// ends, and the sanitizers see every access.
TEST(ScriptReader, EveryCutAndEveryFlippedMarkerByteReadsCleanly) {
  const std::string good = Generated("fields");
  // The bound is inclusive, so the cuts run from the empty text to the whole one.
  for (size_t n = 0; n <= good.size(); ++n) ReadScript(good.substr(0, n));
  for (size_t i = 0; i < good.size(); ++i) {
    const char c = good[i];
    // Digits, spaces and lower-case letters stay as they are. Capitals inside quoted strings are
    // changed too, since the test goes by character and not by position.
    if (!(c >= 'A' && c <= 'Z') && c != '\n' && c != '"') continue;
    for (char to : {'X', '\n', '"', 'C'}) {
      // A fresh copy for each replacement keeps the damage to one byte at a time. Where the
      // replacement equals the original character, the valid text is simply read again.
      std::string bad = good;
      bad[i] = to;
      ReadScript(bad);
    }
  }
}

TEST(ScriptReader, ReadFindsTheAlternateTypeOnlyWhenAsked) {
  std::string example = Generated("example"), fields = Generated("fields");
  // Both types share one name but differ in block count, one against two, so the count alone tells
  // which was read.
  RegisterResource("RDALT", 1007, Bytes(example.begin(), example.end()));
  RegisterResource("RDALT", 1017, Bytes(fields.begin(), fields.end()));
  CScript s;
  s.Read(CResRef("RDALT"), false);
  EXPECT_EQ(s.m_caConditionResponses.size(), 1u);
  // The flag selects type 1017 although 1007 exists as well. The same object is read again, so a
  // count of 2 and not 3 also shows that the earlier block was replaced.
  s.Read(CResRef("RDALT"), true);
  EXPECT_EQ(s.m_caConditionResponses.size(), 2u);
  // An unknown name still empties the script: the two blocks from the read before must not remain.
  s.Read(CResRef("RDNONE"), true);
  EXPECT_TRUE(s.m_caConditionResponses.empty());
}

TEST(ScriptText, TakeBetweenAndTakeBefore) {
  struct Case {
    const char* text;
    const char* marker;
    const char* between;
    const char* after;
  } cases[] = {
      {"xAByyABzz", "AB", "yy", "zz"},    // twice: between, consumed through the second
      {"xAByy", "AB", "yy", "xAByy"},     // once: the rest, unchanged
      {"xyz", "AB", "", "xyz"},           // none
      {"A", "AB", "", "A"},               // shorter than the marker
      {"ABAB", "AB", "", ""},             // an empty section
  };
  for (const Case& c : cases) {
    // The helper shortens its argument in place, so each case works on its own CString and checks
    // what is left after the call.
    CString text = c.text;
    EXPECT_STREQ(TextTakeBetween(text, c.marker), c.between) << c.text;
    EXPECT_STREQ(text, c.after) << c.text;
  }
  CString t = "12AC\nrest";
  // With false the text stays whole; with true it is cut through the end of the marker, leaving
  // "rest".
  EXPECT_STREQ(TextTakeBefore(t, "AC\n", false), "12");
  EXPECT_STREQ(t, "12AC\nrest");
  EXPECT_STREQ(TextTakeBefore(t, "AC\n", true), "12");
  EXPECT_STREQ(t, "rest");
  // The marker has three characters. "50" has two, so it is returned whole, while "100" is as long
  // as the marker, does not contain it, and gives an empty result with the text unchanged. The
  // weights 50 and 0 in the test of responses without actions follow the same rule.
  CString shortText = "50";
  EXPECT_STREQ(TextTakeBefore(shortText, "AC\n", true), "50");
  CString none = "100";
  EXPECT_STREQ(TextTakeBefore(none, "AC\n", true), "");
  EXPECT_STREQ(none, "100");
}

}  // namespace
}  // namespace vortan::testing
