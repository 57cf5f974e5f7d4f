// Rule-table fixtures for the tests: tables as in-memory resources, generated rule sets, a generated talk table.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/RulesText.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Registers a text as the resource of that name and type.
inline void AttachText(const std::string& name, int32_t type, const std::string& text) {
  CResource* r = dimmFindResource(CResRef(name.c_str()), type, true);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
}

// A 2DA text: the default line, the column line and the rows.
inline std::string Table2DA(const std::string& def, const std::string& columns, const std::string& rows = "") {
  return "2DA V1.0\n" + def + "\n" + columns + "\n" + rows;
}

inline void Attach2DA(const std::string& name, const std::string& def, const std::string& columns,
                      const std::string& rows = "") {
  AttachText(name, 1012, Table2DA(def, columns, rows));
}

// Registers every .2da and .ids file of a folder, named by its stem.
inline void AttachFolder(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    int32_t type = ext == ".2da" ? 1012 : ext == ".ids" ? 1008 : 0;
    if (!type) continue;
    auto bytes = ReadFile(entry.path());
    if (bytes) AttachText(entry.path().stem().string(), type, std::string(bytes->begin(), bytes->end()));
  }
}

// Each test starts and ends with an empty resource table and no talk table.
class RulesResources {
 public:
  // The start values are program-wide: a test that loads a start-area table
  // must not hand its values to the next test.
  RulesResources() {
    dimmShutdownResources();
    GetStartExperience() = StartExperience();
  }
  ~RulesResources() {
    SetRulesTalkTable(nullptr);
    dimmShutdownResources();
  }
};

// A talk table whose engine strings 0xF00000 + i map to strref i; its texts
// come from a generated TLK file of "Entry <i>" texts, with tokens expanded
// in the entries the caller adds ("<TOKEN>" texts at their index).
class TestTalkTable {
 public:
  // extra: texts appended after `generated` plain entries (flag 5 = text with tokens).
  explicit TestTalkTable(int generated, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"tlk", dir_ / "dialog.tlk", "--generated", std::to_string(generated)};
    for (const std::string& e : extra) {
      args.push_back("--entry");
      args.push_back("5::" + e);
    }
    ok_ = RunFixtureGen(args) == 0 && vortan::OpenTalkFile(table_, 0, (dir_ / "dialog.tlk").c_str());
    engine_.resize(CTalkTable::kEngineStringCount);
    for (size_t i = 0; i < engine_.size(); ++i) engine_[i] = uint32_t(i);
    table_.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine_.size()), engine_.data());
    SetRulesTalkTable(&table_);
  }
  // Points one engine string at another strref.
  void MapEngine(uint32_t engine, uint32_t strref) {
    engine_[engine - CTalkTable::kFirstEngineStrref] = strref;
    table_.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine_.size()), engine_.data());
  }
  ~TestTalkTable() { SetRulesTalkTable(nullptr); }
  bool ok() const { return ok_; }
  CTalkTable& table() { return table_; }

 private:
  TempDir dir_;
  CTalkTable table_;
  std::vector<uint32_t> engine_;
  bool ok_ = false;
};

}  // namespace vortan::testing
