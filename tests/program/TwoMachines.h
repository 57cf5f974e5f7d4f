// Two programs of the demo installation in one network namespace of their own, a host and a client, each with its own scene, install and home.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {

// Machine 0 hosts, machine 1 joins; `scene` writes each one's automation
// script from its role ("host", "client"). Both programs are killed when it
// goes.
struct TwoMachines {
  TempDir install[2], home[2];
  NetProcesses net;
  ProgramRun* run[2] = {nullptr, nullptr};
  // With `withSound`, OpenAL Soft writes machine i's output to wave[i].
  TempDir sound[2];
  std::string wave[2];

  // With `screens`, machine i shows its window on screens[i]; `options`
  // ("Section/Key/Value") go into both machines' options. The host must
  // have opened its session before the client starts.
  void Start(const std::function<std::string(const std::string& role)>& scene, bool withSound = false,
             const XServer* screens = nullptr, const std::vector<std::string>& options = {}) {
    ASSERT_TRUE(net.Open(240000));
    for (int i = 0; i < 2; ++i) {
      const std::string role = i == 0 ? "host" : "client";
      ASSERT_EQ(RunFixtureGen({"demo", install[i].str()}), 0);
      std::vector<std::string> words = {"install", install[i].str(), "--no-engine", "--user-folder",
                                        home[i].str() + "/Documents/Vortan", "--option", "Program Options/Cucumber/1",
                                        "--cucumber", scene(role)};
      for (const std::string& o : options) words.insert(words.end(), {"--option", o});
      ASSERT_EQ(RunFixtureGen(words), 0);
      ProgramRunOptions o;
      o.installFolder = install[i].str();
      o.home = home[i].str();
      o.env.push_back({"CUCUMBER_TEST_ROOT", install[i].str()});
      if (screens != nullptr) o.env.push_back({"DISPLAY", screens[i].display()});
      if (withSound) {
        wave[i] = sound[i].str() + "/out.wav";
        const std::string conf = sound[i].str() + "/alsoft.conf";
        ASSERT_TRUE(WriteFile(conf, "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                        wave[i] + "\n"));
        o.env.push_back({"ALSOFT_DRIVERS", "wave"});
        o.env.push_back({"ALSOFT_CONF", conf});
      }
      run[i] = net.StartWith(o);
      ASSERT_NE(run[i], nullptr);
      if (i == 0) {
        ASSERT_TRUE(run[0]->WaitForLog("Test session: host, player 1", 120000)) << run[0]->log();
      }
    }
  }
  ProgramRun& host() { return *run[0]; }
  ProgramRun& client() { return *run[1]; }
  std::string Logs() { return host().log() + "\n--- client\n" + client().log(); }
  ~TwoMachines() {
    for (ProgramRun* r : run)
      if (r != nullptr) r->Signal(SIGKILL);
  }
};


// The demo's two-machine scene `scene` as run.sh plays it: one demo
// installation, the scene's own program (machine 0, the host) and its
// peer's, each with a Documents folder of its own and, with `screens`, its
// window on screens[i]. Each has started once it logs "SCENE scene: ROLE
// started"; the programs are killed when the pair goes.
struct DemoScenePair {
  TempDir demo, documents[2];
  NetProcesses net;
  ProgramRun* run[2] = {nullptr, nullptr};

  void Start(const std::string& scene, const XServer* screens = nullptr) {
    ASSERT_EQ(RunFixtureGen({"demo", demo.str()}), 0);
    ASSERT_TRUE(net.Open(240000));
    for (int i = 0; i < 2; ++i) {
      ProgramRunOptions o;
      o.installFolder = demo.str();
      o.home = documents[i].str();
      o.env.push_back({"XDG_DOCUMENTS_DIR", documents[i].str()});
      o.env.push_back({"CUCUMBER_TEST_ROOT", demo.str() + "/scenes/" + scene + (i == 0 ? "" : "/peer")});
      if (screens != nullptr) o.env.push_back({"DISPLAY", screens[i].display()});
      o.args = {"--set", "Program Options", "Cucumber", "1"};
      run[i] = net.StartWith(o);
      ASSERT_NE(run[i], nullptr);
      ASSERT_TRUE(run[i]->WaitForLog(scene + " scene: " + (i == 0 ? "host" : "client") + " started", 120000))
          << run[i]->log();
    }
  }
};

}  // namespace vortan::testing
