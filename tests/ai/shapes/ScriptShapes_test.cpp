// Every signature shape, well formed and with each argument left empty, compiled and written against the fixture generator's model.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ScriptCompiler.h"
#include "ai/ScriptDescribe.h"
#include "ai/ScriptedObject.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Compiles the text of each fixture row and compares the result, the error text and the written
// source with what the model expects. Rows and the blocks of the expected script are paired by
// position, so both files must keep the same order and length. The ID lists are registered once
// before any row is compiled. Compiled objects are compared through their descriptions, which
// makes a mismatch readable.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone backslash at the end of the text has nothing to escape and is copied as it is.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      // Characters other than n and t stand for themselves, so a doubled backslash becomes one.
      out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Kind T marks a trigger and other kinds are compiled as actions. An empty written text means the
// row has no writer check.
struct Row {
  std::string kind, line, errors, written;
};

class ShapesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const TempDir& dir = GeneratedFixtureDir("baf");
    static std::vector<Bytes> lists;  // resident for the whole binary
    // Room for more than the ten lists keeps the vector from growing in the loop, which would move
    // buffers already given to the registry.
    lists.reserve(16);
    for (const char* name : {"TRIGGER", "ACTION", "OBJECT", "EA", "GENERAL", "RACE", "CLASS", "SPECIFIC", "GENDER",
                             "ALIGN"}) {
      lists.push_back(GeneratedFixture("baf", std::string(name) + ".ids"));
      RegisterResource(name, 1008, lists.back());
    }
    (void)dir;
  }
  static std::vector<Row> Rows() {
    Bytes b = GeneratedFixture("baf", "rows.txt");
    std::istringstream in(std::string(b.begin(), b.end()));
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      size_t start = 0;
      for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        f.push_back(line.substr(start, bar - start));
      // The last field has no bar after it and is added even when empty, so a row ending in two
      // bars still has four fields.
      f.push_back(line.substr(start));
      if (f.size() != 4) {
        ADD_FAILURE() << "row: " << line;
        continue;
      }
      // Unescaping follows the split, so line breaks in the expected texts cannot break up a row.
      rows.push_back({f[0], f[1], Unescape(f[2]), Unescape(f[3])});
    }
    return rows;
  }
};

// The writer notes each trigger's answer for the object it writes for; the
// model writes every note as false, so the object holds no status at all.
class NoStatusObject : public CScriptedObject {
 public:
  NoStatusObject() : CScriptedObject(CAreaObject::kTypeCreature) {}
  int32_t EvaluateStatusTrigger(const CScriptTrigger&) override { return 0; }
};

TEST_F(ShapesTest, CompiledAsTheModelSaysAndWrittenBack) {
  const std::vector<Row> rows = Rows();
  Bytes expectedText = GeneratedFixture("baf", "expected.bcs");
  CScript expected{CResRef("EXPECTED")};
  expected.ReadText(std::string_view(reinterpret_cast<const char*>(expectedText.data()), expectedText.size()), "");
  // The loop below indexes both lists with one counter, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(expected.m_caConditionResponses.size(), rows.size());
  // A lower bound keeps an empty or cut fixture from passing without checking anything.
  ASSERT_GT(rows.size(), 250u);

  CScriptCompiler compiler;
  NoStatusObject object;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const CScriptBlock& want = *expected.m_caConditionResponses[i];
    if (r.kind == "T") {
      compiler.CompileTriggerText(r.line);
      ASSERT_NE(compiler.m_pCondition, nullptr);
      const auto& got = compiler.m_pCondition->m_triggers;
      ASSERT_EQ(got.size(), want.m_condition.m_triggers.size()) << r.line;
      // A trigger line may compile to nothing if the model's block is empty too, and then there is
      // no first trigger to describe.
      if (!got.empty()) {
        EXPECT_EQ(Describe(*got[0]), Describe(*want.m_condition.m_triggers[0])) << r.line;
      }
    } else {
      compiler.CompileActionText(r.line);
      ASSERT_NE(compiler.m_pResponse, nullptr);
      ASSERT_EQ(compiler.m_pResponse->m_actions.size(), 1u) << r.line;
      EXPECT_EQ(Describe(*compiler.m_pResponse->m_actions[0]),
                Describe(*want.m_responseSet.m_responses[0]->m_actions[0]))
          << r.line;
    }
    // One compiler serves all rows, so this also shows that errors from an earlier row do not
    // carry over.
    EXPECT_EQ(compiler.m_sErrors.GetString(), r.errors) << r.line;
    if (!r.written.empty()) {
      CScript one;
      // The writer gets the model's block and not the one just compiled, so a compiler error
      // cannot hide or cause a writer error.
      one.AddBlock(want.m_condition, want.m_responseSet);
      CScriptCompiler writer;
      writer.WriteScriptText(one, object);
      EXPECT_EQ(writer.m_sSourceText.GetString(), r.written) << r.line;
    }
  }
}

}  // namespace
}  // namespace vortan::testing
