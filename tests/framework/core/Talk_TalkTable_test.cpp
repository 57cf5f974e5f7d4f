// The talk table: TLK look-ups over a large fixture, engine strings, tokens, "Strref On", overrides and damaged data.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceTestEnv.h"
#include "framework/resources/TalkTableResources.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;
using vortan::testing::ReadFile;
using vortan::testing::RunFixtureGen;

struct Looked {
  bool ok;
  std::string text;
  vortan::TalkSound sound;
};

Looked Look(CTalkTable& t, uint32_t strref, int plain = 0) {
  vortan::TalkEntry e;
  bool ok = t.Lookup(strref, e, plain);
  return {ok, std::string(e.text.GetString(), size_t(e.text.GetLength())), e.sound};
}

Bytes Attach(const char* name, int32_t type, const std::string& path) {
  auto bytes = ReadFile(path);
  EXPECT_TRUE(bytes) << path;
  CResource* r = dimmFindResource(CResRef(name), type, true);
  if (bytes && r) dimmAttachData(r, bytes->data(), uint32_t(bytes->size()), false, true);
  return bytes ? *bytes : Bytes();
}

class TalkTable : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    table.SetLuaState(L);
  }
  void TearDown() override { lua_close(L); }

  std::string Gen(const std::string& file, std::vector<std::string> args) {
    std::string path = env / file;
    args.insert(args.begin() + 1, path);
    EXPECT_EQ(RunFixtureGen(args), 0);
    return path;
  }

  vortan::testing::ResourceTestEnv env;
  lua_State* L = nullptr;
  CTalkTable table;
};

TEST_F(TalkTable, LargeFileTextsSoundsTokensAndEngineStrings) {
  Gen("dialog.tlk", {"tlk", "--generated", "100000"});
  Gen("engine.2da", {"text", "--content", "2DA V1.0\\n0\\nSTRREF\\nR0 11\\nR1 12\\nR2 13\\nR3 14\\nR4 15\\nR5 1234\\n"});
  Attach("ENGINEST", 1012, env / "engine.2da");
  table.m_tokens[CString("CHARNAME")] = "Ann";
  vortan::OpenTalkTables(table);  // "dialogf.tlk" is missing: the alternate falls back on the main file

  struct Case {
    uint32_t strref;
    bool ok;
    const char* text;
  } cases[] = {
      {0, true, ""},                  // 0 is never looked up, though entry 0 has a text
      {0xFFFFFFFF, true, ""},
      {1, true, "Entry 1"},
      {13, true, ""},                 // no text
      {15, true, "Sound 15"},
      {17, true, "Hi Ann 17"},        // token replaced, CR dropped, trailing line feeds cut
      {99999, true, "Entry 99999"},
      {0x05000002, true, "Entry 2"},  // the high byte is not part of the index
      {100000, false, "Invalid: 100000"},
      {0xF00005, true, "Entry 1234"},  // ENGINEST row 5
      {0xF00002, true, ""},            // row 2 names strref 13, which has no text
      {0xF00006, true, "Entry 0"},     // beyond the table's rows: strref 0, read as entry 0
      {0xF00000, true, "Entry 11"},    // the first engine string
      {0xF00000 + 1334, true, "Entry 0"},  // the last one
      {0xF00000 + 1335, false, "Invalid: 15729975"},  // past them: an ordinary strref
  };
  for (const Case& c : cases) {
    Looked l = Look(table, c.strref);
    EXPECT_EQ(l.ok, c.ok) << c.strref;
    EXPECT_EQ(l.text, c.text) << c.strref;
  }

  Looked s = Look(table, 99995);
  EXPECT_EQ(std::string(s.sound.resRef.ToString()), "S99995");
  EXPECT_EQ(s.sound.volumeVariance, 99995 % 100);
  EXPECT_EQ(s.sound.pitchVariance, 99995 % 50);
  EXPECT_FALSE(Look(table, 99994).sound.resRef.IsValid());
  vortan::TalkSound sound;
  ASSERT_TRUE(table.LookupSound(25, sound));
  EXPECT_EQ(std::string(sound.resRef.ToString()), "S25");
  ASSERT_TRUE(table.LookupSound(24, sound));
  EXPECT_FALSE(sound.resRef.IsValid());
  EXPECT_FALSE(table.LookupSound(100000, sound));

  table.SetSelectedFile(1);  // the shared main file
  EXPECT_EQ(Look(table, 1).text, "Entry 1");

  vortan::ReadOverrideStrings(table);
  ASSERT_EQ(table.AddOverrideString(CString("Override")), 3000000u);
  EXPECT_EQ(Look(table, 3000000).text, "Override");
  EXPECT_EQ(Look(table, 3000001).text, "Invalid: 3000001");  // 3000001 & 0xFFFFFF is past the file
}

TEST_F(TalkTable, AlternateFileAndReopening) {
  Gen("main.tlk", {"tlk", "--entry", "1::zero", "--entry", "1::he"});
  Gen("alt.tlk", {"tlk", "--entry", "1::zero", "--entry", "1::she"});
  Gen("junk.tlk", {"text", "--content", "not a talk table"});
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "main.tlk").c_str()));
  ASSERT_TRUE(vortan::OpenTalkFile(table, 1, (env / "alt.tlk").c_str()));
  table.SetSelectedFile(1);
  EXPECT_EQ(Look(table, 1).text, "she");
  // A language change opens both again; the alternate is now missing and
  // shares the main file's object, which the next reopening replaces.
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "main.tlk").c_str()));
  EXPECT_FALSE(vortan::OpenTalkFile(table, 1, (env / "missing.tlk").c_str()));
  EXPECT_EQ(Look(table, 1).text, "he");
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "alt.tlk").c_str()));
  EXPECT_EQ(Look(table, 1).text, "he");  // slot 1 keeps the object it shared
  table.SetSelectedFile(0);
  EXPECT_EQ(Look(table, 1).text, "she");
  EXPECT_FALSE(vortan::OpenTalkFile(table, 0, (env / "junk.tlk").c_str()));
  EXPECT_EQ(Look(table, 1).text, "she");  // a foreign file leaves the slot as it was

  CTalkTable empty;
  EXPECT_FALSE(Look(empty, 1).ok);
  EXPECT_EQ(Look(empty, 1).text, "");
}

TEST_F(TalkTable, StrrefOnDecoratesFileTextsOnly) {
  Gen("dialog.tlk", {"tlk", "--generated", "20"});
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "dialog.tlk").c_str()));
  vortan::ReadOverrideStrings(table);
  uint32_t added = table.AddOverrideString(CString("Added"));
  table.SetStrrefOn(true);
  EXPECT_EQ(std::string(GetStrrefText(1)), "");  // no application table yet
  vortan::SetApplicationTalkTable(&table);
  EXPECT_EQ(std::string(GetStrrefText(1)), "1 : Entry 1");
  vortan::SetApplicationTalkTable(nullptr);
  EXPECT_EQ(Look(table, 1).text, "1 : Entry 1");
  EXPECT_EQ(Look(table, 1, 1).text, "Entry 1");
  EXPECT_EQ(Look(table, 13).text, "13 : NOTEXT");
  EXPECT_EQ(Look(table, 13, 1).text, "13 : NOTEXT");
  EXPECT_EQ(Look(table, added).text, "Added");
}

// A text is made once and handed out again: what a caller does with its copy,
// a reopened file, decoration switched on later and the table's end must all
// leave every text as the file has it.
TEST_F(TalkTable, TextsHandedOutAgainStayTheFilesTexts) {
  Gen("main.tlk", {"tlk", "--entry", "1::zero", "--entry", "1::he"});
  Gen("alt.tlk", {"tlk", "--entry", "1::zero", "--entry", "1::she"});
  CString kept;
  {
    CTalkTable t;
    ASSERT_TRUE(vortan::OpenTalkFile(t, 0, (env / "main.tlk").c_str()));
    vortan::TalkEntry entry;
    ASSERT_TRUE(t.Lookup(1, entry));
    ASSERT_TRUE(t.Lookup(1, entry));  // the second look-up hands out the kept text
    EXPECT_EQ(std::string(entry.text), "he");
    kept = entry.text;
    entry.text.MakeUpper();
    entry.text += "!";
    char* locked = entry.text.LockBuffer();
    locked[0] = 'X';
    entry.text.UnlockBuffer();
    EXPECT_EQ(Look(t, 1).text, "he") << "a caller's changes stay in its own copy";
    vortan::TalkEntry reused;
    reused.text = "a much longer text than any entry of the file";
    ASSERT_TRUE(t.Lookup(1, reused));
    EXPECT_EQ(std::string(reused.text), "he");
    EXPECT_FALSE(t.Lookup(2, reused));  // beyond the file's two entries
    EXPECT_EQ(std::string(reused.text), "Invalid: 2");
    t.SetStrrefOn(true);
    EXPECT_EQ(Look(t, 1).text, "1 : he");
    EXPECT_EQ(Look(t, 1, 1).text, "he");
    t.SetStrrefOn(false);
    ASSERT_TRUE(vortan::OpenTalkFile(t, 0, (env / "alt.tlk").c_str()));
    EXPECT_EQ(Look(t, 1).text, "she") << "a reopened file gives its own texts";
  }
  EXPECT_EQ(std::string(kept), "he") << "a copy outlives its table";
}

// Every kind of entry is kept on its first look-up and handed out from what
// was kept afterwards: both must give what the file says, and a text with
// tokens must take the token values of each look-up.
TEST_F(TalkTable, KeptEntriesOfEveryKind) {
  Gen("kinds.tlk", {"tlk", "--entry", "1::zero", "--entry", "1::plain", "--entry", "3:SNDA:with sound",
                    "--entry", "5::Hi <CHARNAME>\\r\\n\\n", "--entry", "7:SNDB:<CHARNAME>, <OTHER>[note] and <A>",
                    "--entry", "0::flagged as none", "--entry", "1::", "--entry", "5::", "--entry", "2:SNDC:",
                    "--entry", "4::<CHARNAME>", "--entry", "5::<CHARNAME"});
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "kinds.tlk").c_str()));
  table.m_tokens[CString("CHARNAME")] = "Ann";
  table.m_tokens[CString("OTHER")] = "Bo\n";
  struct Case {
    uint32_t strref;
    const char* text;
    const char* sound;
    const char* renamed;  // once CHARNAME is "Cy" and OTHER is gone
  } cases[] = {
      {1, "plain", "", "plain"},
      {2, "with sound", "SNDA", "with sound"},
      {3, "Hi Ann", "", "Hi Cy"},
      {4, "Ann, Bo\n and ", "SNDB", "Cy,  and "},
      {5, "", "", ""},
      {6, "", "", ""},
      {7, "", "", ""},
      {8, "", "SNDC", ""},
      {9, "", "", ""},
      {10, "", "", ""},
  };
  // Look-ups in a row into one entry, as callers reuse theirs: what an
  // earlier one left in it must never show in a later one.
  vortan::TalkEntry reused;
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) {
      table.m_tokens[CString("CHARNAME")] = "Cy";
      table.m_tokens.RemoveKey("OTHER");
    }
    for (const Case& c : cases) {
      ASSERT_TRUE(table.Lookup(c.strref, reused)) << c.strref;
      EXPECT_EQ(std::string(reused.text), pass == 2 ? c.renamed : c.text) << c.strref << " pass " << pass;
      EXPECT_EQ(std::string(reused.sound.resRef.ToString()), c.sound) << c.strref;
      EXPECT_EQ(reused.sound.volumeVariance, *c.sound ? int32_t(c.strref % 100) : 0) << c.strref;
      EXPECT_EQ(reused.sound.pitchVariance, *c.sound ? int32_t(c.strref % 50) : 0) << c.strref;
    }
  }
  // A buffer the caller has locked keeps its own bytes.
  reused.text = "a buffer of the caller's own";
  char* locked = reused.text.LockBuffer();
  ASSERT_TRUE(table.Lookup(2, reused));
  EXPECT_EQ(std::string(reused.text), "with sound");
  EXPECT_EQ(reused.text.GetString(), locked);
  reused.text.UnlockBuffer();
  // Kept entries shown with their strrefs.
  table.SetStrrefOn(true);
  EXPECT_EQ(Look(table, 1).text, "1 : plain");
  EXPECT_EQ(Look(table, 3).text, "3 : Hi Cy");
  EXPECT_EQ(Look(table, 5).text, "5 : NOTEXT");
  EXPECT_EQ(Look(table, 5, 1).text, "5 : NOTEXT");
  EXPECT_EQ(Look(table, 6, 1).text, "");
  EXPECT_EQ(Look(table, 8).text, "8 : NOTEXT");
  EXPECT_EQ(std::string(Look(table, 8).sound.resRef.ToString()), "SNDC");
}

// Kept texts with tokens share their token names between entries and
// tables: each look-up takes its own table's values as they are at that
// moment, whatever another table holds, and a flagged text without tokens
// gives its resolved text every time.
TEST_F(TalkTable, KeptTokenTextsTakeTheirOwnTablesValues) {
  const std::string longName(100, 'N');  // a name record over several cache lines
  std::string many, manyAnn, manyBo;     // more pieces than the expansion gathers on its stack
  for (int i = 0; i < 20; ++i) many += "<CHARNAME>,", manyAnn += "Ann,", manyBo += "Bo,";
  Gen("tokens.tlk", {"tlk", "--entry", "1::zero", "--entry", "5::<CHARNAME> and <" + longName + ">", "--entry",
                     "5::<CHARNAME>!", "--entry", "5::no tokens[note] here\\r\\n\\n", "--entry", "5::" + many});
  CTalkTable other;
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "tokens.tlk").c_str()));
  ASSERT_TRUE(vortan::OpenTalkFile(other, 0, (env / "tokens.tlk").c_str()));
  table.m_tokens[CString("CHARNAME")] = "Ann";
  table.m_tokens[CString(longName.c_str())] = "Long";
  other.m_tokens[CString("CHARNAME")] = "Bo";
  for (int pass = 0; pass < 2; ++pass) {  // the first look-ups keep the entries, the second hand them out
    EXPECT_EQ(Look(table, 1).text, "Ann and Long") << pass;
    EXPECT_EQ(Look(other, 1).text, "Bo and ") << pass;
    EXPECT_EQ(Look(table, 2).text, "Ann!") << pass;
    EXPECT_EQ(Look(other, 2).text, "Bo!") << pass;
    EXPECT_EQ(Look(table, 3).text, "no tokens here") << pass;
    EXPECT_EQ(Look(table, 4).text, manyAnn) << pass;
    EXPECT_EQ(Look(other, 4).text, manyBo) << pass;
  }
  // A value written in place through the map is what the next look-up shows.
  table.m_tokens[CString("CHARNAME")].SetAt(0, 'E');
  other.m_tokens.RemoveKey("CHARNAME");
  other.m_tokens[CString(longName.c_str())] = "Other";
  EXPECT_EQ(Look(table, 1).text, "Enn and Long");
  EXPECT_EQ(Look(other, 1).text, " and Other");
  // A caller's change to its copy of the resolved text stays its own.
  vortan::TalkEntry entry;
  ASSERT_TRUE(table.Lookup(3, entry));
  entry.text.MakeUpper();
  EXPECT_EQ(Look(table, 3).text, "no tokens here");
  EXPECT_EQ(Look(other, 3).text, "no tokens here");
}

// Entries kept while no override strings were loaded and strrefs were not
// shown still give way to both once they are switched on.
TEST_F(TalkTable, KeptEntriesGiveWayToOverridesAndStrrefsSwitchedOnLater) {
  Gen("dialog.tlk", {"tlk", "--generated", "20"});
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "dialog.tlk").c_str()));
  EXPECT_EQ(Look(table, 1).text, "Entry 1");
  EXPECT_EQ(Look(table, 17).text, "Hi  17");  // no CHARNAME
  vortan::ReadOverrideStrings(table);
  table.SetOverrideString(1, CString("Over"));
  EXPECT_EQ(Look(table, 1).text, "Over");
  EXPECT_EQ(Look(table, 17).text, "Hi  17");
  table.RemoveOverrideString(1);
  EXPECT_EQ(Look(table, 1).text, "Entry 1");
  table.SetStrrefOn(true);
  EXPECT_EQ(Look(table, 1).text, "1 : Entry 1");
  table.SetStrrefOn(false);
  EXPECT_EQ(Look(table, 1).text, "Entry 1");
}

TEST_F(TalkTable, TokenExpansion) {
  table.m_tokens[CString("CHARNAME")] = "Ann";
  struct Case {
    const char* in;
    uint16_t flags;
    const char* out;
  } cases[] = {
      {"Hello <CHARNAME>[note]\\<x>", 4, "Hello Ann<x>"},
      {"Hello <CHARNAME>", 1, "Hello <CHARNAME>"},  // no token flag: untouched
      {"<UNKNOWN>x", 4, "x"},
      {"cut <CHARNAME", 4, "cut "},
      {"cut [note", 4, "cut "},
      {"a\r\nb\n\n", 4, "a\nb"},
      {"\\\xC3\xA9t\xC3\xA9\\", 4, "\xC3\xA9t\xC3\xA9"},  // the escaped character is a whole UTF-8 one
  };
  for (const Case& c : cases) {
    CString text(c.in);
    table.ExpandTokens(text, c.flags);
    EXPECT_EQ(std::string(text), c.out) << c.in;
  }
}

TEST_F(TalkTable, OverrideStringsAndTables) {
  CString text;
  EXPECT_FALSE(table.GetOverrideString(3000000, text));  // not loaded yet
  vortan::ReadOverrideStrings(table);
  EXPECT_TRUE(table.OverridesLoaded());
  EXPECT_EQ(table.AddOverrideString(CString("first")), 3000000u);
  EXPECT_EQ(table.AddOverrideString(CString("second")), 3000001u);
  table.SetOverrideString(42, CString("replaced"));
  table.SetOverrideString(0xFFFFFFFF, CString("never"));
  ASSERT_TRUE(table.GetOverrideString(3000001, text));
  EXPECT_EQ(std::string(text), "second");
  EXPECT_EQ(Look(table, 42).text, "replaced");
  table.RemoveOverrideString(3000001);
  EXPECT_FALSE(table.GetOverrideString(3000001, text));

  // Entries that are not number = text are left out of the table, and the
  // sizes written match what is written.
  ASSERT_EQ(luaL_dostring(L, "OverrideStrings.name = 'x'; OverrideStrings[77] = true"), 0);
  uint32_t size = vortan::GetOverrideTableSize(table);
  // Header, two entries, "first\0replaced\0".
  ASSERT_EQ(size, 20u + 16u + 6u + 9u);
  std::vector<uint8_t> copy(size + 4, 0xEE);
  EXPECT_EQ(vortan::CopyOverrideTable(copy.data(), size + 4), size);
  EXPECT_EQ(vortan::CopyOverrideTable(copy.data(), 10), 10u);

  // What a peer sends is attached and read back; the next number follows.
  CTalkTable peer;
  lua_State* P = luaL_newstate();
  peer.SetLuaState(P);
  vortan::AttachOverrideTable(peer, copy.data(), size);
  ASSERT_TRUE(peer.GetOverrideString(42, text));
  EXPECT_EQ(std::string(text), "replaced");
  ASSERT_TRUE(peer.GetOverrideString(3000000, text));
  EXPECT_EQ(std::string(text), "first");
  EXPECT_EQ(peer.AddOverrideString(CString("third")), 3000001u);
  lua_close(P);
}

TEST_F(TalkTable, OverrideTableNextNumberAndOlderForm) {
  std::string v2 = Gen("v2.toh", {"override", "--entry", "3000000=a", "--entry", "3000007=b", "--entry",
                                  "15728654=c", "--entry", "12=d"});
  Attach("default", 1031, v2);
  vortan::ReadOverrideStrings(table);
  EXPECT_EQ(table.GetNextOverride(), 9);
  EXPECT_EQ(table.AddOverrideString(CString("e")), 3000009u);
  EXPECT_EQ(Look(table, 12).text, "d");
  // 0xF0000D itself is no longer below the limit: it counts one.
  Attach("default", 1031, Gen("v2b.toh", {"override", "--entry", "3000000=a", "--entry", "15728653=z"}));
  vortan::ReadOverrideStrings(table);
  EXPECT_EQ(table.GetNextOverride(), 2);

  // The older form: a 600-byte text over two blocks, and a chain that loops.
  std::string longText(600, 'x');
  longText += "   ";
  std::string v1 = Gen("v1.toh", {"override", "--version", "1", "--blocks", env / "v1.tot", "--entry",
                                  "3000005=" + longText, "--entry", "7=short"});
  Attach("default", 1031, v1);
  Attach("default", 1030, env / "v1.tot");
  vortan::ReadOverrideStrings(table);
  EXPECT_EQ(Look(table, 3000005).text, std::string(600, 'x'));  // trailing blanks cut
  EXPECT_EQ(Look(table, 7).text, "short");
  EXPECT_EQ(table.GetNextOverride(), 0);

  Gen("loop.toh", {"override", "--version", "1", "--blocks", env / "loop.tot", "--loop", "--entry",
                   "9=" + std::string(700, 'y')});
  Attach("default", 1031, env / "loop.toh");
  Attach("default", 1030, env / "loop.tot");
  vortan::ReadOverrideStrings(table);  // must end
  EXPECT_EQ(Look(table, 9).text, std::string(700, 'y'));
}

// Talk file bytes from memory.
class MemoryTalkFile : public vortan::TalkFileBytes {
 public:
  explicit MemoryTalkFile(Bytes bytes) : m_bytes(std::move(bytes)) {}
  const uint8_t* Data() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  uint32_t Size() const override { return uint32_t(m_bytes.size()); }

 private:
  Bytes m_bytes;
};

// The slots take talk files of any origin, without the resource manager:
// the table keeps the bytes alive, refuses foreign bytes, an empty file and
// a slot past the two, and the alternate falls back on the main file. The
// override strings come from bytes too; the older form needs its companion.
TEST_F(TalkTable, SlotsAndOverridesFromBytes) {
  auto bytes = [&](const std::string& file, std::vector<std::string> args) { return *ReadFile(Gen(file, args)); };
  auto main = std::make_shared<MemoryTalkFile>(bytes("m.tlk", {"tlk", "--entry", "1::zero", "--entry", "1::he"}));
  auto junk = std::make_shared<MemoryTalkFile>(bytes("j.tlk", {"text", "--content", "not a talk table"}));
  std::weak_ptr<MemoryTalkFile> held = main;
  ASSERT_TRUE(table.SetFile(0, std::move(main), "m.tlk"));
  auto other = std::make_shared<MemoryTalkFile>(*ReadFile(env / "m.tlk"));
  EXPECT_FALSE(table.SetFile(2, other, "m.tlk"));
  EXPECT_FALSE(table.SetFile(-1, other, "m.tlk"));
  EXPECT_FALSE(table.SetFile(0, junk, "j.tlk"));
  EXPECT_FALSE(table.SetFile(0, std::make_shared<MemoryTalkFile>(Bytes()), "empty"));
  EXPECT_FALSE(table.SetFile(1, nullptr, "none"));
  EXPECT_FALSE(held.expired());
  EXPECT_EQ(Look(table, 1).text, "he");
  table.SetSelectedFile(1);
  EXPECT_EQ(Look(table, 1).text, "he");  // the alternate shares the main file
  table.SetSelectedFile(0);

  Gen("v1.toh", {"override", "--version", "1", "--blocks", env / "v1.tot", "--entry", "7=older"});
  Bytes v2 = bytes("v2.toh", {"override", "--entry", "8=newer"});
  Bytes v1 = *ReadFile(env / "v1.toh"), blocks = *ReadFile(env / "v1.tot");
  EXPECT_TRUE(CTalkTable::OverrideTableNeedsCompanion(v1.data(), uint32_t(v1.size())));
  EXPECT_FALSE(CTalkTable::OverrideTableNeedsCompanion(v2.data(), uint32_t(v2.size())));
  EXPECT_FALSE(CTalkTable::OverrideTableNeedsCompanion(blocks.data(), uint32_t(blocks.size())));
  CString text;
  table.ReadOverrideStrings(v1.data(), uint32_t(v1.size()), nullptr, 0);
  EXPECT_FALSE(table.GetOverrideString(7, text));
  table.ReadOverrideStrings(v1.data(), uint32_t(v1.size()), blocks.data(), uint32_t(blocks.size()));
  ASSERT_TRUE(table.GetOverrideString(7, text));
  EXPECT_EQ(std::string(text), "older");
  table.ReadOverrideStrings(v2.data(), uint32_t(v2.size()), blocks.data(), uint32_t(blocks.size()));
  EXPECT_FALSE(table.GetOverrideString(7, text));  // read afresh
  ASSERT_TRUE(table.GetOverrideString(8, text));
  EXPECT_EQ(std::string(text), "newer");
  table.ReadOverrideStrings(nullptr, 0, nullptr, 0);
  EXPECT_FALSE(table.GetOverrideString(8, text));
  EXPECT_TRUE(table.OverridesLoaded());
}

// Every cut of a TLK and of both override forms reads only inside the data.
TEST(TalkTableData, TruncatedAtEveryLength) {
  vortan::testing::TempDir dir;
  ASSERT_EQ(RunFixtureGen({"tlk", dir / "t.tlk", "--generated", "12"}), 0);
  ASSERT_EQ(RunFixtureGen({"override", dir / "o.toh", "--entry", "3000000=abc", "--entry", "5=de"}), 0);
  ASSERT_EQ(RunFixtureGen({"override", dir / "l.toh", "--version", "1", "--blocks", dir / "l.tot", "--loop",
                           "--entry", "3=" + std::string(1100, 'z')}),
            0);
  Bytes tlk = *ReadFile(dir / "t.tlk"), v2 = *ReadFile(dir / "o.toh");
  Bytes v1 = *ReadFile(dir / "l.toh"), blocks = *ReadFile(dir / "l.tot");
  for (size_t n = 0; n <= tlk.size(); ++n) {
    Bytes cut(tlk.begin(), tlk.begin() + long(n));
    for (uint32_t i = 0; i < 14; ++i) {
      vortan::TlkRecord r;
      vortan::TlkResult res = vortan::ReadTlkRecord(cut.data(), cut.size(), i, r);
      if (res == vortan::TlkResult::kOk && (r.flags & 1)) {
        ASSERT_GE(r.text, cut.data());
        ASSERT_LE(r.text + r.textLength, cut.data() + cut.size());
      }
    }
  }
  vortan::TlkRecord whole;
  EXPECT_EQ(vortan::ReadTlkRecord(tlk.data(), tlk.size(), 11, whole), vortan::TlkResult::kOk);
  EXPECT_EQ(vortan::ReadTlkRecord(tlk.data(), tlk.size(), 12, whole), vortan::TlkResult::kBeyondCount);
  EXPECT_EQ(vortan::ReadTlkRecord(tlk.data(), tlk.size() - 1, 11, whole), vortan::TlkResult::kBadEntry);

  std::vector<vortan::OverrideString> out;
  int32_t next = 0;
  for (size_t n = 0; n <= v2.size(); ++n) {
    vortan::ParseOverrideTable(v2.data(), n, nullptr, 0, out, next);
    for (const auto& s : out) EXPECT_LE(size_t(s.text.GetLength()), 3u);
  }
  ASSERT_TRUE(vortan::ParseOverrideTable(v2.data(), v2.size(), nullptr, 0, out, next));
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out.size() > 1 ? std::string(out[1].text) : "", "de");
  EXPECT_TRUE(vortan::ParseOverrideTable(v2.data(), v2.size() - 1, nullptr, 0, out, next));
  EXPECT_EQ(out.size(), 1u);  // the last text lost its terminator: not taken half
  for (size_t n = 0; n <= v1.size(); ++n) vortan::ParseOverrideTable(v1.data(), n, blocks.data(), blocks.size(), out, next);
  for (size_t n = 0; n <= blocks.size(); ++n) {
    ASSERT_TRUE(vortan::ParseOverrideTable(v1.data(), v1.size(), blocks.data(), n, out, next));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(size_t(out[0].text.GetLength()), std::min<size_t>(1100, n / 524 * 512)) << n;
  }
}

TEST_F(TalkTable, DamagedEntriesGiveEmptyTexts) {
  // Entry 1's text lies past the end; the count claims entries the file lacks.
  Gen("bad.tlk", {"tlk", "--entry", "1::ok", "--entry", "1::fine", "--count", "5", "--text-offset", "0x7FFFFFFF"});
  ASSERT_TRUE(vortan::OpenTalkFile(table, 0, (env / "bad.tlk").c_str()));
  Looked l = Look(table, 1);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.text, "");
  l = Look(table, 4);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.text, "");
  EXPECT_EQ(Look(table, 5).text, "Invalid: 5");
}

}  // namespace
