// A talk table that the fixture generator writes from "flags:sound:text" entries, opened in both slots and installed as the application's while it lives.
#pragma once

#include <string>
#include <vector>

#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

struct GeneratedTalk {
  explicit GeneratedTalk(const std::vector<std::string>& entries) : previous(ApplicationTalkTable()) {
    const std::string file = dir / "dialog.tlk";
    std::vector<std::string> args = {"tlk", file};
    for (const std::string& entry : entries) {
      args.push_back("--entry");
      args.push_back(entry);
    }
    ok = RunFixtureGen(args) == 0 && OpenTalkFile(talk, 0, file.c_str()) && OpenTalkFile(talk, 1, file.c_str());
    SetApplicationTalkTable(&talk);
  }
  ~GeneratedTalk() { SetApplicationTalkTable(previous); }
  GeneratedTalk(const GeneratedTalk&) = delete;
  GeneratedTalk& operator=(const GeneratedTalk&) = delete;

  TempDir dir;
  CTalkTable talk;
  CTalkTable* previous;
  bool ok = false;
};

}  // namespace vortan::testing
