// Helpers of the framework tests: a fresh process context per test; the log capture comes with them.
#pragma once

#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/Startup.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace vortan::testing {

// A test with its own HOME, a fresh Lua state with the built-in chunks and
// the default application name; the state is closed afterwards.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
  }
  void TearDown() override { ResetProcessContext(); }

  // Runs Lua text; fails the test on a Lua error.
  void Run(const std::string& code);
  // The text result of a Lua expression (tostring), for checks.
  std::string Eval(const std::string& expression);
  // The user folder of this test's HOME for the current application name.
  std::string UserFolder() const { return home.str() + "/Documents/" + ApplicationName(); }

  ScopedHome home;
};

// A ProcessTest inside an installation folder of its own (the install root
// is the current folder while the test runs).
class InstallTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    oldCwd_ = buffer;
    ASSERT_EQ(chdir(install.str().c_str()), 0);
    ComputeRoots();
  }
  void TearDown() override {
    (void)!chdir(oldCwd_.c_str());
    ProcessTest::TearDown();
  }
  TempDir install;

 private:
  std::string oldCwd_;
};

}  // namespace vortan::testing
