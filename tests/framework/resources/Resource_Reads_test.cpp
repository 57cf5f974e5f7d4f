// Resident bytes are the resource's own: a parser may write them in place, small reads and large mapped views alike, and the archive on disk never changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/MappedFile.h"
#include "ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using vortan::testing::ReadFile;
using vortan::testing::ResourceTestEnv;
using vortan::testing::RunFixtureGen;
using vortan::testing::WriteFile;

namespace {

// A parser that decodes in place, as some formats do: it overwrites every
// byte it was given and remembers what it saw first.
class InPlaceParser : public CResource {
 public:
  bool Parse(uint8_t* data) override {
    first.assign(data, data + m_size * m_count);
    std::memset(data, 0xA5, size_t(m_size) * m_count);
    ++parses;
    return true;
  }
  std::vector<uint8_t> first;
  int parses = 0;
};

}  // namespace

TEST(ResourceReads, ParsersWritingInPlaceLeaveTheArchiveUnchanged) {
  ResourceTestEnv env;
  // A small file (read into a block) and a 2.5 MB tile set (a mapped view).
  ASSERT_EQ(RunFixtureGen({"keybif", env.dir.str(), "--bif", "data/a.bif", "--file", "0:SMALL:1000:original bytes",
                           "--tileset", "0:LARGE:5000:512"}),
            0);
  dimmLoadKeyFile("install:/kestra.key");
  auto before = ReadFile(env / "data/a.bif");
  ASSERT_TRUE(before);
  for (const char* name : {"SMALL", "LARGE"}) {
    SCOPED_TRACE(name);
    CResource* registered = dimmFindResource(CResRef(name), name[0] == 'S' ? 1000 : 1003, false);
    ASSERT_NE(registered, nullptr);
    InPlaceParser r;
    r.m_name = registered->m_name;
    r.m_type = registered->m_type;
    r.m_locator = registered->m_locator;
    uint8_t* d = r.GetData();
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(r.first.empty());
    EXPECT_EQ(d[0], 0xA5);
    const std::vector<uint8_t> seen = r.first;
    if (name[0] == 'S') {
      EXPECT_EQ(std::string(seen.begin(), seen.end()), "original bytes");
    }

    // After an unload the next demand reads the file's bytes again.
    dimmUnloadResource(&r);
    EXPECT_EQ(r.m_data, nullptr);
    ASSERT_NE(r.GetData(), nullptr);
    EXPECT_EQ(r.parses, 2);
    EXPECT_EQ(r.first, seen);
    dimmUnloadResource(&r);
    auto after = ReadFile(env / "data/a.bif");
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after == *before) << "the archive on disk changed";
  }
}

TEST(ResourceReads, ARangeTheFileNoLongerHoldsFailsInsteadOfFaulting) {
  ResourceTestEnv env;
  ASSERT_TRUE(WriteFile(env / "shrinks.bin", std::string(8192, 'x')));
  CResFileHandle file;
  ASSERT_TRUE(dimmOpenMappedFile((env / "shrinks.bin").c_str(), file));
  ASSERT_EQ(truncate((env / "shrinks.bin").c_str(), 100), 0);
  CResView v;
  // The record still believes in 8192 bytes; the read must not hand out a
  // block of which most was never filled.
  EXPECT_FALSE(dimmMapView(file, 0, 4096, v));
  EXPECT_EQ(v.base, nullptr);
  ASSERT_TRUE(dimmMapView(file, 0, 100, v));
  EXPECT_EQ(v.Data()[99], 'x');
  dimmUnmapView(v);
  dimmCloseFile(file);
}
