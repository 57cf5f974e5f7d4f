// INI files: sections, merging, comments, entries and their trimming.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/CIniFile.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TableResources.h"

namespace {

std::string Value(CIniFile& ini, const char* section, const char* key) {
  CIniEntry* e = ini.FindKey(ini.FindSection(CString(section)), CString(key));
  return e ? std::string(e->m_value) : "<none>";
}

TEST(TablesIni, SectionsEntriesAndComments) {
  CIniFile ini;
  int32_t count = ini.LoadText(
      "early=dropped\n"
      "[Sounds]  trailing\n"
      "a=1\n"
      "A = 2\n"
      "; x=comment\n"
      "// y=comment\n"
      "x=\n"
      "=y\n"
      "key=\n"       // '=' last: ignored however long the line
      "=value\n"     // '=' first
      "ab\n"
      "c=d\n"        // three bytes: long enough to count
      "k= v \n"
      "[Other\n"
      "[ Second ]\n"
      "key=with = sign\n"
      "[sounds]\n"
      "b=3");
  EXPECT_EQ(count, 6);  // a, A (counted again), c, k, key, b
  ASSERT_EQ(ini.GetSections().size(), 2u);
  EXPECT_EQ(ini.GetCurrentSection(), ini.GetSections()[0].get());
  CIniSection* sounds = ini.FindSection(CString("SOUNDS"));
  ASSERT_NE(sounds, nullptr);
  ASSERT_EQ(sounds->m_entries.size(), 4u);
  EXPECT_EQ(std::string(sounds->m_entries[0]->m_key), "a");
  EXPECT_EQ(Value(ini, "Sounds", "a"), "2");
  EXPECT_EQ(Value(ini, "Sounds", "k"), "v");
  EXPECT_EQ(Value(ini, "Sounds", "b"), "3");  // merged into the first section
  EXPECT_EQ(Value(ini, "Sounds", "x"), "<none>");
  EXPECT_EQ(Value(ini, "Sounds", "key"), "<none>");
  EXPECT_EQ(Value(ini, "Sounds", ""), "<none>");
  EXPECT_EQ(Value(ini, "Sounds", "c"), "d");
  EXPECT_EQ(Value(ini, "Sounds", "early"), "<none>");
  EXPECT_EQ(Value(ini, "second", "key"), "with = sign");
  EXPECT_EQ(ini.FindSection(CString("Other")), nullptr);
}

TEST(TablesIni, CarriageReturnsEndLinesAndSetKeyAppends) {
  CIniFile ini;
  EXPECT_EQ(ini.LoadText("[S]\rone=1\r\r\rtwo=2\r"), 2);
  CIniSection* s = ini.FindSection(CString("s"));
  ini.SetKey(s, CString("THREE"), CString("3"));
  ini.SetKey(s, CString("one"), CString("uno"));
  EXPECT_EQ(Value(ini, "S", "three"), "3");
  EXPECT_EQ(Value(ini, "S", "ONE"), "uno");
  EXPECT_EQ(s->m_entries.size(), 3u);
  ini.Clear();
  EXPECT_EQ(ini.FindSection(CString("S")), nullptr);
  EXPECT_EQ(vortan::LoadIni(ini, CResRef("NOSUCH")), 0);
}

// The look-ups answer what a folded comparison of every name would: only
// ASCII letters fold, a name ends at its first NUL, and the first of equal
// names is the one found.
TEST(TablesIni, LookUpsMatchTheFoldedComparison) {
  using namespace std::string_literals;
  CIniFile ini;
  EXPECT_EQ(ini.LoadText("[Mixed]\nKey=1\nkEY=2\nk\0tail=3\n\xC9t=upper\n\xE9t=lower\n"
                         "[MIXED]\nkey=4\n[m\0ore]\nlate=5\n"
                         "[\xC9]\na=b\n[\xE9]\nc=d\n"s),
            9);
  ASSERT_EQ(ini.GetSections().size(), 4u);
  CIniSection* mixed = ini.FindSection(CString("mixed"));
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(std::string(mixed->m_name), "Mixed");  // the first spelling stays
  ASSERT_EQ(mixed->m_entries.size(), 4u);
  EXPECT_EQ(std::string(mixed->m_entries[0]->m_key), "Key");
  EXPECT_EQ(Value(ini, "mixed", "KEY"), "4");
  struct Case {
    const char* section;
    std::string key;
    const char* value;
  } cases[] = {
      {"Mixed", "k", "3"},  // "k\0tail" is "k"
      {"Mixed", "k\0other"s, "3"},
      {"Mixed", "\xC9T", "upper"},   // bytes above ASCII do not fold
      {"Mixed", "\xE9t", "lower"},
      {"Mixed", "late", "<none>"},  // "[m\0ore]" is the section "m"
      {"M", "late", "5"},
      {"\xC9", "a", "b"},
      {"\xE9", "c", "d"},
      {"\xE9", "a", "<none>"},
  };
  for (const Case& c : cases) {
    CIniEntry* e = ini.FindKey(ini.FindSection(CString(c.section)), CString(c.key.data(), int(c.key.size())));
    EXPECT_EQ(e ? std::string(e->m_value) : "<none>", c.value) << c.section << " " << c.key;
  }

  // Entries put into a section from outside are still found, and SetKey
  // then replaces rather than appends.
  auto entry = std::make_unique<CIniEntry>();
  entry->m_key = CString("Outside");
  entry->m_value = CString("x");
  mixed->m_entries.push_back(std::move(entry));
  EXPECT_EQ(Value(ini, "mixed", "OUTSIDE"), "x");
  ini.SetKey(mixed, CString("outside"), CString("y"));
  EXPECT_EQ(mixed->m_entries.size(), 5u);
  EXPECT_EQ(Value(ini, "mixed", "outside"), "y");

  // A second read starts from nothing.
  EXPECT_EQ(ini.LoadText("[Other]\nk=v\n"), 1);
  EXPECT_EQ(ini.FindSection(CString("Mixed")), nullptr);
  EXPECT_EQ(Value(ini, "other", "K"), "v");
}

TEST(TablesIni, LoadsResourceBytesAsStored) {
  dimmShutdownResources();
  const char text[] = "[Anim]\nkey=value\n";
  CResource* r = dimmFindResource(CResRef("ANIMINI"), 2050, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text)), sizeof text - 1, false, true);
  CIniFile ini;
  EXPECT_EQ(vortan::LoadIni(ini, CResRef("animini")), 1);
  EXPECT_EQ(Value(ini, "anim", "KEY"), "value");
  dimmShutdownResources();
}

}  // namespace
