// Resource sources and start-up: roots, folder precedence, scans, the source choice, the opener, the language switch and the writers, over generated installations.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/AddOnCatalogueSeam.h"
#include "framework/core/CResRef.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using vortan::testing::BytesOf;
using vortan::testing::ReadFile;
using vortan::testing::RunFixtureGen;
using vortan::testing::ScopedEnv;
using vortan::testing::TempDir;
using vortan::testing::WriteFile;

namespace {

constexpr int32_t kTot = 1030;

// A generated installation: the process runs inside its install folder (the
// installation root), the user root is <dir>/home, and the services are the
// in-memory stand-in with the options a test sets.
class Installation {
 public:
  explicit Installation(std::vector<std::string> genArgs = {}, bool generate = true)
      : docs_("XDG_DOCUMENTS_DIR", dir.str()), oldCwd_(fs::current_path()) {
    dimmShutdownResources();
    if (generate) {
      genArgs.insert(genArgs.begin(), {"installation", dir.str()});
      EXPECT_EQ(RunFixtureGen(genArgs), 0);
    }
    fs::create_directories(dir / "install");
    fs::current_path(dir / "install");
    vortan::ClearPathCache();
    services.applicationName = "home";
    vortan::SetResourceServices(&services);
  }
  ~Installation() {
    dimmShutdownResources();
    vortan::SetResourceServices(nullptr);
    fs::current_path(oldCwd_);
  }

  // The options of the full precedence fixture.
  void UsePrecedenceOptions() {
    services.SetOption("OVERRIDES", "mine", dir / "optfolder/");
    services.SetOption("OVERRIDES", "blank", "");
    services.SetOption("Language", "Text", "de_DE");
  }

  TempDir dir;
  vortan::InMemoryResourceServices services;

 private:
  ScopedEnv docs_;
  fs::path oldCwd_;
};

std::string Text(CResource* r) {
  if (!r) return "<not registered>";
  const uint8_t* data = dimmLoadResourceData(r);
  return data ? std::string(reinterpret_cast<const char*>(data), r->m_size) : "<no data>";
}

CResource* Find(const char* name, int32_t type = kTot) { return dimmFindResource(CResRef(name), type, false); }

std::vector<int32_t> FolderIds() {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < dimmGetSearchFolderCount(); ++i) ids.push_back(dimmGetSearchFolder(i).id);
  return ids;
}

TEST(ResourcePaths, RootsAndResolution) {
  Installation inst({}, false);
  dimmSetRoots();
  std::string install = fs::current_path().string();
  std::string home = inst.dir / "home";
  struct Case {
    const char* path;
    std::string expected;
  } cases[] = {
      {"home:/save", home + "/save"},
      {"install:/override/x.bmp", install + "/override/x.bmp"},
      {"Install:/override", "Install:/override"},  // prefixes are case-sensitive
      {"HOME:/x", "HOME:/x"},
      {"relative/path", "relative/path"},
      {"home:", "home:"},
  };
  for (const Case& c : cases) EXPECT_EQ(dimmResolvePath(c.path), c.expected) << c.path;

  // The file calls' form matches existing folders ignoring case and keeps
  // the rest as given; a null path is the empty path.
  fs::create_directories(fs::path(install) / "Override");
  vortan::ClearPathCache();
  EXPECT_EQ(dimmResolvedPath("install:/OVERRIDE/new.bmp"), install + "/Override/new.bmp");
  EXPECT_EQ(std::string(dimmResolvePath("install:/OVERRIDE/new.bmp")), install + "/OVERRIDE/new.bmp");
  EXPECT_EQ(dimmResolvedPath(nullptr), "");

  // Without a Documents folder the user root is empty and home paths name
  // files under the current folder, never at the file system's root.
  WriteFile(inst.dir / "plainfile", BytesOf("not a folder"));
  ScopedEnv noDocs("XDG_DOCUMENTS_DIR", inst.dir / "plainfile/docs");
  dimmSetRoots();
  EXPECT_STREQ(dimmResolvePath("home:/save"), "save");
}

// One resource in every kind of source: the bytes come from the source of
// highest precedence, and leaving each out in turn falls back in order.
TEST(ResourcePrecedence, HighestSourceWinsAndEachFallsBackInOrder) {
  const std::vector<std::string> order = {"option", "home", "lang", "zip", "install", "modbif", "bif"};
  for (size_t omitted = 0; omitted < order.size(); ++omitted) {
    std::vector<std::string> args;
    for (size_t k = 0; k < omitted; ++k) args.insert(args.end(), {"--omit", order[k]});
    Installation inst(args);
    inst.UsePrecedenceOptions();
    ASSERT_TRUE(dimmInitialize());
    EXPECT_EQ(Text(Find("PREC")), "src:" + order[omitted]) << "with the top " << omitted << " sources left out";
  }
}

TEST(ResourcePrecedence, RescansFollowRemovalsAndTheSaveSlotIsHighest) {
  Installation inst;
  inst.UsePrecedenceOptions();
  ASSERT_TRUE(dimmInitialize());
  // The language folders joined the list by id; the save slot stays last.
  EXPECT_EQ(FolderIds(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 999}));
  EXPECT_EQ(dimmGetSaveSlot(), dimmGetSearchFolderCount() - 1);
  EXPECT_STREQ(dimmGetSearchFolder(1).path, "install:/lang/de_DE/override");

  CResource* prec = Find("PREC");
  ASSERT_NE(prec, nullptr);
  EXPECT_EQ(Text(prec), "src:option");
  uint8_t saved[] = {'s', 'a', 'v', 'e'};
  dimmAttachData(prec, saved, sizeof saved, true, true);
  EXPECT_EQ(prec->m_folderIndex, dimmGetSaveSlot());
  EXPECT_EQ(Text(prec), "save");
  // A full rescan moves a save-slot resource to the folder that holds it.
  dimmScanFolder("*", "*");
  EXPECT_EQ(Text(prec), "src:option");

  const char* removals[][2] = {{"optfolder/PREC.tot", "src:home"},
                               {"home/override/Prec.tot", "src:lang"},
                               {"install/lang/de_DE/override/PREC.TOT", "src:zip"}};
  for (const auto& r : removals) {
    fs::remove(inst.dir / r[0]);
    vortan::ClearPathCache();
    dimmScanFolder("*", "*");
    EXPECT_EQ(Text(prec), r[1]) << "after removing " << r[0];
  }
  // The zip entry is mounted for the run; removing the loose copy under it
  // changes nothing.
  fs::remove(inst.dir / "install/override/prec.tot");
  vortan::ClearPathCache();
  dimmScanFolder("*", "*");
  EXPECT_EQ(Text(prec), "src:zip");
}

TEST(ResourcePrecedence, FolderSourceIsKeptWhenItsFileGoes) {
  Installation inst({"--omit", "option", "--omit", "lang", "--omit", "zip", "--omit", "install"});
  inst.UsePrecedenceOptions();
  ASSERT_TRUE(dimmInitialize());
  CResource* prec = Find("PREC");
  EXPECT_EQ(Text(prec), "src:home");
  fs::remove(inst.dir / "home/override/Prec.tot");
  vortan::ClearPathCache();
  dimmUnloadResource(prec);
  dimmScanFolder("*", "*");
  // No folder holds it now, yet it keeps the folder source: the BIF copy
  // comes back only with the next start.
  EXPECT_EQ(Text(prec), "<no data>");
}

TEST(ResourceSources, InstallationContentIsReadFromEverySource) {
  Installation inst;
  inst.UsePrecedenceOptions();
  ASSERT_TRUE(dimmInitialize());
  // A loose file named in lower case registers upper-case and is opened.
  EXPECT_EQ(Text(Find("LOWER")), "src:lower");
  // BIF entries, names stored in mixed case, BIF names with '\' and in
  // another case than the files.
  EXPECT_EQ(Text(Find("RE00042X")), "body42");
  EXPECT_EQ(Text(Find("re01999x")), "body1999");
  EXPECT_EQ(Text(Find("PLAIN")), "plain");
  CResource* tiles = Find("TILESET", 1003);
  ASSERT_NE(tiles, nullptr);
  ASSERT_NE(dimmLoadResourceData(tiles), nullptr);
  EXPECT_EQ(tiles->m_size, 16u);
  EXPECT_EQ(tiles->m_count, 4u);
  EXPECT_EQ(tiles->m_data[16], 1);
  EXPECT_EQ(tiles->m_data[16 * 4 - 1], 3);
  // A BIF that is not installed: no bytes, and the catalogue names the
  // add-on that owns it.
  struct OneAddOn : vortan::AddOnCatalogueSeam {
    int32_t GetCount() const override { return 2; }
    const char* GetName(int32_t i) const override { return i == 1 ? "Other" : i == 2 ? "Missing" : nullptr; }
  } catalogue;
  vortan::SetAddOnCatalogue(&catalogue);
  EXPECT_EQ(Text(Find("GONE")), "<no data>");
  EXPECT_EQ(dimmGetFailedBifAddOn(), 2);
  vortan::SetAddOnCatalogue(nullptr);
  // The whole demand path: found by name, made resident, parsed.
  CResource* r = Find("RE00007X");
  ASSERT_NE(r, nullptr);
  const uint8_t* data = r->GetData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), r->m_size), "body7");
}

TEST(ResourceSources, ArchiveEntryBeatsLooseFileAndLongTitlesCutTo8) {
  Installation inst({}, false);
  WriteFile(inst.dir / "install/override/SAME.tot", BytesOf("loose"));
  WriteFile(inst.dir / "install/override/LONGTITLE9.tot", BytesOf("long loose"));
  WriteFile(inst.dir / "install/override/ONLYLOOSE1.tot", BytesOf("only loose"));
  ASSERT_EQ(RunFixtureGen({"zip", inst.dir / "install/a.zip", "assets/override/same.tot=archived",
                           "override/longtitle2.tot=long archived", "scripts/x.tot=script"}),
            0);
  ASSERT_EQ(RunFixtureGen({"zip", inst.dir / "install/c.zip", "--method", "deflate", "override/DEFL.tot=deflated bytes"}),
            0);
  ASSERT_TRUE(dimmInitialize());
  // A deflated entry is inflated into memory of the resource's own.
  CResource* defl = Find("DEFL");
  EXPECT_EQ(Text(defl), "deflated bytes");
  EXPECT_TRUE(defl->m_owned);
  EXPECT_EQ(Text(Find("SAME")), "archived");
  // Both titles register as LONGTITL: the archive entry (scanned last in its
  // folder) wins and reads; a loose file alone could not be read back.
  EXPECT_EQ(Text(Find("LONGTITL")), "long archived");
  EXPECT_EQ(Text(Find("ONLYLOOS")), "<no data>");
  EXPECT_EQ(Text(Find("X")), "script");
}

// Rescans reach every archive entry's object anew after the resource table
// was emptied, and after another archive was mounted and the entries sorted
// again (an object kept from before either would read the wrong entry, or
// freed memory).
TEST(ResourceSources, RescansAfterTableResetAndNewArchiveReadTheRightEntries) {
  Installation inst({}, false);
  ASSERT_EQ(RunFixtureGen({"zip", inst.dir / "install/a.zip", "override/beta.tot=beta from a",
                           "override/Alpha.tot=alpha from a", "override/mixed.tot=mixed from a"}),
            0);
  ASSERT_TRUE(dimmInitialize());
  EXPECT_EQ(Text(Find("ALPHA")), "alpha from a");
  dimmResetResourceTable();
  EXPECT_EQ(Find("ALPHA"), nullptr);
  dimmScanFolder("*", "*");
  EXPECT_EQ(Text(Find("ALPHA")), "alpha from a");
  EXPECT_EQ(Text(Find("BETA")), "beta from a");

  // Entries of "b.zip" sort in among those of "a.zip", moving their indices;
  // of two equal entries the scan leaves the later mounted one.
  ASSERT_EQ(RunFixtureGen({"zip", inst.dir / "install/b.zip", "override/aardvark.tot=aardvark from b",
                           "override/MIXED.TOT=mixed from b", "override/zulu.tot=zulu from b"}),
            0);
  dimmMountArchive((inst.dir / "install/b.zip").c_str(), "b.zip", false);
  dimmSortArchiveEntries();
  dimmScanFolder("*", "*");
  for (auto [name, text] : {std::pair{"AARDVARK", "aardvark from b"}, {"ALPHA", "alpha from a"},
                            {"BETA", "beta from a"}, {"MIXED", "mixed from b"}, {"ZULU", "zulu from b"}}) {
    CResource* r = Find(name);
    EXPECT_EQ(Text(r), text) << name;
    ASSERT_NE(r, nullptr);
    const CArchiveEntry* e = dimmGetArchiveEntry(r->m_archiveEntry);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(strcasecmp(e->name, name), 0) << name;
  }
}

TEST(ResourceSources, UnsafeNamesNeverFormPaths) {
  Installation inst({}, false);
  ASSERT_TRUE(dimmInitialize());
  WriteFile(inst.dir / "install/SECRET.tot", BytesOf("outside the folder"));
  for (const char* name : {"../SECRET", "A/B", "A\\B", "C:X", ".."}) {
    EXPECT_FALSE(dimmIsSafeResourceName(name)) << name;
    EXPECT_FALSE(dimmWriteResourceFile("home:/override", name, kTot, "x", 1)) << name;
    EXPECT_FALSE(dimmDeleteResourceFile("home:/override", name, kTot)) << name;
    // A name from data attached to a folder still cannot leave it.
    CResource* r = dimmFindResource(CResRef("SAFE"), kTot, true);
    r->m_name = name;
    r->m_folderIndex = 0;
    EXPECT_EQ(dimmLoadResourceData(r), nullptr) << name;
    r->m_name = "SAFE";
  }
  EXPECT_TRUE(dimmIsSafeResourceName("GOOD_1"));
}

TEST(ResourceSources, WritersRegisterReplaceAndReportFailure) {
  Installation inst({}, false);
  ASSERT_TRUE(dimmInitialize());
  ASSERT_TRUE(dimmWriteResourceFile("home:/override", "NEWRES", kTot, "first", 5));
  EXPECT_EQ(*ReadFile(inst.dir / "home/override/NEWRES.tot"), BytesOf("first"));
  CResource* r = Find("NEWRES");
  EXPECT_EQ(Text(r), "first");

  // A plain write leaves resident bytes; a replacement unloads them.
  ASSERT_TRUE(dimmWriteResourceFile("home:/override", "NEWRES", kTot, "second", 6));
  EXPECT_EQ(Text(r), "first");
  ASSERT_TRUE(dimmReplaceResourceFile("home:/override", "newres", kTot, "third", 5));
  EXPECT_EQ(Text(r), "third");

  // Writes that cannot happen are reported: unknown type, a file where the
  // folder should be.
  EXPECT_FALSE(dimmWriteResourceFile("home:/override", "NEWRES", 1024, "x", 1));
  WriteFile(inst.dir / "home/blocker", BytesOf("file"));
  EXPECT_FALSE(dimmWriteResourceFile("home:/blocker/sub", "NEWRES", kTot, "x", 1));

  EXPECT_TRUE(dimmDeleteResourceFile("home:/override", "NEWRES", kTot));
  EXPECT_FALSE(fs::exists(inst.dir / "home/override/NEWRES.tot"));
  EXPECT_TRUE(dimmDeleteResourceFile("home:/override", "NEWRES", kTot));  // already gone
}

TEST(ResourceSources, InstallationFileOpenerOrder) {
  Installation inst({}, false);
  inst.services.SetLanguageVisible("fr_FR");
  inst.services.SetOption("Language", "Text", "fr_FR");
  const std::string d = inst.dir.str();
  // Each candidate holds a different copy of f.txt; they are removed one by
  // one from the top to walk the order.
  WriteFile(d + "/home/lang/fr_FR/f.txt", BytesOf("home-lang"));
  WriteFile(d + "/install/lang/fr_FR/f.txt", BytesOf("install-lang"));
  WriteFile(d + "/install/lang/en_US/f.txt", BytesOf("install-en"));
  WriteFile(d + "/install/lang/fr_FR/dialog.tlk", BytesOf("t"));
  WriteFile(d + "/home/dlc/f.txt", BytesOf("home-dlc"));
  WriteFile(d + "/install/f.txt", BytesOf("loose"));
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/a.zip", "lang/fr_FR/f.txt=zip-lang", "lang/en_US/f.txt=zip-en"}), 0);
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/b.zip", "f.txt=zip-plain", "--method", "deflate", "packed.txt=inflated"}),
            0);
  ASSERT_TRUE(dimmInitialize());
  EXPECT_STREQ(dimmGetLanguage(), "fr_FR");

  auto open = [](const char* path) {
    CResFileHandle h;
    if (!dimmResolveLanguagePath(path, h)) return std::string("<none>");
    CResView v;
    std::string out = "<unmapped>";
    if (dimmMapView(h, 0, 0, v)) out.assign(reinterpret_cast<char*>(v.Data()), v.requested);
    dimmUnmapView(v);
    dimmCloseFile(h);
    return out;
  };
  EXPECT_EQ(open("install:/f.txt"), "zip-lang");
  EXPECT_EQ(open("INSTALL:/F.TXT"), "zip-lang");  // this prefix ignores case
  EXPECT_EQ(open("install:/lang/fr_FR/dialog.tlk"), "t");
  EXPECT_EQ(open("install:/nothing.txt"), "<none>");
  EXPECT_EQ(open((d + "/install/f.txt").c_str()), "loose");
  EXPECT_EQ(open("home:/dlc/f.txt"), "home-dlc");
  EXPECT_EQ(open("install:/packed.txt"), "inflated");

  // The archive entries are fixed for the run, so the later steps are seen
  // with a language of whose entries the archives hold none.
  dimmSetLanguage("xx_XX");
  WriteFile(d + "/home/lang/xx_XX/f.txt", BytesOf("home-xx"));
  WriteFile(d + "/install/lang/xx_XX/f.txt", BytesOf("install-xx"));
  vortan::ClearPathCache();
  EXPECT_EQ(open("install:/f.txt"), "zip-en");
}

TEST(ResourceSources, OpenerLooseStepsWithoutArchives) {
  Installation inst({}, false);
  const std::string d = inst.dir.str();
  inst.services.SetLanguageVisible("fr_FR");
  inst.services.SetOption("Language", "Text", "fr_FR");
  WriteFile(d + "/install/lang/fr_FR/dialog.tlk", BytesOf("t"));
  ASSERT_TRUE(dimmInitialize());
  auto open = [](const char* path) {
    CResFileHandle h;
    if (!dimmResolveLanguagePath(path, h)) return std::string("<none>");
    CResView v;
    std::string out = dimmMapView(h, 0, 0, v) ? std::string(reinterpret_cast<char*>(v.Data()), v.requested) : "";
    dimmUnmapView(v);
    dimmCloseFile(h);
    return out;
  };
  struct Step {
    const char* file;
    const char* text;
  } steps[] = {{"/home/lang/fr_FR/g.txt", "home-lang"}, {"/install/lang/fr_FR/g.txt", "install-lang"},
               {"/install/lang/en_US/g.txt", "install-en"}, {"/home/dlc/g.txt", "home-dlc"},
               {"/install/g.txt", "loose"}};
  for (const Step& s : steps) WriteFile(d + s.file, BytesOf(s.text));
  for (const Step& s : steps) {
    vortan::ClearPathCache();
    EXPECT_EQ(open("install:/g.txt"), s.text);
    fs::remove(d + s.file);
  }
  vortan::ClearPathCache();
  EXPECT_EQ(open("install:/g.txt"), "<none>");
}

TEST(ResourceStartup, LanguagesFoldersAndSwitch) {
  Installation inst({}, false);
  const std::string d = inst.dir.str();
  WriteFile(d + "/install/lang/de_DE/dialog.tlk", BytesOf("t"));
  WriteFile(d + "/install/lang/es_ES/readme.txt", BytesOf("no talk table"));
  WriteFile(d + "/install/lang/de_DE/sounds/HELLO.wav", BytesOf("hallo"));
  WriteFile(d + "/install/lang/en_US/sounds/HELLO.wav", BytesOf("hello"));
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/l.zip", "lang/it_IT/dialog.tlk=t", "lang/pt_BR/other.tlk=o",
                           "lang/aa/../../dialog.tlk=escape"}),
            0);
  inst.services.SetOption("Language", "Text", "nl_NL");  // not installed: falls back
  ASSERT_TRUE(dimmInitialize());
  EXPECT_TRUE(inst.services.IsLanguageVisible("de_DE"));
  EXPECT_TRUE(inst.services.IsLanguageVisible("it_IT"));
  EXPECT_FALSE(inst.services.IsLanguageVisible("es_ES"));
  EXPECT_FALSE(inst.services.IsLanguageVisible("pt_BR"));
  EXPECT_FALSE(inst.services.IsLanguageVisible("../.."));
  EXPECT_STREQ(dimmGetLanguage(), "en_US");
  EXPECT_EQ(inst.services.GetOption("Language", "Text"), "en_US");
  // Without another language there are no ids 1, 4, 6 and 11, and switching
  // does not add them.
  std::vector<int32_t> english = {0, 2, 3, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 999};
  EXPECT_EQ(FolderIds(), english);
  CResource* hello = Find("HELLO", 4);
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(Text(hello), "hello");
  dimmSetLanguage("de_DE");
  EXPECT_EQ(FolderIds(), english);
  EXPECT_STREQ(dimmGetLanguage(), "de_DE");
  // A code that could lead out of the language folder is refused.
  dimmSetLanguage("../..");
  EXPECT_STREQ(dimmGetLanguage(), "de_DE");

  // Started in German: the switch to Italian renames the language folders
  // and drops resident sounds.
  dimmShutdownResources();
  inst.services.SetOption("Language", "Text", "de_DE");
  ASSERT_TRUE(dimmInitialize());
  hello = Find("HELLO", 4);
  EXPECT_EQ(Text(hello), "hallo");
  dimmSetLanguage("it_IT");
  EXPECT_EQ(hello->m_data, nullptr);
  EXPECT_EQ(Text(hello), "hello");
  for (int32_t i = 0; i < dimmGetSearchFolderCount(); ++i) {
    CResourceFolder f = dimmGetSearchFolder(i);
    if (f.id == 6) {
      EXPECT_STREQ(f.path, "install:/lang/it_IT/sounds");
    }
    if (f.id == 11) {
      EXPECT_EQ(std::string(f.path), std::string("install:/lang/it_IT/") + dimmGetMoviesFolder());
    }
  }
}

// The code chosen under the options' older key ("Text"/"Language") starts
// the program in that language, and the choice moves to the current key.
TEST(ResourceStartup, TheLanguageUnderTheOlderKeyIsStillChosen) {
  Installation inst({}, false);
  WriteFile(inst.dir.str() + "/install/lang/de_DE/dialog.tlk", BytesOf("t"));
  inst.services.SetOption("Text", "Language", "de_DE");
  ASSERT_TRUE(dimmInitialize());
  EXPECT_STREQ(dimmGetLanguage(), "de_DE");
  EXPECT_EQ(inst.services.GetOption("Language", "Text"), "de_DE");
  // The current key wins over the older one.
  inst.services.SetOption("Language", "Text", "en_US");
  dimmShutdownResources();
  ASSERT_TRUE(dimmInitialize());
  EXPECT_STREQ(dimmGetLanguage(), "en_US");
}

TEST(ResourceStartup, ArchiveOrderWorkshopOptionsFontsAndInterfaceSteps) {
  Installation inst({}, false);
  const std::string d = inst.dir.str();
  // Same entry in two archives of one pattern: "B" sorts before "a" by
  // bytes, so "a" mounts later.
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/aaa.zip", "override/ORD.tot=from a"}), 0);
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/Bbb.zip", "override/ORD.tot=from B"}), 0);
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/workshop/on.mod", "override/ON.tot=on"}), 0);
  ASSERT_EQ(RunFixtureGen({"zip", d + "/install/workshop/off.mod", "override/OFF.tot=off"}), 0);
  WriteFile(d + "/install/override/L_en_US.lua", BytesOf("-- translation"));
  WriteFile(d + "/install/override/UI.menu", BytesOf("menu"));
  inst.services.SetOption("Workshop Enabled", "off", "0");
  inst.services.SetOption("Fonts", "ru_RU", "PERMIAN");
  inst.services.SetOption("Fonts", "uk_UA", "PERMIAN");
  inst.services.SetOption("Fonts", "ja_JP", "MSGOTHIC");
  inst.services.SetOption("Fonts", "zh_CN", "MINE");
  inst.services.menuError = "bad menu";
  ASSERT_TRUE(dimmInitialize());

  ASSERT_EQ(dimmGetArchiveCount(), 3);
  EXPECT_STREQ(dimmGetArchiveName(0), "Bbb.zip");
  EXPECT_STREQ(dimmGetArchiveName(1), "aaa.zip");
  EXPECT_STREQ(dimmGetArchiveName(2), "on.mod");
  // The look-up finds the first mounted copy; the scan attaches the last.
  EXPECT_EQ(dimmFindArchiveEntry("override/ORD.tot")->archiveIndex, 0);
  EXPECT_EQ(Text(Find("ORD")), "from a");
  EXPECT_NE(Find("ON"), nullptr);
  EXPECT_EQ(Find("OFF"), nullptr);

  EXPECT_EQ(inst.services.GetOption("Fonts", "ru_RU"), "PTSERIF");
  EXPECT_EQ(inst.services.GetOption("Fonts", "uk_UA"), "PERMIAN");
  EXPECT_EQ(inst.services.GetOption("Fonts", "ja_JP"), "MEIRYO");
  EXPECT_EQ(inst.services.GetOption("Fonts", "zh_CN"), "MINE");
  EXPECT_EQ(inst.services.GetOption("Fonts", "ko_KR"), "NANUM");

  EXPECT_EQ(inst.services.translationFile, "en_US");
  EXPECT_EQ(inst.services.uiApiRegistrations, 1);
  EXPECT_EQ(inst.services.luaFilesRun, std::vector<std::string>{"includes"});
  ASSERT_EQ(inst.services.menusLoaded.size(), 1u);
  EXPECT_EQ(inst.services.menusLoaded[0], Find("UI", 1032));
  EXPECT_TRUE(fs::is_directory(d + "/home"));
}

TEST(ResourceStartup, MissingKeyAndNoMenuStillStart) {
  Installation inst({}, false);
  ASSERT_TRUE(dimmInitialize());
  EXPECT_EQ(dimmGetResourceCount(), 0);
  EXPECT_EQ(inst.services.translationFile, std::nullopt);
  EXPECT_TRUE(inst.services.menusLoaded.empty());
  EXPECT_EQ(inst.services.luaFilesRun, std::vector<std::string>{"includes"});
}

}  // namespace
