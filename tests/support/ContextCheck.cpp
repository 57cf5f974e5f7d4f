// The process-context check: a GoogleTest listener that describes the context before and after every test (and every suite) and fails the one that changed it.
#include "support/ContextCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace vortan::testing {

namespace {

struct Probe {
  const char* name;
  ContextDescriber describe;
  ContextRule rule;
};

bool Strict() {
  const char* mode = std::getenv("VORTAN_CONTEXT_CHECK");
  return mode != nullptr && std::string(mode) == "strict";
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

ContextRule RuleOf(const std::string& name);

std::vector<Probe>& Probes() {
  static std::vector<Probe> probes;
  return probes;
}

using Snapshot = std::map<std::string, std::string>;

Snapshot Take() {
  Snapshot snapshot;
  for (const Probe& probe : Probes()) snapshot[probe.name] = probe.describe();
  return snapshot;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines that differ, "-" for what was there before and "+" for what is
// there after, in their own order.
std::string Difference(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  const std::multiset<std::string> inA(a.begin(), a.end()), inB(b.begin(), b.end());
  std::string out;
  for (const std::string& line : a)
    if (inB.count(line) == 0) out += "    - " + line + "\n";
  for (const std::string& line : b)
    if (inA.count(line) == 0) out += "    + " + line + "\n";
  return out;
}

// Fails the running test (or, between tests, the running suite) with every
// piece that differs.
void Compare(const Snapshot& before, const char* what) {
  const Snapshot after = Take();
  std::string report;
  for (const auto& [name, text] : after) {
    auto it = before.find(name);
    const std::string& old = it == before.end() ? std::string() : it->second;
    if (ContextChangeFails(RuleOf(name), old, text)) report += "  " + name + ":\n" + Difference(old, text);
  }
  if (!report.empty()) {
    ADD_FAILURE() << what << " left the process context changed; each test puts back what it changes:\n" << report;
  }
}

class ContextListener : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite&) override { suite_ = Take(); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { Compare(suite_, "The suite's set-up or tear-down"); }
  void OnTestStart(const ::testing::TestInfo&) override { test_ = Take(); }
  void OnTestEnd(const ::testing::TestInfo&) override { Compare(test_, "The test"); }

  Snapshot suite_;
  Snapshot test_;
};

// The working folder and the environment that the user-folder code reads.
std::string DescribeProcess() {
  std::string text;
  char buffer[4096];
  text += std::string("working folder: ") + (getcwd(buffer, sizeof buffer) != nullptr ? buffer : "(unknown)") + "\n";
  for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "CUCUMBER_TEST_ROOT"}) {
    const char* value = std::getenv(name);
    text += std::string(name) + ": " + (value != nullptr ? value : "(unset)") + "\n";
  }
  return text;
}

// Before main: the listener joins the default printer (its test-end events
// run before the printer's, so a failure it adds shows in the test's result).
const bool g_installed = [] {
  AddContextProbe("process", DescribeProcess);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ContextListener);
  return true;
}();

}  // namespace

namespace {
ContextRule RuleOf(const std::string& name) {
  for (const Probe& probe : Probes())
    if (name == probe.name) return probe.rule;
  return ContextRule::kEqual;
}
}  // namespace

bool ContextChangeFails(ContextRule rule, const std::string& before, const std::string& after) {
  if (before == after) return false;
  if (Strict()) return true;
  switch (rule) {
    case ContextRule::kEqual:
      return true;
    case ContextRule::kSameFirstLine:
      return FirstLine(before) == FirstLine(after);
    case ContextRule::kNoneStaysNone:
      return before.find("none") != std::string::npos;
    case ContextRule::kStrictOnly:
      return false;
  }
  return true;
}

void AddContextProbe(const char* name, ContextDescriber describe, ContextRule rule) {
  Probes().push_back({name, describe, rule});
}

std::string DescribeProcessContext() {
  std::string text;
  for (const auto& [name, lines] : Take()) text += name + ":\n" + lines;
  return text;
}

std::string PointerText(const void* pointer) {
  if (pointer == nullptr) return "null";
  char text[32];
  snprintf(text, sizeof text, "%p", pointer);
  return text;
}

}  // namespace vortan::testing
