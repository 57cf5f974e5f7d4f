// Damaged key files, BIF archives and zip archives are refused with a log line naming the file and the fault, and their resources behave as missing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceZip.h"
#include "ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using vortan::testing::Bytes;
using vortan::testing::LogCapture;
using vortan::testing::ReadFile;
using vortan::testing::ResourceTestEnv;
using vortan::testing::RunFixtureGen;
using vortan::testing::WriteFile;

namespace {

// Stores v with its lowest byte first, so PutU32(bif, 8, 0x10000000) puts 00 00 00 10 at offsets 8
// to 11. The buffer is not grown, so all four bytes must already lie inside it.
void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Each case gets its own environment and fixture, so the damage of one case cannot reach the next.
// The damaged bytes are written back before the key is loaded.
TEST(ResourceRefusal, DamagedKeyAndBifAreLoggedByNameAndReadAsMissing) {
  struct Case {
    const char* what;
    void (*damage)(Bytes& key, Bytes& bif);
    std::vector<std::string> logged;  // texts of one log line
    bool keyRegisters;                // the key's entries are still registered
  };
  const Case cases[] = {
      {"key cut inside its header", [](Bytes& key, Bytes&) { key.resize(10); }, {"kestra.key", "truncated"}, false},
      {"key of another format", [](Bytes& key, Bytes&) { key[4] = 'X'; }, {"kestra.key", "not a key file"}, false},
      {"key whose resource table runs past its end", [](Bytes& key, Bytes&) { PutU32(key, 12, 0x7FFFFFFF); },
       {"kestra.key", "resource table"}, false},
      {"BIF whose file count runs past its end", [](Bytes&, Bytes& bif) { PutU32(bif, 8, 0x10000000); },
       {"a.bif", "run past the end"}, true},
      {"BIF whose table offset runs past its end", [](Bytes&, Bytes& bif) { PutU32(bif, 16, 0xFFFFFFF0); },
       {"a.bif", "run past the end"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceTestEnv env;
    ASSERT_EQ(RunFixtureGen({"keybif", env.dir.str(), "--bif", "data/a.bif", "--file", "0:ONE:1000:first"}), 0);
    Bytes key = *ReadFile(env / "kestra.key");
    Bytes bif = *ReadFile(env / "data/a.bif");
    c.damage(key, bif);
    WriteFile(env / "kestra.key", key);
    WriteFile(env / "data/a.bif", bif);

    // The capture spans both the key load and the data load, so the check at the end holds
    // whichever of the two writes the line.
    LogCapture log;
    dimmLoadKeyFile("install:/kestra.key");
    CResource* one = dimmFindResource(CResRef("ONE"), 1000, false);
    // A refused key registers nothing, so a lookup that may not create answers null. A damaged BIF
    // leaves the key's entry in place, and the fault shows only as null data.
    EXPECT_EQ(one != nullptr, c.keyRegisters);
    if (one) {
      EXPECT_EQ(dimmLoadResourceData(one), nullptr);
    }
    EXPECT_TRUE(log.HasLineWith(c.logged)) << log.All();
  }
}

TEST(ResourceRefusal, ZipEntryWithADamagedLocalHeaderIsSkippedByName) {
  ResourceTestEnv env;
  std::string path = env / "bad.zip";
  ASSERT_EQ(RunFixtureGen({"zip", path, "override/a.tot=aaaa", "override/b.tot=bbbb"}), 0);
  Bytes zip = *ReadFile(path);
  ASSERT_GT(zip.size(), 4u);
  // Flipping all bits turns the 'K' of "PK" from 0x4B into 0xB4. The name in the central directory
  // stays readable, so the log can still name the entry.
  zip[1] ^= 0xFF;  // the first entry's local header signature
  WriteFile(path, zip);

  LogCapture log;
  dimmMountArchive(path.c_str(), "bad.zip", true);
  dimmSortArchiveEntries();
  EXPECT_EQ(dimmFindArchiveEntry("override/a.tot"), nullptr);
  // One bad local header costs only its own entry; the rest of the archive stays usable.
  EXPECT_NE(dimmFindArchiveEntry("override/b.tot"), nullptr);
  EXPECT_TRUE(log.HasLineWith({"bad.zip", "override/a.tot", "local header"})) << log.All();
}

}  // namespace
