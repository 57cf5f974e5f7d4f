// Fixtures of the item, spell and treasure tests: generated files as resources, a "#n" talk table, a world clock and a rules object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/records/ItemSeams.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/ItemWorldSeam.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesText.h"
#include "rules/tables/TestWorldClock.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Runs the generator's item, spell or store command and answers the bytes.
inline Bytes GenerateRecord(const std::string& command, const std::string& spec,
                            const std::vector<std::string>& extra = {}) {
  TempDir dir;
  std::string out = dir / ("record." + command);
  std::vector<std::string> args = {command, out, "--json", spec};
  args.insert(args.end(), extra.begin(), extra.end());
  if (RunFixtureGen(args) != 0) return {};
  auto bytes = ReadFile(out);
  return bytes ? *bytes : Bytes();
}

// Registers bytes (copied) as the resource of that name and type.
inline CResource* AttachBytes(const std::string& name, int32_t type, const Bytes& bytes, bool saveSlot = false) {
  CResource* r = dimmFindResource(CResRef(name.c_str()), type, true);
  dimmAttachData(r, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), saveSlot, true);
  return r;
}
inline CResource* AttachItem(const std::string& name, const std::string& spec) {
  return AttachBytes(name, 1005, GenerateRecord("itm", spec));
}
inline CResource* AttachSpell(const std::string& name, const std::string& spec) {
  return AttachBytes(name, 1006, GenerateRecord("spl", spec));
}
inline void AttachTable(const std::string& name, const std::string& text) {
  CResource* r = dimmFindResource(CResRef(name.c_str()), 1012, true);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
}

// A talk table whose strref n reads "#n"; engine string 0xF00000 + i is
// strref i, so 0xF004CA reads "#1226". Built once per test program.
class HashTalkTable {
 public:
  HashTalkTable() {
    static TempDir dir;
    static bool made = false;
    std::string path = dir / "hash.tlk";
    if (!made) {
      std::vector<std::string> args = {"tlk", path};
      for (int i = 0; i <= CTalkTable::kEngineStringCount; ++i) {
        args.push_back("--entry");
        args.push_back("1::#" + std::to_string(i));
      }
      made = RunFixtureGen(args) == 0;
    }
    ok_ = made && vortan::OpenTalkFile(table_, 0, path.c_str());
    engine_.resize(CTalkTable::kEngineStringCount);
    for (size_t i = 0; i < engine_.size(); ++i) engine_[i] = uint32_t(i);
    table_.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine_.size()), engine_.data());
    SetRulesTalkTable(&table_);
  }
  ~HashTalkTable() { SetRulesTalkTable(nullptr); }
  bool ok() const { return ok_; }

 private:
  CTalkTable table_;
  std::vector<uint32_t> engine_;
  bool ok_ = false;
};

// "#n" of an engine string, as the hash talk table reads it.
inline std::string H(uint32_t strref) {
  return "#" + std::to_string(strref >= CTalkTable::kFirstEngineStrref ? strref - CTalkTable::kFirstEngineStrref
                                                                        : strref);
}

// Every test starts and ends with an empty resource table, its own world
// clock (game time 0) and the null creature services.
class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() { dimmShutdownResources(); }
  ~RecordsTest() override {
    SetItemCreatureServices(nullptr);
    rules_.reset();
    dimmShutdownResources();
  }
  // Builds the rules object after the tables the test attached.
  CGameRules& Rules() {
    rules_.reset();
    rules_ = std::make_unique<CGameRules>();
    return *rules_;
  }

  // Game time 0, stopped, unless the test sets it.
  TestWorldClock clock_;
  std::unique_ptr<CGameRules> rules_;
};

}  // namespace vortan::testing
