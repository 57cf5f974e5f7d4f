// Map notes: applying and removing notes, showing them with IDs and merges, script texts and the records written.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "area/MapNotes.h"

namespace vortan::testing {
namespace {

class MemoryTexts : public IMapNoteTexts {
 public:
  uint32_t Add(const CString& text) override {
    texts[next] = text.GetString();
    return next++;
  }
  bool Get(uint32_t strref, CString& text) override {
    auto it = texts.find(strref);
    if (it == texts.end()) return false;
    text = it->second.c_str();
    return true;
  }
  void Set(uint32_t strref, const CString& text) override { texts[strref] = text.GetString(); }
  void Remove(uint32_t strref) override { texts.erase(strref); }
  std::string Of(uint32_t strref) { return texts.count(strref) ? texts[strref] : "<none>"; }
  std::map<uint32_t, std::string> texts;
  uint32_t next = 3000000;
};

struct Notes {
  Notes() {
    list.m_pTexts = &texts;
    list.m_flagSize[0] = 20;
    list.m_flagSize[1] = 10;
  }
  uint32_t StrrefAt(int i) {
    POSITION p = list.m_notes.FindIndex(i);
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(list.m_notes.GetAt(p)) + CMapNoteList::kStrref, 4);
    return v;
  }
  uint32_t Word(int i, size_t off) {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(list.m_notes.GetAt(list.m_notes.FindIndex(i))) + off, 4);
    return v;
  }
  MemoryTexts texts;
  CMapNoteList list;
};

TEST(MapNotes, AddReplaceAndRemoveWithTheMapHiddenAndTheRecordsWritten) {
  Notes n;
  n.list.AddNote(CResRef("AR0100"), 100, 200, "first", 3u << 16, CMapNoteList::kNoStrref);
  n.list.AddNote(CResRef("AR0100"), 300, 40, "second", 0, CMapNoteList::kNoStrref);
  ASSERT_EQ(n.list.m_notes.GetCount(), 2);
  const uint32_t s0 = n.StrrefAt(0);
  EXPECT_EQ(n.texts.Of(s0), "first");
  // The same point replaces the text in its own override string.
  n.list.AddNote(CResRef("AR0100"), 100, 200, "changed", 5u << 16, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.m_notes.GetCount(), 2);
  EXPECT_EQ(n.StrrefAt(0), s0);
  EXPECT_EQ(n.texts.Of(s0), "changed");
  EXPECT_EQ(n.Word(0, CMapNoteList::kFlags), 5u << 16);
  uint8_t buffer[8 + 2 * 52] = {};
  uint32_t offset = 8;
  n.list.WriteRecords(buffer, offset);
  EXPECT_EQ(offset, 8u + 104u);
  uint16_t x = 0, y = 0;
  std::memcpy(&x, buffer + 8 + 52, 2);
  std::memcpy(&y, buffer + 8 + 54, 2);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 40);
  // An empty text removes the note and frees its string.
  n.list.AddNote(CResRef("AR0100"), 100, 200, "", 0, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.m_notes.GetCount(), 1);
  EXPECT_EQ(n.texts.Of(s0), "<none>");
  EXPECT_EQ(n.list.GetNoteColour(99), 0);
  n.list.AddNote(CResRef("AR0100"), 300, 40, "", 0, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.GetNoteColour(99), -1);
}

TEST(MapNotes, ShowingTheMapRestartsIdsAt11AndMergesScriptNotesOnOneGridPoint) {
  Notes n;
  const uint32_t a = n.texts.Add("north gate");
  const uint32_t b = n.texts.Add("beware");
  n.list.AddScriptNote(a, 2, 100, 100, 1);
  n.list.AddScriptNote(b, 2, 100, 100, 1);
  n.list.AddNote(CResRef(), 500, 500, "camp", 0, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.m_notes.GetCount(), 3);
  n.list.ShowOnMap();
  ASSERT_EQ(n.list.m_notes.GetCount(), 2);
  EXPECT_EQ(n.Word(0, CMapNoteList::kNoteId), 11u);
  EXPECT_EQ(n.Word(1, CMapNoteList::kNoteId), 12u);
  EXPECT_EQ(n.texts.Of(n.StrrefAt(0)), "north gate\nbeware");
  EXPECT_EQ(n.list.GetNoteStrref(12), n.StrrefAt(1));
  EXPECT_EQ(n.list.IsGridPointUsed(CPoint(90, 95)), 1);
  n.list.HideFromMap();
  n.list.ShowOnMap();
  EXPECT_EQ(n.Word(0, CMapNoteList::kNoteId), 11u);
  // A new note on the shown map takes the next ID.
  n.list.AddNote(CResRef(), 40, 40, "well", 1u << 16, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.Word(2, CMapNoteList::kNoteId), 13u);
  EXPECT_EQ(n.list.GetNoteColour(13), 1);
  EXPECT_EQ(n.list.RemoveNote(13), 1);
  EXPECT_EQ(n.list.RemoveNote(13), 0);
}

TEST(MapNotes, RemovingAScriptTextKeepsTheWholeColour) {
  Notes n;
  n.list.ShowOnMap();
  n.list.AddNote(CResRef(), 100, 100, "one", 0x37u << 16 | 1, CMapNoteList::kNoStrref);
  const uint32_t two = n.texts.Add("two");
  n.list.AddScriptNote(two, 0x37, 100, 100, 1);
  ASSERT_EQ(n.list.m_notes.GetCount(), 1);
  EXPECT_EQ(n.texts.Of(n.StrrefAt(0)), "one\ntwo");
  const uint32_t one = n.texts.Add("one");
  n.list.RemoveScriptText(one, 100, 100);
  ASSERT_EQ(n.list.m_notes.GetCount(), 1);
  EXPECT_EQ(n.texts.Of(n.StrrefAt(0)), "two");
  EXPECT_EQ(n.Word(0, CMapNoteList::kFlags), 0x37u << 16 | 1);
  n.list.RemoveScriptText(two, 100, 100);
  EXPECT_EQ(n.list.m_notes.GetCount(), 0);
}

}  // namespace
}  // namespace vortan::testing
