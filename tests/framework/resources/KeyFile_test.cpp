// The resource table, the key file, appended keys and BIF reads, over generated key and BIF fixtures.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/AddOnCatalogueSeam.h"
#include "framework/core/Containers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceTypes.h"
#include "ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using vortan::testing::Bytes;
using vortan::testing::BytesOf;
using vortan::testing::ReadFile;
using vortan::testing::ResourceTestEnv;
using vortan::testing::RunFixtureGen;
using vortan::testing::WriteFile;

namespace {

void Gen(const ResourceTestEnv& env, std::vector<std::string> args) {
  args.insert(args.begin(), {"keybif", env.dir.str()});
  ASSERT_EQ(RunFixtureGen(args), 0);
}

// A key written here, field by field, for header cases the generator has no
// reason to make.
Bytes Key(uint32_t bifs, uint32_t resources, const std::string& sig = "KEY V1  ") {
  Bytes k(sig.begin(), sig.end());
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) k.push_back(uint8_t(v >> (8 * i)));
  };
  u32(bifs);
  u32(resources);
  u32(24);
  u32(24 + bifs * 12);
  for (uint32_t i = 0; i < bifs; ++i) {
    u32(0);
    u32(24 + bifs * 12 + resources * 14);
    k.insert(k.end(), {2, 0, 1, 0});
  }
  for (uint32_t i = 0; i < resources; ++i) {
    std::string name = "RES" + std::to_string(i);
    name.resize(8, '\0');
    k.insert(k.end(), name.begin(), name.end());
    k.insert(k.end(), {0xE8, 0x03, 0, 0, 0, 0});
  }
  k.insert(k.end(), {'x', 0});
  return k;
}

class Catalogue : public vortan::AddOnCatalogueSeam {
 public:
  std::vector<std::string> names;
  int32_t GetCount() const override { return int32_t(names.size()); }
  const char* GetName(int32_t i) const override {
    return (i >= 1 && i <= GetCount()) ? names[size_t(i - 1)].c_str() : nullptr;
  }
};

}  // namespace

TEST(KeyFile, ReadsFilesAndTileSetsFromMixedCaseArchives) {
  ResourceTestEnv env;
  // The key names its archives with '\' and mixed case; on disk they are
  // lower case.
  Gen(env, {"--bif", "Data\\Spells.BIF", "--bif", "data\\Areas.bif", "--file", "0:SpWi101:1006:magic missile",
            "--file", "1:AR0100:1010:AREAV1.0", "--tileset", "1:AR0100:4:64", "--file", "0:EMPTY:1006:", "--lower"});
  dimmLoadKeyFile("install:/kestra.key");
  ASSERT_EQ(dimmGetBifCount(), 2);

  // Names from the key keep their case but are found ignoring it.
  CResource* spell = dimmFindResource(CResRef("SPWI101"), 1006, false);
  ASSERT_NE(spell, nullptr);
  EXPECT_STREQ(spell->m_name, "SpWi101");
  EXPECT_EQ(spell->GetLocator(), 0u);
  uint8_t* d = nullptr;
  uint32_t size = 0, count = 0;
  CResView view;
  d = dimmReadBifResource(spell->GetLocator(), size, count, view);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d), size), "magic missile");
  EXPECT_EQ(count, 1u);
  dimmUnmapView(view);

  CResource* tiles = dimmFindResource(CResRef("AR0100"), 1003, false);
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(LocatorBif(tiles->GetLocator()), 1u);
  EXPECT_EQ(LocatorTileSet(tiles->GetLocator()), 1u);
  d = dimmReadBifResource(tiles->GetLocator(), size, count, view);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(count, 4u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(d[k * 64 + 63], k) << "tile " << k;
  dimmUnmapView(view);

  // An empty entry is resident with no bytes, not the rest of the archive.
  CResource* empty = dimmFindResource(CResRef("EMPTY"), 1006, false);
  ASSERT_NE(empty, nullptr);
  d = dimmReadBifResource(empty->GetLocator(), size, count, view);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(size, 0u);
  dimmUnmapView(view);
  EXPECT_EQ(dimmGetFailedBifAddOn(), 0);
}

TEST(KeyFile, ViewsAreCopyOnWrite) {
  ResourceTestEnv env;
  Gen(env, {"--bif", "data/a.bif", "--file", "0:ONE:1000:original"});
  dimmLoadKeyFile("install:/kestra.key");
  uint32_t size = 0, count = 0;
  CResView view;
  uint8_t* d = dimmReadBifResource(0, size, count, view);
  ASSERT_NE(d, nullptr);
  std::memcpy(d, "CHANGED!", 8);
  dimmUnmapView(view);
  auto bif = ReadFile(env / "data/a.bif");
  ASSERT_TRUE(bif);
  EXPECT_NE(std::string(bif->begin(), bif->end()).find("original"), std::string::npos);
}

TEST(KeyFile, LocatorChoosesTileSetOverFileIndex) {
  ResourceTestEnv env;
  std::vector<std::string> args;
  for (int b = 0; b < 4; ++b) args.insert(args.end(), {"--bif", "data/b" + std::to_string(b) + ".bif"});
  for (int f = 0; f < 6; ++f) args.insert(args.end(), {"--file", "3:F" + std::to_string(f) + ":1000:file " + std::to_string(f)});
  args.insert(args.end(), {"--tileset", "3:TS:2:8"});
  // BIF 3, tile set 1, file 5; and BIF 3, file 5.
  args.insert(args.end(), {"--entry", "BOTH:1003:" + std::to_string((3u << 20) | (1u << 14) | 5u)});
  Gen(env, args);
  dimmLoadKeyFile("install:/kestra.key");
  uint32_t size = 0, count = 0;
  CResView view;
  uint8_t* d = dimmReadBifResource((3u << 20) | (1u << 14) | 5u, size, count, view);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(count, 2u);
  d = dimmReadBifResource((3u << 20) | 5u, size, count, view);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d), size), "file 5");
  // Indices outside the archive's tables read nothing.
  EXPECT_EQ(dimmReadBifResource((3u << 20) | 6u, size, count, view), nullptr);
  EXPECT_EQ(dimmReadBifResource((3u << 20) | (2u << 14), size, count, view), nullptr);
  EXPECT_EQ(dimmReadBifResource(4u << 20, size, count, view), nullptr);
  dimmUnmapView(view);
}

TEST(KeyFile, HeaderAcceptance) {
  struct Case {
    const char* what;
    Bytes key;
    int32_t registered;  // -1: refused
    int32_t bifs = -1;   // archives registered; -1: not checked
  };
  Bytes truncatedTables = Key(1, 3);
  truncatedTables.resize(40);
  const Case cases[] = {
      {"no archives, no resources", Key(0, 0), -1},
      {"no archives, some resources", Key(0, 2), 2},
      {"one archive, no resources", Key(1, 0), 0, 1},
      {"wrong signature", Key(1, 1, "KEZ V1  "), -1},
      {"wrong version", Key(1, 1, "KEY V2  "), -1},
      {"tables past the end", truncatedTables, -1},
      // A locator's 12 archive bits address 4096 archives, no more.
      {"as many archives as a locator addresses", Key(4096, 0), 0, 4096},
      {"one archive more than a locator addresses", Key(4097, 0), -1},
  };
  // The installation's key and a mounted archive's key pass the same test.
  for (bool appended : {false, true}) {
    for (const Case& c : cases) {
      ResourceTestEnv env;
      if (appended) {
        EXPECT_EQ(dimmAppendKeyFile(c.key.data(), uint32_t(c.key.size())), c.registered >= 0) << c.what;
      } else {
        ASSERT_TRUE(WriteFile(env / "kestra.key", c.key));
        dimmLoadKeyFile("install:/kestra.key");
      }
      if (c.registered < 0) {
        EXPECT_EQ(dimmGetBifCount(), 0) << c.what << (appended ? " (appended)" : "");
        EXPECT_EQ(dimmGetResourceCount(), 0) << c.what << (appended ? " (appended)" : "");
      } else {
        EXPECT_EQ(dimmGetResourceCount(), c.registered) << c.what << (appended ? " (appended)" : "");
        if (c.bifs >= 0) {
          EXPECT_EQ(dimmGetBifCount(), c.bifs) << c.what << (appended ? " (appended)" : "");
        }
      }
    }
  }
  // Appended archives count after those registered before them.
  ResourceTestEnv env;
  ASSERT_TRUE(WriteFile(env / "kestra.key", Key(4095, 0)));
  dimmLoadKeyFile("install:/kestra.key");
  Bytes one = Key(1, 0);
  EXPECT_TRUE(dimmAppendKeyFile(one.data(), uint32_t(one.size())));
  EXPECT_FALSE(dimmAppendKeyFile(one.data(), uint32_t(one.size())));
  EXPECT_EQ(dimmGetBifCount(), 4096);
}

TEST(KeyFile, MissingKeyRegistersNothing) {
  ResourceTestEnv env;
  dimmLoadKeyFile("install:/kestra.key");
  EXPECT_EQ(dimmGetResourceCount(), 0);
  EXPECT_EQ(dimmFindResource(CResRef("ANY"), 1000, false), nullptr);
  EXPECT_EQ(dimmGetResourceLocator("ANY", 1000), -1);
}

TEST(KeyFile, TableOrderAndLookups) {
  ResourceTestEnv env;
  Gen(env, {"--bif", "data/a.bif", "--file", "0:ZEBRA:1:z", "--file", "0:apple:4:a", "--file", "0:MIDDLE12:4:m"});
  dimmLoadKeyFile("install:/kestra.key");
  ASSERT_EQ(dimmGetResourceCount(), 3);
  // Types first, then names ignoring case.
  EXPECT_STREQ(dimmGetResourceAt(0)->m_name, "ZEBRA");
  EXPECT_STREQ(dimmGetResourceAt(1)->m_name, "apple");
  EXPECT_STREQ(dimmGetResourceAt(2)->m_name, "MIDDLE12");

  EXPECT_TRUE(dimmHasResource("Apple", 4));
  EXPECT_TRUE(dimmHasResource("middle1234", 4)) << "cut to 8 characters";
  EXPECT_FALSE(dimmHasResource("apple", 1));
  EXPECT_EQ(dimmGetResourceLocator("middle12", 4), 2);
  EXPECT_FALSE(dimmHasResource("middle", 4));

  // Creating inserts at the sorted place, so a later look-up finds it.
  EXPECT_EQ(dimmFindResource(CResRef("ANEW"), 1, false), nullptr);
  CResource* made = dimmFindResource(CResRef("anew"), 1, true);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->m_name, "ANEW");
  EXPECT_EQ(made->m_folderIndex, -1);
  EXPECT_EQ(made->m_archiveEntry, -1);
  EXPECT_EQ(dimmFindResource(CResRef("ANEW"), 1, false), made);
  EXPECT_EQ(dimmGetResourceAt(0), made);
  EXPECT_EQ(dimmFindResource(CResRef("ANEW"), 1, true), made);
  EXPECT_EQ(dimmGetResourceCount(), 4);

  int sounds = 0;
  dimmForEachResource(4, [&](CResource* r) {
    EXPECT_EQ(r->m_type, 4);
    ++sounds;
  });
  EXPECT_EQ(sounds, 2);

  std::unique_ptr<CStringList> all(dimmListResources(4, nullptr));
  ASSERT_EQ(all->GetCount(), 2);
  EXPECT_STREQ(all->GetHead(), "apple");
  std::unique_ptr<CStringList> some(dimmListResources(4, [](const char* n) { return n[0] == 'M'; }));
  ASSERT_EQ(some->GetCount(), 1);
  EXPECT_STREQ(some->GetHead(), "MIDDLE12");
}

TEST(KeyFile, AppendedKeyRedirectsAndOffsetsItsArchives) {
  ResourceTestEnv env;
  Gen(env, {"--bif", "data/a.bif", "--bif", "data/b.bif", "--file", "0:SHARED:1000:base", "--file", "1:ONLY:1000:b"});
  dimmLoadKeyFile("install:/kestra.key");
  CResource* shared = dimmFindResource(CResRef("SHARED"), 1000, false);
  ASSERT_NE(shared, nullptr);

  Gen(env, {"--key", "mod/mod.key", "--bif", "data/m.bif", "--file", "0:shared:1000:mod", "--file", "0:NEWONE:1005:n",
            "--file", "0:NEWONE:1005:second"});
  auto mod = ReadFile(env / "mod/mod.key");
  ASSERT_TRUE(mod);
  EXPECT_FALSE(dimmAppendKeyFile(nullptr, 10));
  ASSERT_TRUE(dimmAppendKeyFile(mod->data(), uint32_t(mod->size())));
  EXPECT_EQ(dimmGetBifCount(), 3);
  // The same object now reads from the appended archive, whose index is
  // offset by the two archives registered before.
  EXPECT_EQ(dimmFindResource(CResRef("SHARED"), 1000, false), shared);
  EXPECT_EQ(LocatorBif(shared->GetLocator()), 2u);
  // A pair listed twice in one appended key is one object, the last entry's.
  int news = 0;
  dimmForEachResource(1005, [&](CResource* r) {
    ++news;
    EXPECT_STREQ(r->m_name, "NEWONE");
    EXPECT_EQ(LocatorFile(r->GetLocator()), 2u);
  });
  EXPECT_EQ(news, 1);
  EXPECT_EQ(dimmGetResourceCount(), 3);
  Bytes bad = BytesOf("KEY V1  ");
  EXPECT_FALSE(dimmAppendKeyFile(bad.data(), uint32_t(bad.size())));
}

TEST(KeyFile, EntriesBeyondTheirKeysArchivesStayMissing) {
  ResourceTestEnv env;
  // The base key lists one archive, but an entry names archive 1.
  Gen(env, {"--bif", "data/a.bif", "--file", "0:GOOD:1000:good", "--entry", "STRAY:1000:0x100000"});
  dimmLoadKeyFile("install:/kestra.key");
  ASSERT_TRUE(dimmHasResource("STRAY", 1000));
  Gen(env, {"--key", "mod.key", "--bif", "data/m.bif", "--file", "0:MODRES:1000:from the mod"});
  auto mod = ReadFile(env / "mod.key");
  ASSERT_TRUE(mod);
  ASSERT_TRUE(dimmAppendKeyFile(mod->data(), uint32_t(mod->size())));
  uint32_t size = 0, count = 0;
  CResView view;
  // The stray entry must not read the mod's archive, which a plain append
  // would have put at index 1.
  EXPECT_EQ(dimmReadBifResource(uint32_t(dimmGetResourceLocator("STRAY", 1000)), size, count, view), nullptr);
  CResource* modres = dimmFindResource(CResRef("MODRES"), 1000, false);
  ASSERT_NE(modres, nullptr);
  EXPECT_NE(LocatorBif(modres->GetLocator()), 1u);
}

TEST(KeyFile, ArchiveNamesThatLeaveTheInstallationAreRefused) {
  ResourceTestEnv env;
  // The archive exists one level above the installation; it must stay unread.
  ASSERT_EQ(RunFixtureGen({"keybif", env / "install", "--bif", "../outside.bif", "--file", "0:SECRET:1000:outside"}), 0);
  std::filesystem::current_path(env.dir.path() / "install");
  dimmSetRoots();
  ASSERT_TRUE(ReadFile(env / "outside.bif"));
  dimmLoadKeyFile("install:/kestra.key");
  ASSERT_EQ(dimmGetBifCount(), 1);
  uint32_t size = 0, count = 0;
  CResView view;
  EXPECT_EQ(dimmReadBifResource(0, size, count, view), nullptr);
}

TEST(KeyFile, FailedArchiveNamesItsAddOn) {
  ResourceTestEnv env;
  Gen(env, {"--bif", "dlc\\Sunken.bif", "--bif", "data/here.bif", "--bif", "flat.bif", "--file", "0:LOST:1000:x",
            "--file", "1:HERE:1000:y", "--file", "2:FLAT:1000:z"});
  std::filesystem::remove(env.dir.path() / "dlc/Sunken.bif");
  std::filesystem::remove(env.dir.path() / "flat.bif");
  dimmLoadKeyFile("install:/kestra.key");
  Catalogue catalogue;
  catalogue.names = {"Other", "Sunken", "Third"};
  vortan::SetAddOnCatalogue(&catalogue);
  uint32_t size = 0, count = 0;
  CResView view;

  EXPECT_EQ(dimmReadBifResource(0, size, count, view), nullptr);
  EXPECT_EQ(dimmGetFailedBifAddOn(), 2);
  // A successful read clears the marker.
  EXPECT_NE(dimmReadBifResource(1u << 20, size, count, view), nullptr);
  EXPECT_EQ(dimmGetFailedBifAddOn(), 0);
  // A name without a folder cannot name an add-on.
  EXPECT_EQ(dimmReadBifResource(2u << 20, size, count, view), nullptr);
  EXPECT_EQ(dimmGetFailedBifAddOn(), -1);
  dimmUnmapView(view);

  // The null catalogue matches nothing.
  vortan::SetAddOnCatalogue(nullptr);
  EXPECT_EQ(dimmReadBifResource(0, size, count, view), nullptr);
  EXPECT_EQ(dimmGetFailedBifAddOn(), 0);
}

// Every length of a key and of a BIF, and every header byte flipped, either
// reads exactly or reads nothing: never partial bytes, never outside.
TEST(KeyFile, TruncatedAndCorruptedFilesNeverReadOutside) {
  ResourceTestEnv env;
  Gen(env, {"--bif", "data/a.bif", "--file", "0:ONE:1000:first resource", "--file", "0:TWO:1000:second",
            "--tileset", "0:TS:3:10"});
  auto key = ReadFile(env / "kestra.key");
  auto bif = ReadFile(env / "data/a.bif");
  ASSERT_TRUE(key && bif);
  const std::string expected[] = {"first resource"};

  auto readAll = [&](const char* what, size_t variant) {
    uint32_t size = 0, count = 0;
    CResView view;
    for (uint32_t f = 0; f < 2; ++f) {
      if (uint8_t* d = dimmReadBifResource(f, size, count, view)) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(d), size).size(), size) << what << " " << variant;
      }
    }
    if (uint8_t* d = dimmReadBifResource(1u << 14, size, count, view)) {
      volatile uint8_t last = d[size_t(size) * count - 1];
      (void)last;
    }
    dimmUnmapView(view);
  };

  for (size_t n = 0; n <= key->size(); ++n) {
    dimmResetResourceTable();
    WriteFile(env / "kestra.key", Bytes(key->begin(), key->begin() + long(n)));
    dimmLoadKeyFile("install:/kestra.key");
    if (n < key->size()) {
      EXPECT_EQ(dimmGetResourceCount(), 0) << "key cut at " << n;
    }
    readAll("key cut at", n);
  }
  for (size_t i = 0; i < 24; ++i) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes k = *key;
      k[i] ^= flip;
      dimmResetResourceTable();
      WriteFile(env / "kestra.key", k);
      dimmLoadKeyFile("install:/kestra.key");
      readAll("key byte flipped", i);
    }
  }
  WriteFile(env / "kestra.key", *key);
  for (size_t n = 0; n <= bif->size(); ++n) {
    dimmResetResourceTable();
    WriteFile(env / "data/a.bif", Bytes(bif->begin(), bif->begin() + long(n)));
    dimmLoadKeyFile("install:/kestra.key");
    uint32_t size = 0, count = 0;
    CResView view;
    uint8_t* d = dimmReadBifResource(0, size, count, view);
    // A cut archive reads the whole resource or nothing.
    if (d) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(d), size), expected[0]) << "bif cut at " << n;
    }
    if (n == bif->size()) {
      EXPECT_NE(d, nullptr);
    }
    readAll("bif cut at", n);
    dimmUnmapView(view);
  }
  for (size_t i = 0; i < 20 + 2 * 16 + 20; ++i) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes b = *bif;
      b[i] ^= flip;
      dimmResetResourceTable();
      WriteFile(env / "data/a.bif", b);
      dimmLoadKeyFile("install:/kestra.key");
      readAll("bif byte flipped", i);
    }
  }
}

// Registrations arrive in any order (a scan of folders and archives); look-ups
// find each at once, and the next walk sees the table in (type, name) order.
// Names at the edges of the case folding check that the look-up by a
// resource name and by a text agree.
TEST(KeyFile, RegistrationsInAnyOrderAreFoundAndWalkedInOrder) {
  ResourceTestEnv env;
  const char* names[] = {"zz", "A", "[EDGE", "`EDGE", "{EDGE", "@EDGE", "\xE9T\xE9", "EIGHTCHR", "B1", "b2x", "Z"};
  const int32_t types[] = {1000, 4, 1000, 2050};
  std::vector<CResource*> made;
  for (const char* n : names)
    for (int32_t type : types) {
      CResource* r = dimmFindResource(CResRef(n), type, true);
      ASSERT_NE(r, nullptr) << n;
      made.push_back(r);
      EXPECT_EQ(dimmFindResource(CResRef(n), type, false), r) << n << " right after it was made";
    }
  // The repeated type made nothing new.
  EXPECT_EQ(dimmGetResourceCount(), int32_t(std::size(names) * 3));
  for (const char* n : names) {
    std::string lower(n);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t type : types) {
      CResource* r = dimmFindResource(CResRef(n), type, false);
      ASSERT_NE(r, nullptr) << n;
      EXPECT_EQ(dimmFindResource(CResRef(lower.c_str()), type, false), r) << lower;
      EXPECT_TRUE(dimmHasResource(lower.c_str(), type)) << lower;
    }
  }
  EXPECT_EQ(dimmFindResource(CResRef("EDGE"), 4, false), nullptr);
  // Names order by their bytes with ASCII lower case folded up ('Z' < '[').
  auto upper = [](std::string n) {
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return n;
  };
  for (int32_t i = 1; i < dimmGetResourceCount(); ++i) {
    CResource* a = dimmGetResourceAt(i - 1);
    CResource* b = dimmGetResourceAt(i);
    ASSERT_TRUE(a->m_type < b->m_type || (a->m_type == b->m_type && upper(a->m_name) < upper(b->m_name)))
        << a->m_name << " before " << b->m_name;
  }
  std::vector<std::string> walked;
  dimmForEachResource(4, [&](CResource* r) { walked.push_back(r->m_name); });
  ASSERT_EQ(walked.size(), std::size(names));
  EXPECT_EQ(walked.front(), "@EDGE");
}
